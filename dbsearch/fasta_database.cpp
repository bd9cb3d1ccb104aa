/*
 * Opens a FastA protein database by its base path, finds its index companions, and answers word
 * and accession lookups, entry reads and header listings against the sequence file. OpenDatabase
 * records in a FastaDatabase which files exist, their layout and any update database. FindWord and
 * FindAccession binary-search the target and accession record files for offsets into the sequence
 * file. ReadEntryBytes, the hit-row readers and RetrieveEntry check each offset against an entry
 * start before parsing. searchingUpdate, which SearchDatabase sets, makes activeSequencePath name
 * the update's sequence file for the calls that follow. The file also keeps the recent-database
 * section of an ini file and builds a status report of a database's index files.
 */
#include "dbsearch/fasta_database.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "indexer/database_format.h"
#include "seqio/database_entry.h"

namespace korva {

namespace fs = std::filesystem;

namespace {

// Header lines longer than this are cut when listed; entries longer than this are refused when read whole.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr size_t kMaxEntryBytes = 64 * 1024 * 1024;
// The most of one annotation block read from the flat file; text past it is not read.
constexpr size_t kMaxAnnotationBytes = 16 * 1024 * 1024;
// Step size of readUntil, so its stop test runs after each 16 KB at most.
constexpr size_t kReadChunk = 16 * 1024;

// The error_code form makes a missing or unreadable path give false instead of throwing.
bool exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Strips blanks, tabs and line ends from the back, but only blanks and tabs from the front.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n' || text.back() == '\t')) text.remove_suffix(1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

// A companion file by its extension, as written upper case or lower case.
std::optional<std::string> companion(std::string_view base, std::string_view extension) {
    // For ".Seq" the names tried are base + ".SEQ", then base + ".Seq", then base + ".seq". The
    // first that exists as a regular file is returned.
    for (const std::string& candidate : {std::string(base) + upper(extension), std::string(base) + std::string(extension)}) {
        if (exists(candidate)) return candidate;
    }
    std::string lower(extension);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (exists(std::string(base) + lower)) return std::string(base) + lower;
    return std::nullopt;
}

// The whole file is loaded into memory. nullopt only when the file cannot be opened.
std::optional<std::string> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits on '\n' and drops one '\r' before it. A final line end adds no empty last line, and empty
// text gives no lines: "a\n" yields just "a".
std::vector<std::string> textLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

// Falls back to Classic when the ".FAC" is missing, cannot be read or does not parse.
IndexLayout layoutOf(std::string_view base) {
    if (std::optional<std::string> fac = companion(base, ".FAC")) {
        if (std::optional<std::string> text = readWhole(*fac)) {
            std::string ignored;
            if (std::optional<DatabaseInformation> info = parseDatabaseInformation(*text, ignored)) return info->layout;
        }
    }
    return IndexLayout::Classic;
}

// The index files under a base path, in the layout its ".FAC" names.
std::optional<std::string> indexFile(std::string_view base, IndexFileKind kind, IndexLayout layout) {
    // The layout's own spelling is tried first.
    const std::string path = indexFilePath(base, kind, layout);
    if (exists(path)) return path;
    // Whatever follows the base (the extension as the layout writes it) is retried in upper case,
    // as written and in lower case.
    const std::string_view name = std::string_view(path).substr(base.size());
    return companion(base, name);
}

std::optional<RecordFile> openRecords(std::string_view base, IndexFileKind kind, IndexLayout layout,
                                      std::string& error) {
    // error gets one of three messages: no such file, the file cannot be opened, or RecordFile
    // refused it, with the path in front of the reason.
    const std::optional<std::string> path = indexFile(base, kind, layout);
    if (!path) {
        error = "missing index file " + indexFilePath(base, kind, layout);
        return std::nullopt;
    }
    std::unique_ptr<ByteSource> source = openFileSource(*path);
    if (!source) {
        error = "cannot open " + *path;
        return std::nullopt;
    }
    std::string why;
    std::optional<RecordFile> records = RecordFile::open(std::move(source), kind, layout, why);
    if (!records) error = *path + ": " + why;
    return records;
}

// False when either time cannot be read, so a missing file never counts as older.
bool olderThan(const std::string& file, const std::string& than) {
    std::error_code a, b;
    const auto fileTime = fs::last_write_time(file, a);
    const auto thanTime = fs::last_write_time(than, b);
    return !a && !b && fileTime < thanTime;
}

std::string fileDate(const std::string& path) {
    std::error_code ec;
    const auto time = fs::last_write_time(path, ec);
    if (ec) return "";
    // GCC 12 has no clock_cast: move across by the two clocks' present readings.
    const auto system = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        time - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
    const std::time_t t = std::chrono::system_clock::to_time_t(system);
    std::tm local{};
    // localtime_r is the POSIX reentrant form.
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &local);
    return text;
}

// Lengths must be equal. A '?' matches any one character, and other characters are compared
// without regard to case: "AB?D" matches "abxd" but not "ABD".
bool nameMatches(std::string_view pattern, std::string_view name) {
    if (pattern.empty() || pattern.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (pattern[i] == '?') continue;
        if (std::toupper(static_cast<unsigned char>(pattern[i])) != std::toupper(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

// Reads bytes from `offset` until `stop` says the bytes so far are enough, or `limit` or the end is reached.
std::string readUntil(const ByteSource& source, uint64_t offset, size_t limit, const auto& stop) {
    // stop receives the bytes so far and the index where the newest chunk begins, so it can search
    // just the new text plus a small overlap.
    std::string bytes;
    const uint64_t size = source.size();
    while (offset + bytes.size() < size && bytes.size() < limit) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>({kReadChunk, size - offset - bytes.size(),
                                                                 limit - bytes.size()}));
        const size_t before = bytes.size();
        bytes.resize(before + n);
        // A failed read drops the unread tail and returns what was read before it.
        if (!source.read(offset + before, bytes.data() + before, n)) {
            bytes.resize(before);
            break;
        }
        if (stop(bytes, before)) break;
    }
    return bytes;
}

// Given whenever an index offset does not land on an entry start.
const char* const kOutOfDate = "the index does not match the database (it is out of date: index the database again)";

// An entry starts at a '>' that is either the first byte of the file or directly after a '\n'. An
// offset outside the file is never a start.
bool atEntryStart(const ByteSource& source, int64_t offset) {
    if (offset < 0 || static_cast<uint64_t>(offset) >= source.size()) return false;
    char here[2] = {};
    if (offset == 0) return source.read(0, here, 1) && here[0] == '>';
    return source.read(static_cast<uint64_t>(offset - 1), here, 2) && here[0] == '\n' && here[1] == '>';
}

}  // namespace

std::string FastaDatabase::activeSequencePath() const {
    // Outside an update search this is the main database's file. Otherwise it is the update's
    // ".SEQ" in whatever case exists, or the upper-case name when none does.
    if (!searchingUpdate) return sequencePath;
    if (std::optional<std::string> seq = companion(updateBase, ".SEQ")) return *seq;
    return updateBase + ".SEQ";
}

std::string DatabaseBaseOf(std::string_view path) { return databaseBase(path); }

FastaDatabase OpenDatabase(std::string_view base, const DatabasePairs& pairs, std::vector<std::string>& lines) {
    FastaDatabase db;
    // The base is cut to 4,096 characters. The sequence file is looked for as ".SEQ", then ".DAT",
    // then as the FastA file the ".FAC" names.
    db.base = std::string(base.substr(0, std::min<size_t>(base.size(), 4096)));
    if (std::optional<std::string> seq = companion(db.base, ".SEQ")) db.sequencePath = *seq;
    else if (std::optional<std::string> dat = companion(db.base, ".DAT")) db.sequencePath = *dat;
    else if (std::optional<std::string> fac = companion(db.base, ".FAC")) {
        // A FastA file of another name ("sprot.fasta") is the one the information file names, when it sits
        // beside its index under the same base name.
        std::string ignored;
        const std::optional<std::string> text = readWhole(*fac);
        const std::optional<DatabaseInformation> info = text ? parseDatabaseInformation(*text, ignored) : std::nullopt;
        if (info) {
            const fs::path named(info->database);
            const fs::path candidate = fs::path(db.base).parent_path() / named.filename();
            // The named file is taken only when it sits in the base's folder and has the same
            // base.
            if (databaseBase(candidate.string()) == db.base && exists(candidate.string()))
                db.sequencePath = candidate.string();
        }
    }
    if (db.sequencePath.empty()) db.flags |= kNoSequenceFile;
    else db.extension = db.sequencePath.substr(db.base.size());
    // The layout must be known before the index files are sought, because their names depend on
    // it.
    db.layout = layoutOf(db.base);
    const std::optional<std::string> ndx = indexFile(db.base, IndexFileKind::Index, db.layout);
    const std::optional<std::string> trg = indexFile(db.base, IndexFileKind::Target, db.layout);
    const std::optional<std::string> acc = indexFile(db.base, IndexFileKind::Accession, db.layout);
    const std::optional<std::string> fc1 = companion(db.base, ".FC1");
    if (ndx) db.flags |= kHasIndexFile;
    if (trg) db.flags |= kHasTargetFile;
    if (acc) db.flags |= kHasAccessionFile;
    if (fc1) db.flags |= kHasConversionDescriptor;
    db.hasInformation = companion(db.base, ".FAC").has_value();

    // The annotation source comes from the ".FC1" text, resolved against the base's folder, and is
    // kept only when that file exists.
    if (fc1) {
        if (std::optional<std::string> text = readWhole(*fc1)) {
            const std::string folder = fs::path(db.base).parent_path().string();
            if (std::optional<std::string> source = annotationSourcePath(folder, *text); source && exists(*source))
                db.annotationSource = *source;
        }
    }

    if (!db.sequencePath.empty()) lines.push_back("Database loaded: " + db.base);
    lines.push_back("Database extension: " + db.extension);
    const auto presence = [](bool there) { return std::string(there ? " present" : " not present"); };
    lines.push_back("Protein index file: " + presence(ndx.has_value()));
    lines.push_back("Target index: " + presence(trg.has_value()));
    lines.push_back("Accession number index: " + presence(acc.has_value()));
    // Each index file older than the sequence file sets indexOutOfDate and adds a line, but the
    // database still opens.
    if (!db.sequencePath.empty()) {
        for (const std::optional<std::string>& file : {ndx, trg, acc}) {
            if (file && olderThan(*file, db.sequencePath)) {
                db.indexOutOfDate = true;
                lines.push_back("Index file older than the database: " + *file);
            }
        }
    }

    // Opening needs the sequence file, the index and the target file; the accession index is
    // optional. An early return leaves the update fields and the text format at their defaults.
    db.opened = !db.base.empty() && !db.sequencePath.empty() && ndx && trg;
    if (!db.opened) return db;
    const std::string name = fs::path(db.base).filename().string();
    // Pairs are read from 1 to kUpdatePairs, and the first match wins. The listed name, cut to 8
    // characters, must have the same length as the base's file name to match.
    for (int i = 1; i <= kUpdatePairs; ++i) {
        if (nameMatches(pairs.databases[static_cast<size_t>(i)].substr(0, 8), name)) {
            db.updateListNumber = i;
            const std::string& update = pairs.updates[static_cast<size_t>(i)];
            if (!update.empty()) db.updateBase = (fs::path(db.base).parent_path() / update).string();
            break;
        }
    }
    // An update counts as available only when its ".SEQ" exists.
    db.updateAvailable = !db.updateBase.empty() && companion(db.updateBase, ".SEQ").has_value();
    db.textFormat = databaseTextFormatOfFile(db.sequencePath);
    db.annotationAvailable = fc1 && !db.annotationSource.empty();
    return db;
}

// Moves the base to the front and shifts the ones before it down by one. For [A, B, C, D, E],
// remembering C gives [C, A, B, D, E], and remembering F gives [F, A, B, C, D], dropping the last
// entry.
void RememberDatabase(RecentDatabases& recent, std::string_view base) {
    auto found = std::find(recent.begin(), recent.end(), base);
    if (found == recent.end()) found = recent.end() - 1;
    std::move_backward(recent.begin(), found, found + 1);
    recent.front() = std::string(base);
}

// Only the keys FASTFILE1 to FASTFILE5 inside a [DBFILES] section are read, with section and key
// names in any case and values trimmed. A file that cannot be read leaves the entries at their
// defaults.
RecentDatabases ReadRecentDatabases(const std::string& iniPath) {
    RecentDatabases recent;
    const std::optional<std::string> text = readWhole(iniPath);
    if (!text) return recent;
    bool inSection = false;
    for (const std::string& raw : textLines(*text)) {
        const std::string_view line = trimmed(raw);
        if (line.starts_with('[')) {
            inSection = upper(line) == "[DBFILES]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inSection || equals == std::string_view::npos) continue;
        const std::string key = upper(trimmed(line.substr(0, equals)));
        if (key.size() == 9 && key.starts_with("FASTFILE") && key[8] >= '1' && key[8] <= '5')
            recent[static_cast<size_t>(key[8] - '1')] = std::string(trimmed(line.substr(equals + 1)));
    }
    return recent;
}

// Every line outside [DBFILES] is copied over, the old section is dropped, and a fresh section is
// appended at the end with CRLF line ends.
bool WriteRecentDatabases(const std::string& iniPath, const RecentDatabases& recent) {
    // Other sections of the file are kept as they are.
    std::string out;
    bool inSection = false;
    if (std::optional<std::string> text = readWhole(iniPath)) {
        for (const std::string& line : textLines(*text)) {
            // inSection is set before the test, so the [DBFILES] header line itself is dropped
            // too.
            if (trimmed(line).starts_with('[')) inSection = upper(trimmed(line)) == "[DBFILES]";
            if (!inSection) out += line + "\r\n";
        }
    }
    out += "[DBFILES]\r\n";
    for (int i = 0; i < kRecentDatabases; ++i)
        out += "FASTFILE" + std::to_string(i + 1) + "=" + recent[static_cast<size_t>(i)] + "\r\n";
    // The text is written to a ".new" file and renamed over the ini file, so a failed write
    // returns false before the ini file is touched.
    const std::string temporary = iniPath + ".new";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file || !(file << out) || !file.flush()) return false;
    }
    std::error_code ec;
    fs::rename(temporary, iniPath, ec);
    return !ec;
}

std::optional<HitList> FindWordIn(const RecordFile& target, const RecordFile& index, std::string_view word,
                                  std::string& error) {
    // A lower-bound search: the first target record whose leading 16 bytes are not below the key,
    // with memcmp comparing bytes as unsigned.
    const std::array<char, 16> key = wordKey(word);
    const IndexLayout layout = target.layout();
    uint64_t low = 0, high = target.count();
    std::string bytes;
    // The first record not below the key: the record the block scan stops at.
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        if (!target.readRecords(middle, 1, bytes)) {
            error = "cannot read the target file";
            return std::nullopt;
        }
        if (std::memcmp(bytes.data(), key.data(), key.size()) < 0) low = middle + 1;
        else high = middle;
    }
    if (low == target.count()) return HitList{};
    if (!target.readRecords(low, 1, bytes)) {
        error = "cannot read the target file";
        return std::nullopt;
    }
    const TargetEntry entry = decodeTargetEntry(bytes.data(), layout);
    if (entry.word != key) return HitList{};
    const auto entries = static_cast<int64_t>(index.count());
    // The entry's hits are index records start+1 to start+count. With 100 index records and start
    // -1, count may be 1 to 100, covering records 0 to 99. Anything outside that is called damage.
    if (entry.count < 1 || entry.start < -1 || entry.start >= entries || entry.count > entries - entry.start - 1) {
        error = "the target file points outside the index file (damaged index)";
        return std::nullopt;
    }
    HitList hits;
    hits.reserve(static_cast<size_t>(entry.count));
    const size_t size = recordSize(IndexFileKind::Index, index.layout());
    // Reading 65,536 records at a time bounds the buffer for very common words.
    constexpr int64_t kChunk = 65536;
    for (int64_t done = 0; done < entry.count; done += kChunk) {
        const int64_t n = std::min(kChunk, entry.count - done);
        if (!index.readRecords(static_cast<uint64_t>(entry.start + 1 + done), static_cast<uint64_t>(n), bytes)) {
            error = "cannot read the index file";
            return std::nullopt;
        }
        for (int64_t i = 0; i < n; ++i) {
            const int64_t offset = decodeIndexOffset(bytes.data() + i * size, index.layout());
            if (offset < 0) {
                error = "negative offset in the index file (damaged index)";
                return std::nullopt;
            }
            hits.push_back(offset);
        }
    }
    // Older indexes list a key as several ascending runs with repeats.
    if (!std::is_sorted(hits.begin(), hits.end()) || std::adjacent_find(hits.begin(), hits.end()) != hits.end())
        NormalizeHits(hits);
    return hits;
}

