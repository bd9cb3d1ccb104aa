#pragma once
// The files the indexer writes next to a FastA database and the workbench reads: the word index (".NDX"), the
// target file (".TRG"), the accession file (".ACC"), the database information (".FAC"), and the conversion's
// annotation index (".IDX") and descriptor (".FC1"). Writers and validating readers of both layouts.
//
// Classic layout: no header, 32-bit signed little-endian numbers. It is written whenever every offset, count and
// start fits in 31 bits, byte for byte as older readers expect:
//
//   base.TRG  one 24-byte record per distinct word key, keys ascending (unsigned bytes)
//             +------------------+--------+--------+
//             | word (16, blank  | count  | start  |   entries of the word are NDX[start+1 .. start+count]
//             |  padded, upper)  |  (4)   |  (4)   |   start = -1 for the first key
//             +------------------+--------+--------+
//   base.NDX  4-byte entry offsets, one ascending run per key, no repeats, runs in TRG order
//             | off | off | off | off | off | ...
//               \_ key 0 _/   \_ key 1 ..._/
//   base.ACC  one 14-byte record per entry with a description, by (accession, database code) then offset
//             +--------------------+--------+
//             | accession (10)     | offset |
//             +--------------------+--------+
//   base.IDX  one 8-byte record per converted flat-file entry: | flat-file offset | FastA offset |
//
// Wide layout (databases past 2 GiB, or more than 2^31 index entries): the same records with 64-bit numbers,
// behind a 16-byte header, under names no classic reader opens (".NDX64", ".TRG64", ".ACC64", ".IDX64"):
//
//             +------------------+-----------+-------------+-----------------------+
//             | magic "KORVANDX" | version 1 | record size |  records ...          |
//             |  (8, per file)   |   (u32)   |    (u32)    |                       |
//             +------------------+-----------+-------------+-----------------------+
//
// The last line of ".FAC" names the layout, so a reader knows which names to open.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

enum class IndexLayout { Classic, Wide };
enum class IndexFileKind { Index, Target, Accession, AnnotationIndex };

// Values above this do not fit the classic layout's 32-bit signed fields.
constexpr int64_t kClassicValueLimit = 2147483647;
constexpr size_t kWideHeaderSize = 16;
constexpr uint32_t kWideLayoutVersion = 1;

// The letters whose counts the database information lists, in its order.
constexpr std::string_view kTalliedResidues = "DNTSEQPGAVCMILYFKHWR";

// The database path without its extension: the companion files are named after it.
std::string databaseBase(std::string_view databasePath);
// The companion file of a kind under a base path (".NDX" or ".NDX64"...).
std::string indexFilePath(std::string_view base, IndexFileKind kind, IndexLayout layout);
std::string informationFilePath(std::string_view base);   // ".FAC"
std::string conversionDescriptorPath(std::string_view base);   // ".FC1"

// Bytes of one record, and the bytes before the first record.
size_t recordSize(IndexFileKind kind, IndexLayout layout);
size_t headerSize(IndexLayout layout);
std::string wideFileHeader(IndexFileKind kind);

struct TargetEntry {
    std::array<char, 16> word{};   // upper case, blank padded
    int64_t count = 0;             // index entries of the word, at least 1
    int64_t start = -1;            // index entry just before the first one
};

struct AccessionRecord {
    std::array<char, 10> accession{};   // blank padded
    int64_t offset = 0;
};

struct AnnotationIndexRecord {
    int64_t flatFileOffset = 0;   // the entry's "ID" line in the flat file
    int64_t fastaOffset = 0;      // the converted entry's ">" in the FastA file
};

// The 16-byte key of a word: its first 16 characters upper case, padded with blanks.
std::array<char, 16> wordKey(std::string_view word);
// A 10-character accession field: cut and padded with blanks.
std::array<char, 10> accessionField(std::string_view accession);

// Encoders: append one record in the layout's bytes.
void appendIndexOffset(std::string& out, int64_t offset, IndexLayout layout);
void appendTargetEntry(std::string& out, const TargetEntry& entry, IndexLayout layout);
void appendAccessionRecord(std::string& out, const AccessionRecord& record, IndexLayout layout);
void appendAnnotationIndexRecord(std::string& out, const AnnotationIndexRecord& record, IndexLayout layout);

// Random access to the bytes of a file or of a buffer (tests and fuzzing read from memory).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Reads exactly n bytes at pos; false when they are not all there or the read failed.
    virtual bool read(uint64_t pos, char* into, size_t n) const = 0;
};
std::unique_ptr<ByteSource> openFileSource(const std::string& path);   // nullptr when it cannot be opened
std::unique_ptr<ByteSource> memorySource(std::string bytes);

