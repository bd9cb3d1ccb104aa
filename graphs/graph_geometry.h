#pragma once
// The geometry of an own-drawn graph: the range record, the margins around the plot, the baseline, the ticks of
// both axes and the integer transforms between data values and pixels. The windows only draw what this computes,
// so every number on a graph can be checked without a display.
//
//      top ┌──────────────────────────────┐
//          │ legend                       │   plot rectangle (left, top, width, height)
//  y title │                              │
//   labels ├─ baseline (pixel row of y=0) ┤   lies inside the plot when lowY < 0 < highY
//          │                              │
//   bottom └──────────────────────────────┘
//            x labels, then the x title
#include <cstdint>
#include <vector>

namespace korva {

// The range record of a graph window. Invariant (MakeGraphRange keeps it): firstX <= lastX, lowY <= highY,
// xSpan = lastX - firstX + 1 and ySpan = highY - lowY + 1, so neither span is ever 0.
struct GraphRange {
    int firstX = 0;
    int lastX = 0;
    int lowY = 0;
    int highY = 0;
    int xSpan = 1;
    int ySpan = 1;
    int count = 0;
    bool operator==(const GraphRange&) const = default;
};

// A range from its limits; reversed limits are swapped, so a user who types them the wrong way round still gets
// the graph they meant.
GraphRange MakeGraphRange(int firstX, int lastX, int lowY, int highY);

// Distance between y ticks: 50 when the axis covers more than 2000 units, 10 up to 1000, else 20. The distance is
// taken from highY - lowY (the values the axis shows), so 0..1000 ticks every 10.
int YTickSpacing(int lowY, int highY);

// Axis option bits of a graph window.
constexpr int kHideXTitle = 1;
constexpr int kHideYTitle = 2;
constexpr int kHideXTicks = 4;
constexpr int kHideYTicks = 8;

// The text size the margins are measured in: the height of "X" and the width of "W" in the drawing font.
struct TextMetrics {
    int height = 12;
    int widthW = 10;
};

struct PlotRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
};

// The plot rectangle inside `canvas`: room for the x labels and title below, the y labels and title on the left,
// half a line above and a letter on the right (where the last x label overhangs). The y labels get two letters or
// yLabelWidth, the widest label in pixels, whichever is more: "-2500" does not fit into two letters. Width and
// height are never negative.
PlotRect PlotArea(PlotRect canvas, TextMetrics text, int axisOptions, int yLabelWidth = 0);
int LeftMargin(TextMetrics text, int axisOptions, int yLabelWidth = 0);
int BottomMargin(TextMetrics text, int axisOptions);

// Data values to pixels and back, in integer arithmetic as the graph is drawn. A plot of width or height 0
// (a minimised window) maps everything onto its edge instead of dividing by zero.
class GraphTransform {
public:
    GraphTransform(PlotRect plot, GraphRange range);

    const PlotRect& plot() const { return plot_; }
    const GraphRange& range() const { return range_; }
    // The pixel row of y = 0: the bottom edge moved up by lowY's share of the height.
    int baseline() const { return baseline_; }

    int pixelX(int x) const;
    double pixelX(double x) const;
    int dataX(int px) const;
    int pixelY(int64_t value) const;
    double pixelY(double value) const;
    int dataY(int py) const;

private:
    PlotRect plot_;
    GraphRange range_;
    int baseline_ = 0;
};

struct AxisTick {
    int value = 0;
    int pixel = 0;     // the column (x ticks) or row (y ticks) of the value
    int length = 0;    // pixels outside the axis
    bool labelled = false;
};

// The x ticks: one every `step` data units, every fifth one longer and labelled. When labels that close would run
// into each other the step grows (2, 5, 10 times...), and a range too short to hold one labelled tick labels every
// tick, so a graph always says where it is.
std::vector<AxisTick> XTicks(const GraphTransform& transform, int step, TextMetrics text);
// The y ticks at multiples of YTickSpacing: longer at multiples of 5 x multiplier, labelled at multiples of
// spacing x multiplier (the label shows value / divisor); an axis too short for two labels labels every tick.
std::vector<AxisTick> YTicks(const GraphTransform& transform, int multiplier, TextMetrics text);

struct PixelPoint {
    int x = 0;
    int y = 0;
    bool operator==(const PixelPoint&) const = default;
};

// The polyline of a curve whose value at data x is values[x] (0 beyond the vector): one point per x of the range.
std::vector<PixelPoint> CurvePoints(const GraphTransform& transform, const std::vector<int64_t>& values);

// The column of the legend of curve `index` (1-based): curves are spread over the plot width in sixths.
int LegendX(const PlotRect& plot, TextMetrics text, int index);

// What a rubber band dragged over the plot zooms to. The x range follows a band more than 10 and less than
// 10,000 pixels wide, the y range a band more than 10 and less than 1,000 pixels high; the other axis stays.
// Returns `current` when the band was too small for both.
GraphRange ZoomedRange(const GraphTransform& transform, const GraphRange& current, int x1, int y1, int x2, int y2);

}  // namespace korva
