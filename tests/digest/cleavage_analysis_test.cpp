// The cleavage analysis: slots that take part, bins and extremes, the map's levels and limits, the counters,
// the report and sequence lines, the coverage file and the printed reports.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/chains.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "digest/cleavage_analysis.h"
#include "digest/retention_model.h"
#include "tests/recording_print_device.h"

namespace korva {
namespace {

const MassTable& table() {
    // Static, so every test shares one default table and the pointer kept in the environment stays
    // valid.
    static const MassTable t = defaultMassTable();
    return t;
}

DigestEnvironment environment() {
    DigestEnvironment e;
    e.table = &table();
    // Static for the same reason: e.retention points at it after environment() returns.
    static const RetentionModel model = DefaultRetentionModel();
    e.retention = &model;
    return e;
}

// Name defaults to P1. The coverage file test passes another so it can see the name in the file's
// header.
std::unique_ptr<SequenceRecord> recordOf(std::string_view residues, std::string_view name = "P1") {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table().terminals);
    SetResidues(*record, residues);
    AssignChains(*record, false);
    record->name = name;
    return record;
}

// Slots 4 and 6 to 8 stay empty. The tests expect slot 1 drawn in 0x0000FF and slot 2 in 0xFF0000.
EnzymeList enzymes() {
    EnzymeList list;
    list.setSlot(1, "Trypsin", "/K/R-\\P");
    list.setSlot(2, "Nowhere", "/N-");   // the test protein has no N
    list.setSlot(3, "Broken", "--");
    list.setSlot(5, "Asp-N", "-/D");
    list.setSlot(9, "Ninth", "/A-");   // never part of the analysis
    return list;
}

// 65 residues, which is the length the uncovered text and the printed end number of 65 rely on.
constexpr std::string_view kProtein = "MKWVTFISLLLLFSSAYSRGVFRRDTHKSEIAHRFKDLGEEHFKGLVLIAFSQYLQQCPFDEHVK";

TEST(CleavageAnalysis, BinsTakeTheTruncatedMassAndTheLastTakesEverythingAbove) {
    const std::vector<std::pair<double, int>> cases = {
        {0.0, 0}, {499.999, 0}, {500.0, 1}, {999.9, 1}, {3499.99, 6}, {3500.0, 7}, {1e6, 7}, {NAN, 0}};
    for (const auto& [mass, bin] : cases) EXPECT_EQ(AnalysisBin(mass), bin) << mass;
}

TEST(CleavageAnalysis, OnlyUsableSlotsOneToEightTakePart) {
    CleavageAnalysis analysis(enzymes(), environment());
    EXPECT_TRUE(analysis.usable(1));
    EXPECT_TRUE(analysis.usable(2));
    // "--" is a rejected specificity, so slot 3 is never usable.
    EXPECT_FALSE(analysis.usable(3));   // rejected
    EXPECT_FALSE(analysis.usable(4));   // empty
    EXPECT_FALSE(analysis.usable(9));
    auto record = recordOf(kProtein);
    // Mask 0x1FF sets slots 1 to 9, yet only one series per slot 1 to 8 comes back, in slot order.
    // series[3] is the empty slot 4, with all bars at zero.
    const std::vector<AnalysisSeries> series = analysis.chartSeries(*record, 0x1FF);
    ASSERT_EQ(series.size(), 8u);
    EXPECT_EQ(series.back().slot, 8);
    EXPECT_EQ(series[0].colour, 0x0000FF);
    EXPECT_EQ(series[1].colour, 0xFF0000);
    int empty = 0;
    for (int b : series[3].bars) empty += b;
    EXPECT_EQ(empty, 0);
}

TEST(CleavageAnalysis, StatisticsCountPeptidesSinglesAndExtremesAndMarkCuts) {
    CleavageAnalysis analysis(enzymes(), environment());
    auto record = recordOf(kProtein);
    const SlotDigest d = analysis.digest(*record, 1);
    // Cuts after K2 R19 R23 R24 K28 R34 K36 K44, and the end.
    EXPECT_EQ(d.statistics.peptides, 9);
    // Trypsin cuts after R23 and again after R24, so R24 alone is a one-residue peptide.
    EXPECT_EQ(d.statistics.singles, 1);   // R24
    int sum = 0;
    for (int b : d.statistics.bins) sum += b;
    EXPECT_EQ(sum, 9);
    // That single R is also the lightest peptide, weighed as a free amino acid.
    EXPECT_NEAR(d.statistics.minMass, 174.2, 0.1);   // R as a free amino acid
    EXPECT_GT(d.statistics.maxMass, 2000);
    std::vector<int> cuts;
    for (size_t i = 0; i < d.cutMarks.size(); ++i)
        if (d.cutMarks[i]) cuts.push_back(static_cast<int>(i) + 1);
    // cutMarks[i] marks residue i+1. The last residue is marked as the end even though no cleavage
    // happens there.
    EXPECT_EQ(cuts, (std::vector<int>{2, 19, 23, 24, 28, 34, 36, 44, static_cast<int>(kProtein.size())}));
    // The record keeps the sites of the digest made last.
    EXPECT_EQ(CleavageSites(*record).size(), 9u);
    analysis.digest(*record, 2);
    // Slot 2 finds no N, so the only site left is the end of the protein.
    EXPECT_EQ(CleavageSites(*record).size(), 1u);
}

TEST(CleavageAnalysis, ReportLinesAndTheirStyles) {
    CleavageAnalysis analysis(enzymes(), environment());
    auto record = recordOf(kProtein);
    const std::vector<AnalysisReportLine> lines =
        SingleCleavageReport(analysis.enzyme(2), analysis.digest(*record, 2).statistics);
    // The ten lines are a red enzyme header, the plain peptide count, the double-site count and a
    // blue line, then a fixed blue axis, three rows of bin counts, the mass range and a blank
    // line.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0].text, "Enzyme: Nowhere    [Parameters: /N-]");
    EXPECT_EQ(lines[0].style, ReportLineStyle::Red);
    EXPECT_EQ(lines[1].text, "Total number of peptides: 1");   // cuts nowhere: one fragment
    EXPECT_EQ(lines[1].style, ReportLineStyle::Plain);
    EXPECT_EQ(lines[2].text, "Double cleavage sites: 0");
    EXPECT_EQ(lines[3].style, ReportLineStyle::Blue);
    EXPECT_EQ(lines[4].shown(), "0   500  1000  1500  2000");
    EXPECT_EQ(lines[4].style, ReportLineStyle::FixedBlue);
    EXPECT_EQ(lines[5].text, "|  0     0     0     0 ");
    // The uncut protein weighs well over 3500 Da, so its one peptide is the count in the last bin,
    // at the end of this row.
    EXPECT_EQ(lines[7].text, "|  0     0     0     1 ");
    EXPECT_TRUE(lines[8].text.starts_with("Mass range:")) << lines[8].text;
    EXPECT_EQ(lines[8].text.substr(lines[8].text.size() - 3), " Da");
    EXPECT_EQ(lines[9].text, "");
}

TEST(CleavageAnalysis, SequenceLinesOfFiftyWithTheirEnds) {
    const std::string residues(120, 'A');
    const std::vector<std::string> lines = AnalysisSequenceLines(residues);
    ASSERT_EQ(lines.size(), 3u);
    // Each line holds 50 residues, followed by the number of its last residue right-aligned in
    // five columns.
    EXPECT_EQ(lines[0], std::string(50, 'A') + "   50");
    EXPECT_EQ(lines[2], std::string(20, 'A') + "  120");
    EXPECT_TRUE(AnalysisSequenceLines("").empty());
    // A dot follows every tenth residue.
    EXPECT_EQ(SpacedResidues("ABCDEFGHIJKLMNOPQRSTU"), "ABCDEFGHIJ.KLMNOPQRST.U");
}

TEST(CleavageAnalysis, MapLevelsFilterByLimitsAndCount) {
    CleavageAnalysis analysis(enzymes(), environment());
    auto record = recordOf(kProtein);
    tCovSeq map(*record);
    std::vector<std::string> errors;
    // Map levels follow slots: level 0 is slot 1, level 1 is slot 2 and level 2 is the rejected
    // slot 3. The rejected slot leaves its level empty and adds one error.
    analysis.buildMap(*record, map, &errors);
    EXPECT_EQ(map.level(0).title, "Trypsin digest");
    EXPECT_EQ(map.level(0).elements.size(), 9u);
    EXPECT_EQ(map.level(0).colour, 0x0000FF);
    EXPECT_TRUE(map.level(1).elements.empty());   // cuts nowhere
    EXPECT_TRUE(map.level(2).elements.empty());   // rejected
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("Error in cleavage definition!"));
    const int length = static_cast<int>(kProtein.size());

