// Titration curves and what the charge windows make of them: the curve's ends and midpoints, chains, the zero
// crossing against the pI solver, the table, the ranges, the colour cycle and the legend.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "core/sequence_mass.h"
#include "graphs/charge_curve.h"

namespace korva {
namespace {

std::unique_ptr<SequenceRecord> makeRecord(const MassTable& table, std::string_view residues) {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table.terminals);
    SetResidues(*record, residues);
    AssignChains(*record, false);
    return record;
}

constexpr std::string_view kInsulinA = "GIVEQCCTSICSLYQLENYCN";
constexpr std::string_view kInsulinB = "FVNQHLCGSHLVEALYLVCGERGFFYTPKT";

class ChargeCurveTest : public ::testing::Test {
protected:
    MassTable table = defaultMassTable();
    ChargeCurvePair curves(std::string_view residues, int set = kStandardPkSet) {
        auto record = makeRecord(table, residues);
        std::optional<ChargeCurvePair> pair = ComputeChargeCurves(table, *record, 1, record->length, set);
        EXPECT_TRUE(pair.has_value()) << residues;
        return pair.value_or(ChargeCurvePair{});
    }
};

TEST_F(ChargeCurveTest, TerminiAloneRunFromPlusOneToMinusOneAndAGroupIsHalfChargedAtItsPK) {
    // No ionisable side chain: both termini fully charged at either end of the scale.
    const ChargeCurvePair plain = curves("GAGSL");
    EXPECT_EQ(plain.reduced[0], 100);
    EXPECT_EQ(plain.reduced[140], -100);
    EXPECT_EQ(plain.reduced, plain.oxidised);

    for (int sign : {+1, -1}) {
        IonisableGroups group;
        group.add(7.0, sign, 3);
        const ChargeCurve curve = ChargeCurveOf(group);
        EXPECT_EQ(curve[70], sign * 150);
        EXPECT_EQ(curve[0], sign > 0 ? 300 : 0);
        EXPECT_EQ(curve[140], sign > 0 ? 0 : -300);
        for (int k = 1; k <= 140; ++k) EXPECT_LE(curve[k], curve[k - 1]) << k;   // never rises with pH
    }
}

TEST_F(ChargeCurveTest, UserSetStartsWithEveryBasicGroupProtonated) {
    // The mass file's own pK values and signs: K, H, R basic, D and E acidic, and a strong acid on W.
    auto set = [this](char code, double pK, int sign) {
        MassEntry& entry = table.entries[table.lookup[static_cast<uint8_t>(code)]];
        entry.pK = pK;
        entry.chargeSign = sign;
    };
    set('K', 10.0, +1);
    set('H', 6.5, +1);
    set('R', 12.0, +1);
    set('D', 4.0, -1);
    set('E', 4.4, -1);
    set('W', 1.0, -1);
    // Four basic side chains and the N-terminus; the acids (but W) are still uncharged at pH 0.
    const ChargeCurvePair plain = curves("MKHRAKDEG", kUserPkSet);
    EXPECT_EQ(plain.oxidised[0], 500);
    EXPECT_EQ(plain.reduced, plain.oxidised);
    // A side chain of pK 1.0 is a tenth deprotonated at pH 0.
    const ChargeCurvePair acid = curves("MKHRAKDEGW", kUserPkSet);
    EXPECT_EQ(acid.oxidised[0], 491);
}

TEST_F(ChargeCurveTest, CysteinesTitrateOnlyOnTheReducedCurve) {
    const ChargeCurvePair pair = curves("ACCGCA");
    EXPECT_EQ(pair.reduced[0], pair.oxidised[0]);
    // Three thiols of pK 8.3 are fully deprotonated at pH 14.
    EXPECT_EQ(pair.reduced[140] - pair.oxidised[140], -300);
    EXPECT_LT(pair.reducedPI, pair.oxidisedPI);
}

TEST_F(ChargeCurveTest, InsulinAsTwoChainsHasOneMoreTerminalPairThanAsOne) {
    const std::string two = std::string(kInsulinA) + "-" + std::string(kInsulinB);
    const std::string one = std::string(kInsulinA) + std::string(kInsulinB);
    const ChargeCurvePair chains = curves(two);
    const ChargeCurvePair single = curves(one);
    // The added pair: an amine (pK of F, 9.2) and a carboxyl (pK of N, 2.1).
    IonisableGroups pair;
    pair.add(9.2, +1);
    pair.add(2.1, -1);
    const ChargeCurve extra = ChargeCurveOf(pair);
    for (int k = 0; k <= 140; ++k) EXPECT_NEAR(chains.reduced[k] - single.reduced[k], extra[k], 1) << k;
    EXPECT_NEAR(chains.reduced[0], single.reduced[0] + 100, 1);
    EXPECT_NEAR(chains.reduced[140], single.reduced[140] - 100, 1);

    // The start range counts the same groups: one more on each side.
    auto twoRecord = makeRecord(table, two);
    auto oneRecord = makeRecord(table, one);
    const ChargeRange twoRange = ProteinStartRange(table, *twoRecord, 1, twoRecord->length, kStandardPkSet);
    const ChargeRange oneRange = ProteinStartRange(table, *oneRecord, 1, oneRecord->length, kStandardPkSet);
    EXPECT_EQ(twoRange.low, oneRange.low - 100);
    EXPECT_EQ(twoRange.high, oneRange.high + 100);
}

TEST_F(ChargeCurveTest, EveryCurveCrossesZeroAtThePIOfTheSameGroups) {
    std::mt19937 random(39);
    const std::string letters = "DNTSEQPGAVCMILYFKHWRX";
    for (int trial = 0; trial < 200; ++trial) {
        std::string residues;
        const int length = 5 + static_cast<int>(random() % 300);
        for (int i = 0; i < length; ++i) {
            // A separator now and then, never first, last or doubled.
            if (i > 1 && i < length - 2 && random() % 60 == 0 && residues.back() != '-') residues += '-';
            residues += letters[random() % letters.size()];
        }
        auto record = makeRecord(table, residues);
        for (int set = 1; set <= 4; ++set) {
            const std::optional<ChargeCurvePair> pair = ComputeChargeCurves(table, *record, 1, record->length, set);
            ASSERT_TRUE(pair);
            for (bool titrateCys : {false, true}) {
                SCOPED_TRACE(residues + " set " + std::to_string(set) + (titrateCys ? " reduced" : " oxidised"));
                const ChargeCurve& curve = titrateCys ? pair->reduced : pair->oxidised;
                const double pI = IsoelectricPoint(table, *record, 1, record->length, set, titrateCys, false, 0, 0,
                                                   kSummaryPITolerance);
                ASSERT_GT(pI, 0);
                EXPECT_NEAR(titrateCys ? pair->reducedPI : pair->oxidisedPI, pI, 0.001);
                // Positive below the pI and negative above it; a rounded 0 may sit on either side.
                for (int k = 0; k <= 140; ++k) {
                    if (curve[k] > 0) {
                        EXPECT_LT(k / 10.0, pI + 0.01) << k;
                    } else if (curve[k] < 0) {
                        EXPECT_GT(k / 10.0, pI - 0.01) << k;
                    }
                }
            }
        }
    }
}

TEST_F(ChargeCurveTest, ChargedModificationsMoveTheCurve) {
    auto record = makeRecord(table, "AGSTLV");
    GroupSlot phosphate;
    phosphate.name = "acid";
    phosphate.position = 3;
    phosphate.chargePK = 1.5;
    phosphate.chargeSign = -1;
    const ChargeCurvePair before = *ComputeChargeCurves(table, *record, 1, 6, kStandardPkSet);
    ASSERT_GT(AddModification(*record, phosphate), 0);
    const ChargeCurvePair after = *ComputeChargeCurves(table, *record, 1, 6, kStandardPkSet);
    EXPECT_EQ(after.reduced[140], before.reduced[140] - 100);
    EXPECT_LT(after.oxidisedPI, before.oxidisedPI);
}

TEST_F(ChargeCurveTest, NoResidueNoCurve) {
    for (std::string_view residues : {"", "-", "---"}) {
        auto record = makeRecord(table, residues);
        EXPECT_FALSE(HasChargeCurve(*record, 1, record->length)) << residues;
        EXPECT_FALSE(ComputeChargeCurves(table, *record, 1, record->length, kStandardPkSet)) << residues;
    }
    auto record = makeRecord(table, "AK");
    EXPECT_FALSE(ComputeChargeCurves(table, *record, 3, 2, kStandardPkSet));
    EXPECT_TRUE(ComputeChargeCurves(table, *record, 2, 2, kStandardPkSet));
}

TEST_F(ChargeCurveTest, TableListsEveryStepWithTwoHeaderLines) {
    ChargeCurvePair pair;
    for (int k = 0; k <= 140; ++k) {
        pair.reduced[k] = 700 - 10 * k;
        pair.oxidised[k] = -k;
    }
    struct Case { int step; size_t lines; const char* third; };
    for (const Case& c : {Case{kChargeTableStepWhole, 15 + 2, " 1.0   6.00  -0.10"},
                          Case{kChargeTableStepHalf, 29 + 2, " 0.5   6.50  -0.05"},
                          Case{kChargeTableStepTenth, 141 + 2, " 0.1   6.90  -0.01"}}) {
        const std::vector<std::string> lines = ChargeTableLines(pair, c.step);
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines[0], "pH    Net charge");
        EXPECT_EQ(lines[1], "      red  -  ox");
        EXPECT_EQ(lines[2], " 0.0   7.00   0.00");
        EXPECT_EQ(lines[3], c.third);
        EXPECT_EQ(lines.back(), "14.0  -7.00  -1.40");
    }
    const std::string text = ChargeTableText(pair, kChargeTableStepWhole);
    EXPECT_EQ(text.substr(0, 18), "pH    Net charge\r\n");
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(ChargeTableStepFromText("0.1"), kChargeTableStepTenth);
    EXPECT_EQ(ChargeTableStepFromText("1"), kChargeTableStepWhole);
    EXPECT_FALSE(ChargeTableStepFromText("0.2"));
}

