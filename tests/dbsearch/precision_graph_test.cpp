#include "dbsearch/precision_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "dbsearch/digest_result.h"
#include "dbsearch/digest_result_layout.h"
#include "tests/recording_print_device.h"
#include "tests/test_support.h"

namespace korva {
namespace {

// A 730 x 220 box with 10-pixel text: the plot runs 50..670 across and 15..205 down.
PrecisionDrawing layOut(const PrecisionPoints& points) { return LayOutPrecisionGraph(points, 0, 0, 730, 220, 10, 10); }

std::vector<GraphStroke> strokesOf(const PrecisionDrawing& d, uint32_t colour) {
    std::vector<GraphStroke> out;
    std::copy_if(d.strokes.begin(), d.strokes.end(), std::back_inserter(out),
                 [&](const GraphStroke& s) { return s.colour == colour; });
    return out;
}

TEST(PrecisionGraphTest, AxesSpan500To4000DaAndPlusMinus100Ppm) {
    const PrecisionDrawing d = layOut({});
    ASSERT_EQ(d.plotLeft, 50);
    ASSERT_EQ(d.plotRight, 670);
    ASSERT_EQ(d.plotTop, 15);
    ASSERT_EQ(d.plotBottom, 205);
    struct Case {
        double mass, ppm;
        int x, y;
    };
    // ends, the middle, and values past the axes held on the frame
    for (const Case& c : std::vector<Case>{{500, -100, 50, 205},
                                           {4000, 100, 670, 15},
                                           {2250, 0, 360, 110},
                                           {100, -500, 50, 205},
                                           {9000, 250, 670, 15}}) {
        EXPECT_EQ(d.xOf(c.mass), c.x) << c.mass;
        EXPECT_EQ(d.yOf(c.ppm), c.y) << c.ppm;
    }
    std::vector<std::string> labels;
    for (const GraphText& t : d.texts) labels.push_back(t.text);
    for (const char* label : {"-100", "-50", "0", "50", "100", "500", "1000", "4000", "ppm", "Da"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
    // the title only where it clears the legend
    EXPECT_EQ(std::find(labels.begin(), labels.end(), kPrecisionGraphTitle), labels.end());
    const PrecisionDrawing wide = LayOutPrecisionGraph({}, 0, 0, 1000, 220, 10, 10);
    EXPECT_TRUE(std::any_of(wide.texts.begin(), wide.texts.end(), [](const GraphText& t) {
        return t.text == kPrecisionGraphTitle && t.rightAligned && t.x == 1000;
    }));
}

// Measured masses past 4000 Da widen the axis instead of piling up on its edge: 4273 and 4332 are two marks.
TEST(PrecisionGraphTest, MassesBeyondTheAxisWidenIt) {
    PrecisionPoints p;
    p.matched = {{4273, 5, 1}, {4332, -5, 1}, {1200, 0, 1}};
    p.unmatched = {350};
    const PrecisionDrawing d = layOut(p);
    EXPECT_EQ(d.lowDa, 0);
    EXPECT_EQ(d.highDa, 4500);
    EXPECT_LT(d.xOf(4273), d.xOf(4332));
    EXPECT_LT(d.xOf(4332), d.plotRight);
    EXPECT_GT(d.xOf(350), d.plotLeft);
    std::vector<std::string> labels;
    for (const GraphText& t : d.texts) labels.push_back(t.text);
    for (const char* label : {"0", "4500"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
    // A far wider range labels fewer, rounder masses.
    p.matched.push_back({12100, 0, 1});
    const PrecisionDrawing wide = layOut(p);
    EXPECT_EQ(wide.highDa, 12500);
    labels.clear();
    for (const GraphText& t : wide.texts) labels.push_back(t.text);
    EXPECT_NE(std::find(labels.begin(), labels.end(), "10000"), labels.end());
    EXPECT_EQ(std::find(labels.begin(), labels.end(), "4500"), labels.end());
}

TEST(PrecisionGraphTest, MarksEachKindWhereItBelongs) {
    PrecisionPoints p;
    p.peptides = {1000, 300, 5000};   // the last two lie off the axis: no mark
    p.pairs = {1500};
    p.matched = {{1200, 40, 1}, {2000, -150, 2}};
    p.unmatched = {3000};
    const PrecisionDrawing d = layOut(p);

    const auto peptides = strokesOf(d, kGraphPeptideColour);
    // the dashed 0 ppm line shares the peptides' grey
    ASSERT_EQ(peptides.size(), 2u);
    EXPECT_TRUE(peptides[0].dashed);
    EXPECT_EQ(peptides[1].x1, d.xOf(1000));
    EXPECT_EQ(peptides[1].y1, d.plotBottom);
    const auto pairs = strokesOf(d, kGraphPairColour);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_LT(d.plotBottom - pairs[0].y2, d.plotBottom - peptides[1].y2);   // shorter than a peptide's

    // a single peptide's match is a diagonal cross centred on its error
    const auto single = strokesOf(d, kGraphMatchColour);
    ASSERT_EQ(single.size(), 2u);
    EXPECT_EQ((single[0].x1 + single[0].x2) / 2, d.xOf(1200));
    EXPECT_EQ((single[0].y1 + single[0].y2) / 2, d.yOf(40));
    EXPECT_NE(single[0].y1, single[0].y2);
    // a run with a missed cleavage is upright; its -150 ppm stays on the frame
    const auto missed = strokesOf(d, kGraphMissedMatchColour);
    ASSERT_EQ(missed.size(), 2u);
    EXPECT_EQ(missed[0].y1, d.yOf(-100));
    EXPECT_EQ(missed[0].y1, missed[0].y2);
    EXPECT_EQ(missed[1].x1, missed[1].x2);
    // an unmatched mass hangs from the top
    const auto wedge = strokesOf(d, kGraphUnmatchedColour);
    ASSERT_EQ(wedge.size(), 2u);
    EXPECT_EQ(wedge[0].x2, d.xOf(3000));
    EXPECT_GT(wedge[0].y2, d.plotTop);
}

TEST(PrecisionGraphTest, PrintedBelowTheLastLineOrOnTheNextPage) {
    test::RecordingPrintDevice device(300, 2400, 3300);
    PrintPage page;
    StartPrintPage(device, page);
    MeasurePrintFont(page, 10);
    PrintLine(page, "above", page.heightXy, 0);
    const int below = page.y + page.heightXy;
    PrintPrecisionGraph(page, {}, 600);
    EXPECT_EQ(device.pages, 1);
    for (const auto& line : device.lines) EXPECT_GE(std::min(line.y1, line.y2), below);
    EXPECT_GE(page.y, below + 600);
    // too little room left: the graph starts the next page, the footer closes this one
    page.y = 3300 - page.top - 300;
    device.lines.clear();
    PrintPrecisionGraph(page, {}, 600);
    EXPECT_EQ(device.pages, 2);
    EXPECT_EQ(page.page, 2);
    for (const auto& line : device.lines) EXPECT_EQ(line.page, 2);
}

std::vector<std::string> checkedInReport() {
    const std::string text = test::readFile(test::dataFolder() + "/../tests/dbsearch/data/digest_report_p1.txt");
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(ReportPrintPiecesTest, HeadingsAndMatchedResiduesAreBold) {
    const std::vector<std::string> lines = checkedInReport();    const auto pieces = ReportPrintPieces(lines);
    ASSERT_EQ(pieces.size(), lines.size());
    auto at = [&](std::string_view start) {
        for (size_t k = 0; k < lines.size(); ++k)
            if (lines[k].rfind(start, 0) == 0) return pieces[k];
        ADD_FAILURE() << start;
        return std::vector<ReportPiece>{};
    };
    using P = std::vector<ReportPiece>;
    EXPECT_EQ(at("MSTLLK"), (P{{"MSTLLKAAKE GGKGGR", true},
                               {"wqel mikdtypagr nvlsdefhgk                       40", false}}));
    for (const char* heading : {"Peptide mass hits:", "Potential MetOx", "Peptide mass data"})
        EXPECT_EQ(at(heading), (P{{at(heading).at(0).text, true}})) << heading;
    // upper case outside the sequence is no match, and the line that ends the sequence is plain
    for (const char* plain : {"Protein: first", "ID: P1", "Mass (av):", "Coverage:", "Search database:", "Hit no.:"})
        EXPECT_EQ(at(plain), (P{{at(plain).at(0).text, false}})) << plain;
}

TEST(ReportPrintPiecesTest, PrintedPiecesShareTheirLineAndTheGraphComesBeforeTheHits) {
    test::RecordingPrintDevice device(300, 2400, 3300);
    PrintPage page;
    StartPrintPage(device, page);
    PrecisionPoints graph;
    graph.matched = {{1000, 10, 1}};
    PrintDigestReport(page, checkedInReport(), &graph);
    const auto& t = device.texts;
    const auto find = [&](std::string_view start) {
        return std::find_if(t.begin(), t.end(), [&](const auto& text) { return text.text.starts_with(start); });
    };
    const auto bold = find("MSTLLKAAKE GGKGGR");
    ASSERT_NE(bold, t.end());
    ASSERT_NE(bold + 1, t.end());
    EXPECT_EQ(bold->style, PrintFontStyle::Bold);
    EXPECT_EQ((bold + 1)->text.substr(0, 4), "wqel");
    EXPECT_EQ((bold + 1)->style, PrintFontStyle::Normal);
    EXPECT_EQ((bold + 1)->y, bold->y);
    // measured in bold, which this device makes twice as wide
    EXPECT_EQ((bold + 1)->x, bold->x + 2 * device.textWidth(bold->text));
    EXPECT_EQ(find("Peptide mass hits:")->style, PrintFontStyle::Bold);
    EXPECT_EQ(find("ID: P1")->style, PrintFontStyle::Normal);
    // every stroke of the graph lies between the sequence and the hit list
    ASSERT_FALSE(device.lines.empty());
    for (const auto& line : device.lines) {
        EXPECT_GT(std::min(line.y1, line.y2), bold->y);
        EXPECT_LT(std::max(line.y1, line.y2), find("Peptide mass hits:")->y);
    }
}

}  // namespace
}  // namespace korva
