#pragma once
// Net charge of a residue range at a pH, its isoelectric point and its molar extinction coefficient.
//
// Every function takes the record, the mass table and the pK set it works with; none reads a setting. The
// callers (windows, the command line) read ADVANCED and CHARGEATPH and pass them in.
//
// The charge model: a Henderson-Hasselbalch term for the N- and C-terminal groups of the range, for each
// ionisable side chain, for the termini of every chain that starts or ends inside the range, for extra acidic
// groups the caller adds, and for charged modifications.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_record.h"

namespace korva {

// pK sets 1..4: 1 standard, 2 free amino acids, 3 the third literature set, 4 user defined (the side-chain pK
// values and charge signs of the mass table's entries).
constexpr int kStandardPkSet = 1;
constexpr int kFreeAminoAcidPkSet = 2;
constexpr int kThirdPkSet = 3;
constexpr int kUserPkSet = 4;
// The pK set that the setting ADVANCED selects with its bits 0..1.
inline int PkSetFromAdvanced(int32_t advanced) { return (advanced & 3) + 1; }

// The side-chain group a built-in pK set (kStandardPkSet..kThirdPkSet) gives a residue: D, E, C and Y acidic,
// H, K and R basic; pK 0 and sign 0 for any other residue or set.
struct SideChainGroup {
    double pK = 0;
    int sign = 0;
};
SideChainGroup BuiltInSideChainGroup(int pkSet, char code);

// Added acidic groups are counted in a byte.
constexpr int kMaxExtraAcidicGroups = 255;
// The tolerances callers pass: the sequence summary and peptide information, and the digest peptide rows.
constexpr double kSummaryPITolerance = 0.00005;
constexpr double kPeptidePITolerance = 0.0001;

// One kind of ionisable group of a range: its pK, +1 basic or -1 acidic, and how many of it the range holds.
struct IonisableGroup {
    double pK = 0;
    int sign = 0;
    int count = 0;
};

// The ionisable groups of one residue range, collected once so that a pI search or a charge curve evaluates
// the charge at many pH values without counting residues again. Groups of equal pK and sign are merged.
struct IonisableGroups {
    std::vector<IonisableGroup> groups;
    void add(double pK, int sign, int count = 1);
};

// What a charge evaluation gave. diverged: some group's pK lay more than 40 pH units from the pH; its term was
// taken as 0.
struct ChargeResult {
    double charge = 0;
    bool diverged = false;
};

// Groups the caller adds beyond the sequence (the simulated gel adds acidic groups of pK 1.0).
struct ExtraAcidicGroups {
    int count = 0;   // 0..255; values outside are held to that range
    double pK = 0;
};

// The signed pK (chargeSign x chargePK) of every modification slot whose position lies in first..last and
// whose chargeSign is +1 or -1, in slot order: positive values are basic groups, negative ones acidic.
std::vector<double> ChargedModificationPKs(const SequenceRecord& record, int first, int last);

// The ionisable groups of residues first..last (any range: positions outside 1..length add no residues, and
// an empty range keeps the two terminal groups). Cysteine thiols count in sets 1..3 only when titrateCys is
// set; set 4 takes every standard residue whose mass-table entry has a charge sign.
IonisableGroups CollectIonisableGroups(const MassTable& table, const SequenceRecord& record, int first, int last,
                                       int pkSet, bool titrateCys, ExtraAcidicGroups extra = {},
                                       std::span<const double> chargedModPKs = {});

// The same for a range without chain separators, known by its residue counts (in the order of ResidueCounts)
// and its first and last residue: what a digest has at hand for every peptide, whatever the protein's length.
IonisableGroups CollectIonisableGroups(const MassTable& table, const std::array<int32_t, 21>& counts,
                                       char firstResidue, char lastResidue, int pkSet, bool titrateCys,
                                       ExtraAcidicGroups extra = {}, std::span<const double> chargedModPKs = {});

// Net charge of the groups at pH, plus offset.
ChargeResult ChargeOf(const IonisableGroups& groups, double pH, double offset = 0);

// Net charge of the groups at pH 0.0, 0.1, 0.2, ... (charges[k] at pH k / 10): the terms of ChargeOf with one
// exponential per group instead of one per group and pH, for titration curves.
void ChargeOfTenths(const IonisableGroups& groups, std::span<double> charges);

// Net charge of residues first..last at pH plus offset, with the exact (exponential) model.
ChargeResult ChargeAtPH(const MassTable& table, const SequenceRecord& record, int first, int last, double pH,
                        int pkSet, double offset = 0, bool titrateCys = false, ExtraAcidicGroups extra = {},
                        std::span<const double> chargedModPKs = {});

// How an isoelectric point was found.
enum class PISolver {
    FreeAminoAcid,   // a single residue: the tabulated pI of the free amino acid
    Secant,          // the secant iteration converged on a zero
    Bisection,       // the secant iteration failed; the zero was bracketed and bisected
    Failed,          // no zero in the searched range, or an empty request (first or last below 1)
};

struct PISolution {
    double pI = 0;   // 0 when the solver failed
    PISolver solver = PISolver::Failed;
};

// The pI is searched for in this range when the secant iteration fails. The charge falls monotonically with
// pH, so any zero inside it is found; pK values of real groups lie well within.
constexpr double kPISearchLow = -2.0;
constexpr double kPISearchHigh = 20.0;
// Every pI found lies within this many pH units of the true zero of the charge.
constexpr double kPIAccuracy = 0.0005;

// The pH where the groups' charge is 0: the secant iteration from pH 0 and 14, stopping when two successive
// charges differ by no more than tolerance or after 100 points. Its result stands when the charge changes sign
// within kPIAccuracy of it; when it diverges, leaves the search range or stopped elsewhere (on a flat stretch
// of the curve), bisection over kPISearchLow..kPISearchHigh.
PISolution SolveIsoelectricPoint(const IonisableGroups& groups, double tolerance);

// The isoelectric point of residues first..last: 0 when first or last is below 1; the free amino acid's pI for
// a single residue (0 for a residue outside the twenty); otherwise SolveIsoelectricPoint over the range's
// groups with its charged modifications. When no zero exists, "Error in pI calculation!" is shown (error)
// if showErrors is set, and the result is 0.
double IsoelectricPoint(const MassTable& table, const SequenceRecord& record, int first, int last, int pkSet,
                        bool titrateCys, bool showErrors, int extraAcidicCount = 0, double extraAcidicPK = 0,
                        double tolerance = kPeptidePITolerance);
// The same with the way it was found.
PISolution SolveIsoelectricPoint(const MassTable& table, const SequenceRecord& record, int first, int last,
                                 int pkSet, bool titrateCys, int extraAcidicCount = 0, double extraAcidicPK = 0,
                                 double tolerance = kPeptidePITolerance);

// Net charge of residues first..last at the integer pH chargeAtPH (the setting CHARGEATPH, 0..12), from the
// tabulated protonated fractions: terminal groups and side chains only (no inner chain termini, no
// modifications). Values are multiples of 0.01.
double ChargeAtSettingsPH(const MassTable& table, const SequenceRecord& record, int first, int last,
                          bool titrateCys, int pkSet, int chargeAtPH);

// The same for a range known by its residue counts and its first and last residue.
double ChargeAtSettingsPH(const MassTable& table, const std::array<int32_t, 21>& counts, char firstResidue,
                          char lastResidue, bool titrateCys, int pkSet, int chargeAtPH);

// Molar extinction coefficient in 1/(M cm) from residue counts in the order of ResidueCounts: W x 5690 +
// Y x 1280, plus (C div 2) x 120 when cystines are counted (the cysteine state is oxidised).
int32_t ExtinctionCoefficient(const std::array<int32_t, 21>& residueCounts, bool cystinesCounted);
// The same from the residues first..last of a record.
int32_t ExtinctionCoefficient(const SequenceRecord& record, int first, int last, bool cystinesCounted);

// The free amino acid's pI of a residue code; 0 for a code outside the twenty standard residues.
double FreeAminoAcidPI(char code);

}  // namespace korva
