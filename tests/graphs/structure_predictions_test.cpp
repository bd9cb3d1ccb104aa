#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graphs/antigenic_sites.h"
#include "graphs/helical_wheel.h"
#include "graphs/secondary_structure.h"

namespace korva {
namespace {

using Row = std::array<int16_t, kGorWidth>;

Row rowOf(GorState state, char residue) {
    return GorTableOf(state)[static_cast<size_t>(StructureResidueIndex(residue))];
}

TEST(GorTables, PinnedRowsAndTheResidueIndex) {
    EXPECT_EQ(rowOf(GorState::Helix, 'A'), (Row{5, 10, 15, 20, 30, 40, 50, 60, 65, 60, 50, 40, 30, 20, 15, 10, 5}));
    EXPECT_EQ(rowOf(GorState::Helix, 'P'),
              (Row{-10, -20, -40, -60, -80, -100, -120, -140, -77, -60, -30, -20, -10, 0, 0, 0, 0}));
    EXPECT_EQ(rowOf(GorState::Helix, 'E'), (Row{0, 0, 0, 0, 10, 20, 60, 70, 78, 78, 78, 78, 78, 70, 60, 40, 20}));
    EXPECT_EQ(rowOf(GorState::Sheet, 'V'), (Row{0, 0, -10, -20, 0, 20, 40, 60, 68, 60, 40, 20, 0, -20, -10, 0, 0}));
    EXPECT_EQ(rowOf(GorState::Turn, 'P'), (Row{10, 20, 30, 40, 50, 70, 10, -90, 36, 90, 10, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rowOf(GorState::Turn, 'G'), (Row{0, 0, 0, 0, 10, 30, 55, 55, 57, 40, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rowOf(GorState::Coil, 'D'), Row{});
    for (int s = 0; s < kGorStates; ++s) EXPECT_EQ(GorTableOf(static_cast<GorState>(s))[0], Row{});

    EXPECT_EQ(StructureResidueIndex('D'), 1);
    EXPECT_EQ(StructureResidueIndex('R'), 20);
    for (char other : std::string_view("BXZJOUa*")) EXPECT_EQ(StructureResidueIndex(other), 0) << other;
    // B is D in the GOR sums only.
    EXPECT_EQ(GorResidueIndex('B'), GorResidueIndex('D'));
    EXPECT_EQ(GorResidueIndex('Z'), 0);
}

TEST(GorPrediction, CurvesRunFromNineToLengthMinusEightAndSumTheTable) {
    EXPECT_TRUE(PredictGor(std::string(16, 'A')).positions.empty());
    const std::string residues = "PAAEAAAAPGAAAEAAAAGAPE";   // 22 residues
    const GorPrediction gor = PredictGor(residues);
    ASSERT_EQ(gor.positions, (std::vector<int>{9, 10, 11, 12, 13, 14}));
    // The helix sum at 9 the slow way: the residue at 9 + k reads column k + 8 of its row.
    int helix = 0;
    for (int k = -8; k <= 8; ++k) helix += rowOf(GorState::Helix, residues[static_cast<size_t>(9 + k - 1)])[k + 8];
    EXPECT_EQ(gor.sums[0][0], helix);
    // B counts as D, X and Z as nothing.
    EXPECT_EQ(PredictGor("AAAAAAAABAAAAAAAA").sums, PredictGor("AAAAAAAADAAAAAAAA").sums);
    const GorPrediction withX = PredictGor("AAAAAAAAXAAAAAAAA");
    EXPECT_EQ(withX.sums[0][0], 2 * (5 + 10 + 15 + 20 + 30 + 40 + 50 + 60));
    // The active range starts the curve later.
    EXPECT_EQ(PredictGor(residues, 4).positions.front(), 12);
    EXPECT_EQ(gor.stateAt(0), GorState::Helix);
}

TEST(AntigenicScales, OtherLettersCountAsTheirFixedValues) {
    for (char other : std::string_view("BXZ")) {
        EXPECT_DOUBLE_EQ(AntigenicityValue(other), 0.8) << other;
        EXPECT_DOUBLE_EQ(HydrophilicityValue(other), 0.0) << other;
    }
    EXPECT_DOUBLE_EQ(AntigenicityValue('A'), 1.064);
    EXPECT_DOUBLE_EQ(AntigenicityValue('N'), 0.776);
    EXPECT_DOUBLE_EQ(HydrophilicityValue('W'), -3.4);
    EXPECT_DOUBLE_EQ(HydrophilicityValue('K'), 3.0);
}

TEST(AntigenicCurves, WindowsOfSevenAndTheTurnCurveEndAtLengthMinusEight) {
    EXPECT_TRUE(AntigenicityCurve("AAAAAA").values.empty());
    const std::string residues = "CAAAAAAV";
    const ResidueCurve a = AntigenicityCurve(residues);
    ASSERT_EQ(a.firstResidue, 4);
    ASSERT_EQ(a.lastResidue(), 5);
    EXPECT_NEAR(a.at(4), ((1.412 + 6 * 1.064) / 7 - 1) * 10, 1e-12);
    EXPECT_NEAR(a.at(5), ((1.383 + 6 * 1.064) / 7 - 1) * 10, 1e-12);
    EXPECT_NEAR(MeanAntigenicity(residues), ((1.412 + 6 * 1.064) / 7 + (1.383 + 6 * 1.064) / 7) / 2, 1e-12);
    EXPECT_NEAR(HydrophilicityCurve("KKKWWWW").at(4), (9 - 13.6) / 7, 1e-12);
    const ResidueCurve turns = TurnCurve(std::string(20, 'G'));
    EXPECT_EQ(turns.firstResidue, 9);
    EXPECT_EQ(turns.lastResidue(), 12);
    EXPECT_DOUBLE_EQ(turns.at(9), (10 + 30 + 55 + 55 + 57 + 40) / 100.0);
}

TEST(AntigenicCutoff, AutomaticBelowAHundredthOtherwiseTheField) {
    struct Case { double field, mean, cutoff; };
    for (const Case& c : {Case{0, 1.05, 0}, Case{0, 0.98, -0.2}, Case{0.01, 0.98, -0.2}, Case{-0.005, 1.0, 0},
                          Case{0.5, 0.98, 0.5}, Case{-0.3, 1.05, -0.3}})
        EXPECT_NEAR(AntigenicityCutoff(c.field, c.mean), c.cutoff, 1e-12) << c.field << " " << c.mean;
}

ResidueCurve curveAbove(int first, int count, std::vector<int> highResidues) {
    ResidueCurve curve{first, std::vector<double>(static_cast<size_t>(count), -1.0)};
    for (int r : highResidues) curve.values[static_cast<size_t>(r - first)] = 1.0;
    return curve;
}

TEST(AntigenicMarking, RunsOfTheChosenLengthAndEveryPointToTheLast) {
    // Six points above the cut-off at 10..15: too short for a run of 7, enough for 5.
    const ResidueCurve six = curveAbove(4, 20, {10, 11, 12, 13, 14, 15});
    const std::vector<bool> none = MarkRuns(six, 0, 7, 26);
    EXPECT_EQ(std::count(none.begin(), none.end(), true), 0);
    const std::vector<bool> five = MarkRuns(six, 0, 5, 26);
    for (int r = 1; r <= 26; ++r) EXPECT_EQ(five[static_cast<size_t>(r)], r >= 10 && r <= 15) << r;
    // The last point (residue length - 3) counts too, alone with run 1 and closing a run.
    EXPECT_TRUE(MarkRuns(curveAbove(4, 20, {23}), 0, 1, 26)[23]);
    const std::vector<bool> tail = MarkRuns(curveAbove(4, 20, {21, 22, 23}), 0, 3, 26);
    EXPECT_TRUE(tail[21] && tail[22] && tail[23]);
    // A point equal to the cut-off does not count.
    EXPECT_FALSE(MarkRuns(curveAbove(4, 3, {5}), 1.0, 1, 9)[5]);
}

TEST(AntigenicSites, EveryEnabledPredictionMustAgree) {
    // Hydrophilic K stretch in a hydrophobic protein: hydrophilicity marks the middle.
    const std::string residues = std::string(10, 'L') + std::string(12, 'K') + std::string(10, 'L');
    AntigenicSettings settings;
    settings.enabled = {false, true, false};
    settings.runs = {7, 1, 3};
    AntigenicPrediction p = PredictAntigenicSites(residues, settings);
    ASSERT_EQ(p.sites.size(), 1u);
    // A window of 3 K and 4 L already averages above 0: 10..23.
    EXPECT_EQ(p.sites[0], (std::pair<int, int>{10, 23}));
    // Antigenicity as well: K is poorly antigenic, so only windows of 3 to 5 K agree (the cut-off is automatic).
    settings.enabled = {true, true, false};
    p = PredictAntigenicSites(residues, settings);
    EXPECT_EQ(p.mask, 2 | 4);
    EXPECT_EQ(p.sites, (std::vector<std::pair<int, int>>{{10, 12}, {21, 23}}));
    EXPECT_NEAR(p.cutoffs[0], 0, 1e-12);   // mean antigenicity above 1
    // Seven residues or none enabled: nothing.
    EXPECT_TRUE(PredictAntigenicSites("KKKKKKK", settings).curves[0].values.empty());
    EXPECT_EQ(PredictAntigenicSites(residues, AntigenicSettings{}).mask, 0);
}

TEST(AntigenicSites, ASiteReachingTheLastPointOfTheCurve) {
    // Antigenic tail: the last window (centred on length - 3) lies above the cut-off.
    const std::string residues = std::string(20, 'K') + std::string(8, 'V');
    AntigenicSettings settings;
    settings.enabled = {true, false, false};
    settings.runs = {1, 5, 3};
    const AntigenicPrediction p = PredictAntigenicSites(residues, settings);
    ASSERT_FALSE(p.sites.empty());
    EXPECT_EQ(p.sites.back().second, 25);
}

AntigenicPrediction selectedRuns(int length, std::vector<std::pair<int, int>> runs) {
    AntigenicPrediction p;
    p.marks.assign(static_cast<size_t>(length) + 1, 0);
    p.mask = 2;
    p.sites = std::move(runs);
    for (auto [first, last] : p.sites)
        for (int r = first; r <= last; ++r) p.marks[static_cast<size_t>(r)] = 2;
    return p;
}

TEST(PeptideExtraction, EveryRunFromItsFirstResidueToItsLast) {
    // Runs 4..13 and 15..24 split by residue 14, the second ending at the protein's end.
    const std::string residues(24, 'A');
    const AntigenicPrediction p = selectedRuns(24, {{4, 13}, {15, 24}});
    EXPECT_EQ(ExtractPeptides(residues, p, 10, 12, {}), (std::vector<std::pair<int, int>>{{4, 13}, {15, 24}}));
    EXPECT_EQ(ExtractPeptides(residues, p, 9, 10, {}),
              (std::vector<std::pair<int, int>>{{4, 12}, {4, 13}, {5, 13}, {15, 23}, {15, 24}, {16, 24}}));
    EXPECT_TRUE(ExtractPeptides(residues, p, 11, 12, {}).empty());
}

TEST(PeptideExtraction, CouplingLimits) {
    struct Case { std::string peptide; CouplingLimits limits; bool kept; };
    const std::vector<Case> cases = {
        {"AAAAAAAK", {}, true},
        {"AAAAAAAK", {.nTerminal = true}, false},
        {"AAAAAAAA", {.nTerminal = true}, true},
        {"AAAAAAAE", {.cTerminal = true}, false},
        {"AAAAAAAD", {.cTerminal = true}, false},
        {"AAAAAAKK", {.lys = true}, false},
        {"AAAAAAAK", {.lys = true}, true},
        {"AAAAAACC", {.cys = true}, false},
        {"AAAAAAAC", {.cys = true}, true},
        {"AAAAAADE", {.acid = true}, false},
        {"AAAAAAAD", {.acid = true}, true},
        // One checked limit that holds is enough.
        {"AAAAAADE", {.nTerminal = true, .acid = true}, true},
        {"AAAAAKDE", {.nTerminal = true, .acid = true}, false},
    };
    for (const Case& c : cases) {
        const AntigenicPrediction p = selectedRuns(8, {{1, 8}});
        EXPECT_EQ(ExtractPeptides(c.peptide, p, 8, 8, c.limits).size(), c.kept ? 1u : 0u) << c.peptide;
    }
}

TEST(SiteRows, ColumnsFlanksSortingAndTones) {
    const std::string residues = "MWKDECCHNQRSTVVLL";
    AntigenicPrediction p;
    p.curves[0] = ResidueCurve{4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
    SiteRow row = MakeSiteRow(residues, p, 3, 9, true, 1);
    EXPECT_EQ(row.sequence, "MW. KDECCHN .QR");
    EXPECT_EQ(SiteCellText(row, SiteColumn::Range), "3 - 9");
    EXPECT_EQ(row.length(), 7);
    EXPECT_EQ(SiteCellText(row, SiteColumn::NTerm), "No");
    EXPECT_EQ(SiteCellText(row, SiteColumn::CTerm), "No");
    EXPECT_EQ(row.lys, 1);
    EXPECT_EQ(row.cys, 2);
    EXPECT_EQ(row.acids, 2);
    // The A-score averages the curve at the residues it covers (4..9); hydrophilicity was off.
    EXPECT_DOUBLE_EQ(row.aScore, 3.5);
    EXPECT_EQ(row.hScore, 0);
    EXPECT_EQ(row.sScore, "NCH");
    EXPECT_EQ(SiteCellTone(row, SiteColumn::Lys), CellTone::Good);
    EXPECT_EQ(SiteCellTone(row, SiteColumn::Cys), CellTone::Plain);
    EXPECT_EQ(SiteCellTone(row, SiteColumn::NTerm), CellTone::Bad);
    // Flanks at the ends take what there is.
    EXPECT_EQ(MakeSiteRow(residues, p, 1, 2, true, 2).sequence, ". MW .KD");
    EXPECT_EQ(MakeSiteRow(residues, p, 16, 17, true, 3).sequence, "VV. LL .");

    std::vector<SiteRow> rows = {MakeSiteRow(residues, p, 10, 12, false, 1), MakeSiteRow(residues, p, 2, 8, false, 2),
                                 MakeSiteRow(residues, p, 13, 17, false, 3)};
    SortSiteRows(rows, SiteColumn::AScore);   // best first
    EXPECT_EQ(rows[0].number, 3);
    EXPECT_EQ(rows[2].number, 2);
    SortSiteRows(rows, SiteColumn::Range);   // by the first residue, ascending
    EXPECT_EQ(rows[0].first, 2);
    SortSiteRows(rows, SiteColumn::CTerm);   // "Yes" first
    EXPECT_TRUE(rows[0].cTerminal);
    EXPECT_FALSE(rows[2].cTerminal);
    SortSiteRows(rows, SiteColumn::Length);
    EXPECT_EQ(rows[0].length(), 3);
}

TEST(HelicalWheel, GeometryRingsAndShift) {
    const std::string residues(400, 'A');
    const std::vector<WheelPoint> points = WheelPoints(residues, {1, 19});
    ASSERT_EQ(points.size(), 19u);
    EXPECT_EQ(points[0].angle, 0);
    EXPECT_NEAR(points[0].y, -90, 1e-12);   // the first residue straight up
    EXPECT_EQ(points[1].angle, 100);
    EXPECT_LT(points[1].x, 0);               // drawn towards the left: the mirror image of the clockwise view
    EXPECT_EQ(points[17].ring, 0);
    EXPECT_EQ(points[18].ring, 1);
    EXPECT_EQ(points[18].radius, 115);
    EXPECT_EQ(points[18].angle, 0);
    EXPECT_EQ(WheelOuterRadius(400), 640);
    EXPECT_EQ(WheelOuterRadius(18), 90);
    // Reversed ends are swapped and limited to the sequence.
    EXPECT_EQ(WheelPoints("ACDEFGHIK", {12, 7}).front().position, 7);
    EXPECT_EQ(WheelPoints("ACDEFGHIK", {12, 7}).size(), 3u);
    // Shifting stops at either end of the sequence.
    EXPECT_EQ(WheelStretch({1, 8}).shiftedDown().first, 1);
    EXPECT_EQ(WheelStretch({2, 9}).shiftedDown().first, 1);
    EXPECT_EQ(WheelStretch({2, 9}).shiftedUp(9).last, 9);
    EXPECT_EQ(WheelStretch({2, 9}).shiftedUp(10).last, 10);
}

TEST(HelicalWheel, ColourFilesKeepWhatIsNoColour) {
    WheelColours colours = DefaultWheelColours();
    EXPECT_EQ(colours[static_cast<size_t>(StructureResidueIndex('K'))], 0xFF0000u);
    EXPECT_EQ(colours[static_cast<size_t>(StructureResidueIndex('A'))], 0xFF00FFu);
    EXPECT_EQ(colours[0], 0u);
    colours[3] = 12345;
    EXPECT_EQ(ReadWheelColours(WriteWheelColours(colours), DefaultWheelColours()), colours);
    // Line 1 too large for a colour, line 2 negative, line 3 not a number, line 4 taken; the rest missing.
    const WheelColours read = ReadWheelColours("16777216\n-5\nblue\n 255 \r\n", DefaultWheelColours());
    for (size_t i = 1; i <= 3; ++i) EXPECT_EQ(read[i], DefaultWheelColours()[i]) << i;
    EXPECT_EQ(read[4], 255u);
    EXPECT_EQ(ReadWheelColours("16777215", colours)[1], 0xFFFFFFu);
}

}  // namespace
}  // namespace korva
