// korva protmass run in-process on a small FastA file, digested on first use: the window, the Met check, the cap
// and what it refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class ProtmassCommand : public CommandLineTest {
protected:
    ProtmassCommand() : CommandLineTest("protmass") {}
    // P1 less its methionine weighs exactly what P2 weighs (about 9,969 Da); P3 lies far below.
    std::string fasta(int copies = 1) {
        const std::string path = folder.file("prot.fasta");
        std::ofstream out(path, std::ios::binary);
        for (int k = 0; k < copies; ++k)
            out << ">sp|P1|ONE met protein\nM" << std::string(140, 'A') << "\n>sp|P2|TWO plain protein\n"
                << std::string(140, 'A') << "\n>sp|P3|THREE small protein\n" << std::string(100, 'G') << "\n";
        return path;
    }
};

TEST_F(ProtmassCommand, ListsTheWindowAndJudgesMethionine) {
    const std::string db = fasta();
    Result r = run({"--db", db, "--precision", "99", "9970"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 2u) << r.out;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"rank", "protein", "mass_da", "deviation_da", "met_removed",
                                                 "accession", "description", "data_file", "offset"}));
    EXPECT_EQ(rows[1][1], "2");
    EXPECT_EQ(rows[1][4], "0");
    EXPECT_NEAR(std::stod(rows[1][2]), 9969.0, 1.0);
    EXPECT_NEAR(std::stod(rows[1][3]), std::stod(rows[1][2]) - 9970, 1e-9);
    EXPECT_NE(r.err.find("3 proteins searched - 1 hits"), std::string::npos) << r.err;

    r = run({"--db", db, "--precision", "99", "--met-check", "9970"});
    ASSERT_EQ(r.code, 0) << r.err;
    rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 3u) << r.out;
    EXPECT_EQ(rows[1][1], "1");   // as close as P2 without its methionine, and earlier in the database
    EXPECT_EQ(rows[1][4], "1");
    EXPECT_EQ(rows[1][3], rows[2][3]);
    EXPECT_EQ(rows[2][1], "2");
    EXPECT_EQ(rows[2][8], std::to_string(std::string(">sp|P1|ONE met protein\n").size() + 142));

    r = run({"--db", db, "--precision", "99", "--json", "9970"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("{\"rank\": 1, \"protein\": 2, \"mass_da\": 9968.935"), std::string::npos) << r.out;
}

TEST_F(ProtmassCommand, TooManyHitsListsTheClosestAndFails) {
    const Result r = run({"--db", fasta(201), "--precision", "99", "--met-check", "9970"});
    EXPECT_EQ(r.code, kExitBadInput);
    EXPECT_EQ(rowsOf(r.out).size(), 401u);
    EXPECT_NE(r.err.find("korva protmass: Error, too many hits!"), std::string::npos) << r.err;
}

TEST_F(ProtmassCommand, Refusals) {
    const std::string db = fasta();
    const struct {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{"--db", db, "9970"}, kExitUsage, "--precision"},
        {{"--precision", "5", "9970"}, kExitUsage, "--db"},
        {{"--db", db, "--precision", "5", "abc"}, kExitUsage, "MASS"},
        {{"--db", db, "--precision", "0", "9970"}, kExitUsage, "--precision"},
        {{"--db", db, "--precision", "10", "1000"}, kExitBadInput, "Deviation too high"},
        {{"--db", folder.file("none.DA2"), "--precision", "5", "9970"}, kExitBadInput, "korva protmass: "},
    };
    for (const auto& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.back() << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace korva::cli
