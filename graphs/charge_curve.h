#pragma once
// The titration curve of a residue range, net charge from pH 0.0 to 14.0 in tenths, and what the two charge
// windows and `korva charge` make of it: the charge table, the info lines, the start, autoscaled and fitted
// ranges, the colours and line styles of many curves, and the printed peptide legend.
//
// A curve samples the charge model of the isoelectric point (core/isoelectric_point.h) with the same groups: the
// pK set, cysteines titrated or not, the termini of every chain inside the range and charged modifications. So
// every curve crosses zero where the pI shown elsewhere lies.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/isoelectric_point.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"

namespace korva {

// pH 0.0, 0.1, ... 14.0.
constexpr int kChargeCurvePoints = 141;
constexpr int kChargeCurveLastPoint = kChargeCurvePoints - 1;

// c[k] is 100 x the net charge at pH k / 10, rounded half to even.
using ChargeCurve = std::array<int32_t, kChargeCurvePoints>;

// Curve 1 "Reduced (SH)": cysteines are free thiols and titrate; curve 2 "Oxidized (SS)": they are bridged and
// do not. `pI` of each is where its charge is zero (0 when none was found).
struct ChargeCurvePair {
    ChargeCurve reduced{};
    ChargeCurve oxidised{};
    double reducedPI = 0;
    double oxidisedPI = 0;
};

// The curve of a set of groups.
ChargeCurve ChargeCurveOf(const IonisableGroups& groups);

// True when first..last holds a residue: an empty range or one of chain separators only has no curve.
bool HasChargeCurve(const SequenceRecord& record, int first, int last);

// Both curves of residues first..last with their modifications; none when the range has no residue.
std::optional<ChargeCurvePair> ComputeChargeCurves(const MassTable& table, const SequenceRecord& record, int first,
                                                   int last, int pkSet);

// The same for a range of one chain known by its residue counts (in the order of ResidueCounts) and its first
// and last residue; no modifications.
ChargeCurvePair ComputeChargeCurves(const MassTable& table, const std::array<int32_t, 21>& counts, char firstResidue,
                                    char lastResidue, int pkSet);

// --- The charge table --------------------------------------------------------------------------------------------

// The table's steps in tenths of a pH unit: 1.0, 0.5 (the default) and 0.1.
constexpr int kChargeTableStepWhole = 10;
constexpr int kChargeTableStepHalf = 5;
constexpr int kChargeTableStepTenth = 1;
// A step in tenths from its text "1", "1.0", "0.5" or "0.1"; none for any other.
std::optional<int> ChargeTableStepFromText(std::string_view text);

// "pH    Net charge", "      red  -  ox", then "%4.1f %6.2f %6.2f" for pH 0.0 to 14.0 every `stepTenths`.
std::vector<std::string> ChargeTableLines(const ChargeCurvePair& curves, int stepTenths);
// The lines, each ended by CR LF, as they go to the clipboard.
std::string ChargeTableText(const ChargeCurvePair& curves, int stepTenths);

// --- Info lines ----------------------------------------------------------------------------------------------------

// "pH=%4.1f  Ch=%4.1f" for the mouse at pH and charge.
std::string ChargeMouseText(double pH, double charge);
// "Charge at pH %4.1f: %5.2f (Ox) %5.2f (Red)" at the curve point nearest pH (limited to 0..14).
std::string ChargeAtPHText(const ChargeCurvePair& curves, double pH);
// The point of a pH, limited to 0..140.
int ChargeCurvePoint(double pH);

// --- Ranges, in hundredths of a charge ------------------------------------------------------------------------------

struct ChargeRange {
    int low = 0;
    int high = 0;
};

// The start range of a protein: one unit below all its acidic groups fully charged to one above all its basic
// ones, counting every group of the reduced curve (termini, Tyr and Cys among them), so no curve leaves it.
ChargeRange ProteinStartRange(const MassTable& table, const SequenceRecord& record, int first, int last, int pkSet);
// The start range of a peptide and of many graphs: -5 .. +5.
constexpr ChargeRange kPeptideStartRange{-500, 500};

// "&Autoscale" of one curve: from its charge at pH 13.9 up to its charge at pH 0.1.
ChargeRange AutoscaleRange(const ChargeCurve& curve);
// "&Autoscale" of many curves: their lowest and highest points.
ChargeRange AutoscaleRange(std::span<const ChargeCurve* const> curves);
// "Fit height to graph": symmetric about 0, +-max(1.05 x charge at pH 0.1, |1.05 x charge at pH 13.9|).
ChargeRange FitHeightRange(const ChargeCurve& curve);
// The chart's "Autoscale on graph 1", in charge units: 5 below the lowest point to 5 above the highest.
struct ChartChargeRange {
    double low = -50;
    double high = 50;
};
constexpr ChartChargeRange kChartStartRange{-50, 50};
ChartChargeRange ChartAutoscaleRange(const ChargeCurve& curve);

// --- Many curves -----------------------------------------------------------------------------------------------------

enum class CurveLine { Solid, Dash, Dot, DashDot };

struct CurveStyle {
    uint32_t rgb = 0;   // 0xRRGGBB
    CurveLine line = CurveLine::Solid;
};

// Peptide k (1-based) of the multiple graphs: colour k mod 6 of grey, blue, red, green, cyan, magenta; line by
// k div 6: solid, dashed, dotted, dash-dot, then solid again.
CurveStyle PeptideCurveStyle(int k);
// Curve 2 of a protein among many: each channel at three quarters.
uint32_t DarkenedColour(uint32_t rgb);

// The chart's pairs: five, in COL7..COL10 and COL12 of the settings' colour table.
constexpr int kChartCurvePairs = 5;
int ChartPairColourIndex(int pair);
// The charge window's proteins on the desktop.
constexpr int kMaxDesktopProteins = 10;

// A peptide as the check list shows it ("%d [%4.1f] %d-%d") and as the printed legend does ("%d (%4.1f) %d-%d").
std::string PeptideCheckText(int number, double pI, int first, int last);
std::string PeptideLegendText(int number, double pI, int first, int last);

// The printed peptide legend: 15 peptides per column, columns 20 character widths apart.
constexpr int kLegendRowsPerColumn = 15;
constexpr int kLegendColumnCharacters = 20;
struct LegendCell {
    int column = 0;
    int row = 0;
};
LegendCell PeptideLegendCell(int index);

// --- Captions --------------------------------------------------------------------------------------------------------

// "Charge vs. pH -> " + the first 20 characters of the name (the chart).
std::string ChargeChartCaption(std::string_view name);
// "Charge vs pH -> " + the first 40 characters of the name (the charge window of a protein).
std::string ChargeProteinCaption(std::string_view name);
// "Peptide #%d - %s" (the charge window of a peptide).
std::string ChargePeptideCaption(int number, std::string_view residues);

}  // namespace korva
