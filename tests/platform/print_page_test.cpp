#include "platform/print_page.h"

#include <gtest/gtest.h>

#include "tests/recording_print_device.h"

namespace korva {
namespace {

using test::RecordingPrintDevice;

TEST(PrintPage, MarginsFollowResolutionAndPhysicalOffset) {
    struct Case { int dpi, offset, left, top, sixth, quarter, tenth; };
    for (const Case& c : {Case{300, 0, 120, 60, 50, 75, 30}, Case{600, 0, 240, 120, 100, 150, 60},
                          Case{1200, 0, 480, 240, 200, 300, 120},
                          // an unprintable top band pushes the margin below it
                          Case{300, 100, 120, 115, 50, 75, 30}, Case{600, 50, 240, 120, 100, 150, 60},
                          Case{1200, 300, 480, 360, 200, 300, 120}}) {
        RecordingPrintDevice device(c.dpi, 8 * c.dpi, 11 * c.dpi, c.offset);
        PrintPage page;
        page.y = 99;
        page.page = 7;
        StartPrintPage(device, page);
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, offset " << c.offset);
        EXPECT_EQ(page.device, &device);
        EXPECT_EQ(page.left, c.left);
        EXPECT_EQ(page.top, c.top);
        EXPECT_EQ(page.stepSixth, c.sixth);
        EXPECT_EQ(page.stepQuarter, c.quarter);
        EXPECT_EQ(page.stepTenth, c.tenth);
        EXPECT_EQ(page.resolutionX, c.dpi);
        EXPECT_EQ(page.y, 0);
        EXPECT_EQ(page.page, 1);
    }
}

TEST(PrintPage, LineReachingTheBottomMarginGoesToTheNextPageTop) {
    RecordingPrintDevice device(300, 2400, 3000);
    PrintPage page;
    StartPrintPage(device, page);   // top 60: the break comes at y >= 2940
    PrintLine(page, "first", 2939, 10);
    EXPECT_EQ(device.pages, 1);
    EXPECT_EQ(page.y, 2939);
    PrintLine(page, "second", 1, 10);
    ASSERT_EQ(device.texts.size(), 3u);
    EXPECT_EQ(device.texts[0].page, 1);
    // The footer goes on the page being left, centred, in 7 points; the alignment is left again afterwards.
    const auto& footer = device.texts[1];
    EXPECT_EQ(footer.text, "page 1");
    EXPECT_EQ(footer.page, 1);
    EXPECT_EQ(footer.x, 1200);
    EXPECT_EQ(footer.y, 3000 - 30);
    EXPECT_EQ(footer.points, 7);
    EXPECT_EQ(footer.align, PrintTextAlign::Center);
    const auto& second = device.texts[2];
    EXPECT_EQ(second.page, 2);
    EXPECT_EQ(second.x, 120 + 10);
    EXPECT_EQ(second.y, 60);
    EXPECT_EQ(second.points, 10);
    EXPECT_EQ(second.align, PrintTextAlign::Left);
    EXPECT_EQ(page.page, 2);
    EXPECT_EQ(device.textAlign(), PrintTextAlign::Left);

    EXPECT_TRUE(FinishPrint(page));
    EXPECT_EQ(device.texts.back().text, "page 2");
    EXPECT_EQ(device.texts.back().page, 2);
    EXPECT_EQ(device.ended, 1);
    EXPECT_EQ(device.jobTitle, "");
}

TEST(PrintPage, HeaderCutsTheTitleAndNamesTheSequence) {
    struct Case { const char* id; const char* name; const char* line; };
    for (const Case& c : {Case{"", "Lysozyme", "Sequence: Lysozyme"}, Case{"P00698", "Lysozyme", "Sequence: [P00698] Lysozyme"}}) {
        RecordingPrintDevice device(300, 2400, 3000);
        PrintPage page;
        StartPrintPage(device, page);
        const std::string title(41, 'T');
        const PrintedSequence sequence{c.id, c.name};
        PrintHeader(page, title + "more", &sequence);
        ASSERT_EQ(device.texts.size(), 4u);
        const auto& t = device.texts;
        EXPECT_EQ(t[0].text, std::string(40, 'T'));
        EXPECT_EQ(t[0].points, 12);
        // centred: 40 characters of 12 points at 300 dpi are 1000 dots wide
        EXPECT_EQ(t[0].x, 120 + (2400 - 1000 - 120) / 2);
        EXPECT_EQ(t[1].text, "KORVA32 7.00.1");
        EXPECT_EQ(t[1].points, 10);
        EXPECT_EQ(t[1].x, 120);
        EXPECT_EQ(t[2].text, "[13/12/2026]");
        // the date ends at the page's right edge
        EXPECT_EQ(t[2].x + device.textWidth(t[2].text), 2400);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(t[i].y, 0) << i;
        EXPECT_EQ(t[3].text, c.line);
        EXPECT_EQ(t[3].points, 11);
        const int heightX = 11 * 300 / 72;
        EXPECT_EQ(t[3].y, 3 * heightX / 2);
        EXPECT_EQ(page.y, 3 * heightX / 2 + heightX / 2);
        EXPECT_EQ(device.fontSize(), 10);
        EXPECT_EQ(device.family_, "Arial");
        EXPECT_TRUE(device.opaque_);
    }
}

TEST(PrintPage, HeaderWithoutSequenceStillLeavesHalfALine) {
    RecordingPrintDevice device(600, 4800, 6000);
    PrintPage page;
    StartPrintPage(device, page);
    PrintHeader(page, "Short");
    EXPECT_EQ(device.texts.size(), 3u);
    EXPECT_EQ(page.y, (11 * 600 / 72) / 2);
}

TEST(PrintPage, RulesNeverBreakPages) {
    RecordingPrintDevice device(300, 2400, 3000);
    PrintPage page;
    StartPrintPage(device, page);
    page.y = 2900;
    for (int i = 0; i < 5; ++i) PrintRule(page);
    EXPECT_EQ(device.pages, 1);
    EXPECT_TRUE(device.texts.empty());
    ASSERT_EQ(device.lines.size(), 5u);
    const auto& last = device.lines.back();
    EXPECT_EQ(last.x1, 120);
    EXPECT_EQ(last.x2, 2400);
    EXPECT_EQ(last.y1, 2900 + 5 * 75);
    EXPECT_EQ(last.y2, last.y1);
    EXPECT_EQ(last.width, 3);
}

TEST(PrintPage, SegmentsChainAlongOneLine) {
    RecordingPrintDevice device(300, 2400, 3000);
    PrintPage page;
    StartPrintPage(device, page);
    int x = PrintSegment(page, "Mass:", 50, 0, true);
    EXPECT_EQ(x, device.textWidth("Mass:") * 2);   // measured in bold
    x = PrintSegment(page, " 1234.5", 0, x, false);
    ASSERT_EQ(device.texts.size(), 2u);
    EXPECT_EQ(device.texts[0].style, PrintFontStyle::Bold);
    EXPECT_EQ(device.texts[1].style, PrintFontStyle::Normal);
    EXPECT_EQ(device.texts[1].x, page.left + 2 * device.textWidth("Mass:"));
    EXPECT_EQ(device.texts[1].y, 50);
    EXPECT_EQ(x, 2 * device.textWidth("Mass:") + device.textWidth(" 1234.5"));

    PrintStyledLine(page, "italic", 10, 0, PrintFontStyle::Italic);
    EXPECT_EQ(device.texts.back().style, PrintFontStyle::Italic);
    PrintLine(page, "plain", 10, 0);
    EXPECT_EQ(device.texts.back().style, PrintFontStyle::Normal);
}

TEST(PrintPage, MeasuresTheFont) {
    RecordingPrintDevice device(300, 2400, 3000);
    PrintPage page;
    StartPrintPage(device, page);
    MeasurePrintFont(page, 12);
    EXPECT_EQ(page.widthX, 25);
    EXPECT_EQ(page.widthXxx, 75);
    EXPECT_EQ(page.widthXxxDash, 100);
    EXPECT_EQ(page.heightXy, 50);
    EXPECT_EQ(device.fontSize(), 12);
}

TEST(PrintPage, AbortedJobDrawsNothingMore) {
    RecordingPrintDevice device(300, 2400, 3000);
    PrintPage page;
    StartPrintPage(device, page);
    PrintLine(page, "before", 100, 0);
    device.abort();
    PrintLine(page, "after", 100, 0);
    PrintLine(page, "next page", 3000, 0);
    PrintRule(page);
    PrintHeader(page, "Title");
    FinishPrint(page);
    EXPECT_EQ(device.texts.size(), 1u);
    EXPECT_TRUE(device.lines.empty());
    EXPECT_EQ(device.pages, 1);
    EXPECT_EQ(device.ended, 0);
    EXPECT_EQ(device.jobTitle, "");
}

}  // namespace
}  // namespace korva
