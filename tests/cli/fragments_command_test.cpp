// korva fragments in-process: the ion rows and their options, the ion table of the settings file, the extra
// pages, the table text, and what it refuses.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class FragmentsCommand : public CommandLineTest {
protected:
    FragmentsCommand() : CommandLineTest("fragments") {}
    // The rows whose ion column starts with `letter`, as "ion position charge mz fragment".
    static std::vector<std::string> series(const std::string& out, char letter) {
        std::vector<std::string> picked;
        const auto rows = rowsOf(out);
        for (size_t k = 1; k < rows.size(); ++k)
            if (const auto& row = rows[k]; row.size() == 6 && !row[1].empty() && row[1][0] == letter)
                picked.push_back(row[1] + " " + row[2] + " " + row[3] + " " + row[4] + " " + row[5]);
        return picked;
    }
};

TEST_F(FragmentsCommand, PrintsTheShownSeriesWithCorrectedDefaults) {
    Result r = run({"GK"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto t = rowsOf(r.out);
    EXPECT_EQ(t[0], (std::vector<std::string>{"peptide", "ion", "position", "charge", "mz", "fragment"}));
    EXPECT_EQ(series(r.out, 'b'), (std::vector<std::string>{"b 1 1 58.02929 G"}));
    EXPECT_EQ(series(r.out, 'y'), (std::vector<std::string>{"y\" 1 1 147.11335 K"}));
    EXPECT_TRUE(series(r.out, 'c').empty());   // c is not shown by default

    r = run({"--ions", "c,x,z", "--charges", "1-2", "GK"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(series(r.out, 'c'), (std::vector<std::string>{"c 1 1 75.05584 G", "c 1 2 38.03156 G"}));
    EXPECT_EQ(series(r.out, 'x')[0], "x\" 1 1 173.09262 K");
    EXPECT_EQ(series(r.out, 'z')[0], "z\" 1 1 130.08680 K");
}

TEST_F(FragmentsCommand, TerminiModificationsAndLosses) {
    Result plain = run({"--ions", "b,y", "PEMK"});
    Result r = run({"--ions", "b,y", "--nterm", "N-acetylation", "--mod", "3:Oxidation", "--loss", "2:10", "PEMK"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto before = rowsOf(plain.out);
    const auto after = rowsOf(r.out);
    ASSERT_EQ(before.size(), after.size());
    // b1: acetyl; b2: and the loss; b3: and the oxidation. y1 untouched; y2: oxidation; y3: and the loss.
    const std::vector<double> shift = {42.01057, 32.01057, 48.00548, 0, 15.99491, 5.99491};
    for (size_t k = 0; k < shift.size(); ++k)
        EXPECT_NEAR(std::stod(after[k + 1][4]) - std::stod(before[k + 1][4]), shift[k], 2e-5) << after[k + 1][1];
}

TEST_F(FragmentsCommand, ExtraPagesAndTheTableText) {
    Result r = run({"--immonium", "--internal", "--losses", "--ions", "b", "PSER"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(series(r.out, 'i').size(), 4u + 2 * 4);   // immonium P S E R; int and int-28 of PS, PSE, PSER, ER
    EXPECT_EQ(rowsOf(r.out).back()[1], "int-28");
    EXPECT_FALSE(series(r.out, 'y').empty());            // y-NH3 and y-H2O
    r = run({"--table", "--charges", "1-2", "SAMPLER"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 41), "MS/MS fragmentation of peptide:\nSAMPLER\n\n");
    EXPECT_NE(r.out.find("- Ion charge state: 2\n"), std::string::npos);
    EXPECT_NE(r.out.find("- Related immonium ions:\n"), std::string::npos);
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
}

TEST_F(FragmentsCommand, TakesTheIonTableOfTheSettingsFile) {
    std::ofstream(folder.file("KORVA.INI"), std::ios::app) << "[MSMS]\r\n2=B,17,-O1H1,0\r\n";
    Result r = run({"--ions", "B", "GK"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(series(r.out, 'B'), (std::vector<std::string>{"B' 1 1 59.03657 G"}));
}

TEST_F(FragmentsCommand, RefusesWhatItCannotUse) {
    struct Case { std::vector<std::string> args; int code; const char* message; };
    for (const Case& c : {Case{{"--ions", "q", "GK"}, kExitUsage, "no ion type"},
                          Case{{"--charges", "0-3", "GK"}, kExitUsage, "--charges"},
                          Case{{"--charges", "1-10", "GK"}, kExitUsage, "--charges"},
                          Case{{"--loss", "2", "GK"}, kExitUsage, "--loss"},
                          Case{{"--average", "--mono", "GK"}, kExitUsage, "not both"},
                          Case{{"G"}, kExitBadInput, "fewer than two"},
                          Case{{"GK1"}, kExitBadInput, "no mass-table formula"},
                          Case{{"--mod", "1:Oxidation", "GK"}, kExitBadInput, ""}}) {
        const Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[0];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace korva::cli
