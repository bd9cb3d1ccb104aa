// The dot plot's scores, levels and read-outs: running sums against sums taken pair by pair, the grey levels that
// must never run past white, the window change that keeps the cut-off's proportion, and the chart's forward sums
// at the sequences' ends.
#include "graphs/dot_plot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace korva {
namespace {

// Draws each residue uniformly from the alphabet with the given generator, so a fixed seed gives
// the same sequences on every run.
std::string randomProtein(std::mt19937& rng, int length, std::string_view alphabet = "ACDEFGHIKLMNPQRSTVWY") {
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::string s;
    for (int k = 0; k < length; ++k) s += alphabet[pick(rng)];
    return s;
}

// Adds the matrix values of the w pairs along the diagonal centred on (i, j), both 1-based. w is
// odd, and the caller must keep the whole window inside both sequences, since the string is
// indexed directly.
int directWindowScore(std::string_view x, std::string_view y, int i, int j, int w, DotPlotMatrix matrix) {
    const DotMatrixValues& m = DotPlotMatrixValues(matrix);
    int s = 0;
    for (int k = -(w / 2); k <= w / 2; ++k)
        s += m[static_cast<size_t>(DotPlotResidueIndex(x[static_cast<size_t>(i + k - 1)]))]
              [static_cast<size_t>(DotPlotResidueIndex(y[static_cast<size_t>(j + k - 1)]))];
    return s;
}

// Spot values from each matrix are checked first. Then come three rules every matrix keeps: index
// 0 scores 0 against everything, no value is negative, and the table is symmetric.
TEST(DotPlotMatrixTest, ValuesOfTheThreeMatrices) {
    const DotMatrixValues& pam = DotPlotMatrixValues(DotPlotMatrix::Pam250);
    auto at = [](const DotMatrixValues& m, char a, char b) {
        return m[static_cast<size_t>(DotPlotResidueIndex(a))][static_cast<size_t>(DotPlotResidueIndex(b))];
    };
    EXPECT_EQ(at(pam, 'W', 'W'), 25);
    EXPECT_EQ(at(pam, 'C', 'C'), 20);
    EXPECT_EQ(at(pam, 'D', 'D'), 12);
    EXPECT_EQ(at(pam, 'W', 'C'), 0);
    const DotMatrixValues& chem = DotPlotMatrixValues(DotPlotMatrix::Chemical);
    EXPECT_EQ(at(chem, 'D', 'Q'), 6);
    EXPECT_EQ(at(chem, 'K', 'R'), 6);
    EXPECT_EQ(at(chem, 'Y', 'W'), 6);
    EXPECT_EQ(at(chem, 'D', 'K'), 0);
    EXPECT_EQ(at(chem, 'G', 'A'), 0);
    EXPECT_EQ(at(chem, 'G', 'G'), 12);
    for (DotPlotMatrix kind : {DotPlotMatrix::Pam250, DotPlotMatrix::Identity, DotPlotMatrix::Chemical}) {
        const DotMatrixValues& m = DotPlotMatrixValues(kind);
        for (size_t a = 0; a <= 20; ++a) {
            EXPECT_EQ(m[0][a], 0);
            EXPECT_EQ(m[a][0], 0);
            for (size_t b = 0; b <= 20; ++b) {
                EXPECT_GE(m[a][b], 0);
                EXPECT_EQ(m[a][b], m[b][a]);   // the scans read a Y row as an X column
            }
        }
    }
    // Index 0 takes the letters outside the standard twenty, here B, a lower-case letter and the
    // NUL character, while D is 1 and R is 20.
    EXPECT_EQ(DotPlotResidueIndex('D'), 1);
    EXPECT_EQ(DotPlotResidueIndex('R'), 20);
    EXPECT_EQ(DotPlotResidueIndex('B'), 0);
    EXPECT_EQ(DotPlotResidueIndex('d'), 0);
    EXPECT_EQ(DotPlotResidueIndex('\0'), 0);
}

// Every entry of the PAM250 file shipped with the sequence-analysis suite, + 8, where that suite is installed.
TEST(DotPlotMatrixTest, Pam250AgreesWithThePublishedTableFile) {
    // Skipped where the file is absent. The first non-comment line lists the column letters, and
    // every later line starts with its row letter followed by one value per column.
    std::ifstream file("/usr/share/EMBOSS/data/EPAM250");
    if (!file) GTEST_SKIP() << "no EPAM250 file on this machine";
    std::string line;
    std::vector<char> columns;
    const DotMatrixValues& pam = DotPlotMatrixValues(DotPlotMatrix::Pam250);
    int compared = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        if (columns.empty()) {
            for (char c; in >> c;) columns.push_back(c);
            continue;
        }
        char rowResidue = 0;
        in >> rowResidue;
        for (char column : columns) {
            int value = 0;
            in >> value;
            // Values whose row or column letter maps to index 0 are read, to keep the stream in
            // step, but not compared. This leaves the 20 x 20 standard pairs counted below.
            if (DotPlotResidueIndex(rowResidue) == 0 || DotPlotResidueIndex(column) == 0) continue;
            EXPECT_EQ(pam[static_cast<size_t>(DotPlotResidueIndex(rowResidue))][static_cast<size_t>(DotPlotResidueIndex(column))],
                      value + 8)
                << rowResidue << column;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 400);
}

// Checks the sliding window sums against directWindowScore for odd windows from 1 to 15 and all
// three matrices, cast from 0, 1 and 2.
TEST(DotPlotScoreTest, RunningSumsEqualDirectSums) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 12; ++trial) {
        // B, X and lower case letters score 0; they must not upset the sums.
        const std::string x = randomProtein(rng, 20 + trial * 7, "ACDEFGHIKLMNPQRSTVWYBXa");
        const std::string y = randomProtein(rng, 15 + trial * 11, "ACDEFGHIKLMNPQRSTVWYBXa");
        // Windows 1, 3, ..., 15, repeating every eight trials.
        const int w = 1 + 2 * (trial % 8);
        const DotPlotMatrix matrix = static_cast<DotPlotMatrix>(trial % 3);
        int rows = 0;
        // The callback gets the row j and that row's scores indexed by 1-based i. Only centres
        // whose window fits in X, from w/2 + 1 to length - w/2, are checked, and it returns true
        // for every row.
        ScanWindowScores(DotPlotIndex(x), static_cast<int>(x.size()), DotPlotIndex(y), static_cast<int>(y.size()), w,
                         matrix, [&](int j, const int32_t* scores) {
                             for (int i = w / 2 + 1; i <= static_cast<int>(x.size()) - w / 2; ++i)
                                 EXPECT_EQ(scores[i], directWindowScore(x, y, i, j, w, matrix))
                                     << "w " << w << " at " << i << "," << j;
                             ++rows;
                             return true;
                         });
        // There is one call per centre j whose window fits in Y: for trial 1, with length 26 and
        // window 3, that is 24 rows.
        EXPECT_EQ(rows, static_cast<int>(y.size()) - 2 * (w / 2));
    }
}

