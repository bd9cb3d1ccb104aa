// korva digestdb run in-process: the summary row, the files it leaves, and what it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dbsearch/digest_database.h"
#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class DigestDbCommand : public CommandLineTest {
protected:
    DigestDbCommand() : CommandLineTest("digestdb") {}
    std::string fasta() {
        const std::string path = folder.file("proteins.fasta");
        std::ofstream(path, std::ios::binary) << ">sp|P1|ONE_HUMAN First protein of two\nMKWVTFISLLRGAKPEK\n"
                                                 ">sp|P2|TWO_HUMAN Second protein of two\nACDEKRR\n";
        return path;
    }
};

TEST_F(DigestDbCommand, BuildsAndReportsOneRow) {
    const std::string path = fasta();
    Result r = run({path, "--enzyme", "Trypsin", "--out", folder.file("tryp"), "--txt", "--comment", "test"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"base", "entries", "peptides", "da2_bytes", "data_files", "capped",
                                                 "seconds"}));
    EXPECT_EQ(rows[1][1], "2");
    EXPECT_EQ(rows[1][2], "6");
    EXPECT_EQ(rows[1][3], std::to_string(4 * (2 + 2 * 3 + 2 + 2 * 3)));
    const OnLineStatus online = DatabaseOnLine(folder.file("tryp"));
    ASSERT_TRUE(online.ok) << online.error;
    EXPECT_EQ(online.info.enzyme, "Trypsin");
    EXPECT_EQ(online.info.comment, "test");
    EXPECT_TRUE(std::filesystem::exists(folder.file("tryp.TXT")));

    // Without --out the name comes from enzyme and mass file, next to the database.
    Result named = run({path, "--rule", "/K", "--cys", "reduced"});
    ASSERT_EQ(named.code, 0) << named.err;
    EXPECT_EQ(DatabaseOnLine(folder.file("RuleAA_M")).info.spare1, "CYS SH");
}

TEST_F(DigestDbCommand, Refusals) {
    const std::string path = fasta();
    const std::string flat = folder.file("flat.txt");
    std::ofstream(flat) << "no headers here\n";
    const struct {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{path, "--rule", "-"}, kExitBadInput},
        {{flat, "--rule", "/K"}, kExitBadInput},
        {{path}, kExitUsage},
        {{path, "--rule", "/K", "--enzyme", "1"}, kExitUsage},
        {{path, "--rule", "/K", "--out", folder.file("a.b")}, kExitUsage},
        {{path, "--rule", "/K", "--cys", "both"}, kExitUsage},
        {{path, "--rule", "/K", "--format", "7"}, kExitUsage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

}  // namespace
}  // namespace korva::cli