    AnalysisLimits all;
    all.noLimits = true;
    // Bit n of the mask picks level n. With no limits, trypsin's nine peptides cover all 65
    // residues exactly once.
    AnalysisCounters c = analysis.applyLimits(map, 0x1, all);
    EXPECT_EQ(c.uncovered, 0);
    EXPECT_EQ(c.single, length);

    AnalysisLimits equal;
    // Low and high bounds of 1000 leave no mass inside, so every residue is uncovered and the
    // level shows nothing.
    equal.lowMass = equal.highMass = 1000;
    c = analysis.applyLimits(map, 0x1, equal);
    EXPECT_EQ(c.uncovered, length);
    EXPECT_FALSE(map.level(0).hasShown());

    // Default window 500..5000: the single R and the short peptides drop out.
    c = analysis.applyLimits(map, 0x1, AnalysisLimits{});
    EXPECT_GT(c.uncovered, 0);
    // With a single level, every residue is either uncovered or covered once.
    EXPECT_EQ(c.uncovered + c.single, length);

    // Two levels over the same residues: nothing is single any more where both cover it.
    c = analysis.applyLimits(map, 0x11, all);   // trypsin and Asp-N
    EXPECT_LT(c.single, length);

    c = analysis.applyLimits(map, 0, all);
    EXPECT_EQ(c.uncovered, length);
    EXPECT_EQ(c.single, 0);
    // Uncovered text is the count in three columns, then the percentage of the length.
    EXPECT_EQ(c.uncoveredText(), " 65 100.0%");
}

