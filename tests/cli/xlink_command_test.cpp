// korva xlink, in-process, over a copy of the shipped files: Cys combinations, reagent pairs with measured masses,
// the reagent table and the usage errors.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

using XLinkCommand = CommandLineTest;

constexpr const char* kTrypsin = "/K/R-\\P";

TEST_F(XLinkCommand, ReagentTableWeighsWhatUnimodSays) {
    const Result r = run({"xlink", "--reagents"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    // Unimod Xlink:DSS[138]/[156], DST[114]/[132], DTSSP[174], DSSO[158]/[176], BuUrBu[196]/[214].
    const struct { const char* name; const char* linked; const char* deadEnd; } expected[] = {
        {"DSS/BS3", "138.06808", "156.07864"}, {"DST", "113.99531", "132.00587"}, {"DSP/DTSSP", "173.98092", ""},
        {"DSSO", "158.00376", "176.01433"},     {"DSBU", "196.08479", "214.09536"}};
    for (const auto& e : expected) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r[0] == e.name; });
        ASSERT_NE(row, rows.end()) << e.name;
        EXPECT_EQ((*row)[7], e.linked) << e.name;
        if (*e.deadEnd) EXPECT_EQ((*row)[9], e.deadEnd) << e.name;
    }
}

TEST_F(XLinkCommand, CysCombinesChainsButNeverAPeptideWithItsOwnExtension) {
    // Two chains; with one missed cleavage AC-K... extensions hold the same Cys as their parts.
    const Result r = run({"xlink", "cys", "ACKGCR", "FCK", "--rule", kTrypsin, "--missed", "1", "--max", "4"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_GT(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"number", "average", "mono", "peptides", "cys", "label", "ranges"}));
    std::set<std::string> ranges;
    double last = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        ranges.insert(rows[i][6]);
        EXPECT_GE(std::stod(rows[i][1]), last);
        last = std::stod(rows[i][1]);
    }
    EXPECT_TRUE(ranges.count("1-3,4-6,8-10"));   // the three single-Cys peptides across both chains
    EXPECT_TRUE(ranges.count("8-10,1-6"));   // in peptide order: the extension comes last
    EXPECT_FALSE(ranges.count("1-3,1-6"));
    // Even only and an upper limit below 100 (none).
    const Result even = run({"xlink", "cys", "ACKGCR", "FCK", "--rule", kTrypsin, "--missed", "1", "--even",
                             "--high", "50"});
    ASSERT_EQ(even.code, 0) << even.err;
    for (const auto& row : rowsOf(even.out))
        if (row[0] != "number") EXPECT_EQ(std::stoi(row[4]) % 2, 0) << row[5];
    EXPECT_EQ(rowsOf(even.out).size(), 5u);   // the header, #4 (1-6), #1#2, #1#3, #2#3
}

TEST_F(XLinkCommand, PairListsOnceForOneProteinAndMatchesEveryMeasuredMass) {
    const Result same = run({"xlink", "pair", "GKAKRLEK", "GKAKRLEK", "--reagent", "dss/bs3", "--rule", kTrypsin,
                             "--mono", "--kinds", "peptide,xlink"});
    ASSERT_EQ(same.code, 0) << same.err;
    std::set<std::string> pairs;
    for (const auto& row : rowsOf(same.out)) {
        if (row[0] == "Peptide") EXPECT_TRUE(row[5].empty()) << "B's peptides are A's";
        if (row[0] != "X-link") continue;
        EXPECT_TRUE(pairs.insert(row[3] + "-" + row[4] + "/" + row[5] + "-" + row[6]).second);
        EXPECT_GT(std::stoi(row[3]), std::stoi(row[6])) << "overlapping or repeated pair";
    }
    EXPECT_FALSE(pairs.empty());

    // A typed reagent equals the table's; two measured masses near one entry give two hit rows.
    const Result typed = run({"xlink", "pair", "GKAKR", "LEKMAAK", "--linked", "C8H10O2", "--dead-end", "C8H12O3",
                              "--groups", "amine,amine", "--rule", kTrypsin, "--mh2"});
    const Result table = run({"xlink", "pair", "GKAKR", "LEKMAAK", "--reagent", "DSS/BS3", "--rule", kTrypsin, "--mh2"});
    ASSERT_EQ(typed.code, 0) << typed.err;
    EXPECT_EQ(typed.out, table.out);
    const auto rows = rowsOf(typed.out);
    const auto pair = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r[0] == "X-link"; });
    ASSERT_NE(pair, rows.end());
    const double m = std::stod((*pair)[1]);
    EXPECT_NEAR(std::stod((*pair)[2]), (m + 1.00727647) / 2, 1e-5);
    {
        std::ofstream f(folder.file("measured.txt"));
        f << std::to_string(m + m * 20e-6) << "\n" << std::to_string(m - m * 30e-6) << "\n5000.0\n";
    }
    const Result hits = run({"xlink", "pair", "GKAKR", "LEKMAAK", "--reagent", "DSS/BS3", "--rule", kTrypsin,
                             "--masses", folder.file("measured.txt"), "--ppm", "50"});
    ASSERT_EQ(hits.code, 0) << hits.err;
    int found = 0;
    for (const auto& row : rowsOf(hits.out))
        if (row[0] == "X-link" && row[1] == (*pair)[1]) ++found;
    EXPECT_EQ(found, 2);
}

TEST_F(XLinkCommand, ErrorsSayWhatIsWrong) {
    const struct { std::vector<std::string> args; int code; const char* says; } cases[] = {
        {{"xlink"}, 2, "cys SEQUENCE"},
        {{"xlink", "both", "AC"}, 2, "cys or pair"},
        {{"xlink", "cys", "ACK"}, 2, "--enzyme"},
        {{"xlink", "cys", "ACK", "--rule", kTrypsin, "--max", "5"}, 2, "--max"},
        {{"xlink", "pair", "ACK", "--rule", kTrypsin, "--reagent", "DSS/BS3"}, 2, "two sequences"},
        {{"xlink", "pair", "ACK", "GK", "--rule", kTrypsin, "--reagent", "NOPE"}, 1, "no reagent"},
        {{"xlink", "pair", "ACK", "GK", "--rule", kTrypsin}, 2, "--reagent"},
        {{"xlink", "pair", "ACK", "GK", "--rule", kTrypsin, "--reagent", "DST", "--missed", "9"}, 2, "--missed"},
        {{"xlink", "pair", "ACK", "GK", "--rule", kTrypsin, "--linked", "Qq9", "--dead-end", "C", "--groups",
          "amine,amine"}, 1, "--linked"},
        {{"xlink", "pair", "ACK", "GK", "--rule", kTrypsin, "--reagent", "DST", "--kinds", "all"}, 2, "--kinds"},
    };
    for (const auto& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find("korva xlink: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace korva::cli