TEST(DotPlotScoreTest, EdgeCasesOfThePicture) {
    // Window 1 and identity: a cut-off up to 12 marks exactly the identical standard residues.
    const std::string x = "ACDXBKWWa";
    const std::string y = "KWACDBXa";
    // Identity scores identical standard residues at 12 and everything else at 0, so any cut-off
    // from 1 to 12 marks the same pairs at full level. B, X and 'a' score 0 even against
    // themselves.
    for (int cutoff : {1, 12}) {
        const DotPlotLevels levels = ComputeDotPlotLevels(x, y, {.window = 1, .cutoff = cutoff,
                                                                 .matrix = DotPlotMatrix::Identity});
        for (int j = 1; j <= 8; ++j)
            for (int i = 1; i <= 9; ++i) {
                const char a = x[static_cast<size_t>(i - 1)];
                const bool same = a == y[static_cast<size_t>(j - 1)] && DotPlotResidueIndex(a) != 0;
                EXPECT_EQ(levels.at(i, j), same ? kDotPlotMaxLevel : 0) << i << "," << j << " cut-off " << cutoff;
            }
    }
    // At 13 the cut-off lies above every single-pair identity score, so the whole picture stays
    // blank.
    EXPECT_EQ(ComputeDotPlotLevels(x, y, {.window = 1, .cutoff = 13, .matrix = DotPlotMatrix::Identity}).levels,
              std::vector<uint8_t>(x.size() * y.size(), 0));

    // Shorter than the window: no dot at all.
    const DotPlotLevels shortPair = ComputeDotPlotLevels("ACDEFGHIKLMN", "ACDEFGHIKLMNPQ", {.window = 13, .cutoff = 0});
    // X has 12 residues, one short of the 13-residue window, so nothing is drawn although Y's 14
    // would fit.
    EXPECT_EQ(shortPair.levels, std::vector<uint8_t>(12 * 14, 0));

    // A sequence against itself: the whole diagonal, from the first pair whose window fits to the last.
    std::mt19937 rng(3);
    const std::string s = randomProtein(rng, 60);
    // With default options the first marked centre is 7 and the last is 54 of 60, so both ends
    // leave six residues outside; positions 6 and 55 stay unmarked.
    const DotPlotLevels self = ComputeDotPlotLevels(s, s, {});
    for (int p = 7; p <= 54; ++p) EXPECT_EQ(self.at(p, p), kDotPlotMaxLevel) << p;
    EXPECT_EQ(self.at(6, 6), 0);
    EXPECT_EQ(self.at(55, 55), 0);
}

