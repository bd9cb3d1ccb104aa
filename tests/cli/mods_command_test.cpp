// korva mods and the --mod/--mod-file options of korva mass, in-process, over a copy of the shipped files.
#include <gtest/gtest.h>

#include "core/modification_table.h"
#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class ModificationCommands : public CommandLineTest {
protected:
    void SetUp() override {
        CommandLineTest::SetUp();
        globalModificationTable() = ModificationTable{};
        // The shipped settings load COMMON.MOD; most cases here start from no modification file.
        setModificationFile("");
    }
    void TearDown() override {
        CommandLineTest::TearDown();
        globalModificationTable() = ModificationTable{};
    }

    // The settings name the modification file to load at start.
    void setModificationFile(const std::string& value) {
        std::string ini = test::readFile(folder.file("KORVA.INI"));
        const size_t at = ini.find("MODIFFILE=");
        ASSERT_NE(at, std::string::npos);
        ini.replace(at, ini.find('\r', at) - at, "MODIFFILE=" + value);
        folder.write("KORVA.INI", ini);
    }
};

TEST_F(ModificationCommands, ModsListsTheFileTheSettingsName) {
    setModificationFile("common.mod");   // found in the system folder without regard to case
    Result r = run({"mods"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto table = rowsOf(r.out);
    ASSERT_EQ(table.size(), 31u);
    EXPECT_EQ(table[0], (std::vector<std::string>{"name", "formula", "residues", "average", "monoisotopic", "charge"}));
    EXPECT_EQ(table[1][0], "Phospho");
    EXPECT_EQ(table[1][1], "+H1O3P1");
    EXPECT_EQ(table[1][2], "STY");
    EXPECT_NEAR(std::stod(table[1][4]), 79.966331, 2e-6);   // the settings keep 7 decimals per element
    EXPECT_EQ(table[1][5], "-1");
    EXPECT_EQ(globalModificationTable().fileName, "COMMON.MOD");
}

TEST_F(ModificationCommands, ShippedSettingsLoadTheCommonModifications) {
    setModificationFile("COMMON.MOD");
    Result r = run({"mods"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_GT(rowsOf(r.out).size(), 10u);
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_F(ModificationCommands, ModsWithoutAFileSaysSo) {
    Result r = run({"mods"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(rowsOf(r.out).size(), 1u);
    EXPECT_NE(r.err.find("no modification file loaded"), std::string::npos);

    r = run({"mods", "--mod-file", folder.file("GLYCANS.MOD")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(rowsOf(r.out)[1][0], "Hex");

    r = run({"mods", "--mod-file", folder.file("AA_MASS.MSS")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("is not a modification file"), std::string::npos);
}

TEST_F(ModificationCommands, MassWeighsTheModificationsOnTheirResidues) {
    setModificationFile("COMMON.MOD");
    Result plain = run({"mass", "MKSPEPTIDE"});
    ASSERT_EQ(plain.code, 0) << plain.err;
    Result modified = run({"mass", "MKSPEPTIDE", "--mod", "3:phospho", "--mod", "1:>Acetyl", "--mod", "1:Oxidation"});
    ASSERT_EQ(modified.code, 0) << modified.err;
    auto before = rowsOf(plain.out)[1];
    auto after = rowsOf(modified.out)[1];
    // The second modification of residue 1 takes the place of the first.
    EXPECT_NEAR(std::stod(after[4]) - std::stod(before[4]), 79.966331 + 15.994915, 2e-5);
    EXPECT_EQ(std::stoll(after[2]) - std::stoll(before[2]), 80 + 16);
    EXPECT_NE(after[5], before[5]);   // the formula carries the phosphate

    // The options hold for every sequence of the run; one on which a modification cannot sit gets no mass.
    Result r = run({"mass", "MKSPEPTIDE", "MKA", "--mod", "3:Phospho"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("MKA: --mod Phospho at 3: does not sit on A there"), std::string::npos) << r.err;
    EXPECT_EQ(rowsOf(r.out)[2][3], "nan");
    r = run({"mass", "MK", "--mod", "3:Phospho"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("the sequence has 2 residues"), std::string::npos) << r.err;
}

TEST_F(ModificationCommands, MassModificationErrors) {
    const std::string own = folder.write("OWN.MOD", "MODIFICATION V.3.01\r\nHeavy\r\n100.5 100.25\r\nG\r\n1\r\n");
    Result r = run({"mass", "GGG", "--mod-file", own, "--mod", "2:Heavy"});
    ASSERT_EQ(r.code, 0) << r.err;
    Result plain = run({"mass", "GGG"});
    EXPECT_NEAR(std::stod(rowsOf(r.out)[1][4]) - std::stod(rowsOf(plain.out)[1][4]), 100.25, 1e-5);
    // Its atoms are unknown: no formula, rather than that of plain GGG under a mass 100 Da higher.
    EXPECT_EQ(rowsOf(plain.out)[1][5], "C6H11N3O4");
    EXPECT_EQ(rowsOf(r.out)[1][5], "");

    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {{"mass", "GGG", "--mod", "2"}, 2, "--mod takes POSITION:NAME"},
        {{"mass", "GGG", "--mod", "0:Heavy"}, 2, "--mod takes POSITION:NAME"},
        {{"mass", "GGG", "--mod", "x:Heavy"}, 2, "--mod takes POSITION:NAME"},
        {{"mass", "GGG", "--mod-file", own, "--mod", "2:Light"}, 1, "no modification \"Light\""},
        {{"mass", "GGG", "--mod", "2:Heavy"}, 1, "none loaded"},
        {{"mass", "GGG", "--mod-file", folder.file("MISSING.MOD"), "--mod", "2:Heavy"}, 1, "MISSING.MOD: no such file"},
    };
    for (const Case& c : cases) {
        Result result = run(c.args);
        EXPECT_EQ(result.code, c.code) << c.args[3];
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace korva::cli
