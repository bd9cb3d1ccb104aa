// korva peptide run in-process: the same masses as korva mass and pI as korva pi, the retention korva hplc
// places each digest peptide at, range labels across chains, the isotope rows, and the errors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class PeptideCommand : public CommandLineTest {};

constexpr const char* kAlbuminStart = "MKWVTFISLLFLFSSAYSRGVFRRDTHKSEIAHRFKDLGEEHFKGLVLIAFSQYLQQCPFDEHVK";
const std::vector<std::string> kHeader = {"name", "first", "last", "range", "length", "percent", "formula",
                                          "mono", "average", "charge", "pi_ss", "pi_sh", "retention", "bb"};

TEST_F(PeptideCommand, MassesAndPIAgreeWithMassAndPI) {
    for (const char* cys : {"reduced", "oxidised"}) {
        SCOPED_TRACE(cys);
        const std::vector<std::string> sequences = {"PEPTIDE", "CCKWC", kAlbuminStart, "ACDEFGHIK-LMNPQRSTVW"};
        std::vector<std::string> args = {"peptide", "--cys", cys};
        args.insert(args.end(), sequences.begin(), sequences.end());
        const Result info = run(args);
        ASSERT_EQ(info.code, 0) << info.err;
        std::vector<std::string> massArgs = {"mass", "--cys", cys}, piArgs = {"pi"};
        massArgs.insert(massArgs.end(), sequences.begin(), sequences.end());
        piArgs.insert(piArgs.end(), sequences.begin(), sequences.end());
        const auto rows = rowsOf(info.out);
        const auto masses = rowsOf(run(massArgs).out);
        const auto pIs = rowsOf(run(piArgs).out);
        ASSERT_EQ(rows.size(), sequences.size() + 1);
        EXPECT_EQ(rows[0], kHeader);
        for (size_t i = 1; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i][0]);
            EXPECT_NEAR(std::stod(rows[i][7]), std::stod(masses[i][4]), 1e-5);
            EXPECT_NEAR(std::stod(rows[i][8]), std::stod(masses[i][3]), 1e-5);
            EXPECT_EQ(rows[i][6], masses[i][5]);
            // korva pi counts cysteines as cystines.
            EXPECT_EQ(rows[i][10], pIs[i][2]);
        }
    }
    // Free thiols lower the pI of a cysteine-rich peptide.
    const auto rows = rowsOf(run({"peptide", "CCKWC"}).out);
    EXPECT_LT(std::stod(rows[1][11]), std::stod(rows[1][10]));
}

TEST_F(PeptideCommand, RangesAcrossChainsAndBeyondTheEnd) {
    const Result r = run({"peptide", "ACDEFGHIK-LMNPQRSTVW", "--range", "11-14"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][1], "11");
    EXPECT_EQ(rows[1][3], "1b-4b");
    EXPECT_EQ(rows[1][4], "4");
    EXPECT_EQ(rows[1][5], "20.0");
    const Result one = run({"peptide", "PEPTIDEK", "--range", "2-2"});
    EXPECT_EQ(rowsOf(one.out)[1][4], "1");

    const Result beyond = run({"peptide", "PEPTIDE", "AAA", "--range", "2-5"});
    EXPECT_EQ(beyond.code, 1);
    EXPECT_EQ(rowsOf(beyond.out).size(), 2u);
    EXPECT_NE(beyond.err.find("korva peptide: AAA: --range 2-5 lies beyond its 3 residues"), std::string::npos);
    for (const char* bad : {"5-2", "0-3", "x", "3"}) {
        SCOPED_TRACE(bad);
        const Result usage = run({"peptide", "PEPTIDE", "--range", bad});
        EXPECT_EQ(usage.code, 2);
        EXPECT_NE(usage.err.find("korva peptide: --range takes FIRST-LAST"), std::string::npos);
    }
    EXPECT_EQ(run({"peptide", "PEPTIDE", "--ph", "13"}).code, 2);
    EXPECT_EQ(run({"peptide", "PEPTIDE", "--model", folder.file("missing.lcp")}).code, 1);
}

// Every peptide of a digest, as korva hplc places it, has the retention korva peptide gives its range.
TEST_F(PeptideCommand, RetentionIsWhatTheTracePlaces) {
    const Result trace = run({"hplc", kAlbuminStart, "--enzyme", "Trypsin", "--peaks", "--series", "214"});
    ASSERT_EQ(trace.code, 0) << trace.err;
    const auto peaks = rowsOf(trace.out);
    ASSERT_GT(peaks.size(), 5u);
    for (size_t i = 1; i < peaks.size(); ++i) {
        SCOPED_TRACE(peaks[i][4]);
        const Result r = run({"peptide", kAlbuminStart, "--range", peaks[i][2] + "-" + peaks[i][3]});
        ASSERT_EQ(r.code, 0) << r.err;
        const auto rows = rowsOf(r.out);
        if (peaks[i][5] == "nan") {
            EXPECT_EQ(rows[1][12], "nan");
            continue;
        }
        EXPECT_EQ(rows[1][12], peaks[i][5]);
    }
}

TEST_F(PeptideCommand, IsotopeRowsAndJson) {
    const Result r = run({"peptide", "SAMPLERK", "--isotopes"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 21u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"name", "k", "mass", "abundance", "relative"}));
    const auto info = rowsOf(run({"peptide", "SAMPLERK"}).out);
    // The first peak lies at the monoisotopic mass (the isotope table's masses differ in the sixth decimal).
    EXPECT_NEAR(std::stod(rows[1][2]), std::stod(info[1][7]), 1e-4);
    double highest = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][1], std::to_string(i - 1));
        EXPECT_NEAR(std::stod(rows[i][2]) - std::stod(rows[1][2]), static_cast<double>(i - 1), 1e-6);
        highest = std::max(highest, std::stod(rows[i][4]));
    }
    EXPECT_DOUBLE_EQ(highest, 100.0);

    const Result json = run({"peptide", "PEPTIDE", "--json"});
    ASSERT_EQ(json.code, 0);
    EXPECT_NE(json.out.find("\"formula\": \"C34H53N7O15\""), std::string::npos);
}

}  // namespace
}  // namespace korva::cli
