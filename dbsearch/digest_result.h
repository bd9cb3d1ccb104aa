#pragma once
// A digest search result as its window works on it: the proteins re-scored by a linear mass calibration and the
// tryptic missed-cleavage rules, pI values, the entry of a result read back from its FastA file, the texts the
// window shows, copies, prints and reports, a search started again ("Redo"), and several saved results combined.
//
// Everything here works without a display; the window (dbsearch/ui) binds controls to a DigestResultModel.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "core/settings.h"
#include "dbsearch/digest_result_rules.h"
#include "platform/message.h"
#include "dbsearch/pms_file.h"
#include "dbsearch/precision_graph.h"
#include "platform/print_page.h"

namespace korva {

// OPTIMIZE bits of the settings.
constexpr int32_t kOptimizeMissedMask = 7;
constexpr int32_t kOptimizeLinearFit = 8;
constexpr int32_t kOptimizeTrypticRules = 16;
constexpr int32_t kOptimizeAny = kOptimizeLinearFit | kOptimizeTrypticRules;
// The records optimised before the window shows; the rest follow once it is up.
constexpr int kOptimizedOnOpening = 25;
constexpr int kFullNameLength = 80;

// What the result window takes from the program's settings (the search's own values are in its record).
struct DigestResultSettings {
    int32_t optimize = 10;       // OPTIMIZE
    uint16_t mode = 0;           // MODE: bit value 2 computes pI values
    int pkSet = 1;
    bool perMille = false;       // report errors per mille instead of ppm
    std::string digestFolder;    // where a data file that moved may be found
    std::array<int32_t, kOverlapWeights> overlapWeights{10, 8, 6, 4, 2, 2};
    int32_t precisionBonus2 = 3;
    int32_t precisionBonus4 = 6;
    int32_t compositionBonus = 6;
    int32_t sequenceBonus = 6;
    uint8_t scoreMode = 0;
    std::vector<std::string> enzymeNames;   // the settings' enzyme list, for a raw FastA search's database
    bool wantPI() const { return (mode & kSearchModeShowPi) != 0; }
};
DigestResultSettings DigestResultSettingsFrom(const Settings& settings);

// The digest database a result names, as far as it can be found again.
struct ResultDatabase {
    std::string base;        // folder + name of ".DA2"/".INF"/".NAM"; empty when unknown
    bool da2 = false;        // base + ".DA2" exists: optimisation possible
    bool onLine = false;     // search option bit 4: entries can be read
};
// The base of a digest database path ("X/SPRO_TRYP.DA2" -> "X/SPRO_TRYP"); a path without the ".DA2" extension
// is taken as a base already.
std::string DigestBaseOf(const std::string& databasePath);

// One row of the result table (a result record with at least one match).
struct ResultRow {
    int slot = 0;            // 0-based slot of the table
    std::string hits;        // "%d/%d"
    std::string name;        // the full entry name once read, else the description
    std::string pI;          // two decimals
    std::string deviation;   // "%d/%d"
};

// The entry of a result read from its data file: accession, cleavage sites, matched runs highlighted (value 9).
struct ResultEntry {
    SequenceRecord record;
    std::vector<int32_t> sites;
};
// Data file numbers past the database's files (or past 4) read the first file. Empty with `error` when the
// entry cannot be read.
std::optional<ResultEntry> ReadResultEntry(const ProteinScore& protein, const DigestInfo& database,
                                           const MassTable& table, std::string& error);

// What optimising one record left beside the record itself.
struct OptimizeOutcome {
    bool ok = true;
    std::string error;
    LinearFit fit;
    bool fitted = false;                  // a linear fit ran (it may have been skipped for want of masses)
    std::vector<DigestMatch> fitMatches;  // every match after the fit; a mass may appear more than once
    std::optional<ResultEntry> entry;
};

// Re-scores `protein` (Algorithms: entry, linear fit, tryptic rules, normalisation, pI). The optimize bits and
// pI choice are the settings', the scoring values the search's.
OptimizeOutcome OptimizeRecord(ProteinScore& protein, const DigestSearchRecord& search, const ResultDatabase& where,
                               const DigestInfo& database, const DigestResultSettings& settings,
                               const MassTable& table);

// The search's precision in the unit the input dialog takes it, ppm, as typed ("50 ppm", "12.5 ppm"): the
// record keeps it as a percentage, which two decimals would show as "0.01%" for 50 ppm.
std::string PrecisionText(const Tolerance& tolerance);

// "Search time:%5.1f sec. - Optimization: ..."; `unfitted` proteins whose matches gave no line are named.
std::string DigestFooterText(int64_t elapsedMs, int32_t optimize, int unfitted = 0);

// What the search's limits kept out, for the footer: "N of M proteins outside L-H kDa not searched" when the
// mass range left proteins out, "K of L masses within the F Da floor, wider than P ppm" when the floor widened
// windows; led by "No protein with N or more hits" for an empty table. Empty when none applies.
std::string SearchLimitNotes(const DigestSearchRecord& search, const DigestResultTable& table, int rows);

// The model of the result window.
class DigestResultModel {
public:
    DigestResultModel(SavedDigestResult result, DigestResultSettings settings, const MassTable& table);

