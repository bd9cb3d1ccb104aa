// Fragment ions of a peptide, computed by walking it once from each end with a running mass.
#include "ms/fragment_ions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/formula.h"
#include "core/settings.h"
#include "platform/number_format.h"

namespace korva {

namespace {

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
constexpr double kListedAbove = 0.9;
constexpr double kSimpleViewEmpty = 0.01;
constexpr int kMinInternal = 2;
constexpr int kMaxInternal = 6;

bool hasSideChainForDW(char residue) { return residue != 'A' && residue != 'G' && residue != 'P'; }
bool hasSideChainForV(char residue) { return residue != 'G' && residue != 'P'; }
// Beta-branched residues keep a methyl group on the beta carbon when the larger substituent leaves.
bool betaBranched(char residue) { return residue == 'I' || residue == 'T' || residue == 'V'; }
bool losesWater(char residue) { return residue == 'S' || residue == 'T'; }

// The active modification mass at each position (index i - 1).
std::vector<double> modificationMasses(const FragmentInput& input, MassType type) {
    std::vector<double> masses(input.peptide.size(), 0.0);
    for (const PeptideModification& m : input.modifications) {
        const int position = m.slot.position;
        if (m.on && position >= 1 && position <= static_cast<int>(masses.size()))
            masses[static_cast<size_t>(position - 1)] += m.slot.mass[type];
    }
    return masses;
}

}  // namespace

bool NeutralLoss::counts() const { return on && position >= 1 && std::fabs(mass) > 0.1; }

GroupMasses FixedGroupMasses(const ElementTable& elements, MassType type) {
    GroupMasses g;
    g.hydrogen = FormulaMasses(elements, "H1")[type];
    g.hydroxyl = FormulaMasses(elements, "O1H1")[type];
    g.water = FormulaMasses(elements, "H2O1")[type];
    g.ammonia = FormulaMasses(elements, "N1H3")[type];
    g.methylene = FormulaMasses(elements, "C1H2")[type];
    g.carbonyl = FormulaMasses(elements, "C1O1")[type];
    return g;
}

double FragmentIons::mz(int slot, int position, int charge) const {
    const double v = value(slot, position);
    if (std::isnan(v) || charge <= 1) return v;
    const double m = (v + (charge - 1) * protonMass) / charge;
    return m <= kLowestFragmentValue ? kNoValue : m;
}

FragmentIons ComputeFragments(const MassTable& table, const IonTable& ions, const FragmentInput& input,
                              double protonMass) {
    FragmentIons f;
    f.peptide = input.peptide;
    f.massType = input.massType;
    f.protonMass = protonMass;
    const MassType type = input.massType;
    f.groups = FixedGroupMasses(table.elements, type);
    const size_t n = input.peptide.size();
    const std::vector<double> mods = modificationMasses(input, type);

    std::vector<double> residue(n);
    std::vector<double> loss(n, 0.0);   // neutral loss by the row's position
    double residues = 0;
    for (size_t k = 0; k < n; ++k) {
        residue[k] = ResidueMass(table, type, input.peptide[k]);
        residues += residue[k] + mods[k];
    }
    for (const NeutralLoss& row : input.losses) {
        if (!row.counts() || row.position > static_cast<int>(n)) continue;
        loss[static_cast<size_t>(row.position - 1)] += std::fabs(row.mass);
        f.totalLoss += std::fabs(row.mass);
    }
    f.peptideMass = input.nTerminus.mass[type] + input.cTerminus.mass[type] + residues;

    f.nBase.resize(n);
    f.cBase.resize(n);
    // A loss at position k leaves every N-terminal fragment that reaches k and every C-terminal one that starts
    // at or before it.
    double running = input.nTerminus.mass[type] + f.groups.hydroxyl;
    double lost = 0;
    for (size_t k = 0; k < n; ++k) {
        running += residue[k] + mods[k];
        lost += loss[k];
        f.nBase[k] = running - lost;
    }
    running = input.cTerminus.mass[type] + f.groups.hydrogen - 2 * protonMass;
    lost = 0;
    for (size_t k = n; k-- > 0;) {
        running += residue[k] + mods[k];
        lost += loss[k];
        f.cBase[k] = running - lost;
    }

    for (int s = 1; s <= kIonSlots; ++s) {
        const IonDefinition& def = ions[static_cast<size_t>(s - 1)];
        std::vector<double>& out = f.ion[static_cast<size_t>(s - 1)];
        out.assign(n, kNoValue);
        if (def.label.empty()) continue;
        const bool nTerminal = IsNTerminalSlot(s);
        const double add = def.deltaMass[type] + def.protons * protonMass;
        for (size_t k = 0; k < n; ++k) {
            if (nTerminal ? k + 1 == n : k == 0) continue;
            double v = (nTerminal ? f.nBase[k] : f.cBase[k]) + add;
            const char r = input.peptide[k];
            if (def.kind == kChainLossDW) {
                if (!hasSideChainForDW(r)) continue;
                v -= residue[k] + mods[k];
                if (betaBranched(r)) v += f.groups.methylene;
            } else if (def.kind == kChainLossV) {
                if (!hasSideChainForV(r)) continue;
                v -= residue[k] + mods[k];
            }
            if (v >= f.peptideMass || v <= kLowestFragmentValue) continue;
            out[k] = v;
        }
    }
    return f;
}

double ChargedPeptideMass(const FragmentIons& f, int charge, bool withLosses) {
    charge = std::max(charge, 1);
    return (f.peptideMass - (withLosses ? f.totalLoss : 0.0) + charge * f.protonMass) / charge;
}

int ShownSlotCount(const IonTable& ions) {
    int shown = 0;
    for (const IonDefinition& ion : ions)
        if (ion.shown && !ion.label.empty()) ++shown;
    return shown;
}

int HighestChargeOffered(int length, int shownSlots) {
    if (length <= 0 || shownSlots <= 0) return kMaxFragmentCharge;
    const int q = kMaxFragmentValues / (length * shownSlots);
    return q < kMaxFragmentCharge ? std::max(1, q + 1) : kMaxFragmentCharge;
}

std::string ChargeMark(int charge) {
    if (charge <= 1) return " +";
    if (charge == 2) return "++";
    return std::to_string(charge) + "+";
}

std::vector<LabelledMass> SortedMassList(const FragmentIons& f, const IonTable& ions, int highestCharge) {
    std::vector<LabelledMass> list;
    const int n = f.length();
    for (int z = 1; z <= std::min(highestCharge, kMaxFragmentCharge); ++z) {
        for (int i = 1; i <= n; ++i) {
            for (int s = 1; s <= kIonSlots; ++s) {
                const IonDefinition& def = ions[static_cast<size_t>(s - 1)];
                if (!def.shown || def.label.empty()) continue;
                const double m = f.mz(s, i, z);
                if (!(m > kListedAbove)) continue;
                if (list.size() >= static_cast<size_t>(kMaxFragmentValues)) break;
                list.push_back({m, s, i, z,
                                pascalFormat("%4s %2d %s", {IonLabel(def), static_cast<long long>(f.ionNumber(s, i)),
                                                            ChargeMark(z)})});
            }
        }
    }
    std::stable_sort(list.begin(), list.end(), [](const LabelledMass& a, const LabelledMass& b) { return a.mz < b.mz; });
    return list;
}

std::vector<ImmoniumIon> ImmoniumIons(const MassTable& table, std::string_view peptide) {
    const GroupMasses mono = FixedGroupMasses(table.elements, kMonoMass);
    std::vector<ImmoniumIon> out;
    for (char code : kStandardResidues)
        if (peptide.find(code) != std::string_view::npos)
            out.push_back({code, ResidueMass(table, kMonoMass, code) - mono.carbonyl + mono.hydrogen});
    return out;
}

std::vector<LossRow> LossPage(const FragmentIons& f) {
    const int n = f.length();
    std::vector<LossRow> rows(static_cast<size_t>(n), LossRow{kNoValue, kNoValue, kNoValue});
    bool nWater = false;
    for (int i = 1; i <= n; ++i) {
        nWater = nWater || losesWater(f.peptide[static_cast<size_t>(i - 1)]);
        if (nWater) rows[static_cast<size_t>(i - 1)].bWater = f.value(2, i) - f.groups.water;
    }
    bool cWater = false, cArginine = false;
    for (int i = n; i >= 1; --i) {
        const char r = f.peptide[static_cast<size_t>(i - 1)];
        cWater = cWater || losesWater(r);
        cArginine = cArginine || r == 'R';
        LossRow& row = rows[static_cast<size_t>(i - 1)];
        if (cArginine) row.yAmmonia = f.value(8, i) - f.groups.ammonia;
        if (cWater) row.yWater = f.value(8, i) - f.groups.water;
    }
    return rows;
}

std::vector<InternalFragment> InternalFragments(const FragmentIons& f, const FragmentInput& input,
                                                const MassTable& table) {
    const int n = f.length();
    const std::vector<double> mods = modificationMasses(input, f.massType);
    std::vector<double> prefix(static_cast<size_t>(n) + 1, 0.0);   // R(1..i) with modifications
    for (int i = 1; i <= n; ++i)
        prefix[static_cast<size_t>(i)] = prefix[static_cast<size_t>(i - 1)] +
                                         ResidueMass(table, f.massType, input.peptide[static_cast<size_t>(i - 1)]) +
                                         mods[static_cast<size_t>(i - 1)];
    std::vector<InternalFragment> list;
    auto add = [&](int first, int last) {
        if (first < 1 || last > n || list.size() >= static_cast<size_t>(kMaxInternalFragments)) return;
        const double mass = prefix[static_cast<size_t>(last)] - prefix[static_cast<size_t>(first - 1)] + f.protonMass;
        list.push_back({input.peptide.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1)),
                        first, mass, mass - f.groups.carbonyl});
    };
    for (int k = 1; k <= n; ++k) {
        const char r = input.peptide[static_cast<size_t>(k - 1)];
        const bool startsHere = r == 'P' || r == 'D' || r == 'E' || r == 'H' || r == 'K';
        const bool endsBefore = r == 'D' || r == 'E' || r == 'H' || r == 'K';
        for (int len = kMinInternal; len <= kMaxInternal; ++len) {
            if (startsHere) add(k, k + len - 1);
            if (endsBefore) add(k - len, k - 1);
        }
    }
    // Sorted by mass to the thousandth, so fragments of one composition end up side by side.
    std::stable_sort(list.begin(), list.end(), [](const InternalFragment& a, const InternalFragment& b) {
        return std::llround(a.mass * 1000) < std::llround(b.mass * 1000);
    });
    std::vector<InternalFragment> kept;
    for (size_t k = 0; k < list.size(); ++k) {
        bool repeated = false;
        for (size_t j = k + 1; j < list.size() && j <= k + 3; ++j)
            if (list[j].residues == list[k].residues) repeated = true;
        if (!repeated) kept.push_back(list[k]);
    }
    return kept;
}

