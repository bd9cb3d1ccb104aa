/*
 * Defines the on-disk records of the word index (.NDX), target (.TRG), accession (.ACC) and
 * annotation index (.IDX) files in two layouts, and reads them back for lookups. Classic files are
 * bare arrays of records with 32-bit little-endian numbers. Wide files start with a header of
 * magic, version and record size, hold 64-bit numbers, and add "64" to their extension. RecordFile
 * checks a ByteSource's header and size, then counts its records; WordIndex joins the index,
 * target and optional accession files and answers queries by binary search, reading one record per
 * probe. The layout comes from the text information file (.FAC), which is formatted and parsed
 * here together with the conversion descriptor (.FC1) that names a flat annotation file.
 */
#include "indexer/index_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/byte_io.h"
#include "platform/file_util.h"
#include "platform/text_case.h"

namespace korva {

namespace {

// Bytes per stored number: 4 in the classic layout and 8 in the wide one. Every record size and
// field offset below is built from this.
size_t numberSize(IndexLayout layout) { return layout == IndexLayout::Classic ? 4 : 8; }
// Classic files hold 32-bit numbers: a value is cut to its low 32 bits there and read back sign-extended.
void putNumber(std::string& out, int64_t value, IndexLayout layout) {
    appendLe(out, static_cast<uint64_t>(value), numberSize(layout));
}
// The inverse of putNumber. A classic value at or above 2^31 reads back negative. The readers
// below reject negative offsets, so such a value shows up as an error rather than a wrong
// position.
int64_t getNumber(const char* p, IndexLayout layout) {
    return layout == IndexLayout::Classic ? int64_t{static_cast<int32_t>(loadLe32(p))} : static_cast<int64_t>(loadLe64(p));
}

// Each wide file starts with its kind's magic. A file of another kind fails the header comparison
// in RecordFile::open even when its record size happens to match.
std::string_view magicOf(IndexFileKind kind) {
    switch (kind) {
        case IndexFileKind::Index: return "KORVANDX";
        case IndexFileKind::Target: return "KORVATRG";
        case IndexFileKind::Accession: return "KORVAACC";
        case IndexFileKind::AnnotationIndex: return "KORVAIDX";
    }
    return "";
}

// Extensions of the classic files. indexFilePath appends "64" to name the wide ones.
std::string_view extensionOf(IndexFileKind kind) {
    switch (kind) {
        case IndexFileKind::Index: return ".NDX";
        case IndexFileKind::Target: return ".TRG";
        case IndexFileKind::Accession: return ".ACC";
        case IndexFileKind::AnnotationIndex: return ".IDX";
    }
    return "";
}

// Owns the descriptor: it is closed when the source is destroyed. The size is fixed when the file
// is opened, so the file growing later does not make more bytes readable.
class FileSource : public ByteSource {
public:
    explicit FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~FileSource() override { ::close(fd_); }
    uint64_t size() const override { return size_; }
    bool read(uint64_t pos, char* into, size_t n) const override {
        // Range check written as n > size_ - pos so that pos + n cannot overflow. For example, a
        // size of 100 allows pos 90 with n 10, but refuses pos 95 with n 10.
        if (pos > size_ || n > size_ - pos) return false;
        // pread may return fewer bytes than asked, so it loops until n bytes have arrived. It
        // reads at an explicit offset, so the descriptor's file position, which openFileSource
        // left at the end, does not matter.
        while (n > 0) {
            const ssize_t got = ::pread(fd_, into, n, static_cast<off_t>(pos));
            // A zero return means the file ended before the size recorded at open, for example
            // because it shrank. That is treated as a failed read, just like an error.
            if (got <= 0) return false;
            into += got;
            pos += static_cast<uint64_t>(got);
            n -= static_cast<size_t>(got);
        }
        return true;
    }

private:
    int fd_;
    uint64_t size_;
};

// Serves bytes held in memory with the same bounds rule as FileSource. This lets the readers be
// fed without files on disk.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
    uint64_t size() const override { return bytes_.size(); }
    bool read(uint64_t pos, char* into, size_t n) const override {
        if (pos > bytes_.size() || n > bytes_.size() - pos) return false;
        std::memcpy(into, bytes_.data() + pos, n);
        return true;
    }

private:
    std::string bytes_;
};

// Upper-cased accession field for comparisons: the accession file is sorted without regard to case.
std::array<char, 10> upperField(const std::array<char, 10>& field) {
    // Case-folds all ten bytes, including the blank padding, so "p12345" and "P12345" compare
    // equal.
    std::array<char, 10> upper{};
    for (size_t i = 0; i < field.size(); ++i) upper[i] = asciiUpper(field[i]);
    return upper;
}

// The accession file's order: upper-cased fields compared as unsigned bytes (memcmp), as it was sorted.
int compareAccessions(const std::array<char, 10>& a, const std::array<char, 10>& b) {
    const std::array<char, 10> ua = upperField(a), ub = upperField(b);
    return std::memcmp(ua.data(), ub.data(), ua.size());
}

// Only spaces are trimmed, not tabs or other white space.
std::string_view trimmedBlanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

// The whole text must be a decimal number of zero or more, with no sign, blank or trailing
// character. "12" gives 12, while " 12", "+12", "12 " and "-1" give nothing.
std::optional<int64_t> parseCount(std::string_view text) {
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// Splits on LF, CR or CRLF. A final line break adds no empty line: "a\r\nb\r\n" gives "a" and "b".
// A blank line in the middle does add one: "a\n\nb" gives "a", "" and "b".
std::vector<std::string_view> textLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
    }
    return lines;
}

