// korva cleavage run in-process: rows per protein and slot, limits, reports, the coverage file and usage errors.
#include <gtest/gtest.h>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

constexpr const char* kProtein = "MKWVTFISLLLLFSSAYSRGVFRRDTHKSEIAHRFKDLGEEHFKGLVLIAFSQYLQQCPFDEHVK";

class CleavageCommand : public CommandLineTest {};

TEST_F(CleavageCommand, RowsPerUsableSlotWithBinsExtremesAndCounters) {
    Result r = run({"cleavage", "--slots", "1,5", kProtein});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 3u) << r.out;
    EXPECT_EQ(rows[0].size(), 17u);
    EXPECT_EQ(rows[0][5], "bin_500");
    EXPECT_EQ(rows[0][12], "bin_4000");
    EXPECT_EQ(rows[1], (std::vector<std::string>{kProtein, "1", "Trypsin", "9", "1", "5", "2", "0", "0", "2", "0",
                                                 "0", "0", "174.201", "2434.786", "13", "52"}));
    EXPECT_EQ(rows[2][1], "5");

    // Without limits trypsin covers every residue once; equal limits show nothing.
    Result all = run({"cleavage", "--slots", "1", "--no-limits", kProtein});
    EXPECT_EQ(rowsOf(all.out)[1].back(), "65");
    Result none = run({"cleavage", "--slots", "1", "--mass-range", "1000-1000", kProtein});
    EXPECT_EQ(rowsOf(none.out)[1][15], "65");
    // Swapped limits are the same limits.
    Result swapped = run({"cleavage", "--slots", "1", "--mass-range", "5000-500", "--hplc-range", "100-0", kProtein});
    EXPECT_EQ(swapped.out, run({"cleavage", "--slots", "1", kProtein}).out);

    Result json = run({"cleavage", "--slots", "1", "--json", kProtein});
    ASSERT_EQ(json.code, 0) << json.err;
    EXPECT_NE(json.out.find("\"double_sites\": 1"), std::string::npos) << json.out;
}

TEST_F(CleavageCommand, ReportAndCoverageFile) {
    Result r = run({"cleavage", "--slots", "1", "--report", kProtein});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Enzyme: Trypsin    [Parameters: /K/R-\\P]\nTotal number of peptides: 9\n"
                         "Double cleavage sites: 1\nPeptide distribution:\n0   500  1000  1500  2000\n"
                         "  5     2     0     0 \n   2500  3000  3500   >\n  2     0     0     0 \n"
                         "Mass range: 174.201 Da - 2434.786 Da\n\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("FSQYLQQCPFDEHVK   65\n"), std::string::npos);

    const std::string file = folder.file("digests.cov");
    ASSERT_EQ(run({"cleavage", "--slots", "1-2", "--coverage", file, kProtein}).code, 0);
    Result read = run({"coverage", file});
    ASSERT_EQ(read.code, 0) << read.err;
    const auto rows = rowsOf(read.out);
    ASSERT_EQ(rows.size(), 4u) << read.out;
    EXPECT_EQ(rows[1][1], "Trypsin");
    EXPECT_EQ(rows[1][3], "9");
    EXPECT_EQ(rows[1][7], "0");   // the whole digest, limits aside
}

TEST_F(CleavageCommand, RefusedDefinitionsAndUsage) {
    folder.write("bad.ini", "[DISPLAY]\r\n[ENZYMES]\r\nENZNAME1=Trypsin\r\nENZCOND1=/K/R-\\P\r\nENZNAME2=Broken\r\nENZCOND2=--\r\n");
    Result r = run({"cleavage", "--settings", folder.file("bad.ini"), "--slots", "1-2", kProtein});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("korva cleavage: slot 2 (Broken): Error in cleavage definition!"), std::string::npos) << r.err;
    EXPECT_EQ(rowsOf(r.out).size(), 2u) << r.out;

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"cleavage", "--slots", "9", kProtein},
          {"cleavage", "--slots", "0-3", kProtein},
          {"cleavage", "--mass-range", "abc", kProtein},
          {"cleavage", "--report", "--json", kProtein},
          {"cleavage"}}) {
        Result u = run(args);
        EXPECT_EQ(u.code, 2) << args[1];
        EXPECT_NE(u.err.find("korva cleavage: "), std::string::npos) << u.err;
    }
}

}  // namespace
}  // namespace korva::cli
