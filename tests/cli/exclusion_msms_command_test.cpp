// korva exclusion and korva msms in-process: the list's forms, charges and thinning, its --out lines, and the ion
// and step rows of a measured spectrum; what each refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class ExclusionCommand : public CommandLineTest {
protected:
    ExclusionCommand() : CommandLineTest("exclusion") {}
};

TEST_F(ExclusionCommand, ListsEveryChargeOnceInOneSortedList) {
    Result r = run({"PEPTIDEKMAMKQWERK", "GGGGRAAAK", "--enzyme", "1", "--charges", "1,2,3", "--variable", "met-ox"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"mz", "charge", "form", "protein", "start", "end", "sequence"}));
    std::set<std::string> seen;
    double last = 0;
    for (size_t k = 1; k < rows.size(); ++k) {
        EXPECT_GE(std::stod(rows[k][0]), last);
        last = std::stod(rows[k][0]);
        EXPECT_TRUE(seen.insert(rows[k][1] + rows[k][2] + rows[k][3] + rows[k][4]).second) << "twice: " << k;
    }
    // 7 peptides (K alone twice, thinned to one) x 3 charges, plus MAMK ox x 3.
    EXPECT_EQ(rows.size(), 1u + 6 * 3 + 3);
    EXPECT_NE(r.out.find("\tox\tPEPTIDEKMAMKQWERK\t9\t12\tMAMK"), std::string::npos);
    EXPECT_NE(r.out.find("GGGGRAAAK\t6\t9\tAAAK"), std::string::npos);
}

TEST_F(ExclusionCommand, PartialFormsOfModifiedPeptidesAndOutLines) {
    Result r = run({"MSSKGG", "--enzyme", "1", "--mod", "1:Oxidation", "--mod", "3:Phospho", "--partial", "--modified-only",
                    "--format", "2", "--out", folder.file("ex.txt")});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    std::multiset<std::string> forms;
    for (size_t k = 1; k < rows.size(); ++k) forms.insert(rows[k][2]);
    EXPECT_EQ(forms, (std::multiset<std::string>{"bare", "partial 1", "partial 2", "full"}));
    const std::string text = test::readFile(folder.file("ex.txt"));
    EXPECT_EQ(lines(text).size(), 4u);
    EXPECT_NEAR(std::stod(lines(text)[0]), std::stod(rows[1][0]), 0.005);
    EXPECT_TRUE(lines(text)[0].ends_with(",1\r"));   // CR LF, as every file korva writes
}

TEST_F(ExclusionCommand, RefusesWhatCannotBeListed) {
    const struct {
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {{"PEPTIDEK", "--enzyme", "1", "--charges", "5"}, 2, "--charges"},
        {{"PEPTIDEK", "--enzyme", "1", "--variable", "deamidation"}, 2, "--variable"},
        {{"PEPTIDEK", "--enzyme", "1", "--format", "6"}, 2, "--format"},
        {{"PEPTIDEK", "--enzyme", "1", "--modified-only"}, 1, "no peptide carries"},
        {{"PEPTIDEK", "--enzyme", "1", "--out", "/nonexistent/folder/ex.txt"}, 1, "--out"},
    };
    for (const auto& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.says;
        EXPECT_NE(r.err.find("korva exclusion: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << c.says;
    }
}

class MsmsCommand : public CommandLineTest {
protected:
    MsmsCommand() : CommandLineTest("msms") {}
    std::string pkl() {
        const std::string path = folder.file("a.pkl");
        std::ofstream(path) << "1000 1 1\n100 1\n\n"
                               "464.73 900 2\n147.1128 100\n276.1554 80\n391.1824 50\n227.1032 70\n\n";
        return path;
    }
};

TEST_F(MsmsCommand, MatchesIonsOfTheChosenSpectrum) {
    Result r = run({pkl(), "--spectrum", "2", "--peptide", "PEPTIDEK", "--ions", "y,b"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"position", "residue", "ion", "value", "matched_mz", "intensity", "ppm"}));
    std::map<std::string, std::vector<std::string>> byIon;
    for (size_t k = 1; k < rows.size(); ++k) byIon[rows[k][2]] = rows[k];
    ASSERT_EQ(byIon.size(), 14u);
    EXPECT_EQ(byIon["y1"][4], "147.112800");
    EXPECT_EQ(byIon["y2"][4], "276.155400");
    EXPECT_EQ(byIon["b2"][4], "227.103200");
    EXPECT_EQ(byIon["b3"][4], "");
    // Tighter than the error of y3 (391.1824 against 391.18234): no match.
    r = run({pkl(), "--spectrum", "2", "--peptide", "PEPTIDEK", "--tolerance", "0.00001Da"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("391.182400"), std::string::npos);
    EXPECT_NE(r.out.find("147.112800"), std::string::npos);
}

TEST_F(MsmsCommand, StepsListAndRefusals) {
    Result r = run({pkl(), "--list"});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(rowsOf(r.out).size(), 3u);
    EXPECT_EQ(rowsOf(r.out)[2], (std::vector<std::string>{"2", "0", "2", "464.730000", "900.0000", "2", "-1.000", "4"}));
    r = run({pkl(), "--spectrum", "2", "--steps"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(rowsOf(r.out)[1], (std::vector<std::string>{"147.112800", "276.155400", "E", "0"}));
    const struct {
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {{pkl(), "--peptide", "PEPTIDEK"}, 2, "holds 2 spectra"},
        {{pkl(), "--spectrum", "3", "--peptide", "PEPTIDEK"}, 1, "no spectrum 3"},
        {{pkl(), "--spectrum", "1"}, 2, "--peptide"},
        {{pkl(), "--spectrum", "1", "--peptide", "K", "--tolerance", "900ppm"}, 2, "--tolerance"},
        {{pkl(), "--spectrum", "1", "--peptide", "K", "--ions", "q"}, 2, "--ions"},
        {{folder.file("none.pkl"), "--peptide", "K"}, 1, "none.pkl"},
    };
    for (const auto& c : cases) {
        r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.says;
        EXPECT_NE(r.err.find("korva msms: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace korva::cli

namespace korva::cli {
namespace {

class PeaksPkl : public CommandLineTest {
protected:
    PeaksPkl() : CommandLineTest("peaks") {}
};

TEST_F(PeaksPkl, ListsAndReadsTheSpectraOfAPklFile) {
    const std::string path = folder.file("b.pkl");
    std::ofstream(path) << "1000.5 1 3\n300 2\n100 1\n\n464.73 900 2\n147.1128 100\n";
    Result r = run({path, "--spectra"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][3], "1000.500000");
    EXPECT_EQ(rows[1][4], "3");
    EXPECT_EQ(rows[1][6], "2");
    r = run({path, "--spectrum", "1", "--with-intensities"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(rowsOf(r.out)[1][1], "100.0000");   // sorted by m/z
    r = run({path, "--all"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(rowsOf(r.out).size(), 4u);
}

}  // namespace
}  // namespace korva::cli