constexpr std::string_view kLayoutLine = "Layout: ";
constexpr std::string_view kClassicName = "classic";
constexpr std::string_view kWideName = "wide";

}  // namespace

// Drops the extension of the last path component. "/db/swiss.fasta" becomes "/db/swiss".
// "/db.v2/prot" is left whole because its dot lies before the slash. "/db/.hidden" and ".fasta"
// are also left whole, because a leading dot is part of the name.
std::string databaseBase(std::string_view databasePath) {
    const size_t slash = databasePath.rfind('/');
    const size_t dot = databasePath.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) ||
        dot == (slash == std::string_view::npos ? 0 : slash + 1))
        return std::string(databasePath);
    return std::string(databasePath.substr(0, dot));
}

// For example, base "/db/swiss" gives "/db/swiss.TRG" for a classic target file and
// "/db/swiss.TRG64" for a wide one.
std::string indexFilePath(std::string_view base, IndexFileKind kind, IndexLayout layout) {
    std::string path(base);
    path += extensionOf(kind);
    if (layout == IndexLayout::Wide) path += "64";
    return path;
}

std::string informationFilePath(std::string_view base) { return std::string(base) + ".FAC"; }
std::string conversionDescriptorPath(std::string_view base) { return std::string(base) + ".FC1"; }

// Fixed record sizes, classic/wide. Index: one offset, 4/8 bytes. Target: a 16-byte key plus count
// and start, 24/32. Accession: a 10-byte field plus offset, 14/18. Annotation index: two offsets,
// 8/16.
size_t recordSize(IndexFileKind kind, IndexLayout layout) {
    const size_t number = numberSize(layout);
    switch (kind) {
        case IndexFileKind::Index: return number;
        case IndexFileKind::Target: return 16 + 2 * number;
        case IndexFileKind::Accession: return 10 + number;
        case IndexFileKind::AnnotationIndex: return 2 * number;
    }
    return number;
}

// Classic files have no header, so their first record starts at byte 0.
size_t headerSize(IndexLayout layout) { return layout == IndexLayout::Wide ? kWideHeaderSize : 0; }

// Magic, then the layout version, then the record size, each number as 4 little-endian bytes.
// Readers compare the whole header byte for byte, so any difference in any part refuses the file.
std::string wideFileHeader(IndexFileKind kind) {
    std::string header(magicOf(kind));
    appendLe32(header, kWideLayoutVersion);
    appendLe32(header, static_cast<uint32_t>(recordSize(kind, IndexLayout::Wide)));
    return header;
}

