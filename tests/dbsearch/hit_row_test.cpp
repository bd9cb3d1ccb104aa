// The listed row of a hit, read with one read per header, against the straightforward reading it replaced: the
// whole 16 KB chunks read, split into lines, and the header line parsed as a string.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "dbsearch/fasta_database.h"
#include "seqio/database_entry.h"

namespace korva {
namespace {

std::string_view trimmedText(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n' || text.back() == '\t'))
        text.remove_suffix(1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

std::optional<HitRow> referenceHitRow(const std::string& file, int textFormat, int64_t offset) {
    if (offset < 0 || static_cast<size_t>(offset) >= file.size()) return std::nullopt;
    if (file[static_cast<size_t>(offset)] != '>' || (offset > 0 && file[static_cast<size_t>(offset) - 1] != '\n'))
        return std::nullopt;
    const bool descriptionNextLine = textFormat == kShortHeaders || textFormat == kShortHeaders4;
    const size_t linesWanted = descriptionNextLine ? 2 : 1;
    std::string bytes;
    for (size_t at = static_cast<size_t>(offset); at < file.size() && bytes.size() < 64 * 1024;) {
        const size_t n = std::min({size_t{16 * 1024}, file.size() - at, 64 * 1024 - bytes.size()});
        bytes += file.substr(at, n);
        at += n;
        if (static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) >= linesWanted) break;
    }
    std::vector<std::string> lines;
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    HitRow row;
    row.offset = offset;
    const std::string header = lines.empty() ? std::string() : lines[0];
    std::string description;
    const size_t firstBlank = header.find_first_of(" \t");
    const std::string firstWord = header.substr(0, firstBlank);
    if (descriptionNextLine) {
        description = lines.size() > 1 ? lines[1] : std::string();
        row.accession = std::string(trimmedText(SplitHeaderId(firstWord)));
    } else {
        const HeaderParts parts = SplitHeaderLine(header + "\n");
        description = parts.description;
        row.accession = std::string(trimmedText(parts.identifier));
    }
    if (row.accession.empty()) row.accession = firstWord.size() > 1 ? firstWord.substr(1) : std::string();
    std::replace(description.begin(), description.end(), '\t', ' ');
    std::string_view text = trimmedText(description);
    std::string start(text.substr(0, 6));
    for (char& c : start) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (text.size() >= 6 && start == "TAX_ID") {
        const size_t blank = text.find(' ');
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    }
    row.description = std::string(trimmedText(text));
    return row;
}

// Headers made of the pieces that steer the parsing: separators, blanks, tabs, carriage returns, "TAX_ID", and
// now and then a header longer than the first read or than the 64 KB a header is cut at.
std::string randomFile(std::mt19937& rng) {
    static const std::vector<std::string> pieces = {
        ">", "|", ";", " ", "\t", "\r", "\n", "\n>", "sp", "P12345", "ALBU_HUMAN", "TAX_ID", "tax_id=9606",
        "Serum albumin", "OS=Homo sapiens", "MKWVTFISLL", "ABCDEFGHIJKLMNOP", "\r\n", "  ", "\xe9"};
    std::string file;
    const int entries = std::uniform_int_distribution<int>(1, 12)(rng);
    for (int e = 0; e < entries; ++e) {
        file += '>';
        const int n = std::uniform_int_distribution<int>(0, 14)(rng);
        for (int k = 0; k < n; ++k) file += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(rng)];
        const int roll = std::uniform_int_distribution<int>(0, 40)(rng);
        if (roll == 0) file += std::string(70 * 1024, 'x');
        else if (roll < 4) file += std::string(std::uniform_int_distribution<size_t>(400, 3000)(rng), 'y');
        if (std::uniform_int_distribution<int>(0, 9)(rng) > 0) file += "\nMKWVTF\nGGHHK\n";
    }
    return file;
}

TEST(HitRow, OneReadPerHeaderGivesWhatTheWholeChunkReadingGave) {
    std::mt19937 rng(20261213);
    for (int round = 0; round < 1000; ++round) {
        const std::string file = randomFile(rng);
        const std::unique_ptr<ByteSource> source = memorySource(file);
        const int textFormat = std::uniform_int_distribution<int>(1, 4)(rng);
        // Every position: entry starts and the offsets a stale index would hold.
        for (int64_t offset = -1; offset <= static_cast<int64_t>(file.size()); ++offset) {
            if (file.size() > 4096 && offset % 97 != 0 && (offset < 1 || file[static_cast<size_t>(offset) - 1] != '\n'))
                continue;
            std::string error;
            const std::optional<HitRow> fast = ReadHitRow(*source, textFormat, offset, error);
            const std::optional<HitRow> reference = referenceHitRow(file, textFormat, offset);
            ASSERT_EQ(fast.has_value(), reference.has_value()) << "offset " << offset << " of " << file;
            if (!fast) {
                EXPECT_NE(error.find("out of date"), std::string::npos);
                continue;
            }
            ASSERT_EQ(fast->accession, reference->accession) << "offset " << offset << " format " << textFormat;
            ASSERT_EQ(fast->description, reference->description) << "offset " << offset << " format " << textFormat;
            ASSERT_EQ(fast->offset, offset);
        }
    }
}

}  // namespace
}  // namespace korva
