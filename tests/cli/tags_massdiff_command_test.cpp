// korva tags and korva massdiff, in-process, over a copy of the shipped files.
#include <gtest/gtest.h>

#include <cmath>

#include "core/mass_table.h"
#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

using MassCommands = CommandLineTest;

double mono(char code) { return defaultMassTable().entryFor(code).mass[kMonoMass]; }

// A bare column of seven masses: a ladder G A S D from 500 and two more peaks.
std::string ladderText() {
    const double steps[] = {0, mono('G'), mono('A'), mono('S'), mono('D')};
    std::string text;
    double m = 500;
    for (double s : steps) {
        m += s;
        text += std::to_string(m) + "\n";
    }
    return text + "1500.5\n1700.5\n";
}

TEST_F(MassCommands, TagsFromArgumentsAndFromABareColumn) {
    Result r = run({"tags", "147.11", "276.16", "347.19"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"tag", "sequence", "first_mass", "last_mass", "precision", "anchor",
                                                 "masses", "deviations"}));
    EXPECT_EQ(rows[1][1], "KEA");
    EXPECT_EQ(rows[1][5], "K");
    EXPECT_EQ(rows[1][6], "147.1100,276.1600,347.1900");
    EXPECT_EQ(rows[1][7], "0.0074,-0.0071");

    // The first two lines of a bare column are masses, not a header: the ladder starts at 500.
    folder.write("ladder.txt", ladderText());
    r = run({"tags", "--masses", folder.file("ladder.txt"), "--precision", "0.01"});
    ASSERT_EQ(r.code, 0) << r.err;
    rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][1], "GASD");
    EXPECT_EQ(rows[2][1], "QSD");   // G + A weighs what Q weighs
    EXPECT_EQ(rows[1][2], "500.0000");
    EXPECT_EQ(rowsOf(run({"tags", "--masses", folder.file("ladder.txt"), "--b-ions", "--precision", "0.01"}).out)[1][1],
              "DSAG");
    r = run({"peaks", folder.file("ladder.txt")});
    EXPECT_EQ(rowsOf(r.out)[1][1], "500.0000");

    // A spectrum file: one spectrum's peaks, chosen by position.
    folder.write("run.mgf", "BEGIN IONS\nPEPMASS=400\n100 1\nEND IONS\nBEGIN IONS\nPEPMASS=500\n147.11 5\n276.16 7\n"
                            "347.19 9\nEND IONS\n");
    r = run({"tags", "--masses", folder.file("run.mgf"), "--spectrum", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(rowsOf(r.out)[1][1], "KEA");
    EXPECT_EQ(run({"tags", "--masses", folder.file("run.mgf")}).code, 1);   // two spectra and no choice
    EXPECT_EQ(run({"tags", "--masses", folder.file("ladder.txt"), "--scan", "3"}).code, 2);
}

TEST_F(MassCommands, TagReportCafAndJson) {
    Result r = run({"tags", "--report", "--compact", "147.11", "276.16", "347.19"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto out = lines(r.out);
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out[0], "1 extracted sequence tags at a precision of 0.100 Da");
    EXPECT_EQ(out[1], "Sequence [1]  K E A ");
    const std::string gp = std::to_string(500 + mono('G') + mono('P'));
    EXPECT_EQ(rowsOf(run({"tags", "500", gp}).out).size(), 1u);
    r = run({"tags", "--caf", "500", gp});
    ASSERT_EQ(rowsOf(r.out).size(), 2u);
    EXPECT_EQ(rowsOf(r.out)[1][1].size(), 2u);
    r = run({"tags", "--json", "147.11", "276.16", "347.19"});
    EXPECT_NE(r.out.find("\"sequence\": \"KEA\""), std::string::npos) << r.out;
}

TEST_F(MassCommands, ErrorsAndUsage) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {{"tags"}, 2, "korva tags: give the masses"},
        {{"tags", "--precision", "5", "500"}, 2, "0.001 to 2 Da"},
        {{"tags", "abc"}, 1, "korva tags: no mass: abc"},
        {{"tags", "--masses", "missing.txt"}, 1, "missing.txt"},
        {{"tags", "--mono", "--average", "500"}, 2, "exclude"},
        {{"massdiff"}, 2, "korva massdiff: give the masses with --masses FILE"},
        {{"massdiff", "--fit", "50"}, 1, "Mass or precision input error or values too small!"},
        {{"massdiff", "--fit", "500", "--max", "11"}, 2, "--max takes 1 to 10"},
        {{"massdiff", "--exchange", "0.05"}, 1, "beyond 0.1 Da"},
        {{"massdiff", "--exchange", "14", "--fit", "500"}, 2, "exclude"},
    };
    for (const Case& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[0] << " " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(c.code == 0 || r.out.empty()) << r.out;
    }
}

TEST_F(MassCommands, MassDiffTableMarksAndMatches) {
    folder.write("ladder.txt", ladderText());
    folder.write("SUGARS.MOD", test::readFile(test::dataFolder() + "SUGARS.MOD"));
    Result r = run({"massdiff", "--masses", folder.file("ladder.txt"), "--mono", "--precision", "0.01"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 1u + 7 * 6 / 2);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"low", "high", "difference", "marks", "matches"}));
    EXPECT_EQ(rows[1][0], "500.0000");
    EXPECT_EQ(rows[1][3], "5");   // the settings' modifications: carbamidomethyl weighs what Gly weighs
    EXPECT_EQ(rows[1][4], "Glycine,Carbamidomethyl");

    // Only the marked cells: the four steps of the ladder, and G + A is Q too (128.06).
    r = run({"massdiff", "--masses", folder.file("ladder.txt"), "--mono", "--precision", "0.01", "--marked"});
    rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 6u) << r.out;
    r = run({"massdiff", "--masses", folder.file("ladder.txt"), "--mono", "--precision", "0.01", "--marked",
             "--single", "1000.5"});
    EXPECT_EQ(rowsOf(r.out).back()[3], "8");
}

TEST_F(MassCommands, ExchangeAndFit) {
    Result r = run({"massdiff", "--exchange", "14.0", "--mono"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto rows = rowsOf(r.out);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"from", "to", "difference"}));
    EXPECT_EQ(rows[1][0], "Gly");
    EXPECT_EQ(rows[1][1], "Ala");
    EXPECT_NEAR(std::stod(rows[1][2]), 14.0157, 2e-4);
    EXPECT_LE(rows.size(), 51u);

    const double ggak = 2 * mono('G') + mono('A') + mono('K') + defaultMassTable().entries[0].mass[kMonoMass];
    r = run({"massdiff", "--fit", std::to_string(ggak), "--known", "K", "--residues", "GAW", "--max", "4", "--mono",
             "--precision", "0.01"});
    ASSERT_EQ(r.code, 0) << r.err;
    rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][1], "GGAK");
    EXPECT_LE(std::fabs(std::stod(rows[1][2])), 0.002);   // the settings' atomic masses differ in the last digits
    r = run({"massdiff", "--fit", "350", "--max", "3", "--precision", "40"});
    EXPECT_EQ(rowsOf(r.out).size(), 201u);
    EXPECT_NE(r.err.find("compositions fit; the 200 closest are listed"), std::string::npos);
}

}  // namespace
}  // namespace korva::cli