// With grey on, the level is score + 5 x gray - cut-off held between 0 and 63, and the shade is
// 255 - 4 x level. At 111 with gray 2, 111 + 10 - 120 = 1 gives level 1 and shade 251. With gray
// 0, any score at or above the cut-off jumps straight to level 63 and black.
TEST(DotPlotLevelTest, GreyLevelsStayBetweenWhiteAndTheDarkestGrey) {
    struct Case {
        int score, cutoff, gray, level, grey;
    };
    // d = score + 5g - cut-off at -10, 0, 1, 63 and 70.
    const Case cases[] = {
        {100, 120, 2, 0, 255}, {110, 120, 2, 0, 255}, {111, 120, 2, 1, 251},
        {173, 120, 2, 63, 3},  {180, 120, 2, 63, 3},  {0, 250, 12, 0, 255},
        {119, 120, 0, 0, 255}, {120, 120, 0, 63, 0},  {725, 120, 0, 63, 0},
    };
    for (const Case& c : cases) {
        const int level = DotLevel(c.score, c.cutoff, c.gray);
        EXPECT_EQ(level, c.level) << c.score << " " << c.cutoff << " " << c.gray;
        EXPECT_EQ(DotGrey(level, c.gray), c.grey) << c.score << " " << c.cutoff << " " << c.gray;
    }
    // A whole picture far below the cut-off with grey: white, no wrapped shade anywhere.
    std::mt19937 rng(11);
    // Gray 12 adds only 60, so a single pair would need a score of 190 to reach the cut-off of
    // 250. Every level here is expected to be 0, not a negative value turned into a shade.
    const DotPlotLevels levels = ComputeDotPlotLevels(randomProtein(rng, 40), randomProtein(rng, 40),
                                                      {.window = 1, .cutoff = 250, .gray = 12});
    for (uint8_t level : levels.levels) EXPECT_EQ(level, 0);
}

// The cut-off scales by to / from, rounds halves to even and stops at 250. For example, 120 x 7 /
// 13 = 64.6 gives 65, and 250 x 1 / 29 = 8.6 gives 9.
TEST(DotPlotLevelTest, WindowChangeKeepsTheCutoffInProportion) {
    struct Case {
        int cutoff, from, to, expected;
    };
    const Case cases[] = {
        {120, 13, 7, 65},    // 64.6
        {120, 13, 29, 250},  // 267.7, past the track bar's end
        {10, 4, 1, 2},       // 2.5: halves go to even
        {14, 4, 1, 4},       // 3.5
        {0, 13, 29, 0},
        {250, 29, 1, 9},
    };
    for (const Case& c : cases) EXPECT_EQ(ProportionalCutoff(c.cutoff, c.from, c.to), c.expected) << c.cutoff;
}

TEST(DotPlotReadOutTest, ScaleMarksAndResidueUnderThePixel) {
    // Marks fall every 10 residues up to the length: 10 to 100 for a length of 105, with 50 and
    // 100 labelled and 10 not. A length under 10 gets no marks.
    const std::vector<DotScaleMark> marks = DotScaleMarks(105);
    ASSERT_EQ(marks.size(), 10u);
    EXPECT_EQ(marks[0].position, 10);
    EXPECT_FALSE(marks[0].labelled);
    EXPECT_TRUE(marks[4].labelled);
    EXPECT_TRUE(marks[9].labelled);
    EXPECT_TRUE(DotScaleMarks(9).empty());

    struct Case {
        int pixel, magnification, residue;
    };
    // The pixel comes from the picture's corner: a view scrolled by 300 with the mouse at 20 is pixel 320.
    const Case cases[] = {{0, 1, 0}, {1, 1, 1}, {320, 1, 320}, {320, 2, 160}, {321, 2, 160}, {322, 2, 161}, {-4, 2, 0}};
    for (const Case& c : cases) EXPECT_EQ(DotResidueAt(c.pixel, c.magnification), c.residue) << c.pixel;
}

