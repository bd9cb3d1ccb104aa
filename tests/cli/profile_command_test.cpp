// korva profile runs in-process: the rows the graph windows draw, for each kind, and the calls it refuses.
#include <gtest/gtest.h>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class ProfileCommand : public CommandLineTest {
protected:
    ProfileCommand() : CommandLineTest("profile") {}
};

// The value column of every row of one curve.
std::vector<long long> values(const std::string& out, const std::string& curve) {
    std::vector<long long> result;
    const auto rows = rowsOf(out);
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i][1] == curve) result.push_back(std::stoll(rows[i][4]));
    return result;
}

TEST_F(ProfileCommand, HydrophobicityRowsAreWindowSumsAtTheCentreResidue) {
    Result r = run({"mkwvtf", "IBR", "--window", "3"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 1u + 6 + 3);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"name", "curve", "position", "residue", "value"}));
    // M K W = 19 - 39 - 9, centred on K (residue 2): lower case reads as residues.
    EXPECT_EQ(rows[2], (std::vector<std::string>{"mkwvtf", "hydrophobicity", "2", "K", "-29"}));
    EXPECT_EQ(rows[1][4], "0");
    EXPECT_EQ(rows[6][4], "0");
    EXPECT_EQ(rows[8], (std::vector<std::string>{"IBR", "hydrophobicity", "2", "B", "-35"}));
    // The default window is 7.
    Result seven = run({"IIIIIII"});
    EXPECT_EQ(values(seven.out, "hydrophobicity"), (std::vector<long long>{0, 0, 0, 315, 0, 0, 0}));
}

TEST_F(ProfileCommand, PrimerAndUserGraphsPrintOneCurveEach) {
    Result primer = run({"--kind", "primer", "MWBLLSRX"});
    ASSERT_EQ(primer.code, 0) << primer.err;
    EXPECT_EQ(values(primer.out, "9mer"), (std::vector<long long>{0, 6, 11, 16, 18, 18, 16, 0}));
    EXPECT_EQ(values(primer.out, "27mer"), std::vector<long long>(8, 0));

    std::string text = "KORVA USER GRAPH V. 1\nname\ncomment\n2\n2\n50\n1\nfirst\n";
    for (int row = 1; row <= 23; ++row) text += std::to_string(row == 4 ? 1 : 0) + "\n";   // A = 1
    text += "\n";   // graph 2 without an ID
    for (int row = 1; row <= 23; ++row) text += std::to_string(row == 2 ? 5 : 0) + "\n";   // C-terminus + 5
    folder.write("two.ugf", text);
    Result user = run({"--kind", "user", "--graph", folder.file("two.ugf"), "AJA"});
    EXPECT_EQ(user.code, 1);   // J has no row
    EXPECT_NE(user.err.find("1 residue(s) without a row"), std::string::npos) << user.err;
    EXPECT_EQ(values(user.out, "first"), (std::vector<long long>{2, 0, 2}));
    EXPECT_EQ(values(user.out, "graph 2"), (std::vector<long long>{0, 0, 5}));
    Result smoothed = run({"--kind", "user", "--graph", folder.file("two.ugf"), "--window", "3", "AAA"});
    EXPECT_EQ(values(smoothed.out, "first"), (std::vector<long long>{0, 6, 0}));
}

TEST_F(ProfileCommand, ReadsSequenceFilesAndSkipsWhatNoWindowHolds) {
    const std::string fasta = folder.write("in.fasta", ">short one\nIIIIIII\n>long\n" + std::string(10001, 'A') + "\n");
    Result r = run({"--fasta", fasta});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("long: 10001 residues"), std::string::npos) << r.err;
    EXPECT_EQ(values(r.out, "hydrophobicity"), (std::vector<long long>{0, 0, 0, 315, 0, 0, 0}));
    EXPECT_EQ(rowsOf(r.out)[1][0], "short");
}

TEST_F(ProfileCommand, RefusesWhatItCannotDraw) {
    struct Case { std::vector<std::string> args; int code; const char* says; };
    const std::string bad = folder.write("bad.ugf", "not a graph\n");
    for (const Case& c : {
             Case{{"--window", "4", "AAA"}, 2, "odd size from 1 to 23"},
             Case{{"--window", "25", "AAA"}, 2, "odd size from 1 to 23"},
             Case{{"--kind", "user", "AAA"}, 2, "needs --graph"},
             Case{{"--kind", "user", "--graph", bad, "AAA"}, 1, "first line must be"},
             Case{{"--kind", "user", "--graph", folder.file("missing.ugf"), "AAA"}, 1, "Cannot read"},
             Case{{"--kind", "user", "--graph", test::dataFolder() + "hopp_woods.ugf", "--window", "17", "A"}, 2,
                  "1 to 15"},
             Case{{"--kind", "primer", "--window", "3", "AAA"}, 2, "own windows"},
             Case{{"--kind", "charge", "AAA"}, 2, "--kind takes"},
             Case{{"--graph", bad, "AAA"}, 2, "belongs to --kind user"},
         }) {
        Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace korva::cli
