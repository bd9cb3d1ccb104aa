/*
 * Checks the two isotope readers against the shipped data and against hand-made text. The nominal
 * table is read from five CRLF lines per element (symbol, mass, abundances at +0, +1 and +2), and
 * the stable-isotope list from one line per isotope. Each result carries a table and a list of
 * problems, and a loader's result is false when its file is absent. A bad element is dropped with
 * one problem, a repeated symbol keeps the first, and the nominal table is capped at
 * kMaxIsotopeTableElements.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/isotope_table.h"
#include "tests/test_support.h"

namespace korva {
namespace {

std::string element(const std::string& symbol, const std::string& mass, const std::string& a0,
                    const std::string& a1, const std::string& a2) {
    return symbol + "\r\n" + mass + "\r\n" + a0 + "\r\n" + a1 + "\r\n" + a2 + "\r\n";
}

TEST(IsotopeTable, ShippedTablesReadWholeAndAgree) {
    const auto nominal = LoadIsotopeTable(test::dataFolder());
    const auto isotopes = LoadStableIsotopes(test::dataFolder());
    ASSERT_TRUE(nominal && isotopes);
    // The text after << is built only when the expectation fails, so front() is reached only on a
    // non-empty list.
    EXPECT_TRUE(nominal->problems.empty()) << nominal->problems.front();
    EXPECT_TRUE(isotopes->problems.empty()) << isotopes->problems.front();
    // The shipped nominal table fills the element cap exactly.
    EXPECT_EQ(nominal->table.elements.size(), static_cast<size_t>(kMaxIsotopeTableElements));
    EXPECT_GE(isotopes->table.elements.size(), 80u);
    // ATOMDIST.TXT holds, for the elements whose isotopes lie within +2, what ISOTOPES.TXT says of them.
    for (const IsotopeElement& e : nominal->table.elements) {
        const ElementIsotopes* all = isotopes->table.find(e.symbol);
        ASSERT_TRUE(all) << e.symbol;
        EXPECT_NEAR(e.mass, all->isotopes.front().mass, 1e-9) << e.symbol;
        std::array<double, 3> expected{};
        for (const Isotope& isotope : all->isotopes) {
            // k is each isotope's offset from the lightest one: oxygen 16, 17, 18 gives 0, 1, 2.
            // The assertion below keeps it a valid index into expected.
            const int k = isotope.massNumber - all->isotopes.front().massNumber;
            ASSERT_LE(k, 2) << e.symbol;
            expected[k] = isotope.abundance;
        }
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(e.abundance[k], expected[k], 1e-12) << e.symbol << " +" << k;
        // Three isotopes are counted only when the +2 slot has abundance, so carbon, with 12 and
        // 13 only, counts two.
        EXPECT_EQ(e.isotopeCount, expected[2] > 0 ? 3 : 2) << e.symbol;
    }
    for (const char* symbol : {"H", "C", "N", "O", "S", "P", "Se", "Fe", "Zn", "Br", "Cl"})
        EXPECT_TRUE(isotopes->table.find(symbol)) << symbol;
}

TEST(IsotopeTable, MissingFileIsNoTable) {
    test::ScratchFolder folder;
    // An empty folder gives no result from either loader, not an empty table.
    EXPECT_FALSE(LoadIsotopeTable(folder.path()));
    EXPECT_FALSE(LoadStableIsotopes(folder.path()));
    // Found whatever the case of its name.
    folder.write("atomdist.txt", element("C", "12.0", "0.989", "0.011", "0"));
    const auto read = LoadIsotopeTable(folder.path());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->table.elements.size(), 1u);
    // The +2 abundance is 0, so two isotopes, and the mass 12.0 gives nominal mass 12.
    EXPECT_EQ(read->table.elements[0].isotopeCount, 2);
    EXPECT_EQ(read->table.elements[0].nominalMass, 12);
}

TEST(IsotopeTable, RefusesElementsWithImpossibleValues) {
    struct Case {
        std::string text;
        size_t kept;
        size_t problems;
    };
    // Each case gives the text, the elements kept and the problems reported. A refused element
    // costs one problem, a second C is dropped with one problem while the first stays, a trailing
    // part of an element is one problem, and empty text gives neither.
    const Case cases[] = {
        {element("C", "12.0", "0.989", "0.011", "0"), 1, 0},
        {element("O", "15.99", "0.99757", "0.00038", "0.00205"), 1, 0},
        {element("C", "twelve", "0.989", "0.011", "0"), 0, 1},
        {element("C", "-12", "0.989", "0.011", "0"), 0, 1},
        {element("C", "1e308", "0.989", "0.011", "0"), 0, 1},
        {element("C", "12", "1.2", "-0.2", "0"), 0, 1},        // sums to 1, yet no fractions
        {element("C", "12", "0.5", "0.011", "0"), 0, 1},       // does not sum to 1
        {element("C", "12", "nan", "0.011", "0"), 0, 1},
        {element("", "12", "0.989", "0.011", "0"), 0, 1},
        {element("C", "12.0", "0.989", "0.011", "0") + element("C", "13", "1", "0", "0"), 1, 1},
        {element("C", "12.0", "0.989", "0.011", "0") + "H\n1.0078\n", 1, 1},   // a part of an element
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        const auto read = ReadIsotopeTable(c.text);
        EXPECT_EQ(read.table.elements.size(), c.kept) << c.text;
        EXPECT_EQ(read.problems.size(), c.problems) << c.text;
    }
    std::string many;
    for (int i = 0; i < 40; ++i) many += element("E" + std::to_string(i % 10) + "xyz", "12", "1", "0", "0");
    // Symbols are their first two characters: ten distinct ones, the rest given twice.
    EXPECT_EQ(ReadIsotopeTable(many).table.elements.size(), 10u);
    std::string distinct;
    // These are forty distinct symbols, A0 to Z0 and then A1 to N1, so only the element cap limits
    // what is kept.
    for (int i = 0; i < 40; ++i) distinct += element(std::string(1, static_cast<char>('A' + i % 26)) + std::to_string(i / 26), "12", "1", "0", "0");
    EXPECT_EQ(ReadIsotopeTable(distinct).table.elements.size(), static_cast<size_t>(kMaxIsotopeTableElements));
}

TEST(StableIsotopes, RefusesBrokenLinesAndElements) {
    // Each line holds a symbol, mass number, mass and abundance, and # lines are skipped. Only C
    // and Na survive, with the five problems coming from the annotated lines. The late carbon line
    // is refused alone, and the two earlier carbon isotopes stay.
    const std::string text =
        "# comment\n"
        "C 12 12.0 0.9893\n"
        "C 13 13.0033548352 0.0107\n"
        "N 15 15.0001088994 0.00364\n"
        "N 14 14.0030740042 0.99636\n"        // out of order: nitrogen is refused
        "O 16 15.9949146196\n"                // a field missing
        "S 32 33.5 1\n"                       // mass too far from the mass number
        "Fe 56 55.9349363 1.5\n"              // no fraction
        "Na 23 22.9897692820 1\n"
        "C 14 14.003 0.0000001\n";            // carbon again later
    const auto read = ReadStableIsotopes(text);
    ASSERT_EQ(read.table.elements.size(), 2u);
    EXPECT_EQ(read.table.elements[0].symbol, "C");
    EXPECT_EQ(read.table.elements[0].isotopes.size(), 2u);
    // The kept carbon abundances, 0.9893 and 0.0107, sum to 1.
    EXPECT_NEAR(read.table.elements[0].isotopes[0].abundance + read.table.elements[0].isotopes[1].abundance, 1, 1e-15);
    EXPECT_EQ(read.table.elements[1].symbol, "Na");
    EXPECT_EQ(read.problems.size(), 5u);
    // An element whose abundances fall short is refused whole.
    EXPECT_TRUE(ReadStableIsotopes("C 12 12.0 0.5\nC 13 13.0033548352 0.0107\n").table.elements.empty());
}

}  // namespace
}  // namespace korva