std::string_view SimpleSeriesName(int series) {
    static constexpr std::array<std::string_view, kSimpleSeriesCount> names = {"a", "b", "b-18", "c", "x",
                                                                               "y", "y-17", "y-18", "z"};
    return series >= 0 && series < kSimpleSeriesCount ? names[static_cast<size_t>(series)] : "";
}

int SimpleSeriesSlot(int series) {
    static constexpr std::array<int, kSimpleSeriesCount> slots = {1, 2, 2, 3, 7, 8, 8, 8, 9};
    return series >= 0 && series < kSimpleSeriesCount ? slots[static_cast<size_t>(series)] : 0;
}

std::vector<uint16_t> ExpectedIonMarks(std::string_view peptide) {
    const int n = static_cast<int>(peptide.size());
    std::vector<uint16_t> marks(static_cast<size_t>(n), 0);
    constexpr uint16_t nSeries = (1u << kSeriesA) | (1u << kSeriesB) | (1u << kSeriesBWater) | (1u << kSeriesC);
    constexpr uint16_t cSeries = (1u << kSeriesX) | (1u << kSeriesY) | (1u << kSeriesYAmmonia) |
                                 (1u << kSeriesYWater) | (1u << kSeriesZ);
    const size_t firstST = peptide.find_first_of("ST");
    const size_t lastST = peptide.find_last_of("ST");
    const size_t lastR = peptide.find_last_of('R');
    for (int i = 1; i <= n; ++i) {
        uint16_t m = i == 1 ? nSeries : i == n ? cSeries : static_cast<uint16_t>(nSeries | cSeries);
        const size_t k = static_cast<size_t>(i - 1);
        if (firstST == std::string_view::npos || k < firstST) m &= static_cast<uint16_t>(~(1u << kSeriesBWater));
        if (lastST == std::string_view::npos || k > lastST) m &= static_cast<uint16_t>(~(1u << kSeriesYWater));
        if (lastR == std::string_view::npos || k > lastR) m &= static_cast<uint16_t>(~(1u << kSeriesYAmmonia));
        marks[k] = m;
    }
    return marks;
}

double SimpleViewValue(const FragmentIons& f, int series, int position, int charge) {
    const int slot = SimpleSeriesSlot(series);
    if (slot == 0 || position < 1 || position > f.length()) return kNoValue;
    double v = f.value(slot, position);
    if (series == kSeriesBWater || series == kSeriesYWater) v -= f.groups.water;
    if (series == kSeriesYAmmonia) v -= f.groups.ammonia;
    const double m = (v + (std::max(charge, 1) - 1) * f.protonMass) / std::max(charge, 1);
    return m > kSimpleViewEmpty ? m : kNoValue;
}

std::string PeptideFormula(const MassTable& table, const FragmentInput& input) {
    ElementCounts counts = ParseFormula(table.elements, input.nTerminus.formula) +
                           ParseFormula(table.elements, input.cTerminus.formula);
    for (char code : input.peptide) counts += table.entryFor(code).counts;
    for (const PeptideModification& m : input.modifications)
        if (m.on && m.slot.position >= 1 && m.slot.position <= static_cast<int>(input.peptide.size()))
            counts += ParseFormula(table.elements, m.slot.formula);
    return FormulaFromCounts(table.elements, counts);
}

}  // namespace korva