TEST(CleavageAnalysis, ALevelTakesAWholeFrequentDigestOfALongProtein) {
    EnzymeList list;
    list.setSlot(1, "Every A", "/A-");
    CleavageAnalysis analysis(list, environment());
    auto record = recordOf(std::string(1500, 'A') + "GGGGG");
    tCovSeq map(*record);
    analysis.buildMap(*record, map);
    // A cut after every A gives 1500 one-residue peptides plus the closing GGGGG, and the level
    // keeps all 1501.
    EXPECT_EQ(map.level(0).elements.size(), 1501u);
    AnalysisLimits all;
    all.noLimits = true;
    EXPECT_EQ(analysis.applyLimits(map, 1, all).uncovered, 0);
}

TEST(CleavageAnalysis, LimitsAreReadRoundedSwappedAndUnknownRetentionPasses) {
    // The field is trimmed and rounded, so 499.6 gives 500 and -3.4 gives -3. Empty or non-numeric
    // text gives the default.
    EXPECT_EQ(ReadLimitField(" 499.6 ", 500), 500);
    EXPECT_EQ(ReadLimitField("abc", 5000), 5000);
    EXPECT_EQ(ReadLimitField("", 7), 7);
    EXPECT_EQ(ReadLimitField("-3.4", 0), -3);
    AnalysisLimits l{.lowMass = 4000, .highMass = 600, .lowRetention = 80, .highRetention = 10};
    l.normalise();
    EXPECT_EQ(l.lowMass, 600);
    EXPECT_EQ(l.highMass, 4000);
    EXPECT_EQ(l.lowRetention, 10);
    EXPECT_EQ(l.highRetention, 80);
    const AnalysisLimits d;
    // The third argument says whether the retention is known. An unknown retention passes, while a
    // known 0 fails on the open lower bound. The lower mass bound is open too: 500 fails and
    // 500.01 passes.
    EXPECT_TRUE(d.passes(1000, 0, false));
    EXPECT_FALSE(d.passes(1000, 0, true));
    EXPECT_FALSE(d.passes(500, 50, true));
    EXPECT_TRUE(d.passes(500.01, 50, true));

    // A peptide past the retention model's reach is shown inside the mass window.
    EnzymeList list;
    list.setSlot(1, "After W", "/W-");
    CleavageAnalysis analysis(list, environment());
    auto record = recordOf(std::string(20, 'G') + "W" + std::string(450, 'G'));
    tCovSeq map(*record);
    analysis.buildMap(*record, map);
    ASSERT_EQ(map.level(0).elements.size(), 2u);
    // The second peptide, 450 G long, is beyond the model's reach, so its retention is not known.
    // The index is level 0, element 1.
    EXPECT_FALSE(analysis.retentionKnown()[0][1]);
    AnalysisLimits wide{.lowMass = 0, .highMass = 100000};
    // Kept by the mass window alone, so nothing is left uncovered.
    EXPECT_EQ(analysis.applyLimits(map, 1, wide).uncovered, 0);
}

TEST(CleavageAnalysis, AnEmptySequenceCountsNothing) {
    CleavageAnalysis analysis(enzymes(), environment());
    auto record = recordOf("");
    tCovSeq map(*record);
    analysis.buildMap(*record, map);
    const AnalysisCounters c = analysis.applyLimits(map, 0xFF, AnalysisLimits{});
    EXPECT_EQ(c.uncovered, 0);
    EXPECT_EQ(c.single, 0);
    // Zero residues give 0.0% rather than a division by zero.
    EXPECT_EQ(c.uncoveredText(), "  0   0.0%");
    EXPECT_EQ(analysis.digest(*record, 1).statistics.peptides, 0);
}

