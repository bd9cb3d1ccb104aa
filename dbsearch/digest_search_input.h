#pragma once
// What the digest search input dialogs compute: the search record that "&OK" hands to the search from the
// values of the mass grid, the limits grid and the other controls, with the notices the user gets; the records
// of a multiple search, one per peak-list file or mass-list block; and the mass list's text for the clipboard.
#include <string>
#include <vector>

#include "dbsearch/digest_database.h"
#include "dbsearch/digest_search_types.h"
#include "seqio/peak_list.h"

namespace korva {

constexpr std::string_view kLowMassRemovedMessage = "Low mass values (< 200 Da) have been removed";
constexpr std::string_view kMassFileQuestion =
    "Currently loaded mass file is different from mass database!\rLoad relevant mass file?";
// Measured masses below this are no peptides worth searching (the matrix and its clusters lie there).
constexpr double kMinSearchedMass = 200;
// A grid row holds a mass when it is above this.
constexpr double kMinRowMass = 0.1;
// "&Edit && Pre-screen" shows the rows above this.
constexpr double kMinPreScreenMass = 2;

// "Treat 'Residues' as partial", in the order the dialog lists the choices.
enum class ResidueTagChoice { Sequence = 0, Composition = 1, NTerminus = 2 };
// The letter a row of the grid is stored with. Sequence is the substring test and composition the count test,
// as the search runs them: 'S' and 'C'.
char TagLetterOf(ResidueTagChoice choice);
ResidueTagChoice TagChoiceOf(char letter);

// One row of the mass grid ("Mass", "OK", "Residues").
struct MassGridRow {
    double mass = 0;
    bool ok = true;
    std::string residues;   // at most 12 characters
    bool operator==(const MassGridRow&) const = default;
};

// The limits grid as the user sees it: precision in ppm, the others in the record's units.
struct SearchLimits {
    int32_t lowMass = 30;       // kDa
    int32_t highMass = 80;      // kDa
    int32_t precisionPpm = 1000;
    double minimum = 0.5;       // Da
    int32_t monoMass = 0;       // Da
    int16_t overlaps = 0;       // 0..3
    int16_t minHits = 2;        // 3..10 in the editor; stored values below 3 are kept
    uint8_t massType = kMassTypeNeutral;   // 0 "M-H", 1 "M", 2 "M+H"
    bool operator==(const SearchLimits&) const = default;
};
SearchLimits LimitsOf(const DigestSearchRecord& record);
// The limits as the search applies them, in words, one line each: the kind of the masses and which are matched
// as monoisotopic, the tolerance with the mass below which its Da floor is wider than the ppm, the protein mass
// range and the hits asked for.
std::vector<std::string> LimitsInWords(const SearchLimits& limits);
void ApplyLimits(const SearchLimits& limits, DigestSearchRecord& record);

// The grid rows a record shows: its rows with a mass or a residues text, in order.
std::vector<MassGridRow> GridRowsOf(const DigestSearchRecord& record);

// Every value of the single-search dialog at "&OK".
struct DigestSearchInput {
    DigestSearchRecord record;          // the dialog's copy (bonuses, weights, mode and options it does not show)
    SearchLimits limits;
    std::vector<MassGridRow> rows;      // grid order; rows past 300 are ignored
    ResidueTagChoice tagChoice = ResidueTagChoice::Sequence;
    std::string info;
    std::string database;
    bool rawFasta = false;              // the database is a FastA file to digest first
    bool replaceIndexFiles = false;     // raw FastA: make its digest database again now
    int enzymeIndex = 0;                // 0-based index of the enzyme box
    bool saveSettings = true;
};

// What the main window knows that "&OK" needs.
struct DigestInputContext {
    std::string currentMassFile;        // the main window's mass file
    std::string systemFolder;
    uint16_t defaultsMode = 0;          // the mode of the defaults: value 4 switches mass files without asking
    std::optional<DigestInfo> database; // the ".INF" of an on-line digest database
};

struct DigestSearchRequest {
    DigestSearchRecord record;
    bool rebuildDigestDatabase = false; // raw FastA: make its digest database now, even when one is there
    std::string switchMassFile;         // a bare name in the system folder the main window selects; "" none
    bool saveAsDefaults = false;
    std::vector<std::string> notices;   // information texts already shown through the sink
};

// The OK steps: limits into the record; the mass list rebuilt from the grid (rows above 0.1 Da, in grid order,
// with the tag letter of the choice); the mass file question (through the sink) when the database's mass file
// differs from the main window's; ladder tags, mode bit 1 and option bit 16 cleared, the info text, database and
// enzyme number stored; unticked rows given mass 0 (their residues may serve as ladder tags), ticked rows below
// 200 Da cleared with kLowMassRemovedMessage; the rows sorted. Mode value 16 is left as the defaults hold it:
// "Replace existing index files" asks for a new digest database through rebuildDigestDatabase instead.
DigestSearchRequest AcceptDigestSearchInput(const DigestSearchInput& input, const DigestInputContext& context);

// The mass file a database's ".INF" names, when it is a bare file name present in the system folder; else "".
std::string DatabaseMassFile(const DigestInfo& info, const std::string& systemFolder);

// "&Edit && Pre-screen": the rows above 2 Da as a peak list (their OK flags as the on flags), and back: the rows
// of the list's masses with their flags, the rows of 2 Da or less cleared, sorted by mass; residues stay with
// their mass.
PeakList PreScreenList(const std::vector<MassGridRow>& rows);
std::vector<MassGridRow> RowsAfterPreScreen(const std::vector<MassGridRow>& rows, const PeakList& screened);

// "&Copy": one mass a line, "%10.4f", CR LF, up to the first empty row.
std::string MassListClipboardText(const std::vector<MassGridRow>& rows);
// Grid rows from masses (ticked, no residues), at most 300.
std::vector<MassGridRow> RowsOfMasses(const std::vector<double>& masses);

// One search of a multiple search: the dialog's record with these masses (ticked, at most 300) and its name,
// option bit 16 set, the rows sorted. Masses below 200 Da are left out as "&OK" leaves them out, so that a
// block searches alike from the dialog, the multiple search and the command line; `lowMasses` gets their count.
DigestSearchRecord MultipleSearchRecord(const DigestSearchRecord& base, const std::vector<double>& masses,
                                        const std::string& name, int* lowMasses = nullptr);

// A mass given outside the dialog (the command line): "1234.5", "1234.5:PEPT:sequence" (also "composition",
// "nterm"), or ":RESIDUES" for a ladder tag. Residues are upper-cased and at most 12 letters.
struct MassTag {
    double mass = 0;          // 0 for a ladder tag
    std::string residues;
    char tagLetter = 0;       // 'S', 'C', 'N', or 0
    bool operator==(const MassTag&) const = default;
};
std::optional<MassTag> ParseMassTag(std::string_view text, std::string* error = nullptr);

// The mass rows of a record by the OK rules: masses above 0.1 Da ticked in the given order with their tags,
// ladder tags as rows without a mass, masses below 200 Da removed with kLowMassRemovedMessage (information),
// the rows sorted; ladder tags and mode bit 1 of an earlier search cleared. Returns the number of entries that
// did not fit into the 300 rows (the caller says so).
int FillMassRows(DigestSearchRecord& record, const std::vector<MassTag>& tags);

// What the multiple-search dialog hands to the driver: either a mass list file with the folder the searches are
// named into, or peak-list files.
struct MultipleSearchPlan {
    DigestSearchRecord record;            // the dialog's record: limits, database, report options, option bit 16
    std::string massListFile;             // "" for the files
    std::string destinationFolder;
    std::vector<std::string> files;
};

struct SearchJob {
    std::string source;                   // the block's name or the file's path, for messages
    DigestSearchRecord record;
};

// One job per block with masses (named destination folder + the block's safe name) or per file whose
// peak-list format is recognised and that gives masses (named by its path). Files that give nothing are left
// out after the readers' messages; a mass list file that cannot be read gives no job and an error.
std::vector<SearchJob> MultipleSearchJobs(const MultipleSearchPlan& plan, std::string* error = nullptr);

}  // namespace korva