std::optional<HitList> FindWord(const FastaDatabase& db, std::string_view word, std::string& error) {
    const std::string& base = db.activeBase();
    // An update search re-reads the layout from the update's own ".FAC".
    const IndexLayout layout = db.searchingUpdate ? layoutOf(base) : db.layout;
    std::optional<RecordFile> target = openRecords(base, IndexFileKind::Target, layout, error);
    if (!target) return std::nullopt;
    std::optional<RecordFile> index = openRecords(base, IndexFileKind::Index, layout, error);
    if (!index) return std::nullopt;
    // An empty target file is reported as damage here, while FindWordIn on its own would give an
    // empty list.
    if (target->count() == 0) {
        error = "the target file is empty (damaged index)";
        return std::nullopt;
    }
    return FindWordIn(*target, *index, word, error);
}

// The key is built from the trimmed, upper-cased text with a leading "IPI" removed. A nullopt with
// error left empty means no record was found, and FindAccession turns that into an empty list.
std::optional<int64_t> FindAccessionIn(const RecordFile& accessions, std::string_view accession, std::string& error) {
    std::string text = upper(trimmed(accession));
    if (text.starts_with("IPI")) text.erase(0, 3);
    const std::array<char, 10> key = accessionField(text);
    const IndexLayout layout = accessions.layout();
    // The file is sorted without regard to case, so both sides are compared upper-cased.
    const auto upperKey = [](const std::array<char, 10>& field) {
        std::array<char, 10> out = field;
        for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return out;
    };
    std::string bytes;
    uint64_t low = 0, high = accessions.count();
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        if (!accessions.readRecords(middle, 1, bytes)) {
            error = "cannot read the accession file";
            return std::nullopt;
        }
        const std::array<char, 10> field = upperKey(decodeAccessionRecord(bytes.data(), layout).accession);
        if (std::memcmp(field.data(), key.data(), key.size()) < 0) low = middle + 1;
        else high = middle;
    }
    if (low == accessions.count() || !accessions.readRecords(low, 1, bytes)) return std::nullopt;
    const AccessionRecord record = decodeAccessionRecord(bytes.data(), layout);
    if (upperKey(record.accession) != key) return std::nullopt;
    if (record.offset < 0) {
        error = "negative offset in the accession file (damaged index)";
        return std::nullopt;
    }
    return record.offset;
}