// Keys are upper-cased and space-padded to 16 bytes. Longer words are cut, so two words that agree
// in their first 16 letters share one key. The search in findWord upper-cases its query the same
// way, which makes word lookup case-insensitive.
std::array<char, 16> wordKey(std::string_view word) {
    std::array<char, 16> key;
    key.fill(' ');
    for (size_t i = 0; i < key.size() && i < word.size(); ++i) key[i] = asciiUpper(word[i]);
    return key;
}

// Unlike wordKey, this keeps the case as given: case is ignored only when fields are compared,
// through compareAccessions. Accessions longer than ten characters are cut to ten.
std::array<char, 10> accessionField(std::string_view accession) {
    std::array<char, 10> field;
    field.fill(' ');
    std::copy_n(accession.begin(), std::min(accession.size(), field.size()), field.begin());
    return field;
}

void appendIndexOffset(std::string& out, int64_t offset, IndexLayout layout) { putNumber(out, offset, layout); }

// Writes the key, then the count, then the start, the order decodeTargetEntry reads them back in.
// Start counts from -1: the word's offsets sit at index positions start+1 to start+count.
void appendTargetEntry(std::string& out, const TargetEntry& entry, IndexLayout layout) {
    out.append(entry.word.data(), entry.word.size());
    putNumber(out, entry.count, layout);
    putNumber(out, entry.start, layout);
}

void appendAccessionRecord(std::string& out, const AccessionRecord& record, IndexLayout layout) {
    out.append(record.accession.data(), record.accession.size());
    putNumber(out, record.offset, layout);
}

void appendAnnotationIndexRecord(std::string& out, const AnnotationIndexRecord& record, IndexLayout layout) {
    putNumber(out, record.flatFileOffset, layout);
    putNumber(out, record.fastaOffset, layout);
}

int64_t decodeIndexOffset(const char* bytes, IndexLayout layout) { return getNumber(bytes, layout); }

TargetEntry decodeTargetEntry(const char* bytes, IndexLayout layout) {
    TargetEntry entry;
    std::memcpy(entry.word.data(), bytes, entry.word.size());
    entry.count = getNumber(bytes + 16, layout);
    entry.start = getNumber(bytes + 16 + numberSize(layout), layout);
    return entry;
}

AccessionRecord decodeAccessionRecord(const char* bytes, IndexLayout layout) {
    AccessionRecord record;
    std::memcpy(record.accession.data(), bytes, record.accession.size());
    record.offset = getNumber(bytes + 10, layout);
    return record;
}

AnnotationIndexRecord decodeAnnotationIndexRecord(const char* bytes, IndexLayout layout) {
    return {getNumber(bytes, layout), getNumber(bytes + numberSize(layout), layout)};
}

// The size is found by seeking to the end. On any failure nullptr is returned, which
// RecordFile::open reports as "cannot open the file" and WordIndex::open treats as an absent file.
std::unique_ptr<ByteSource> openFileSource(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<FileSource>(fd, static_cast<uint64_t>(size));
}

std::unique_ptr<ByteSource> memorySource(std::string bytes) { return std::make_unique<MemorySource>(std::move(bytes)); }

// A classic file has no header to check, so any source whose size is a whole number of records is
// accepted. A wide file must also begin with the exact header for its kind. On failure, error is
// set and nothing is returned.
std::optional<RecordFile> RecordFile::open(std::unique_ptr<ByteSource> source, IndexFileKind kind,
                                           IndexLayout layout, std::string& error) {
    if (!source) {
        error = "cannot open the file";
        return std::nullopt;
    }
    const uint64_t size = source->size();
    const size_t header = headerSize(layout);
    if (layout == IndexLayout::Wide) {
        char bytes[kWideHeaderSize];
        if (size < header || !source->read(0, bytes, header) ||
            std::string_view(bytes, header) != wideFileHeader(kind)) {
            error = "not a wide " + std::string(extensionOf(kind).substr(1)) + " file of version 1";
            return std::nullopt;
        }
    }
    const size_t record = recordSize(kind, layout);
    // For the wide layout the size is known to be at least the header here, so the subtraction
    // cannot wrap. For example, a classic target file of 72 bytes holds 3 records of 24 bytes,
    // while 73 bytes is refused.
    if ((size - header) % record != 0) {
        error = "the file's size is not a whole number of " + std::to_string(record) + "-byte records";
        return std::nullopt;
    }
    RecordFile file;
    file.source_ = std::move(source);
    file.kind_ = kind;
    file.layout_ = layout;
    file.count_ = (size - header) / record;
    return file;
}

