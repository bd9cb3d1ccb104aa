#include <gtest/gtest.h>

#include "graphs/mini_mass_map.h"

namespace korva {
namespace {

TEST(MiniMassMap, TwoClicksNarrowTheWindowAndResetRestoresIt) {
    MiniMassMap map;
    EXPECT_EQ(map.anchor(), -1);
    map.click(map.massAt(300, 700));   // 500 + 300 x 3500 / 700 = 2000
    EXPECT_EQ(map.anchor(), 2000);
    EXPECT_EQ(map.high(), kMiniMapHigh);
    map.click(1200);                   // the second click may lie on either side of the anchor
    EXPECT_EQ(map.low(), 1200);
    EXPECT_EQ(map.high(), 2000);
    EXPECT_EQ(map.anchor(), -1);
    map.click(1500);
    map.click(1500);                   // a window of nothing is widened to one dalton
    EXPECT_EQ(map.low(), 1500);
    EXPECT_EQ(map.high(), 1501);
    map.reset();
    EXPECT_EQ(map.low(), kMiniMapLow);
    EXPECT_EQ(map.high(), kMiniMapHigh);
}

TEST(MiniMassMap, TicksAndStrokes) {
    MiniMassMap map;
    map.setWindow(980, 1520);
    const std::vector<MiniMapTick> ticks = map.ticks();
    ASSERT_EQ(ticks.size(), 11u);   // 1000, 1050 ... 1500
    EXPECT_EQ(ticks.front().mass, 1000);
    EXPECT_TRUE(ticks.front().labelled);
    EXPECT_FALSE(ticks[1].labelled);
    EXPECT_TRUE(ticks.back().labelled);
    // Band height 150: a = 20; peptides 3a up, missed cleavages 3a down, matches 2a up, modified matches a up,
    // non-matches 2a down.
    EXPECT_EQ(map.strokeLength(kMapPeptides, 150), 60);
    EXPECT_TRUE(map.strokeDown(kMapMissedCleavage));
    EXPECT_EQ(map.strokeLength(kMapMatch, 150), 40);
    EXPECT_EQ(map.strokeLength(kMapModifiedMatch, 150), 20);
    EXPECT_TRUE(map.strokeDown(kMapNonMatch));
    EXPECT_FALSE(map.strokeDown(kMapMatch));
    EXPECT_EQ(map.printedStrokeWidth(kMapPeptides, 24), 2);
    EXPECT_EQ(map.printedStrokeWidth(kMapMatch, 24), 6);
    EXPECT_EQ(map.printedStrokeWidth(kMapModifiedMatch, 24), 10);
    EXPECT_EQ(map.printedStrokeWidth(kMapNonMatch, 24), 6);
    map.setMarks(kMapMatch, std::vector<double>(1500, 1000.0));
    EXPECT_EQ(map.list(kMapMatch).masses.size(), kMaxMiniMapMarks);
    EXPECT_EQ(map.list(kMapMissedCleavage).caption, "1 missed clv.");
}

}  // namespace
}  // namespace korva
