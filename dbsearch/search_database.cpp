/*
 * Decides what a chosen database file is and whether a digest database can be searched, working
 * only from short positioned reads. ClassifyDatabaseFile first looks for a readable ".INF" beside
 * the file and otherwise tests the file's first 16 KiB for a FastA format. DigestBaseOf and
 * InspectSearchDatabase find the digest base and ask whether it is on line; only then do they run
 * CheckDigestNames. CheckDigestNames draws ".NAM" records and compares each record's accession
 * with the entry found at its stored offset in the data file.
 */
#include "dbsearch/search_database.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/file_util.h"
#include "platform/text_case.h"
#include "platform/text_util.h"

namespace korva {

namespace fs = std::filesystem;

namespace {

// The prefix handed to DetectDigestFormat, both for a chosen file and, once per data file, in the
// name check.
constexpr size_t kFormatTestBytes = 16 * 1024;
// Enough for a header line and the description line of the three-line formats.
constexpr size_t kEntryHeadBytes = 4096;

// Returns at most `count` bytes from `offset`, or an empty string when the file cannot be opened
// or the seek fails. A read past the end is cut to gcount: offset 100 of a 120-byte file with
// count 4096 yields 20 bytes.
std::string readBytes(const std::string& path, uint64_t offset, size_t count) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in) return {};
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// Drops only the last extension: "dir/HUMAN.DA2" gives "HUMAN".
std::string stemOf(const std::string& path) { return fs::path(path).stem().string(); }

// False when the suffix is longer than the text; otherwise compares the tail without regard to
// case.
bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && equalsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// Splits at the first CR or LF and reports through `next` where the following line starts, taking
// a CR LF pair as one end: "A\r\nB" gives "A" with next 3. Text without a line end is one line,
// and next becomes its size.
std::string_view firstLine(std::string_view text, size_t* next = nullptr) {
    const size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
        if (next) *next = text.size();
        return text;
    }
    size_t after = end + 1;
    if (text[end] == '\r' && after < text.size() && text[after] == '\n') ++after;
    if (next) *next = after;
    return text.substr(0, end);
}

}  // namespace

DatabaseChoice ClassifyDatabaseFile(const std::string& path) {
    DatabaseChoice choice;
    choice.path = path;
    const std::string folder = folderOf(path);
    const std::string stem = stemOf(path);
    // A path without a folder is looked up in "."; an empty stem is rejected even when a file
    // named only ".INF" turns up.
    if (const auto inf = findFileNoCase(folder.empty() ? "." : folder, stem + ".INF"); inf && !stem.empty()) {
        if (ReadDigestInfo(*inf)) {
            choice.kind = DatabaseFileKind::DigestDatabase;
            choice.base = joinPath(folder.empty() ? "." : folder, stem);
            // A bare file name gets "./" as its digest folder, so the folder always ends in a
            // separator.
            choice.digestFolder = folder.empty() ? "./" : folder;
            return choice;
        }
    }
    // A missing file with no readable ".INF" stays Neither.
    if (!fileExists(path)) return choice;
    const std::string head = readBytes(path, 0, kFormatTestBytes);
    const int format = DetectDigestFormat(head, fileNameOf(path));
    // The format test leaves a file with LF line ends and fewer than three headers undetermined; a header line
    // still makes it FastA, as the search itself takes it.
    const bool header = head.starts_with('>') || head.find("\n>") != std::string::npos;
    // Codes from kFormat3LineDos to kFormatSwiss count as FastA; in the header case formatCode
    // keeps kFormatUndetermined.
    if ((format >= kFormat3LineDos && format <= kFormatSwiss) || (format == kFormatUndetermined && header)) {
        choice.kind = DatabaseFileKind::FastA;
        choice.formatCode = format;
    }
    return choice;
}

std::string OpeningDatabasePath(const std::string& recordPath, const std::string& settingsPath) {
    if (!recordPath.empty() && fileExists(recordPath)) return recordPath;
    if (!settingsPath.empty() && fileExists(settingsPath)) return settingsPath;
    return {};
}