// Reads records first to first+n-1 into bytes, resizing it to fit. The bounds check cannot
// overflow, and asking for zero records at count_ succeeds with an empty result.
bool RecordFile::readRecords(uint64_t first, uint64_t n, std::string& bytes) const {
    if (first > count_ || n > count_ - first) return false;
    const size_t record = recordSize(kind_, layout_);
    bytes.resize(n * record);
    return source_->read(headerSize(layout_) + first * record, bytes.data(), bytes.size());
}

// The index and target sources are required and the accession source is optional: a null accession
// leaves the index without accession lookups. Each error is prefixed with the file it concerns.
std::optional<WordIndex> WordIndex::fromSources(std::unique_ptr<ByteSource> index, std::unique_ptr<ByteSource> target,
                                                std::unique_ptr<ByteSource> accession, IndexLayout layout,
                                                std::string& error) {
    std::optional<RecordFile> ndx = RecordFile::open(std::move(index), IndexFileKind::Index, layout, error);
    if (!ndx) {
        error = "index file: " + error;
        return std::nullopt;
    }
    std::optional<RecordFile> trg = RecordFile::open(std::move(target), IndexFileKind::Target, layout, error);
    if (!trg) {
        error = "target file: " + error;
        return std::nullopt;
    }
    std::optional<RecordFile> acc;
    if (accession) {
        acc = RecordFile::open(std::move(accession), IndexFileKind::Accession, layout, error);
        if (!acc) {
            error = "accession file: " + error;
            return std::nullopt;
        }
    }
    WordIndex opened(std::move(*ndx), std::move(*trg), std::move(acc));
    opened.layout_ = layout;
    return opened;
}

// The layout is read from the information file. If that file is missing or does not parse, the
// classic names and layout are tried, and the parse error is dropped. A missing accession file is
// not an error.
std::optional<WordIndex> WordIndex::open(std::string_view base, std::string& error) {
    IndexLayout layout = IndexLayout::Classic;
    if (std::optional<std::string> fac = readWholeFile(informationFilePath(base))) {
        std::string ignored;
        if (std::optional<DatabaseInformation> info = parseDatabaseInformation(*fac, ignored)) layout = info->layout;
    }
    const auto path = [&](IndexFileKind kind) { return indexFilePath(base, kind, layout); };
    std::unique_ptr<ByteSource> index = openFileSource(path(IndexFileKind::Index));
    std::unique_ptr<ByteSource> target = openFileSource(path(IndexFileKind::Target));
    if (!index || !target) {
        error = "no index files " + path(IndexFileKind::Index) + " and " + path(IndexFileKind::Target);
        return std::nullopt;
    }
    return fromSources(std::move(index), std::move(target), openFileSource(path(IndexFileKind::Accession)), layout,
                       error);
}

// Checks that the entry names a run of index records that exists. For example, with 10 index
// records and start 7, the count may be 1 or 2, covering positions 8 and 9. A start below -1, a
// count of zero or a longer run is refused.
std::optional<TargetEntry> WordIndex::targetEntry(uint64_t position) const {
    std::string bytes;
    if (!target_.readRecords(position, 1, bytes)) {
        error_ = "cannot read the target file";
        return std::nullopt;
    }
    const TargetEntry entry = decodeTargetEntry(bytes.data(), layout_);
    const auto entries = static_cast<int64_t>(index_.count());
    if (entry.count < 1 || entry.start < -1 || entry.start >= entries || entry.count > entries - entry.start - 1) {
        error_ = "target entry " + std::to_string(position) + " points outside the index file";
        return std::nullopt;
    }
    return entry;
}

