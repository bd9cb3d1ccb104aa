/*
 * Turns precision points into strokes and texts in device units, and prints them on a page.
 * LayOutPrecisionGraph first widens the mass axis to hold every point and places the plot box
 * inside margins left for text. It then adds, in order, the frame, ticks and labels, legend,
 * title, rug, unmatched wedges and match crosses, each placed through xOf and yOf.
 * PrintPrecisionGraph finds room on the page, calls the layout with the device's text metrics and
 * line width, and replays the strokes and texts on the device.
 */
#include "dbsearch/precision_graph.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "platform/print_page.h"

namespace korva {

// Linear between lowDa and highDa, clamped to the frame. With 500..4000 Da and a plot from x 100
// to 800, 2250 Da lands at 450 and 4500 Da at 800. The axis only ever widens from 500..4000, so
// the divisor is never zero.
int PrecisionDrawing::xOf(double mass) const {
    const double share = (mass - lowDa) / (highDa - lowDa);
    return plotLeft + static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * (plotRight - plotLeft)));
}

// -100 ppm lands on plotBottom, +100 on plotTop and 0 halfway; larger errors stay on the frame.
int PrecisionDrawing::yOf(double ppm) const {
    const double share = (ppm + kPrecisionGraphPpm) / (2 * kPrecisionGraphPpm);
    return plotBottom - static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * (plotBottom - plotTop)));
}

PrecisionDrawing LayOutPrecisionGraph(const PrecisionPoints& points, int left, int top, int width, int height,
                                      int textHeight, int digitWidth, int lineWidth) {
    PrecisionDrawing d;
    const int w = std::max(1, lineWidth);
    for (const PrecisionPoints::Matched& m : points.matched) {
        // Non-finite and non-positive masses are skipped; every other mass widens the axis to the
        // 500 Da marks around it, so 4210 Da raises highDa to 4500 and 320 Da lowers lowDa to 0.
        if (!std::isfinite(m.mass) || m.mass <= 0) continue;
        d.lowDa = std::min(d.lowDa, std::floor(m.mass / 500) * 500);
        d.highDa = std::max(d.highDa, std::ceil(m.mass / 500) * 500);
    }
    for (double mass : points.unmatched) {
        if (!std::isfinite(mass) || mass <= 0) continue;
        d.lowDa = std::min(d.lowDa, std::floor(mass / 500) * 500);
        d.highDa = std::max(d.highDa, std::ceil(mass / 500) * 500);
    }
    d.lowDa = std::max(d.lowDa, 0.0);
    // Labels every 500 Da on the usual axis, further apart as it widens, so they never run into each other.
    const double span = d.highDa - d.lowDa;
    // A span of 3500 Da gives labels every 500 and ticks every 100; 12000 Da gives labels every
    // 2500 and ticks every 500.
    const int labelStep = span <= 5000 ? 500 : span <= 10000 ? 1000 : span <= 25000 ? 2500 : 5000;
    const int tickStep = labelStep / 5;
    // Room for "-100" on the left, the legend above, the mass labels below and, on the right, half of "4000"
    // and the unit.
    d.plotLeft = left + 5 * digitWidth;
    d.plotTop = top + textHeight + textHeight / 2;
    d.plotRight = std::max(d.plotLeft + 1, left + width - 6 * digitWidth);
    d.plotBottom = std::max(d.plotTop + 1, top + height - textHeight - textHeight / 2);
    auto line = [&](int x1, int y1, int x2, int y2, uint32_t colour, int width, bool dashed = false) {
        d.strokes.push_back({x1, y1, x2, y2, colour, width, dashed});
    };

    // Frame, the 0 ppm line and the axes' ticks.
    line(d.plotLeft, d.plotTop, d.plotRight, d.plotTop, 0, w);
    line(d.plotRight, d.plotTop, d.plotRight, d.plotBottom, 0, w);
    line(d.plotRight, d.plotBottom, d.plotLeft, d.plotBottom, 0, w);
    line(d.plotLeft, d.plotBottom, d.plotLeft, d.plotTop, 0, w);
    line(d.plotLeft, d.yOf(0), d.plotRight, d.yOf(0), kGraphPeptideColour, w, true);
    const int tick = std::max(2, digitWidth / 2);
    for (int ppm = -100; ppm <= 100; ppm += 50) {
        const int y = d.yOf(ppm);
        line(d.plotLeft - tick, y, d.plotLeft, y, 0, w);
        // Each ppm label is right-aligned half a digit left of its tick and raised half a text
        // line, so it centres on the tick.
        d.texts.push_back({d.plotLeft - tick - digitWidth / 2, y - textHeight / 2, std::to_string(ppm), 0, false, true});
    }
    // The first tick is the first multiple of tickStep at or above lowDa; ticks on a multiple of
    // labelStep (every fifth) are long and carry their mass centred below them.
    const int firstTick = static_cast<int>(std::ceil(d.lowDa / tickStep)) * tickStep;
    for (int mass = firstTick; mass <= static_cast<int>(d.highDa); mass += tickStep) {
        const int x = d.xOf(mass);
        const bool labelled = mass % labelStep == 0;
        line(x, d.plotBottom, x, d.plotBottom + (labelled ? tick : tick / 2), 0, w);
        if (labelled) d.texts.push_back({x, d.plotBottom + tick, std::to_string(mass), 0, true, false});
    }
    d.texts.push_back({left, top, "ppm", 0, false, false});
    d.texts.push_back({left + width, d.plotBottom + tick, "Da", 0, false, true});
    // The legend along the top, each entry in its marks' colour.
    int x = d.plotLeft + digitWidth;
    for (const auto& [caption, colour] :
         {std::pair<const char*, uint32_t>{"x Match", kGraphMatchColour}, {"+ Missed clv.", kGraphMissedMatchColour},
          {"v No match", kGraphUnmatchedColour}, {"| Peptides", kGraphPeptideColour}}) {
        d.texts.push_back({x, top, caption, colour, false, false});
        // Each entry takes its caption's length plus three digit widths, so x ends just past the
        // legend.
        x += (static_cast<int>(std::string_view(caption).size()) + 3) * digitWidth;
    }
    // The title at the right, where the box is wide enough to keep it clear of the legend.
    const std::string_view title = kPrecisionGraphTitle;
    // The title is right-aligned at the box's edge and added only when it fits between the legend
    // and that edge.
    if (x + static_cast<int>(title.size() + 1) * digitWidth <= left + width)
        d.texts.push_back({left + width, top, std::string(title), 0, false, true});

    // The protein's peptides as a rug on the foot, pairs shorter.
    const int rug = std::max(3, (d.plotBottom - d.plotTop) / 12);
    // Rug lines are drawn only for masses on the axis; pairs are half the height of single
    // peptides.
    for (double mass : points.pairs)
        if (mass >= d.lowDa && mass <= d.highDa)
            line(d.xOf(mass), d.plotBottom, d.xOf(mass), d.plotBottom - rug / 2, kGraphPairColour, w);
    for (double mass : points.peptides)
        if (mass >= d.lowDa && mass <= d.highDa)
            line(d.xOf(mass), d.plotBottom, d.xOf(mass), d.plotBottom - rug, kGraphPeptideColour, w);
    // Measured masses no peptide explains hang from the top as small wedges.
    const int mark = std::max(2, digitWidth / 2);
    // Each wedge is a "v" of two strokes, 2 × mark deep, starting one unit below the frame's top.
    for (double mass : points.unmatched) {
        const int mx = d.xOf(mass);
        line(mx - mark, d.plotTop + 1, mx, d.plotTop + 1 + 2 * mark, kGraphUnmatchedColour, w);
        line(mx, d.plotTop + 1 + 2 * mark, mx + mark, d.plotTop + 1, kGraphUnmatchedColour, w);
    }
    // Matches: a diagonal cross for a single peptide, an upright one for a run with missed cleavages.
    for (const PrecisionPoints::Matched& m : points.matched) {
        // Cross strokes are twice the thin width, so matches stand out from the frame and the rug.
        const int mx = d.xOf(m.mass), my = d.yOf(m.ppm);
        if (m.runLength <= 1) {
            line(mx - mark, my - mark, mx + mark, my + mark, kGraphMatchColour, 2 * w);
            line(mx - mark, my + mark, mx + mark, my - mark, kGraphMatchColour, 2 * w);
        } else {
            line(mx - mark, my, mx + mark, my, kGraphMissedMatchColour, 2 * w);
            line(mx, my - mark, mx, my + mark, kGraphMissedMatchColour, 2 * w);
        }
    }
    return d;
}