// The digest folder's ".INF" wins, and the name is taken as found on disk, in whatever case;
// otherwise the base sits beside the file, or is the bare stem when there is no folder.
std::string DigestBaseOf(const std::string& databasePath, const std::string& digestFolder) {
    const std::string stem = stemOf(databasePath);
    if (!digestFolder.empty())
        if (const auto inf = findFileNoCase(digestFolder, stem + ".INF"))
            return joinPath(digestFolder, stemOf(*inf));
    const std::string folder = folderOf(databasePath);
    return folder.empty() ? stem : joinPath(folder, stem);
}

// A ".NAM64" has a head block before its fixed-size records; a plain ".NAM" has none. Either way
// the size must be the head plus a whole number of records.
NamCheck CheckDigestNames(const std::string& namPath, const DigestInfo& info, uint32_t seed) {
    NamCheck check;
    const bool wide = endsWithNoCase(namPath, ".NAM64");
    const size_t recordSize = wide ? kNam64RecordSize : kNamRecordSize;
    const uint64_t head = wide ? kNam64HeadSize : 0;
    std::error_code ec;
    const uint64_t size = fs::file_size(namPath, ec);
    if (ec || size < head || (size - head) % recordSize != 0) {
        check.reason = "cannot read " + namPath + " as a name file";
        return check;
    }
    const uint64_t n = (size - head) / recordSize;
    // Clipped so the count fits the int field; the comparisons below use the full 64-bit n.
    check.records = static_cast<int>(std::min<uint64_t>(n, INT32_MAX));
    if (n == 0) {
        check.reason = namPath + " holds no record";
        return check;
    }
    if (n != static_cast<uint64_t>(info.entries)) {
        check.reason = namPath + " holds " + std::to_string(n) + " records for " + std::to_string(info.entries) +
                       " entries";
        return check;
    }
    // In the wide form the head is put in front of each record read, so that ParseNam always sees
    // a complete file of one record.
    const std::string headBytes = wide ? readBytes(namPath, 0, kNam64HeadSize) : std::string();

    // Record numbers from 1. Ten draws from 1 .. n - 10 where that range is not empty; every record otherwise.
    std::vector<uint64_t> picks;
    // With kNamDraws 10, n = 1000 draws from 1..990 and n = 11 draws record 1 every time. Draws
    // may repeat, and the same seed repeats the same picks.
    if (n >= static_cast<uint64_t>(kNamDraws) + 1) {
        std::mt19937 draw(seed);
        for (int k = 0; k < kNamDraws; ++k) picks.push_back(1 + draw() % (n - kNamDraws));
    } else {
        for (uint64_t r = 1; r <= n; ++r) picks.push_back(r);
    }

    // Detected format per data file; -2 marks a file whose format has not been tested yet.
    std::vector<int> formats(info.dataFiles.size(), -2);
    for (uint64_t r : picks) {
        ++check.tested;
        // Record r starts at head + (r - 1) * recordSize; record 3 lies two records past the head.
        const std::string bytes = headBytes + readBytes(namPath, head + (r - 1) * recordSize, recordSize);
        const auto records = ParseNam(bytes, wide);
        bool good = records && records->size() == 1;
        if (good) {
            const NamRecord& record = records->front();
            // dataFile counts from 1 into info.dataFiles; 0 or a number past the list fails the
            // record.
            good = record.dataFile >= 1 && static_cast<size_t>(record.dataFile) <= info.dataFiles.size();
            if (good) {
                const size_t file = static_cast<size_t>(record.dataFile) - 1;
                const std::string& dataPath = info.dataFiles[file];
                const std::string entry = readBytes(dataPath, record.offset, kEntryHeadBytes);
                // A missing data file, or an offset at or past its end, reads empty and fails.
                good = !entry.empty() && entry[0] == '>';
                if (good) {
                    if (formats[file] == -2)
                        formats[file] = DetectDigestFormat(readBytes(dataPath, 0, kFormatTestBytes), fileNameOf(dataPath));
                    // A ".NAM" shifted against its data files still points at ">" bytes, only of other entries:
                    // the accession tells them apart.
                    size_t next = 0;
                    const std::string_view text(entry);
                    const std::string_view header = firstLine(text, &next);
                    const std::string_view description = firstLine(text.substr(next));
                    // The header line and the description line after it go with the file's format,
                    // so a three-line entry yields its accession too.
                    const EntryLabels labels = DigestEntryLabels(formats[file], header, description);
                    good = trimBlanks(labels.accession) == trimBlanks(record.accession);
                }
            }
        }
        if (!good) ++check.failures;
    }
    // The classic rule lets 8 of 10 draws fail; a small file is held to the same share.
    const bool tooMany = check.failures * kNamDraws > check.tested * kNamFailuresAllowed;
    check.synchronised = !tooMany;
    if (tooMany)
        check.reason = std::to_string(check.failures) + " of " + std::to_string(check.tested) +
                       " records do not match their data files";
    return check;
}

