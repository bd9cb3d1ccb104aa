#pragma once
// Comparing two sequences position by position: the residue index, the three comparison matrices, the window
// scores of the dot-plot picture with their grey levels, the short forward sums of the dot-plot chart, and the
// cursor's alignment read-out. Both dot-plot windows and `korva dotplot` draw what this computes.
//
// Positions are 1-based, X along the first sequence and Y along the second. A window score is the sum of the
// matrix over the w pairs of a diagonal centred on (i, j); it is kept as a running sum along each diagonal, so a
// whole picture costs lenX x lenY steps whatever the window.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

// The residue letters in index order (1..20); any other byte has index 0, which scores 0 against everything.
inline constexpr std::string_view kDotPlotResidues = "DNTSEQPGAVCMILYFKHWR";

int DotPlotResidueIndex(char residue);
// One index a residue, with `padding` zero entries after the last so that reading a few positions past the end
// stays inside the array. Entry 0 is a zero too, so the array is read at 1..length.
std::vector<uint8_t> DotPlotIndex(std::string_view residues, int padding = 0);

enum class DotPlotMatrix {
    Pam250,     // PAM250 + 8, so that no entry is negative
    Identity,   // 12 on the diagonal
    Chemical,   // 12 on the diagonal, 6 inside a group of similar residues
};
using DotMatrixValues = std::array<std::array<int32_t, 21>, 21>;
const DotMatrixValues& DotPlotMatrixValues(DotPlotMatrix matrix);

// --- The picture -------------------------------------------------------------------------------------------------

inline constexpr int kDotPlotMinWindow = 1;
inline constexpr int kDotPlotMaxWindow = 29;
inline constexpr int kDotPlotDefaultWindow = 13;
inline constexpr int kDotPlotMaxCutoff = 250;
inline constexpr int kDotPlotDefaultCutoff = 120;
inline constexpr int kDotPlotMaxGray = 12;
// Levels run 0 (no dot) to 63 (the darkest).
inline constexpr int kDotPlotMaxLevel = 63;

struct DotPlotParameters {
    int window = kDotPlotDefaultWindow;   // odd, 1..29
    int cutoff = kDotPlotDefaultCutoff;   // 0..250
    DotPlotMatrix matrix = DotPlotMatrix::Pam250;
    int gray = 0;                         // 0: black dots at the cut-off; 1..12: grey shades below and above it
};

// The level of a pair with window score `score`. Without grey every pair at or above the cut-off is black (63).
// With grey g the level is score + 5g - cut-off held to 0..63: a pair far below the cut-off stays white rather
// than running past white into a stray shade.
int DotLevel(int score, int cutoff, int gray);
// The grey value (0 black .. 255 white) a level is drawn in.
int DotGrey(int level, int gray);

// The cut-off that keeps the same score per residue when the window changes: cutoff / oldWindow x newWindow,
// rounded to the nearest (halves to even) and held to 0..250, the range the cut-off can be set to.
int ProportionalCutoff(int cutoff, int oldWindow, int newWindow);

// Calls `row(j, scores)` for every Y position j whose window lies inside the Y sequence, in order; scores[i] is
// the window score of (i, j) for every X position i whose window lies inside X (h + 1 .. lenX - h, h = w div 2).
// Nothing is called when either sequence is shorter than the window. A false return stops the scan.
// `xIndex` and `yIndex` come from DotPlotIndex (entry 0 unused).
void ScanWindowScores(const std::vector<uint8_t>& xIndex, int lenX, const std::vector<uint8_t>& yIndex, int lenY,
                      int window, DotPlotMatrix matrix,
                      const std::function<bool(int j, const int32_t* scores)>& row);

// The levels of a whole picture, one byte a pair, row after row (Y), X along the row: level(i, j) for
// 1-based positions. Pairs whose window does not fit stay 0.
struct DotPlotLevels {
    int lenX = 0;
    int lenY = 0;
    std::vector<uint8_t> levels;   // lenX x lenY
    uint8_t at(int i, int j) const {
        return levels[static_cast<size_t>(j - 1) * static_cast<size_t>(lenX) + static_cast<size_t>(i - 1)];
    }
};

// Progress 0..100 goes to `progress` (may be empty) every few rows; `cancel` (may be null) stops the work, and
// the levels then come back empty.
DotPlotLevels ComputeDotPlotLevels(std::string_view x, std::string_view y, const DotPlotParameters& parameters,
                                   const std::function<void(int percent)>& progress = {},
                                   const std::atomic<bool>* cancel = nullptr);

// Every 10th position gets a tick on the scale, every 50th a red one with its number.
struct DotScaleMark {
    int position = 0;
    bool labelled = false;
};
std::vector<DotScaleMark> DotScaleMarks(int length);

// --- The cursor's read-out -----------------------------------------------------------------------------------

// The residue under a pixel of the picture at magnification m (1 or 2): the dot of position p covers pixels
// p·m .. p·m + m − 1. The pixel counts from the picture's own corner, whatever part of it is scrolled into view.
int DotResidueAt(int picturePixel, int magnification);

// Longest stretch shown after the cursor's residue.
inline constexpr int kDotAlignmentTail = 71;
// "X%4d %s" (axis 'X' or 'Y'): the two residues before `position` (blanks where the sequence has none), a blank,
// and up to 71 residues from `position` on.
std::string DotAlignmentLine(char axis, std::string_view residues, int position);
// What "Copy alignment to clipboard" puts there: the two lines, cut to 250 characters in all.
inline constexpr size_t kDotAlignmentCopyLimit = 250;
std::string DotAlignmentCopyText(const std::string& xLine, const std::string& yLine);

// --- The chart -------------------------------------------------------------------------------------------------

inline constexpr int kDotChartMaxLength = 5;
inline constexpr int kDotChartDefaultThreshold = 12;

struct DotChartParameters {
    int length = 1;                       // L, 1..5
    int threshold = kDotChartDefaultThreshold;
    DotPlotMatrix matrix = DotPlotMatrix::Identity;
};

// Calls `row(j, scores)` for j = 1..lenY with scores[i] (i = 1..lenX) = the sum of the matrix over the L pairs
// (i + k, j + k), k = 0..L-1; positions past a sequence's end score 0. Rows come in order; false stops.
void ScanChartScores(std::string_view x, std::string_view y, int length, DotPlotMatrix matrix,
                     const std::function<bool(int j, const int32_t* scores)>& row);

// The pairs at or above the threshold, one bit each, and how many there are.
struct DotChartMask {
    int lenX = 0;
    int lenY = 0;
    int64_t count = 0;
    std::vector<uint64_t> bits;   // row after row, each row rounded up to whole words
    size_t wordsPerRow() const { return (static_cast<size_t>(lenX) + 64) / 64; }
    bool at(int i, int j) const {
        const size_t word = static_cast<size_t>(j - 1) * wordsPerRow() + static_cast<size_t>(i) / 64;
        return (bits[word] >> (i % 64)) & 1u;
    }
};
DotChartMask ComputeDotChart(std::string_view x, std::string_view y, const DotChartParameters& parameters,
                             const std::atomic<bool>* cancel = nullptr);

}  // namespace korva
