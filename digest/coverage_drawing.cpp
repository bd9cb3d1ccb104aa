/*
 * Lays out a coverage map as a flat list of CoverageItem records in pixel coordinates.
 * MeasureCoverage derives cell, row and block sizes from the caller's font metrics.
 * BuildCoverageDrawing reuses those sizes to emit, line by line, each residue's background,
 * letter, red underlines and line numbers, and then, level by level, the boxes, continuation
 * arrows and texts of the shown elements. CoverageElementAt searches a finished list for the box
 * under a point, so it must be given the items of the same build that was drawn.
 */
#include "digest/coverage_drawing.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace korva {

namespace {

// One element's stretch on a single sequence line: line counts from 0, and first and last are
// residue numbers.
struct Segment {
    int first = 0, last = 0, line = 0;
};

std::vector<Segment> lineSegments(const CoverageElement& e, int perLine) {
    std::vector<Segment> parts;
    for (int a = e.first; a <= e.last;) {
        const int line = (a - 1) / perLine;
        const int b = std::min(e.last, (line + 1) * perLine);
        parts.push_back({a, b, line});
        a = b + 1;
    }
    return parts;
}

// The part that carries the text: the longest after the first (the earliest of equals), unless the first part
// is at least two residues longer than it.
size_t textSegment(const std::vector<Segment>& parts) {
    // Lengths are compared as last - first. For parts 3..10 and 11..14 the lengths are 7 and 3,
    // and since 7 >= 3 + 2 the text stays on the first part.
    if (parts.size() < 2) return 0;
    size_t best = 1;
    for (size_t i = 2; i < parts.size(); ++i)
        if (parts[i].last - parts[i].first > parts[best].last - parts[best].first) best = i;
    const int firstLength = parts[0].last - parts[0].first;
    return firstLength >= parts[best].last - parts[best].first + 2 ? 0 : best;
}

}  // namespace

std::string CoverageElementText(const CoverageElement& element, CoverageLabelMode mode) {
    char buffer[64];
    switch (mode) {
    case CoverageLabelMode::None: return {};
    case CoverageLabelMode::Label: return element.label;
    case CoverageLabelMode::Comment: return element.comment;
    // Mass is shown with three decimals; FirstLast below gives "first-last", such as "8-23".
    case CoverageLabelMode::Mass: std::snprintf(buffer, sizeof buffer, "%.3f", element.mass); return buffer;
    case CoverageLabelMode::FirstLast:
        std::snprintf(buffer, sizeof buffer, "%d-%d", element.first, element.last);
        return buffer;
    }
    return {};
}

CoverageGeometry MeasureCoverage(const tCovSeq& map, const CoverageFontMetrics& metrics) {
    CoverageGeometry g;
    // With the default metrics (11, 9, 15), cell is 11, h5 is 3, pad is 1 and levelRow is 2 + 11 +
    // 3 = 16.
    g.cell = metrics.residueWidth + 2;
    g.residueHeight = metrics.residueHeight;
    g.labelHeight = metrics.labelHeight;
    g.h5 = metrics.residueHeight / 5;
    g.pad = std::max(g.h5 / 2, 1);
    g.levelRow = 2 * g.pad + g.labelHeight + g.h5;
    const int shown = std::popcount(map.shownLevels());
    // One row more than the shown levels is reserved unless every level is shown. With two shown
    // and the defaults above, the block is 3 * 16 + 3 + 15 = 66 when not all levels are shown.
    g.block = (shown < kCoverageLevels ? (shown + 1) : kCoverageLevels) * g.levelRow + g.h5 + g.residueHeight;
    // A residuesPerLine below 1 is taken as 1, so the line count never divides by zero.
    const int perLine = std::max(map.residuesPerLine, 1);
    g.lines = (map.length() + perLine - 1) / perLine;
    // One extra cell column holds the line numbers.
    g.width = (perLine + 1) * g.cell + map.leftOffset;
    g.height = g.lines * g.block + map.topOffset;
    return g;
}