TEST(CleavageAnalysis, ARejectedSpecificityIsToldOncePerSlot) {
    CleavageAnalysis analysis(enzymes(), environment());
    auto record = recordOf(kProtein);
    const SlotDigest d = analysis.digest(*record, 3);
    EXPECT_FALSE(d.usable);
    EXPECT_FALSE(analysis.firstError(d).empty());
    // A repeated digest of the same rejected slot returns an empty error, and a usable slot has
    // none.
    EXPECT_TRUE(analysis.firstError(analysis.digest(*record, 3)).empty());
    EXPECT_TRUE(analysis.firstError(analysis.digest(*record, 1)).empty());   // no error at all
}

TEST(CleavageAnalysis, CoverageFileHoldsTheWholeDigestOfTickedSlotsAndReadsBack) {
    CleavageAnalysis analysis(enzymes(), environment());
    auto record = recordOf(kProtein, "Albumin");
    // Mask 0x3 writes slots 1 and 2. The header lines are the title, the record's name and its
    // residues, ended by CRLF.
    const std::string text = analysis.coverageFile(*record, 0x3);
    EXPECT_TRUE(text.starts_with("COVERAGE MAP\r\nAlbumin\r\n" + std::string(kProtein) + "\r\n")) << text;
    tCovSeq map;
    const CoverageReadResult read = map.read(text, true);
    EXPECT_TRUE(read.recognized);
    EXPECT_EQ(read.levelsRead, 2);
    // Read back, the title is the bare enzyme name rather than the map's "Trypsin digest".
    EXPECT_EQ(map.level(0).title, "Trypsin");
    EXPECT_EQ(map.level(0).kind, "Digest");
    EXPECT_EQ(map.level(0).colour, 0x0000FF);
    EXPECT_EQ(map.level(0).elements.size(), 9u);
    EXPECT_EQ(map.level(1).elements.size(), 1u);   // one fragment is still written
    EXPECT_EQ(map.level(0).elements[1].first, 3);
    // Elements use 1-based first and last residues: after the cut at K2 the second peptide runs
    // from 3 to 19.
    EXPECT_EQ(map.level(0).elements[1].last, 19);
}

TEST(CleavageAnalysis, PrintedReportsPlaceTextsAndBoldCuts) {
    CleavageAnalysis analysis(enzymes(), environment());
    auto record = recordOf(kProtein);
    test::RecordingPrintDevice device(300, 2400, 3300);
    PrintPage page;
    StartPrintPage(device, page);

    CoveragePrintHeading heading;
    heading.slotNumbers = {1, 5};
    heading.enzymes = {{"Trypsin", 0x0000FF}, {"Asp-N", 0xFFBF00}};
    heading.counters = {3, 10, 65};
    PrintCoverageHeading(page, heading, 9, "Courier");
    std::vector<std::string> texts;
    for (const auto& t : device.texts) texts.push_back(t.text);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(device.texts[0].y, device.texts[1].y);
    // The second enzyme name sits on the same line, pageWidth()/9*4 to the right of the first.
    EXPECT_EQ(device.texts[1].x - device.texts[0].x, device.pageWidth() / 9 * 4);
    // 3 of 65 is 4.6% and 10 of 65 is 15.4%.
    EXPECT_EQ(texts[2], "No coverage: 3 [ 4.6%];   Single coverage: 10 [15.4%]");
    EXPECT_EQ(texts[3], "Range limits:  500 < mass < 5000  -   0 < HPLC < 100");

    device.texts.clear();
    const SlotDigest d = analysis.digest(*record, 1);
    const PrintedCleavageReport report{SingleCleavageReport(analysis.enzyme(1), d.statistics),
                                       std::string(record->sequence()), d.cutMarks};
    PrintCleavageReports(page, std::span(&report, 1), "Courier", "Arial");
    int bold = 0;
    int ends = 0;
    for (const auto& t : device.texts) {
        if (t.text.size() == 1 && t.style == PrintFontStyle::Bold) ++bold;
        if (t.text == "  50" || t.text == "  65") ++ends;
    }
    // Nine bold single letters are trypsin's nine cut marks, the protein's end included.
    EXPECT_EQ(bold, 9);
    // The 65 residues print as two sequence lines, ending at 50 and 65.
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(device.texts.front().text, "Enzyme: Trypsin    [Parameters: /K/R-\\P]");
}

}  // namespace
}  // namespace korva
