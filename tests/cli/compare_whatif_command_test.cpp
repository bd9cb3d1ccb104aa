// korva compare and korva whatif run in-process: digests lettered by (sequence, enzyme), the tables and the scatter,
// the defect study's bins with their gaps and limit, the what-if columns and mass list, and the errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

// The constructor hands "compare" to CommandLineTest, so each run below passes only the command's
// own arguments; fixtures built without a name, as in the coverage and db tests, put the command
// first.
class CompareCommand : public CommandLineTest {
protected:
    CompareCommand() : CommandLineTest("compare") {}
};

// The same arrangement for "whatif".
class WhatIfCommand : public CommandLineTest {
protected:
    WhatIfCommand() : CommandLineTest("whatif") {}
};

TEST_F(CompareCommand, EachSequenceAndEnzymeIsADigest) {
    // Trypsin and Lys-C cut PEPTIDEKAAR alike at K; only trypsin cuts after R, which ends the sequence anyway.
    const Result r = run({"PEPTIDEKAAR", "WWK", "--enzyme", "Trypsin", "--enzyme", "Lys-C", "--show", "identical"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows[0], (std::vector<std::string>{"group", "digest", "start", "end", "mono", "sequence"}));
    // One header plus three groups (PEPTIDEK, AAR, WWK), each listed once in both digests of its
    // sequence: 1 + 3 × 2 = 7 rows.
    ASSERT_EQ(rows.size(), 1u + 3 * 2);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "A", "1", "8", "927.454925", "PEPTIDEK"}));
    EXPECT_EQ(rows[2][1], "B");
    EXPECT_EQ(rows[3][0], "2");
    EXPECT_EQ(rows[3][5], "AAR");
    EXPECT_EQ(rows[4][1], "B");
    // Letters run over sequences first, then enzymes: A and B are PEPTIDEKAAR by trypsin and
    // Lys-C, C and D are WWK by the same two, so WWK's second row is lettered D.
    EXPECT_EQ(rows[6], (std::vector<std::string>{"3", "D", "1", "3", "518.264152", "WWK"}));

    // Every peptide of the four digests has its twin: none is different.
    const Result twins = run({"PEPTIDEKAAR", "WWK", "--enzyme", "Trypsin", "--enzyme", "Lys-C"});
    ASSERT_EQ(twins.code, 0) << twins.err;
    // Without --show only the header comes out here, since every peptide has its twin.
    EXPECT_EQ(rowsOf(twins.out).size(), 1u);
    // With one enzyme there are two digests, A for PEPTIDEKAAR and B for WWK, sharing no peptide,
    // so all three peptides are listed and WWK is lettered B.
    const Result different = run({"PEPTIDEKAAR", "WWK", "--enzyme", "Trypsin", "--show", "different"});
    const auto unique = rowsOf(different.out);
    ASSERT_EQ(unique.size(), 4u);
    EXPECT_EQ(unique[3], (std::vector<std::string>{"3", "B", "1", "3", "518.264152", "WWK"}));
}

TEST_F(CompareCommand, ScatterByCountMergesEqualPeptides) {
    // The same sequence given twice yields digests A and B with identical PEPTIDEK, merged into
    // one point that counts 2 and carries both letters.
    const Result r = run({"PEPTIDEK", "PEPTIDEK", "--enzyme", "Trypsin", "--scatter", "mass,pi", "--by", "count"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"point", "x", "y", "count", "label"}));
    EXPECT_EQ(rows[1][3], "2");
    EXPECT_EQ(rows[1][4], "AB");
    // Without --by count each digest keeps its own point: the header plus two rows, the second
    // labelled from digest B.
    const Result byDigest = run({"PEPTIDEK", "PEPTIDEK", "--enzyme", "Trypsin", "--scatter", "mass,hplc"});
    ASSERT_EQ(rowsOf(byDigest.out).size(), 3u);
    EXPECT_EQ(rowsOf(byDigest.out)[2][4], "B  1");
}