std::optional<HitList> FindAccession(const FastaDatabase& db, std::string_view accession, std::string& error) {
    const std::string& base = db.activeBase();
    const IndexLayout layout = db.searchingUpdate ? layoutOf(base) : db.layout;
    std::optional<RecordFile> accessions = openRecords(base, IndexFileKind::Accession, layout, error);
    if (!accessions) return std::nullopt;
    std::optional<int64_t> offset = FindAccessionIn(*accessions, accession, error);
    // Only a set error makes this a failure; an empty error means the accession is simply not in
    // the file.
    if (!offset) {
        if (!error.empty()) return std::nullopt;
        return HitList{};
    }
    return HitList{*offset};
}

// The entry runs from its '>' up to and including the '\n' before the next entry start, or to the
// end of the file for the last entry. An entry that reaches 64 MB without a next start is refused.
std::optional<std::string> ReadEntryBytes(const ByteSource& source, int64_t offset, std::string& error) {
    if (!atEntryStart(source, offset)) {
        error = kOutOfDate;
        return std::nullopt;
    }
    std::string bytes = readUntil(source, static_cast<uint64_t>(offset), kMaxEntryBytes,
                                  [](const std::string& b, size_t from) {
                                      // The search starts one byte before the new chunk, so a
                                      // "\n>" split between two chunks is still found.
                                      return b.find("\n>", from == 0 ? 0 : from - 1) != std::string::npos;
                                  });
    const size_t next = bytes.find("\n>");
    // next + 1 keeps the '\n' that ends the entry's last line.
    if (next != std::string::npos) bytes.resize(next + 1);
    else if (bytes.size() >= kMaxEntryBytes) {
        error = "the entry at offset " + std::to_string(offset) + " is longer than 64 MB";
        return std::nullopt;
    }
    return bytes;
}