std::vector<CoverageItem> BuildCoverageDrawing(tCovSeq& map, const CoverageFontMetrics& metrics, int origin,
                                               int firstLine, int lineCount) {
    const CoverageGeometry g = MeasureCoverage(map, metrics);
    const int perLine = std::max(map.residuesPerLine, 1);
    const int lastLine = lineCount < 0 ? g.lines - 1 : std::min(g.lines - 1, firstLine + lineCount - 1);
    // The counts are refreshed here, before residueCounts is read for the backgrounds.
    map.countCoverage();
    const std::vector<uint8_t>& counts = map.residueCounts();
    const uint32_t shown = map.shownLevels();
    // Rows go to the levels with shown elements in level order; a level's red line sits under its own row.
    std::array<int, kCoverageLevels> row{};
    int rows = 0;
    // Hidden levels get -1 and take no row; with only levels 0 and 2 shown, those take rows 0 and
    // 1.
    for (int l = 0; l < kCoverageLevels; ++l) row[l] = (shown & (1u << l)) ? rows++ : -1;
    // Singly covered residues are tinted only when there are levels to compare.
    const bool tintSingle = rows >= 2;

    std::vector<CoverageItem> items;
    for (int line = std::max(firstLine, 0); line <= lastLine; ++line) {
        const int y = (line - origin) * g.block + map.topOffset;
        const int end = std::min(map.length(), (line + 1) * perLine);
        for (int n = line * perLine + 1; n <= end; ++n) {
            const int x = ((n - 1) % perLine) * g.cell + map.leftOffset;
            int32_t background = kCoverageWhite;
            // An uncovered residue turns yellow only when at least one level is shown.
            if (rows > 0 && counts[n - 1] == 0)
                background = kCoverageYellow;
            else if (tintSingle && counts[n - 1] == 1)
                background = kCoverageSingleTint;
            items.push_back({CoverageItemKind::Background, x, y, x + g.cell, y + g.residueHeight, background, {}});
            items.push_back({CoverageItemKind::Letter, x, y, 0, 0, kCoverageBlack, std::string(1, map.residues()[n - 1])});
            const uint32_t mask = map.laneMask(n);
            for (int l = 0; l < kCoverageLevels; ++l) {
                // A residue is underlined in red when two or more of a shown level's four lane
                // bits are set. Those bits are taken from laneMask at offset kCoverageLanes * l.
                if (row[l] < 0 || std::popcount((mask >> (kCoverageLanes * l)) & 0xFu) < 2) continue;
                // The underline lies 2 pixels above the bottom of the level's own row.
                const int ly = y + g.residueHeight + (row[l] + 1) * g.levelRow - 2;
                items.push_back({CoverageItemKind::RedLine, x, ly, x + g.cell, ly, kCoverageRed, {}});
            }
            // Only a full line gets a number, the last residue number of that line, placed in the
            // extra column; a short last line gets none.
            if (n % perLine == 0)
                items.push_back({CoverageItemKind::Number, (perLine + 1) * g.cell + map.leftOffset, y, 0, 0,
                                 kCoverageBlack, std::to_string(n)});
        }
    }
    for (int l = 0; l < kCoverageLevels; ++l) {
        if (row[l] < 0) continue;
        const CoverageLevel& level = map.level(l);
        for (size_t k = 0; k < level.elements.size(); ++k) {
            const CoverageElement& e = level.elements[k];
            if (!e.shown) continue;
            const std::vector<Segment> parts = lineSegments(e, perLine);
            const size_t textAt = textSegment(parts);
            for (size_t i = 0; i < parts.size(); ++i) {
                const Segment& s = parts[i];
                // Parts on lines outside the range are skipped, but they still count when the text
                // part and the arrows are chosen. The text therefore stays on the same part
                // however the lines are split into ranges.
                if (s.line < firstLine || s.line > lastLine) continue;
                // Each box is inset one pixel from the cell edges on both sides and sits below the
                // residue row, in its level's own row.
                const int x1 = ((s.first - 1) % perLine) * g.cell + map.leftOffset + 1;
                const int x2 = map.leftOffset + ((s.last - 1) % perLine + 1) * g.cell - 1;
                const int y1 = (s.line - origin) * g.block + map.topOffset + g.residueHeight + row[l] * g.levelRow;
                const int y2 = y1 + g.labelHeight + 2 * g.pad;
                const int index = static_cast<int>(k);
                items.push_back({CoverageItemKind::Box, x1, y1, x2, y2, level.colour, {}, l, index});
                // Every part but the last gets an arrow head at its right end, pointing on to the
                // next line.
                if (i + 1 < parts.size())
                    items.push_back({CoverageItemKind::Arrow, x2 - g.pad, y1 + 2 * g.pad,
                                     x2 + (g.labelHeight + 2 * g.pad) / 2, y2 - 2 * g.pad, kCoverageBlack, {}, l,
                                     index});
                if (i == textAt && map.labelMode != CoverageLabelMode::None) {
                    std::string text = CoverageElementText(e, map.labelMode);
                    if (!text.empty())
                        items.push_back({CoverageItemKind::Text, (x1 + x2) / 2, y1 + g.pad, 0, 0, kCoverageBlack,
                                         std::move(text), l, index});
                }
            }
        }
    }
    return items;
}

std::pair<int, int> CoverageElementAt(const std::vector<CoverageItem>& items, int x, int y) {
    // The list is searched from its end, so among overlapping boxes the one drawn last wins; x2
    // and y2 are exclusive.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->kind == CoverageItemKind::Box && x >= it->x && x < it->x2 && y >= it->y && y < it->y2)
            return {it->level, it->element};
    return {-1, -1};
}

}  // namespace korva
