/*
 * Lays out the text of the digest report and decides how each report line prints, with no display
 * needed. ReportSequenceLines puts matched residues in upper case, and ReportPrintPieces prints
 * upper-case letters in bold, so both rely on that case rule. ReportPrintPieces also expects the
 * sequence lines to sit between the "Mass (av):" line and the "Coverage:" line.
 */
#include "dbsearch/digest_result_layout.h"

#include <cctype>

#include "platform/number_format.h"

namespace korva {

namespace {
constexpr size_t kNameWrapAbove = 90;
constexpr size_t kNameLineWidth = 70;
constexpr size_t kResiduesPerLine = 60;
constexpr size_t kResiduesPerGroup = 10;
// 60 residues and a blank after each group of ten: where the residue number starts on every line.
constexpr size_t kNumberColumn = kResiduesPerLine + kResiduesPerLine / kResiduesPerGroup;
}  // namespace

// A name of 150 characters gives three lines, holding characters 0–69, 70–139 and 140–149.
std::vector<std::string> ReportNameLines(std::string_view name) {
    if (name.size() <= kNameWrapAbove) return {"Protein: " + std::string(name)};
    std::vector<std::string> lines;
    for (size_t at = 0; at < name.size(); at += kNameLineWidth) {
        const std::string piece(name.substr(at, kNameLineWidth));
        lines.push_back((at == 0 ? "Protein: " : "         ") + piece);
    }
    return lines;
}

std::vector<std::string> ReportSequenceLines(std::string_view sequence, std::span<const uint8_t> matched) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t k = 0; k < sequence.size(); ++k) {
        const auto c = static_cast<unsigned char>(sequence[k]);
        const bool upper = k < matched.size() && matched[k] != 0;
        line += static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
        if ((k + 1) % kResiduesPerGroup == 0) line += ' ';
        if ((k + 1) % kResiduesPerLine == 0 || k + 1 == sequence.size()) {
            // A full line is already 66 characters (60 residues and six group blanks), so this
            // only pads a shorter last line. For example, 25 residues make 27 characters, padded
            // to 66 before "25".
            line.resize(kNumberColumn, ' ');
            line += pascalFormat("%d", {static_cast<long long>(k + 1)});
            lines.push_back(std::move(line));
            line.clear();
        }
    }
    return lines;
}

std::string StatusEntryName(std::string_view name) {
    const size_t hash = name.find('#');
    if (hash == std::string_view::npos) return std::string(name);
    // The "#" itself is dropped and only the first one splits, so "a#b#c" gives "b#c" + "a".
    return std::string(name.substr(hash + 1)) + std::string(name.substr(0, hash));
}

std::vector<std::vector<ReportPiece>> ReportPrintPieces(const std::vector<std::string>& lines) {
    std::vector<std::vector<ReportPiece>> out;
    out.reserve(lines.size());
    bool inSequence = false;
    for (const std::string& line : lines) {
        const std::string_view view(line);
        // Cleared before this line is split, so the "Coverage:" line prints as one plain piece.
        if (view.starts_with("Coverage:")) inSequence = false;
        std::vector<ReportPiece> pieces;
        if (inSequence) {
            for (char c : line) {
                // A blank joins the piece it follows: a matched run across a group gap prints as one piece.
                const bool bold = c == ' ' && !pieces.empty() ? pieces.back().bold : c >= 'A' && c <= 'Z';
                if (pieces.empty() || pieces.back().bold != bold) pieces.push_back({std::string(), bold});
                pieces.back().text += c;
            }
        } else {
            pieces.push_back({line, view.starts_with("Po") || view.starts_with("Pe")});
        }
        // An empty line still yields one empty piece, so the result has one entry per input line.
        if (pieces.empty()) pieces.push_back({});
        out.push_back(std::move(pieces));
        // Set only after this line is pushed, so the "Mass (av):" line stays whole and only the
        // lines after it are split.
        if (view.starts_with("Mass (av):")) inSequence = true;
    }
    return out;
}

}  // namespace korva