    // Opening (also after loading): coverage, the database check, the first 25 records optimised with their
    // pI. Messages for the user go to `messages` (errors with their exact texts).
    void open(std::vector<std::string>& messages);
    // Records 26..count, one at a time. False once nothing is left.
    bool optimizeNext();
    // The same work for another thread: the jobs of records 26..count with copies of all they read (they are
    // then no longer pending), done by RunOptimizeJob anywhere and handed back through applyOptimized.
    struct OptimizeJob {
        int slot = 0;
        ProteinScore protein;
        OptimizeOutcome outcome;
    };
    std::vector<OptimizeJob> takePendingJobs();
    struct JobContext {
        DigestSearchRecord search;
        ResultDatabase where;
        DigestInfo database;
        DigestResultSettings settings;
    };
    JobContext jobContext() const { return {result_.record, where_, result_.database, settings_}; }
    // Applies a finished job; a job of a result replaced since (loaded, optimised again) is ignored.
    void applyOptimized(OptimizeJob job, int64_t generation);
    int64_t generation() const { return generation_; }
    // "Optimize search": every record again; false without any optimisation bit (an information says so).
    bool optimizeAll(std::vector<Message>& messages);

    const SavedDigestResult& result() const { return result_; }
    SavedDigestResult& result() { return result_; }
    const ResultDatabase& database() const { return where_; }
    const DigestResultSettings& settings() const { return settings_; }
    void setSettings(const DigestResultSettings& settings) { settings_ = settings; }

    // The rows shown, in display order, and sorting by a column 0..9 (score descending first).
    int rowCount() const { return static_cast<int>(order_.size()); }
    const ProteinScore& protein(int row) const;
    int slotOf(int row) const { return order_.at(static_cast<size_t>(row)); }
    std::string cell(int row, int column) const;
    void sortBy(int column);
    int sortColumn() const { return sortColumn_; }
    static const std::array<const char*, 10>& columnTitles();

    // The active row (display row, 0-based): its entry is read, the mass list rebuilt.
    void setActiveRow(int row);
    int activeRow() const { return active_; }
    const std::optional<ResultEntry>& activeEntry() const { return activeEntry_; }
    const std::string& entryError() const { return entryError_; }
    std::vector<std::string> massListLines() const;
    std::string fitHint() const;            // "%d a: %7.4f b: %9.6f"
    LinearFit activeFit() const { return rowCount() > 0 ? fits_[static_cast<size_t>(slotOf(active_))] : LinearFit{}; }
    std::string massPanel() const;          // "Mass: %d Da"
    std::string precisionPanel() const;     // "Av. prec.: %d ppm"
    std::string footer() const;
    std::string caption() const { return "Peptide mass search results - " + result_.record.info; }
    // Points of the precision graph of the active protein: its first 150 peptides and their neighbour pairs, and
    // the measured masses with the error of their match, or unmatched.
    PrecisionPoints graphPoints() const { return graphPointsOf(active_); }
    PrecisionPoints graphPointsOf(int row) const;

    std::string clipboardText() const;
    std::vector<std::string> databaseInformation() const;
    // The detailed report of a display row.
    std::vector<std::string> report(int row, bool listPeptides);
    // The search record for a new search (Redo); `notIdentified` drops the masses the active protein matched.
    DigestSearchRecord redoRecord(bool notIdentified) const;
    // Prints `pages` pages (1..3) of the result table.
    void print(PrintPage& page, int pages) const;

