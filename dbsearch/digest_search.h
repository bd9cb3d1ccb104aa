#pragma once
// The digest mass search (peptide mass fingerprinting) from a search record to a result table: the database
// (a digest database, or a raw FastA file digested on first use), the scan over its ".DA2", the names from its
// ".NAM", and the points for residue tags and sequence ladders read from the entries themselves.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/mass_table.h"
#include "dbsearch/digest_database.h"
#include "dbsearch/digest_search_scan.h"
#include "dbsearch/digest_search_types.h"
#include "digest/enzyme_list.h"

namespace korva {

// What a search needs from the program around it.
struct DigestSearchContext {
    MassTable table;             // the current mass table: water, nominal masses, raw FastA digests
    EnzymeList enzymes;          // the settings' enzyme list (raw FastA searches pick by number)
    std::string massFile;        // the mass file selected in the main window
    std::string digestFolder;    // DIGESTMSDIR, where moved data files are looked for
    int pkSet = 1;               // the pK set of the rows' pI (1..3)
    int threads = 1;             // 0: one per core
    size_t blockBytes = size_t{1} << 20;   // ".DA2" bytes scored between two progress reports
};

struct DigestSearchProgress {
    int64_t proteins = 0;        // "Proteins searched: " counts all proteins read
    int64_t proteinsSearched = 0;
    int64_t totalProteins = 0;   // "Total in database: " (from the ".INF")
    int64_t found = 0;
    int32_t maxScore = 0;
    int64_t bytes = 0;           // bytes of the ".DA2" scanned so far
    int64_t fileBytes = 0;
};

// Called on the searching thread; a window passes them on to its own thread.
struct DigestSearchHooks {
    const std::atomic<bool>* cancel = nullptr;   // stops the scan after its current block
    std::function<void(std::string_view status)> status;   // "Searching", "Retrieving names", ...
    std::function<void(const DigestSearchProgress&)> progress;
};

// round(1000 x the average mass of entry 0, one water), the mass taken off at each joint of a run of peptides.
int32_t WaterMilliDalton(const MassTable& table);

// The digest database a record's database path stands for.
struct DigestDatabaseChoice {
    bool ok = false;
    std::string error;
    std::string base;        // folder + name, without extension
    bool rawFasta = false;
    bool built = false;      // made for this search
};
// The base of a raw FastA file's digest database: its folder + four characters of its name (without extension)
// + four of the enzyme's name, every character but letters and digits made "_".
std::string RawFastaDigestBase(const std::string& fastaPath, std::string_view enzymeName);
// Whether the digest database at `base` was made from `fastaPath` as it is now, with this cleavage rule, mass
// file and cysteine state; the reason when not.
bool RawFastaDigestCurrent(const std::string& base, const std::string& fastaPath, std::string_view condition,
                           std::string_view massFile, std::string_view cysState, std::string* why = nullptr);
// A path ending in ".DA2" (any case), or whose base has a ".INF", names a digest database; a FastA file (format
// 1..6) gets its raw FastA digest database, made unattended unless mode bit 16 keeps whatever is at its base.
DigestDatabaseChoice ChooseDigestDatabase(const DigestSearchRecord& record, const DigestSearchContext& context,
                                          const DigestSearchHooks& hooks = {});

// Runs the whole search on the calling thread: prepares the record's mass rows, scans, fills the table with
// names and tag and ladder points. A cancelled search keeps the table scanned so far (names retrieved, tags and
// ladders skipped) and says so in `cancelled`.
DigestSearchResult RunDigestSearch(const DigestSearchRecord& record, const DigestSearchContext& context,
                                   const DigestSearchHooks& hooks = {});

}  // namespace korva
