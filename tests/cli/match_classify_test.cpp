// korva match --classify: every sequence one protein, each hit unique or common, the pages' texts and the fit.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class MatchClassify : public CommandLineTest {
protected:
    MatchClassify() : CommandLineTest("match") {}
};

// [M+H]+ of GK (and KG) and of LLR with the default table.
constexpr const char* kGkMh = "204.13426";

TEST_F(MatchClassify, HitsAreUniqueOrCommonByProtein) {
    // GK sits in both proteins (with other neighbours), KG only in the first; the second holds GK twice.
    Result r = run({"AKGKW", "WGKLLGK", "--mass", kGkMh, "--mass", "3000", "--tolerance", "20ppm", "--classify"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].size(), 18u);
    EXPECT_EQ(rows[0][15] + rows[0][16] + rows[0][17], "letterclassgroup");
    std::multimap<std::string, std::string> seen;   // letter + sequence -> class group
    for (size_t i = 1; i < rows.size(); ++i) seen.insert({rows[i][15] + rows[i][14], rows[i][16] + rows[i][17]});
    EXPECT_EQ(seen.count("AGK"), 1u);
    EXPECT_EQ(seen.count("BGK"), 2u);
    for (const auto& [key, value] : seen) {
        if (key == "AKG") EXPECT_EQ(value, "unique1");
        else if (key.ends_with("GK")) EXPECT_EQ(value, "common2");
    }
    // The masses without hits keep their row, unclassified.
    EXPECT_EQ(seen.count("A"), 1u);
    EXPECT_EQ(seen.find("A")->second, "");
    EXPECT_NE(r.err.find("korva match: "), std::string::npos);
}

TEST_F(MatchClassify, PagesAndJson) {
    Result r = run({"AKGKW", "WGKLL", "--mass", kGkMh, "--tolerance", "20ppm", "--classify", "--page", "common"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto text = lines(r.out);
    ASSERT_EQ(text.size(), 4u);
    EXPECT_EQ(text[0], "Common hits:");
    EXPECT_EQ(text[2].substr(0, 4), "[A] ");
    EXPECT_EQ(text[3].substr(0, 4), "[B] ");
    EXPECT_NE(text[2].find("  GK"), std::string::npos);

    r = run({"AKGKW", "--mass", kGkMh, "--classify", "--page", "info"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Search information:\nInput mass values [1]:\n     204.134\nProteins:\nA AKGKW\n");

    r = run({"AKGKW", "WGKLL", "--mass", kGkMh, "--mass", "402.2", "--tolerance", "20ppm", "--classify", "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("{\"fit\":{\"slope\":null,\"intercept\":null,\"points\":", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(",\"rows\":[\n  {\"protein\""), std::string::npos);
    EXPECT_NE(r.err.find("no fit"), std::string::npos);
}

TEST_F(MatchClassify, Refusals) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"GK", "--mass", kGkMh, "--page", "total"},
          {"GK", "--mass", kGkMh, "--classify", "--report"},
          {"GK", "--mass", kGkMh, "--classify", "--page", "chart"},
          {"GK", "--mass", kGkMh, "--classify", "--page", "total", "--json"},
          {"GK", "--mass", kGkMh, "--classify", "--unit", "da"}}) {
        const Result r = run(args);
        EXPECT_EQ(r.code, kExitUsage) << args[3];
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace korva::cli