std::vector<std::string> DigestDatabaseChoices(const std::string& digestFolder) {
    std::vector<std::string> choices{std::string(kNoDatabaseChoice)};
    for (std::string& name : listFilesNoCase(digestFolder, "*.DA2")) choices.push_back(std::move(name));
    return choices;
}

// Only the first four data paths are listed, but every one is checked for the last line; a list
// with no data files counts as not available.
std::vector<std::string> DescribeDigestDatabase(const std::string& digestFolder, const std::string& da2Name) {
    const std::string stem = stemOf(da2Name);
    const auto inf = findFileNoCase(digestFolder, stem + ".INF");
    const std::optional<DigestInfo> info = inf ? ReadDigestInfo(*inf) : std::nullopt;
    if (!info) return {"No information file present!"};
    std::vector<std::string> lines;
    lines.push_back("Database type: " + info->databaseType + " " + info->databaseKind);
    lines.push_back("Data files: " + std::to_string(info->dataFiles.size()));
    bool allThere = !info->dataFiles.empty();
    for (size_t k = 0; k < info->dataFiles.size(); ++k) {
        if (k < 4) lines.push_back("  " + info->dataFiles[k]);
        allThere = allThere && fileExists(info->dataFiles[k]);
    }
    lines.push_back("Enzyme: " + info->enzyme + " [" + info->condition + "]");
    lines.push_back("Mass type: " + info->massKind);
    lines.push_back("Entries: " + std::to_string(info->entries));
    lines.emplace_back(allThere ? "Database available on-line" : "!!Database not available!!");
    return lines;
}

SearchDatabaseState InspectSearchDatabase(const std::string& databasePath, const std::string& digestFolder,
                                          uint32_t seed) {
    SearchDatabaseState state;
    state.path = databasePath;
    // An empty path returns at once, with kind Neither and no base.
    state.exists = !databasePath.empty() && fileExists(databasePath);
    if (databasePath.empty()) return state;
    state.base = DigestBaseOf(databasePath, digestFolder);
    // Off line, the kind comes from the file itself, but a base with a ".DA2" still counts as a
    // digest database even though it cannot be searched now.
    const OnLineStatus online = DatabaseOnLine(state.base, digestFolder);
    if (!online.ok) {
        const DatabaseChoice choice = ClassifyDatabaseFile(databasePath);
        state.kind = choice.kind == DatabaseFileKind::Neither && fileExists(state.base + ".DA2")
                         ? DatabaseFileKind::DigestDatabase
                         : choice.kind;
        return state;
    }
    state.kind = DatabaseFileKind::DigestDatabase;
    state.onLine = true;
    state.info = online.info;
    // The ".NAM64" name is chosen when DatabaseOnLine reports wide names.
    state.names = CheckDigestNames(state.base + (online.wideNames ? ".NAM64" : ".NAM"), online.info, seed);
    if (!state.names.synchronised) {
        state.warnings.emplace_back(kNamWarningMessage);
        state.warnings.emplace_back(kNamNotSynchronisedMessage);
    }
    return state;
}

}  // namespace korva
