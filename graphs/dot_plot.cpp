/*
 * Turns two sequences into residue index arrays, scores every pair of positions with one of three
 * 21 x 21 tables, and produces the dot-plot picture as grey levels and the dot-plot chart as a bit
 * mask. Both scans keep one row of scores per Y position. Each score comes from its diagonal
 * neighbour in the previous row: add the pair entering the window and subtract the pair leaving
 * it, reading per-residue profile rows of X. Rows go in order to a callback, which
 * ComputeDotPlotLevels and ComputeDotChart use to fill their output and to stop on cancellation.
 * The remaining functions turn levels, pixels and positions into grey values, ticks and alignment
 * text.
 */
#include "graphs/dot_plot.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

namespace korva {

namespace {

// Dayhoff's PAM250 in the usual A R N D C Q E G H I L K M F P S T W Y V order, as published.
constexpr std::string_view kPamOrder = "ARNDCQEGHILKMFPSTWYV";
constexpr int kPam250[20][20] = {
    {2, -2, 0, 0, -2, 0, 0, 1, -1, -1, -2, -1, -1, -3, 1, 1, 1, -6, -3, 0},
    {-2, 6, 0, -1, -4, 1, -1, -3, 2, -2, -3, 3, 0, -4, 0, 0, -1, 2, -4, -2},
    {0, 0, 2, 2, -4, 1, 1, 0, 2, -2, -3, 1, -2, -3, 0, 1, 0, -4, -2, -2},
    {0, -1, 2, 4, -5, 2, 3, 1, 1, -2, -4, 0, -3, -6, -1, 0, 0, -7, -4, -2},
    {-2, -4, -4, -5, 12, -5, -5, -3, -3, -2, -6, -5, -5, -4, -3, 0, -2, -8, 0, -2},
    {0, 1, 1, 2, -5, 4, 2, -1, 3, -2, -2, 1, -1, -5, 0, -1, -1, -5, -4, -2},
    {0, -1, 1, 3, -5, 2, 4, 0, 1, -2, -3, 0, -2, -5, -1, 0, 0, -7, -4, -2},
    {1, -3, 0, 1, -3, -1, 0, 5, -2, -3, -4, -2, -3, -5, 0, 1, 0, -7, -5, -1},
    {-1, 2, 2, 1, -3, 3, 1, -2, 6, -2, -2, 0, -2, -2, 0, -1, -1, -3, 0, -2},
    {-1, -2, -2, -2, -2, -2, -2, -3, -2, 5, 2, -2, 2, 1, -2, -1, 0, -5, -1, 4},
    {-2, -3, -3, -4, -6, -2, -3, -4, -2, 2, 6, -3, 4, 2, -3, -3, -2, -2, -1, 2},
    {-1, 3, 1, 0, -5, 1, 0, -2, 0, -2, -3, 5, 0, -5, -1, 0, 0, -3, -4, -2},
    {-1, 0, -2, -3, -5, -1, -2, -3, -2, 2, 4, 0, 6, 0, -2, -2, -1, -4, -2, 2},
    {-3, -4, -3, -6, -4, -5, -5, -5, -2, 1, 2, -5, 0, 9, -5, -3, -3, 0, 7, -1},
    {1, 0, 0, -1, -3, 0, -1, 0, 0, -2, -3, -1, -2, -5, 6, 1, 0, -6, -5, -1},
    {1, 0, 1, 0, 0, -1, 0, 1, -1, -1, -3, 0, -2, -3, 1, 2, 1, -2, -3, -1},
    {1, -1, 0, 0, -2, -1, 0, 0, -1, 0, -2, 0, -1, -3, 0, 1, 3, -5, -3, 0},
    {-6, 2, -4, -7, -8, -5, -7, -7, -3, -5, -2, -3, -4, 0, -6, -2, -5, 17, 0, -6},
    {-3, -4, -2, -4, 0, -4, -4, -5, 0, -1, -1, -4, -2, 7, -5, -3, -3, 0, 10, -2},
    {0, -2, -2, -2, -2, -2, -2, -1, -2, 4, 2, -2, 2, -1, -1, -1, 0, -6, -2, 4},
};

// Residues that count as alike in the chemical matrix; a residue sits in at most one group.
constexpr std::string_view kChemicalGroups[] = {"DNEQ", "TS", "KHR", "VIL", "YFW"};

// Builds a table indexed by DotPlotResidueIndex values. Row and column 0 are never written and
// stay 0, so any byte outside the 20 letters scores nothing against anything. Entries are chosen
// by letter, so the PAM lookup goes through kPamOrder to translate from kDotPlotResidues order
// into the table's own order.
DotMatrixValues makeMatrix(DotPlotMatrix kind) {
    DotMatrixValues values{};
    for (int a = 1; a <= 20; ++a) {
        for (int b = 1; b <= 20; ++b) {
            const char ra = kDotPlotResidues[static_cast<size_t>(a - 1)];
            const char rb = kDotPlotResidues[static_cast<size_t>(b - 1)];
            int v = 0;
            switch (kind) {
                case DotPlotMatrix::Pam250:
                    // The table's lowest entry is -8, so adding 8 makes every entry, and so every
                    // window sum, at least 0. The score-to-level table in ComputeDotPlotLevels is
                    // indexed by those sums.
                    v = kPam250[kPamOrder.find(ra)][kPamOrder.find(rb)] + 8;
                    break;
                case DotPlotMatrix::Identity:
                    v = a == b ? 12 : 0;
                    break;
                case DotPlotMatrix::Chemical:
                    if (a == b) {
                        v = 12;
                    } else {
                        // The groups share no letter, so at most one matches. D against E gives 6,
                        // while D against K stays 0.
                        for (std::string_view group : kChemicalGroups)
                            if (group.find(ra) != std::string_view::npos && group.find(rb) != std::string_view::npos)
                                v = 6;
                    }
                    break;
            }
            values[static_cast<size_t>(a)][static_cast<size_t>(b)] = v;
        }
    }
    return values;
}

// For each residue index r, the scores of r against every position of X in order: the inner loops then read
// two straight rows instead of looking each pair up in the matrix, which lets them run on vector lanes.
std::vector<int32_t> residueProfiles(const DotMatrixValues& values, const std::vector<uint8_t>& xIndex) {
    // The stride is the whole index array, padding included, so a profile row can be read at X
    // positions past the sequence's end, where the index is 0 and the score is column 0, that is
    // 0. Row 0 is all zeros and serves Y residues with no index.
    const size_t stride = xIndex.size();
    std::vector<int32_t> profiles(21 * stride);
    for (size_t r = 0; r < 21; ++r)
        for (size_t i = 0; i < stride; ++i) profiles[r * stride + i] = values[r][xIndex[i]];
    return profiles;
}

}  // namespace

// Only the 20 upper-case letters get 1..20, for example 'D' gives 1 and 'R' gives 20. Lower case
// and every other byte give 0.
int DotPlotResidueIndex(char residue) {
    const size_t at = kDotPlotResidues.find(residue);
    return at == std::string_view::npos || residue == '\0' ? 0 : static_cast<int>(at) + 1;
}

std::vector<uint8_t> DotPlotIndex(std::string_view residues, int padding) {
    // The size is length + 1 + padding. For example, "MK" with padding 3 gives 6 entries: 0, M's
    // index, K's index, 0, 0, 0. A negative padding counts as 0.
    std::vector<uint8_t> index(residues.size() + 1 + static_cast<size_t>(std::max(padding, 0)), 0);
    for (size_t p = 0; p < residues.size(); ++p) index[p + 1] = static_cast<uint8_t>(DotPlotResidueIndex(residues[p]));
    return index;
}

// The three tables are function-local statics, built once on the first call, and every caller gets
// a reference to the same table. Any value other than Identity and Chemical returns PAM250.
const DotMatrixValues& DotPlotMatrixValues(DotPlotMatrix matrix) {
    static const DotMatrixValues pam = makeMatrix(DotPlotMatrix::Pam250);
    static const DotMatrixValues identity = makeMatrix(DotPlotMatrix::Identity);
    static const DotMatrixValues chemical = makeMatrix(DotPlotMatrix::Chemical);
    switch (matrix) {
        case DotPlotMatrix::Identity: return identity;
        case DotPlotMatrix::Chemical: return chemical;
        case DotPlotMatrix::Pam250: break;
    }
    return pam;
}

// Example with cutoff 120 and gray 2: score 110 gives 0, 130 gives 20, and every score from 173 up
// gives 63. With gray 0, every score from 120 up gives 63 and every lower score gives 0.
int DotLevel(int score, int cutoff, int gray) {
    if (gray <= 0) return score >= cutoff ? kDotPlotMaxLevel : 0;
    return std::clamp(score + 5 * gray - cutoff, 0, kDotPlotMaxLevel);
}

// Level 0 is always white. Without grey every drawn dot is black. With grey each level darkens by
// 4, so level 1 draws as 251 and level 63 as 3.
int DotGrey(int level, int gray) {
    if (level <= 0) return 255;
    if (gray <= 0) return 0;
    return 255 - 4 * std::min(level, kDotPlotMaxLevel);
}

int ProportionalCutoff(int cutoff, int oldWindow, int newWindow) {
    // A non-positive old window gives no ratio, so the cut-off is only clamped.
    if (oldWindow <= 0) return std::clamp(cutoff, 0, kDotPlotMaxCutoff);
    // Exact rational rounding: a floating quotient can land a hair off an exact half.
    const long long numerator = static_cast<long long>(cutoff) * newWindow;
    // Example: cutoff 120 going from window 13 to 15 gives 1800 / 13 = 138 rest 6; twice the rest,
    // 12, is under 13, so the result is 138. Cutoff 3 going from 2 to 1 gives 1 rest 1, an exact
    // half with an odd quotient, so it becomes 2. Cutoff 5 gives 2 rest 1, and the even 2 stays.
    long long quotient = numerator / oldWindow;
    const long long twiceRest = 2 * (numerator % oldWindow);
    if (twiceRest > oldWindow || (twiceRest == oldWindow && quotient % 2 != 0)) ++quotient;
    return static_cast<int>(std::clamp<long long>(quotient, 0, kDotPlotMaxCutoff));
}

void ScanWindowScores(const std::vector<uint8_t>& xIndex, int lenX, const std::vector<uint8_t>& yIndex, int lenY,
                      int window, DotPlotMatrix matrix,
                      const std::function<bool(int j, const int32_t* scores)>& row) {
    // Window 13 gives h = 6, so centres run 7..len - 6. A window below 1 counts as 1. An even
    // window w covers w + 1 pairs, since h = w div 2.
    const int h = std::max(window, 1) / 2;
    if (lenX < 2 * h + 1 || lenY < 2 * h + 1) return;
    const DotMatrixValues& values = DotPlotMatrixValues(matrix);
    const int first = h + 1;
    const int lastX = lenX - h;
    const int lastY = lenY - h;
    // The full sum of the 2h + 1 pairs. It is used only where no diagonal predecessor lies inside
    // the range: the whole first row and the first column of each later row.
    auto direct = [&](int i, int j) {
        int32_t s = 0;
        for (int k = -h; k <= h; ++k) s += values[xIndex[static_cast<size_t>(i + k)]][yIndex[static_cast<size_t>(j + k)]];
        return s;
    };
    // Two rows indexed by 1-based i. After each swap the older buffer is overwritten, so the
    // pointer handed to `row` holds its scores only until two rows later. A callback that keeps
    // scores must copy them.
    std::vector<int32_t> previous(static_cast<size_t>(lenX) + 2, 0);
    std::vector<int32_t> current(static_cast<size_t>(lenX) + 2, 0);
    for (int i = first; i <= lastX; ++i) current[static_cast<size_t>(i)] = direct(i, first);
    if (!row(first, current.data())) return;
    const std::vector<int32_t> profiles = residueProfiles(values, xIndex);
    const size_t stride = xIndex.size();
    for (int j = first + 1; j <= lastY; ++j) {
        std::swap(previous, current);
        // Along a diagonal the window gains the pair ahead and loses the pair behind.
        const int32_t* gain = profiles.data() + stride * yIndex[static_cast<size_t>(j + h)];
        const int32_t* loss = profiles.data() + stride * yIndex[static_cast<size_t>(j - h - 1)];
        int32_t* out = current.data();
        const int32_t* in = previous.data();
        out[first] = direct(first, j);
        // The score at (i - 1, j - 1) sits in the previous row at i - 1. Its window gains (i + h,
        // j + h) and loses (i - h - 1, j - h - 1).
        for (int i = first + 1; i <= lastX; ++i) out[i] = in[i - 1] + gain[i + h] - loss[i - h - 1];
        if (!row(j, out)) return;
    }
}

DotPlotLevels ComputeDotPlotLevels(std::string_view x, std::string_view y, const DotPlotParameters& parameters,
                                   const std::function<void(int percent)>& progress,
                                   const std::atomic<bool>* cancel) {
    // The levels are sized lenX x lenY and zeroed up front. Pairs near the edges whose window does
    // not fit keep 0, and so does every pair when either sequence is shorter than the window.
    DotPlotLevels result;
    result.lenX = static_cast<int>(x.size());
    result.lenY = static_cast<int>(y.size());
    result.levels.assign(x.size() * y.size(), 0);
    const std::vector<uint8_t> xIndex = DotPlotIndex(x);
    const std::vector<uint8_t> yIndex = DotPlotIndex(y);
    const int h = parameters.window / 2;
    // One table from score to level spares the clamp in the inner loop; scores never exceed 29 x 25.
    std::array<uint8_t, 1024> levelOf{};
    // The table is rebuilt on each call from the cut-off and grey, so the inner loop only indexes
    // it.
    for (int s = 0; s < static_cast<int>(levelOf.size()); ++s)
        levelOf[static_cast<size_t>(s)] = static_cast<uint8_t>(DotLevel(s, parameters.cutoff, parameters.gray));
    bool stopped = false;
    int lastPercent = -1;
    ScanWindowScores(xIndex, result.lenX, yIndex, result.lenY, parameters.window, parameters.matrix,
                     [&](int j, const int32_t* scores) {
                         // Cancellation is checked once per row, before that row is written. A
                         // stop clears every level already written, but lenX and lenY remain set.
                         if (cancel && cancel->load(std::memory_order_relaxed)) {
                             stopped = true;
                             return false;
                         }
                         uint8_t* out = result.levels.data() + static_cast<size_t>(j - 1) * x.size();
                         for (int i = h + 1; i <= result.lenX - h; ++i)
                             out[i - 1] = levelOf[static_cast<size_t>(std::min(scores[i], 1023))];
                         if (progress) {
                             // Example: with lenY 400, row 200 reports 50. Only a change of whole
                             // percent reaches `progress`, so it runs at most once per percent.
                             const int percent = static_cast<int>(100LL * j / std::max(result.lenY, 1));
                             if (percent != lastPercent) progress(lastPercent = percent);
                         }
                         return true;
                     });
    if (stopped) result.levels.clear();
    return result;
}

// For length 120: ticks at 10, 20, ..., 120, labelled at 50 and 100. Lengths below 10 give none.
std::vector<DotScaleMark> DotScaleMarks(int length) {
    std::vector<DotScaleMark> marks;
    for (int p = 10; p <= length; p += 10) marks.push_back({p, p % 50 == 0});
    return marks;
}

// Example: pixel 5 at magnification 2 gives residue 2. A magnification below 1 counts as 1, and a
// negative pixel gives 0.
int DotResidueAt(int picturePixel, int magnification) {
    if (picturePixel < 0) return 0;
    return picturePixel / std::max(magnification, 1);
}

// Example: residues "MKTAY" at position 3 give "X   3 MK TAY". At position 1 both leading places
// are blanks.
std::string DotAlignmentLine(char axis, std::string_view residues, int position) {
    const int length = static_cast<int>(residues.size());
    std::string text;
    for (int p = position - 2; p < position; ++p)
        text += p >= 1 && p <= length ? residues[static_cast<size_t>(p - 1)] : ' ';
    text += ' ';
    const int from = std::max(position, 1);
    if (from <= length)
        text.append(residues.substr(static_cast<size_t>(from - 1), static_cast<size_t>(kDotAlignmentTail)));
    char number[16];
    std::snprintf(number, sizeof number, "%c%4d ", axis, position);
    return number + text;
}

std::string DotAlignmentCopyText(const std::string& xLine, const std::string& yLine) {
    std::string text = xLine + "\n" + yLine;
    // The cut counts the newline and falls on the end of the text, so the Y line loses characters
    // first.
    if (text.size() > kDotAlignmentCopyLimit) text.resize(kDotAlignmentCopyLimit);
    return text;
}

void ScanChartScores(std::string_view x, std::string_view y, int length, DotPlotMatrix matrix,
                     const std::function<bool(int j, const int32_t* scores)>& row) {
    const int lenX = static_cast<int>(x.size());
    const int lenY = static_cast<int>(y.size());
    // An empty sequence on either axis means no row is ever called.
    if (lenX == 0 || lenY == 0) return;
    const int L = std::clamp(length, 1, kDotChartMaxLength);
    // Zero padding past both ends is the "no score" of positions beyond a sequence, read without a bound check.
    const std::vector<uint8_t> xIndex = DotPlotIndex(x, L + 1);
    const std::vector<uint8_t> yIndex = DotPlotIndex(y, L + 1);
    const DotMatrixValues& values = DotPlotMatrixValues(matrix);
    const uint8_t* xi = xIndex.data();
    auto direct = [&](int i, int j) {
        int32_t s = 0;
        for (int k = 0; k < L; ++k) s += values[xi[i + k]][yIndex[static_cast<size_t>(j + k)]];
        return s;
    };
    const std::vector<int32_t> profiles = residueProfiles(values, xIndex);
    const size_t stride = xIndex.size();
    std::vector<int32_t> previous(static_cast<size_t>(lenX) + 2, 0);
    std::vector<int32_t> current(static_cast<size_t>(lenX) + 2, 0);
    // The first row has no predecessor and is summed directly, as is position 1 of every later
    // row.
    for (int i = 1; i <= lenX; ++i) current[static_cast<size_t>(i)] = direct(i, 1);
    if (!row(1, current.data())) return;
    for (int j = 2; j <= lenY; ++j) {
        std::swap(previous, current);
        // Along a diagonal the forward window drops the pair it started on and takes in the pair after its end.
        const int32_t* gain = profiles.data() + stride * yIndex[static_cast<size_t>(j + L - 1)];
        const int32_t* loss = profiles.data() + stride * yIndex[static_cast<size_t>(j - 1)];
        int32_t* out = current.data();
        const int32_t* in = previous.data();
        out[1] = direct(1, j);
        // Example with L = 3: the window at (i, j) covers (i..i + 2, j..j + 2). The window at (i -
        // 1, j - 1) differs by dropping (i - 1, j - 1) and gaining (i + 2, j + 2).
        for (int i = 2; i <= lenX; ++i) out[i] = in[i - 1] + gain[i + L - 1] - loss[i - 1];
        if (!row(j, out)) return;
    }
}

DotChartMask ComputeDotChart(std::string_view x, std::string_view y, const DotChartParameters& parameters,
                             const std::atomic<bool>* cancel) {
    DotChartMask mask;
    mask.lenX = static_cast<int>(x.size());
    mask.lenY = static_cast<int>(y.size());
    // Bit i is used directly for 1-based i, so bit 0 of each row is never set. wordsPerRow
    // therefore fits bits 0..lenX; for example, lenX 64 needs 2 words.
    mask.bits.assign(mask.wordsPerRow() * y.size(), 0);
    bool stopped = false;
    ScanChartScores(x, y, parameters.length, parameters.matrix, [&](int j, const int32_t* scores) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            stopped = true;
            return false;
        }
        uint64_t* words = mask.bits.data() + static_cast<size_t>(j - 1) * mask.wordsPerRow();
        for (int i = 1; i <= mask.lenX; ++i) {
            if (scores[i] >= parameters.threshold) {
                words[i / 64] |= uint64_t{1} << (i % 64);
                ++mask.count;
            }
        }
        return true;
    });
    // A cancelled chart comes back with no bits and count 0, while lenX and lenY remain set.
    if (stopped) {
        mask.bits.clear();
        mask.count = 0;
    }
    return mask;
}

}  // namespace korva
