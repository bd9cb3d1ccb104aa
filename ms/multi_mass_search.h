#pragma once
// One mass search request run over several proteins at once (every open sequence window, or every sequence given
// to `korva match --classify`): each protein's hits, which hits only one protein explains and which several share,
// the texts of the pages, copies and the printed report, and the deviation chart with its straight-line fit.
// Plain data over MassSearchResult: the caller runs the single searches and hands their results in.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/modification_table.h"
#include "ms/mass_search.h"

namespace korva {

// At most this many hit records are kept per protein.
constexpr int kMaxMultiHits = 1000;

struct MultiHit {
    int first = 0;          // residue numbers, inclusive
    int last = 0;
    int modification = -1;  // entry of the modification table, -1 for none
    std::string modificationName;
    int entry = 0;          // index of the measured mass in the request
    double measured = 0;    // as entered
    double found = 0;       // measured + difference
    double difference = 0;  // Da, on the scale of the measured value (the deviation over the charge)
    std::string peptide;
    bool used = false;
};

struct MultiProtein {
    std::string letter;
    std::string name;
    std::vector<MultiHit> hits;
};

// "A" .. "Z", then "AA", "AB", ...: a letter per protein however many there are.
std::string ProteinLetter(int position);

// The hit records of one protein's search results; `modifications` may be null when none was searched.
MultiProtein MultiProteinFromResults(int position, std::string_view name, std::string_view residues,
                                     std::span<const MassSearchResult> results, const ModificationTable* modifications);

// A point of the deviation chart: y is the difference relative to the mass x 100,000.
struct MultiChartPoint {
    double x = 0;
    double y = 0;
    bool common = false;
    int proteins = 1;
    std::string label;
};

struct MultiHitRef {
    int protein = 0;
    int hit = 0;
};

struct MultiSearchResult {
    std::vector<double> masses;   // the request's measured values, as entered
    std::vector<MultiProtein> proteins;
    std::vector<MultiHitRef> unique;   // in classification order
    std::vector<MultiHitRef> common;
    std::vector<int> proteinsSharing;  // per hit of `common`: the proteins its group spans
    std::vector<MultiChartPoint> points;
    bool hasFit = false;
    CalibrationFit fit;   // y = slope x + intercept over the points
};

// Groups, for each measured mass, the hits whose own residues (at most the first five) agree; a group spanning one
// protein is unique, one spanning several is common. The proteins' used marks are set on the way.
MultiSearchResult ClassifyMultiSearch(std::vector<double> masses, std::vector<MultiProtein> proteins);

enum class MultiUnit { Ppm, Da };
// Whether each hit is unique and how many proteins share it, by protein and hit.
struct MultiHitClass {
    bool common = false;
    int proteins = 1;
};
std::vector<std::vector<MultiHitClass>> MultiHitClasses(const MultiSearchResult& result);

constexpr const char* kMultiHitHeading = "Search ms / Found ms Delta  Modif   From-To   Sequence";
std::string MultiHitLine(const MultiHit& hit, MultiUnit unit);

// Page texts, each line ended by "\n".
std::string MultiTotalPage(const MultiSearchResult& result, MultiUnit unit);
std::string MultiUniquePage(const MultiSearchResult& result, MultiUnit unit);
std::string MultiCommonPage(const MultiSearchResult& result, MultiUnit unit);
std::string MultiIndividualPage(const MultiSearchResult& result, int protein, MultiUnit unit);
std::string MultiInfoPage(const MultiSearchResult& result);

enum class MultiPage { Total, Unique, Common, Individual, Info };
// "Copy page": the page under its heading; "Copy all": information, complete, unique and common lists.
std::string MultiCopyPage(const MultiSearchResult& result, MultiPage page, int protein, MultiUnit unit);
std::string MultiCopyAll(const MultiSearchResult& result, MultiUnit unit);

struct MultiReportOptions {
    bool info = true;
    bool total = true;
    bool uniqueCommon = true;
    std::string comment;
    int printPoints = 9;   // "Print size": the report's font size in points
};
std::string MultiReportText(const MultiSearchResult& result, const MultiReportOptions& options, MultiUnit unit);

// The chart's info text: the fit, or "no fit" when the points hold fewer than two masses.
std::string MultiFitText(const MultiSearchResult& result);

}  // namespace korva
