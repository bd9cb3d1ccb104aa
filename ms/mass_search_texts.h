#pragma once
// What a mass search shows and writes: the result lines of its window (plain or tabular), the report of the
// accepted hits with its coverage layers, the coverage-map file, the copy and export texts, the disulfide-linked
// lines and the points of the precision graph. Everything here is text over MassSearchResult; the window draws
// the peptide after a line's text itself.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ms/mass_search.h"

namespace korva {

// The unit deviations are shown in (settings key MSSEARCHMODE).
enum class DeviationUnit { Da = 1, Percent = 2, Ppm = 3 };
// MSSEARCHMODE as stored: 1..3 as they are; anything else ppm when the settings show ppm, percent otherwise.
DeviationUnit DeviationUnitFromSetting(int stored, bool diffAsPpm);

enum MassSearchLineKind : int {
    kLineText = 0,          // headers, the modification list, empty lines
    kLineFirstHit = 1,      // tabular
    kLineFurtherHit = 2,    // tabular
    kLineNoMatch = 3,
    kLineHeading = 4,       // "Searching for mass"
    kLineHit = 5,
    kLineModHeading = 6,    // "Checking modification"
    kLineModHitTabular = 7,
    kLineModHit = 8,
};

// Flag bits of a line.
constexpr uint16_t kLineNTermFits = 1;
constexpr uint16_t kLineCTermFits = 2;
constexpr uint16_t kLineChecked = 16;
constexpr int kLineColourShift = 5;   // two bits: cut sites inside the hit, 0 none .. 3 three or more

// Lines beyond this many are still listed but carry no hit: they can be neither checked nor opened.
constexpr int kMaxResultLines = 1000;

struct MassSearchLine {
    int32_t start = 0;   // 0 for lines that are no hit
    int32_t end = 0;
    int32_t entry = -1;  // index of the measured value in the request
    int32_t charge = 0;
    double measured = 0;     // as entered
    double computed = 0;     // of the peptide with its modification copies
    double deviation = 0;    // Da, computed - charge x neutral measured value
    double modificationMass = 0;
    int32_t modification = -1;
    int32_t copies = 0;
    uint16_t flags = 0;
    int kind = kLineText;
    std::string text;

    bool isHit() const { return start > 0; }
    bool bothEndsFit() const { return (flags & (kLineNTermFits | kLineCTermFits)) == (kLineNTermFits | kLineCTermFits); }
    bool checked() const { return flags & kLineChecked; }
    int overlapColour() const { return (flags >> kLineColourShift) & 3; }
    bool isModified() const { return kind == kLineModHitTabular || kind == kLineModHit; }
};

struct MassSearchLineOptions {
    bool tabular = false;
    bool fourDecimals = false;
    DeviationUnit unit = DeviationUnit::Percent;
};

// The column header of the result list.
std::string MassSearchHeader(const MassSearchLineOptions& options);
// A hit's deviation as its line shows it: Da "%6.2f", percent of the expected mass "%6.2f", ppm "%6d".
std::string LineDeviationText(double deviation, double expected, DeviationUnit unit);
// As the report shows it: Da "%7.3f", percent "%7.4f", ppm "%6d ".
std::string ReportDeviationText(double deviation, double expected, DeviationUnit unit);

// The lines of the result window: for each measured value its hits (unmodified, then per modification and copy
// count), then an empty line and the modification list. `modifications` may be null.
std::vector<MassSearchLine> BuildMassSearchLines(const MassSearchRequest& request,
                                                 std::span<const MassSearchResult> results,
                                                 const MassSearchEngine& engine, const ModificationTable* modifications,
                                                 const MassSearchLineOptions& options);
// "- No modification list enabled", or "- Mass list checked for modifications [n*]:" and one line per active entry.
std::vector<std::string> ModificationListLines(const MassSearchRequest& request, const ModificationTable* modifications);

// Checks: perfect fits (both ends), every hit, none, or inverted. Lines without a hit are never checked.
enum class CheckCommand { PerfectFits, All, None, Invert };
void CheckLines(std::vector<MassSearchLine>& lines, CheckCommand command);

// The peptide of a hit, with "...." between head and tail when it is longer than `longest` residues.
std::string AbbreviatedPeptide(std::string_view peptide, size_t longest);

struct MassSearchReportLine {
    int layer = 0;                  // colour layer 0..3 the peptide is painted in
    const MassSearchLine* line = nullptr;
    std::string text;
    std::vector<std::string> notes;   // the "pmf" notes of tryptic searches
};

struct MassSearchReport {
    Coverage coverage;
    std::vector<MassSearchReportLine> peptides;   // checked hits, in list order
    std::vector<int> sites;                       // the cut sites of the sequence, for marking
    std::vector<std::string> lines;               // the whole report text, line by line
};

// The report of the checked hit lines. `pmfNotes` adds the tryptic notes to unmodified lines.
MassSearchReport BuildMassSearchReport(const MassSearchRequest& request, std::span<const MassSearchResult> results,
                                       std::span<const MassSearchLine> lines, const MassSearchEngine& engine,
                                       const ModificationTable* modifications, DeviationUnit unit, bool pmfNotes);

// A coverage-map file of the checked hits: one level "Mass search", or one level per colour layer.
std::string MassSearchCoverageFile(std::string_view sequenceName, std::string_view residues,
                                   const MassSearchReport& report, bool multipleLevels);

// What "Copy report" puts on the clipboard: the sequence's identity, the report and the coverage map drawn in
// text ("==" unmodified, "--" modified). Lines end with CR LF.
struct ReportHeader {
    std::string name;
    std::string origin;
    double averageMass = 0;
    double monoMass = 0;
    DeviationUnit unit = DeviationUnit::Percent;
    int switchMass = 0;
};
std::string MassSearchReportCopy(const ReportHeader& header, std::string_view residues, const MassSearchReport& report);

// "&Copy to clipboard": the lines (only the checked hits when `checkedOnly`), each hit followed by its peptide.
std::string MassSearchLinesCopy(std::span<const MassSearchLine> lines, std::string_view residues, bool checkedOnly);
// "&Export ASCII": one tab-delimited row per hit with a header row; CR LF line ends.
std::string MassSearchExport(std::span<const MassSearchLine> lines, std::string_view residues,
                             const ModificationTable* modifications, DeviationUnit unit);
// "Copy mass values": the measured value of each checked hit, "%10.4f" a line.
std::string CheckedMassValues(std::span<const MassSearchLine> lines);

// One line of the "SS linked" page.
std::string LinkedHitText(const LinkedHit& hit, double measured, std::string_view residues);

// The precision graph's points: (measured value, deviation in ppm) of each hit line, at most 500.
std::vector<std::pair<double, double>> PrecisionPoints(std::span<const MassSearchLine> lines, bool checkedOnly);
constexpr int kMaxPrecisionPoints = 500;

// Replaces every measured value x of the request by x + x (slope x + intercept) / 10^6.
void CalibrateRequest(MassSearchRequest& request, const CalibrationFit& fit);

}  // namespace korva
