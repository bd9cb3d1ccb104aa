#pragma once
// The coverage map as a list of things to draw (backgrounds, letters, line numbers, boxes, arrow heads, texts,
// red underlines), built from font sizes the caller measures, so that the screen, the printer, SVG pictures and
// the tests share one geometry.
#include <cstdint>
#include <string>
#include <vector>

#include "digest/coverage_map.h"

namespace korva {

// Sizes measured by the caller: with the label font the height of "0", with the residue font the width of "X"
// and the height of "hy".
struct CoverageFontMetrics {
    int labelHeight = 11;
    int residueWidth = 9;
    int residueHeight = 15;
};

// The sizes derived from the metrics.
struct CoverageGeometry {
    int cell = 0;        // width of one residue
    int residueHeight = 0;
    int labelHeight = 0;
    int h5 = 0;
    int pad = 0;
    int levelRow = 0;    // height of one level's row of boxes
    int block = 0;       // height of one sequence line with its rows
    int lines = 0;       // sequence lines of the map
    int width = 0;       // up to the end of the line numbers' column (without their text)
    int height = 0;      // of every line
};

enum class CoverageItemKind { Background, Letter, Number, Box, Arrow, Text, RedLine };

// Colours are 0x00BBGGRR as the levels keep them.
constexpr int32_t kCoverageYellow = 0x00FFFF;
constexpr int32_t kCoverageSingleTint = 0xB0E0FF;   // (255, 224, 176)
constexpr int32_t kCoverageWhite = 0xFFFFFF;
constexpr int32_t kCoverageBlack = 0x000000;
constexpr int32_t kCoverageRed = 0x0000FF;

struct CoverageItem {
    CoverageItemKind kind = CoverageItemKind::Background;
    // Background, Box: the rectangle x..x2, y..y2 (x2, y2 exclusive). Letter, Number: top-left at x, y.
    // Text: centred on x, top at y. RedLine: from (x, y) to (x2, y), 2 pixels wide. Arrow: the triangle
    // (x, y), (x, y2), (x2, (y + y2) / 2).
    int x = 0, y = 0, x2 = 0, y2 = 0;
    int32_t colour = 0;
    std::string text;
    int level = -1;     // Box, Arrow, Text: the element's level and index, for pointing at it
    int element = -1;
    bool operator==(const CoverageItem&) const = default;
};

CoverageGeometry MeasureCoverage(const tCovSeq& map, const CoverageFontMetrics& metrics);

// The items of sequence lines firstLine..firstLine + lineCount - 1 (every line from firstLine when lineCount is
// negative), placed as if the map were drawn from line `origin` at the map's offsets. Counts the coverage of the
// whole sequence on the way.
std::vector<CoverageItem> BuildCoverageDrawing(tCovSeq& map, const CoverageFontMetrics& metrics, int origin = 0,
                                               int firstLine = 0, int lineCount = -1);

// The text an element shows in the map's label mode.
std::string CoverageElementText(const CoverageElement& element, CoverageLabelMode mode);

// The element whose box holds the point, from a list BuildCoverageDrawing gave: {level, element}, or {-1, -1}.
std::pair<int, int> CoverageElementAt(const std::vector<CoverageItem>& items, int x, int y);

}  // namespace korva
