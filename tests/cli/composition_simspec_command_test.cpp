// korva composition and korva simspec run in-process: the index rows and their options, the merged table of sticks
// and measured peaks from peak files, and the errors of both.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class CompositionCommand : public CommandLineTest {
protected:
    CompositionCommand() : CommandLineTest("composition") {}
};

class SimspecCommand : public CommandLineTest {
protected:
    SimspecCommand() : CommandLineTest("simspec") {}
    // Writes text under the fixture's folder and returns its path, ready to pass to --peaks.
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(folder.file(name)) << text;
        return folder.file(name);
    }
};

TEST_F(CompositionCommand, RowsAreTheComputedCentresWithTheirWindows) {
    // With D=3 and --extra 0 the window is three residues, so the nine residues of GGNNNGGDQ give
    // centres 2 to 8: seven rows after the header.
    const Result r = run({"GGNNNGGDQ", "--target", "D=3", "--extra", "0"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"name", "position", "index", "first", "last", "window"}));
    ASSERT_EQ(rows.size(), 8u);   // centres 2..8 of a 3-residue window
    // Each row gives the centre, its index, the window's first and last positions and the window's
    // residues.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"GGNNNGGDQ", "2", "40", "1", "3", "GGN"}));
    EXPECT_EQ(rows[3][2], "0");   // NNN against Asx 3
    EXPECT_EQ(rows[7], (std::vector<std::string>{"GGNNNGGDQ", "8", "40", "7", "9", "GDQ"}));

    // --minima keeps the lowest, lowest first, ties by position; N as a target letter counts as Asx.
    const Result minima = run({"GGNNNGGDQ", "GNNNG", "--target", "N=3", "--minima", "2"});
    ASSERT_EQ(minima.code, 0) << minima.err;
    const auto best = rowsOf(minima.out);
    ASSERT_EQ(best.size(), 5u);
    // The lowest in GGNNNGGDQ is NNN at centre 4.
    EXPECT_EQ(best[1][1], "4");
    EXPECT_EQ(best[2][1], "3");   // index 10 at 3 and 5: 3 first
    EXPECT_EQ(best[3], (std::vector<std::string>{"GNNNG", "3", "0", "2", "4", "NNN"}));
}

TEST_F(CompositionCommand, ShortSequencesAndBadTargetsAreRefused) {
    // A=4 with --extra 1 makes a window of 7; the five residues of ACDEF are refused with exit 1,
    // while the ten-residue sequence still gets centres 4 to 7.
    const Result shortOne = run({"ACDEF", "AAAAAAAAAA", "--target", "A=4", "--extra", "1"});
    EXPECT_EQ(shortOne.code, 1);
    EXPECT_NE(shortOne.err.find("ACDEF: The sequence is shorter than the search window of 7"), std::string::npos)
        << shortOne.err;
    EXPECT_EQ(rowsOf(shortOne.out).size(), 5u);   // the long one still gets its rows
    // Positions count the chain separator, so with a window of 3 the two AAA chains have their
    // centres at 2 and 6.
    const Result chains = run({"AAA-AAA", "--target", "A=3"});
    EXPECT_EQ(chains.code, 0) << chains.err;
    EXPECT_EQ(rowsOf(chains.out).size(), 3u);   // 2 and 6; none across the separator
    // A missing target, an unknown letter, a negative count, a repeated letter, a missing count, a
    // negative extra and --minima 0 are all usage errors with nothing on stdout.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"AAAA"}, {"AAAA", "--target", "X=1"}, {"AAAA", "--target", "A=-1"},
          {"AAAA", "--target", "A=1,A=2"}, {"AAAA", "--target", "A"}, {"AAAA", "--target", "A=1", "--extra", "-1"},
          {"AAAA", "--target", "A=1", "--minima", "0"}}) {
        const Result r = run(bad);
        EXPECT_EQ(r.code, 2) << bad.back();
        EXPECT_TRUE(r.out.empty());
    }
}

