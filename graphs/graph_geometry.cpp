#include "graphs/graph_geometry.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/number_format.h"

namespace korva {

namespace {

// Pixels far outside any screen or page: a curve value of a billion must not wrap around an int on its way
// to the painter.
constexpr int64_t kPixelLimit = 1 << 24;

int clampPixel(int64_t pixel) { return static_cast<int>(std::clamp<int64_t>(pixel, -kPixelLimit, kPixelLimit)); }

int clampInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

GraphRange MakeGraphRange(int firstX, int lastX, int lowY, int highY) {
    if (firstX > lastX) std::swap(firstX, lastX);
    if (lowY > highY) std::swap(lowY, highY);
    GraphRange range;
    range.firstX = firstX;
    range.lastX = lastX;
    range.lowY = lowY;
    range.highY = highY;
    range.xSpan = clampInt(int64_t{lastX} - firstX + 1);
    range.ySpan = clampInt(int64_t{highY} - lowY + 1);
    return range;
}

int YTickSpacing(int lowY, int highY) {
    const int64_t span = std::abs(int64_t{highY} - lowY);
    if (span > 2000) return 50;
    if (span <= 1000) return 10;
    return 20;
}

int LeftMargin(TextMetrics text, int axisOptions, int yLabelWidth) {
    int margin = 0;
    if (!(axisOptions & kHideYTicks)) margin += std::max(2 * text.widthW, yLabelWidth + text.widthW / 2);
    if (!(axisOptions & kHideYTitle)) margin += text.widthW * 3 / 2 + 1;
    return margin;
}

int BottomMargin(TextMetrics text, int axisOptions) {
    int margin = 0;
    if (!(axisOptions & kHideXTitle)) margin += text.height * 4 / 3;
    if (!(axisOptions & kHideXTicks)) margin += text.height;
    return margin;
}

PlotRect PlotArea(PlotRect canvas, TextMetrics text, int axisOptions, int yLabelWidth) {
    PlotRect plot;
    plot.left = canvas.left + LeftMargin(text, axisOptions, yLabelWidth);
    plot.top = canvas.top + text.height / 2;
    plot.width = std::max(0, canvas.right() - text.widthW - plot.left);
    plot.height = std::max(0, canvas.bottom() - BottomMargin(text, axisOptions) - plot.top);
    return plot;
}

GraphTransform::GraphTransform(PlotRect plot, GraphRange range) : plot_(plot), range_(range) {
    range_.xSpan = std::max(1, range_.xSpan);
    range_.ySpan = std::max(1, range_.ySpan);
    baseline_ = clampPixel(plot_.bottom() +
                           roundHalfEven(static_cast<double>(range_.lowY) * plot_.height / range_.ySpan));
}

int GraphTransform::pixelX(int x) const {
    return clampPixel(plot_.left + int64_t{plot_.width} * (int64_t{x} - range_.firstX) / range_.xSpan);
}

double GraphTransform::pixelX(double x) const {
    return plot_.left + plot_.width * (x - range_.firstX) / range_.xSpan;
}

int GraphTransform::dataX(int px) const {
    if (plot_.width <= 0) return range_.firstX;
    return clampInt((int64_t{px} - plot_.left + 1) * range_.xSpan / plot_.width + range_.firstX);
}

int GraphTransform::pixelY(int64_t value) const {
    return clampPixel(baseline_ - value * plot_.height / range_.ySpan);
}

double GraphTransform::pixelY(double value) const {
    return baseline_ - value * plot_.height / range_.ySpan;
}

int GraphTransform::dataY(int py) const {
    if (plot_.height <= 0) return range_.lowY;
    return clampInt(int64_t{range_.ySpan} * (baseline_ - int64_t{py}) / plot_.height);
}

namespace {

int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t ceilToMultiple(int64_t a, int64_t step) { return -floorDiv(-a, step) * step; }
// How many multiples of step lie in low..high.
int64_t multiplesIn(int64_t low, int64_t high, int64_t step) { return floorDiv(high, step) - floorDiv(low - 1, step); }

}  // namespace

std::vector<AxisTick> XTicks(const GraphTransform& transform, int step, TextMetrics text) {
    const GraphRange& range = transform.range();
    const int64_t width = transform.plot().width;
    // A label is up to five digits; two labels closer than six letters run together.
    const int64_t labelRoom = 6 * int64_t{std::max(1, text.widthW)};
    static constexpr int kFactors[] = {1, 2, 5};
    const int64_t base = std::max(1, step);
    int64_t tickStep = base;
    for (int64_t k = 0, decade = 1; width * 5 * tickStep / range.xSpan < labelRoom && tickStep < 100'000'000;) {
        if (++k == 3) k = 0, decade *= 10;
        tickStep = base * decade * kFactors[k];
    }
    const int64_t labelStep = 5 * tickStep;
    const bool labelEvery = multiplesIn(range.firstX, range.lastX, labelStep) == 0;
    std::vector<AxisTick> ticks;
    for (int64_t x = ceilToMultiple(range.firstX, tickStep); x <= range.lastX; x += tickStep) {
        AxisTick tick;
        tick.value = static_cast<int>(x);
        tick.pixel = transform.pixelX(tick.value);
        tick.labelled = labelEvery || x % labelStep == 0;
        tick.length = x % labelStep == 0 ? text.height / 2 : text.height / 3;
        ticks.push_back(tick);
    }
    return ticks;
}

std::vector<AxisTick> YTicks(const GraphTransform& transform, int multiplier, TextMetrics text) {
    const GraphRange& range = transform.range();
    const int64_t spacing = YTickSpacing(range.lowY, range.highY);
    const int64_t longStep = 5 * int64_t{std::max(1, multiplier)};
    int64_t labelStep = spacing * std::max(1, multiplier);
    if (multiplesIn(range.lowY, range.highY, labelStep) < 2) labelStep = spacing;
    std::vector<AxisTick> ticks;
    for (int64_t y = ceilToMultiple(range.lowY, spacing); y <= range.highY; y += spacing) {
        AxisTick tick;
        tick.value = static_cast<int>(y);
        tick.pixel = transform.pixelY(y);
        tick.length = y % longStep == 0 ? text.height / 2 : text.height / 3;
        tick.labelled = y % labelStep == 0;
        ticks.push_back(tick);
    }
    return ticks;
}

std::vector<PixelPoint> CurvePoints(const GraphTransform& transform, const std::vector<int64_t>& values) {
    const GraphRange& range = transform.range();
    std::vector<PixelPoint> points;
    points.reserve(static_cast<size_t>(range.xSpan));
    for (int64_t x = range.firstX; x <= range.lastX; ++x) {
        const int64_t value = x >= 0 && x < static_cast<int64_t>(values.size()) ? values[static_cast<size_t>(x)] : 0;
        points.push_back({transform.pixelX(static_cast<int>(x)), transform.pixelY(value)});
    }
    return points;
}

int LegendX(const PlotRect& plot, TextMetrics text, int index) {
    return plot.left + text.height + plot.width / 6 * (index - 1);
}

GraphRange ZoomedRange(const GraphTransform& transform, const GraphRange& current, int x1, int y1, int x2, int y2) {
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    int first = current.firstX, last = current.lastX, low = current.lowY, high = current.highY;
    if (dx > 10 && dx < 10000) {
        first = transform.dataX(std::min(x1, x2));
        last = transform.dataX(std::max(x1, x2));
    }
    if (dy > 10 && dy < 1000) {
        low = transform.dataY(std::max(y1, y2));
        high = transform.dataY(std::min(y1, y2));
    }
    return MakeGraphRange(first, last, low, high);
}

}  // namespace korva