// A file of fixed-size records: the wide header checked, the size a whole number of records.
class RecordFile {
public:
    // Empty with `error` filled when the bytes are not such a file.
    static std::optional<RecordFile> open(std::unique_ptr<ByteSource> source, IndexFileKind kind,
                                          IndexLayout layout, std::string& error);
    uint64_t count() const { return count_; }
    IndexLayout layout() const { return layout_; }
    // The bytes of records [first, first + n); false past the end or on a read error.
    bool readRecords(uint64_t first, uint64_t n, std::string& bytes) const;

private:
    std::shared_ptr<ByteSource> source_;
    IndexFileKind kind_ = IndexFileKind::Index;
    IndexLayout layout_ = IndexLayout::Classic;
    uint64_t count_ = 0;
};

// Decoders of one record; a record's values are checked by the readers below, not here.
int64_t decodeIndexOffset(const char* bytes, IndexLayout layout);
TargetEntry decodeTargetEntry(const char* bytes, IndexLayout layout);
AccessionRecord decodeAccessionRecord(const char* bytes, IndexLayout layout);
AnnotationIndexRecord decodeAnnotationIndexRecord(const char* bytes, IndexLayout layout);

// The word and accession index of one database, opened read-only. Every value read is checked against the
// others (a count past the index file, a negative offset) before it is used.
class WordIndex {
public:
    // Opens the companion files of `base`; the ".FAC" file names the layout (classic when it says nothing).
    // Empty with `error` filled when the files are missing or not what they should be.
    static std::optional<WordIndex> open(std::string_view base, std::string& error);
    // The same over bytes (tests and fuzzing).
    static std::optional<WordIndex> fromSources(std::unique_ptr<ByteSource> index, std::unique_ptr<ByteSource> target,
                                                std::unique_ptr<ByteSource> accession, IndexLayout layout,
                                                std::string& error);

    IndexLayout layout() const { return layout_; }
    uint64_t targetEntries() const { return target_.count(); }
    uint64_t indexEntries() const { return index_.count(); }
    uint64_t accessionRecords() const { return accession_ ? accession_->count() : 0; }

    // The target entry at a position; empty (with error()) when its values are impossible.
    std::optional<TargetEntry> targetEntry(uint64_t position) const;
    // The offsets of the entries whose description holds the word (its first 16 characters count), ascending.
    // Empty for an unknown word; also empty, with error() set, when the files contradict themselves.
    std::vector<int64_t> findWord(std::string_view word) const;
    // The offset of the entry with this accession (compared without regard to case or padding blanks).
    std::optional<int64_t> findAccession(std::string_view accession) const;
    std::optional<AccessionRecord> accessionRecord(uint64_t position) const;

    // Walks every record and says what is wrong: keys not ascending, starts not following counts, a key's
    // offsets not ascending, accessions out of order. Empty when the index is sound.
    std::string verify() const;
    const std::string& error() const { return error_; }

private:
    WordIndex(RecordFile index, RecordFile target, std::optional<RecordFile> accession)
        : index_(std::move(index)), target_(std::move(target)), accession_(std::move(accession)) {}
    RecordFile index_;
    RecordFile target_;
    std::optional<RecordFile> accession_;
    IndexLayout layout_ = IndexLayout::Classic;
    mutable std::string error_;
};

// The database information file (".FAC"): CR LF text lines.
struct DatabaseInformation {
    std::string database;          // the database file's path
    int64_t size = 0;              // its size in bytes
    int64_t records = 0;
    std::string targetFile;
    int64_t bytesScanned = 0;      // the "Target file size: " line carries the bytes the run read
    int64_t largestRecord = 0;
    int64_t words = 0;
    int64_t residues = 0;
    std::array<int64_t, 20> letters{};   // counts of kTalliedResidues, in its order
    IndexLayout layout = IndexLayout::Classic;
};
std::string formatDatabaseInformation(const DatabaseInformation& info);
std::optional<DatabaseInformation> parseDatabaseInformation(std::string_view text, std::string& error);

// The conversion descriptor (".FC1").
struct ConversionDescriptor {
    std::string flatFileName;   // without folder
    double created = 0;         // days since 30 December 1899, with the time as fraction
    int64_t entries = 0;
};
std::string formatConversionDescriptor(const ConversionDescriptor& descriptor);
std::optional<ConversionDescriptor> parseConversionDescriptor(std::string_view text, std::string& error);
// The annotation source a ".FC1" text names beside the database: its first line's name in the database's
// folder. Empty when the line does not name one, or names something outside that folder.
std::optional<std::string> annotationSourcePath(std::string_view databaseFolder, std::string_view descriptorText);

// The annotation index (".IDX"): classic when every offset fits, wide (".IDX64") otherwise. Written whole and
// atomically under the base path; the name written is returned, or empty with `error` filled.
std::optional<std::string> writeAnnotationIndex(std::string_view base, const std::vector<AnnotationIndexRecord>& records,
                                                std::string& error);
// Every record, checked: offsets not negative and both columns ascending.
std::optional<std::vector<AnnotationIndexRecord>> readAnnotationIndex(const ByteSource& source, IndexLayout layout,
                                                                      std::string& error);
// The record of a converted entry by its FastA offset.
std::optional<AnnotationIndexRecord> findAnnotation(const std::vector<AnnotationIndexRecord>& records,
                                                    int64_t fastaOffset);

}  // namespace korva
