/*
 * These tests turn hand-built search results into the display lines, report, copies and exports,
 * and compare the exact text. The Fixture gives a 16-residue tryptic protein, one oxidation
 * modification and two measured values, so each formatter has known deviations and sites to work
 * from. BuildMassSearchLines produces the lines, whose flags record end fits and checks;
 * CheckLines sets checks, and the report, coverage file, copy and export build on the checked
 * lines. PrecisionPoints links the lines to FitLinearCalibration and CalibrateRequest, closing the
 * loop from hits back to corrected input masses.
 */
#include "ms/mass_search_texts.h"

#include <gtest/gtest.h>

#include "core/mass_table.h"
#include "digest/cleavage_rules.h"

namespace korva {
namespace {

// A tryptic protein of 16 residues: sites after K4, R9 and K13 (K14 is followed by P).
struct Fixture {
    MassTable table = defaultMassTable();
    // G1 A2 S3 K4 L5 M6 P7 E8 R9 Q10 A11 V12 K13 K14 P15 A16: a stretch is written by these
    // 1-based positions.
    std::string residues = "GASKLMPERQAVKKPA";
    DigestSequence sequence;
    std::vector<int32_t> sites;
    ModificationTable mods;
    MassSearchRequest request;

    Fixture() {
        sequence.residues = residues;
        sequence.nTerminus = table.terminals.nTerminal[0].mass;
        sequence.cTerminus = table.terminals.cTerminal[0].mass;
        // Fills sites with the residues after which the chain is cut, 4, 9 and 13, as the report
        // later confirms.
        CleavageSpecificity("/K/R-\\P", AllResidues(table)).findSites(residues, sites);
        mods.count = 1;
        mods.entries[0] = {.name = "Oxidation_long", .residues = "M", .active = 1, .averageMass = 16.0,
                           .monoMass = 15.9949, .residueMask = ResidueMaskFromText("M")};
        request.tolerance = {Tolerance::Unit::Percent, 0.1};
        // Measured 1000 and 2000 at 0.1 % give windows of ±1.0 and ±2.0, which the headings print.
        request.entries = {{1000.0, 0, 1, kPeakMassMono, 1}, {2000.0, 0, 1, kPeakMassMono, 1}};
    }
    MassSearchEngine engine() const { return MassSearchEngine(sequence, table, sites); }
    // Two measured values: the first with an exact tryptic hit (1-4), a stretch inside a fragment (2-3) and a
    // modified hit (5-8); the second with nothing.
    std::vector<MassSearchResult> results() const {
        // Each result holds its entry index, the measured and neutral masses, and hits of start,
        // end, charge, deviation and computed mass; the third hit adds modification 0 with one
        // copy. Its displayed mass is 983.0 + 15.9949 = 998.9949.
        return {{0, 1000.0, 999.0, {{1, 4, 1, 0.1, 999.1}, {2, 3, 2, -0.3, 1997.7}, {5, 8, 1, 0.02, 983.0, 0, 1}}},
                {1, 2000.0, 1999.0, {}}};
    }
};

TEST(MassSearchTexts, ResultLinesInBothDisplays) {
    const Fixture f;
    const MassSearchEngine engine = f.engine();
    MassSearchRequest request = f.request;
    request.maxModifications = 1;
    struct Case {
        MassSearchLineOptions options;
        std::vector<std::string> texts;
        std::vector<int> kinds;
    };
    // Comparing the cases: the first flag switches from the heading-and-list form to one row per
    // hit, the second gives four decimals instead of two, and the unit sets the deviation column.
    const Case cases[] = {
        {{false, false, DeviationUnit::Da},
         {"Searching for mass:  1000.00 +/-1.0000", " 1   999.10  [1]  0.10    1-   4", " 2  1997.70  [2] -0.30    2-   3",
          "Checking modification [*1]: Oxidation_long (15.9949) [M]", " 1   998.99  [Oxidation]  0.02    5-   8",
          "Searching for mass:  2000.00 +/-2.0000", "  no match", "", "- Mass list checked for modifications [1*]:",
          "Oxidation_long (15.995 Da)  [M]"},
         {kLineHeading, kLineHit, kLineHit, kLineModHeading, kLineModHit, kLineHeading, kLineNoMatch, kLineText,
          kLineText, kLineText}},
        {{true, true, DeviationUnit::Ppm},
         {" 1000.0000/  999.1000   100  -           1-   4", "          / 1997.7000  -150  -           2-   3",
          "          /  998.9949    20 Oxidation    5-   8", " 2000.0000  no match", "",
          "- Mass list checked for modifications [1*]:", "Oxidation_long (15.995 Da)  [M]"},
         {kLineFirstHit, kLineFurtherHit, kLineModHitTabular, kLineNoMatch, kLineText, kLineText, kLineText}},
        {{true, false, DeviationUnit::Percent},
         {" 1000.00/  999.10  0.01  -           1-   4", "        / 1997.70 -0.02  -           2-   3",
          "        /  998.99  0.00 Oxidation    5-   8", " 2000.00  no match", "",
          "- Mass list checked for modifications [1*]:", "Oxidation_long (15.995 Da)  [M]"},
         {kLineFirstHit, kLineFurtherHit, kLineModHitTabular, kLineNoMatch, kLineText, kLineText, kLineText}},
    };
    for (const Case& c : cases) {
        // The same results pass through each case; only the line texts and kinds differ.
        const auto lines = BuildMassSearchLines(request, f.results(), engine, &f.mods, c.options);
        std::vector<std::string> texts;
        std::vector<int> kinds;
        for (const MassSearchLine& line : lines) texts.push_back(line.text), kinds.push_back(line.kind);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(kinds, c.kinds);
    }
    // The tabular header takes the same two flags as the line options.
    EXPECT_EQ(MassSearchHeader({true, true}), "   Search      Found     Dev.  Modif.   From- To   Sequence");
    // The fixture's own request leaves maxModifications unset, and this one-line text is what it
    // produces, while the cases above, with maxModifications 1, list the oxidation.
    EXPECT_EQ(ModificationListLines(f.request, &f.mods), std::vector<std::string>{"- No modification list enabled"});
}

TEST(MassSearchTexts, LinesCarryEndFitsOverlapColourAndChecks) {
    const Fixture f;
    std::vector<MassSearchLine> lines =
        BuildMassSearchLines(f.request, f.results(), f.engine(), &f.mods, {true, false, DeviationUnit::Da});
    // 1-4 is a whole fragment; 2-3 fits at neither end; 5-8 starts after K4 and ends inside 5-9.
    EXPECT_TRUE(lines[0].bothEndsFit());
    // 2–3 neither starts after a site nor ends on one, so neither end flag is set.
    EXPECT_EQ(lines[1].flags & (kLineNTermFits | kLineCTermFits), 0);
    EXPECT_EQ(lines[2].flags & (kLineNTermFits | kLineCTermFits), kLineNTermFits);
    // The line's computed mass includes the modification, while the hit's own computed value is
    // 983.0 without it.
    EXPECT_DOUBLE_EQ(lines[2].computed, 983.0 + 15.9949);

    // PerfectFits checks only lines with both end flags set: here 1–4.
    CheckLines(lines, CheckCommand::PerfectFits);
    EXPECT_TRUE(lines[0].checked());
    EXPECT_FALSE(lines[1].checked());
    // Invert flips every hit line, so 1–4 loses its check and 2–3 and 5–8 gain one.
    CheckLines(lines, CheckCommand::Invert);
    EXPECT_FALSE(lines[0].checked());
    EXPECT_TRUE(lines[1].checked() && lines[2].checked());
    EXPECT_FALSE(lines[3].checked()) << "a no-match line is never checked";
    CheckLines(lines, CheckCommand::None);
    EXPECT_EQ(CheckedMassValues(lines), "");
    CheckLines(lines, CheckCommand::All);
    // All three checked lines belong to the 1000 value, each giving the measured value once, with
    // four decimals and CRLF.
    EXPECT_EQ(CheckedMassValues(lines), " 1000.0000\r\n 1000.0000\r\n 1000.0000\r\n");

    // The overlap colour counts the cut sites inside the hit: 1-16 holds three (4, 9, 13).
    const std::vector<MassSearchResult> wide{{0, 1800, 1799, {{1, 16, 1, 0, 1799}, {5, 13, 1, 0, 1000}}}};
    const auto colours = BuildMassSearchLines(f.request, wide, f.engine(), nullptr, {true});
    EXPECT_EQ(colours[0].overlapColour(), 3);
    EXPECT_EQ(colours[1].overlapColour(), 1);
}

TEST(MassSearchTexts, LinesBeyondTheCapCarryNoHit) {
    const Fixture f;
    // 1200 copies of one hit for a single value, far past kMaxResultLines.
    MassSearchResult many{0, 1000, 999, std::vector<MassHit>(1200, MassHit{1, 4, 1, 0, 999})};
    const auto lines = BuildMassSearchLines(f.request, {&many, 1}, f.engine(), nullptr, {true});
    // Lines up to the cap are hits; the line at kMaxResultLines and all after it carry text but no
    // hit.
    EXPECT_TRUE(lines[kMaxResultLines - 1].isHit());
    EXPECT_FALSE(lines[kMaxResultLines].isHit());
    EXPECT_FALSE(lines[1199].text.empty());
}

TEST(MassSearchTexts, ReportCountsLayersNotesAndCoverageFile) {
    Fixture f;
    f.request.maxModifications = 1;
    f.request.entries.push_back({1500.0, 0, 1, kPeakMassMono, 1});
    std::vector<MassSearchResult> results = f.results();
    // A third value, 1500, matches QAVK (10–13), which starts with Q, giving the report a pQ note.
    results.push_back({2, 1500.0, 1499.0, {{10, 13, 1, 0.2, 1499.2}}});
    std::vector<MassSearchLine> lines =
        BuildMassSearchLines(f.request, results, f.engine(), &f.mods, {true, false, DeviationUnit::Da});
    CheckLines(lines, CheckCommand::All);
    const MassSearchReport report =
        BuildMassSearchReport(f.request, results, lines, f.engine(), &f.mods, DeviationUnit::Da, true);
    const std::vector<std::string> expected{
        "  Residue coverage: 75%  [12 of 16]",
        "",
        "- Peptides identified without modifications:",
        "     input    found     dev.   mc  from-to sequence",
        " 1 1000.000 /  999.100   0.100   0    1-  4 GASK",
        " 1 1000.000 / 1997.700  -0.300   0    2-  3 AS",
        " 3 1500.000 / 1499.200   0.200   0   10- 13 QAVK  pQ missing",
        "",
        "- Peptides identified with modifications:",
        "     input    found     dev.   mc  from-to sequence",
        " 1 1000.000 /  998.995   0.020   0    5-  8 Oxidation_long LMPE",
        "",
        "  Peptide hits: 3 [2]   Modified: 1 [1]    Not identified: 1",
        "- Mass values not identified:",
        "   2000.00",
        "",
        "- Mass list checked for modifications [1*]:",
        "Oxidation_long (15.995 Da)  [M]",
    };
    // The notes go to unmodified lines only: LMPE holds an M but is listed modified.
    EXPECT_EQ(report.lines, expected);
    // The report keeps the cut sites found on the protein: after residues 4, 9 and 13.
    EXPECT_EQ(report.sites, (std::vector<int>{4, 9, 13}));
    // 1-4 takes layer 0, 2-3 overlaps it and takes layer 1; 10-13 and 5-8 fit into layer 0 again.
    std::vector<int> layers;
    for (const MassSearchReportLine& p : report.peptides) layers.push_back(p.layer);
    // The peptides come unmodified first (1–4, 2–3, 10–13), then modified (5–8), and each takes
    // the lowest layer it does not overlap.
    EXPECT_EQ(layers, (std::vector<int>{0, 1, 0, 0}));

    // Without the layers flag all peptides share one level; each row has an index, the start and
    // end, a label and the input mass.
    EXPECT_EQ(MassSearchCoverageFile("P1", f.residues, report, false),
              "COVERAGE MAP\r\nP1\r\nGASKLMPERQAVKKPA\r\nLEVEL\tMass search\tPeptide\t255\r\n"
              "#0\t1\t4\t1-4\t1000.0000\r\n#1\t2\t3\t2-3\t1000.0000\r\n#2\t5\t8\t5-8\t1000.0000\r\n"
              "#3\t10\t13\t10-13\t1500.0000\r\n");
    const std::string levels = MassSearchCoverageFile("P1", f.residues, report, true);
    // With layers each layer gets its own numbered level with its own colour value, and indices
    // restart at #0.
    EXPECT_NE(levels.find("LEVEL\tMass search 1\tPeptide\t255\r\n#0\t1\t4"), std::string::npos);
    EXPECT_NE(levels.find("LEVEL\tMass search 2\tPeptide\t40960\r\n#0\t2\t3"), std::string::npos);

    // One accepted hit per value: the short count line.
    CheckLines(lines, CheckCommand::PerfectFits);
    const MassSearchReport perfect =
        BuildMassSearchReport(f.request, results, lines, f.engine(), &f.mods, DeviationUnit::Ppm, false);
    // With one accepted hit per value, the bracketed counts of values are left out of the count
    // line.
    EXPECT_NE(std::find(perfect.lines.begin(), perfect.lines.end(),
                        "  Peptide hits: 2   Modified: 0    Not identified: 1"),
              perfect.lines.end());
    // The ppm report prints 0.1 / 1000 × 1e6 = 100 in the deviation column.
    EXPECT_NE(std::find(perfect.lines.begin(), perfect.lines.end(), " 1 1000.000 /  999.100    100    0    1-  4 GASK"),
              perfect.lines.end());
}

TEST(MassSearchTexts, ReportCopyDrawsTheCoverageMap) {
    Fixture f;
    std::vector<MassSearchLine> lines =
        BuildMassSearchLines(f.request, f.results(), f.engine(), &f.mods, {true, false, DeviationUnit::Da});
    lines[0].flags |= kLineChecked;   // 1-4 unmodified
    lines[2].flags |= kLineChecked;   // 5-8 modified
    const MassSearchReport report =
        BuildMassSearchReport(f.request, f.results(), lines, f.engine(), &f.mods, DeviationUnit::Da, false);
    // The average mass 1800.12346 is printed with four decimals as 1800.1235.
    const std::string copy = MassSearchReportCopy({"P1", "/data/p1.seq", 1800.12346, 1799.5, DeviationUnit::Ppm, 3000},
                                                  f.residues, report);
    EXPECT_EQ(copy.substr(0, copy.find("\r\n\r\n")),
              "Sequence name:\tP1\r\nFile origin:\t/data/p1.seq\r\nTotal mass (Av/Mo):\t  1800.1235 /   1799.5000 Da\r\n"
              "Deviation: ppm\r\nAve. to mono. switch: 3000 Da.");
    // The map shows the covered residues 1–8 as '=' for the unmodified 1–4 and '-' for the
    // modified 5–8.
    EXPECT_NE(copy.find("\r\nCoverage map:\r\nGASKLMPERQAVKKPA\r\n====----\r\n== unmodified,  -- modified\r\n"),
              std::string::npos);
}

TEST(MassSearchTexts, CopyExportLinkedAndPrecisionTexts) {
    const Fixture f;
    std::vector<MassSearchLine> lines =
        BuildMassSearchLines(f.request, f.results(), f.engine(), &f.mods, {true, false, DeviationUnit::Da});
    lines[1].flags |= kLineChecked;
    // Only the checked line, 2–3, is copied, with its residues AS appended.
    EXPECT_EQ(MassSearchLinesCopy(lines, f.residues, true), "        / 1997.70 -0.30  -           2-   3  AS\r\n");
    const std::string exported = MassSearchExport(lines, f.residues, &f.mods, DeviationUnit::Ppm);
    EXPECT_EQ(exported.substr(0, exported.find("\r\n")),
              "input\tmeasured\tcharge\tcomputed\tdeviation (ppm)\tstart\tend\tmodification\tcopies\tchecked\tsequence");
    // The unchecked 1000 line at charge 2: −0.3 / 2000 × 1e6 = −150 ppm, no modification name,
    // copies 0, checked 1.
    EXPECT_NE(exported.find("1\t1000.0000\t2\t1997.7000\t-150\t2\t3\t\t0\t1\tAS\r\n"), std::string::npos);
    // A modified row carries the full modification name and its copy count.
    EXPECT_NE(exported.find("\tOxidation_long\t1\t0\tLMPE\r\n"), std::string::npos);

    const LinkedHit linked{3, 12, {1, 4}, {9, 14}, 1234.56789, -12.6};
    // The computed mass 1234.56789 prints as 1234.5679 and −12.6 ppm as −13; residues 1–4 give
    // GASK and 9–14 give RQAVKK.
    EXPECT_EQ(LinkedHitText(linked, 1234.5, "GASKLMPERQAVKKPACC"),
              "  3- 12     1-  4    9- 14   1234.5000  1234.5679  -13         GASK       RQAVKK");
    const LinkedHit longOne{3, 12, {1, 16}, {0, 0}, 1800, 1};
    // A 16-residue stretch is cut to its first four and last four residues, joined by "..".
    EXPECT_NE(LinkedHitText(longOne, 1800, f.residues).find("GASK..KKPA"), std::string::npos);

    // Points are (measured, ppm of the expected mass), checked only when asked.
    const auto all = PrecisionPoints(lines, false);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_DOUBLE_EQ(all[1].first, 1000.0);
    // The reference mass is the computed mass minus the deviation, 1997.7 + 0.3 = 1998, so the
    // point holds −0.3 / 1998 × 1e6 ppm.
    EXPECT_NEAR(all[1].second, -0.3 / 1998.0 * 1e6, 1e-9);
    EXPECT_EQ(PrecisionPoints(lines, true).size(), 1u);
}

TEST(MassSearchTexts, CalibrationRecoversAKnownLinearError) {
    // Measured values carry an error of (2e-3 x mass + 5) ppm; the fit of the hits' deviations undoes it.
    const Fixture f;
    const MassSearchEngine engine = f.engine();
    MassSearchRequest request;
    request.options = kSearchMonoisotopic;   // M
    request.tolerance = {Tolerance::Unit::Ppm, 200};
    const std::pair<int, int> stretches[] = {{1, 4}, {5, 9}, {10, 16}, {1, 9}, {5, 16}, {1, 16}};
    for (auto [s, e] : stretches) {
        const double truth = engine.stretchMass(kMonoMass, s, e);
        // Near 1000 Da the error is 2e-3 × 1000 + 5 = 7 ppm, well inside the 200 ppm window, so
        // each value finds its stretch.
        request.entries.push_back({truth * (1 - (2e-3 * truth + 5) / 1e6), 0, 1, kPeakMassMono, 0});
    }
    auto lines = BuildMassSearchLines(request, engine.run(request, nullptr), engine, nullptr, {true});
    CalibrationFit fit;
    // The points are (measured, ppm), taken from every hit line; the fit must recover the slope
    // 2e-3 and the intercept 5.
    ASSERT_TRUE(FitLinearCalibration(PrecisionPoints(lines, false), fit));
    EXPECT_NEAR(fit.slope, 2e-3, 1e-5);
    EXPECT_NEAR(fit.intercept, 5, 0.05);
    // Correcting the request moves each entry back to within 0.05 ppm of the true stretch mass.
    CalibrateRequest(request, fit);
    for (size_t k = 0; k < request.entries.size(); ++k) {
        const double truth = engine.stretchMass(kMonoMass, stretches[k].first, stretches[k].second);
        EXPECT_NEAR((request.entries[k].mass - truth) / truth * 1e6, 0, 0.05);
    }
}

TEST(MassSearchTexts, DeviationUnitFromTheSetting) {
    EXPECT_EQ(DeviationUnitFromSetting(1, true), DeviationUnit::Da);
    EXPECT_EQ(DeviationUnitFromSetting(0, true), DeviationUnit::Ppm);
    EXPECT_EQ(DeviationUnitFromSetting(7, false), DeviationUnit::Percent);
    // A 26-letter peptide with limit 24 keeps its first ten and last ten letters around "....",
    // which adds up to exactly 24; a 24-letter peptide is returned as it is.
    EXPECT_EQ(AbbreviatedPeptide("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 24), "ABCDEFGHIJ....QRSTUVWXYZ");
    EXPECT_EQ(AbbreviatedPeptide("ABCDEFGHIJKLMNOPQRSTUVWX", 24), "ABCDEFGHIJKLMNOPQRSTUVWX");
}

}  // namespace
}  // namespace korva
