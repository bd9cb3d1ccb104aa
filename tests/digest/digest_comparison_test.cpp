// Several digests compared: letters and colours, the scatter by digest and by count, its limit, the click and
// copy texts, the identical and different tables and their sort by mass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "digest/digest_comparison.h"

namespace korva {
namespace {

// The average mass is set 0.5 above the mono mass, so a result shows which of the two it used.
// Every value expected in these tests is the mono mass.
PeptideRecord peptide(int number, int start, int end, double mono, double retention = 10) {
    PeptideRecord p;
    p.number = number;
    p.start = start;
    p.end = end;
    p.mass[kMonoMass] = mono;
    p.mass[kAverageMass] = mono + 0.5;
    p.retention = retention;
    return p;
}

ComparedDigest digest(std::string name, std::string enzyme, std::string residues, std::vector<PeptideRecord> peptides) {
    return {std::move(name), std::move(enzyme), std::move(residues), std::move(peptides)};
}

TEST(DigestComparison, LettersNamesAndPalette) {
    EXPECT_EQ(DigestLetter(0), 'A');
    EXPECT_EQ(DigestLetter(25), 'Z');
    // The name is cut to 40 characters before " -> " and the enzyme are appended.
    EXPECT_EQ(DigestDisplayName(digest(std::string(50, 'n'), "Trypsin", "", {})), std::string(40, 'n') + " -> Trypsin");
    // Digest n (from 1) takes palette entry (n + 1) mod 14.
    EXPECT_EQ(ComparedDigestColour(0), (DigestRgb{0, 0, 255}));
    EXPECT_EQ(ComparedDigestColour(11), (DigestRgb{128, 128, 128}));
    EXPECT_EQ(ComparedDigestColour(12), (DigestRgb{255, 153, 0}));
    EXPECT_EQ(ComparedDigestColour(13), (DigestRgb{255, 0, 0}));
}

TEST(DigestComparison, AxesAndExpandedRanges) {
    EXPECT_STREQ(AxisInfoOf(AxisQuantity::Hplc).copyName, "HPLC index");
    EXPECT_DOUBLE_EQ(AxisRangeOf(AxisQuantity::Mass, true).high, 7500);
    EXPECT_DOUBLE_EQ(AxisRangeOf(AxisQuantity::Hydrophobicity, true).low, -1500);
    EXPECT_DOUBLE_EQ(AxisRangeOf(AxisQuantity::PI, false).high, 10);
    PeptideRecord p = peptide(1, 1, 2, 345.6, 7.5);
    p.pI = 5.5;
    p.hydrophobicity = -120;
    EXPECT_DOUBLE_EQ(AxisValue(p, AxisQuantity::Mass), 345.6);
    EXPECT_DOUBLE_EQ(AxisValue(p, AxisQuantity::Hplc), 7.5);
    EXPECT_DOUBLE_EQ(AxisValue(p, AxisQuantity::PI), 5.5);
    EXPECT_DOUBLE_EQ(AxisValue(p, AxisQuantity::Hydrophobicity), -120);
}

TEST(DigestComparison, ColourRampStepsAndStopsAtItsLimits) {
    const std::vector<DigestRgb> slow = ColourRamp(ColourChange::Slow);
    ASSERT_EQ(slow.size(), 29u);
    EXPECT_EQ(slow[0], (DigestRgb{0, 0, 255}));
    // Slow steps add 4 to red and take 8 from blue. Entry 28 is therefore red 28 × 4 = 112 and
    // blue 255 − 28 × 8 = 31.
    EXPECT_EQ(slow[1], (DigestRgb{4, 0, 247}));
    EXPECT_EQ(slow[28], (DigestRgb{112, 0, 31}));
    const std::vector<DigestRgb> fast = ColourRamp(ColourChange::Fast);
    // Blue drops by 24 while it can (255 - 10 x 24 = 15 stays), red rises by 12 up to 252.
    EXPECT_EQ(fast[10], (DigestRgb{120, 0, 15}));
    EXPECT_EQ(fast[28], (DigestRgb{252, 0, 15}));
    // A colour already at both limits stays as it is.
    EXPECT_EQ(StepColour({252, 0, 15}, ColourChange::Medium), (DigestRgb{252, 0, 15}));
}

TEST(DigestComparison, ByCountMergesEqualMassesOfTwoDigests) {
    const std::vector<ComparedDigest> digests = {
        digest("one", "Trypsin", "PEPTIDEK", {peptide(1, 1, 8, 900.0, 10.0), peptide(2, 1, 3, 300.0, 5.0)}),
        digest("two", "Lys-C", "PEPTIDEK", {peptide(1, 1, 8, 900.3, 10.05)}),
    };
    ScatterSettings settings;
    settings.byCount = true;
    // By count, peptides of different digests with close mono mass and retention merge into one
    // point: 900.0 at 10.0 and 900.3 at 10.05 here. A count of 2 takes ramp entry 1 as its colour,
    // and the label joins the digest letters.
    const Scatter scatter = BuildScatter(digests, settings);
    ASSERT_EQ(scatter.points.size(), 2u);
    const ScatterPoint& merged = scatter.points[0];
    EXPECT_EQ(merged.count, 2);
    EXPECT_EQ(merged.label, "AB");
    EXPECT_EQ(merged.colour, (DigestRgb{4, 0, 247}));
    // PlotLabel shows a count only for a merged point; a single peptide gets a blank. Only the
    // merged point is drawn as a square.
    EXPECT_EQ(PlotLabel(merged, true), "2");
    EXPECT_EQ(PlotLabel(scatter.points[1], true), " ");
    EXPECT_TRUE(DrawnAsSquare(merged, settings));
    EXPECT_FALSE(DrawnAsSquare(scatter.points[1], settings));
    EXPECT_EQ(ClickText(merged, digests, true), "AB  -  x: 900.0  y:  10.0  #AB");

    settings.byCount = false;
    // Without counting, every peptide is its own point, labelled with its digest letter and
    // peptide number and coloured by its digest. The click text ends with residues 1..3 of digest
    // A, "PEP".
    const Scatter own = BuildScatter(digests, settings);
    ASSERT_EQ(own.points.size(), 3u);
    EXPECT_EQ(own.points[2].label, "B  1");
    EXPECT_EQ(own.points[2].colour, ComparedDigestColour(1));
    EXPECT_FALSE(DrawnAsSquare(own.points[0], settings));
    EXPECT_EQ(ClickText(own.points[1], digests, false), "A  2  -  x: 300.0  y:   5.0  #PEP");
}

TEST(DigestComparison, LabelStopsGrowingAtTwelveLetters) {
    std::vector<ComparedDigest> digests;
    for (int d = 0; d < 15; ++d) digests.push_back(digest("s", "e", "KK", {peptide(1, 1, 1, 146.1)}));
    ScatterSettings settings;
    settings.byCount = true;
    // Fifteen digests with the same peptide merge into one point of count 15, but the label keeps
    // only the first twelve letters.
    const Scatter scatter = BuildScatter(digests, settings);
    ASSERT_EQ(scatter.points.size(), 1u);
    EXPECT_EQ(scatter.points[0].count, 15);
    EXPECT_EQ(scatter.points[0].label, "ABCDEFGHIJKL");
}

TEST(DigestComparison, PointsPastTheLimitAreCountedAndSaid) {
    std::vector<PeptideRecord> many;
    for (int k = 0; k < 5001; ++k) many.push_back(peptide(k + 1, 1, 1, 100.0 + k));
    const std::vector<ComparedDigest> digests = {digest("big", "e", "K", many), digest("small", "e", "K", {peptide(1, 1, 1, 50)})};
    // 5002 peptides meet the 5000-point limit. The two not plotted are counted in leftOut and
    // reported by ScatterInfo, and the table applies the same limit.
    const Scatter scatter = BuildScatter(digests, {});
    EXPECT_EQ(scatter.points.size(), 5000u);
    EXPECT_EQ(scatter.leftOut, 2);
    EXPECT_EQ(ScatterInfo(scatter), "5000 points; 2 peptides not plotted (at most 5000 points)");
    const ComparedTable table = BuildComparedTable(digests, false, 0.01);
    EXPECT_EQ(table.total, 5000);
    EXPECT_EQ(table.leftOut, 2);
}

TEST(DigestComparison, CopySortedTexts) {
    const std::vector<ComparedDigest> digests = {
        digest("one", "Trypsin", "PEPTIDEK", {peptide(1, 1, 8, 900.0, 30.0), peptide(2, 1, 3, 300.0, 40.0)}),
        digest("two", "Lys-C", "PEPTIDEK", {peptide(1, 1, 8, 500.0, 35.0)}),
    };
    const Scatter scatter = BuildScatter(digests, {});
    // X order lists peptides by mass (300, 500, 900) after the proteins and their letters. In the
    // count scatter with Y order, entries follow retention, so 30 comes before 35.
    EXPECT_EQ(CopySortedText(digests, scatter.points, false, CopyOrder::X),
              "Proteins:\r\n A  one -> Trypsin\r\n B  two -> Lys-C\r\nPeptides:\r\n"
              " A  2  300.00   40.00\r\n B  1  500.00   35.00\r\n A  1  900.00   30.00\r\n");
    ScatterSettings byCount;
    byCount.byCount = true;
    const Scatter counted = BuildScatter(digests, byCount);
    const std::string text = CopySortedText(digests, counted.points, true, CopyOrder::Y);
    EXPECT_NE(text.find("Peptides:\r\n            A # 1  900.00   30.00\r\n            B # 1  500.00   35.00\r\n"),
              std::string::npos)
        << text;
}

TEST(DigestComparison, IdenticalAndDifferentTables) {
    const std::vector<ComparedDigest> digests = {
        digest("one", "Trypsin", "PEPTIDEKAAR",
               {peptide(1, 1, 8, 900.004), peptide(2, 9, 11, 300.0), peptide(3, 1, 3, 900.0)}),
        digest("two", "Lys-C", "PEPTIDEKAAR", {peptide(1, 1, 8, 900.008), peptide(2, 9, 11, 400.0)}),
    };
    // With tolerance 0.01, A's 900.004 and 900.000 and B's 900.008 form one group: a header of
    // their letters, "AAB", then one line per member. The different table holds only the peptides
    // without a partner, 300 and 400.
    const ComparedTable identical = BuildComparedTable(digests, true, 0.01);
    ASSERT_EQ(identical.lines.size(), 4u);
    EXPECT_EQ(identical.lines[0].text, "AAB");
    EXPECT_EQ(identical.lines[1].text, "A    1-   8  900.004 PEPTIDEK");
    EXPECT_EQ(identical.lines[2].text, "A    1-   3  900.000 PEP");
    EXPECT_EQ(identical.lines[3].text, "B    1-   8  900.008 PEPTIDEK");
    const ComparedTable different = BuildComparedTable(digests, false, 0.01);
    ASSERT_EQ(different.lines.size(), 2u);
    EXPECT_EQ(different.lines[0].text, "A    9-  11  300.000 AAR");
    EXPECT_EQ(different.lines[1].text, "B    9-  11  400.000 AAR");
    EXPECT_EQ(ComparedTableText(different.lines), "A    9-  11  300.000 AAR\r\nB    9-  11  400.000 AAR\r\n");

    // One digest: only peptides of that digest sharing a mass.
    const ComparedTable single = BuildComparedTable({digests[0]}, true, 0.01);
    // A's two peptides near 900 form the one group: the header "AA" and two lines.
    ASSERT_EQ(single.lines.size(), 3u);
    EXPECT_EQ(single.lines[0].text, "AA");
}

TEST(DigestComparison, SortOrdersByMassEvenWhenResidueNumbersWidenTheLine) {
    std::vector<ComparedLine> lines = {
        {"A 10000-10010  900.000 X", 0, 0, 900.0}, {"AB", -1, -1, 0}, {"A    1-   2  300.000 Y", 0, 1, 300.0},
        {"B   12-  20 1200.500 Z", 1, 0, 1200.5},
    };
    // The order follows the mass field, whatever the width of the residue numbers in the text.
    SortComparedLines(lines);
    EXPECT_EQ(lines[0].mass, 300.0);
    EXPECT_EQ(lines[1].text, "AB");
    EXPECT_EQ(lines[2].mass, 900.0);
    EXPECT_EQ(lines[3].mass, 1200.5);
}

}  // namespace
}  // namespace korva
