#pragma once
// The one-line mass map of the digest search results: peptide masses of a protein as strokes along a mass
// window, matched and unmatched ones in lists of their own, with a click-click zoom.
//
//   - Peptides  - 1 missed clv.  - Match                 captions of the upward lists
//   |   |  |    |      |                                  strokes up from the centre line
//   ─────┼────┼────┼────┼────┼────  centre line, ticks every 50 Da, labelled every 500 Da
//        |         |                                      strokes down (lists whose style has bit 0)
#include <array>
#include <string>
#include <vector>

namespace korva {

constexpr double kMiniMapLow = 500;
constexpr double kMiniMapHigh = 4000;
constexpr int kMiniMapLists = 6;
constexpr size_t kMaxMiniMapMarks = 1000;
constexpr size_t kMiniMapCaptionLength = 12;

enum MiniMapList { kMapPeptides, kMapMissedCleavage, kMapMatch, kMapModifiedMatch, kMapNonMatch, kMapSpare };

struct MiniMapMarks {
    std::vector<double> masses;   // at most kMaxMiniMapMarks
    int style = 0;                // bit 0: drawn downward; bits 1..3: wider strokes on a printer
    int heightSteps = 3;          // stroke height in steps of a = band height x 2 / 15
    std::string caption;          // at most 12 characters
};

struct MiniMapTick {
    double mass = 0;
    bool labelled = false;   // every 500 Da, longer and with its mass
};

// Invariant: low < high; anchor is -1 or a mass inside the window at the time it was set.
class MiniMassMap {
public:
    MiniMassMap();

    double low() const { return low_; }
    double high() const { return high_; }
    double anchor() const { return anchor_; }
    const MiniMapMarks& list(int index) const { return lists_[static_cast<size_t>(index)]; }

    // The drawn window; reversed limits are swapped and a window narrower than 1 Da is widened to 1 Da.
    void setWindow(double low, double high);
    // 500..4000 and no anchor.
    void reset();
    // Replaces a list's masses (those beyond 1000 dropped).
    void setMarks(int index, std::vector<double> masses);
    // A click at `mass`: the first sets the anchor, the second narrows the window to the masses between them.
    void click(double mass);

    // Pixel column of a mass in a band `width` pixels wide, and back.
    double pixelOf(double mass, double width) const;
    double massAt(double pixel, double width) const;
    std::vector<MiniMapTick> ticks() const;
    // The stroke of list `index` in a band of `height` pixels: its length (positive), upward unless style bit 0.
    double strokeLength(int index, double height) const;
    bool strokeDown(int index) const { return (lists_[static_cast<size_t>(index)].style & 1) != 0; }
    // The printed stroke width for a digit width of `digitWidth`: a twelfth of it, tripled for style bits 1 or 3,
    // five times for bit 2.
    double printedStrokeWidth(int index, double digitWidth) const;

private:
    double low_ = kMiniMapLow;
    double high_ = kMiniMapHigh;
    double anchor_ = -1;
    std::array<MiniMapMarks, kMiniMapLists> lists_;
};

}  // namespace korva
