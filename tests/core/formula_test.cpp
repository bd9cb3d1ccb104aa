#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "core/mass_table.h"

namespace korva {
namespace {

// Counts by symbol, so cases read like formulas; absent symbols must be 0.
using Expected = std::map<std::string, int>;

void expectCounts(const ElementTable& elements, const ElementCounts& counts, const Expected& expected,
                  const std::string& label) {
    for (int slot = 1; slot <= kElementSlots; ++slot) {
        auto it = expected.find(elements.symbol[slot]);
        int want = it == expected.end() || elements.symbol[slot].empty() ? 0 : it->second;
        EXPECT_EQ(counts[slot], want) << label << " slot " << slot << " (" << elements.symbol[slot] << ")";
    }
}

TEST(Formula, GrammarCases) {
    const ElementTable elements = defaultElementTable();
    struct Case {
        const char* text;
        Expected counts;
    };
    const Case cases[] = {
        {"C3H5N1O1", {{"C", 3}, {"H", 5}, {"N", 1}, {"O", 1}}},
        // Substitution: added minus removed.
        {"-H2O1+C2H2O1", {{"C", 2}, {"H", 0}, {"O", 0}}},
        {"+C2H2O1", {{"C", 2}, {"H", 2}, {"O", 1}}},
        {"C2H2O1", {{"C", 2}, {"H", 2}, {"O", 1}}},
        {"-H1", {{"H", -1}}},
        {"-H2O1", {{"H", -2}, {"O", -1}}},
        // A later count replaces an earlier one.
        {"H2H3", {{"H", 3}}},
        // Every element needs its digits: no digits means 0, and "CH4" names the unknown symbol "CH".
        {"H2O", {{"H", 2}, {"O", 0}}},
        {"CH4", {}},
        {"C6Cl2", {{"C", 6}, {"Cl", 2}}},
        // Only three digits count; the rest are dropped, not carried into the next token.
        {"C1234H2", {{"C", 123}, {"H", 2}}},
        // Symbols are case-sensitive and unknown ones contribute nothing.
        {"c3Xx2H1", {{"H", 1}}},
        // Control characters and blanks around the text are trimmed; inside, non-letters separate tokens.
        {"\t C2 H4 \r", {{"C", 2}, {"H", 4}}},
        {"C2,(H4)", {{"C", 2}, {"H", 4}}},
        // After a symbol everything up to the first digit is skipped, so a separated symbol is swallowed.
        {"C H4", {{"C", 4}}},
        // At most 20 characters: "N1" starts at column 21 and is cut.
        {"C1H1C1H1C1H1C1H1C1H1N1", {{"C", 1}, {"H", 1}}},
        {"C1H1C1H1C1H1C1H1C1N9", {{"C", 1}, {"H", 1}, {"N", 9}}},
        {"", {}},
        {"-", {}},
        {"+", {}},
        {"-+", {}},
        {"1234", {}},
    };
    for (const Case& c : cases) expectCounts(elements, ParseFormula(elements, c.text), c.counts, c.text);
}

// A typed formula must read as written: every case with a problem parses to another composition than it shows
// ("C4806" counts 480, "C2H4-H2O1" ends with H 2, "H2O" has no oxygen). A symbol the table lacks is no fault of
// the text, but a text with no known element at all is.
TEST(Formula, TextProblemFlagsWhatTheGrammarWouldPassOverInSilence) {
    const ElementTable elements = defaultElementTable();
    struct Case {
        const char* text;
        const char* problem;   // a part of the message; nullptr when the text reads as written
    };
    const Case cases[] = {
        {"C3H5N1O1", nullptr},
        {"-H2O1+C2H2O1", nullptr},
        {"-H1", nullptr},
        {"+C2H2O1", nullptr},
        {"C6Cl2", nullptr},
        {" C2 H4 \t", nullptr},
        {"C2,(H4)", nullptr},
        {"C100H200N999O0", nullptr},
        {"-H2O1+H2O1", nullptr},    // a real formula, whose mass is 0
        {"C2Xx3", nullptr},
        {"C1H1C1H1C1H1C1H1C1H1", "is given twice"},
        {"C1H1N1O1S1P1Br1Cl1F1I1", "longer than 20"},
        {"C4806H7621N1291O1431", "more than three digits"},
        {"CH4", "names no element"},
        {"Xx2", "names no element"},
        {"Cys1", "\"Cys\" is longer than an element symbol"},
        {"H2O", "\"O\" has no count"},
        {"C H4", "\"C\" has no count"},
        {"C2.5H4", "follow no element"},
        {"2C1", "follow no element"},
        {"H2H3", "\"H\" is given twice"},
        {"C2H4-H2O1", "\"-\" counts only at the start"},
        {"-H2O1+C2-O1", "\"-\" counts only at the start"},
        {"", "names no element"},
        {"-", "names no element"},
        {"+", "names no element"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string problem = FormulaTextProblem(elements, c.text);
        if (c.problem == nullptr) EXPECT_EQ(problem, "");
        else EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

TEST(Formula, HighestSlotWinsForADuplicatedSymbol) {
    ElementTable elements = defaultElementTable();
    elements.symbol[20] = "H";
    ElementCounts counts = ParseFormula(elements, "H2");
    EXPECT_EQ(counts[20], 2);
    EXPECT_EQ(counts[2], 0);   // the default H slot
}

TEST(Formula, MassesOfRealResiduesAndGroups) {
    const ElementTable elements = defaultElementTable();
    struct Case {
        const char* formula;
        double average;
        double mono;
        double nominal;
    };
    const Case cases[] = {
        // Alanine residue; 71.0788 is often quoted but comes from carbon at 12.011.
        {"C3H5N1O1", 71.0779, 71.037114, 71},
        {"H2O1", 18.01528, 18.010565, 18},
        {"C11H10N2O1", 186.2099, 186.079313, 186},
        {"C5H9N1O1S1", 131.1961, 131.040485, 131},
        {"H1O3P1", 79.97990, 79.966330, 80},      // phosphorylation
        {"-H2O1", -18.01528, -18.010565, -18},
    };
    for (const Case& c : cases) {
        MassTriple m = FormulaMasses(elements, c.formula);
        EXPECT_NEAR(m[kAverageMass], c.average, 0.0002) << c.formula;
        EXPECT_NEAR(m[kMonoMass], c.mono, 0.000001) << c.formula;
        EXPECT_EQ(m[kIntegerMass], c.nominal) << c.formula;
    }
}

TEST(Formula, NominalMassRoundsHalfToEvenFromTheMonoisotopicMass) {
    ElementTable elements;
    elements.symbol[1] = "Q";
    elements.averageMass[1] = 3.9;
    elements.monoMass[1] = 2.5;
    EXPECT_EQ(FormulaMasses(elements, "Q1")[kIntegerMass], 2);
    EXPECT_EQ(FormulaMasses(elements, "Q3")[kIntegerMass], 8);   // 7.5 -> 8
    EXPECT_EQ(NominalMass(-2.5), -2);
    EXPECT_EQ(MilliMass(0.0125), 12);
    EXPECT_EQ(MilliMass(1e12), INT32_MAX);
    EXPECT_EQ(MilliMass(-1e12), INT32_MIN);
    EXPECT_EQ(MilliMass(std::nan("")), 0);
}

TEST(Formula, FormulaFromCountsWritesPositiveCountsInSlotOrder) {
    const ElementTable elements = defaultElementTable();
    ElementCounts counts = ParseFormula(elements, "S1O1N1H5C3");
    EXPECT_EQ(FormulaFromCounts(elements, counts), "C3H5N1O1S1");
    EXPECT_EQ(FormulaFromCounts(elements, ParseFormula(elements, "-H2O1+C2H2O1")), "C2");
    EXPECT_EQ(FormulaFromCounts(elements, ElementCounts{}), "");
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

TEST(FormulaArithmetic, AgreesWithTheGrammarAndWeighsAsTheParts) {
    const ElementTable elements = defaultElementTable();
    const auto f = [&](const char* text) { return ParseFormula(elements, text); };
    const ElementCounts water = WaterCounts(elements);
    EXPECT_EQ(water, f("H2O1"));
    EXPECT_EQ(AmmoniaCounts(elements), f("N1H3"));
    EXPECT_EQ(HydrogenCounts(elements), f("H1"));
    EXPECT_EQ(ProtonCounts(elements), HydrogenCounts(elements));
    // A substitution in text is the same as the arithmetic on its parts.
    EXPECT_EQ(f("-H2O1+C2H2O1"), f("C2H2O1") - water);
    EXPECT_EQ(f("-H1"), ElementCounts{} - HydrogenCounts(elements));
    // Glycylalanine: two residues and the water of their free termini.
    EXPECT_EQ(f("C2H3N1O1") + f("C3H5N1O1") + water, f("C5H10N2O3"));
    EXPECT_EQ(water * 3, f("H6O3"));
    EXPECT_EQ(3 * water, water + water + water);
    EXPECT_EQ(water * -1, ElementCounts{} - water);
    EXPECT_NE(water, f("H2O2"));
    EXPECT_TRUE(ElementCounts{}.none());
    EXPECT_TRUE((water - water).none());
    EXPECT_FALSE(water.none());

    const MassTriple waterMass = CountsMasses(elements, water);
    EXPECT_NEAR(waterMass[kMonoMass], 18.0105646863, 1e-9);
    const MassTriple sum = CountsMasses(elements, water + AmmoniaCounts(elements));
    EXPECT_NEAR(sum[kMonoMass], waterMass[kMonoMass] + CountsMasses(elements, AmmoniaCounts(elements))[kMonoMass],
                1e-9);
}

TEST(FormulaArithmetic, NamedMembersLeaveOutElementsTheTableLacks) {
    ElementTable elements = defaultElementTable();
    const int oxygen = elements.slotOf("O");
    ASSERT_GT(oxygen, 0);
    elements.symbol[oxygen].clear();
    EXPECT_EQ(WaterCounts(elements), HydrogenCounts(elements) * 2);
}

}  // namespace
}  // namespace korva
