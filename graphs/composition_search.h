#pragma once
// The composition search: where in a sequence a peptide of a measured amino-acid composition can lie. A window of
// the peptide's length (plus extra residues either side) slides along the sequence; at each centre the composition
// index is how far the window's counts are from the measured ones, so the curve's minima are the candidates.
//
// Counts and targets are in tenths of a residue (an analysis gives one decimal). An analysis does not tell D from N
// or E from Q, so N is always counted as D and Q as E (Asx, Glx).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

constexpr int kCompositionResidues = 20;
// The order of CompositionRequest::target.
constexpr std::string_view kCompositionOrder = "DNTSEQPGAVCMILYFKHWR";

// The measured composition. Negative numbers are read as 0 (they would make the window negative).
struct CompositionRequest {
    int32_t extraResidues = 0;                          // added on either side of the peptide's window
    std::array<int32_t, kCompositionResidues> target{}; // residues x 10, in kCompositionOrder
    bool operator==(const CompositionRequest&) const = default;
};

// One row of the input: the letter whose slot it fills, its label and the three-letter name printed.
struct CompositionRow {
    char letter;
    std::string_view label;
    std::string_view threeLetter;
};
// The 18 rows an analysis gives: N and Q have none, their residues are in "D Asx" and "E Glx".
extern const std::array<CompositionRow, 18> kCompositionRows;

// The slot of a residue letter in kCompositionOrder (0..19), -1 for anything else (B, Z, X, "-", lower case...).
int CompositionSlot(char residue);

// total: the peptide's residues, the tenths summed and rounded; half: extra residues + total / 2. A window covers
// 2 x half + 1 residues around its centre.
struct CompositionWindow {
    int32_t total = 0;
    int32_t half = 0;
    int32_t width() const { return 2 * half + 1; }
};
CompositionWindow WindowOf(const CompositionRequest& request);

// The index at one centre: sum over the 20 slots of |target - count x 10|, N and Q folded into D and E (also in the
// target, so a typed N adds to Asx).
struct CompositionPoint {
    int32_t position = 0;   // the window's centre residue
    int64_t index = 0;
    bool operator==(const CompositionPoint&) const = default;
};

// The curve over a sequence from `activeStart` (1-based). Only centres whose whole window lies in
// activeStart..length get a point; a window holding a chain separator gets none, since it would mix two chains.
// A sequence shorter than one window gives no points and says so in tooShort.
struct CompositionCurve {
    CompositionWindow window;
    int32_t activeStart = 1;
    int32_t length = 0;
    std::vector<CompositionPoint> points;   // ascending position
    bool tooShort = false;
    // The point at a centre, none outside the computed positions.
    std::optional<int64_t> indexAt(int32_t position) const;
};
CompositionCurve ComputeCompositionCurve(std::string_view residues, int32_t activeStart,
                                         const CompositionRequest& request);

// The k lowest points, ties by position, ascending by index then position.
std::vector<CompositionPoint> LowestPoints(const CompositionCurve& curve, size_t k);
// The k deepest local minima: points whose neighbours (computed points at the next and previous position) are not
// lower, a flat bottom counted once at its first position. Ascending by index, then position.
std::vector<CompositionPoint> DeepestMinima(const CompositionCurve& curve, size_t k);

// The range the graph opens with: x from activeStart to length, y from 0 to (extra + total) x 25.
struct CompositionRange {
    int32_t xLow = 1;
    int32_t xHigh = 1;
    int64_t yHigh = 0;
};
CompositionRange InitialCompositionRange(const CompositionCurve& curve, const CompositionRequest& request);

// "Searching for composition -> " + name.
std::string CompositionCaption(std::string_view sequenceName);
// "X=%d  Y=%d".
std::string CompositionMouseText(int x, long long y);
// The residues of the window centred on `position`, cut at the sequence's ends.
std::string_view WindowResidues(std::string_view residues, int32_t position, int32_t half);
// Why a sequence has no curve: too short for the window, or every window crosses a chain separator. Empty when it
// has one.
std::string NoCurveText(const CompositionCurve& curve);
// The lines printed below the graph: "Residues added to search: N", "Search composition:", then the 18 rows as
// "Asp:  2.5", the first nine in column 0, the other nine in column 1.
struct CompositionPrintLines {
    std::vector<std::string> heading;
    std::array<std::vector<std::string>, 2> columns;
};
CompositionPrintLines CompositionPrintText(const CompositionRequest& request);
// A row of the deepest minima list: "position  index  window residues".
std::string MinimumText(const CompositionPoint& point, std::string_view residues, int32_t half);

}  // namespace korva
