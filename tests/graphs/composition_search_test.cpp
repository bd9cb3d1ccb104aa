/*
 * Checks the composition search. A request holds target residue counts in tenths plus a number of
 * extra residues, and WindowOf turns it into a window half-width. ComputeCompositionCurve slides
 * that window along a sequence from a start position and scores each centre by how far the counted
 * residues lie from the target. Over random sequences with chain separators, the sliding result is
 * compared centre by centre against a brute count taken straight from the definition. Further
 * tests cover short sequences and separators, the choice of lowest points and minima, and the
 * caption, print and read-out texts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "graphs/composition_search.h"

namespace korva {
namespace {

CompositionRequest requestOf(std::initializer_list<std::pair<char, double>> residues, int extra = 0) {
    CompositionRequest request;
    request.extraResidues = extra;
    for (const auto& [letter, count] : residues)
        request.target[static_cast<size_t>(CompositionSlot(letter))] = static_cast<int32_t>(count * 10 + 0.5);
    return request;
}

// The index counted anew at every centre, straight from the definition.
std::optional<int64_t> bruteIndex(std::string_view residues, int start, int position, const CompositionRequest& request) {
    const int half = WindowOf(request).half;
    if (position - half < start || position + half > static_cast<int>(residues.size())) return std::nullopt;
    std::array<int64_t, 20> counts{};
    for (int p = position - half; p <= position + half; ++p) {
        char r = residues[static_cast<size_t>(p - 1)];
        if (r == '-') return std::nullopt;
        // N and Q are counted as D and E, so their own slots always stay at zero.
        if (r == 'N') r = 'D';
        if (r == 'Q') r = 'E';
        if (const int slot = CompositionSlot(r); slot >= 0) ++counts[static_cast<size_t>(slot)];
    }
    int64_t index = 0;
    // Each slot adds the distance between its target in tenths and ten times its count. Targets in
    // slots 1 and 5 are added to D's and E's, and N and Q get no target, matching the merge above.
    // For the window "AAA" with target A 2, the sum is |20 - 30| = 10.
    for (size_t i = 0; i < 20; ++i) {
        int64_t target = request.target[i];
        if (kCompositionOrder[i] == 'D') target += request.target[1];
        if (kCompositionOrder[i] == 'E') target += request.target[5];
        if (kCompositionOrder[i] == 'N' || kCompositionOrder[i] == 'Q') target = 0;
        index += std::llabs(target - 10 * counts[i]);
    }
    return index;
}

// Total is the target sum in tenths, rounded half up to whole residues: D 2.5 + T 1 is 35 tenths,
// so total 4 and half 2, and A 0.5 gives total 1. Half is total / 2 plus the extra residues, so G
// 5 with 2 extra gives 2 + 2 = 4; negative inputs end at 0.
TEST(CompositionSearch, WindowIsTheRoundedPeptidePlusExtraResiduesEitherSide) {
    struct Case { CompositionRequest request; int total; int half; };
    for (const Case& c : {Case{{}, 0, 0}, Case{requestOf({}, 3), 0, 3}, Case{requestOf({{'D', 2.5}, {'T', 1}}), 4, 2},
                          Case{requestOf({{'A', 0.4}}), 0, 0}, Case{requestOf({{'A', 0.5}}), 1, 0},
                          Case{requestOf({{'G', 5}}, 2), 5, 4}, Case{requestOf({{'G', -5}}, -2), 0, 0}}) {
        EXPECT_EQ(WindowOf(c.request).total, c.total);
        EXPECT_EQ(WindowOf(c.request).half, c.half);
    }
}

// Every third round leaves '-', the alphabet's last character, out, so some sequences have no
// separator. Positions 0 and length + 1 check that centres outside the range have no value at both
// ends.
TEST(CompositionSearch, SlidingEqualsCountingEveryWindowAnew) {
    std::mt19937 random(54);
    const std::string alphabet = "ACDEFGHIKLMNPQRSTVWYBZXNNQQ-";
    for (int round = 0; round < 300; ++round) {
        std::string residues(1 + random() % 120, 'A');
        for (char& r : residues) r = alphabet[random() % (round % 3 == 0 ? alphabet.size() - 1 : alphabet.size())];
        CompositionRequest request;
        request.extraResidues = static_cast<int>(random() % 3);
        for (int k = 0; k < 4; ++k) request.target[random() % 20] += static_cast<int32_t>(random() % 40);
        const int start = 1 + static_cast<int>(random() % 5);
        const CompositionCurve curve = ComputeCompositionCurve(residues, start, request);
        for (int position = 0; position <= static_cast<int>(residues.size()) + 1; ++position)
            ASSERT_EQ(curve.indexAt(position), bruteIndex(residues, start, position, request))
                << residues << " from " << start << " at " << position;
    }
}

TEST(CompositionSearch, EdgeCases) {
    // Without a target every window of one residue scores its standard residues, 10 each; X counts nowhere.
    const CompositionCurve empty = ComputeCompositionCurve("AXN", 1, {});
    EXPECT_EQ(empty.points, (std::vector<CompositionPoint>{{1, 10}, {2, 0}, {3, 10}}));
    // N in the sequence is Asx, and so is an N typed as the target.
    EXPECT_EQ(ComputeCompositionCurve("NNN", 1, requestOf({{'D', 3}})).indexAt(2), 0);
    EXPECT_EQ(ComputeCompositionCurve("DQD", 1, requestOf({{'N', 2}, {'E', 1}})).indexAt(2), 0);
    // The last centre is length - half; its window ends on the last residue.
    const CompositionCurve tail = ComputeCompositionCurve("AAAAG", 1, requestOf({{'A', 2}, {'G', 1}}));
    EXPECT_EQ(tail.points.back(), (CompositionPoint{4, 0}));
    EXPECT_EQ(tail.points.front(), (CompositionPoint{2, 20}));
    // A record full to the brim: the last window must not read past the end (a sanitizer build catches it).
    const std::string full(10000, 'K');
    const std::string_view exact(full.data(), full.size());
    // K 3 gives half 1, so the last centre of 10000 residues is 9999.
    EXPECT_EQ(ComputeCompositionCurve(exact, 1, requestOf({{'K', 3}})).points.back().position, 9999);
}

TEST(CompositionSearch, AShortSequenceOrEveryWindowAcrossChainsGivesNoPointsAndSaysWhy) {
    // A 6 gives half 3 and needs a window of 2 x 3 + 1 = 7 residues, more than the five given.
    const CompositionCurve shortOne = ComputeCompositionCurve("ACDEF", 1, requestOf({{'A', 6}}));
    EXPECT_TRUE(shortOne.tooShort);
    EXPECT_TRUE(shortOne.points.empty());
    EXPECT_NE(NoCurveText(shortOne).find("shorter than the search window of 7"), std::string::npos);
    // Long enough from 1 but not from the active start.
    EXPECT_TRUE(ComputeCompositionCurve("ACDEFGH", 3, requestOf({{'A', 6}})).tooShort);
    // A 5 gives half 2 and a window of 5. At 7 residues the sequence is not too short, but each
    // chain holds only 3 residues, so no window fits.
    const CompositionCurve chains = ComputeCompositionCurve("AAA-AAA", 1, requestOf({{'A', 5}}));
    EXPECT_FALSE(chains.tooShort);
    EXPECT_TRUE(chains.points.empty());
    EXPECT_NE(NoCurveText(chains).find("chain separator"), std::string::npos);
    // Beside a separator only the windows that stay inside one chain have a value.
    const CompositionCurve mixed = ComputeCompositionCurve("AAAA-GGGG", 1, requestOf({{'A', 3}}));
    // A 3 gives half 1, so only centres 2, 3, 7 and 8 keep their windows inside one chain. A GGG
    // window scores |30 - 0| + |0 - 30| = 60. Since points exist, there is no explanatory text.
    EXPECT_EQ(mixed.points, (std::vector<CompositionPoint>{{2, 0}, {3, 0}, {7, 60}, {8, 60}}));
    EXPECT_TRUE(NoCurveText(mixed).empty());
}

TEST(CompositionSearch, LowestPointsAndDeepestMinima) {
    CompositionCurve curve;
    for (auto [x, y] : std::vector<std::pair<int, int>>{{1, 5}, {2, 3}, {3, 3}, {4, 6}, {5, 1}, {6, 4}, {8, 0}})
        curve.points.push_back({x, y});
    // Points come sorted by value, lowest first, and the tie at 3 yields position 2. A limit above
    // the number of points returns all of them.
    EXPECT_EQ(LowestPoints(curve, 3), (std::vector<CompositionPoint>{{8, 0}, {5, 1}, {2, 3}}));
    EXPECT_EQ(LowestPoints(curve, 100).size(), 7u);
    // The flat bottom at 2..3 counts once; 8 stands alone after a gap.
    EXPECT_EQ(DeepestMinima(curve, 10), (std::vector<CompositionPoint>{{8, 0}, {5, 1}, {2, 3}}));
    EXPECT_EQ(DeepestMinima(curve, 1), (std::vector<CompositionPoint>{{8, 0}}));
}

TEST(CompositionSearch, Texts) {
    // D 2.5 and R 1 make 35 tenths, a total of 4, and with 2 extra residues the half window is 4.
    const CompositionRequest request = requestOf({{'D', 2.5}, {'R', 1}}, 2);
    EXPECT_EQ(CompositionCaption("P1"), "Searching for composition -> P1");
    EXPECT_EQ(CompositionMouseText(12, 30), "X=12  Y=30");
    const CompositionPrintLines lines = CompositionPrintText(request);
    EXPECT_EQ(lines.heading, (std::vector<std::string>{"Residues added to search: 2", "Search composition:"}));
    // Each print column holds nine residues with one decimal taken from the tenths: Asp leads the
    // first column and Arg ends the second.
    ASSERT_EQ(lines.columns[0].size(), 9u);
    EXPECT_EQ(lines.columns[0][0], "Asp:  2.5");
    EXPECT_EQ(lines.columns[0][8], "Cys:  0.0");
    EXPECT_EQ(lines.columns[1][0], "Met:  0.0");
    EXPECT_EQ(lines.columns[1][8], "Arg:  1.0");
    // The window around position 2 with half 2 would begin at 0, so it is clipped to the first
    // residue, leaving positions 1 to 4.
    EXPECT_EQ(WindowResidues("ABCDEFG", 2, 2), "ABCD");
    // Position 4 with half 1 covers residues 3 to 5, which are printed after the position and the
    // value.
    EXPECT_EQ(MinimumText({4, 15}, "ABCDEFG", 1), "4  15  CDE");
    // The x range runs from the start, 3, to the sequence length, 10, and yHigh is 150 for this
    // request.
    const CompositionRange range = InitialCompositionRange(ComputeCompositionCurve("AAAAAAAAAA", 3, request), request);
    EXPECT_EQ(range.xLow, 3);
    EXPECT_EQ(range.xHigh, 10);
    EXPECT_EQ(range.yHigh, (2 + 4) * 25);
}

}  // namespace
}  // namespace korva