TEST_F(CompareCommand, DefectBinsReachTheTopAndLeaveGaps) {
    // Each line's third tab-separated field is the mass; "none" cannot be read, and the third line
    // ends in CRLF.
    const std::string file = folder.write("masses.txt", "a\tb\t3999.9\na\tb\tnone\na\tb\t1000.2\r\na\tb\t4000\n");
    const Result r = run({"--defect", file});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows[0], (std::vector<std::string>{"bin", "mass", "mean_deviation", "outside_share", "count"}));
    // Bins 9 through 80 are all printed, empty ones included: 72 rows after the header.
    ASSERT_EQ(rows.size(), 1u + (80 - 9 + 1));
    EXPECT_EQ(rows[1][0], "9");
    EXPECT_EQ(rows.back()[0], "80");
    EXPECT_EQ(rows.back()[4], "1");
    EXPECT_EQ(rows[2][2], "");   // bin 10 is empty: no mean, no share
    EXPECT_EQ(rows[2][3], "");
    EXPECT_EQ(rows[2][4], "0");
    // The reading summary goes to stderr, not into the table.
    EXPECT_NE(r.err.find("2 values"), std::string::npos) << r.err;

    // --read 1 stops after the first line and says so on stderr, which also echoes the factor with
    // seven decimals.
    const Result limited = run({"--defect", file, "--read", "1", "--factor", "1.0005"});
    ASSERT_EQ(limited.code, 0) << limited.err;
    EXPECT_NE(limited.err.find("only the first 1 lines"), std::string::npos) << limited.err;
    EXPECT_NE(limited.err.find("1.0005000"), std::string::npos) << limited.err;
}

