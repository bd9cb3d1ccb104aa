#pragma once
// Line layouts of the digest search report that need nothing but text: the protein name block, the sequence
// lines with the matched residues in upper case, and the entry name as the status bar shows it.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

// "Protein: " + name; a name longer than 90 characters is cut into lines of 70, the later ones indented by
// nine blanks so they start under the name.
std::vector<std::string> ReportNameLines(std::string_view name);

// The sequence in lines of 60 residues, a blank after every ten, each line ended by the number of its last
// residue at the column where a full line ends it. `matched` holds one flag per residue (nonzero = inside a
// matched run): those residues are upper case, the others lower case. Missing flags count as unmatched.
std::vector<std::string> ReportSequenceLines(std::string_view sequence, std::span<const uint8_t> matched);

// An entry name as the status bar shows it: "a#b" becomes "b" + "a" (the text after the first "#" first).
std::string StatusEntryName(std::string_view name);

// A report line as printed: pieces in bold or not. Lines beginning "Po" or "Pe" are headings, all bold; in the
// sequence lines (between the "Mass (av):" line and the "Coverage:" line) the matched residues, upper case, are.
struct ReportPiece {
    std::string text;
    bool bold = false;
    bool operator==(const ReportPiece&) const = default;
};
std::vector<std::vector<ReportPiece>> ReportPrintPieces(const std::vector<std::string>& lines);

}  // namespace korva