// Returns an empty vector both when the word is absent and when a file is damaged. error_ is
// cleared first and set only in the second case, which lets a caller tell the two apart.
std::vector<int64_t> WordIndex::findWord(std::string_view word) const {
    error_.clear();
    const std::array<char, 16> key = wordKey(word);
    // Keys ascend as unsigned bytes; memcmp compares that way.
    uint64_t low = 0, high = target_.count();
    std::string bytes;
    // Lower-bound search: low ends at the first key not below the query. That key is the query's
    // own only if it compares equal, which is checked after the loop.
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        if (!target_.readRecords(middle, 1, bytes)) {
            error_ = "cannot read the target file";
            return {};
        }
        if (std::memcmp(bytes.data(), key.data(), key.size()) < 0) low = middle + 1;
        else high = middle;
    }
    if (low == target_.count()) return {};
    const std::optional<TargetEntry> entry = targetEntry(low);
    if (!entry || entry->word != key) return {};
    if (!index_.readRecords(static_cast<uint64_t>(entry->start + 1), static_cast<uint64_t>(entry->count), bytes)) {
        error_ = "cannot read the index file";
        return {};
    }
    std::vector<int64_t> offsets;
    offsets.reserve(static_cast<size_t>(entry->count));
    const size_t size = recordSize(IndexFileKind::Index, layout_);
    for (int64_t i = 0; i < entry->count; ++i) {
        const int64_t offset = decodeIndexOffset(bytes.data() + i * size, layout_);
        // Offsets of one word must be non-negative and strictly rising. A repeated or falling
        // value refuses the whole result instead of returning part of it.
        if (offset < 0 || (!offsets.empty() && offset <= offsets.back())) {
            error_ = "the index file's entries of a word do not ascend";
            return {};
        }
        offsets.push_back(offset);
    }
    return offsets;
}

// Returns nothing without setting error_ when there is no accession file or the read fails. Only a
// negative offset sets error_, and verify relies on that difference.
std::optional<AccessionRecord> WordIndex::accessionRecord(uint64_t position) const {
    std::string bytes;
    if (!accession_ || !accession_->readRecords(position, 1, bytes)) return std::nullopt;
    AccessionRecord record = decodeAccessionRecord(bytes.data(), layout_);
    if (record.offset < 0) {
        error_ = "accession record " + std::to_string(position) + " has a negative offset";
        return std::nullopt;
    }
    return record;
}

// Leading and trailing blanks are trimmed and the query is fitted to ten bytes, then compared
// without regard to case. For example, " p12345 " finds "P12345". If several records share an
// accession, the search lands on the first and returns its offset.
std::optional<int64_t> WordIndex::findAccession(std::string_view accession) const {
    error_.clear();
    if (!accession_) return std::nullopt;
    const std::array<char, 10> key = accessionField(trimmedBlanks(accession));
    uint64_t low = 0, high = accession_->count();
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        const std::optional<AccessionRecord> record = accessionRecord(middle);
        if (!record) return std::nullopt;
        if (compareAccessions(record->accession, key) < 0) low = middle + 1;
        else high = middle;
    }
    if (low == accession_->count()) return std::nullopt;
    const std::optional<AccessionRecord> record = accessionRecord(low);
    if (!record || compareAccessions(record->accession, key) != 0) return std::nullopt;
    return record->offset;
}