namespace {

// What a header read starts with: most headers end well within it, so a hit costs one read of the file.
constexpr size_t kHeaderFirstRead = 512;

// The text of line `index` (0 or 1) of `bytes`, its line end and one carriage return left out; a line cut by
// the end of the bytes counts as far as it goes.
std::string_view lineOf(std::string_view bytes, int index) {
    size_t start = 0;
    for (int k = 0; k < index; ++k) {
        const size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos || end + 1 >= bytes.size()) return {};
        start = end + 1;
    }
    std::string_view line = bytes.substr(start, bytes.find('\n', start) - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// The header bytes of the entry at `offset`, from the byte before it (which must end a line) on, read into
// `buffer` until they hold `linesWanted` line ends, or kMaxHeaderBytes from the entry, or the file ends. False
// when the offset is not an entry start or the file cannot be read.
bool readHeaderBytes(const ByteSource& source, int64_t offset, size_t linesWanted, std::string& buffer,
                     std::string_view& header) {
    const uint64_t size = source.size();
    if (offset < 0 || static_cast<uint64_t>(offset) >= size) return false;
    // lead is 1 except at offset 0, so the first read also takes the byte before the '>' and can
    // check that it is a '\n'.
    const uint64_t from = offset == 0 ? 0 : static_cast<uint64_t>(offset) - 1;
    const size_t lead = static_cast<size_t>(static_cast<uint64_t>(offset) - from);
    const size_t most = lead + static_cast<size_t>(std::min<uint64_t>(kMaxHeaderBytes, size - static_cast<uint64_t>(offset)));
    // Reads grow from 512 bytes and then fourfold (2,048, then 8,192 and so on) until enough line
    // ends are seen or most is reached.
    size_t want = std::min(most, kHeaderFirstRead);
    size_t have = 0, lineEnds = 0;
    for (;;) {
        // The buffer only grows, so when it is reused across rows it stops reallocating after the
        // longest header.
        if (buffer.size() < want) buffer.resize(std::max(want, buffer.size() * 2));
        if (!source.read(from + have, buffer.data() + have, want - have)) return false;
        // The entry-start test runs on the first read only.
        if (have == 0 && (buffer[lead] != '>' || (lead == 1 && buffer[0] != '\n'))) return false;
        // Only the new bytes from lead on are counted, so the '\n' before the entry never counts
        // as a header line end.
        lineEnds += static_cast<size_t>(std::count(buffer.data() + std::max(have, lead), buffer.data() + want, '\n'));
        have = want;
        if (lineEnds >= linesWanted || have == most) break;
        want = std::min(most, have * 4);
    }
    // The view points into buffer and holds only while buffer is unchanged. It may reach past the
    // wanted lines, so callers cut lines with lineOf.
    header = std::string_view(buffer.data() + lead, have - lead);
    return true;
}

// A header's identifier as SplitHeaderId finds it, trimmed: the text between the first separator after the
// first character and the next one, cut to its 10 characters.
std::string_view headerIdentifier(std::string_view word) {
    // The loop starts at index 1, so a leading '>' is skipped. ">xx|ABC|Y" gives "ABC", while
    // ">ABC" has no separator and gives an empty view.
    const auto separator = [](char c) { return c == ';' || c == '>' || c == '|'; };
    for (size_t i = 1; i < word.size(); ++i) {
        if (!separator(word[i])) continue;
        size_t end = i + 1;
        while (end < word.size() && !separator(word[end])) ++end;
        return trimmed(word.substr(i + 1, std::min(end - i - 1, kHeaderIdLength)));
    }
    return {};
}

// Fills `row` (its strings keep their buffers) from the header bytes of an entry.
void parseHitRow(std::string_view bytes, bool descriptionNextLine, HitRow& row) {
    // There are three cases: the description on the next line, no blank after the first word, or
    // the rest of the header line after the first blank.
    const std::string_view header = lineOf(bytes, 0);
    const size_t firstBlank = header.find_first_of(" \t");
    const std::string_view firstWord = header.substr(0, firstBlank);
    std::string_view description;
    std::string_view accession;
    if (descriptionNextLine) {
        description = lineOf(bytes, 1);
        accession = headerIdentifier(firstWord);
    } else if (firstBlank == std::string_view::npos || firstBlank == 0) {
        // No blank after the ">": no identifier, and the whole line describes the entry.
        description = header;
    } else {
        description = header.substr(firstBlank + 1);
        accession = headerIdentifier(firstWord);
    }
    // The fallback is the first word without its '>', not cut to 10 characters.
    if (accession.empty()) accession = firstWord.size() > 1 ? firstWord.substr(1) : std::string_view();
    row.accession.assign(accession);
    std::string& text = row.description;
    text.assign(description);
    std::replace(text.begin(), text.end(), '\t', ' ');
    std::string_view kept = trimmed(text);
    // A description that begins with "TAX_ID" loses its first word: "TAX_ID=1 some text" becomes
    // "some text".
    if (kept.size() >= 6 && upper(kept.substr(0, 6)) == "TAX_ID") {
        const size_t blank = kept.find(' ');
        kept = blank == std::string_view::npos ? std::string_view() : trimmed(kept.substr(blank + 1));
    }
    // Cutting in place with resize and erase keeps the string's buffer instead of allocating a new
    // one for each row.
    const auto keptFrom = static_cast<size_t>(kept.data() - text.data());
    text.resize(kept.empty() ? 0 : keptFrom + kept.size());
    text.erase(0, kept.empty() ? 0 : keptFrom);
}

bool readHitRowInto(const ByteSource& source, int textFormat, int64_t offset, std::string& buffer, HitRow& row,
                    std::string& error) {
    // Short-header formats keep the description on the second line, so two line ends are needed.
    const bool descriptionNextLine = textFormat == kShortHeaders || textFormat == kShortHeaders4;
    std::string_view bytes;
    if (!readHeaderBytes(source, offset, descriptionNextLine ? 2 : 1, buffer, bytes)) {
        error = kOutOfDate;
        return false;
    }
    // The row is changed only after the header bytes were read, so on failure it keeps its earlier
    // contents.
    row.offset = offset;
    parseHitRow(bytes, descriptionNextLine, row);
    return true;
}

}  // namespace

std::optional<HitRow> ReadHitRow(const ByteSource& source, int textFormat, int64_t offset, std::string& error) {
    std::string buffer;
    HitRow row;
    if (!readHitRowInto(source, textFormat, offset, buffer, row, error)) return std::nullopt;
    return row;
}

bool ForEachHitRow(const FastaDatabase& db, const HitList& hits, int64_t first, int64_t count,
                   const std::function<void(const HitRow&)>& visit, std::string& error) {
    // The range is clamped to the hit list. For 250 hits, first 200 and count 100 give rows 201 to
    // 250, each numbered k + 1. A negative count gives nothing.
    first = std::max<int64_t>(first, 0);
    const int64_t last = std::min<int64_t>(CountHits(hits), first + std::max<int64_t>(count, 0));
    if (first >= last) return true;
    std::unique_ptr<ByteSource> source = openFileSource(db.activeSequencePath());
    if (!source) {
        error = "cannot open " + db.activeSequencePath();
        return false;
    }
    std::string buffer;
    // One source, one buffer and one row serve every hit, so visit must copy whatever it keeps.
    HitRow row;
    for (int64_t k = first; k < last; ++k) {
        // The first offset that is not an entry start ends the walk with the out-of-date message;
        // rows visited before it stay visited.
        if (!readHitRowInto(*source, db.textFormat, hits[static_cast<size_t>(k)], buffer, row, error)) return false;
        row.number = k + 1;
        visit(row);
    }
    return true;
}

std::optional<std::vector<HitRow>> ListHits(const FastaDatabase& db, const HitList& hits, int64_t first, int64_t count,
                                            std::string& error) {
    std::vector<HitRow> rows;
    if (!ForEachHitRow(db, hits, first, count, [&](const HitRow& row) { rows.push_back(row); }, error))
        return std::nullopt;
    return rows;
}

bool ReadEntryAtSource(const ByteSource& source, int64_t offset, SequenceRecord& record, std::string& error,
                       std::string* notice) {
    // A negative offset is read as 0.
    std::optional<std::string> bytes = ReadEntryBytes(source, std::max<int64_t>(offset, 0), error);
    if (!bytes) return false;
    record.name.clear();
    record.length = 0;
    const std::string_view entry = *bytes;
    // The identifier runs from after the '>' to the first blank or line end. The rest of the line,
    // without control characters and cut to kDatabaseLineLength, becomes the trimmed name.
    size_t pos = 1;   // after ">"
    while (pos < entry.size() && entry[pos] != ' ' && entry[pos] != '\t' && entry[pos] != '\n' && entry[pos] != '\r')
        ++pos;
    const std::string id(entry.substr(1, pos - 1));
    while (pos < entry.size() && entry[pos] != '\n') {
        if (static_cast<unsigned char>(entry[pos]) >= 32 && record.name.size() < kDatabaseLineLength)
            record.name += entry[pos];
        ++pos;
    }
    record.name = std::string(trimmed(record.name));
    std::string residues;
    bool cut = false;
    for (; pos < entry.size(); ++pos) {
        const char c = entry[pos];
        if (c == '*') break;
        // Only upper-case letters and '-' count as residues. A '*' ends the sequence, and letters
        // after it are ignored.
        if ((c >= 'A' && c <= 'Z') || c == '-') {
            if (residues.size() == static_cast<size_t>(kMaxResidues)) {
                cut = true;
                break;
            }
            residues += c;
        }
    }
    SetResidues(record, residues);
    // Without a notice pointer the cut goes unreported, and the call still returns true.
    if (cut && notice)
        *notice = "Entry " + id + " is longer than " + std::to_string(kMaxResidues) + " residues: only the first " +
                  std::to_string(kMaxResidues) + " were read";
    return true;
}

bool ReadEntryAt(const std::string& path, int64_t offset, SequenceRecord& record, std::string& error,
                 std::string* notice) {
    std::unique_ptr<ByteSource> source = openFileSource(path);
    if (!source) {
        error = "cannot open " + path;
        return false;
    }
    return ReadEntryAtSource(*source, offset, record, error, notice);
}

std::optional<std::vector<std::string>> ReadAnnotation(const ByteSource& annotationIndex, IndexLayout layout,
                                                       const ByteSource& flatFile, int64_t fastaOffset,
                                                       std::string& error) {
    const size_t size = recordSize(IndexFileKind::AnnotationIndex, layout);
    const uint64_t header = headerSize(layout);
    // The index is a header followed by whole records, and any remainder is refused. The binary
    // search below needs the records ascending by FASTA offset.
    if (annotationIndex.size() < header || (annotationIndex.size() - header) % size != 0) {
        error = "Unable to find database entry!";
        return std::nullopt;
    }
    // Wide index files must begin with the same 8 bytes as the layout's own file header.
    if (layout == IndexLayout::Wide) {
        std::string magic(header, '\0');
        if (!annotationIndex.read(0, magic.data(), header) || magic.substr(0, 8) != wideFileHeader(IndexFileKind::AnnotationIndex).substr(0, 8)) {
            error = "Unable to find database entry!";
            return std::nullopt;
        }
    }
    const uint64_t count = (annotationIndex.size() - header) / size;
    std::string bytes(size, '\0');
    const auto recordAt = [&](uint64_t i) -> std::optional<AnnotationIndexRecord> {
        if (!annotationIndex.read(header + i * size, bytes.data(), size)) return std::nullopt;
        return decodeAnnotationIndexRecord(bytes.data(), layout);
    };
    uint64_t low = 0, high = count;
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        const std::optional<AnnotationIndexRecord> record = recordAt(middle);
        if (!record) break;
        if (record->fastaOffset < fastaOffset) low = middle + 1;
        else high = middle;
    }
    // Exactly one record must carry this FASTA offset, and its flat-file offset must lie inside
    // the flat file.
    const std::optional<AnnotationIndexRecord> record = low < count ? recordAt(low) : std::nullopt;
    if (!record || record->fastaOffset != fastaOffset || record->flatFileOffset < 0 ||
        static_cast<uint64_t>(record->flatFileOffset) >= flatFile.size()) {
        error = "Unable to find database entry!";
        return std::nullopt;
    }
    const std::string text = readUntil(flatFile, static_cast<uint64_t>(record->flatFileOffset), kMaxAnnotationBytes,
                                       [](const std::string& b, size_t from) {
                                           // Stops once a line begins with "//"; the 3-byte
                                           // overlap finds a marker split across chunks.
                                           return b.find("\n//", from < 3 ? 0 : from - 3) != std::string::npos;
                                       });
    std::vector<std::string> lines;
    // Control characters are removed from every line. The first line starting with '/' is kept and
    // ends the list.
    for (std::string& line : textLines(text)) {
        std::string clean;
        for (char c : line)
            if (static_cast<unsigned char>(c) >= 32) clean += c;
        const bool end = clean.starts_with("/");
        lines.push_back(std::move(clean));
        if (end) break;
    }
    return lines;
}

