// korva massfile and korva elements, in-process, over a copy of the shipped files.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/mass_table.h"
#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class MassFileCommand : public CommandLineTest {
protected:
    // A copy of the shipped mass file with some lines replaced: 4 lines per entry, line 4 the formula.
    std::string massFileWith(const std::vector<std::pair<int, std::string>>& lines) {
        std::string text = test::readFile(test::dataFolder() + "/AA_MASS.MSS");
        std::vector<std::string> all;
        for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            all.push_back(text.substr(start, end - start));
        for (const auto& [index, line] : lines) all.at(index) = line;
        std::string joined;
        for (const std::string& line : all) joined += line + "\r\n";
        return folder.write("faulty.mss", joined);
    }
};

TEST_F(MassFileCommand, CheckFindsTheFaultsAFileHolds) {
    Result clean = run({"massfile", folder.file("AA_MASS.MSS"), "--check"});
    EXPECT_EQ(clean.code, 0) << clean.err;
    EXPECT_EQ(clean.out, "entry\tcode\tproblem\n");

    // entry 3 (C) as "CH4", entry 5 (E) with an unknown element, entry 8 (H) given the code A of entry 2
    const std::string file = massFileWith({{3 * 4 + 3, "C3H5N1O1S"}, {5 * 4 + 3, "C5H7Xy1O3"}, {8 * 4, "A"}});
    Result r = run({"massfile", file, "--check"});
    EXPECT_EQ(r.code, 1);
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 4u) << r.out;
    EXPECT_EQ(rows[1][0], "2");
    EXPECT_EQ(rows[1][1], "A");
    EXPECT_NE(rows[1][2].find("duplicate code: entry 8"), std::string::npos);
    EXPECT_EQ(rows[2][0], "3");
    EXPECT_NE(rows[2][2].find("\"S\" has no count"), std::string::npos);
    EXPECT_EQ(rows[3][1], "E");
    EXPECT_NE(rows[3][2].find("\"Xy\" is no element"), std::string::npos);
}

TEST_F(MassFileCommand, EditsAndSavesByTheEditorsRulesAndTheResiduesCommandReadsTheFileBack) {
    Result r = run({"massfile", folder.file("AA_MASS.MSS"), "--pk-set", "free", "--set", "A=C3H7N1O2", "--out",
                    folder.file("A very long mass file name.mss")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("saved as A very long mass fil.MSS"), std::string::npos);
    const std::string saved = folder.file("A very long mass fil.MSS");
    ASSERT_TRUE(std::filesystem::exists(saved));

    Result listed = run({"residues", "--mass-file", saved});
    ASSERT_EQ(listed.code, 0) << listed.err;
    bool sawA = false, sawK = false;
    for (const auto& row : rowsOf(listed.out)) {
        if (row[0] == "A") sawA = (row[3] == "C3H7N1O2");
        if (row[0] == "K") sawK = (row[7] == "10.66" && row[8] == "1");
    }
    EXPECT_TRUE(sawA);
    EXPECT_TRUE(sawK);
    // and it reloads to the same entries the command shows
    Result again = run({"massfile", saved});
    Result direct = run({"massfile", folder.file("AA_MASS.MSS"), "--pk-set", "free", "--set", "A=C3H7N1O2"});
    ASSERT_EQ(again.code, 0);
    EXPECT_EQ(again.out, direct.out);
}

TEST_F(MassFileCommand, PrintGivesThePrintout) {
    Result r = run({"massfile", folder.file("AA_MASS.MSS"), "--print"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto text = lines(r.out);
    ASSERT_GT(text.size(), 40u);
    EXPECT_EQ(text[0], "Mass file: AA_MASS.MSS");
    EXPECT_EQ(text[1], "Residues:");
    EXPECT_NE(std::find(text.begin(), text.end(), " A  Ala     Alanine             C3H5N1O1   71.0779"), text.end());
    EXPECT_EQ(text.back(), " Fe         Iron  55.84500 55.934936");
}

TEST_F(MassFileCommand, RefusesWhatItCannotUse) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    const std::string file = folder.file("AA_MASS.MSS");
    for (const Case& k : {Case{{"massfile", file, "--pk-set", "mine"}, 2, "--pk-set takes standard"},
                          Case{{"massfile", file, "--set", "A"}, 2, "CODE=FORMULA"},
                          Case{{"massfile", file, "--set", "A=CH4"}, 1, "\"CH\" is no element"},
                          Case{{"massfile", file, "--set", "#=C1"}, 1, "no entry carries the code #"},
                          Case{{"massfile", folder.file("none.mss")}, 1, "no such file"},
                          Case{{"massfile", file, "--out", folder.path() + "nofolder/x.mss"}, 1, ""}}) {
        Result r = run(k.args);
        EXPECT_EQ(r.code, k.code) << k.args.back() << r.err;
        EXPECT_EQ(r.err.rfind("korva massfile: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(k.message), std::string::npos) << r.err;
    }
}

TEST_F(MassFileCommand, ElementsListsTheSettingsTableAndTheStandardOne) {
    Result r = run({"elements"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"slot", "symbol", "name", "average", "monoisotopic"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "C", "Carbon", "12.01070000", "12.00000000"}));
    EXPECT_EQ(rows[15][1], "Zn");
    EXPECT_EQ(rows[15][4], "63.92914200");

    // a settings table without iodine; the standard one still has it
    std::string ini = test::readFile(folder.file("KORVA.INI"));
    const size_t at = ini.find("AM10=");
    ini.replace(at, ini.find('\r', at) - at, "AM10=");
    folder.write("KORVA.INI", ini);
    EXPECT_EQ(rowsOf(run({"elements"}).out).size(), 16u);
    const auto defaults = rowsOf(run({"elements", "--defaults"}).out);
    ASSERT_EQ(defaults.size(), 17u);
    EXPECT_EQ(defaults[10][1], "I");
    EXPECT_EQ(defaults[10][4], "126.90447190");
}

}  // namespace
}  // namespace korva::cli
