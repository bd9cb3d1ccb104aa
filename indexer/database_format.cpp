#include "indexer/database_format.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/file_head.h"
#include "platform/file_util.h"

namespace korva {

namespace {

// The head of a file: enough for every test here (100 lines of 255 characters fit).
constexpr size_t kHeadBytes = 32768;
// The LF-only test looks at this many bytes for three headers, and wants the third before the second bound.
constexpr size_t kLfScanBytes = 2000;
constexpr size_t kLfThirdHeaderBefore = 1900;
constexpr size_t kHeaderLengthCap = 21;
constexpr int kDosScanLines = 100;
// Headers this long or longer (the ">" counted) are "ordinary"; shorter ones are PIR-style codes.
constexpr size_t kOrdinaryHeaderLength = 16;

}  // namespace

TextFileKind textFileKind(std::string_view head, bool forIndexer) {
    if (head.empty()) return kTextFileEmpty;
    head = head.substr(0, kTextTestBytes);
    bool carriageReturn = false;
    for (char ch : head) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 13) carriageReturn = true;
        if (c >= 32 || c == 8 || c == 10 || c == 13) continue;
        if (forIndexer && (c == 9 || c == 1)) continue;
        return kTextFileBinary;
    }
    return carriageReturn ? kTextFileDos : kTextFileLfOnly;
}

TextFileKind textFileKindOfFile(const std::string& path, bool forIndexer) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return kTextFileMissing;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return kTextFileMissing;
    if (size == 0) return kTextFileEmpty;
    const std::optional<std::string> head = readFileHead(path, kTextTestBytes);
    if (!head) return kTextFileMissing;
    return textFileKind(*head, forIndexer);
}

int databaseTextFormat(std::string_view head, TextFileKind kind) {
    if (kind == kTextFileLfOnly) {
        // Up to three headers starting at a line start in the first 2,000 bytes. A database whose first
        // entries are long has fewer than three there; the headers that were found still say the format.
        const std::string_view scan = head.substr(0, kLfScanBytes);
        size_t found = 0, total = 0;
        for (size_t pos = 0; pos < scan.size() && found < 3; ++pos) {
            if (scan[pos] != '>' || (pos > 0 && scan[pos - 1] != '\n')) continue;
            if (pos >= kLfThirdHeaderBefore) break;
            const size_t end = scan.find('\n', pos);
            const size_t length = (end == std::string_view::npos ? scan.size() : end) - pos;
            total += std::min(length, kHeaderLengthCap);
            ++found;
        }
        if (found == 0) return 0;
        return total >= kOrdinaryHeaderLength * found ? 3 : 4;
    }
    if (kind != kTextFileDos) return 0;
    size_t headers = 0, total = 0;
    size_t pos = 0;
    for (int line = 0; line < kDosScanLines && pos < head.size(); ++line) {
        size_t end = head.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = head.size();
        if (head[pos] == '>') {
            ++headers;
            total += end - pos;
        }
        pos = end;
        if (pos < head.size() && head[pos] == '\r') ++pos;
        if (pos < head.size() && head[pos] == '\n') ++pos;
    }
    if (headers == 0) return 0;
    return total >= kOrdinaryHeaderLength * headers ? 2 : 1;
}

int databaseTextFormatOfFile(const std::string& path) {
    const TextFileKind kind = textFileKindOfFile(path, true);
    if (kind != kTextFileDos && kind != kTextFileLfOnly) return 0;
    const std::optional<std::string> head = readFileHead(path, kHeadBytes);
    return head ? databaseTextFormat(*head, kind) : 0;
}

std::optional<int> databaseTypeFromName(std::string_view name) {
    for (int i = 0; i < kDatabaseTypeCount; ++i)
        if (kDatabaseTypeNames[i] == name) return i;
    return std::nullopt;
}

int databaseTypeCode(int textFormat, int listPosition) {
    if (listPosition < 0 || listPosition >= kDatabaseTypeCount) listPosition = 0;
    if (textFormat == 3) return listPosition + 4 - (listPosition == 0 ? 1 : 0);
    if (textFormat == 2 && listPosition == kTypeIpi) return 16;
    return textFormat;
}

int proposedDatabaseType(std::string_view head, int textFormat) {
    if (textFormat != 2 && textFormat != 3) return 0;
    const std::string_view scan = head.substr(0, kLfScanBytes);
    for (size_t pos = 0; pos < scan.size(); ++pos) {
        if (scan[pos] != '>' || (pos > 0 && scan[pos - 1] != '\n' && scan[pos - 1] != '\r')) continue;
        const std::string_view after = scan.substr(pos + 1, 3);
        if (after == "IPI") return kTypeIpi;
        if (after == "sp|") return kTypeSwissProt;
        return 0;
    }
    return 0;
}

int proposedDatabaseTypeOfFile(const std::string& path, int textFormat) {
    const std::optional<std::string> head = readFileHead(path, kLfScanBytes);
    return head ? proposedDatabaseType(*head, textFormat) : 0;
}

std::string notIndexableReason(const std::string& path) {
    const TextFileKind kind = textFileKindOfFile(path, true);
    if (kind == kTextFileMissing) return "no such file";
    if (kind == kTextFileEmpty) return "the file is empty";
    const std::optional<std::string> head = readFileHead(path, kHeadBytes);
    if (!head) return "cannot read the file";
    if (head->size() >= 2 && static_cast<unsigned char>((*head)[0]) == 0x1f &&
        static_cast<unsigned char>((*head)[1]) == 0x8b)
        return "the file is gzip-compressed: unpack it first (gunzip), then index the FastA file";
    if (kind == kTextFileBinary) return "not a text file";
    // Entries are found by "\n>": a file whose lines end in CR alone would index, then fail every lookup.
    if (const size_t end = head->find_first_of("\r\n");
        end != std::string::npos && (*head)[end] == '\r' && (end + 1 >= head->size() || (*head)[end + 1] != '\n'))
        return "its lines end with CR alone (old Mac text): give them LF ends first (tr '\\r' '\\n' < FILE > NEW), "
               "then index the new file";
    if (databaseTextFormat(*head, kind) != 0) return {};
    if (head->starts_with("ID   ") || head->starts_with("LOCUS"))
        return "a Swiss-Prot/EMBL or GenBank flat file: make a FastA file of it first (korva convert --to fasta)";
    return "File is not in FastA format!";
}

}  // namespace korva
