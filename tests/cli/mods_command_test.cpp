// korva mods and the --mod/--mod-file options of korva mass, in-process, over a copy of the shipped files.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/korva/cli.h"
#include "core/modification_table.h"
#include "platform/message_sink.h"
#include "tests/test_support.h"

namespace korva::cli {
namespace {

struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

std::vector<std::vector<std::string>> rows(const std::string& text) {
    std::vector<std::vector<std::string>> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        result.push_back(fields);
    }
    return result;
}

class ModificationCommands : public ::testing::Test {
protected:
    void SetUp() override {
        launchFolder_ = std::filesystem::current_path();
        for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
        globalModificationTable() = ModificationTable{};
        // The shipped settings load COMMON.MOD; most cases here start from no modification file.
        setModificationFile("");
    }
    void TearDown() override {
        std::filesystem::current_path(launchFolder_);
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

    Result run(std::vector<std::string> args) {
        std::istringstream in;
        std::ostringstream out, err;
        Result result;
        result.code = cli::run(args, Environment{folder.file("korva")}, in, out, err);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    test::ScratchFolder folder;
    RecordingSink sink;
    ScopedMessageSink scoped{sink};
    std::filesystem::path launchFolder_;
};

TEST_F(ModificationCommands, ModsListsTheFileTheSettingsName) {
    setModificationFile("common.mod");   // found in the system folder without regard to case
    Result r = run({"mods"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto table = rows(r.out);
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
    EXPECT_GT(rows(r.out).size(), 10u);
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_F(ModificationCommands, ModsWithoutAFileSaysSo) {
    Result r = run({"mods"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(rows(r.out).size(), 1u);
    EXPECT_NE(r.err.find("no modification file loaded"), std::string::npos);

    r = run({"mods", "--mod-file", folder.file("GLYCANS.MOD")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(rows(r.out)[1][0], "Hex");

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
    auto before = rows(plain.out)[1];
    auto after = rows(modified.out)[1];
    // The second modification of residue 1 takes the place of the first.
    EXPECT_NEAR(std::stod(after[4]) - std::stod(before[4]), 79.966331 + 15.994915, 2e-5);
    EXPECT_EQ(std::stoll(after[2]) - std::stoll(before[2]), 80 + 16);
    EXPECT_NE(after[5], before[5]);   // the formula carries the phosphate

    // The options hold for every sequence of the run; one on which a modification cannot sit gets no mass.
    Result r = run({"mass", "MKSPEPTIDE", "MKA", "--mod", "3:Phospho"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("MKA: --mod Phospho at 3: does not sit on A there"), std::string::npos) << r.err;
    EXPECT_EQ(rows(r.out)[2][3], "nan");
    r = run({"mass", "MK", "--mod", "3:Phospho"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("the sequence has 2 residues"), std::string::npos) << r.err;
}

TEST_F(ModificationCommands, MassModificationErrors) {
    const std::string own = folder.write("OWN.MOD", "MODIFICATION V.3.01\r\nHeavy\r\n100.5 100.25\r\nG\r\n1\r\n");
    Result r = run({"mass", "GGG", "--mod-file", own, "--mod", "2:Heavy"});
    ASSERT_EQ(r.code, 0) << r.err;
    Result plain = run({"mass", "GGG"});
    EXPECT_NEAR(std::stod(rows(r.out)[1][4]) - std::stod(rows(plain.out)[1][4]), 100.25, 1e-5);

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
        {{"mass", "GGG", "--mod-file", folder.file("MISSING.MOD"), "--mod", "2:Heavy"}, 1, "cannot read"},
    };
    for (const Case& c : cases) {
        Result result = run(c.args);
        EXPECT_EQ(result.code, c.code) << c.args[3];
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace korva::cli
