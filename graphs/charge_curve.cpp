/*
 * Turns a set of ionisable groups into a 141-point titration curve held in hundredths of a charge,
 * then formats and scales what the charge windows show of it. ComputeChargeCurves collects the
 * groups twice, with cysteines titrated and without, samples each set through ChargeOfTenths and
 * ChargeCurveOf, and solves each set's pI at the summary tolerance. The table, info-line and
 * caption functions read only a finished ChargeCurvePair or plain values. The range functions read
 * one curve or a set of curves, and the styling helpers depend only on an index or a colour. No
 * state is shared between calls.
 */
#include "graphs/charge_curve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/number_format.h"

namespace korva {

namespace {

// Added in charge units, after ChartAutoscaleRange has divided the stored hundredths by 100.
constexpr double kAutoscaleMargin = 5.0;   // charge units around the chart's graph 1
constexpr double kFitFactor = 1.05;
constexpr int kFitPointLow = 1;            // pH 0.1
constexpr int kFitPointHigh = 139;         // pH 13.9
constexpr int kCaptionChart = 20;
constexpr int kCaptionProtein = 40;

// Indexed by k mod 6 in PeptideCurveStyle; each value is 0xRRGGBB, as CurveStyle holds it.
constexpr std::array<uint32_t, 6> kPeptideColours = {
    0x808080,   // grey
    0x0000FF,   // blue
    0xFF0000,   // red
    0x008000,   // green
    0x00FFFF,   // cyan
    0xFF00FF,   // magenta
};

// Widens an int to long long for the argument lists of pascalFormat, which also carry doubles and
// string views.
long long ll(int value) { return value; }

// Point 0 is pH 0.0 and point 140 is pH 14.0.
double pHOfPoint(int k) { return k / 10.0; }

// substr stops at the end of the text, so a name shorter than count is taken whole.
std::string prefix(std::string_view text, size_t count) { return std::string(text.substr(0, count)); }

}  // namespace

// Each sampled charge is scaled by 100 and rounded half to even: 0.125 becomes 12.5 and rounds to
// 12, and -0.375 becomes -37.5 and rounds to -38.
ChargeCurve ChargeCurveOf(const IonisableGroups& groups) {
    std::array<double, kChargeCurvePoints> charges{};
    ChargeOfTenths(groups, charges);
    ChargeCurve curve{};
    for (size_t k = 0; k < charges.size(); ++k) curve[k] = static_cast<int32_t>(roundHalfEven(100.0 * charges[k]));
    return curve;
}

// The range is clamped to 1..length first, so residueAt is never asked for a position outside the
// record; an inverted range skips the loop and gives false.
bool HasChargeCurve(const SequenceRecord& record, int first, int last) {
    first = std::max(first, 1);
    last = std::min(last, record.length);
    for (int p = first; p <= last; ++p)
        if (record.residueAt(p) != kChainSeparator) return true;
    return false;
}

// Returns nothing before any groups are collected, so no pI is ever solved over an empty range.
// Both collections use the same modification pKs and differ only in the cysteine flag, which is
// true for the reduced set.
std::optional<ChargeCurvePair> ComputeChargeCurves(const MassTable& table, const SequenceRecord& record, int first,
                                                   int last, int pkSet) {
    if (!HasChargeCurve(record, first, last)) return std::nullopt;
    const std::vector<double> mods = ChargedModificationPKs(record, first, last);
    const IonisableGroups reduced = CollectIonisableGroups(table, record, first, last, pkSet, true, {}, mods);
    const IonisableGroups oxidised = CollectIonisableGroups(table, record, first, last, pkSet, false, {}, mods);
    ChargeCurvePair pair;
    pair.reduced = ChargeCurveOf(reduced);
    pair.oxidised = ChargeCurveOf(oxidised);
    pair.reducedPI = SolveIsoelectricPoint(reduced, kSummaryPITolerance).pI;
    pair.oxidisedPI = SolveIsoelectricPoint(oxidised, kSummaryPITolerance).pI;
    return pair;
}

// Has no emptiness check and no modifications, so a counts array of all zeros still yields a pair.
ChargeCurvePair ComputeChargeCurves(const MassTable& table, const std::array<int32_t, 21>& counts, char firstResidue,
                                    char lastResidue, int pkSet) {
    const IonisableGroups reduced = CollectIonisableGroups(table, counts, firstResidue, lastResidue, pkSet, true);
    const IonisableGroups oxidised = CollectIonisableGroups(table, counts, firstResidue, lastResidue, pkSet, false);
    ChargeCurvePair pair;
    pair.reduced = ChargeCurveOf(reduced);
    pair.oxidised = ChargeCurveOf(oxidised);
    pair.reducedPI = SolveIsoelectricPoint(reduced, kSummaryPITolerance).pI;
    pair.oxidisedPI = SolveIsoelectricPoint(oxidised, kSummaryPITolerance).pI;
    return pair;
}

// Only these six spellings are accepted; "1.00" or " 0.5" gives none.
std::optional<int> ChargeTableStepFromText(std::string_view text) {
    if (text == "1" || text == "1.0") return kChargeTableStepWhole;
    if (text == "0.5" || text == ".5") return kChargeTableStepHalf;
    if (text == "0.1" || text == ".1") return kChargeTableStepTenth;
    return std::nullopt;
}

std::vector<std::string> ChargeTableLines(const ChargeCurvePair& curves, int stepTenths) {
    // Any other step, including 0 or a negative one, falls back to 5, so the loop always advances:
    // 5 gives 29 rows, 10 gives 15 and 1 gives 141.
    if (stepTenths != kChargeTableStepWhole && stepTenths != kChargeTableStepTenth) stepTenths = kChargeTableStepHalf;
    std::vector<std::string> lines = {"pH    Net charge", "      red  -  ox"};
    for (int k = 0; k < kChargeCurvePoints; k += stepTenths) {
        const auto at = static_cast<size_t>(k);
        lines.push_back(pascalFormat("%4.1f %6.2f %6.2f", {pHOfPoint(k), curves.reduced[at] / 100.0,
                                                            curves.oxidised[at] / 100.0}));
    }
    return lines;
}

std::string ChargeTableText(const ChargeCurvePair& curves, int stepTenths) {
    std::string text;
    // CR LF follows every line, the last one included.
    for (const std::string& line : ChargeTableLines(curves, stepTenths)) text += line + "\r\n";
    return text;
}

std::string ChargeMouseText(double pH, double charge) {
    return pascalFormat("pH=%4.1f  Ch=%4.1f", {pH, charge});
}

int ChargeCurvePoint(double pH) {
    // The negated test catches zero, negatives and NaN. Otherwise pH 7.25 becomes 72.5 and rounds
    // to point 72, and pH 20 becomes 200 and is clamped to 140.
    if (!(pH > 0)) return 0;   // also NaN
    return static_cast<int>(std::clamp<int64_t>(roundHalfEven(pH * 10), 0, kChargeCurveLastPoint));
}

std::string ChargeAtPHText(const ChargeCurvePair& curves, double pH) {
    const auto k = static_cast<size_t>(ChargeCurvePoint(pH));
    // Oxidised is printed before reduced, the reverse of the table's column order, and the pH
    // shown is the snapped point rather than the pH passed in.
    return pascalFormat("Charge at pH %4.1f: %5.2f (Ox) %5.2f (Red)",
                        {pHOfPoint(static_cast<int>(k)), curves.oxidised[k] / 100.0, curves.reduced[k] / 100.0});
}

// Every group of the reduced set counts: positive-sign groups count as basic and all others as
// acidic. For example, 12 acidic and 8 basic give -1300..900.
ChargeRange ProteinStartRange(const MassTable& table, const SequenceRecord& record, int first, int last, int pkSet) {
    const IonisableGroups groups =
        CollectIonisableGroups(table, record, first, last, pkSet, true, {}, ChargedModificationPKs(record, first, last));
    int acidic = 0, basic = 0;
    for (const IonisableGroup& group : groups.groups) (group.sign > 0 ? basic : acidic) += group.count;
    return {-(acidic + 1) * 100, (basic + 1) * 100};
}

ChargeRange AutoscaleRange(const ChargeCurve& curve) {
    // The two samples are ordered explicitly, so the range holds whichever end is higher.
    const int a = curve[kFitPointHigh], b = curve[kFitPointLow];
    return {std::min(a, b), std::max(a, b)};
}

// An empty span gives the peptide start range. Otherwise the range is seeded with the first
// curve's pH 0.0 point and then widened by each curve's extremes. Every pointer is dereferenced.
ChargeRange AutoscaleRange(std::span<const ChargeCurve* const> curves) {
    if (curves.empty()) return kPeptideStartRange;
    ChargeRange range{curves.front()->front(), curves.front()->front()};
    for (const ChargeCurve* curve : curves) {
        const auto [low, high] = std::minmax_element(curve->begin(), curve->end());
        range.low = std::min(range.low, *low);
        range.high = std::max(range.high, *high);
    }
    return range;
}

// With curve[1] = 2000 and curve[139] = -1500, the scaled values are 2100 and -1575, so the range
// is -2100..2100. The floor of 1 keeps the range from collapsing when both ends are 0.
ChargeRange FitHeightRange(const ChargeCurve& curve) {
    const int64_t atLow = roundHalfEven(kFitFactor * curve[kFitPointLow]);
    const int64_t atHigh = roundHalfEven(kFitFactor * curve[kFitPointHigh]);
    const int limit = static_cast<int>(std::max<int64_t>({atLow, static_cast<int64_t>(std::llabs(atHigh)), int64_t{1}}));
    return {-limit, limit};
}

ChartChargeRange ChartAutoscaleRange(const ChargeCurve& curve) {
    const auto [low, high] = std::minmax_element(curve.begin(), curve.end());
    // A lowest point of -1234 becomes -12.34 and then -17.34.
    return {*low / 100.0 - kAutoscaleMargin, *high / 100.0 + kAutoscaleMargin};
}

// A negative k counts as 0. For example, k = 7 gives blue and dashed, and k = 24 falls to the
// default branch and is solid again.
CurveStyle PeptideCurveStyle(int k) {
    k = std::max(k, 0);
    CurveStyle style;
    style.rgb = kPeptideColours[static_cast<size_t>(k % 6)];
    switch (k / 6) {
        case 1: style.line = CurveLine::Dash; break;
        case 2: style.line = CurveLine::Dot; break;
        case 3: style.line = CurveLine::DashDot; break;
        default: style.line = CurveLine::Solid; break;
    }
    return style;
}

uint32_t DarkenedColour(uint32_t rgb) {
    uint32_t out = 0;
    // Each byte is multiplied by 3 and then divided by 4, so 0xFF becomes 0xBF; any bits above the
    // third byte are dropped.
    for (int shift : {0, 8, 16}) out |= (((rgb >> shift) & 0xFF) * 3 / 4) << shift;
    return out;
}

// Pairs 0..3 map to 7..10, a negative pair maps to 7, and 4 and above map to 12.
int ChartPairColourIndex(int pair) { return pair < 4 ? 7 + std::max(pair, 0) : 12; }

std::string PeptideCheckText(int number, double pI, int first, int last) {
    return pascalFormat("%d [%4.1f] %d-%d", {ll(number), pI, ll(first), ll(last)});
}

std::string PeptideLegendText(int number, double pI, int first, int last) {
    return pascalFormat("%d (%4.1f) %d-%d", {ll(number), pI, ll(first), ll(last)});
}

// Indexes 0..14 fill column 0 and index 15 starts column 1 at row 0; a negative index counts as 0.
LegendCell PeptideLegendCell(int index) {
    index = std::max(index, 0);
    return {index / kLegendRowsPerColumn, index % kLegendRowsPerColumn};
}

std::string ChargeChartCaption(std::string_view name) { return "Charge vs. pH -> " + prefix(name, kCaptionChart); }

std::string ChargeProteinCaption(std::string_view name) { return "Charge vs pH -> " + prefix(name, kCaptionProtein); }

std::string ChargePeptideCaption(int number, std::string_view residues) {
    return pascalFormat("Peptide #%d - %s", {ll(number), residues});
}

}  // namespace korva