// Returns an empty string when all three files are consistent, otherwise a message naming the
// first problem found. The work is done in three passes: target keys and runs in chunks of 4096
// records, then each word's offsets, then the accession order.
std::string WordIndex::verify() const {
    constexpr uint64_t kChunk = 4096;
    std::string bytes;
    const size_t targetSize = recordSize(IndexFileKind::Target, layout_);
    const size_t indexSize = recordSize(IndexFileKind::Index, layout_);
    // The runs must follow one another without gaps from position 0. For example, counts 3 and 2
    // need starts -1 and 2, leave expectedStart at 4, and require exactly 5 index records.
    int64_t expectedStart = -1;
    std::array<char, 16> previous{};
    for (uint64_t first = 0; first < target_.count(); first += kChunk) {
        const uint64_t n = std::min(kChunk, target_.count() - first);
        if (!target_.readRecords(first, n, bytes)) return "cannot read the target file";
        for (uint64_t i = 0; i < n; ++i) {
            const TargetEntry entry = decodeTargetEntry(bytes.data() + i * targetSize, layout_);
            const std::string where = "target entry " + std::to_string(first + i);
            // Keys must rise strictly, so a key stored twice is caught here.
            if (first + i > 0 && std::memcmp(previous.data(), entry.word.data(), 16) >= 0)
                return where + ": keys do not ascend";
            if (entry.start != expectedStart) return where + ": its start does not follow the entries before it";
            if (entry.count < 1 || entry.count > static_cast<int64_t>(index_.count()) - entry.start - 1)
                return where + ": its count reaches past the index file";
            expectedStart += entry.count;
            previous = entry.word;
        }
    }
    if (expectedStart + 1 != static_cast<int64_t>(index_.count()))
        return "the index file holds entries no target entry names";
    for (uint64_t position = 0; position < target_.count(); ++position) {
        const std::optional<TargetEntry> entry = targetEntry(position);
        if (!entry) return error_;
        if (!index_.readRecords(static_cast<uint64_t>(entry->start + 1), static_cast<uint64_t>(entry->count), bytes))
            return "cannot read the index file";
        for (int64_t i = 0; i < entry->count; ++i) {
            const int64_t offset = decodeIndexOffset(bytes.data() + i * indexSize, layout_);
            if (offset < 0) return "negative offset in the index file";
            if (i > 0 && offset <= decodeIndexOffset(bytes.data() + (i - 1) * indexSize, layout_))
                return "target entry " + std::to_string(position) + ": its offsets do not ascend once each";
        }
    }
    if (accession_) {
        std::optional<AccessionRecord> last;
        for (uint64_t position = 0; position < accession_->count(); ++position) {
            const std::optional<AccessionRecord> record = accessionRecord(position);
            if (!record) return error_.empty() ? "cannot read the accession file" : error_;
            // Accessions may repeat: only a fall in the case-free order is refused, unlike the
            // strictly rising target keys.
            if (last && compareAccessions(last->accession, record->accession) > 0)
                return "accession record " + std::to_string(position) + ": accessions do not ascend";
            last = record;
        }
    }
    return {};
}

// The line order is fixed because parseDatabaseInformation finds each value by its line number.
// The layout line always comes last, after one line per tallied residue, and lines are joined with
// CRLF.
std::string formatDatabaseInformation(const DatabaseInformation& info) {
    std::vector<std::string> lines = {
        "Database: " + info.database,
        "Size: " + std::to_string(info.size),
        "Records: " + std::to_string(info.records),
        "Target file: " + info.targetFile,
        "Target file size: " + std::to_string(info.bytesScanned),
        "Largest record: " + std::to_string(info.largestRecord),
        "Words: " + std::to_string(info.words),
        "Residues: " + std::to_string(info.residues),
    };
    for (size_t i = 0; i < kTalliedResidues.size(); ++i)
        lines.push_back(std::string(1, kTalliedResidues[i]) + " = " + std::to_string(info.letters[i]));
    lines.push_back(std::string(kLayoutLine) +
                    std::string(info.layout == IndexLayout::Classic ? kClassicName : kWideName));
    return joinLinesCrLf(lines);
}

