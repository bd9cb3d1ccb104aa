// korva peplist run in-process: whole peptides and their stretches, rows for masses without hits, refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class PeplistCommand : public CommandLineTest {
protected:
    PeplistCommand() : CommandLineTest("peplist") {}
};

TEST_F(PeplistCommand, WholePeptidesAndStretches) {
    const std::string path = folder.file("peptides.fasta");
    std::ofstream(path, std::ios::binary) << ">pep one\nPEPT\nIDE\n>gly\nGGGG\n";
    // PEPTIDE (mono, neutral) and a mass without hits.
    Result r = run({"--peptides", path, "--mono", "--mass", "799.36", "--mass", "500"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 3u) << r.out;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"mass", "name", "sequence", "start", "end", "computed", "difference", "ppm"}));
    EXPECT_EQ(rows[1][1], "pep one");
    EXPECT_EQ(rows[1][2], "PEPTIDE");
    EXPECT_EQ(rows[1][5].substr(0, 7), "799.359");
    EXPECT_EQ(rows[2], (std::vector<std::string>{"500.0000", "", "", "", "", "", "", ""}));
    EXPECT_NE(r.err.find("1 hits at 50 ppm precision"), std::string::npos) << r.err;

    // GG as M+H: three stretches of GGGG.
    r = run({"GGGG", "--fragments", "--mono", "--ion", "MH", "--mass", "133.0608"});
    ASSERT_EQ(r.code, 0) << r.err;
    rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 4u) << r.out;
    EXPECT_EQ(rows[1][1], "#1");
    EXPECT_EQ(rows[3][3], "3");
    EXPECT_EQ(rows[3][4], "4");
}

TEST_F(PeplistCommand, Refusals) {
    const struct {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"--mass", "800"}, kExitUsage},                           // no peptides
        {{"PEPTIDE"}, kExitUsage},                                 // no masses
        {{"PEPTIDE", "--mass", "800", "--ppm", "5"}, kExitUsage},
        {{"PEPTIDE", "--mass", "800", "--ion", "M+Na"}, kExitUsage},
        {{"12 34", "--mass", "800"}, kExitBadInput},               // no residue letters
        {{"PEPTIDE", "--ion", "MH", "--mass", "1.0"}, kExitBadInput},   // at the ion correction
        {{"--peptides", folder.file("none.txt"), "--mass", "800"}, kExitBadInput},
    };
    for (const auto& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.front() << ": " << r.err;
        EXPECT_EQ(r.err.rfind("korva peplist: ", 0), 0u) << r.err;
    }
}

}  // namespace
}  // namespace korva::cli
