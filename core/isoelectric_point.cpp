#include "core/isoelectric_point.h"

#include <algorithm>
#include <cmath>

#include "core/sequence_mass.h"
#include "core/standard_residues.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"

namespace korva {

namespace {

constexpr int kBuiltInSets = 3;
constexpr int kPkSets = 4;

// Indexed [standard residue index 0..20][set - 1]; index 0 is every residue outside the twenty.
using TerminalPkTable = std::array<std::array<double, kPkSets>, 21>;

// Standard residue order: D N T S E Q P G A V C M I L Y F K H W R.
constexpr TerminalPkTable kNTerminalPK = {{
    {9.5, 9.51, 8.08, 8.08},                                                           // other
    {9.8, 9.85, 8.6, 8.6},   {8.8, 8.82, 7.3, 7.3},   {9.1, 9.1, 8.2, 8.2},            // D N T
    {9.2, 9.18, 7.3, 7.3},   {9.7, 9.57, 8.2, 8.2},   {9.1, 9.13, 7.7, 7.7},           // S E Q
    {10.6, 10.62, 9.0, 9.0}, {9.8, 9.78, 8.2, 8.2},   {9.9, 9.87, 8.2, 8.2},           // P G A
    {9.7, 9.68, 8.2, 8.2},   {10.8, 10.4, 7.3, 7.3},  {9.3, 9.24, 9.2, 9.2},           // V C M
    {9.8, 9.72, 8.2, 8.2},   {9.7, 9.67, 8.2, 8.2},   {9.1, 9.11, 7.7, 7.7},           // I L Y
    {9.2, 9.21, 7.7, 7.7},   {9.0, 9.06, 7.7, 7.7},   {9.2, 9.18, 8.2, 8.2},           // F K H
    {9.4, 9.42, 8.2, 8.2},   {9.0, 9.02, 8.2, 8.2},                                    // W R
}};

constexpr TerminalPkTable kCTerminalPK = {{
    {2.2, 2.21, 3.13, 3.13},                                                           // other
    {2.1, 2.02, 2.75, 2.75}, {2.1, 2.06, 2.75, 2.75}, {2.1, 2.09, 3.2, 3.2},           // D N T
    {2.2, 2.2, 3.2, 3.2},    {2.2, 2.15, 3.2, 3.2},   {2.2, 2.17, 3.2, 3.2},           // S E Q
    {2.0, 1.98, 3.2, 3.2},   {2.4, 2.35, 3.2, 3.2},   {2.4, 2.34, 3.2, 3.2},           // P G A
    {2.3, 2.3, 3.2, 3.2},    {1.7, 1.93, 2.75, 2.75}, {2.1, 2.28, 3.2, 3.2},           // V C M
    {2.3, 2.34, 3.2, 3.2},   {2.3, 2.35, 3.2, 3.2},   {2.2, 2.2, 3.2, 3.2},            // I L Y
    {2.2, 2.37, 3.2, 3.2},   {2.2, 2.17, 3.2, 3.2},   {1.8, 1.79, 3.2, 3.2},           // F K H
    {2.4, 2.4, 3.2, 3.2},    {2.2, 1.91, 3.2, 3.2},                                    // W R
}};

// Side chains of the built-in sets. The cysteine thiol comes last so that it can be left out when the
// cysteines are bridged.
struct SideChain {
    int residueIndex;   // in the standard order
    int sign;
    std::array<double, kBuiltInSets> pK;
};
constexpr int kIndexD = 1, kIndexE = 5, kIndexC = 11, kIndexY = 15, kIndexK = 17, kIndexH = 18, kIndexW = 19,
              kIndexR = 20;
constexpr std::array<SideChain, 7> kSideChains = {{
    {kIndexD, -1, {3.9, 3.82, 3.5}},
    {kIndexE, -1, {4.3, 4.18, 4.5}},
    {kIndexY, -1, {10.1, 10.11, 10.3}},
    {kIndexH, +1, {6.0, 6.08, 6.2}},
    {kIndexK, +1, {10.5, 10.66, 10.3}},
    {kIndexR, +1, {12.5, 12.48, 12.5}},
    {kIndexC, -1, {8.3, 8.26, 10.3}},
}};

constexpr std::array<double, 21> kFreeAminoAcidPI = {
    0,    2.98, 5.44, 5.07, 5.68, 3.08, 5.65, 6.3,  6.06, 6.11, 6.0,
    5.02, 5.74, 6.04, 6.04, 5.63, 5.91, 9.47, 7.64, 5.88, 10.76,
};

// Percent protonated for pK - pH = (i - 20) / 10, i = 1..39 (index 0 unused).
constexpr std::array<int, 40> kProtonatedPercent = {
    0,  0,  1,  1,  1,  2,  2,  3,  3,  4,  5,  6,  8,  10, 13, 16, 20, 25, 32, 40,
    50, 60, 68, 75, 80, 84, 87, 90, 92, 94, 95, 96, 97, 97, 98, 98, 99, 99, 99, 100,
};

// Column 4 of the tabulated coefficients: another column would move every coefficient users have on record.
constexpr int32_t kTryptophanExtinction = 5690;
constexpr int32_t kTyrosineExtinction = 1280;
constexpr int32_t kCystineExtinction = 120;

// ln 10 to four decimals, as the charge model writes it: the exact value moves the pI's last digits.
constexpr double kLn10AsWritten = 2.3026;
constexpr double kDivergenceDistance = 40.0;
constexpr int kMaxSecantPoints = 100;
constexpr double kBisectionWidth = 1e-7;

int clampSet(int pkSet) { return std::clamp(pkSet, 1, kPkSets); }

int residueIndexAt(const SequenceRecord& record, int position) {
    if (position < 1 || position > record.length) return 0;
    return StandardResidueIndex(record.residueAt(position));
}

// Inner chain termini of the range: every separator strictly inside it opens a chain (a basic N-terminus on
// the residue after it) and closes one (an acidic C-terminus on the residue before it).
void addInnerTermini(IonisableGroups& out, const SequenceRecord& record, int first, int last, int set) {
    if (record.chainCount < 2 || last - first < 4) return;
    const int from = std::max(first + 1, 1);
    const int to = std::min(last - 1, record.length);
    for (int p = from; p <= to; ++p) {
        if (record.residueAt(p) != kChainSeparator) continue;
        out.add(kNTerminalPK[residueIndexAt(record, p + 1)][set - 1], +1);
        out.add(kCTerminalPK[residueIndexAt(record, p - 1)][set - 1], -1);
    }
}

// Protonated percent of a group of pK at an integer pH.
int tabulatedPercent(double pK, int pH) {
    const long long i = roundHalfEven(pK * 10) - pH * 10 + 20;
    return kProtonatedPercent[static_cast<size_t>(std::clamp<long long>(i, 1, 39))];
}

}  // namespace

void IonisableGroups::add(double pK, int sign, int count) {
    if (count <= 0 || sign == 0) return;
    for (IonisableGroup& group : groups) {
        if (group.pK == pK && group.sign == sign) {
            group.count += count;
            return;
        }
    }
    groups.push_back({pK, sign, count});
}

SideChainGroup BuiltInSideChainGroup(int pkSet, char code) {
    if (pkSet < 1 || pkSet > kBuiltInSets) return {};
    const int index = StandardResidueIndex(code);
    for (const SideChain& chain : kSideChains)
        if (index != 0 && chain.residueIndex == index) return {chain.pK[pkSet - 1], chain.sign};
    return {};
}

double FreeAminoAcidPI(char code) { return kFreeAminoAcidPI[StandardResidueIndex(code)]; }

std::vector<double> ChargedModificationPKs(const SequenceRecord& record, int first, int last) {
    std::vector<double> result;
    first = std::max(first, 1);
    last = std::min(last, record.length);
    for (const GroupSlot& slot : record.modifications) {
        if (slot.position < first || slot.position > last) continue;
        if (slot.chargeSign == 1 || slot.chargeSign == -1) result.push_back(slot.chargeSign * slot.chargePK);
    }
    return result;
}

namespace {

// Terminal and side-chain groups of a range; inner chain termini, added groups and modifications follow them.
IonisableGroups residueGroups(const MassTable& table, const std::array<int32_t, 21>& counts, char firstResidue,
                              char lastResidue, int set, bool titrateCys) {
    IonisableGroups out;
    out.groups.reserve(16);
    out.add(kNTerminalPK[StandardResidueIndex(firstResidue)][set - 1], +1);
    out.add(kCTerminalPK[StandardResidueIndex(lastResidue)][set - 1], -1);
    if (set <= kBuiltInSets) {
        for (const SideChain& chain : kSideChains) {
            if (chain.residueIndex == kIndexC && !titrateCys) continue;
            out.add(chain.pK[set - 1], chain.sign, counts[chain.residueIndex]);
        }
    } else {
        for (int index = 1; index <= 20; ++index) {
            if (counts[index] < 1) continue;
            const MassEntry& entry = table.entryFor(kStandardResidues[index - 1]);
            if (entry.chargeSign != 0) out.add(entry.pK, entry.chargeSign > 0 ? +1 : -1, counts[index]);
        }
    }
    return out;
}

void addExtraGroups(IonisableGroups& out, ExtraAcidicGroups extra, std::span<const double> chargedModPKs) {
    out.add(extra.pK, -1, std::clamp(extra.count, 0, kMaxExtraAcidicGroups));
    for (double signedPK : chargedModPKs) {
        if (signedPK > 0) out.add(signedPK, +1);
        else if (signedPK < 0) out.add(-signedPK, -1);
    }
}

char codeAt(const SequenceRecord& record, int position) {
    return position >= 1 && position <= record.length ? record.residueAt(position) : '\0';
}

}  // namespace

IonisableGroups CollectIonisableGroups(const MassTable& table, const std::array<int32_t, 21>& counts,
                                       char firstResidue, char lastResidue, int pkSet, bool titrateCys,
                                       ExtraAcidicGroups extra, std::span<const double> chargedModPKs) {
    IonisableGroups out = residueGroups(table, counts, firstResidue, lastResidue, clampSet(pkSet), titrateCys);
    addExtraGroups(out, extra, chargedModPKs);
    return out;
}

IonisableGroups CollectIonisableGroups(const MassTable& table, const SequenceRecord& record, int first, int last,
                                       int pkSet, bool titrateCys, ExtraAcidicGroups extra,
                                       std::span<const double> chargedModPKs) {
    const int set = clampSet(pkSet);
    IonisableGroups out = residueGroups(table, ResidueCounts(record, first, last), codeAt(record, first),
                                        codeAt(record, last), set, titrateCys);
    addInnerTermini(out, record, first, last, set);
    addExtraGroups(out, extra, chargedModPKs);
    return out;
}

ChargeResult ChargeOf(const IonisableGroups& groups, double pH, double offset) {
    ChargeResult result{offset, false};
    for (const IonisableGroup& group : groups.groups) {
        const double distance = pH - group.pK;
        if (std::fabs(distance) > kDivergenceDistance) {
            result.diverged = true;
            continue;
        }
        const double c = std::exp(kLn10AsWritten * distance);
        const double term = group.sign > 0 ? 1.0 / (1.0 + c) : -c / (1.0 + c);
        result.charge += group.count * term;
    }
    return result;
}

void ChargeOfTenths(const IonisableGroups& groups, std::span<double> charges) {
    std::fill(charges.begin(), charges.end(), 0.0);
    // e^(a (pH - pK)) = e^(a pH) e^(-a pK); e^(a pH) steps by one factor per tenth.
    const double step = std::exp(kLn10AsWritten / 10);
    for (const IonisableGroup& group : groups.groups) {
        double c = 0;
        for (size_t k = 0; k < charges.size(); ++k, c *= step) {
            // Recomputed now and then so that the product does not drift from the exponential.
            if (k % 16 == 0) c = std::exp(kLn10AsWritten * (k / 10.0 - group.pK));
            if (std::fabs(k / 10.0 - group.pK) > kDivergenceDistance) continue;
            const double term = group.sign > 0 ? 1.0 / (1.0 + c) : -c / (1.0 + c);
            charges[k] += group.count * term;
        }
    }
}

ChargeResult ChargeAtPH(const MassTable& table, const SequenceRecord& record, int first, int last, double pH,
                        int pkSet, double offset, bool titrateCys, ExtraAcidicGroups extra,
                        std::span<const double> chargedModPKs) {
    return ChargeOf(CollectIonisableGroups(table, record, first, last, pkSet, titrateCys, extra, chargedModPKs),
                    pH, offset);
}

// The secant iteration stays wherever it finds the zero, so pI values do not move in their last digits. Where
// it fails, seeking the pH of charge +1 or +0.55 instead would be no pI at all; the charge falls monotonically
// with pH, so bisection on a bracket finds the true zero whenever one exists.
PISolution SolveIsoelectricPoint(const IonisableGroups& groups, double tolerance) {
    tolerance = std::max(tolerance, 0.0);
    bool diverged = false;
    auto charge = [&](double pH) {
        const ChargeResult r = ChargeOf(groups, pH);
        diverged = diverged || r.diverged;
        return r.charge;
    };

    double x0 = 0.0, x1 = 14.0;
    double f0 = charge(x0), f1 = charge(x1);
    for (int points = 2; std::fabs(f1 - f0) > tolerance && points < kMaxSecantPoints; ++points) {
        const double x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
        x0 = x1;
        f0 = f1;
        x1 = x2;
        if (!std::isfinite(x1)) break;
        f1 = charge(x1);
    }
    // The iteration stops when two charges differ by less than the tolerance, which also happens on a flat
    // stretch of the curve: between the terminal pK values of a peptide without ionisable side chains the charge
    // stays within a few thousandths of 0 over several pH units, and a stop there can lie a whole unit from the
    // zero. Only a change of sign right beside the result shows that it is the zero.
    if (!diverged && std::isfinite(x1) && x1 >= kPISearchLow && x1 <= kPISearchHigh) {
        if (f1 == 0) return {x1, PISolver::Secant};
        if (ChargeOf(groups, x1 - kPIAccuracy).charge >= 0 && ChargeOf(groups, x1 + kPIAccuracy).charge <= 0)
            return {x1, PISolver::Secant};
    }

    double low = kPISearchLow, high = kPISearchHigh;
    const double fLow = ChargeOf(groups, low).charge;
    const double fHigh = ChargeOf(groups, high).charge;
    if (fLow == 0) return {low, PISolver::Bisection};
    if (fHigh == 0) return {high, PISolver::Bisection};
    // Written so that a charge of NaN (a pK that is no number) fails too instead of bisecting to an edge.
    if (!(fLow > 0) || !(fHigh < 0)) return {0.0, PISolver::Failed};
    while (high - low > kBisectionWidth) {
        const double middle = 0.5 * (low + high);
        const double f = ChargeOf(groups, middle).charge;
        if (f == 0) return {middle, PISolver::Bisection};
        (f > 0 ? low : high) = middle;
    }
    return {0.5 * (low + high), PISolver::Bisection};
}

PISolution SolveIsoelectricPoint(const MassTable& table, const SequenceRecord& record, int first, int last,
                                 int pkSet, bool titrateCys, int extraAcidicCount, double extraAcidicPK,
                                 double tolerance) {
    if (first < 1 || last < 1) return {0.0, PISolver::Failed};
    if (first == last) {
        const char code = first <= record.length ? record.residueAt(first) : '\0';
        return {FreeAminoAcidPI(code), PISolver::FreeAminoAcid};
    }
    const std::vector<double> mods = ChargedModificationPKs(record, first, last);
    const IonisableGroups groups = CollectIonisableGroups(table, record, first, last, pkSet, titrateCys,
                                                          {extraAcidicCount, extraAcidicPK}, mods);
    return SolveIsoelectricPoint(groups, tolerance);
}

double IsoelectricPoint(const MassTable& table, const SequenceRecord& record, int first, int last, int pkSet,
                        bool titrateCys, bool showErrors, int extraAcidicCount, double extraAcidicPK,
                        double tolerance) {
    const PISolution solution = SolveIsoelectricPoint(table, record, first, last, pkSet, titrateCys,
                                                      extraAcidicCount, extraAcidicPK, tolerance);
    // A request with first or last below 1 is no calculation at all, so it stays silent.
    if (solution.solver == PISolver::Failed && first >= 1 && last >= 1 && showErrors)
        showError("Error in pI calculation!");
    return solution.pI;
}

double ChargeAtSettingsPH(const MassTable& table, const std::array<int32_t, 21>& counts, char firstResidue,
                          char lastResidue, bool titrateCys, int pkSet, int chargeAtPH) {
    const int set = clampSet(pkSet);
    // Percent units throughout, so that the sum is exact and divided once.
    long long percent = 0;
    auto addBasic = [&](double pK, int count) {
        percent += static_cast<long long>(tabulatedPercent(pK, chargeAtPH)) * count;
    };
    auto addAcidic = [&](double pK, int count) {
        percent += static_cast<long long>(tabulatedPercent(pK, chargeAtPH) - 100) * count;
    };
    addBasic(kNTerminalPK[StandardResidueIndex(firstResidue)][set - 1], 1);
    addAcidic(kCTerminalPK[StandardResidueIndex(lastResidue)][set - 1], 1);
    if (set <= kBuiltInSets) {
        for (const SideChain& chain : kSideChains) {
            if (chain.residueIndex == kIndexC && !titrateCys) continue;
            if (counts[chain.residueIndex] == 0) continue;
            if (chain.sign > 0) addBasic(chain.pK[set - 1], counts[chain.residueIndex]);
            else addAcidic(chain.pK[set - 1], counts[chain.residueIndex]);
        }
    } else {
        for (int index = 1; index <= 20; ++index) {
            if (counts[index] < 1) continue;
            const MassEntry& entry = table.entryFor(kStandardResidues[index - 1]);
            if (entry.chargeSign > 0) addBasic(entry.pK, counts[index]);
            else if (entry.chargeSign < 0) addAcidic(entry.pK, counts[index]);
        }
    }
    return static_cast<double>(percent) / 100.0;
}

double ChargeAtSettingsPH(const MassTable& table, const SequenceRecord& record, int first, int last,
                          bool titrateCys, int pkSet, int chargeAtPH) {
    return ChargeAtSettingsPH(table, ResidueCounts(record, first, last), codeAt(record, first), codeAt(record, last), titrateCys,
                              pkSet, chargeAtPH);
}

int32_t ExtinctionCoefficient(const std::array<int32_t, 21>& residueCounts, bool cystinesCounted) {
    int32_t coefficient = residueCounts[kIndexW] * kTryptophanExtinction + residueCounts[kIndexY] * kTyrosineExtinction;
    if (cystinesCounted) coefficient += (residueCounts[kIndexC] / 2) * kCystineExtinction;
    return coefficient;
}

int32_t ExtinctionCoefficient(const SequenceRecord& record, int first, int last, bool cystinesCounted) {
    return ExtinctionCoefficient(ResidueCounts(record, first, last), cystinesCounted);
}

}  // namespace korva