TEST_F(CompositionCommand, JsonAndFastaNames) {
    const std::string fasta = folder.file("two.fasta");
    std::ofstream(fasta) << ">one first\nAAAGGG\n>two\nGGGAAA\n";
    // Names come from the first word of each FASTA header, so ">one first" is named one; --minima
    // 1 keeps one row per sequence.
    const Result r = run({"--fasta", fasta, "--target", "G=3", "--minima", "1", "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(R"({"name": "one", "position": 5, "index": 0, "first": 4, "last": 6, "window": "GGG"})"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"("name": "two", "position": 2, "index": 0)"), std::string::npos) << r.out;
}

constexpr const char* kProtein = "MKWVTFISLLFLFSSAYSRGVFRRDTHKSEIAHR";   // tryptic: MK WVTFISLLFLFSSAYSR GVFR R DTHK SEIAHR

TEST_F(SimspecCommand, SticksOfEveryPeptidePairedWithAMeasuredSpectrum) {
    // Without --peaks only the theoretical sticks are listed, one per tryptic peptide: six rows
    // after the header.
    const Result plain = run({kProtein, "--enzyme", "Trypsin", "--mono"});
    ASSERT_EQ(plain.code, 0) << plain.err;
    const auto sticks = rowsOf(plain.out);
    EXPECT_EQ(sticks[0], (std::vector<std::string>{"row", "measured", "theoretical", "difference", "peptide", "start", "end"}));
    ASSERT_EQ(sticks.size(), 7u);
    // R alone, MH+ as the mass table weighs it; sorted by m/z, every measured field empty.
    EXPECT_EQ(sticks[1], (std::vector<std::string>{"1", "", "175.119500", "", "4", "24", "24"}));
    // Sticks come out in ascending theoretical m/z.
    for (size_t i = 2; i < sticks.size(); ++i) EXPECT_LT(std::stod(sticks[i - 1][2]), std::stod(sticks[i][2]));
    const Result average = run({kProtein, "--enzyme", "Trypsin", "--average"});
    ASSERT_EQ(average.code, 0) << average.err;
    // --average weighs the same R stick at about 175.2 rather than 175.1195.
    EXPECT_NEAR(std::stod(rowsOf(average.out)[1][2]), 175.2, 0.01);

    // Two spectra: the second holds DTHK's MH+ 0.2 off (inside 0.1 % of ~500), a peak below everything and one far
    // off.
    const double dthk = [&] {
        for (const auto& row : sticks)
            if (row[4] == "5") return std::stod(row[2]);
        return 0.0;
    }();
    ASSERT_GT(dthk, 400);
    // The first spectrum holds one peak at 300; the second holds peaks at 100, at DTHK + 0.2 and
    // at DTHK + 5.
    const std::string mgf = write("run.mgf", "BEGIN IONS\nPEPMASS=600\n300 10\nEND IONS\nBEGIN IONS\nPEPMASS=700\n100 50\n" +
                                                 std::to_string(dthk + 0.2) + " 25000\n" + std::to_string(dthk + 5) +
                                                 " 70\nEND IONS\n");
    const Result several = run({kProtein, "--enzyme", "Trypsin", "--mono", "--peaks", mgf});
    // A file with two spectra is refused unless --spectrum picks one, and the message names the
    // count.
    EXPECT_EQ(several.code, 1);
    EXPECT_NE(several.err.find("2"), std::string::npos) << several.err;
    const Result r = run({kProtein, "--enzyme", "Trypsin", "--mono", "--peaks", mgf, "--spectrum", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 1u + 6 + 2);   // 6 sticks, 3 peaks, one pair
    // The peak at 100 lies below the lightest stick (175.12), so it comes first with only its
    // measured m/z filled.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "100.000000", "", "", "", "", ""}));
    size_t pairs = 0;
    for (const auto& row : rows)
        if (!row[1].empty() && !row[2].empty() && row[0] != "row") {
            ++pairs;
            EXPECT_EQ(row[4], "5");
            // The difference is measured minus theoretical: 0.2, as the MGF was built.
            EXPECT_NEAR(std::stod(row[3]), 0.2, 1e-5);
        }
    EXPECT_EQ(pairs, 1u);
    EXPECT_NE(r.err.find("1 of 6 theoretical peaks matched"), std::string::npos) << r.err;
    // A narrower window leaves it unpaired.
    const Result narrow = run({kProtein, "--enzyme", "Trypsin", "--mono", "--peaks", mgf, "--spectrum", "2",
                               "--tolerance", "0.01"});
    EXPECT_NE(narrow.err.find("0 of 6"), std::string::npos) << narrow.err;
}

TEST_F(SimspecCommand, PeakFilesThatGiveNothingSayWhyAndUsageErrors) {
    // A file of bare masses has no intensities and is not recognised as a peak file.
    const std::string masses = write("masses.txt", "1000.5\n1200.7\n");
    const Result noIntensities = run({kProtein, "--enzyme", "Trypsin", "--peaks", masses});
    EXPECT_EQ(noIntensities.code, 1);
    EXPECT_NE(noIntensities.err.find("masses.txt: File type not recognised"), std::string::npos) << noIntensities.err;
    // An MGF whose only spectrum has no peaks is refused and prints no table.
    const std::string empty = write("empty.mgf", "BEGIN IONS\nPEPMASS=600\nEND IONS\n");
    const Result none = run({kProtein, "--enzyme", "Trypsin", "--peaks", empty});
    EXPECT_EQ(none.code, 1);
    EXPECT_NE(none.err.find("empty.mgf: no peaks with intensities in this MGF"), std::string::npos) << none.err;
    EXPECT_TRUE(none.out.empty());
    // --spectrum without --peaks, --mono with --average, a negative tolerance, --spectrum 0 and no
    // enzyme or rule are all usage errors.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{kProtein, "--enzyme", "Trypsin", "--spectrum", "1"},
          {kProtein, "--enzyme", "Trypsin", "--mono", "--average"},
          {kProtein, "--enzyme", "Trypsin", "--tolerance", "-1"},
          {kProtein, "--enzyme", "Trypsin", "--peaks", masses, "--spectrum", "0"},
          {kProtein}}) {
        const Result r = run(bad);
        EXPECT_EQ(r.code, 2) << r.err;
    }
    // A rule that cannot be parsed is bad input (exit 1), reported with the command's prefix.
    const Result rule = run({kProtein, "--rule", "nonsense"});
    EXPECT_EQ(rule.code, 1);
    EXPECT_NE(rule.err.find("korva simspec: "), std::string::npos);
}

TEST_F(SimspecCommand, SeveralSequencesAreNamed) {
    // The C++ string holds a single backslash, giving rule /K/R-\P; in JSON each row names its
    // sequence, and row numbers restart at 1 for each sequence.
    const Result r = run({"MKAR", "GGKAAR", "--rule", "/K/R-\\P", "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(R"({"name": "MKAR", "row": 1,)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"({"name": "GGKAAR", "row": 1,)"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace korva::cli
