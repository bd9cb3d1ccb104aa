/*
 * Tests Tolerance, a unit (Da, Percent or Ppm), a value and an optional floor in Da. From these it
 * gives the half-width of a mass window at a given mass, the window itself, and whether a measured
 * mass falls inside. Tolerances are also parsed from text and printed back to text, and converted
 * between the two relative units. Each test checks a table of cases traced by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/tolerance.h"

namespace korva {
namespace {

using Unit = Tolerance::Unit;

TEST(Tolerance, WindowScalesWithTheMassForPercentAndPpmOnly) {
    struct Case { Tolerance tolerance; double mass; double low; double high; };
    const Case cases[] = {
        {{Unit::Da, 0.5}, 1000.0, 999.5, 1000.5},
        {{Unit::Da, 0.5}, 10.0, 9.5, 10.5},
        {{Unit::Percent, 0.1}, 1000.0, 999.0, 1001.0},
        {{Unit::Ppm, 10}, 1000.0, 999.99, 1000.01},
        {{Unit::Ppm, 10}, 2000.0, 1999.98, 2000.02},
        {{Unit::Da, 0}, 500.0, 500.0, 500.0},
        // A negative mass (a loss) still gets a window of positive width.
        {{Unit::Ppm, 100}, -100.0, -100.01, -99.99},
    };
    for (const Case& c : cases) {
        const MassWindow window = c.tolerance.around(c.mass);
        EXPECT_NEAR(window.low, c.low, 1e-9) << ToleranceText(c.tolerance) << " at " << c.mass;
        EXPECT_NEAR(window.high, c.high, 1e-9) << ToleranceText(c.tolerance) << " at " << c.mass;
    }
}

// At 1000 and 10 ppm the edges are ±0.01, so 1000.0095 is inside and 1000.0105 is outside. With a
// zero tolerance even the next representable double is outside, and NaN is never inside.
TEST(Tolerance, ContainsBothEndsAndScalesWithTheExpectedMass) {
    const Tolerance ppm{Unit::Ppm, 10};
    EXPECT_TRUE(ppm.contains(1000.0, 1000.0));
    EXPECT_TRUE(ppm.contains(1000.0, 1000.0095));
    EXPECT_FALSE(ppm.contains(1000.0, 1000.0105));
    EXPECT_FALSE(ppm.contains(1000.0, 999.9895));
    const Tolerance exact{Unit::Da, 0};
    EXPECT_TRUE(exact.contains(123.25, 123.25));
    EXPECT_FALSE(exact.contains(123.25, std::nextafter(123.25, 200.0)));
    EXPECT_FALSE(Tolerance({Unit::Da, 1}).contains(100.0, std::nan("")));
}

// Units are read in any case, with blanks around or between number and unit. Each good result must
// also survive a round trip through ToleranceText.
TEST(Tolerance, ParsesTextWithItsUnitAndRefusesTheRest) {
    struct Good { const char* text; Tolerance expected; };
    const Good good[] = {
        {"0.02Da", {Unit::Da, 0.02}},   {"0.5 da", {Unit::Da, 0.5}},    {" 0.1% ", {Unit::Percent, 0.1}},
        {"10ppm", {Unit::Ppm, 10}},     {"10 PPM", {Unit::Ppm, 10}},    {"0Da", {Unit::Da, 0}},
        {"1e1ppm", {Unit::Ppm, 10}},
    };
    for (const Good& g : good) {
        std::string error;
        const std::optional<Tolerance> parsed = ParseTolerance(g.text, &error);
        ASSERT_TRUE(parsed) << g.text << ": " << error;
        EXPECT_EQ(*parsed, g.expected) << g.text;
        EXPECT_EQ(ParseTolerance(ToleranceText(*parsed)), parsed) << ToleranceText(*parsed);
    }
    struct Bad { const char* text; const char* reason; };
    const Bad bad[] = {
        {"", "no tolerance given"},   {"10", "give its unit"},        {"ppm", "number before the unit"},
        {"-1Da", "0 or more"},        {"1,5Da", "not a number"},      {"10 p pm", "give its unit"},
        {"1e999Da", "not a number"},        {"Da10", "give its unit"},
    };
    for (const Bad& b : bad) {
        std::string error;
        EXPECT_FALSE(ParseTolerance(b.text, &error)) << b.text;
        EXPECT_NE(error.find(b.reason), std::string::npos) << b.text << ": " << error;
    }
}

TEST(Tolerance, TextIsTheShortestThatReadsBack) {
    EXPECT_EQ(ToleranceText({Unit::Da, 0.02}), "0.02Da");
    EXPECT_EQ(ToleranceText({Unit::Percent, 0.1}), "0.1%");
    EXPECT_EQ(ToleranceText({Unit::Ppm, 10}), "10ppm");
}

// The half-width is the larger of the unit's own width and the floor: 0.1% of 100 is 0.1, so the
// 0.5 floor wins, while at 2000 it gives 2.0. The edge 100.5 is inside and 100.51 outside.
TEST(Tolerance, AFloorInDaltonHoldsTheWindowOpenForLightMasses) {
    // 0.1% with a 0.5 Da floor: the floor up to 500 Da, the percentage above; a Da tolerance takes the wider too.
    struct Case { Tolerance tolerance; double mass; double width; };
    const Case cases[] = {
        {{Unit::Percent, 0.1, 0.5}, 100.0, 0.5},
        {{Unit::Percent, 0.1, 0.5}, 500.0, 0.5},
        {{Unit::Percent, 0.1, 0.5}, 2000.0, 2.0},
        {{Unit::Percent, 0.1, 0.5}, -100.0, 0.5},
        {{Unit::Ppm, 10, 0.005}, 100.0, 0.005},
        {{Unit::Ppm, 10, 0.005}, 1000.0, 0.01},
        {{Unit::Da, 0.2, 0.5}, 1000.0, 0.5},
        {{Unit::Percent, 0.1, 0}, 100.0, 0.1},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.tolerance.width(c.mass), c.width, 1e-12) << ToleranceText(c.tolerance) << " at " << c.mass;
    EXPECT_TRUE((Tolerance{Unit::Percent, 0.1, 0.5}).contains(100.0, 100.5));
    EXPECT_FALSE((Tolerance{Unit::Percent, 0.1, 0.5}).contains(100.0, 100.51));
    // The floor is not part of the text, nor of a tolerance read from one.
    EXPECT_EQ(ToleranceText({Unit::Percent, 0.1, 0.5}), "0.1%");
    EXPECT_EQ(ParseTolerance("0.1%")->floor, 0);
}

TEST(Tolerance, RelativeUnitsConvertIntoEachOtherKeepingTheFloor) {
    // 1% is 10000 ppm, so 0.005% equals 50 ppm; the floor is carried over unchanged.
    EXPECT_EQ((Tolerance{Unit::Percent, 0.005, 0.25}).in(Unit::Ppm), (Tolerance{Unit::Ppm, 50, 0.25}));
    EXPECT_EQ((Tolerance{Unit::Ppm, 50, 0.25}).in(Unit::Percent), (Tolerance{Unit::Percent, 0.005, 0.25}));
    EXPECT_EQ((Tolerance{Unit::Ppm, 20}).in(Unit::Ppm), (Tolerance{Unit::Ppm, 20}));
    // Da and a relative unit need a mass to convert: unchanged either way.
    EXPECT_EQ((Tolerance{Unit::Da, 0.5}).in(Unit::Ppm), (Tolerance{Unit::Da, 0.5}));
    EXPECT_EQ((Tolerance{Unit::Ppm, 20}).in(Unit::Da), (Tolerance{Unit::Ppm, 20}));
    // Whole ppm survive the round trip through percent exactly, as the digest search stores them.
    for (int ppm = 0; ppm <= 100000; ++ppm) {
        const double percent = Tolerance{Unit::Ppm, static_cast<double>(ppm)}.in(Unit::Percent).value;
        ASSERT_EQ(percent, ppm / 10000.0) << ppm;
        ASSERT_EQ(std::nearbyint(Tolerance{Unit::Percent, percent}.in(Unit::Ppm).value), ppm) << ppm;
    }
}

}  // namespace
}  // namespace korva
