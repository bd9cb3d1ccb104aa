// korva dotplot runs in-process: the plot's dots and levels, the chart's points, the grey map, and the calls it
// refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class DotPlotCommand : public CommandLineTest {
protected:
    DotPlotCommand() : CommandLineTest("dotplot") {}
};

TEST_F(DotPlotCommand, PlotRowsAreTheDotsOfTheWindow) {
    // Window 1, identity: the identical standard residues, x along the first sequence.
    Result r = run({"ackw", "wka", "--window", "1", "--matrix", "identity", "--cutoff", "12"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(rowsOf(r.out), (std::vector<std::vector<std::string>>{{"x", "y", "score", "level"},
                                                                    {"4", "1", "12", "63"},
                                                                    {"3", "2", "12", "63"},
                                                                    {"1", "3", "12", "63"}}));
    // GWWWG against itself, window 3, PAM250 + 8: W W W scores 75, G W W 50 + ... only the middle passes at 75.
    Result pam = run({"GWWWG", "GWWWG", "--window", "3", "--cutoff", "75"});
    ASSERT_EQ(pam.code, 0) << pam.err;
    EXPECT_EQ(rowsOf(pam.out), (std::vector<std::vector<std::string>>{{"x", "y", "score", "level"}, {"3", "3", "75", "63"}}));
    // With grey the pairs a little below the cut-off come in, lighter.
    Result grey = run({"GWWWG", "GWWWG", "--window", "3", "--cutoff", "75", "--gray", "2", "--json"});
    ASSERT_EQ(grey.code, 0) << grey.err;
    EXPECT_NE(grey.out.find("\"x\": 3, \"y\": 3, \"score\": 75, \"level\": 10"), std::string::npos) << grey.out;
}

TEST_F(DotPlotCommand, ChartRowsAndTheGreyMap) {
    Result chart = run({"GWWG", "GWWG", "--chart", "--length", "2", "--threshold", "24"});
    ASSERT_EQ(chart.code, 0) << chart.err;
    EXPECT_EQ(rowsOf(chart.out), (std::vector<std::vector<std::string>>{
                                     {"x", "y", "score"}, {"1", "1", "24"}, {"2", "2", "24"}, {"3", "3", "24"}}));

    const std::string fasta = folder.write("pair.fasta", ">a\nACDEF\n>b\nACD\n");
    const std::string pgm = folder.file("pair.pgm");
    Result plot = run({"--fasta", fasta, "--window", "1", "--matrix", "identity", "--cutoff", "12", "--pgm", pgm});
    ASSERT_EQ(plot.code, 0) << plot.err;
    std::ifstream in(pgm, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string header = "P5\n5 3\n255\n";
    ASSERT_EQ(image.size(), header.size() + 15);
    EXPECT_EQ(image.substr(0, header.size()), header);
    // Row y = 2 (C) is black at x = 2 alone.
    EXPECT_EQ(image.substr(header.size() + 5, 5), std::string("\xff\x00\xff\xff\xff", 5));
}

TEST_F(DotPlotCommand, RefusesWhatItCannotCompare) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    const std::string three = folder.write("three.fasta", ">a\nAC\n>b\nAC\n>c\nAC\n");
    const Case cases[] = {
        {{"ACD"}, 1, "two sequences, 1 given"},
        {{"--fasta", three}, 1, "two sequences, 3 given"},
        {{"ACD", std::string(10001, 'A')}, 1, "10001 residues"},
        {{"ACD", "ACD", "--window", "4"}, 2, "odd size"},
        {{"ACD", "ACD", "--window", "31"}, 2, "--window"},
        {{"ACD", "ACD", "--cutoff", "-1"}, 2, "--cutoff"},
        {{"ACD", "ACD", "--gray", "13"}, 2, "--gray"},
        {{"ACD", "ACD", "--matrix", "blosum"}, 2, "pam250, identity or chemical"},
        {{"ACD", "ACD", "--threshold", "3"}, 2, "--threshold belongs to --chart"},
        {{"ACD", "ACD", "--chart", "--window", "3"}, 2, "--window belongs"},
        {{"ACD", "ACD", "--chart", "--length", "6"}, 2, "--length"},
        {{"ACD", "ACD", "X"}, 2, ""},
    };
    for (const Case& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.back() << ": " << r.err;
        EXPECT_NE(r.err.find("korva dotplot: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace korva::cli
