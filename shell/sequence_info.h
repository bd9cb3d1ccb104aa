#pragma once
// The sequence information of one sequence window on five pages: residue counts, masses, extinction and pI,
// composition, the ion series, amount and concentration conversions, and the isotope pattern. Computed once from
// the record and what the window passes in; the dialog and "korva info" show and copy the same texts.
//
// A value that cannot be computed (a percentage of no residues, E/M of a record of no mass, a concentration
// without tryptophan or tyrosine) is "n.d.", never an infinity.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/isotope_distribution.h"
#include "core/sequence_mass.h"
#include "shell/sequence_info_tree.h"

namespace korva {

struct MassTable;
struct SequenceRecord;
struct SequenceOrigin;

enum class SequenceInfoPage { Sequence = 0, Composition = 1, MassValues = 2, Calculations = 3, Isotope = 4 };

constexpr const char* kNotDetermined = "n.d.";
// A molecule of this monoisotopic mass or more gets no isotope list: the list shows a peak per dalton up to
// mass / 1000 + 11, which past 70 kDa no longer fits a page.
constexpr double kMaxIsotopeListMass = 70000;
constexpr int kIonCharges = 30;
constexpr int kPkSetsShown = 3;
// The composition's first nine element slots are shown.
constexpr int kElementsShown = 9;

// The 21 composition classes in the order the pages list them (that of ResidueCounts): other, then the twenty.
extern const std::array<const char*, 21> kCompositionClassNames;

// What the window passes in: nothing here reads a setting or a global table.
struct SequenceInfoEnvironment {
    HighlightCounts counts;        // inverted and underlined residues of the window
    bool cystinesCounted = true;   // the Cys button shows "SS": cysteines count as cystines in E
    const IsotopeTables* isotopes = nullptr;   // null: the isotope tables could not be read
};

// Why the isotope page lists no peaks.
enum class IsotopeListState { Listed, TooBig, NoTables, NoPattern };

struct SequenceInfo {
    std::string name;
    std::string origin;            // the file path, "   Pos: " and the entry number
    int residues = 0;              // n: residues without chain separators
    int chains = 0;
    int modifications = 0;
    int crossLinks = 0;
    int offset = 0;
    HighlightCounts counts;
    ResidueCountArray classes{};
    std::array<std::string, kElementsShown> elementSymbols;
    std::array<int32_t, kElementsShown> elementCounts{};
    std::array<double, kElementsShown> elementPercent{};   // of all atoms; negative when there are none
    double averageMass = 0;
    double monoMass = 0;
    double protonMass = 0;
    int32_t extinction = 0;
    std::array<std::array<double, 2>, kPkSetsShown> pI{};   // [set - 1][0 cystine, 1 thiol]
    IsotopeListState isotopeState = IsotopeListState::NoTables;
    IsotopeDistribution isotopes;
    std::string isotopeProblem;    // for NoPattern: what the pattern lacks
    std::string sequence;          // the residues, for the copied text
};

SequenceInfo BuildSequenceInfo(const MassTable& table, const SequenceRecord& record, const SequenceOrigin& origin,
                               const SequenceInfoEnvironment& environment);

// count × 100 / of as "%2.1f"-like text by `format`, "n.d." when `of` is 0.
std::string PercentText(const char* format, double count, double of);
// E / M as "%5.3f", "n.d." at M = 0.
std::string AbsorbanceText(const SequenceInfo& info);
// "(1)  6.12 / 6.05"-style lines of the three pK sets.
std::vector<std::string> PIPageLines(const SequenceInfo& info);

// One row of the ion table: charge, m/z from the average and from the monoisotopic mass.
struct IonRow {
    int charge = 0;
    double average = 0;
    double mono = 0;
};
std::vector<IonRow> IonRows(const SequenceInfo& info, bool negative, int charges = kIonCharges);
std::string IonLabel(int charge, bool negative);   // "MH3+" / "MH3-"

// The pie chart's seven residue groups, with their labels and colours (RGB).
struct ResidueGroup {
    const char* label;
    int count;
    std::array<int, 3> rgb;
};
std::array<ResidueGroup, 7> ResidueGroups(const SequenceInfo& info);

// The mass conversions: 0..2 amount to weight ("pMol -> ng" ...), 3..5 weight to amount, with the average mass.
constexpr std::array<const char*, 6> kConversionChoices = {"pMol -> ng", "nMol -> ug", "uMol -> mg",
                                                           "ng -> fMol", "ug -> pMol", "mg -> nMol"};
struct Conversion {
    std::string result;                   // "  100.000 fmol"; "n.d." at M = 0 for 3..5
    std::array<std::string, 3> reference; // "1 ng =  100.000 fmol" for 1, 2 and 5 units
};
Conversion ConvertAmount(const SequenceInfo& info, int choice, double amount);
// A × M / E as "%8.3f mg/ml"; "n.d." without E.
std::string ConcentrationText(const SequenceInfo& info, double absorbance);

// One line of the isotope list, and the list itself (k = 0 .. round(mono / 1000) + 11).
struct IsotopeLine {
    double mass = 0;
    double abundance = 0;
    double relative = 0;
};
std::vector<IsotopeLine> IsotopeLines(const SequenceInfo& info);
// The message of an isotope page without peaks ("Sorry\rProtein is too big (> 70 kDa)" and the like); empty when
// there are peaks.
std::string IsotopeListMessage(const SequenceInfo& info);

// The copied text of a page (CR LF line ends); the same lines are what printing prints. The calculations page has
// none. `negative` picks the ion table's sign.
std::string SequenceInfoText(const SequenceInfo& info, SequenceInfoPage page, bool negative);
std::vector<std::string> SequenceInfoPrintLines(const SequenceInfo& info, SequenceInfoPage page, bool negative);

}  // namespace korva
