// korva structure, antigenic, wheel and the structure kinds of korva profile, run in-process.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class StructureCommands : public CommandLineTest {
protected:
    StructureCommands() : CommandLineTest("") {}
};

const std::string kProtein = "MKWVTFISLLLLFSSAYSRGVFRRDTHKSEIAHRFKDLGEEHFKGLVLIAFSQYLQQCPFDEHVKLVNELTEFAKTCVADESHAGCEKSLHTLFGDELCKVASLRETYGDMADCCEKQEPERNECFLSHKDDSPDLPKLKPDPNTLCDEFKADEKKFWGKYLYEIARRHPYFYAPELLYYANKYNGVFQECCQAEDKGACLLPKIETMREKVLASSARQRLRCASIQKFGERALKAWSVARLSQKFPKAEFVEVTKLVTDLTKVHKECCHGDLLECADDRADLAKYICDNQDTISSKLKECCDKPLLEKSHCIAEVEKDAIPENLPPLTADFAEDKDVCKNYQEAKDAFLGSFLYEYSRRHPEYAVSVLLRLAKEYEATLEECCAKDDPHACYSTVFDKLKHLVDEPQNLIKQNCDQFEKLGEYGFQNALIVRYTRKVPQVSTPTLVEVSRSLGKVGTRCCTKPESERMPCTEDYLSLILNRLCVLHEKTPVSEKVTKCCTESLVNRRPCFSALTPDETYVPKAFDEKLFTFHADICTLPDTEKQIKKQTALVELLKHKPKATEEQLKTVMENFVAFVDKCCAADDKEACFAVEGPKLVVSTQTALA";

TEST_F(StructureCommands, StructureRowsFromNineToLengthMinusEight) {
    Result r = run({"structure", "AAAAAAAAPGAAAAAAAAAA", "ACDEFG"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"name", "position", "residue", "helix", "sheet", "turn", "coil",
                                                 "state"}));
    ASSERT_EQ(rows.size(), 1u + 4);   // 9..12 of 20 residues, nothing of 6
    EXPECT_EQ(rows[1][1], "9");
    EXPECT_EQ(rows[1][2], "P");
    EXPECT_EQ(rows[4][1], "12");
    // The profile's gor curves are the same sums.
    Result profile = run({"profile", "--kind", "gor", "AAAAAAAAPGAAAAAAAAAA"});
    const auto curves = rowsOf(profile.out);
    ASSERT_EQ(curves.size(), 1u + 16);
    EXPECT_EQ(curves[1][1], "Alpha-helix");
    EXPECT_EQ(curves[1][4], rows[1][3]);
    EXPECT_EQ(curves[9][1], "Beta-turn");
    EXPECT_EQ(curves[9][4], rows[1][5]);
}

TEST_F(StructureCommands, ProfileCurvesOfTheAntigenicWindow) {
    Result r = run({"profile", "--kind", "antigenicity", "CAAAAAAV"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][2], "4");
    EXPECT_NEAR(std::stod(rows[1][4]), ((1.412 + 6 * 1.064) / 7 - 1) * 10, 1e-9);
    EXPECT_EQ(rowsOf(run({"profile", "--kind", "turns", std::string(18, 'G')}).out).size(), 1u + 2);
    // The Hopp-Woods user graph shipped with the program draws the hydrophilicity curve x 70 (sums of x 10).
    Result user = run({"profile", "--kind", "user", "--graph", test::dataFolder() + "hopp_woods.ugf", kProtein});
    Result hw = run({"profile", "--kind", "hydrophilicity", kProtein});
    ASSERT_EQ(user.code, 0) << user.err;
    const auto sums = rowsOf(user.out);
    const auto means = rowsOf(hw.out);
    ASSERT_EQ(means.size(), kProtein.size() - 6 + 1);
    for (size_t i = 1; i < means.size(); ++i)
        ASSERT_NEAR(std::stod(means[i][4]) * 70, std::stod(sums[i + 3][4]), 1e-6) << means[i][2];
}

TEST_F(StructureCommands, AntigenicSitesAndExtractedPeptides) {
    Result sites = run({"antigenic", "--predict", "a", "--run", "a=7", kProtein});
    ASSERT_EQ(sites.code, 0) << sites.err;
    const auto rows = rowsOf(sites.out);
    ASSERT_GT(rows.size(), 3u);
    EXPECT_EQ(rows[0].size(), 14u);
    EXPECT_EQ(rows[1][1], "1");
    for (size_t i = 1; i < rows.size(); ++i) {
        const int from = std::stoi(rows[i][3]), to = std::stoi(rows[i][4]);
        EXPECT_EQ(rows[i][2], kProtein.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1)));
        EXPECT_GE(to - from + 1, 1);
        EXPECT_GT(std::stod(rows[i][11]), 0);   // above the automatic cut-off of 0 (mean antigenicity above 1)
    }
    Result peptides = run({"antigenic", "--extract", "8-9", "--coupling", "lys,cys", "--flank", kProtein});
    ASSERT_EQ(peptides.code, 0) << peptides.err;
    const auto kept = rowsOf(peptides.out);
    ASSERT_GT(kept.size(), 1u);
    for (size_t i = 1; i < kept.size(); ++i) {
        EXPECT_TRUE(kept[i][8] == "1" || kept[i][9] == "1") << kept[i][2];
        const int length = std::stoi(kept[i][5]);
        EXPECT_TRUE(length == 8 || length == 9);
        EXPECT_NE(kept[i][2].find(". "), std::string::npos);
    }
}

TEST_F(StructureCommands, WheelRows) {
    Result r = run({"wheel", "ACDEFGHIKLMNPQRSTVWY", "--from", "20", "--to", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 1u + 19);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "2", "C", "0", "0", "0.000", "-90.000"}));
    EXPECT_EQ(rows[19][4], "1");
    EXPECT_EQ(rows[19][6], "-115.000");
}

TEST_F(StructureCommands, RefusedCalls) {
    struct Case { std::vector<std::string> args; int code; const char* says; };
    for (const Case& c : {
             Case{{"antigenic", "--predict", "a,x", "AAAA"}, 2, "--predict takes"},
             Case{{"antigenic", "--cutoff", "a=big", "AAAA"}, 2, "--cutoff takes"},
             Case{{"antigenic", "--run", "h=4", "AAAA"}, 2, "--run takes"},
             Case{{"antigenic", "--extract", "12-10", "AAAA"}, 2, "--extract takes"},
             Case{{"antigenic", "--extract", "6-10", "AAAA"}, 2, "--extract takes"},
             Case{{"antigenic", "--coupling", "lys", "AAAA"}, 2, "belongs to --extract"},
             Case{{"antigenic", "--extract", "7-9", "--coupling", "arg", "AAAA"}, 2, "--coupling takes"},
             Case{{"structure"}, 2, "structure"},
             Case{{"wheel", "AAA", "CCC"}, 2, "one SEQUENCE"},
             Case{{"wheel", "AAA", "--from", "0"}, 2, "--from takes"},
             Case{{"profile", "--kind", "gor", "--window", "3", "AAA"}, 2, "own window"},
         }) {
        Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace korva::cli
