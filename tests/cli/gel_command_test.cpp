// korva gel runs in-process: the rows of proteins and their forms, the database reading, the table export and
// the usage errors.
#include <gtest/gtest.h>
#include <zlib.h>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class GelCommand : public CommandLineTest {};

constexpr const char* kNine = "MKWVTFISL";

TEST_F(GelCommand, ListsTheProteinItsTrimsAndPhosphoForms) {
    Result r = run({"gel", kNine, "--trim", "2", "--steps", "5", "--phospho", "1"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 1u + 1u + 8u + 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"name", "kind", "first", "last", "phospho", "mass", "pI"}));
    EXPECT_EQ(rows[1][1], "protein");
    // N-trims from 3, 5, 7, 9; C-trims ending at 7, 5, 3, 1.
    const char* expected[][3] = {{"N-trim", "3", "9"}, {"C-trim", "1", "7"}, {"N-trim", "5", "9"}, {"C-trim", "1", "5"},
                                 {"N-trim", "7", "9"}, {"C-trim", "1", "3"}, {"N-trim", "9", "9"}, {"C-trim", "1", "1"}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(rows[2 + i][1], expected[i][0]) << i;
        EXPECT_EQ(rows[2 + i][2], expected[i][1]) << i;
        EXPECT_EQ(rows[2 + i][3], expected[i][2]) << i;
    }
    EXPECT_EQ(rows[10][1], "phospho");
    EXPECT_NEAR(std::stod(rows[10][5]) - std::stod(rows[1][5]), 79.98, 0.01);
    EXPECT_LT(std::stod(rows[10][6]), std::stod(rows[1][6]));

    Result tails = run({"gel", kNine, "--tails"});
    ASSERT_EQ(tails.code, 0) << tails.err;
    EXPECT_EQ(rowsOf(tails.out).size(), 1u + 1u + 16u);
    EXPECT_EQ(rowsOf(tails.out)[2][1], "N-tail");
}

TEST_F(GelCommand, TableIsTheWindowsExport) {
    Result r = run({"gel", kNine, "--trim", "3", "--table"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0], "N-trim 4-9 MKWVTFISL");
    EXPECT_EQ(rows[0][1].find('.'), std::string::npos);   // whole daltons
    EXPECT_EQ(rows[0][2].size() - rows[0][2].find('.'), 3u);
}

TEST_F(GelCommand, ReadsDatabasesAsTheWindowDoes) {
    const std::string text = ">sp|P69905|HBA_HUMAN Hemoglobin subunit alpha\nmvlspadktnvkaawgkvgahageygaealermflsf\n"
                             ">sp|P00000|EMPTY_HUMAN Nothing but digits\n12345\n"
                             ">sp|P68871|HBB_HUMAN Hemoglobin subunit beta\nMVHLTPEEKSAVTALWGKVNVDEVGGEALGRLLVVYPWTQRF\n";
    const std::string gz = folder.file("db.fasta.gz");
    gzFile out = gzopen(gz.c_str(), "wb");
    gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
    gzclose(out);
    Result plain = run({"gel", "--fasta", folder.write("db.fasta", text)});
    ASSERT_EQ(plain.code, 0) << plain.err;
    const auto rows = rowsOf(plain.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][0], "sp|P69905|HBA_HUMAN");
    EXPECT_EQ(rows[2][0], "sp|P68871|HBB_HUMAN");
    EXPECT_NE(plain.err.find("1 entries without residues"), std::string::npos) << plain.err;
    EXPECT_EQ(run({"gel", "--fasta", gz}).out, plain.out);

    Result shortHeaders = run({"gel", "--fasta", folder.write("short.fasta", ">a\nMK\n>b\nMK\n")});
    EXPECT_EQ(shortHeaders.code, 1);
    EXPECT_NE(shortHeaders.err.find("korva gel: "), std::string::npos);
    EXPECT_NE(shortHeaders.err.find("Database not in correct FastA format."), std::string::npos);
}

TEST_F(GelCommand, RefusesWhatItCannotDo) {
    struct Case {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"gel"}, 2},
        {{"gel", kNine, "--trim", "4"}, 2},
        {{"gel", kNine, "--phospho", "5"}, 2},
        {{"gel", kNine, "--steps", "0"}, 2},
        {{"gel", kNine, "--table", "--json"}, 2},
        {{"gel", kNine, "--fasta", "x.fasta"}, 2},
        {{"gel", "123"}, 1},
        {{"gel", "--fasta", "missing.fasta"}, 1},
    };
    for (const Case& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << ::testing::PrintToString(c.args) << r.err;
        EXPECT_EQ(r.err.rfind("korva gel: ", 0), 0u) << r.err;
    }
}

}  // namespace
}  // namespace korva::cli
