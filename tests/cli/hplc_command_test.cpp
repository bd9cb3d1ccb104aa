// korva hplc run in-process: the trace's seconds against korva retention, the series of one and of several
// sequences, the typed peptide and the errors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "digest/retention_model.h"
#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class HplcCommand : public CommandLineTest {};

constexpr const char* kAlbuminStart = "MKWVTFISLLFLFSSAYSRGVFRRDTHKSEIAHRFKDLGEEHFKGLVLIAFSQYLQQCPFDEHVK";

// The retention `korva retention` prints for each peptide of a --peaks table (2 decimals).
std::map<std::string, double> retentionsOf(const std::vector<std::vector<std::string>>& peaks,
                                           const std::vector<std::string>& extra,
                                           const std::function<Result(std::vector<std::string>)>& run) {
    std::vector<std::string> args = {"retention"};
    for (size_t i = 1; i < peaks.size(); ++i) args.push_back(peaks[i][4]);
    args.insert(args.end(), extra.begin(), extra.end());
    const Result r = run(args);
    std::map<std::string, double> result;
    for (const auto& row : rowsOf(r.out))
        if (row.size() == 2 && row[0] != "peptide") result[row[0]] = row[1] == "nan" ? std::nan("") : std::stod(row[1]);
    return result;
}

TEST_F(HplcCommand, EveryPlacedSecondIsSixtyTimesTheRetention) {
    RetentionModel slower = DefaultRetentionModel();
    slower.constant[kRetentionT0] = 5.0;
    ASSERT_TRUE(SaveRetentionFile(slower, folder.file("slow.lcp")));
    const auto runner = [this](std::vector<std::string> args) { return run(std::move(args)); };
    for (const std::vector<std::string>& model :
         {std::vector<std::string>{}, std::vector<std::string>{"--recalc", "--model", folder.file("slow.lcp")}}) {
        SCOPED_TRACE(model.empty() ? "stored" : "recalc");
        std::vector<std::string> args = {"hplc", kAlbuminStart, "--enzyme", "Trypsin", "--peaks", "--series", "214"};
        args.insert(args.end(), model.begin(), model.end());
        const Result r = run(args);
        ASSERT_EQ(r.code, 0) << r.err;
        const auto rows = rowsOf(r.out);
        ASSERT_GT(rows.size(), 5u);
        EXPECT_EQ(rows[0], (std::vector<std::string>{"series", "peptide", "start", "end", "sequence", "retention",
                                                      "second", "absorbance", "placed"}));
        const std::vector<std::string> retentionModel =
            model.empty() ? std::vector<std::string>{} : std::vector<std::string>{"--model", folder.file("slow.lcp")};
        const auto expected = retentionsOf(rows, retentionModel, runner);
        for (size_t i = 1; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i][4]);
            const double minutes = std::stod(rows[i][5]);
            EXPECT_NEAR(minutes, expected.at(rows[i][4]), 0.005 + 1e-9);
            if (rows[i][8] == "yes" || rows[i][8] == "hit only")
                EXPECT_EQ(std::stoi(rows[i][6]), std::lround(60 * minutes));
        }
    }
}

TEST_F(HplcCommand, TraceRowsHoldTheSummedPeaks) {
    // One peptide: its top is its absorbance, the spread around it is symmetric, nothing else has a signal.
    Result r = run({"hplc", "WVTFISLLFLFSSAYSR", "--rule", "/K", "--series", "280"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto rows = rowsOf(r.out);
    // 30 x exp(-144/32) rounds to 0: the outermost seconds on either side carry no signal.
    ASSERT_EQ(rows.size(), 1u + 23u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"series", "second", "minutes", "signal", "peptide"}));
    EXPECT_EQ(rows[12][3], "30");   // 24 W + 6 Y
    EXPECT_EQ(rows[12][4], "1");
    EXPECT_EQ(rows[11][3], rows[13][3]);
    EXPECT_EQ(rows[1][3], rows[23][3]);
    EXPECT_EQ(rows[1][3], "1");
    Result every = run({"hplc", "WVTFISLLFLFSSAYSR", "--rule", "/K", "--all"});
    ASSERT_EQ(every.code, 0) << every.err;
    EXPECT_EQ(rowsOf(every.out).size(), 1u + 3u * 4900u);

    // A typed peptide is number 0; one eluting at or before 10 minutes is not drawn and is said so.
    Result typed = run({"hplc", "WVTFISLLFLFSSAYSR", "--rule", "/K", "--peptide", "ylyeiar", "--peaks", "--series", "280"});
    ASSERT_EQ(typed.code, 0) << typed.err;
    rows = rowsOf(typed.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2][1], "0");
    EXPECT_EQ(rows[2][4], "YLYEIAR");
    EXPECT_EQ(rows[2][7], "12");
    Result early = run({"hplc", "WVTFISLLFLFSSAYSR", "--rule", "/K", "--peptide", "K", "--peaks"});
    ASSERT_EQ(early.code, 0) << early.err;
    EXPECT_NE(early.err.find("not drawn"), std::string::npos) << early.err;
    EXPECT_EQ(rowsOf(early.out).size(), 1u + 3u);
}

TEST_F(HplcCommand, SeveralSequencesAreSeriesOfTheirOwnUpToFour) {
    Result r = run({"hplc", "--rule", "/K", "--peaks", "--series", "254", "AAWK", "GGYK", "FFK", "WWK", "YYK"});
    EXPECT_EQ(r.code, kExitBadInput);
    EXPECT_NE(r.err.find("first 4"), std::string::npos) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 1u + 4u);
    EXPECT_EQ(rows[1][0], "AAWK");
    EXPECT_EQ(rows[4][0], "WWK");
    EXPECT_EQ(rows[1][7], "10");
    EXPECT_EQ(rows[2][7], "6");
    EXPECT_EQ(rows[3][7], "8");
}

TEST_F(HplcCommand, RefusesWhatItCannotDraw) {
    struct Case { std::vector<std::string> args; int code; const char* says; };
    for (const Case& c : {Case{{"hplc", "AAK", "--rule", "/K", "--series", "300"}, kExitUsage, "--series"},
                          Case{{"hplc", "AAK"}, kExitUsage, "--enzyme"},
                          Case{{"hplc", "AAK", "--rule", "/K", "--all", "--peaks"}, kExitUsage, "--all"},
                          Case{{"hplc", "AAK", "--rule", "/K", "--missed", "x"}, kExitUsage, "--missed"},
                          Case{{"hplc", "AAK", "--rule", "qq"}, kExitBadInput, "Error in cleavage definition!"},
                          Case{{"hplc", "AAK", "--rule", "/K", "--recalc", "--model", "/nonexistent/x.lcp"},
                               kExitBadInput, "x.lcp"}}) {
        SCOPED_TRACE(c.args.back());
        const Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find("korva hplc"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace korva::cli
