// korva match run in-process: hits with their fits, masses from files, the report and the refusals.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/cli/cli_test_support.h"
#include "tests/seqio/spectrum_fixtures.h"

namespace korva::cli {
namespace {

class MatchCommand : public CommandLineTest {
protected:
    MatchCommand() : CommandLineTest("match") {}
};

// [M+H]+ of GK (and KG) with the default table.
constexpr const char* kGkMh = "204.13426";

TEST_F(MatchCommand, ExactFitsAreWholeFragmentsAndMarkFitsListEveryStretch) {
    Result r = run({"AKGK-LKAK", "--mass", kGkMh, "--mass", "3000", "--enzyme", "Trypsin", "--tolerance", "0.01Da"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto rows = rowsOf(r.out);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"protein", "input", "measured", "charge", "computed", "deviation", "ppm",
                                                 "start", "end", "missed", "n_fit", "c_fit", "modification", "copies",
                                                 "sequence"}));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][7] + "-" + rows[1][8] + " " + rows[1][14], "3-4 GK");
    EXPECT_EQ(rows[1][10] + rows[1][11], "11");
    // A mass without hits: one row, hit fields empty.
    EXPECT_EQ(rows[2][2], "3000.00000");
    EXPECT_EQ(rows[2][7], "");

    r = run({"AKGK-LKAK", "--mass", kGkMh, "--enzyme", "Trypsin", "--tolerance", "0.01Da", "--fits", "mark"});
    ASSERT_EQ(r.code, 0) << r.err;
    rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 3u);
    std::set<std::string> found;
    for (size_t i = 1; i < rows.size(); ++i) found.insert(rows[i][14] + rows[i][10] + rows[i][11]);
    EXPECT_EQ(found, (std::set<std::string>{"GK11", "KG00"}));
}

TEST_F(MatchCommand, ChargesIonTypesAndTheReport) {
    // GK at charge 2 as [M+2H]2+, and as M itself.
    Result r = run({"AKGK", "--mass", "102.57077", "--charges", "1-2", "--tolerance", "20ppm"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto rows = rowsOf(r.out);
    ASSERT_GE(rows.size(), 2u);
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i][3], "2");
    r = run({"AKGK", "--mass", "203.12699", "--ion", "M", "--tolerance", "20ppm"});
    EXPECT_EQ(rowsOf(r.out).size(), 3u);   // GK and KG

    r = run({"AKGK-LKAK", "--mass", kGkMh, "--mass", "999.5", "--tolerance", "20ppm", "--report"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(rowsOf(r.out)[1], (std::vector<std::string>{"AKGK-LKAK", "3", "8", "37", "2", "0", "999.50"}));
}

TEST_F(MatchCommand, ReadsMassesFromPeakListsAndSpectrumPrecursors) {
    const std::string plain = folder.write("masses.txt", std::string(kGkMh) + "\n1500\n");
    Result r = run({"AKGK", "--masses", plain, "--tolerance", "20ppm"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(rowsOf(r.out).back()[2], "1500.00000");

    const std::string mgf = folder.write("three.mgf", test::mgf(test::threeSpectra()));
    r = run({"AKGK", "--masses", mgf, "--precursors"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 3u);   // the two MS/MS precursors as MH+
    EXPECT_EQ(rows[1][2].substr(0, 6), "1000.9");
    // Several spectra and no choice: which one is meant cannot be guessed.
    EXPECT_NE(run({"AKGK", "--masses", mgf}).code, kExitOk);
}

TEST_F(MatchCommand, DisulfideLinkedPairsOfABond) {
    // KCA + ACK (M 319.14400 each) joined by the bond 3:10 across the chains.
    Result r = run({"GKCAGR-AACKR", "--ss", "--bond", "3:10", "--mass", "638.288", "--ion", "M", "--tolerance", "1ppm"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::set<std::string> pairs;
    for (const auto& row : rowsOf(r.out)) pairs.insert(row[11] + "+" + row[12]);
    EXPECT_TRUE(pairs.count("KCA+ACK"));
    EXPECT_TRUE(pairs.count("KC+AACK"));
    EXPECT_EQ(run({"AKCK", "--ss", "--bond", "3", "--mass", "500"}).code, kExitUsage);
}

// Measured values with a linear error (3e-3 x mass + 4 ppm): --calibrate fits it from the hits and takes it out.
TEST_F(MatchCommand, CalibrateTakesALinearErrorOut) {
    const std::string protein = "MKWVTFISLLFLFSSAYSRGVFRRDTHKSEIAHRFKDLGEEHFK";
    Result r = run({protein, "--rule", "/K/R-\\P", "--ion", "M", "--tolerance", "1%", "--mass", "2035.1", "--mass", "477.3",
                    "--mass", "498.2", "--mass", "711.4", "--mass", "973.5"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> args{protein, "--rule", "/K/R-\\P", "--ion", "M", "--tolerance", "20ppm", "--calibrate"};
    for (const auto& row : rowsOf(r.out))
        if (row[5].size() > 1 && row[1] != "input" && std::abs(std::stod(row[5])) < 1.5) {
            const double truth = std::stod(row[4]);
            args.push_back("--mass");
            args.push_back(std::to_string(truth * (1 - (3e-3 * truth + 4) / 1e6)));
        }
    ASSERT_GE(args.size(), 8u + 2 * 4);
    r = run(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("calibration 0.003"), std::string::npos) << r.err;
    for (const auto& row : rowsOf(r.out))
        if (row[1] != "input") EXPECT_LT(std::abs(std::stod(row[6])), 0.5) << row[2];

    r = run({protein, "--mass", "500", "--calibrate"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.err.find("not calibrated"), std::string::npos);
    EXPECT_EQ(run({protein, "--mass", "500", "--calibrate", "--ss"}).code, kExitUsage);
}

TEST_F(MatchCommand, Refusals) {
    EXPECT_EQ(run({"AKGK"}).code, kExitUsage);
    EXPECT_EQ(run({"AKGK", "--mass", "500", "--masses", "x.txt"}).code, kExitUsage);
    EXPECT_EQ(run({"AKGK", "--mass", "500", "--tolerance", "10"}).code, kExitUsage);
    EXPECT_EQ(run({"AKGK", "--mass", "500", "--charges", "1-9"}).code, kExitUsage);
    EXPECT_EQ(run({"AKGK", "--mass", "500", "--ion", "MNa"}).code, kExitUsage);
    EXPECT_EQ(run({"AKGK", "--mass", "500", "--enzyme", "Nothing"}).code, kExitBadInput);
    EXPECT_EQ(run({"AKGK", "--masses", folder.file("none.txt")}).code, kExitBadInput);
}

}  // namespace
}  // namespace korva::cli