// Each line is checked for its exact prefix at its fixed position, and every count must pass
// parseCount. When the text ends before the layout line, the layout stays classic. Lines after the
// layout line are ignored.
std::optional<DatabaseInformation> parseDatabaseInformation(std::string_view text, std::string& error) {
    const std::vector<std::string_view> lines = textLines(text);
    constexpr size_t kFixedLines = 8 + kTalliedResidues.size();
    if (lines.size() < kFixedLines) {
        error = "the database information has " + std::to_string(lines.size()) + " lines, not " +
                std::to_string(kFixedLines);
        return std::nullopt;
    }
    DatabaseInformation info;
    // Returns the text after the prefix, which may be empty, or records in error which line lacked
    // the prefix. Line numbers in messages start at 1.
    const auto field = [&](size_t line, std::string_view prefix) -> std::optional<std::string_view> {
        if (!lines[line].starts_with(prefix)) {
            error = "line " + std::to_string(line + 1) + " does not start with \"" + std::string(prefix) + "\"";
            return std::nullopt;
        }
        return lines[line].substr(prefix.size());
    };
    const auto number = [&](size_t line, std::string_view prefix, int64_t& into) {
        const std::optional<std::string_view> value = field(line, prefix);
        if (!value) return false;
        const std::optional<int64_t> parsed = parseCount(*value);
        if (!parsed) {
            error = "line " + std::to_string(line + 1) + " holds no count";
            return false;
        }
        into = *parsed;
        return true;
    };
    const std::optional<std::string_view> database = field(0, "Database: ");
    if (!database) return std::nullopt;
    info.database = std::string(*database);
    const std::optional<std::string_view> target = field(3, "Target file: ");
    if (!target) return std::nullopt;
    info.targetFile = std::string(*target);
    if (!number(1, "Size: ", info.size) || !number(2, "Records: ", info.records) ||
        !number(4, "Target file size: ", info.bytesScanned) || !number(5, "Largest record: ", info.largestRecord) ||
        !number(6, "Words: ", info.words) || !number(7, "Residues: ", info.residues))
        return std::nullopt;
    for (size_t i = 0; i < kTalliedResidues.size(); ++i)
        if (!number(8 + i, std::string(1, kTalliedResidues[i]) + " = ", info.letters[i])) return std::nullopt;
    if (lines.size() > kFixedLines) {
        const std::optional<std::string_view> layout = field(kFixedLines, kLayoutLine);
        if (!layout) return std::nullopt;
        if (*layout == kWideName) info.layout = IndexLayout::Wide;
        else if (*layout != kClassicName) {
            error = "unknown index layout \"" + std::string(*layout) + "\"";
            return std::nullopt;
        }
    }
    return info;
}

// Four lines. The creation value is printed with six decimals, and the TP line is the same for
// every descriptor.
std::string formatConversionDescriptor(const ConversionDescriptor& descriptor) {
    char day[64];
    std::snprintf(day, sizeof day, "%.6f", descriptor.created);
    return joinLinesCrLf({"DB " + descriptor.flatFileName, std::string("DT ") + day, "TP 6 DBtype Swiss-Prot",
                          "NM " + std::to_string(descriptor.entries)});
}

// Only the prefixes of the first four lines are checked, and the TP line's content is not read.
// The DT value must parse entirely as a floating-point number, and NM as a non-negative count.
std::optional<ConversionDescriptor> parseConversionDescriptor(std::string_view text, std::string& error) {
    const std::vector<std::string_view> lines = textLines(text);
    if (lines.size() < 4 || !lines[0].starts_with("DB ") || !lines[1].starts_with("DT ") ||
        !lines[2].starts_with("TP ") || !lines[3].starts_with("NM ")) {
        error = "not a conversion descriptor: DB, DT, TP and NM lines expected";
        return std::nullopt;
    }
    ConversionDescriptor descriptor;
    descriptor.flatFileName = std::string(lines[0].substr(3));
    const std::string_view day = lines[1].substr(3);
    const auto [end, ec] = std::from_chars(day.data(), day.data() + day.size(), descriptor.created);
    if (ec != std::errc() || end != day.data() + day.size()) {
        error = "the DT line holds no date";
        return std::nullopt;
    }
    const std::optional<int64_t> entries = parseCount(lines[3].substr(3));
    if (!entries) {
        error = "the NM line holds no count";
        return std::nullopt;
    }
    descriptor.entries = *entries;
    return descriptor;
}

// Skips the first three characters of the DB line and joins the rest to the database folder. A
// line shorter than four characters gives nothing.
std::optional<std::string> annotationSourcePath(std::string_view databaseFolder, std::string_view descriptorText) {
    const std::vector<std::string_view> lines = textLines(descriptorText);
    if (lines.empty() || !lines[0].starts_with("DB") || lines[0].size() < 4) return std::nullopt;
    const std::string_view name = lines[0].substr(3);
    // The name is read from a file: it must stay a plain name in the database's folder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return std::nullopt;
    return joinPath(databaseFolder, name);
}