TEST(DotPlotReadOutTest, AlignmentLinesAtTheEndsAndTheCopyText) {
    // A line is the letter, the position right-aligned in four places, a space, up to two residues
    // before the position right-aligned in two places, a space, then the residues from the
    // position on. At 2, M stands alone before KWVTF; at 7, only TF precede an empty rest.
    EXPECT_EQ(DotAlignmentLine('X', "MKWVTF", 1), "X   1    MKWVTF");
    EXPECT_EQ(DotAlignmentLine('Y', "MKWVTF", 2), "Y   2  M KWVTF");
    EXPECT_EQ(DotAlignmentLine('Y', "MKWVTF", 6), "Y   6 VT F");
    EXPECT_EQ(DotAlignmentLine('X', "MKWVTF", 7), "X   7 TF ");
    EXPECT_EQ(DotAlignmentLine('X', "MK", 0), "X   0    MK");
    const std::string longer(200, 'A');
    // At most 71 residues follow the position. The 80 characters are 6 for letter, number and
    // space, 3 for the two earlier residues and their space, and 71 for the rest.
    EXPECT_EQ(DotAlignmentLine('X', longer, 10).size(), 6u + 3u + 71u);
    // A position wider than four digits pushes the line right, and past the end nothing follows
    // the padding.
    EXPECT_EQ(DotAlignmentLine('X', "M", 12345), "X12345    ");

    const std::string xLine = DotAlignmentLine('X', longer, 3);
    const std::string yLine = DotAlignmentLine('Y', longer, 5);
    // The two lines are joined by a newline, and a longer pair is cut to kDotAlignmentCopyLimit
    // characters.
    EXPECT_EQ(DotAlignmentCopyText("X   1  ab", "Y   1  ab"), "X   1  ab\nY   1  ab");
    const std::string copied = DotAlignmentCopyText(xLine + longer, yLine);
    EXPECT_EQ(copied.size(), kDotAlignmentCopyLimit);
}

// Unlike the centred windows, the chart sums L pairs forward from (i, j) for every i and j. Pairs
// past either end score 0, so every one of Y's rows is delivered.
TEST(DotChartTest, ForwardSumsCountNothingPastTheEnds) {
    std::mt19937 rng(5);
    for (int trial = 0; trial < 10; ++trial) {
        const std::string x = randomProtein(rng, 1 + trial * 5, "ACDEFGHIKWX");
        const std::string y = randomProtein(rng, 1 + trial * 3, "ACDEFGHIKWX");
        // L runs from 1 to kDotChartMaxLength, and one-residue sequences make the sums run past
        // the end at once.
        const int L = 1 + trial % kDotChartMaxLength;
        const DotPlotMatrix matrix = static_cast<DotPlotMatrix>(trial % 3);
        const DotMatrixValues& m = DotPlotMatrixValues(matrix);
        int rows = 0;
        ScanChartScores(x, y, L, matrix, [&](int j, const int32_t* scores) {
            ++rows;
            for (int i = 1; i <= static_cast<int>(x.size()); ++i) {
                int s = 0;
                for (int k = 0; k < L; ++k) {
                    const size_t xi = static_cast<size_t>(i + k - 1);
                    const size_t yj = static_cast<size_t>(j + k - 1);
                    if (xi < x.size() && yj < y.size())
                        s += m[static_cast<size_t>(DotPlotResidueIndex(x[xi]))][static_cast<size_t>(DotPlotResidueIndex(y[yj]))];
                }
                EXPECT_EQ(scores[i], s) << "L " << L << " at " << i << "," << j;
            }
            return true;
        });
        EXPECT_EQ(rows, static_cast<int>(y.size()));
    }
}

TEST(DotChartTest, PointsAtOrAboveTheThreshold) {
    // "GWWG" against itself with identity, L 2: 24 where two identical pairs follow, 12 where one does.
    const DotChartMask mask = ComputeDotChart("GWWG", "GWWG", {.length = 2, .threshold = 24});
    std::vector<std::pair<int, int>> points;
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 4; ++i)
            if (mask.at(i, j)) points.emplace_back(i, j);
    EXPECT_EQ(points, (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(mask.count, 3);
    // The last pair of a sequence of the largest length reads only padding past its end.
    const std::string big(10000, 'W');
    // With L 5 at (9999, 1), only two pairs lie inside both sequences, W with W twice, reaching 24
    // exactly. At (10000, 1) and (9999, 2) one pair is left, scoring 12.
    const DotChartMask ends = ComputeDotChart(big, "WW", {.length = 5, .threshold = 24});
    EXPECT_TRUE(ends.at(9999, 1));
    EXPECT_FALSE(ends.at(10000, 1));   // one pair left before the end of X
    EXPECT_FALSE(ends.at(9999, 2));
}

}  // namespace
}  // namespace korva
