#include <gtest/gtest.h>

#include <string>

#include "core/mass_table.h"
#include "graphs/user_graph.h"
#include "tests/test_support.h"

namespace korva {
namespace {

// Rows of the default mass file: entry 1 is X, then A C D E F G H I K L M N P Q R S T V W Y.
int rowOf(char residue) { return static_cast<int>(std::string_view("XACDEFGHIKLMNPQRSTVWY").find(residue)) + 3; }

std::string ugf(std::string_view header, int graphs, int valueOffset = 0) {
    std::string text = std::string(kUserGraphMagic) + "\r\n" + std::string(header);
    for (int g = 0; g < graphs; ++g) {
        text += "id" + std::to_string(g + 1) + "\r\n";
        for (int row = 1; row <= kUserGraphRows; ++row) text += std::to_string(row + valueOffset) + "\r\n";
    }
    return text;
}

TEST(UserGraph, RoundTripKeepsEverythingWithinItsLimits) {
    test::ScratchFolder folder;
    UserGraphDefinition graph;
    graph.name = "A name longer than twenty characters";
    graph.comment = "comment";
    graph.graphCount = 3;
    graph.scalingFactor = 250;
    graph.initialScale = 2;
    graph.smoothing = 8;
    graph.ids = {"first", "second", "a very long identifier", "unused"};
    for (int g = 0; g < kUserGraphSlots; ++g)
        for (int row = 0; row < kUserGraphRows; ++row) graph.parameters[g][row] = (g + 1) * 1000 - row * 97;
    graph.parameters[1][4] = -2'000'000;
    ASSERT_TRUE(WriteUserGraphFile(folder.file("scale.ugf"), graph));
    // The writer clamped the record it wrote and took the file's name.
    EXPECT_EQ(graph.name, "A name longer than t");
    EXPECT_EQ(graph.scalingFactor, 100);
    EXPECT_EQ(graph.initialScale, 10);
    EXPECT_EQ(graph.smoothing, 7);
    EXPECT_EQ(graph.ids[2], "a very lon");
    EXPECT_EQ(graph.parameters[1][4], -kMaxUserParameter);
    EXPECT_EQ(graph.fileName, "scale.ugf");
    const std::string text = test::readFile(folder.file("scale.ugf"));
    EXPECT_EQ(text.substr(0, 23), "KORVA USER GRAPH V. 1\r\n");
    const UserGraphReadResult read = ReadUserGraphFile(folder.file("scale.ugf"));
    ASSERT_TRUE(read.graph) << read.error;
    // Graph 4 lies beyond the count and is neither written nor read.
    UserGraphDefinition expected = graph;
    expected.ids[3].clear();
    expected.parameters[3].fill(0);
    EXPECT_EQ(*read.graph, expected);
}

TEST(UserGraph, ReadingLowersAnEvenWindowAsTheWriterDoes) {
    const UserGraphReadResult read = ParseUserGraph(ugf("n\r\nc\r\n2\r\n100\r\n50\r\n10\r\n", 2));
    ASSERT_TRUE(read.graph) << read.error;
    EXPECT_EQ(read.graph->graphCount, 2);
    EXPECT_EQ(read.graph->scalingFactor, 100);
    EXPECT_EQ(read.graph->smoothing, 9);
    EXPECT_EQ(read.graph->parameters[1][22], 23);
}

TEST(UserGraph, BrokenFilesSayWhatIsWrong) {
    struct Case { std::string text; const char* says; };
    const std::string good = ugf("n\r\nc\r\n2\r\n1\r\n50\r\n7\r\n", 2);
    for (const Case& c : {
             Case{"KORVA USER GRAPH V. 2\r\n" + good.substr(23), "first line"},
             Case{"", "first line"},
             Case{good.substr(0, good.size() - 20), "ends at line"},
             Case{ugf("n\r\nc\r\ntwo\r\n1\r\n50\r\n7\r\n", 2), "Line 4"},
             Case{ugf("n\r\nc\r\n1\r\n1\r\n50\r\n7\r\n", 0) + "id\r\n1.5\r\n", "Line 9"},
             // Values the dialog cannot give are refused, not bent into range.
             Case{ugf("n\r\nc\r\n9\r\n1\r\n50\r\n7\r\n", 9), "Line 4 of the user graph file gives the number of graphs 9, outside 1 to 4"},
             Case{ugf("n\r\nc\r\n-1\r\n1\r\n50\r\n7\r\n", 1), "Line 4"},
             Case{ugf("n\r\nc\r\n1\r\n0\r\n50\r\n7\r\n", 1), "Line 5"},
             Case{ugf("n\r\nc\r\n1\r\n1\r\n-5\r\n7\r\n", 1), "Line 6"},
             Case{ugf("n\r\nc\r\n1\r\n1\r\n50\r\n0\r\n", 1), "the smoothing window 0, outside 1 to 15"},
             Case{ugf("n\r\nc\r\n1\r\n1\r\n50\r\n999999\r\n", 1), "Line 7"},
             Case{ugf("n\r\nc\r\n1\r\n1\r\n50\r\n7\r\n", 0) + "id\r\n100000\r\n", "a parameter 100000"},
         }) {
        const UserGraphReadResult read = ParseUserGraph(c.text);
        EXPECT_FALSE(read.graph);
        EXPECT_NE(read.error.find(c.says), std::string::npos) << read.error;
    }
    // LF line ends read as well as CR LF.
    std::string lf = good;
    for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
    EXPECT_EQ(ParseUserGraph(lf).graph, ParseUserGraph(good).graph);
}

TEST(UserGraph, AxisTurnsSymmetricForOneNegativeParameterOfAShownGraph) {
    UserGraphDefinition graph;
    graph.initialScale = 80;
    graph.graphCount = 1;
    graph.parameters[1][5] = -1;   // graph 2 is not shown
    EXPECT_EQ(UserGraphYAxis(graph).low, 0);
    EXPECT_EQ(UserGraphYAxis(graph).title, "Positive");
    graph.graphCount = 2;
    EXPECT_EQ(UserGraphYAxis(graph).low, -80);
    EXPECT_EQ(UserGraphYAxis(graph).high, 80);
    EXPECT_EQ(UserGraphYAxis(graph).title, "Positive Negative");
}

TEST(UserGraph, CurvesScaleTheRowsAndAddTheTermini) {
    const MassTable table = defaultMassTable();
    UserGraphDefinition graph;
    graph.graphCount = 2;
    graph.scalingFactor = 3;
    graph.smoothing = 1;
    graph.parameters[0][0] = 100;   // N-terminus, not scaled
    graph.parameters[0][1] = 1000;  // C-terminus, not scaled
    graph.parameters[0][rowOf('A') - 1] = 2;
    graph.parameters[0][rowOf('W') - 1] = -5;
    graph.parameters[1][rowOf('X') - 1] = 7;
    const UserGraphCurves result = ComputeUserGraph(graph, "AWJA*X", table);
    EXPECT_EQ(result.curves[0], (std::vector<int64_t>{0, 106, -15, 0, 6, 0, 1000}));
    EXPECT_EQ(result.curves[1], (std::vector<int64_t>{0, 0, 0, 0, 0, 0, 21}));
    EXPECT_TRUE(result.curves[2].empty());
    EXPECT_EQ(result.unknownResidues, 2);   // J and *
    // Window 3 sums what window 1 gave, over the residues that have a full window.
    graph.smoothing = 3;
    EXPECT_EQ(ComputeUserGraph(graph, "AWJA*X", table).curves[0], (std::vector<int64_t>{0, 0, 91, -9, 6, 1006, 0}));
    EXPECT_EQ(UserGraphRowLabel(table, 1), "N-term");
    EXPECT_EQ(UserGraphRowLabel(table, rowOf('W')), "Trp");
}

TEST(UserGraph, ShippedScalesReadAndMatchTheirPublishedValues) {
    const MassTable table = defaultMassTable();
    struct Case { const char* file; char residue; int value; };
    for (const Case& c : {Case{"hopp_woods.ugf", 'R', 30}, Case{"hopp_woods.ugf", 'W', -34},
                          Case{"eisenberg_consensus.ugf", 'R', -253}, Case{"eisenberg_consensus.ugf", 'I', 138},
                          Case{"white_wimley_octanol.ugf", 'W', 209}, Case{"white_wimley_octanol.ugf", 'D', -364},
                          Case{"white_wimley_octanol.ugf", 'E', -363}}) {
        const UserGraphReadResult read = ReadUserGraphFile(test::dataFolder() + "/" + c.file);
        ASSERT_TRUE(read.graph) << c.file << ": " << read.error;
        EXPECT_EQ(read.graph->parameters[0][rowOf(c.residue) - 1], c.value) << c.file << " " << c.residue;
        EXPECT_EQ(UserGraphRowLabel(table, 3), "Xxx");
    }
}

}  // namespace
}  // namespace korva
