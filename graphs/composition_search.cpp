/*
 * Scores every window of a sequence against a target composition and finds where the composition
 * fits best. WindowOf sizes the window from the target's sum and the extra residues.
 * ComputeCompositionCurve then slides that window from activeStart to the end, updating the counts
 * one residue at a time, and records an index for each window that holds no '-' separator.
 * LowestPoints and DeepestMinima pick from those points, and the remaining functions build ranges,
 * captions and printed text for them.
 */
#include "graphs/composition_search.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace korva {

// N and Q have no row because they are folded into D and E. CompositionPrintText uses each row
// letter's slot as an index without checking it, so every letter here must appear in
// kCompositionOrder.
const std::array<CompositionRow, 18> kCompositionRows = {{
    {'D', "D Asx", "Asp"}, {'T', "T Thr", "Thr"}, {'S', "S Ser", "Ser"}, {'E', "E Glx", "Glu"},
    {'P', "P Pro", "Pro"}, {'G', "G Gly", "Gly"}, {'A', "A Ala", "Ala"}, {'V', "V Val", "Val"},
    {'C', "C Cys", "Cys"}, {'M', "M Met", "Met"}, {'I', "I Ile", "Ile"}, {'L', "L Leu", "Leu"},
    {'Y', "Y Tyr", "Tyr"}, {'F', "F Phe", "Phe"}, {'K', "K Lys", "Lys"}, {'H', "H His", "His"},
    {'W', "W Trp", "Trp"}, {'R', "R Arg", "Arg"},
}};

namespace {

// These must equal the positions of D, N, E and Q in kCompositionOrder, or the folding merges the
// wrong counts.
constexpr int kSlotD = 0;
constexpr int kSlotN = 1;
constexpr int kSlotE = 4;
constexpr int kSlotQ = 5;
// Multiplied by the window's residue count to give the initial top of the y range.
constexpr int kYScale = 25;

// Evaluated at compile time. Each byte maps to -1 except the letters of kCompositionOrder, which
// map to their positions; the lookup is case-sensitive.
constexpr std::array<int8_t, 256> makeSlots() {
    std::array<int8_t, 256> slots{};
    for (auto& s : slots) s = -1;
    for (size_t i = 0; i < kCompositionOrder.size(); ++i)
        slots[static_cast<unsigned char>(kCompositionOrder[i])] = static_cast<int8_t>(i);
    return slots;
}
constexpr std::array<int8_t, 256> kSlots = makeSlots();

// The target with N in D and Q in E, negatives as 0.
std::array<int64_t, kCompositionResidues> foldedTarget(const CompositionRequest& request) {
    std::array<int64_t, kCompositionResidues> t{};
    for (int i = 0; i < kCompositionResidues; ++i) t[i] = std::max<int64_t>(0, request.target[i]);
    t[kSlotD] += t[kSlotN];
    t[kSlotE] += t[kSlotQ];
    t[kSlotN] = t[kSlotQ] = 0;
    return t;
}

// Targets are in tenths of a residue, so counts are multiplied by 10. For example, a D target of
// 30 against a window of 2 D and 1 N adds |30 - 30| = 0, while 1 D alone adds 20.
int64_t indexOf(const std::array<int64_t, kCompositionResidues>& target,
                const std::array<int64_t, kCompositionResidues>& counts) {
    int64_t index = 0;
    for (int i = 0; i < kCompositionResidues; ++i) {
        int64_t count = counts[i];
        if (i == kSlotD) count += counts[kSlotN];
        else if (i == kSlotE) count += counts[kSlotQ];
        else if (i == kSlotN || i == kSlotQ) count = 0;
        index += std::llabs(target[i] - 10 * count);
    }
    return index;
}

}  // namespace

int CompositionSlot(char residue) { return kSlots[static_cast<unsigned char>(residue)]; }

