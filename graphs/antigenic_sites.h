#pragma once
// Antigenic determinants: the antigenicity, hydrophilicity and turn curves along a sequence, their cut-offs,
// the residues each marks, the sites where the chosen predictions agree, the peptides proposed for synthesis
// and coupling, and the table rows that show them.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korva {

// Kolaskar-Tongaonkar antigenic propensity; B, X, Z and every other letter 0.8.
double AntigenicityValue(char residue);
// Hopp-Woods hydrophilicity; anything but the twenty standard residues 0.
double HydrophilicityValue(char residue);

// The window the antigenicity and hydrophilicity curves average over.
inline constexpr int kAntigenicWindow = 7;

// A curve with one point per residue from firstResidue on.
struct ResidueCurve {
    int firstResidue = 0;
    std::vector<double> values;
    bool covers(int residue) const {
        return residue >= firstResidue && residue < firstResidue + static_cast<int>(values.size());
    }
    double at(int residue) const { return values[static_cast<size_t>(residue - firstResidue)]; }
    int lastResidue() const { return firstResidue + static_cast<int>(values.size()) - 1; }
};

// (mean over 7 residues - 1) x 10 at the middle residue, 4 .. length - 3; empty below 7 residues.
ResidueCurve AntigenicityCurve(std::string_view residues);
// The mean of the window means (not of the residues); 0 below 7 residues.
double MeanAntigenicity(std::string_view residues);
// The plain mean of the Hopp-Woods values over 7 residues, at 4 .. length - 3.
ResidueCurve HydrophilicityCurve(std::string_view residues);
// The GOR turn sums / 100 at 9 .. length - 8, as the secondary structure chart has them; empty below 17 residues.
ResidueCurve TurnCurve(std::string_view residues);

// The antigenicity cut-off: the field's value when its magnitude is above 0.01; otherwise 0 (a window mean of 1)
// for a protein whose mean antigenicity is at least 1, and the protein's own mean on the curve's scale below that.
double AntigenicityCutoff(double field, double meanAntigenicity);

// Residues (index 1..length of the result) lying in a run of at least `run` consecutive points above the cut-off.
std::vector<bool> MarkRuns(const ResidueCurve& curve, double cutoff, int run, int length);

enum class Prediction { Antigenicity = 0, Hydrophilicity = 1, Turns = 2 };
inline constexpr int kPredictions = 3;
// The bit of each prediction in a residue's marks and in the mask of those enabled.
constexpr uint8_t PredictionBit(Prediction p) { return static_cast<uint8_t>(2u << static_cast<int>(p)); }
inline constexpr std::array<int, 5> kRunChoices = {1, 3, 5, 7, 9};

struct AntigenicSettings {
    std::array<bool, kPredictions> enabled = {false, false, false};
    std::array<double, kPredictions> cutoffs = {0, 0, 0};
    std::array<int, kPredictions> runs = {7, 5, 3};
};

struct AntigenicPrediction {
    std::array<ResidueCurve, kPredictions> curves;   // empty for a prediction that is off
    std::array<double, kPredictions> cutoffs = {0, 0, 0};   // as used; the antigenicity one may be automatic
    double meanAntigenicity = 0;
    std::vector<uint8_t> marks;   // by residue 1..length (0 unused)
    uint8_t mask = 0;             // the bits of the enabled predictions
    std::vector<std::pair<int, int>> sites;   // maximal stretches of residues marked by every enabled prediction
    bool selected(int residue) const {
        return mask != 0 && (marks[static_cast<size_t>(residue)] & mask) == mask;
    }
};
// Nothing is predicted for sequences of 7 residues or fewer.
AntigenicPrediction PredictAntigenicSites(std::string_view residues, const AntigenicSettings& settings);

// Which coupling a peptide allows; a candidate is kept when no limit is checked or one checked limit holds.
struct CouplingLimits {
    bool nTerminal = false;   // no K
    bool cTerminal = false;   // no D, no E
    bool lys = false;         // exactly one K
    bool cys = false;         // exactly one C
    bool acid = false;        // exactly one D or E
    bool any() const { return nTerminal || cTerminal || lys || cys || acid; }
};
inline constexpr int kMinPeptideLength = 7;
inline constexpr int kMaxPeptideLength = 25;

// Every peptide of minimum..maximum residues lying inside one run of selected residues (runs in order, starts
// ascending, then lengths ascending) that the coupling limits keep.
std::vector<std::pair<int, int>> ExtractPeptides(std::string_view residues, const AntigenicPrediction& prediction,
                                                 int minimum, int maximum, const CouplingLimits& limits);

struct SiteRow {
    int number = 0;
    std::string sequence;
    int first = 0;
    int last = 0;
    bool nTerminal = false;   // "Yes": no K
    bool cTerminal = false;   // "Yes": no D or E
    int lys = 0;
    int cys = 0;
    int acids = 0;
    double aScore = 0;
    double hScore = 0;
    std::string sScore;   // those of N, Q, C, H, R the stretch holds, in that order
    int length() const { return last - first + 1; }
};
// `flanks`: the two residues either side, set off by ". " and " .".
SiteRow MakeSiteRow(std::string_view residues, const AntigenicPrediction& prediction, int first, int last,
                    bool flanks, int number);

enum class SiteColumn { Number, Sequence, Range, Length, NTerm, CTerm, Lys, Cys, Acids, AScore, HScore, SScore };
inline constexpr int kSiteColumns = 12;
inline constexpr std::array<std::string_view, kSiteColumns> kSiteColumnTitles = {
    "#", "Sequence", "Fr.-To", "Length", "N-term", "C-term", "Lys", "Cys", "D/E", "A-score", "H-score", "S-score"};
// Yes/No and the scores sort best first, the rest ascending; the order is stable.
bool SiteColumnDescending(SiteColumn column);
void SortSiteRows(std::vector<SiteRow>& rows, SiteColumn column);
std::string SiteCellText(const SiteRow& row, SiteColumn column);
// The shading of a cell: "Yes" and a count of exactly 1 good, "No" bad.
enum class CellTone { Plain, Good, Bad };
CellTone SiteCellTone(const SiteRow& row, SiteColumn column);

}  // namespace korva
