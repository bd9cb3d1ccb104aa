#pragma once
// "Make index": one pass over a FastA protein database that writes its word index, target, accession and
// information files next to it. The database is read once as a stream; words and accessions are sorted outside
// memory; the files appear under their real names only when the whole run succeeded, so a failed or cancelled
// run leaves the previous index as it was and no temporary file behind.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "indexer/index_files.h"

namespace korva {

enum class IndexStage { Reading, Sorting, Writing };

struct IndexProgress {
    IndexStage stage = IndexStage::Reading;
    int64_t done = 0;      // bytes read, or records written
    int64_t total = 0;     // the database's size, or the records to write
    int64_t records = 0;   // entries found so far
};

// Where a test makes a run fail on purpose.
enum class IndexFault { None, Reading, Sorting, Writing, Renaming };

struct IndexOptions {
    int databaseType = 0;   // position in kDatabaseTypeCaptions
    // Memory for sorting words and accessions; more than this goes through temporary files.
    size_t memoryBudget = size_t{160} << 20;
    size_t maxMergeFanIn = 64;
    // Progress-list lines, as the window lists them.
    std::function<void(std::string_view line)> log{};
    // Called every so often (at most about ten times a second); false cancels the run.
    std::function<bool(const IndexProgress&)> progress{};
    // Values above this take the wide layout; tests lower it to reach that layout with small files.
    int64_t classicLimit = kClassicValueLimit;
    IndexFault fault = IndexFault::None;
};

struct IndexSummary {
    std::string database;
    int typeCode = 0;
    int64_t fileSize = 0;
    int64_t records = 0;
    int64_t residues = 0;
    std::array<int64_t, 20> letters{};   // counts of kTalliedResidues
    int64_t wordsWritten = 0;            // words kept over all entries
    int64_t indexEntries = 0;            // offsets in the index file
    int64_t targetEntries = 0;           // distinct word keys
    int64_t accessionRecords = 0;
    int64_t largestRecord = 0;           // bytes of the largest entry, its ">" to the next one
    int64_t largestRecordOffset = 0;
    std::string largestRecordHeader;
    int64_t withoutDescription = 0;      // entries that got neither words nor an accession
    IndexLayout layout = IndexLayout::Classic;
};

enum class IndexStatus { Done, Cancelled, Failed };

struct IndexResult {
    IndexStatus status = IndexStatus::Failed;
    std::string error;   // why it failed, for the user
    IndexSummary summary;
};

// Indexes the database at `databasePath`. Files that are not FastA text are refused (see notIndexableReason).
IndexResult buildWordIndex(const std::string& databasePath, const IndexOptions& options);

}  // namespace korva
