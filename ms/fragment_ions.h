#pragma once
// The fragment ions of one peptide: the base masses per position, every ion type of the ion table at every
// position, and what the pages of the MS/MS window derive from them (the sorted mass list, immonium ions,
// water and ammonia losses, internal fragments, expected-ion marks, the simple view).
//
// Positions are 1..n along the peptide. Row i of the table holds the N-terminal ions of residues 1..i and the
// C-terminal ions of residues i..n, so the C-terminal ion of row i carries the number n - i + 1 (y1 is in the
// last row).
//
//   N(i) = N-group + OH + R(1..i) + mods(1..i)            N-terminal base
//   C(i) = C-group + H  + R(i..n) + mods(i..n) - 2p       C-terminal base
//   ion  = base + delta(slot) + protons(slot) * p        (then side-chain rules for kinds 1 and 2)
//   m/z  = (ion + (z - 1) * p) / z
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "ms/ion_definitions.h"

namespace korva {

constexpr int kMaxPeptideLength = 400;       // what the MS/MS window's peptide field holds
constexpr int kMaxFragmentValues = 7300;     // entries of the sorted mass list
constexpr int kMaxInternalFragments = 7299;
constexpr int kMaxFragmentCharge = 9;
constexpr int kNeutralLossRows = 8;
constexpr int kMaxFragmentModifications = kMaxModifications;
// A value at or below this is no fragment (an empty slot, a base that lost more than it weighs).
constexpr double kLowestFragmentValue = 1.1;

struct PeptideModification {
    GroupSlot slot;     // position within the peptide, 1..n
    bool on = true;
};

struct NeutralLoss {
    int position = 0;   // 1..n; 0 = unused row
    double mass = 0;    // its absolute value is lost
    bool on = false;
    // A row counts when it is ticked, names a position and loses more than 0.1 Da.
    bool counts() const;
};

struct FragmentInput {
    std::string peptide;    // residue codes of the mass table
    GroupSlot nTerminus;    // terminal groups as in a sequence record
    GroupSlot cTerminus;
    std::vector<PeptideModification> modifications;   // at most 20, positions within the peptide
    std::array<NeutralLoss, kNeutralLossRows> losses{};
    MassType massType = kMonoMass;
};

// The fixed groups of the formulas "H1", "O1H1", "H2O1", "N1H3", "C1H2", "C1O1" for one mass type.
struct GroupMasses {
    double hydrogen = 0, hydroxyl = 0, water = 0, ammonia = 0, methylene = 0, carbonyl = 0;
};
GroupMasses FixedGroupMasses(const ElementTable& elements, MassType type);

// Every ion of the ion table at every position, singly charged. NaN marks a cell without a value (shown as a
// dash): the N-terminal ions at the last position, the C-terminal ions at position 1, side-chain ions at
// residues without that side chain, unused slots, and values at or above M or at or below 1.1.
struct FragmentIons {
    std::string peptide;
    MassType massType = kMonoMass;
    double protonMass = kDefaultProtonMass;
    double peptideMass = 0;   // M: both groups, all residues, the active modifications
    double totalLoss = 0;     // sum of the counted neutral losses
    GroupMasses groups;
    std::vector<double> nBase;   // N(i) at index i - 1, neutral losses taken off
    std::vector<double> cBase;   // C(i) at index i - 1
    std::array<std::vector<double>, kIonSlots> ion;   // slot s at [s - 1], position i at [i - 1]

