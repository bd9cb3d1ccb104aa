// korva isotopes and korva info run in-process: columns, the three kinds of pattern, options and errors.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class IsotopesCommand : public CommandLineTest {};

TEST_F(IsotopesCommand, NominalAggregatedAndFinePatternsOfAFormula) {
    Result nominal = run({"isotopes", "--formula", "CH2Br2"});
    ASSERT_EQ(nominal.code, 0) << nominal.err;
    const auto rows = rowsOf(nominal.out);
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"name", "peak", "mass", "mz", "abundance", "relative"}));
    // The highest peak is the global one (+2), and no share passes 100.
    EXPECT_EQ(rows[3][1], "2");
    EXPECT_EQ(rows[3][5], "100.000000");
    EXPECT_EQ(rows[1][2], rows[1][3]);   // charge 0: mz is the mass
    EXPECT_NEAR(std::stod(rows[1][2]), 12 + 2 * 1.00782503227 + 2 * 78.9183376, 1e-5);

    Result aggregated = run({"isotopes", "--formula", "CH2Br2", "--aggregated", "--charge", "-1"});
    ASSERT_EQ(aggregated.code, 0) << aggregated.err;
    const auto mean = rowsOf(aggregated.out);
    ASSERT_EQ(mean.size(), rows.size());
    EXPECT_NEAR(std::stod(mean[3][2]), 12 + 2 * 1.00782503227 + 78.9183376 + 80.9162897, 1e-3);
    EXPECT_NEAR(std::stod(mean[3][3]), std::stod(mean[3][2]) - 1.00727647, 1e-6);

    // The fine structure of glucose above 1 % of its most abundant isotopologue: the all-light molecule, one 13C
    // (6 places, one peak), one 18O.
    Result fine = run({"isotopes", "--formula", "C6H12O6", "--fine", "--threshold", "0.01", "--json"});
    ASSERT_EQ(fine.code, 0) << fine.err;
    EXPECT_NE(fine.out.find("\"peak\": 0"), std::string::npos) << fine.out;
    EXPECT_NE(fine.out.find("\"relative\": 100.000000"), std::string::npos);
    EXPECT_EQ(lines(fine.out).size(), 2u + 3u) << fine.out;   // "[", three rows, "]"
}

TEST_F(IsotopesCommand, SequencesAndErrors) {
    Result r = run({"isotopes", "PEPTIDE", "--formula", "C2H6O1"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    EXPECT_EQ(rows[1][0], "C2H6O1");   // formulas first
    EXPECT_EQ(rows.back()[0], "PEPTIDE");
    // A selenium peptide: lightest mass with 74Se, from the complete table.
    EXPECT_EQ(run({"isotopes", "--formula", "Se1"}).code, 0);

    struct Bad {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    const Bad bad[] = {
        {{"isotopes", "--formula", "Xq2"}, kExitBadInput, "no isotope table knows Xq"},
        {{"isotopes", "--formula", "c6h12"}, kExitBadInput, "no formula"},
        {{"isotopes", "--formula", "C2000000"}, kExitBadInput, "more than the 1000000"},
        {{"isotopes", "AK", "--fine", "--aggregated"}, kExitUsage, "not both"},
        {{"isotopes", "AK", "--threshold", "0"}, kExitUsage, "--threshold"},
        {{"isotopes", "AK", "--charge", "x"}, kExitUsage, "--charge"},
        {{"isotopes"}, kExitUsage, ""},
    };
    for (const Bad& b : bad) {
        Result result = run(b.args);
        EXPECT_EQ(result.code, b.code) << b.args.back() << result.err;
        EXPECT_NE(result.err.find(b.says), std::string::npos) << result.err;
        EXPECT_EQ(result.err.rfind("korva isotopes: ", 0), 0u) << result.err;
    }
}

class InfoCommand : public CommandLineTest {};

TEST_F(InfoCommand, SummaryCompositionAndIons) {
    Result r = run({"info", "MKWVTFISLLC-GDECKSAHRW"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"name", "residues", "chains", "absorbance", "pi1_ss", "pi1_sh",
                                                  "pi2_ss", "pi2_sh", "pi3_ss", "pi3_sh"}));
    EXPECT_EQ(rows[1][1], "21");
    EXPECT_EQ(rows[1][2], "2");
    EXPECT_NE(rows[1][4], rows[1][6]);   // the pK sets differ

    Result composition = run({"info", "AAW", "--composition"});
    ASSERT_EQ(composition.code, 0) << composition.err;
    const auto classes = rowsOf(composition.out);
    ASSERT_EQ(classes.size(), 22u);
    EXPECT_EQ(classes[10], (std::vector<std::string>{"AAW", "Ala", "2", "66.67"}));

    Result ions = run({"info", "AAW", "--ions", "3", "--negative"});
    ASSERT_EQ(ions.code, 0) << ions.err;
    const auto rowsOfIons = rowsOf(ions.out);
    ASSERT_EQ(rowsOfIons.size(), 4u);
    EXPECT_EQ(rowsOfIons[3][1], "-3");

    // A sequence of separators has no residues: its percentages are not determined.
    Result empty = run({"info", "-", "--composition"}, "--\n");
    EXPECT_EQ(empty.code, kExitBadInput);
    EXPECT_NE(empty.out.find("\tnan"), std::string::npos) << empty.out;
    EXPECT_EQ(run({"info", "AK", "--negative"}).code, kExitUsage);
    EXPECT_EQ(run({"info", "AK", "--ions", "0"}).code, kExitUsage);
}

}  // namespace
}  // namespace korva::cli
