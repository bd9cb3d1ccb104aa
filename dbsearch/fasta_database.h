#pragma once
// The workbench's access to an indexed FastA protein database: which files belong to it, finding entries by
// header word and accession, listing hits with their descriptions, reading entries (with the annotation of a
// converted flat file), the recent-database list and the status lines the settings dialog shows.
//
// Every entry offset taken from an index is checked to land on a ">" at a line start before anything is read
// from it: an index older than its database must say so, never show a neighbouring entry.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "dbsearch/hit_list.h"
#include "indexer/index_files.h"

namespace korva {

// Status flags of an opened database.
enum DatabaseFlags : int {
    kNoSequenceFile = 1,
    kHasIndexFile = 2,
    kHasTargetFile = 4,
    kHasAccessionFile = 8,
    kHasConversionDescriptor = 16,
};

constexpr int kRecentDatabases = 5;
constexpr int kUpdatePairs = 5;   // database/update pairs 1..5 of the settings count here

struct FastaDatabase {
    std::string base;            // folder and file name without extension
    std::string sequencePath;    // the FastA file; empty when none was found
    std::string extension;       // of sequencePath, as found (".SEQ", ".DAT", ".fasta", ...)
    int flags = 0;
    int textFormat = 2;
    IndexLayout layout = IndexLayout::Classic;
    std::string annotationSource;   // the flat file named by ".FC1", empty when there is none
    int updateListNumber = 0;       // 1..5, 0 when the name is not among the settings' pairs
    std::string updateBase;         // empty when there is no update name
    bool searchingUpdate = false;   // the last search ran on the update database
    bool opened = false;            // sequence file, ".NDX" and ".TRG" all there: searches may run
    bool updateAvailable = false;
    bool hasInformation = false;    // ".FAC" exists
    bool annotationAvailable = false;
    bool indexOutOfDate = false;    // an index file is older than the sequence file

    bool hasAccessionFile() const { return (flags & kHasAccessionFile) != 0; }
    // The base path searches and retrievals use: the update database's after a search there.
    const std::string& activeBase() const { return searchingUpdate ? updateBase : base; }
    std::string activeSequencePath() const;
};

// The database name list of the settings: slot i pairs databases[i] with updates[i]; slots 1..5 count.
struct DatabasePairs {
    std::array<std::string, 6> databases{};
    std::array<std::string, 6> updates{};
};

// The base path of a database given by any of its files: the FastA file of any name, or a companion
// (".TRG", ".NDX", ...). "sprot.fasta" gives "sprot".
std::string DatabaseBaseOf(std::string_view path);

// Settles the files of the database at `base` and appends its report lines to `lines`.
FastaDatabase OpenDatabase(std::string_view base, const DatabasePairs& pairs, std::vector<std::string>& lines);

// The recent list, most recent first; kept in "DBSEARCH.INI", section "DBFILES", keys FASTFILE1..5.
using RecentDatabases = std::array<std::string, kRecentDatabases>;
void RememberDatabase(RecentDatabases& recent, std::string_view base);
RecentDatabases ReadRecentDatabases(const std::string& iniPath);
bool WriteRecentDatabases(const std::string& iniPath, const RecentDatabases& recent);

// Lookups. Empty with `error` filled when the index cannot be read or contradicts itself; an empty list
// without error when the word or accession is simply not there.
std::optional<HitList> FindWord(const FastaDatabase& db, std::string_view word, std::string& error);
std::optional<HitList> FindAccession(const FastaDatabase& db, std::string_view accession, std::string& error);

// The same over any sources (tests and fuzzing).
std::optional<HitList> FindWordIn(const RecordFile& target, const RecordFile& index, std::string_view word,
                                  std::string& error);
std::optional<int64_t> FindAccessionIn(const RecordFile& accessions, std::string_view accession, std::string& error);

// One listed hit: its number (from 1), the entry's offset, identifier and description.
struct HitRow {
    int64_t number = 0;
    int64_t offset = 0;
    std::string accession;
    std::string description;
};
// Rows [first, first + count) of a hit list; only the header lines of those entries are read.
std::optional<std::vector<HitRow>> ListHits(const FastaDatabase& db, const HitList& hits, int64_t first, int64_t count,
                                            std::string& error);
// The same rows handed to `visit` one at a time, in hit order, in one row object reused from hit to hit: a word
// with hundreds of thousands of hits is listed without a string made per hit. False with `error` as ListHits.
bool ForEachHitRow(const FastaDatabase& db, const HitList& hits, int64_t first, int64_t count,
                   const std::function<void(const HitRow&)>& visit, std::string& error);
// The header row of one entry read from a source (the list model reads row by row through this).
std::optional<HitRow> ReadHitRow(const ByteSource& source, int textFormat, int64_t offset, std::string& error);

// The bytes of the entry at `offset` up to the next line-start ">" (or the end). Empty with `error` when the
// offset does not land on a ">" at a line start.
std::optional<std::string> ReadEntryBytes(const ByteSource& source, int64_t offset, std::string& error);

// Reads one entry at a byte offset into `record`: name from the header after its identifier, residues the
// letters and "-" up to "*" or the next entry. False with `error` when the file or the entry is not there.
// An entry past the record's capacity is cut, and `notice` names it.
bool ReadEntryAt(const std::string& path, int64_t offset, SequenceRecord& record, std::string& error,
                 std::string* notice = nullptr);
bool ReadEntryAtSource(const ByteSource& source, int64_t offset, SequenceRecord& record, std::string& error,
                       std::string* notice = nullptr);

struct RetrievedEntry {
    SequenceRecord record;
    std::vector<std::string> annotation;
    std::vector<std::string> messages;   // shown to the user; the entry is still good
};
// The entry at a hit's offset, read with the database's text format, and its annotation when asked for.
std::optional<RetrievedEntry> RetrieveEntry(const FastaDatabase& db, int64_t offset, bool withAnnotation,
                                            const TerminalGroupTable& terminals, std::string& error);

// The annotation lines of the converted entry at a FastA offset: from its record in the annotation index up to
// the "//" line. Empty with `error` ("Unable to find database entry!") when the index has no such entry.
std::optional<std::vector<std::string>> ReadAnnotation(const ByteSource& annotationIndex, IndexLayout layout,
                                                       const ByteSource& flatFile, int64_t fastaOffset,
                                                       std::string& error);

// The status lines of a database file for the settings dialog ("DB", "DA", "IN", "FA", "DD"/"ID").
std::vector<std::string> DatabaseStatusReport(const std::string& databaseFile);

// "Database information:" and the lines of the ".FAC" file (of the update database after a search there).
std::vector<std::string> ShowDatabaseInformation(const FastaDatabase& db);

// A search as the search window makes it.
struct DatabaseSearch {
    std::array<std::string, 3> words{};
    std::array<HitCombination, 2> combinations{HitCombination::And, HitCombination::And};
    std::string accession{};
    bool onUpdate = false;
};
struct DatabaseSearchResult {
    std::vector<std::string> lines;   // report lines, in order
    std::optional<HitList> hits;      // empty when the search has no result
    std::string error;                // "No database loaded!", or an index fault
};
// Accession alone when it has three characters or more; otherwise words of more than two characters, word 1
// first: a word 1 without hits, or an "and" word without hits, leaves no result.
DatabaseSearchResult SearchDatabase(FastaDatabase& db, const DatabaseSearch& search);

}  // namespace korva