std::optional<RetrievedEntry> RetrieveEntry(const FastaDatabase& db, int64_t offset, bool withAnnotation,
                                            const TerminalGroupTable& terminals, std::string& error) {
    std::unique_ptr<ByteSource> source = openFileSource(db.activeSequencePath());
    if (!source) {
        error = "cannot open " + db.activeSequencePath();
        return std::nullopt;
    }
    std::optional<std::string> bytes = ReadEntryBytes(*source, offset, error);
    if (!bytes) return std::nullopt;
    RetrievedEntry entry;
    // ReadDatabaseEntry parses the entry in the database's text format.
    const int residues = ReadDatabaseEntry(*bytes, db.textFormat, terminals, entry.record);
    // A count at the residue limit may mean a cut, so the letters of the body are counted again to
    // report the real length.
    if (residues >= kMaxResidues) {
        size_t letters = 0;
        const size_t bodyStart = bytes->find('\n');
        // Counting starts at the first '\n', so the header's letters are left out. Letters of
        // either case count, up to a '*'.
        for (size_t i = bodyStart == std::string::npos ? bytes->size() : bodyStart; i < bytes->size(); ++i) {
            const char c = (*bytes)[i];
            if (c == '*') break;
            if (std::isalpha(static_cast<unsigned char>(c))) ++letters;
        }
        if (letters > static_cast<size_t>(kMaxResidues)) {
            std::string id = entry.record.id.empty() ? bytes->substr(1, bytes->find_first_of(" \t\r\n") - 1)
                                                     : entry.record.id;
            entry.messages.push_back("Entry " + id + " has " + std::to_string(letters) + " residues: only the first " +
                                     std::to_string(kMaxResidues) + " were read");
        }
    }
    // Annotation is read for the main database only. When its index or flat file cannot be opened
    // it is skipped without a message, and a failed lookup becomes a message rather than an error.
    if (withAnnotation && db.annotationAvailable && !db.searchingUpdate) {
        const std::optional<std::string> idx = indexFile(db.base, IndexFileKind::AnnotationIndex, db.layout);
        std::unique_ptr<ByteSource> index = idx ? openFileSource(*idx) : nullptr;
        std::unique_ptr<ByteSource> flat = openFileSource(db.annotationSource);
        if (index && flat) {
            std::string why;
            if (std::optional<std::vector<std::string>> lines = ReadAnnotation(*index, db.layout, *flat, offset, why))
                entry.annotation = std::move(*lines);
            else entry.messages.push_back(why);
        }
    }
    return entry;
}

