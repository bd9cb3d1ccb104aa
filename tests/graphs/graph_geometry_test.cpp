#include <gtest/gtest.h>

#include <algorithm>

#include "graphs/graph_geometry.h"

namespace korva {
namespace {

constexpr TextMetrics kText{12, 10};

std::vector<int> labelled(const std::vector<AxisTick>& ticks) {
    std::vector<int> values;
    for (const AxisTick& tick : ticks)
        if (tick.labelled) values.push_back(tick.value);
    return values;
}

TEST(GraphGeometry, TickSpacingFollowsWhatTheAxisShows) {
    struct Case { int low, high, spacing; };
    for (const Case& c : {Case{0, 2500, 50}, Case{0, 1000, 10}, Case{0, 1500, 20}, Case{0, 2000, 20},
                          Case{0, 2001, 50}, Case{-250, 250, 10}, Case{-2000, 2000, 50}, Case{0, 50, 10}})
        EXPECT_EQ(YTickSpacing(c.low, c.high), c.spacing) << c.low << ".." << c.high;
}

TEST(GraphGeometry, ReversedLimitsAreSwappedAndSpansNeverZero) {
    const GraphRange range = MakeGraphRange(90, 10, 50, -50);
    EXPECT_EQ(range, MakeGraphRange(10, 90, -50, 50));
    EXPECT_EQ(range.xSpan, 81);
    EXPECT_EQ(range.ySpan, 101);
    const GraphRange point = MakeGraphRange(5, 5, 0, 0);
    EXPECT_EQ(point.xSpan, 1);
    EXPECT_EQ(point.ySpan, 1);
}

TEST(GraphGeometry, TransformsRoundTripAndPutZeroOnTheBaseline) {
    const PlotRect plot{40, 10, 600, 300};
    const GraphTransform transform(plot, MakeGraphRange(1, 472, -250, 250));
    // y = 0 sits half way up; the axis ends sit on the plot's edges (within the extra unit of the span).
    EXPECT_EQ(transform.baseline(), plot.bottom() - 150);
    EXPECT_EQ(transform.pixelY(int64_t{0}), transform.baseline());
    EXPECT_NEAR(transform.pixelY(int64_t{-250}), plot.bottom(), 1);
    EXPECT_NEAR(transform.pixelY(int64_t{250}), plot.top, 1);
    for (int x = 1; x <= 472; x += 7) {
        const int px = transform.pixelX(x);
        EXPECT_GE(px, plot.left);
        EXPECT_LT(px, plot.right());
        EXPECT_NEAR(transform.dataX(px), x, 1) << x;
    }
    for (int y = -250; y <= 250; y += 25) EXPECT_NEAR(transform.dataY(transform.pixelY(int64_t{y})), y, 2) << y;
    // A positive low end puts y = 0 below the plot, so that low lands on the bottom edge.
    const GraphTransform raised(plot, MakeGraphRange(0, 10, 100, 199));
    EXPECT_EQ(raised.pixelY(int64_t{100}), plot.bottom());
}

TEST(GraphGeometry, AMinimisedPlotNeitherDividesByZeroNorOverflows) {
    for (const PlotRect plot : {PlotRect{0, 0, 0, 0}, PlotRect{5, 5, 0, 200}, PlotRect{5, 5, 200, 0}}) {
        const GraphTransform transform(plot, MakeGraphRange(1, 100, 0, 50));
        if (plot.width == 0) {
            EXPECT_EQ(transform.dataX(50), 1);
        }
        if (plot.height == 0) {
            EXPECT_EQ(transform.dataY(3), 0);
        }
        const GraphRange zoomed = ZoomedRange(transform, transform.range(), 0, 0, 100, 100);
        EXPECT_GE(zoomed.xSpan, 1);
        EXPECT_GE(zoomed.ySpan, 1);
    }
    // A sum far beyond the axis still lands on a pixel, not on a wrapped-around int.
    const GraphTransform transform(PlotRect{0, 0, 800, 600}, MakeGraphRange(0, 10, 0, 10));
    EXPECT_LT(transform.pixelY(int64_t{3'000'000'000}), 0);
    EXPECT_GT(transform.pixelY(int64_t{-3'000'000'000}), 600);
}

TEST(GraphGeometry, MarginsLeaveRoomForWhatIsShown) {
    EXPECT_EQ(BottomMargin(kText, 0), 16 + 12);
    EXPECT_EQ(BottomMargin(kText, kHideXTitle | kHideXTicks), 0);
    EXPECT_EQ(LeftMargin(kText, 0), 20 + 16);
    EXPECT_EQ(LeftMargin(kText, 0, 45), 50 + 16);   // a label wider than two letters widens the margin
    EXPECT_EQ(LeftMargin(kText, kHideYTitle | kHideYTicks, 45), 0);
    const PlotRect tiny = PlotArea(PlotRect{0, 0, 20, 20}, kText, 0);
    EXPECT_EQ(tiny.width, 0);
    EXPECT_EQ(tiny.height, 0);
}

TEST(GraphGeometry, XTicksLabelEveryFifthAndStayReadable) {
    // 0..200 on 800 pixels: ticks every 10, labels every 50.
    const GraphTransform wide(PlotRect{0, 0, 800, 400}, MakeGraphRange(0, 200, 0, 50));
    const std::vector<AxisTick> ticks = XTicks(wide, 10, kText);
    EXPECT_EQ(ticks.size(), 21u);
    EXPECT_EQ(labelled(ticks), (std::vector<int>{0, 50, 100, 150, 200}));
    EXPECT_EQ(ticks[1].length, kText.height / 3);
    EXPECT_EQ(ticks[5].length, kText.height / 2);
    // 10,000 residues on 800 pixels would put a label every 4 pixels; the step grows until they are apart.
    const GraphTransform packed(PlotRect{0, 0, 800, 400}, MakeGraphRange(1, 10000, 0, 50));
    const std::vector<int> labels = labelled(XTicks(packed, 10, kText));
    ASSERT_GE(labels.size(), 2u);
    EXPECT_GE(packed.pixelX(labels[1]) - packed.pixelX(labels[0]), 6 * kText.widthW);
    // A short peptide holds no multiple of 50: every tick gets its label.
    const GraphTransform shortRange(PlotRect{0, 0, 800, 400}, MakeGraphRange(1, 24, 0, 50));
    EXPECT_EQ(labelled(XTicks(shortRange, 10, kText)), (std::vector<int>{10, 20}));
}

TEST(GraphGeometry, YTicksLabelByTheMultiplier) {
    const GraphTransform big(PlotRect{0, 0, 800, 600}, MakeGraphRange(0, 10, 0, 1000));
    const std::vector<AxisTick> ticks = YTicks(big, 10, kText);
    EXPECT_EQ(ticks.size(), 101u);
    EXPECT_EQ(labelled(ticks), (std::vector<int>{0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}));
    EXPECT_EQ(ticks[5].length, kText.height / 2);   // 50
    EXPECT_EQ(ticks[4].length, kText.height / 3);   // 40
    // The primer graph's 0..50 holds no second multiple of 100: its ticks every 10 are labelled instead.
    const GraphTransform primer(PlotRect{0, 0, 800, 600}, MakeGraphRange(0, 10, 0, 50));
    EXPECT_EQ(labelled(YTicks(primer, 10, kText)), (std::vector<int>{0, 10, 20, 30, 40, 50}));
    // A symmetric axis starts at its lowest multiple.
    const GraphTransform symmetric(PlotRect{0, 0, 800, 600}, MakeGraphRange(0, 10, -255, 255));
    const std::vector<AxisTick> both = YTicks(symmetric, 10, kText);
    EXPECT_EQ(both.front().value, -250);
    EXPECT_EQ(both.back().value, 250);
    EXPECT_EQ(labelled(both), (std::vector<int>{-200, -100, 0, 100, 200}));
}

TEST(GraphGeometry, CurvePointsReadTheValueAtEachX) {
    const GraphTransform transform(PlotRect{0, 0, 100, 100}, MakeGraphRange(2, 5, 0, 99));
    const std::vector<PixelPoint> points = CurvePoints(transform, {0, 0, 10, 20, 30});   // x = 5 lies beyond
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0], (PixelPoint{0, 90}));
    EXPECT_EQ(points[2], (PixelPoint{50, 70}));
    EXPECT_EQ(points[3], (PixelPoint{75, 100}));
}

TEST(GraphGeometry, RubberBandZoomsOnlyTheAxesItSpans) {
    const GraphTransform transform(PlotRect{0, 0, 1000, 500}, MakeGraphRange(0, 999, 0, 499));
    const GraphRange current = transform.range();
    EXPECT_EQ(ZoomedRange(transform, current, 100, 100, 108, 105), current);   // a click, not a band
    const GraphRange wide = ZoomedRange(transform, current, 300, 100, 100, 104);
    EXPECT_EQ(wide.firstX, transform.dataX(100));
    EXPECT_EQ(wide.lastX, transform.dataX(300));
    EXPECT_NEAR(wide.firstX, 100, 1);
    EXPECT_EQ(wide.lowY, 0);
    EXPECT_EQ(wide.highY, 499);
    const GraphRange both = ZoomedRange(transform, current, 100, 400, 300, 200);
    EXPECT_EQ(both.lowY, transform.dataY(400));
    EXPECT_EQ(both.highY, transform.dataY(200));
    EXPECT_LT(both.lowY, both.highY);
}

}  // namespace
}  // namespace korva