    int length() const { return static_cast<int>(peptide.size()); }
    // The singly charged value of slot s at position i, NaN when the cell has none.
    double value(int slot, int position) const { return ion[static_cast<size_t>(slot - 1)][static_cast<size_t>(position - 1)]; }
    // m/z of that ion at charge z (1..9); NaN when the cell has none.
    double mz(int slot, int position, int charge) const;
    // The ion number shown with a value: i for N-terminal slots, n - i + 1 for C-terminal ones.
    int ionNumber(int slot, int position) const { return IsNTerminalSlot(slot) ? position : length() - position + 1; }
};

// Computes everything in one walk from each end. Modification positions outside 1..n and rows of losses
// outside it are passed over.
FragmentIons ComputeFragments(const MassTable& table, const IonTable& ions, const FragmentInput& input,
                              double protonMass);

// (M + z p) / z: the mass panel and the neutral-loss label (with the losses taken off).
double ChargedPeptideMass(const FragmentIons& fragments, int charge, bool withLosses = false);

// The number of slots of the table that are shown and carry a label.
int ShownSlotCount(const IonTable& ions);
// The highest charge the charge choice may offer: 9, or q + 1 when q = 7300 div (n x shown slots) is below 9,
// so that the mass list can hold every value. 9 when nothing is shown or the peptide is empty.
int HighestChargeOffered(int length, int shownSlots);

// One entry of the sorted mass list.
struct LabelledMass {
    double mz = 0;
    int slot = 0;
    int position = 0;   // the table row
    int charge = 1;
    std::string label;  // "%4s %2d %s": ion label with proton marks, ion number, charge mark
};
// " +", "++", "3+" .. "9+".
std::string ChargeMark(int charge);
// Every value above 0.9 of the shown slots at charges 1..highestCharge, sorted by m/z (ties in table order),
// at most 7300.
std::vector<LabelledMass> SortedMassList(const FragmentIons& fragments, const IonTable& ions, int highestCharge);

// --- Pages -----------------------------------------------------------------------------------------------------

// Immonium ions of the twenty standard residues in the order D N T S E Q P G A V C M I L Y F K H W R that occur
// in the peptide: monoisotopic residue mass - CO + H, whatever the table's mass type (immonium ions are read at
// low mass, where only the monoisotopic value is seen).
struct ImmoniumIon {
    char residue = 0;
    double mass = 0;
};
std::vector<ImmoniumIon> ImmoniumIons(const MassTable& table, std::string_view peptide);

// The water and ammonia losses of b and y at charge 1, per position (NaN = dash): b - H2O where residues 1..i
// hold S or T, y - NH3 where i..n holds R, y - H2O where i..n holds S or T.
struct LossRow {
    double bWater = 0, yAmmonia = 0, yWater = 0;
};
std::vector<LossRow> LossPage(const FragmentIons& fragments);

// Internal fragments directed by P (starting at it) and by D, E, H, K (starting at it or ending just before it),
// 2 to 6 residues, sorted by mass in steps of 0.001 Da, a text equal to one of the next three dropped.
struct InternalFragment {
    std::string residues;
    int first = 0;      // position of its first residue
    double mass = 0;    // R(fragment) + its modifications + p
    double massLessCO = 0;
};
std::vector<InternalFragment> InternalFragments(const FragmentIons& fragments, const FragmentInput& input,
                                                const MassTable& table);

// The nine series of the expected-ion marks and of the simple view, in this order.
enum SimpleSeries : int { kSeriesA, kSeriesB, kSeriesBWater, kSeriesC, kSeriesX, kSeriesY, kSeriesYAmmonia,
                          kSeriesYWater, kSeriesZ, kSimpleSeriesCount };
// "a", "b", "b-18", "c", "x", "y", "y-17", "y-18", "z".
std::string_view SimpleSeriesName(int series);
// The slot each series is read from: 1, 2, 2, 3, 7, 8, 8, 8, 9.
int SimpleSeriesSlot(int series);
inline bool IsNTerminalSeries(int series) { return series <= kSeriesC; }
// Bit k set: series k is expected at that position (index i - 1).
std::vector<uint16_t> ExpectedIonMarks(std::string_view peptide);
// The simple view's value of a series at a position and charge (1..4); NaN where the cell stays empty
// (no value, or a value not above 0.01).
double SimpleViewValue(const FragmentIons& fragments, int series, int position, int charge);

// The peptide's elemental formula with its termini and active modifications, for the window caption.
std::string PeptideFormula(const MassTable& table, const FragmentInput& input);

}  // namespace korva