std::vector<std::string> DatabaseStatusReport(const std::string& databaseFile) {
    std::vector<std::string> lines;
    // A database file that does not exist gives an empty report.
    if (!exists(databaseFile)) return lines;
    lines.push_back("DB " + databaseFile);
    lines.push_back("DA " + fileDate(databaseFile));
    const std::string base = databaseBase(databaseFile);
    const auto allCurrent = [&](std::string_view b, std::initializer_list<std::string_view> extensions,
                                const std::string& than) -> std::optional<std::vector<std::string>> {
        std::vector<std::string> found;
        for (std::string_view extension : extensions) {
            std::optional<std::string> file = companion(b, extension);
            if (!file || olderThan(*file, than)) return std::nullopt;
            found.push_back(*file);
        }
        return found;
    };
    // "IN yes" needs all four index files present and none older than the database; the date shown
    // is the ".acc" file's. "FA" does the same for the three listed files and shows the ".psq"
    // date.
    if (auto files = allCurrent(base, {".acc", ".fac", ".ndx", ".trg"}, databaseFile)) lines.push_back("IN yes - " + fileDate((*files)[0]));
    else lines.push_back("IN no");
    if (auto files = allCurrent(base, {".pin", ".phr", ".psq"}, databaseFile)) lines.push_back("FA yes - " + fileDate((*files)[2]));
    else lines.push_back("FA no");
    std::error_code ec;
    std::vector<std::string> digests;
    // Every ".DA2" file in the database's folder, in any case, is listed sorted by path. Each is
    // marked current only when its ".DA2", ".INF" and ".NAM" are all present and none is older
    // than the database.
    for (const fs::directory_entry& item : fs::directory_iterator(fs::path(databaseFile).parent_path(), ec)) {
        const std::string name = item.path().filename().string();
        if (item.is_regular_file(ec) && name.size() > 4 && upper(name.substr(name.size() - 4)) == ".DA2")
            digests.push_back(item.path().string());
    }
    std::sort(digests.begin(), digests.end());
    for (const std::string& digest : digests) {
        lines.push_back("DD " + digest);
        const std::string digestBase = databaseBase(digest);
        if (auto files = allCurrent(digestBase, {".DA2", ".INF", ".NAM"}, databaseFile)) lines.push_back("ID yes - " + fileDate(digest));
        else lines.push_back("ID no");
    }
    return lines;
}