// Every offset must be non-negative. The classic layout is chosen when every offset is at most
// kClassicValueLimit, and the wide layout otherwise; an empty list gives an empty classic file. On
// success the path written is returned.
std::optional<std::string> writeAnnotationIndex(std::string_view base, const std::vector<AnnotationIndexRecord>& records,
                                                std::string& error) {
    bool fits = true;
    for (const AnnotationIndexRecord& record : records) {
        if (record.flatFileOffset < 0 || record.fastaOffset < 0) {
            error = "negative offset";
            return std::nullopt;
        }
        fits = fits && record.flatFileOffset <= kClassicValueLimit && record.fastaOffset <= kClassicValueLimit;
    }
    const IndexLayout layout = fits ? IndexLayout::Classic : IndexLayout::Wide;
    std::string bytes = layout == IndexLayout::Wide ? wideFileHeader(IndexFileKind::AnnotationIndex) : std::string();
    for (const AnnotationIndexRecord& record : records) appendAnnotationIndexRecord(bytes, record, layout);
    const std::string path = indexFilePath(base, IndexFileKind::AnnotationIndex, layout);
    // The file is written atomically, so a failed write leaves any earlier index under this name
    // untouched.
    if (WriteResult written = writeFileAtomically(path, bytes); !written) {
        error = written.error;
        return std::nullopt;
    }
    // A stale index of the other layout would be read in its place by nobody, but would mislead a person.
    std::remove(indexFilePath(base, IndexFileKind::AnnotationIndex,
                              layout == IndexLayout::Classic ? IndexLayout::Wide : IndexLayout::Classic)
                    .c_str());
    return path;
}

// Reads the whole annotation index into memory, 8192 records at a time, after the same header and
// size checks that RecordFile::open makes.
std::optional<std::vector<AnnotationIndexRecord>> readAnnotationIndex(const ByteSource& source, IndexLayout layout,
                                                                      std::string& error) {
    const uint64_t header = headerSize(layout);
    const size_t record = recordSize(IndexFileKind::AnnotationIndex, layout);
    if (source.size() < header) {
        error = "the annotation index is too short for its header";
        return std::nullopt;
    }
    if (layout == IndexLayout::Wide) {
        std::string head(header, '\0');
        if (!source.read(0, head.data(), header) || head != wideFileHeader(IndexFileKind::AnnotationIndex)) {
            error = "not a wide annotation index of version 1";
            return std::nullopt;
        }
    }
    if ((source.size() - header) % record != 0) {
        error = "the annotation index's size is not a whole number of records";
        return std::nullopt;
    }
    const uint64_t count = (source.size() - header) / record;
    std::vector<AnnotationIndexRecord> records;
    constexpr uint64_t kChunk = 8192;
    std::string bytes;
    for (uint64_t first = 0; first < count; first += kChunk) {
        const uint64_t n = std::min(kChunk, count - first);
        bytes.resize(n * record);
        if (!source.read(header + first * record, bytes.data(), bytes.size())) {
            error = "cannot read the annotation index";
            return std::nullopt;
        }
        for (uint64_t i = 0; i < n; ++i) {
            const AnnotationIndexRecord next = decodeAnnotationIndexRecord(bytes.data() + i * record, layout);
            // Flat-file offsets must rise strictly, and FastA offsets must not fall. That second
            // rule is what lets findAnnotation binary-search the returned vector.
            if (next.flatFileOffset < 0 || next.fastaOffset < 0 ||
                (!records.empty() && (next.flatFileOffset <= records.back().flatFileOffset ||
                                      next.fastaOffset < records.back().fastaOffset))) {
                error = "annotation index record " + std::to_string(first + i) + " is out of order";
                return std::nullopt;
            }
            records.push_back(next);
        }
    }
    return records;
}

// Expects records ordered by FastA offset, as readAnnotationIndex ensures. The first record whose
// FastA offset equals the one asked for is returned, and nothing is returned if no record matches
// exactly.
std::optional<AnnotationIndexRecord> findAnnotation(const std::vector<AnnotationIndexRecord>& records,
                                                    int64_t fastaOffset) {
    const auto it = std::lower_bound(records.begin(), records.end(), fastaOffset,
                                     [](const AnnotationIndexRecord& r, int64_t o) { return r.fastaOffset < o; });
    if (it == records.end() || it->fastaOffset != fastaOffset) return std::nullopt;
    return *it;
}

}  // namespace korva