TEST_F(ChargeCurveTest, InfoAndCaptionTexts) {
    ChargeCurvePair pair = curves("ACCGCA");
    EXPECT_EQ(ChargeMouseText(7.04, -1.26), "pH= 7.0  Ch=-1.3");
    pair.reduced[70] = -123;
    pair.oxidised[70] = -45;
    EXPECT_EQ(ChargeAtPHText(pair, 7.04), "Charge at pH  7.0: -0.45 (Ox) -1.23 (Red)");
    EXPECT_EQ(ChargeCurvePoint(-3), 0);
    EXPECT_EQ(ChargeCurvePoint(99), 140);
    EXPECT_EQ(ChargeChartCaption("a name longer than twenty"), "Charge vs. pH -> a name longer than t");
    EXPECT_EQ(ChargeProteinCaption("insulin"), "Charge vs pH -> insulin");
    EXPECT_EQ(ChargePeptideCaption(12, "GAGK"), "Peptide #12 - GAGK");
    EXPECT_EQ(PeptideCheckText(3, 5.27, 10, 18), "3 [ 5.3] 10-18");
    EXPECT_EQ(PeptideLegendText(3, 10.0, 10, 18), "3 (10.0) 10-18");
}

TEST_F(ChargeCurveTest, RangesFollowTheCurve) {
    ChargeCurve curve{};
    for (int k = 0; k <= 140; ++k) curve[k] = 700 - 10 * k;   // +7.00 .. -7.00
    EXPECT_EQ(AutoscaleRange(curve).low, 700 - 1390);
    EXPECT_EQ(AutoscaleRange(curve).high, 690);
    // 1.05 x 6.90 = 7.245 either way, rounded to the even hundredth.
    EXPECT_EQ(FitHeightRange(curve).high, 724);
    EXPECT_EQ(FitHeightRange(curve).low, -724);
    ChargeCurve other{};
    other.fill(-900);
    const ChargeCurve* both[] = {&curve, &other};
    EXPECT_EQ(AutoscaleRange(both).low, -900);
    EXPECT_EQ(AutoscaleRange(both).high, 700);
    const ChartChargeRange chart = ChartAutoscaleRange(curve);
    EXPECT_DOUBLE_EQ(chart.low, -12.0);
    EXPECT_DOUBLE_EQ(chart.high, 12.0);
    // A Tyr- and Cys-rich protein: its start range holds the reduced curve at pH 14.
    auto record = makeRecord(table, "YYYYYYCCCCYYYYK");
    const ChargeRange start = ProteinStartRange(table, *record, 1, record->length, kStandardPkSet);
    const ChargeCurvePair pair = curves("YYYYYYCCCCYYYYK");
    EXPECT_LT(start.low, pair.reduced[140]);
    EXPECT_GT(start.high, pair.reduced[0]);
}