std::vector<std::string> ShowDatabaseInformation(const FastaDatabase& db) {
    std::vector<std::string> lines{"Database information:"};
    // A title line followed by the ".FAC" lines of the active base, or the title alone when there
    // is no ".FAC".
    if (std::optional<std::string> fac = companion(db.activeBase(), ".FAC")) {
        if (std::optional<std::string> text = readWhole(*fac))
            for (std::string& line : textLines(*text)) lines.push_back(std::move(line));
    }
    return lines;
}

DatabaseSearchResult SearchDatabase(FastaDatabase& db, const DatabaseSearch& search) {
    DatabaseSearchResult result;
    if (db.base.size() <= 1 || !db.opened) {
        result.error = "No database loaded!";
        return result;
    }
    // searchingUpdate stays on db, so later entry reads and listings also go to the update when it
    // was chosen here.
    db.searchingUpdate = search.onUpdate && db.updateAvailable;
    const std::string accession(trimmed(search.accession));
    // An accession of three or more characters takes precedence, and the words are not searched.
    if (accession.size() >= 3) {
        std::optional<HitList> hits = FindAccession(db, accession, result.error);
        if (!hits) return result;
        if (hits->empty()) {
            result.lines.push_back("No matches!");
            return result;
        }
        result.hits = std::move(hits);
        return result;
    }
    std::array<std::optional<HitList>, 3> lists;
    bool noResult = false;
    for (size_t i = 0; i < 3; ++i) {
        const std::string word(trimmed(search.words[i]));
        // Words of one or two characters are skipped; longer ones are cut to 16 characters for the
        // key.
        if (word.size() <= 2) continue;
        std::optional<HitList> hits = FindWord(db, word.substr(0, 16), result.error);
        if (!hits) return result;
        result.lines.push_back(word);
        if (hits->empty()) {
            result.lines.push_back("No matches!");
            // A word with no hits empties the result when it is the first word or is joined by
            // And; joined by Or, it is just left out.
            if (i == 0 || search.combinations[i - 1] == HitCombination::And) noResult = true;
            continue;
        }
        result.lines.push_back("No. of hits: " + std::to_string(CountHits(*hits)));
        lists[i] = std::move(hits);
    }
    // Word 1 carries the search: without its hits there is nothing to combine the others into.
    if (noResult || !lists[0]) return result;
    // Lists are combined left to right, with combinations[i - 1] joining word i to the result so
    // far. With hits for words 1 and 3, none for word 2, and And between words 2 and 3, the result
    // is word 1 And word 3.
    HitList combined = std::move(*lists[0]);
    for (size_t i = 1; i < 3; ++i)
        if (lists[i]) combined = CombineHits(std::move(combined), std::move(*lists[i]), search.combinations[i - 1]);
    result.hits = std::move(combined);
    return result;
}

}  // namespace korva
