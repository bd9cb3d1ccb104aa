// The search over several proteins: grouping into unique and common hits (by the hits' own residues and by
// proteins, not hits), the letters, the page and copy texts in both units and the chart's fit.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ms/multi_mass_search.h"

namespace korva {
namespace {

// A hit of `peptide` at `first` for measured mass number `entry`.
MultiHit hit(int entry, double measured, int first, std::string peptide, double difference = 0.01) {
    MultiHit h;
    h.entry = entry;
    h.measured = measured;
    h.difference = difference;
    h.found = measured + difference;
    h.first = first;
    h.last = first + static_cast<int>(peptide.size()) - 1;
    h.peptide = std::move(peptide);
    return h;
}

MultiProtein protein(int position, std::vector<MultiHit> hits) {
    return {ProteinLetter(position), "P" + std::to_string(position), std::move(hits)};
}

std::set<std::string> uniqueOf(const MultiSearchResult& r) {
    std::set<std::string> s;
    for (const MultiHitRef& u : r.unique) s.insert(r.proteins[u.protein].letter + ":" + r.proteins[u.protein].hits[u.hit].peptide);
    return s;
}

TEST(MultiMassSearch, Letters) {
    EXPECT_EQ(ProteinLetter(0), "A");
    EXPECT_EQ(ProteinLetter(25), "Z");
    EXPECT_EQ(ProteinLetter(26), "AA");
    EXPECT_EQ(ProteinLetter(27), "AB");
    EXPECT_EQ(ProteinLetter(26 + 26 * 26), "AAA");
}

TEST(MultiMassSearch, Classification) {
    struct Case {
        const char* what;
        std::vector<MultiProtein> proteins;
        std::set<std::string> unique;
        size_t common;
    };
    const std::vector<Case> cases = {
        {"one protein: every hit unique", {protein(0, {hit(0, 500, 1, "GKAK"), hit(1, 800, 3, "AKLLR")})},
         {"A:GKAK", "A:AKLLR"}, 0},
        {"one sequence twice: every hit common",
         {protein(0, {hit(0, 500, 1, "GKAK")}), protein(1, {hit(0, 500, 1, "GKAK")})}, {}, 2},
        // The same short peptide with different neighbours in two proteins is common.
        {"short hit", {protein(0, {hit(0, 300, 4, "GKA")}), protein(1, {hit(0, 300, 9, "GKA")})}, {}, 2},
        // A hit at the sequence end is compared on its own residues.
        {"at the end", {protein(0, {hit(0, 300, 1, "WK")}), protein(1, {hit(0, 300, 7, "WK")})}, {}, 2},
        // A repeat inside one protein is explained by that protein alone.
        {"repeat", {protein(0, {hit(0, 300, 1, "GKA"), hit(0, 300, 10, "GKA")}), protein(1, {})},
         {"A:GKA"}, 0},
        // The same residues for a different measured mass do not group.
        {"other mass", {protein(0, {hit(0, 300, 1, "GKA")}), protein(1, {hit(1, 310, 1, "GKA")})},
         {"A:GKA", "B:GKA"}, 0},
        // Five shared leading residues group, as they always have.
        {"first five", {protein(0, {hit(0, 900, 1, "ACDEFGH")}), protein(1, {hit(0, 900, 1, "ACDEFHG")})}, {}, 2},
    };
    for (const Case& c : cases) {
        const MultiSearchResult r = ClassifyMultiSearch({300, 310}, c.proteins);
        EXPECT_EQ(uniqueOf(r), c.unique) << c.what;
        EXPECT_EQ(r.common.size(), c.common) << c.what;
        for (const MultiProtein& p : r.proteins)
            for (const MultiHit& h : p.hits) EXPECT_TRUE(h.used) << c.what;
    }
    // A repeat: both hits listed under the one letter, one chart point.
    const MultiSearchResult repeat = ClassifyMultiSearch({300}, cases[4].proteins);
    EXPECT_EQ(repeat.unique.size(), 2u);
    EXPECT_EQ(repeat.points.size(), 1u);
    const MultiSearchResult twice = ClassifyMultiSearch({500}, cases[1].proteins);
    EXPECT_EQ(MultiCommonPage(twice, MultiUnit::Ppm),
              std::string(kMultiHitHeading) + "\n[A]   500.000 /  500.010    20             1-  4  GKAK\n"
                                              "[B]   500.000 /  500.010    20             1-  4  GKAK\n");
    ASSERT_EQ(twice.points.size(), 1u);
    EXPECT_TRUE(twice.points[0].common);
    EXPECT_EQ(twice.points[0].label, " 500.00    2 [2]");
}

TEST(MultiMassSearch, TwentySevenProteinsKeepApartInTheCommonPage) {
    std::vector<MultiProtein> proteins;
    for (int i = 0; i < 27; ++i) proteins.push_back(protein(i, {hit(0, 500, 1, "GKAK")}));
    const MultiSearchResult r = ClassifyMultiSearch({500}, proteins);
    EXPECT_EQ(r.common.size(), 27u);
    EXPECT_NE(MultiCommonPage(r, MultiUnit::Da).find("\n[AA]   500.000"), std::string::npos);
    EXPECT_EQ(r.points[0].label, " 500.00    2 [27]");
}

// Random families (a protein and copies mutated at a few residues) against a count over every pair of hits.
TEST(MultiMassSearch, RandomFamiliesAgreeWithABruteForceCount) {
    std::mt19937 random(57);
    const std::string alphabet = "ACDEFGHIKLMNPQRSTVWY";
    for (int round = 0; round < 20; ++round) {
        std::vector<MultiProtein> proteins;
        std::string base;
        for (int i = 0; i < 40; ++i) base += alphabet[random() % 4];   // few letters: many shared stretches
        for (int p = 0; p < 5; ++p) {
            std::string s = base;
            for (int k = 0; k < 3; ++k) s[random() % s.size()] = alphabet[random() % 4];
            MultiProtein protein{ProteinLetter(p), "F" + std::to_string(p), {}};
            for (int h = 0; h < 15; ++h) {
                const int first = 1 + random() % 35, length = 1 + random() % 6;
                const int entry = random() % 3;
                protein.hits.push_back(hit(entry, 400 + entry, first, s.substr(first - 1, length)));
            }
            proteins.push_back(std::move(protein));
        }
        const MultiSearchResult r = ClassifyMultiSearch({400, 401, 402}, proteins);
        const auto classes = MultiHitClasses(r);
        for (size_t p = 0; p < proteins.size(); ++p)
            for (size_t h = 0; h < proteins[p].hits.size(); ++h) {
                const MultiHit& a = proteins[p].hits[h];
                std::set<size_t> sharing;
                for (size_t q = 0; q < proteins.size(); ++q)
                    for (const MultiHit& b : proteins[q].hits)
                        if (b.entry == a.entry && b.peptide.substr(0, 5) == a.peptide.substr(0, 5)) sharing.insert(q);
                EXPECT_EQ(classes[p][h].common, sharing.size() > 1);
                EXPECT_EQ(classes[p][h].proteins, static_cast<int>(sharing.size()));
            }
        EXPECT_EQ(r.unique.size() + r.common.size(), 75u);
    }
}

TEST(MultiMassSearch, HitLinesInBothUnits) {
    MultiHit h = hit(0, 1234.5678, 12, "LLKAGR", -0.0123);
    h.modificationName = "Phosphorylation";
    EXPECT_EQ(MultiHitLine(h, MultiUnit::Ppm), " 1234.568 / 1234.555   -10  Phospho   12- 17  LLKAGR");
    EXPECT_EQ(MultiHitLine(h, MultiUnit::Da), " 1234.568 / 1234.555 -0.012 Phospho   12- 17  LLKAGR");
    // No measured mass: no ppm either.
    const MultiHit zero = hit(0, 0, 1, "GK", 0.5);
    EXPECT_EQ(MultiHitLine(zero, MultiUnit::Ppm), "    0.000 /    0.500   999             1-  2  GK");
}

TEST(MultiMassSearch, PagesCopiesAndReport) {
    const MultiSearchResult r = ClassifyMultiSearch(
        {500, 600, 700, 800, 900, 1000},
        {protein(0, {hit(0, 500, 1, "GKAK")}), protein(1, {hit(0, 500, 1, "GKAK"), hit(1, 600, 5, "LLR")})});
    const std::string info = MultiInfoPage(r);
    EXPECT_EQ(info, "Input mass values [6]:\n     500.000     600.000     700.000     800.000     900.000\n"
                    "    1000.000\nProteins:\nA P0\nB P1\n");
    EXPECT_EQ(MultiTotalPage(r, MultiUnit::Da),
              std::string(kMultiHitHeading) + "\n> P0\n  500.000 /  500.010  0.010            1-  4  GKAK\n> P1\n"
                                              "  500.000 /  500.010  0.010            1-  4  GKAK\n"
                                              "  600.000 /  600.010  0.010            5-  7  LLR\n");
    EXPECT_EQ(MultiIndividualPage(r, 1, MultiUnit::Da).find("GKAK") != std::string::npos, true);
    EXPECT_EQ(MultiCopyPage(r, MultiPage::Unique, 0, MultiUnit::Ppm),
              "Unique hits:\n" + std::string(kMultiHitHeading) + "\n  600.000 /  600.010    17             5-  7  LLR\n");
    const std::string all = MultiCopyAll(r, MultiUnit::Ppm);
    size_t at = 0;
    for (const char* heading : {"Search information:\n", "Complete list:\n", "Unique hits:\n", "Common hits:\n"}) {
        const size_t next = all.find(heading, at);
        ASSERT_NE(next, std::string::npos) << heading;
        at = next;
    }
    EXPECT_EQ(all.find('\r'), std::string::npos);
    const std::string report = MultiReportText(r, {.info = false, .total = false, .uniqueCommon = true, .comment = "x"},
                                               MultiUnit::Ppm);
    EXPECT_EQ(report.rfind("Multi mass search report\nComment: x\n\nUnique hit list:\n", 0), 0u);
    EXPECT_EQ(report.find("Complete hit list:"), std::string::npos);
    EXPECT_EQ(report.find("Protein/search information:"), std::string::npos);
}

TEST(MultiMassSearch, ChartPointsAndTheFit) {
    // y = difference / mass x 100,000; two masses on a line give it back.
    const MultiSearchResult r = ClassifyMultiSearch(
        {1000, 2000}, {protein(0, {hit(0, 1000, 1, "AAA", 0.01), hit(1, 2000, 5, "CCC", 0.04)})});
    ASSERT_EQ(r.points.size(), 2u);
    EXPECT_DOUBLE_EQ(r.points[0].y, 1.0);
    EXPECT_DOUBLE_EQ(r.points[1].y, 2.0);
    EXPECT_EQ(r.points[1].label, "2000.00    2");
    ASSERT_TRUE(r.hasFit);
    EXPECT_NEAR(r.fit.slope, 0.001, 1e-12);
    EXPECT_NEAR(r.fit.intercept, 0.0, 1e-9);
    // Random points, each its own protein's unique hit, against Python's statistics.linear_regression.
    const double xs[] = {1293.471, 3868.033, 942.158, 2966.859, 798.148, 1366.043, 3996.95, 1232.892, 2746.54};
    const double ys[] = {-12.26, -14.06, -1.505, -92.331, 99.156, -123.13, -79.745, -144.003, -69.97};
    std::vector<MultiProtein> random;
    std::vector<double> masses;
    for (int i = 0; i < 9; ++i) {
        masses.push_back(xs[i]);
        random.push_back(protein(i, {hit(i, xs[i], 1, "AAAA", ys[i] * xs[i] / 100000.0)}));
    }
    const MultiSearchResult fitted = ClassifyMultiSearch(masses, random);
    ASSERT_TRUE(fitted.hasFit);
    EXPECT_NEAR(fitted.fit.slope, -0.01465760738037451, 1e-12);
    EXPECT_NEAR(fitted.fit.intercept, -17.36214742228127, 1e-9);
    // One mass, or none: no line.
    for (const std::vector<double>& masses : {std::vector<double>{1000}, std::vector<double>{}}) {
        std::vector<MultiProtein> ps = {protein(0, {})};
        if (!masses.empty()) ps[0].hits = {hit(0, 1000, 1, "AAA"), hit(0, 1000, 7, "WWW")};
        const MultiSearchResult none = ClassifyMultiSearch(masses, ps);
        EXPECT_FALSE(none.hasFit);
        EXPECT_EQ(MultiFitText(none).rfind("no fit", 0), 0u);
    }
}

}  // namespace
}  // namespace korva
