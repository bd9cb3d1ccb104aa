/*
 * Tests the isotope pattern calculations: the nominal pattern, the aggregated pattern with mean
 * masses, the fine structure of single isotopologues, formula parsing, the rows built for each
 * pattern kind, and ion m/z. The exact nominal result is checked against a slow convolution done
 * atom by atom. Large molecules, too big for that convolution, are checked by their sum, mean and
 * variance instead. The aggregated pattern is checked as the fine structure binned by nominal
 * shift. Most tests share one set of tables, read from the test data folder on first use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>

#include "core/isotope_distribution.h"
#include "core/isotope_session.h"
#include "tests/test_support.h"

namespace korva {
namespace {

const IsotopeTables& shippedTables() {
    // A function-local static built by a lambda, so the data folder is read only once and every
    // later call returns the same tables.
    static const IsotopeTables tables = [] {
        IsotopeTables t;
        t.nominal = LoadIsotopeTable(test::dataFolder())->table;
        t.isotopes = LoadStableIsotopes(test::dataFolder())->table;
        return t;
    }();
    return tables;
}

// The atom-by-atom convolution over a vector of the full length: the reference the fast pattern must equal.
std::vector<double> literalPattern(const AtomCounts& atoms, const IsotopeTables& tables) {
    // Starts with {1.0}, the pattern of no atoms: a single molecule at shift 0. The first
    // convolution then reproduces the element's own pattern.
    std::vector<double> d{1.0};
    for (const AtomCount& atom : atoms) {
        std::vector<double> pattern;
        // Nominal-table elements take their abundance array cut to isotopeCount entries. Other
        // elements fall back to the stable isotopes, placed densely by mass number minus the
        // lightest one, with zeros at gaps. For example, isotopes at 10 and 12 give {a10, 0, a12}.
        // Every atom passed must be in one of the two tables.
        if (const IsotopeElement* e = tables.nominal.find(atom.symbol)) {
            pattern.assign(e->abundance.begin(), e->abundance.begin() + e->isotopeCount);
        } else {
            const ElementIsotopes& all = *tables.isotopes.find(atom.symbol);
            pattern.assign(static_cast<size_t>(all.isotopes.back().massNumber - all.isotopes.front().massNumber + 1), 0);
            for (const Isotope& i : all.isotopes) pattern[static_cast<size_t>(i.massNumber - all.isotopes.front().massNumber)] = i.abundance;
        }
        // One convolution per atom, so each step lengthens d by pattern.size() - 1. Two carbons
        // with pattern {p0, p1} go {1} → {p0, p1} → {p0², 2·p0·p1, p1²}.
        for (long long n = 0; n < atom.count; ++n) {
            std::vector<double> next(d.size() + pattern.size() - 1, 0.0);
            for (size_t i = 0; i < d.size(); ++i)
                for (size_t k = 0; k < pattern.size(); ++k) next[i + k] += d[i] * pattern[k];
            d.swap(next);
        }
    }
    return d;
}

// The fast pattern may be shorter than the literal one, because its tail is dropped. peak(k) must
// therefore also answer for indices past fast.abundance, within 1e-12 of the literal top.
void expectEqualsLiteral(const AtomCounts& atoms, const std::string& label) {
    const IsotopeDistribution fast = CalculateIsotopeDistribution(atoms, shippedTables());
    const std::vector<double> literal = literalPattern(atoms, shippedTables());
    ASSERT_TRUE(fast.problem.empty()) << label;
    ASSERT_LE(fast.abundance.size(), literal.size()) << label;
    const double top = *std::max_element(literal.begin(), literal.end());
    EXPECT_NEAR(fast.maxAbundance, top, 1e-12 * top) << label;
    for (size_t k = 0; k < literal.size(); ++k)
        ASSERT_NEAR(fast.peak(k), literal[k], 1e-12 * top) << label << " peak " << k;
}

TEST(IsotopeDistribution, TwoCarbonsOfATestTable) {
    IsotopeTables tables;
    tables.nominal = ReadIsotopeTable("C\n12.0\n0.989\n0.011\n0\n").table;
    const IsotopeDistribution d = CalculateIsotopeDistribution({{"C", 2}}, tables);
    ASSERT_EQ(d.abundance.size(), 3u);
    // The expected values come from the three-line table: 0.989² = 0.978121, 2·0.989·0.011 =
    // 0.021758 and 0.011² = 0.000121, at lightest mass 2·12.0.
    EXPECT_NEAR(d.abundance[0], 0.978121, 1e-15);
    EXPECT_NEAR(d.abundance[1], 0.021758, 1e-15);
    EXPECT_NEAR(d.abundance[2], 0.000121, 1e-15);
    EXPECT_DOUBLE_EQ(d.lightestMass, 24.0);
    EXPECT_DOUBLE_EQ(d.relative(0), 100.0);
    // Nothing at all is the single molecule of mass 0.
    const IsotopeDistribution none = CalculateIsotopeDistribution({}, tables);
    ASSERT_EQ(none.abundance.size(), 1u);
    EXPECT_EQ(none.abundance[0], 1.0);
    EXPECT_EQ(none.lightestMass, 0.0);
}

TEST(IsotopeDistribution, UnknownElementsAndRemovedAtomsGiveNoPattern) {
    IsotopeTables tables;
    tables.nominal = ReadIsotopeTable("C\n12.0\n0.989\n0.011\n0\n").table;
    // A pattern without the selenium would lie 80 Da too light: no pattern, and the element named.
    for (const AtomCounts& atoms : {AtomCounts{{"C", 5}, {"Se", 1}, {"Xy", 2}}, AtomCounts{{"C", 5}, {"O", -1}}}) {
        const IsotopeDistribution d = CalculateIsotopeDistribution(atoms, tables);
        EXPECT_TRUE(d.abundance.empty());
        EXPECT_EQ(d.maxAbundance, 0.0);
        EXPECT_EQ(d.relative(0), 0.0);
        EXPECT_FALSE(d.problem.empty());
        EXPECT_TRUE(AggregatedIsotopeDistribution(atoms, tables.isotopes).abundance.empty());
        EXPECT_TRUE(CalculateFineStructure(atoms, tables.isotopes, 1e-3).peaks.empty());
    }
    // Unknown symbols are listed in the order given, joined by ", ".
    EXPECT_EQ(CalculateIsotopeDistribution({{"C", 1}, {"Se", 1}, {"Xy", 2}}, tables).problem,
              "no isotope table knows Se, Xy");
    // Counts of one element given twice add up; a count of 0 is no element.
    const IsotopeDistribution twice = CalculateIsotopeDistribution({{"C", 1}, {"Xy", 0}, {"C", 1}}, tables);
    ASSERT_EQ(twice.abundance.size(), 3u);
    EXPECT_NEAR(twice.abundance[1], 0.021758, 1e-15);
}

TEST(IsotopeDistribution, MaximumIsTheGlobalOne) {
    // CH2Br2: peak 1 is below peak 0, peak 2 above it.
    const IsotopeDistribution d = CalculateIsotopeDistribution({{"C", 1}, {"H", 2}, {"Br", 2}}, shippedTables());
    // The maximum is at peak 2, not peak 0, so relative() must be scaled to the global maximum for
    // it to reach 100.
    EXPECT_EQ(d.maxPeak, 2);
    double highest = 0;
    for (size_t k = 0; k < d.abundance.size(); ++k) highest = std::max(highest, d.relative(k));
    EXPECT_DOUBLE_EQ(highest, 100.0);
    EXPECT_LT(d.peak(1), d.peak(0));
}

TEST(IsotopeDistribution, LightestMassesComeFromTheIsotopeTables) {
    // Selenium, iron and lithium: the element table's monoisotopic masses are their most abundant isotopes.
    struct Case {
        const char* symbol;
        double lightest;
        size_t span;
    };
    // span is the number of nominal peaks for one atom. lightest is checked against the lightest
    // isotope's mass from the isotope tables.
    for (const Case& c : {Case{"Se", 73.9224759, 9}, Case{"Fe", 53.9396090, 5}, Case{"Li", 6.0151229, 2},
                          Case{"S", 31.9720712, 5}}) {
        const IsotopeDistribution d = CalculateIsotopeDistribution({{c.symbol, 1}}, shippedTables());
        EXPECT_NEAR(d.lightestMass, c.lightest, 1e-6) << c.symbol;
        EXPECT_EQ(d.abundance.size(), c.span) << c.symbol;
    }
}

TEST(IsotopeDistribution, FastEqualsTheAtomByAtomConvolution) {
    // The fixed seed makes all 40 rounds repeat identically from run to run.
    std::mt19937 random(41);
    const char* symbols[] = {"C", "H", "N", "O", "S", "P", "Cl", "Br", "Se", "Fe", "Na", "K"};
    for (int round = 0; round < 40; ++round) {
        AtomCounts atoms;
        std::string label;
        for (const char* symbol : symbols) {
            // Every fourth round uses counts of 0 to 3, giving small patterns; the other rounds go
            // up to 400.
            const int count = std::uniform_int_distribution<int>(0, round % 4 == 0 ? 3 : 400)(random);
            // Carbon is always included when its count is positive. Other elements join about one
            // time in three, and short-circuiting skips that draw for C. The label spells out the
            // formula for failure messages.
            if (count > 0 && (std::string(symbol) == "C" || random() % 3 == 0)) {
                atoms.push_back({symbol, count});
                label += symbol + std::to_string(count);
            }
        }
        expectEqualsLiteral(atoms, label);
    }
    // Poly-Leu of 69.9 kDa needs more than 12,000 peaks.
    const long long n = 618;
    // n units of C6H11NO plus H2 and O once.
    const AtomCounts polyLeu{{"C", 6 * n}, {"H", 11 * n + 2}, {"N", n}, {"O", n + 1}};
    expectEqualsLiteral(polyLeu, "poly-Leu");
    const IsotopeDistribution d = CalculateIsotopeDistribution(polyLeu, shippedTables());
    EXPECT_NEAR(d.lightestMass, 69903.962, 0.001);
    EXPECT_GT(d.relative(81), 0.0);   // the last peak of the listed ones
}

// Mean and variance of the nominal shift add over the atoms: a check of a pattern too large for the literal loop.
TEST(IsotopeDistribution, LargeMoleculeKeepsItsMoments) {
    // Far too many atoms for the literal loop to finish quickly.
    const AtomCounts atoms{{"C", 6700}, {"H", 10400}, {"N", 1800}, {"O", 2000}, {"S", 50}};   // about 150 kDa
    const IsotopeDistribution d = CalculateIsotopeDistribution(atoms, shippedTables());
    double expectedMean = 0, expectedVariance = 0;
    for (const AtomCount& atom : atoms) {
        const ElementIsotopes& all = *shippedTables().isotopes.find(atom.symbol);
        double mean = 0, square = 0;
        for (const Isotope& i : all.isotopes) {
            // k is the nominal shift of each isotope above the lightest one. The per-atom variance
            // is the second moment minus the squared mean, which for two isotopes one apart with
            // upper abundance p gives p(1 - p). Atoms are independent, so mean and variance scale
            // with count.
            const double k = i.massNumber - all.isotopes.front().massNumber;
            mean += k * i.abundance;
            square += k * k * i.abundance;
        }
        expectedMean += static_cast<double>(atom.count) * mean;
        expectedVariance += static_cast<double>(atom.count) * (square - mean * mean);
    }
    double sum = 0, mean = 0, square = 0;
    for (size_t k = 0; k < d.abundance.size(); ++k) {
        sum += d.abundance[k];
        mean += static_cast<double>(k) * d.abundance[k];
        square += static_cast<double>(k * k) * d.abundance[k];
    }
    // The sum must stay within 1e-12 of 1 even though the tail is cut, so the dropped abundance is
    // below that.
    EXPECT_NEAR(sum, 1, 1e-12);
    EXPECT_NEAR(mean, expectedMean, 1e-8);
    EXPECT_NEAR(square - mean * mean, expectedVariance, 1e-6);
    EXPECT_LT(d.abundance.size(), 400u);   // the negligible tail is not carried
}

TEST(IsotopeDistribution, AggregatedIsTheFineStructureBinned) {
    const AtomCounts atoms{{"C", 60}, {"H", 95}, {"N", 17}, {"O", 19}, {"S", 2}, {"Se", 1}};
    const IsotopeDistribution aggregated = AggregatedIsotopeDistribution(atoms, shippedTables().isotopes);
    // A threshold of 1e-30 keeps practically every isotopologue, so binning it should rebuild the
    // whole aggregated pattern.
    const FineIsotopeStructure fine = CalculateFineStructure(atoms, shippedTables().isotopes, 1e-30);
    std::map<long long, std::pair<double, double>> bins;   // abundance, abundance x mass
    double total = 0;
    for (const Isotopologue& p : fine.peaks) {
        // Each isotopologue's offset from the lightest mass is rounded to the nearest integer,
        // giving its nominal shift.
        auto& bin = bins[std::llround(p.mass - fine.lightestMass)];
        bin.first += p.abundance;
        bin.second += p.abundance * p.mass;
        total += p.abundance;
    }
    EXPECT_NEAR(total, 1, 1e-12);
    EXPECT_NEAR(fine.lightestMass, aggregated.lightestMass, 1e-9);
    for (const auto& [k, bin] : bins) {
        EXPECT_NEAR(aggregated.peak(static_cast<size_t>(k)), bin.first, 1e-12 * aggregated.maxAbundance) << k;
        // Mean masses are compared only for bins whose abundance is above 1e-10.
        if (bin.first > 1e-10) {
            EXPECT_NEAR(aggregated.meanMass[static_cast<size_t>(k)], bin.second / bin.first, 1e-7) << k;
        }
    }
    // The nominal pattern of the shipped tables is the aggregated one's abundances.
    const IsotopeDistribution nominal = CalculateIsotopeDistribution(atoms, shippedTables());
    ASSERT_EQ(nominal.abundance.size(), aggregated.abundance.size());
    for (size_t k = 0; k < nominal.abundance.size(); ++k)
        EXPECT_NEAR(nominal.abundance[k], aggregated.abundance[k], 1e-14) << k;
    // Only the all-lightest isotopologue sits at shift 0, so its mean mass is the lightest mass.
    // Neighbouring bins differ by about one dalton.
    EXPECT_NEAR(aggregated.meanMass[0], aggregated.lightestMass, 1e-9);
    EXPECT_NEAR(aggregated.meanMass[1] - aggregated.meanMass[0], 1.0, 0.01);
}

TEST(IsotopeDistribution, FineStructureKeepsWhatReachesTheThreshold) {
    // Carbon alone: the binomial terms, counted directly.
    const long long n = 500;
    // The abundance of carbon's second isotope, giving binomial terms C(n, k)·p^k·(1 - p)^(n - k).
    const double p = shippedTables().isotopes.find("C")->isotopes[1].abundance;
    for (double threshold : {1e-2, 1e-6, 1e-12}) {
        std::vector<double> terms;
        // Computed in log space with lgamma, since C(500, k) alone would overflow a double. log1p
        // keeps log(1 - p) accurate for small p.
        for (long long k = 0; k <= n; ++k)
            terms.push_back(std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) +
                                     k * std::log(p) + (n - k) * std::log1p(-p)));
        const double top = *std::max_element(terms.begin(), terms.end());
        const auto expected = std::count_if(terms.begin(), terms.end(), [&](double t) { return t >= threshold * top; });
        const FineIsotopeStructure fine = CalculateFineStructure({{"C", n}}, shippedTables().isotopes, threshold);
        EXPECT_EQ(static_cast<long long>(fine.peaks.size()), expected) << threshold;
        EXPECT_NEAR(fine.maxAbundance, top, 1e-12);
        // The factor 1 - 1e-9 allows for rounding at the cut.
        for (const Isotopologue& peak : fine.peaks) EXPECT_GE(peak.abundance, threshold * top * (1 - 1e-9));
    }
    // Elements of many equally abundant isotopes: more isotopologues than memory should hold are refused.
    std::string flat;
    // Twelve isotopes per made-up symbol, each with abundance near 1/12.
    for (const char* symbol : {"Aa", "Bb", "Cc"})
        for (int k = 0; k < 12; ++k) flat += std::string(symbol) + " " + std::to_string(100 + k) + " " + std::to_string(100 + k) + ".0 0.0833333333333\n";
    const StableIsotopeTable many = ReadStableIsotopes(flat).table;
    // Six atoms over twelve isotopes give C(17, 6) = 12376 compositions per element, about 1.9e12
    // for all three together. The expected answer is no peaks plus a problem message.
    const FineIsotopeStructure refused = CalculateFineStructure({{"Aa", 6}, {"Bb", 6}, {"Cc", 6}}, many, 1e-3);
    EXPECT_TRUE(refused.peaks.empty());
    EXPECT_NE(refused.problem.find("isotopologues reach the threshold"), std::string::npos);
    // A threshold of 1 keeps the most abundant isotopologue alone.
    EXPECT_EQ(CalculateFineStructure({{"C", 10}, {"O", 3}}, shippedTables().isotopes, 1).peaks.size(), 1u);
}

TEST(IsotopeSession, ChemicalFormulaGrammar) {
    struct Case {
        const char* text;
        AtomCounts atoms;
        bool valid;
    };
    // Expected atoms keep the text's order and repeats, and C0 parses. Lowercase, spaces, empty
    // text and an oversized count must give no atoms and a problem.
    const Case cases[] = {
        {"CH2Br2", {{"C", 1}, {"H", 2}, {"Br", 2}}, true},
        {"C2988H4674N766O828S29", {{"C", 2988}, {"H", 4674}, {"N", 766}, {"O", 828}, {"S", 29}}, true},
        {"H2O1H1", {{"H", 2}, {"O", 1}, {"H", 1}}, true},   // repeated symbols add up in the pattern
        {"C0", {{"C", 0}}, true},
        {"c6", {}, false},
        {"C6 H12", {}, false},
        {"", {}, false},
        {"C9999999999999", {}, false},
    };
    for (const Case& c : cases) {
        std::string problem;
        const AtomCounts atoms = ParseChemicalFormula(c.text, problem);
        // A formula is valid exactly when no problem is reported.
        EXPECT_EQ(problem.empty(), c.valid) << c.text << ": " << problem;
        ASSERT_EQ(atoms.size(), c.atoms.size()) << c.text;
        for (size_t i = 0; i < atoms.size(); ++i) {
            EXPECT_EQ(atoms[i].symbol, c.atoms[i].symbol) << c.text;
            EXPECT_EQ(atoms[i].count, c.atoms[i].count) << c.text;
        }
    }
}

TEST(IsotopeSession, RowsOfEachKindKeepTheirThreshold) {
    const AtomCounts atoms{{"C", 60}, {"H", 100}, {"N", 16}, {"O", 20}, {"S", 1}};
    for (IsotopePatternKind kind : {IsotopePatternKind::Nominal, IsotopePatternKind::Aggregated, IsotopePatternKind::Fine}) {
        IsotopeRequest request;
        request.kind = kind;
        // relative is in percent, so a threshold of 1e-4 keeps rows at or above 1e-4 · 100 = 0.01.
        request.threshold = 1e-4;
        request.charge = 2;
        const IsotopeRows rows = CalculateIsotopeRows(atoms, shippedTables(), request);
        ASSERT_TRUE(rows.problem.empty());
        ASSERT_FALSE(rows.rows.empty());
        double highest = 0;
        for (size_t i = 0; i < rows.rows.size(); ++i) {
            const IsotopeRow& row = rows.rows[i];
            highest = std::max(highest, row.relative);
            EXPECT_GE(row.relative, 1e-2 * (1 - 1e-9));
            // m/z = (mass + z·protonMass)/z, with protonMass left at the request's default value.
            EXPECT_DOUBLE_EQ(row.mz, (row.mass + 2 * request.protonMass) / 2);
            if (i > 0) {
                // Rows must come in strictly increasing mass, whatever the kind.
                EXPECT_GT(row.mass, rows.rows[i - 1].mass);
            }
        }
        EXPECT_DOUBLE_EQ(highest, 100.0);
    }
}

TEST(IsotopeDistribution, IonMz) {
    // Charge 0 leaves the mass unchanged. A negative charge removes protons and divides by |z|,
    // giving (1000 - 2·p)/2 for z = -2.
    EXPECT_DOUBLE_EQ(IonMz(1000, 0, 1.00727647), 1000);
    EXPECT_DOUBLE_EQ(IonMz(1000, 2, 1.00727647), (1000 + 2 * 1.00727647) / 2);
    EXPECT_DOUBLE_EQ(IonMz(1000, -2, 1.00727647), (1000 - 2 * 1.00727647) / 2);
}

}  // namespace
}  // namespace korva