TEST_F(ChargeCurveTest, ColourAndStyleCycleAndLegendColumns) {
    struct Case { int k; uint32_t rgb; CurveLine line; };
    for (const Case& c : {Case{1, 0x0000FF, CurveLine::Solid}, Case{5, 0xFF00FF, CurveLine::Solid},
                          Case{6, 0x808080, CurveLine::Dash}, Case{14, 0xFF0000, CurveLine::Dot},
                          Case{18, 0x808080, CurveLine::DashDot}, Case{24, 0x808080, CurveLine::Solid}}) {
        EXPECT_EQ(PeptideCurveStyle(c.k).rgb, c.rgb) << c.k;
        EXPECT_EQ(PeptideCurveStyle(c.k).line, c.line) << c.k;
    }
    // Each channel on its own: no bits of one reach the next.
    EXPECT_EQ(DarkenedColour(0xFF8040), 0xBF6030u);
    EXPECT_EQ(DarkenedColour(0x010101), 0x000000u);
    EXPECT_EQ(ChartPairColourIndex(0), 7);
    EXPECT_EQ(ChartPairColourIndex(3), 10);
    EXPECT_EQ(ChartPairColourIndex(4), 12);
    EXPECT_EQ(PeptideLegendCell(14).column, 0);
    EXPECT_EQ(PeptideLegendCell(14).row, 14);
    EXPECT_EQ(PeptideLegendCell(15).column, 1);
    EXPECT_EQ(PeptideLegendCell(15).row, 0);
}

}  // namespace
}  // namespace korva
