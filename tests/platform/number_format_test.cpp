#include "platform/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

namespace korva {
namespace {

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    struct Case { double value; int64_t expected; };
    for (const Case& c : {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{-3.5, -4}, Case{0.5, 0}, Case{1.5, 2},
                          Case{2.4999999999, 2}, Case{2.5000000001, 3}, Case{-0.4, 0}, Case{102.0, 102},
                          Case{4503599627370497.0, 4503599627370497}}) {
        EXPECT_EQ(roundHalfEven(c.value), c.expected) << c.value;
    }
    EXPECT_EQ(roundHalfEven(1e300), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(roundHalfEven(-1e300), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(roundHalfEven(std::nan("")), 0);
}

TEST(PascalFormat, Conversions) {
    struct Case {
        const char* format;
        std::initializer_list<FormatArg> args;
        const char* expected;
    };
    const Case cases[] = {
        {"%8.3f", {3.14159}, "   3.142"},
        {"%f", {2.0}, "2.00"},                     // a bare %f means two decimals
        {"Mass %9f Da", {1.5}, "Mass      1.50 Da"},
        {"%11.4f / %11.4f", {1234.56789, -0.5}, "  1234.5679 /     -0.5000"},
        {"%.0f", {2.5}, "3"},                      // halves away from zero, unlike printf
        {"%.2f", {0.125}, "0.13"},
        {"%.2f", {-0.125}, "-0.13"},
        {"%.2f", {-0.001}, "0.00"},                // no negative zero
        {"%.2f", {0.995}, "0.99"},                 // 0.995 is really 0.99499999...
        {"%.1f", {9.96}, "10.0"},
        {"%5.2f", {3LL}, " 3.00"},                 // a whole number where a float is asked for
        {"%2.1f%%", {12.34}, "12.3%"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.0n", {999.5}, "1,000"},
        {"%n", {-1234.5}, "-1,234.50"},
        {"%m", {1234.5}, "1234.50"},
        {"%5d|%-5d|", {-42LL, 7LL}, "  -42|7    |"},
        {"%.3d", {-7LL}, "-007"},
        {"%x %4X", {255LL, 26LL}, "FF   1A"},
        {"%s-%-6s|%6s", {"a", "bc", "def"}, "a-bc    |   def"},
        {"%.3s", {"abcdef"}, "abc"},
        {"%e", {1500.0}, "1.50000000000000E+003"},
        {"%.3e", {-0.000123456}, "-1.23E-004"},
        {"%g", {0.25}, "0.25"},
        {"%g", {100.0}, "100"},
        {"%g", {1e-7}, "1E-007"},
        {"%g", {1e20}, "1E020"},
        {"%.3g", {1234.0}, "1.23E003"},
        {"%f", {1e20}, "1E020"},                   // past 18 integer digits fixed notation gives up
        {"%f %e", {std::numeric_limits<double>::infinity(), std::nan("")}, "INF NAN"},
        {"%1:s %0:s %s", {"a", "b"}, "b a b"},
        {"%*d|%-*d|%.*f", {5LL, 42LL, 3LL, 1LL, 1LL, 2.25}, "   42|1  |2.3"},
        {"100%%", {}, "100%"},
        {"%d and %d", {1LL}, "1 and "},             // missing argument
        {"[%d][%s][%f]", {2.5, 3LL, "x"}, "[][][]"},  // mismatched arguments print nothing
        {"%q %5", {}, "%q %5"},                     // not a conversion: kept as written
    };
    for (const Case& c : cases) EXPECT_EQ(pascalFormat(c.format, c.args), c.expected) << c.format;
}

TEST(PascalFormat, FixedAgreesWithPrintfAwayFromTies) {
    // printf rounds the exact binary value; away from exact ties the two must agree digit for digit.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> magnitude(-6, 9);
    for (int i = 0; i < 100000; ++i) {
        double value = std::pow(10.0, magnitude(random)) * (random() % 2 ? 1 : -1);
        int decimals = static_cast<int>(random() % 7);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
        std::string text = expected;
        if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-') text.erase(0, 1);
        ASSERT_EQ(formatFixed(value, decimals), text) << value << " " << decimals;
    }
}

TEST(FormatFixed, PadsToWidth) {
    EXPECT_EQ(formatFixed(0.0123, 4, 7), " 0.0123");
    EXPECT_EQ(formatFixed(-12.5, 1, 3), "-12.5");   // never cut
    EXPECT_EQ(formatFixed(7, 0), "7");
}

TEST(FormatFixed, ExactTiesRoundAwayFromZeroAtEveryPrecision) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // Fractions over powers of two end in an exact 5; a tiny negative value rounds to a zero without sign.
    for (const Case& c : {Case{100.0078125, 6, "100.007813"}, Case{-0.0078125, 6, "-0.007813"}, Case{2.5, 0, "3"},
                          Case{1.0 / 1024, 8, "0.00097656"}, Case{-1e-30, 2, "0.00"}, Case{0.0, 3, "0.000"},
                          Case{1234567.125, 2, "1234567.13"}, Case{99999999.99, 8, "99999999.98999999"}})
        EXPECT_EQ(formatFixed(c.value, c.decimals), c.text) << c.value;
}

TEST(ParseDouble, WholeTextMustBeANumber) {
    struct Case { const char* text; std::optional<double> expected; };
    for (const Case& c : {Case{"1.5", 1.5}, Case{" -2.5e3 ", -2500.0}, Case{"+.5", 0.5}, Case{"5.", 5.0},
                          Case{"\t3\t", 3.0}, Case{"1E-3", 0.001}, Case{"007", 7.0},
                          Case{"1,5", std::nullopt}, Case{"", std::nullopt}, Case{" ", std::nullopt},
                          Case{"abc", std::nullopt}, Case{"1.5x", std::nullopt}, Case{"1 5", std::nullopt},
                          Case{"inf", std::nullopt}, Case{"nan", std::nullopt}, Case{"0x10", std::nullopt},
                          Case{"1e", std::nullopt}, Case{"1e+", std::nullopt}, Case{".", std::nullopt},
                          Case{"-", std::nullopt}, Case{"--1", std::nullopt}, Case{"1e400", std::nullopt}}) {
        EXPECT_EQ(parseDouble(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(ParseInteger, DecimalAndHexadecimal) {
    struct Case { const char* text; std::optional<long long> expected; };
    for (const Case& c : {Case{"42", 42}, Case{" -7 ", -7}, Case{"+7", 7}, Case{"$1F", 31}, Case{"0x1f", 31},
                          Case{"0X1F", 31}, Case{"-$10", -16}, Case{"0", 0},
                          Case{"9223372036854775807", std::numeric_limits<long long>::max()},
                          Case{"-9223372036854775808", std::numeric_limits<long long>::min()},
                          Case{"9223372036854775808", std::nullopt}, Case{"$8000000000000000", std::nullopt},
                          Case{"1.0", std::nullopt}, Case{"", std::nullopt}, Case{"$", std::nullopt},
                          Case{"0x", std::nullopt}, Case{"12a", std::nullopt}, Case{"$G", std::nullopt},
                          Case{"- 1", std::nullopt}, Case{"1e3", std::nullopt}}) {
        EXPECT_EQ(parseInteger(c.text), c.expected) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace korva