TEST_F(CompareCommand, Errors) {
    // Each case pairs arguments with the expected exit code (2 for misused options, 1 for input
    // that cannot be used) and a fragment of the error message.
    const struct {
        std::vector<std::string> args;
        int code;
        std::string message;
    } cases[] = {
        {{"PEPTIDEK"}, 2, "--enzyme"},
        {{"PEPTIDEK", "--enzyme", "Nosuchase"}, 1, "no enzyme"},
        {{"PEPTIDEK", "--enzyme", "Trypsin", "--show", "same"}, 2, "--show"},
        {{"PEPTIDEK", "--enzyme", "Trypsin", "--scatter", "mass"}, 2, "--scatter"},
        {{"PEPTIDEK", "--enzyme", "Trypsin", "--scatter", "mass,colour"}, 2, "--scatter"},
        {{"PEPTIDEK", "--enzyme", "Trypsin", "--low", "400"}, 2, "--defect"},
        {{"--defect", "/nonexistent/file.txt"}, 1, "cannot read"},
        {{"--defect", "x.txt", "PEPTIDEK"}, 2, "--defect"},
    };
    for (const auto& c : cases) {
        // Several cases share their first argument, so the trace adds the message to tell them
        // apart.
        SCOPED_TRACE(c.args[0] + " " + c.message);
        const Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        // Every failure carries the command's prefix and leaves stdout empty.
        EXPECT_NE(r.err.find("korva compare: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// Rule /K splits SSTSSTKAAK into SSTSSTK and AAK; H1P1O3 adds 79.966331 per site, and the
// lowercase residue letters are accepted and reported upper-cased on stderr.
TEST_F(WhatIfCommand, ColumnsUpToFourSitesAndMassList) {
    // SSTSSTK has six sites and shows four; AAK none.
    const Result r = run({"SSTSSTKAAK", "--rule", "/K", "--formula", "H1P1O3", "--residues", "st"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 3u);
    // mh is the unmodified mass, and mh_1 to mh_4 are that mass with one to four sites modified;
    // the columns stop at four even where more sites exist.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"number", "start", "end", "mh", "mh_1", "mh_2", "mh_3", "mh_4", "sequence"}));
    EXPECT_NE(rows[1][7], "");
    // Four sites on SSTSSTK add 4 × 79.966331 = 319.865324 over mh.
    EXPECT_NEAR(std::stod(rows[1][7]) - std::stod(rows[1][3]), 4 * 79.966331, 1e-5);
    // AAK has no S or T, so its modified columns stay empty.
    EXPECT_EQ(rows[2][4], "");
    EXPECT_EQ(rows[2][8], "AAK");
    EXPECT_NE(r.err.find("Modified residues: ST"), std::string::npos);

    const Result list = run({"SSTSSTKAAK", "--rule", "/K", "--formula", "H1P1O3", "--residues", "ST", "--mass-list"});
    const auto entries = rowsOf(list.out);
    // The mass list has one entry per peptide and site count: SSTSSTK gives 0 to 4 sites (five
    // entries), AAK only 0, plus the header.
    ASSERT_EQ(entries.size(), 1u + 5 + 1);
    // The first field numbers peptides from 0 in listed order and the second is the site count, so
    // entry 5 is SSTSSTK with four sites and entry 6 is AAK unmodified.
    EXPECT_EQ(entries[5][0], "0");
    EXPECT_EQ(entries[5][1], "4");
    EXPECT_EQ(entries[6][0], "1");
    EXPECT_EQ(entries[6][1], "0");
}

// Rule /K gives SSTSSTK, AAK and WK; sorted by mass in reverse with everything under 300 hidden,
// two rows remain.
TEST_F(WhatIfCommand, RowsInThePeptideWindowsOrder) {
    const Result r = run({"SSTSSTKAAKWK", "--rule", "/K", "--formula", "H1P1O3", "--residues", "ST", "--sort", "mass",
                          "--reverse", "--hide-below", "300"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 3u);   // WK (332) after SSTSSTK; AAK (288) hidden
    EXPECT_EQ(rows[1][8], "SSTSSTK");
    EXPECT_EQ(rows[2][8], "WK");
    const Result list = run({"SSTSSTKAAKWK", "--rule", "/K", "--formula", "H1P1O3", "--residues", "ST", "--sort", "mass",
                             "--reverse", "--hide-below", "300", "--mass-list"});
    // The mass list follows the same order and filter: its last entry is peptide 1 (WK) with no
    // sites, carrying WK's mh from the table.
    EXPECT_EQ(rowsOf(list.out).back(), (std::vector<std::string>{"1", "0", rows[2][3]}));
}

TEST_F(WhatIfCommand, DeamidationAndTableModification) {
    // The formula takes away H and N and adds O on N and Q; PENTIDEK's single N makes mh_1 exceed
    // mh by 0.984016.
    const Result deamidated = run({"PENTIDEK", "--enzyme", "Trypsin", "--formula", "-H1N1+O1", "--residues", "nq"});
    ASSERT_EQ(deamidated.code, 0) << deamidated.err;
    const auto rows = rowsOf(deamidated.out);
    EXPECT_NEAR(std::stod(rows[1][4]) - std::stod(rows[1][3]), 0.984016, 1e-5);
    // --mod takes a modification by name from a table in place of a formula and residues; the
    // lowercase name is accepted and PEPTIDEK gets a filled mh_1.
    const Result named = run({"PEPTIDEK", "--enzyme", "Trypsin", "--mod", "phospho"});
    ASSERT_EQ(named.code, 0) << named.err;
    EXPECT_NE(rowsOf(named.out)[1][4], "");
}

TEST_F(WhatIfCommand, Errors) {
    // Exit code 1 covers a formula, residue or name that cannot be used, and 2 a missing or
    // conflicting option; the same prefix and empty stdout apply.
    const struct {
        std::vector<std::string> args;
        int code;
        std::string message;
    } cases[] = {
        {{"PEPTIDEK", "--enzyme", "Trypsin", "--formula", "", "--residues", "ST"}, 1, "Error in residue or composition"},
        {{"PEPTIDEK", "--enzyme", "Trypsin", "--formula", "P1O3", "--residues", "#9"}, 1, "Error in residue"},
        {{"PEPTIDEK", "--enzyme", "Trypsin", "--formula", "P1O3"}, 2, "--residues"},
        {{"PEPTIDEK", "--enzyme", "Trypsin", "--mod", "Phospho", "--formula", "P1O3"}, 2, "not both"},
        {{"PEPTIDEK", "--enzyme", "Trypsin", "--mod", "Nosuchmod"}, 1, "no active modification"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find("korva whatif: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace korva::cli