    bool save(const std::string& path, std::string& error) const { return SavePms(path, result_, error); }
    // Replaces the result with a file's; false with the message when it was refused.
    bool load(const std::string& path, std::string& message);
    // Looks for the result's database as loading a saved result does, so that a result just searched reports
    // from its entries and peptides as the same result saved and loaded again would.
    void locateDatabase() {
        std::vector<std::string> ignored;
        checkDatabase(ignored);
    }

private:
    void rebuildRows();
    bool optimizeSlot(int slot, std::vector<std::string>* messages);
    void keepOutcome(int slot, const ProteinScore& protein, OptimizeOutcome outcome);
    void checkDatabase(std::vector<std::string>& messages);

    SavedDigestResult result_;
    DigestResultSettings settings_;
    const MassTable& table_;
    ResultDatabase where_;
    std::vector<int> order_;                  // display row -> slot
    std::vector<std::string> fullNames_;      // per slot, empty until the entry was read
    std::vector<uint8_t> unfitted_;           // per slot: the last fit had no line
    int sortColumn_ = 2;
    int active_ = 0;
    int nextToOptimize_ = kOptimizedOnOpening;
    int64_t generation_ = 0;
    std::optional<ResultEntry> activeEntry_;
    std::string entryError_;
    std::vector<LinearFit> fits_;             // per slot, the last fit
    std::vector<DigestMatch> fitMatches_;
};

void RunOptimizeJob(DigestResultModel::OptimizeJob& job, const DigestResultModel::JobContext& context,
                    const MassTable& table);

// The lines of the detailed report of one protein (also used by `korva pms --report`).
struct ReportInput {
    const SavedDigestResult* result = nullptr;
    int slot = 0;
    int hitNumber = 1;   // 1-based, of `hitCount`
    int hitCount = 0;
    const ResultEntry* entry = nullptr;   // null when the entry could not be read
    std::string entryProblem;             // why not, for the report's coverage line
    std::vector<std::array<int32_t, 2>> peptides;   // the protein's peptides from the ".DA2", may be empty
    bool perMille = false;
    bool listPeptides = false;
    int32_t water = 18015;
    const MassTable* table = nullptr;
    int pkSet = 1;
};
std::vector<std::string> DigestReportLines(const ReportInput& input);
// The report on paper: headings and matched residues in bold, and the precision graph, when given, in front of
// the hit list it pictures.
void PrintDigestReport(PrintPage& page, const std::vector<std::string>& lines, const PrecisionPoints* graph);

// Redo: the settings' scoring values (overlap weights, bonuses including the sequence bonus, score mode, mode
// bits) go into a copy of the search record, whose redo counter grows; with `dropMatchedBy` the masses within
// 0.1 Da of a mass that protein matched leave the list.
DigestSearchRecord RedoSearchRecord(const DigestSearchRecord& search, const DigestResultSettings& settings,
                                    const ProteinScore* dropMatchedBy);

// Combining saved results: the proteins of the first list gain the scores of proteins of the same accession
// in the others; the lists are merged by score into at most 400 entries.
struct CombinedProtein {
    int32_t score = 0;
    int32_t proteinMass = 0;   // mDa
    std::string accession;
    std::string description;
};
std::vector<CombinedProtein> CombinedList(const SavedDigestResult& result);
std::vector<CombinedProtein> CombineLists(std::vector<CombinedProtein> a, std::vector<CombinedProtein> b);
constexpr int kMaxCombinedFiles = 10;
struct CombineOutcome {
    std::vector<CombinedProtein> proteins;
    std::vector<Message> messages;   // information and errors, in order
    bool done = false;
};
// The files that exist among `paths`, at most ten, combined in order. `progress` hears "Loading file NAME" before
// each file is read and "Comparing files" before each later one is merged in.
CombineOutcome CombineFiles(const std::vector<std::string>& paths,
                            const std::function<void(const std::string&)>& progress = {});
std::vector<std::string> CombinedLines(const std::vector<CombinedProtein>& proteins);

// "Save input mass list to database": appends the search's masses as a block to a mass list file, in the
// file's own line ends.
bool AppendMassListBlock(const std::string& path, const std::string& name, const DigestSearchRecord& search,
                         std::string& error);

}  // namespace korva
