#pragma once
// The precision graph of a digest search result: how far (ppm) each measured mass lies from the peptide it
// matched, across the peptide mass range, with the protein's own peptides as a rug along the foot. A good
// protein shows its matches on a flat band near 0 ppm; a wrong one scatters them. The window and the printed
// report draw the same shapes, so this lays them out in plain device units.
//
//   100 ┌──────────────────────────────────┐
//       │ ▼ unmatched masses hang from the top
//     0 ┤- - -x- - - - -+- - - - x - - - - ┤  x matched (run of 1), + matched with missed cleavages
//       │                                  │
//  -100 └─|──||─|────|──|──|───────────────┘  peptides (long) and neighbour pairs (short) along the foot
//        500      1000 ...               4000 Da
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

constexpr double kPrecisionGraphLowDa = 500;
constexpr double kPrecisionGraphHighDa = 4000;
constexpr double kPrecisionGraphPpm = 100;
constexpr std::string_view kPrecisionGraphTitle = "Precision vs. search peptide mass";

struct PrecisionPoints {
    struct Matched {
        double mass = 0;   // measured, Da
        double ppm = 0;
        int runLength = 1;
    };
    std::vector<double> peptides;   // Da
    std::vector<double> pairs;      // two neighbouring peptides as one, Da
    std::vector<Matched> matched;
    std::vector<double> unmatched;  // measured masses no peptide explains, Da
};

struct GraphStroke {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint32_t colour = 0;   // 0x00BBGGRR
    int width = 1;
    bool dashed = false;
};
struct GraphText {
    int x = 0, y = 0;      // top left of the text
    std::string text;
    uint32_t colour = 0;
    bool centred = false;  // x is the centre
    bool rightAligned = false;  // x is the right end
};
struct PrecisionDrawing {
    int plotLeft = 0, plotTop = 0, plotRight = 0, plotBottom = 0;
    // The mass axis: 500..4000 Da, widened in steps of 500 Da to hold every measured mass, so none is drawn on
    // an edge it does not belong to.
    double lowDa = kPrecisionGraphLowDa, highDa = kPrecisionGraphHighDa;
    std::vector<GraphStroke> strokes;
    std::vector<GraphText> texts;
    // Where a mass and an error land; values outside the axes stay on the frame.
    int xOf(double mass) const;
    int yOf(double ppm) const;
};

constexpr uint32_t kGraphPeptideColour = 0x808080;
constexpr uint32_t kGraphPairColour = 0xC0C0C0;
constexpr uint32_t kGraphMatchColour = 0xC00000;        // blue
constexpr uint32_t kGraphMissedMatchColour = 0x0000C0;  // red
constexpr uint32_t kGraphUnmatchedColour = 0x008000;    // green

// Lays the graph out in the box (left, top, width, height), for text `textHeight` high whose digits are
// `digitWidth` wide; `lineWidth` is the width of a thin stroke on the device (1 on screen, more on a printer).
PrecisionDrawing LayOutPrecisionGraph(const PrecisionPoints& points, int left, int top, int width, int height,
                                      int textHeight, int digitWidth, int lineWidth = 1);

struct PrintPage;
// The graph across the page below the last line printed, `heightDots` high, on a new page when the rest of this
// one is too short; the next line goes below it.
void PrintPrecisionGraph(PrintPage& page, const PrecisionPoints& points, int heightDots);

}  // namespace korva
