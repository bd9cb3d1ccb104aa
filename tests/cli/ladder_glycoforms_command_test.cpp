// korva ladder and korva glycoforms in-process: the rows, the options that change them, and what they refuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class LadderCommand : public CommandLineTest {
protected:
    LadderCommand() : CommandLineTest("ladder") {}
};

// "ladder index first last fragment mass" of the rows.
std::vector<std::string> rungs(const std::string& out) {
    std::vector<std::string> picked;
    const auto rows = rowsOf(out);
    for (size_t k = 1; k < rows.size(); ++k)
        picked.push_back(rows[k][1] + " " + rows[k][2] + " " + rows[k][3] + " " + rows[k][4] + " " + rows[k][5] + " " +
                         rows[k][6]);
    return picked;
}

TEST_F(LadderCommand, RowsOfBothLaddersWithTheirOptions) {
    Result r = run({"--mono", "PEK"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(rowsOf(r.out)[0], (std::vector<std::string>{"peptide", "ladder", "index", "first", "last", "fragment", "mass"}));
    const std::vector<std::string> plain = rungs(r.out);
    ASSERT_EQ(plain.size(), 6u);
    EXPECT_EQ(plain[0], "N 1 1 3 PEK 372.2009");
    EXPECT_EQ(plain[2], "N 3 1 1 P 115.0633");
    EXPECT_EQ(plain[5], "C 3 3 3 K 146.1055");

    // A parent amide: the whole peptide carries it, the shorter N-terminal rungs a free acid.
    r = run({"--mono", "--cterm", "Amidation", "PEK"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> amide = rungs(r.out);
    EXPECT_EQ(amide[0], "N 1 1 3 PEK 371.2169");
    EXPECT_EQ(amide[1], plain[1]);
    EXPECT_EQ(amide[5], "C 3 3 3 K 145.1215");

    r = run({"--mono", "--mod", "2:Oxidation", "--charge", "2", "--decimals", "2", "PMK"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(rungs(r.out)[0], "N 1 1 3 PMK 196.10");   // (374.1988 + 15.9949 + 2 H) / 2
    EXPECT_EQ(rungs(r.out)[2], "N 3 1 1 P 58.54");

    r = run({"--json", "--average", "GG"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.front(), '[');
    EXPECT_NE(r.out.find("\"GG\""), std::string::npos);
}

TEST_F(LadderCommand, Refusals) {
    struct Case {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"--charge", "3", "PEK"}, 2},
        {{"--decimals", "3", "PEK"}, 2},
        {{"--average", "--mono", "PEK"}, 2},
        {{"--mod", "9:Oxidation", "PEK"}, 1},
        {{"PE1K"}, 1},
    };
    for (const Case& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[0];
        EXPECT_NE(r.err.find("korva ladder: "), std::string::npos) << r.err;
    }
}

class GlycoformsCommand : public CommandLineTest {
protected:
    GlycoformsCommand() : CommandLineTest("glycoforms") {}
};

TEST_F(GlycoformsCommand, RowsCompositionsAndPeptideMass) {
    Result r = run({"--mono", "NGSK"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"peptide", "peptide_mass", "family", "fucose", "bisecting", "chains",
                                                 "variant", "composition", "mass"}));
    ASSERT_EQ(rows.size(), 1u + 42 + 7 + 20);
    const double peptide = std::atof(rows[1][1].c_str());
    EXPECT_NEAR(peptide, 404.2019, 1e-3);
    bool found = false;
    for (const auto& row : rows)
        if (row[2] == "complex" && row[7] == "Hex5HexNAc4dHex1NeuAc2") {
            EXPECT_NEAR(std::atof(row[8].c_str()) - peptide, 2350.8304, 2e-4);
            EXPECT_EQ(row[3], "1");
            EXPECT_EQ(row[5] + " " + row[6], "Di +2Sia");
            found = true;
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(rows[43][2] + " " + rows[43][7], "high-mannose Hex5HexNAc2");
    EXPECT_EQ(rows[50][2] + " " + rows[50][7], "hybrid Hex7HexNAc3");

    // A modification weighs in the peptide as the peptide window counts it.
    Result modified = run({"--mono", "--mod", "4:Oxidation", "NGSM"});
    Result bare = run({"--mono", "NGSM"});
    ASSERT_EQ(modified.code, 0) << modified.err;
    EXPECT_NEAR(std::atof(rowsOf(modified.out)[1][8].c_str()) - std::atof(rowsOf(bare.out)[1][8].c_str()), 15.9949, 1e-4);

    r = run({"--all-variants", "NGSK", "LNVTR"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(rowsOf(r.out).size(), 1u + 2 * 4 * 69);
    r = run({"--fucose", "--bisecting", "NGSK"});
    EXPECT_EQ(rowsOf(r.out)[1][7], "Hex3HexNAc3dHex1");
}

TEST_F(GlycoformsCommand, DigestModeKeepsTheSequonPeptidesWithTheirMasses) {
    Result r = run({"--mono", "--enzyme", "Trypsin", "AGNGSKLLKWNCTEKPAGK"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> peptides;
    for (const auto& row : rowsOf(r.out))
        if (row[0] != "peptide" && (peptides.empty() || peptides.back() != row[0])) peptides.push_back(row[0]);
    // LLK holds no sequon; KP is no trypsin site, so WNCTEKPAGK stays whole.
    EXPECT_EQ(peptides, (std::vector<std::string>{"AGNGSK", "WNCTEKPAGK"}));
    Result alone = run({"--mono", "AGNGSK"});
    EXPECT_EQ(rowsOf(alone.out)[1][1], rowsOf(r.out)[1][1]);

    EXPECT_EQ(run({"--missed", "1", "NGSK"}).code, 2);
    EXPECT_EQ(run({"--enzyme", "NoSuchEnzyme", "NGSK"}).code, 1);
}

TEST_F(GlycoformsCommand, Refusals) {
    Result r = run({"--average", "--mono", "NGSK"});
    EXPECT_EQ(r.code, 2);
    r = run({"NG1SK"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("korva glycoforms: "), std::string::npos);
}

}  // namespace
}  // namespace korva::cli