void PrintPrecisionGraph(PrintPage& page, const PrecisionPoints& points, int heightDots) {
    PrintDevice& device = *page.device;
    // After an abort nothing is drawn and page.y is left as it was.
    if (device.aborted()) return;
    const int gap = page.heightXy / 2;
    // When a line of space, half a line of gap and the graph would reach the bottom margin, the
    // footer is printed and the graph starts a new page.
    if (page.y + page.heightXy + gap + heightDots >= device.pageHeight() - page.top) {
        PrintPageFooter(page);
        device.newPage();
        page.y = page.top;
    }
    const int top = page.y + page.heightXy + gap;
    const int width = device.pageWidth() - 2 * page.left;
    const PrecisionDrawing d = LayOutPrecisionGraph(points, page.left, top, width, heightDots, page.heightXy,
                                                    device.textWidth("0"), std::max(1, page.resolutionX / 150));
    for (const GraphStroke& s : d.strokes) device.drawColouredLine(s.x1, s.y1, s.x2, s.y2, s.width, s.colour, s.dashed);
    const PrintTextAlign align = device.textAlign();
    for (const GraphText& t : d.texts) {
        device.setTextColours(t.colour, PrintDevice::kWhite);
        int x = t.x;
        if (t.rightAligned) x -= device.textWidth(t.text);
        if (t.centred) x -= device.textWidth(t.text) / 2;
        // Alignment was already applied to x from the text's width, so every text is drawn
        // left-aligned. The device's previous alignment, and black on white, are restored
        // afterwards.
        device.setTextAlign(PrintTextAlign::Left);
        device.drawText(x, t.y, t.text);
    }
    device.setTextColours(PrintDevice::kBlack, PrintDevice::kWhite);
    device.setTextAlign(align);
    page.y = top + heightDots;
}

}  // namespace korva