// Targets are in tenths, and adding 5 rounds the sum to the nearest whole residue: 37 gives 4 and
// 34 gives 3. With a total of 9 and 2 extra residues, half is 2 + 4 = 6, so the window is 13 wide.
CompositionWindow WindowOf(const CompositionRequest& request) {
    int64_t sum = 0;
    for (int32_t t : request.target) sum += std::max<int32_t>(0, t);
    CompositionWindow window;
    // Capped so that any window over a record stays representable; no sequence is that long.
    window.total = static_cast<int32_t>(std::min<int64_t>((sum + 5) / 10, 1'000'000'000));
    window.half = static_cast<int32_t>(
        std::min<int64_t>(std::max<int32_t>(0, request.extraResidues) + window.total / 2, 500'000'000));
    return window;
}

// Points are pushed in ascending position, which makes a binary search possible. Positions that
// were skipped for separators, or that lie outside the curve, give none.
std::optional<int64_t> CompositionCurve::indexAt(int32_t position) const {
    const auto it = std::lower_bound(points.begin(), points.end(), position,
                                     [](const CompositionPoint& p, int32_t x) { return p.position < x; });
    if (it == points.end() || it->position != position) return std::nullopt;
    return it->index;
}

CompositionCurve ComputeCompositionCurve(std::string_view residues, int32_t activeStart,
                                         const CompositionRequest& request) {
    CompositionCurve curve;
    curve.window = WindowOf(request);
    curve.activeStart = std::max<int32_t>(1, activeStart);
    curve.length = static_cast<int32_t>(residues.size());
    const int64_t half = curve.window.half;
    const int64_t width = 2 * half + 1;
    const int64_t first = curve.activeStart;
    const int64_t last = curve.length;
    // With length 20, activeStart 1 and half 6, the width is 13, which fits; the centres run from
    // 7 to 14.
    if (last - first + 1 < width) {
        curve.tooShort = true;
        return curve;
    }
    const auto target = foldedTarget(request);
    std::array<int64_t, kCompositionResidues> counts{};
    int64_t separators = 0;
    // Residues without a slot are not counted but still take up a window position.
    auto add = [&](int64_t position, int step) {
        const char residue = residues[static_cast<size_t>(position - 1)];
        if (residue == '-') separators += step;
        if (const int slot = CompositionSlot(residue); slot >= 0) counts[slot] += step;
    };
    for (int64_t p = first; p < first + width; ++p) add(p, 1);
    // Reserves exactly one entry for each centre: the span's length minus the width, plus one.
    curve.points.reserve(static_cast<size_t>(last - first + 2 - width));
    // The last centre is length - half: its window ends on the last residue, and nothing is read beyond it.
    for (int64_t q = first + half;; ++q) {
        // Windows that hold a separator are left out, which leaves gaps in the positions; indexAt
        // and DeepestMinima treat those gaps as absent points.
        if (separators == 0) curve.points.push_back({static_cast<int32_t>(q), indexOf(target, counts)});
        if (q + half >= last) break;
        // The leftmost residue leaves the window and the next one enters, so each step costs
        // constant time.
        add(q - half, -1);
        add(q + half + 1, 1);
    }
    return curve;
}

// Works on a copy of the points. Ties on index go to the lower position, and k is capped at the
// number of points.
std::vector<CompositionPoint> LowestPoints(const CompositionCurve& curve, size_t k) {
    std::vector<CompositionPoint> points = curve.points;
    const auto lower = [](const CompositionPoint& a, const CompositionPoint& b) {
        return a.index != b.index ? a.index < b.index : a.position < b.position;
    };
    k = std::min(k, points.size());
    std::partial_sort(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(k), points.end(), lower);
    points.resize(k);
    return points;
}

std::vector<CompositionPoint> DeepestMinima(const CompositionCurve& curve, size_t k) {
    std::vector<CompositionPoint> minima;
    const auto& p = curve.points;
    for (size_t i = 0; i < p.size(); ++i) {
        // A flat bottom: walk to its end, then it is a minimum when neither side is lower.
        size_t j = i;
        while (j + 1 < p.size() && p[j + 1].position == p[j].position + 1 && p[j + 1].index == p[i].index) ++j;
        // A gap in the positions counts as a higher side, so a run that ends at a separator can
        // still be a minimum. A plateau is reported once, at its first position.
        const bool leftHigher = i == 0 || p[i - 1].position != p[i].position - 1 || p[i - 1].index > p[i].index;
        const bool rightHigher = j + 1 >= p.size() || p[j + 1].position != p[j].position + 1 || p[j + 1].index > p[i].index;
        if (leftHigher && rightHigher) minima.push_back(p[i]);
        i = j;
    }
    // The stable sort keeps minima with equal index in ascending position.
    std::stable_sort(minima.begin(), minima.end(),
                     [](const CompositionPoint& a, const CompositionPoint& b) { return a.index < b.index; });
    if (minima.size() > k) minima.resize(k);
    return minima;
}

// xHigh is at least activeStart + 1, so the x range never collapses. For example, 2 extra residues
// and a total of 9 give a yHigh of 275, and a yHigh of 0 or less falls back to 25.
CompositionRange InitialCompositionRange(const CompositionCurve& curve, const CompositionRequest& request) {
    CompositionRange range;
    range.xLow = curve.activeStart;
    range.xHigh = std::max(curve.length, curve.activeStart + 1);
    range.yHigh = (static_cast<int64_t>(std::max<int32_t>(0, request.extraResidues)) + curve.window.total) * kYScale;
    if (range.yHigh <= 0) range.yHigh = kYScale;
    return range;
}

std::string CompositionCaption(std::string_view sequenceName) {
    return "Searching for composition -> " + std::string(sequenceName);
}

std::string CompositionMouseText(int x, long long y) {
    char text[64];
    std::snprintf(text, sizeof text, "X=%d  Y=%lld", x, y);
    return text;
}

// The window is clipped to 1..length; a position far outside the sequence gives an empty view.
std::string_view WindowResidues(std::string_view residues, int32_t position, int32_t half) {
    const int64_t length = static_cast<int64_t>(residues.size());
    const int64_t from = std::max<int64_t>(1, static_cast<int64_t>(position) - half);
    const int64_t to = std::min<int64_t>(length, static_cast<int64_t>(position) + half);
    if (from > to) return {};
    return residues.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
}

// tooShort is checked first. An empty result means there is a curve to draw.
std::string NoCurveText(const CompositionCurve& curve) {
    if (curve.tooShort)
        return "The sequence is shorter than the search window of " + std::to_string(curve.window.width()) +
               " residues: no composition index";
    if (curve.points.empty()) return "Every search window crosses a chain separator: no composition index";
    return {};
}

// Rows 0..8 go to the first column and rows 9..17 to the second; targets are printed in whole
// residues as tenths divided by 10.
CompositionPrintLines CompositionPrintText(const CompositionRequest& request) {
    CompositionPrintLines lines;
    lines.heading = {"Residues added to search: " + std::to_string(request.extraResidues), "Search composition:"};
    for (size_t row = 0; row < kCompositionRows.size(); ++row) {
        const int slot = CompositionSlot(kCompositionRows[row].letter);
        char text[32];
        std::snprintf(text, sizeof text, "%s:%5.1f", std::string(kCompositionRows[row].threeLetter).c_str(),
                      request.target[static_cast<size_t>(slot)] / 10.0);
        lines.columns[row < 9 ? 0 : 1].push_back(text);
    }
    return lines;
}

std::string MinimumText(const CompositionPoint& point, std::string_view residues, int32_t half) {
    return std::to_string(point.position) + "  " + std::to_string(point.index) + "  " +
           std::string(WindowResidues(residues, point.position, half));
}

}  // namespace korva
