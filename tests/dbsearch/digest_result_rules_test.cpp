#include "dbsearch/digest_result_rules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace korva {
namespace {

TEST(DigestResultFit, ExactLineIsRecovered) {
    // T = 1.0002 m - 3 on three masses
    std::vector<FitPoint> points;
    for (int64_t m : {1000000, 2000000, 3500000}) points.push_back({m, m + m / 5000 - 3});
    const LinearFit fit = FitMatches(points);
    ASSERT_FALSE(fit.skipped);
    EXPECT_NEAR(fit.slope, 1.0002, 1e-12);
    EXPECT_NEAR(fit.intercept, -3, 1e-6);
    EXPECT_EQ(fit.apply(2000000), 2000397);
}

TEST(DigestResultFit, NoLineThroughOneMassIsSkippedNotDividedByZero) {
    // one match; and one peptide matching two overlapping windows: the masses are equal, the targets are not
    for (const std::vector<FitPoint>& points :
         {std::vector<FitPoint>{}, std::vector<FitPoint>{{1500000, 1500300}},
          std::vector<FitPoint>{{1500000, 1499800}, {1500000, 1500300}}}) {
        const LinearFit fit = FitMatches(points);
        EXPECT_TRUE(fit.skipped);
        EXPECT_EQ(fit.slope, 1);
        EXPECT_EQ(fit.intercept, 0);
        EXPECT_EQ(fit.apply(1234567), 1234567);
    }
}

TEST(DigestResultFit, LargeRunsDoNotOverflow) {
    std::vector<FitPoint> points;
    for (int k = 0; k < 150; ++k) points.push_back({2000000000 - k * 1000, 2000000000 - k * 1000 + 7});
    const LinearFit fit = FitMatches(points);
    ASSERT_FALSE(fit.skipped);
    EXPECT_NEAR(fit.slope, 1, 1e-9);
    EXPECT_EQ(fit.apply(1999000000), 1999000007);
}

// The fit against Python's statistics.linear_regression (exact fractions) on random match sets.
TEST(DigestResultFit, AgreesWithPythonLinearRegression) {
    if (std::system("python3 -c 'import statistics; statistics.linear_regression' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 with statistics.linear_regression is not available";
    test::ScratchFolder folder;
    std::mt19937 random(29);
    std::vector<std::vector<FitPoint>> sets;
    std::ostringstream input;
    for (int s = 0; s < 200; ++s) {
        std::uniform_int_distribution<int> count(2, 150);
        std::uniform_int_distribution<int64_t> mass(500000, 4000000);
        std::normal_distribution<double> error(0, 200);
        std::vector<FitPoint> points;
        const int n = count(random);
        for (int k = 0; k < n; ++k) {
            const int64_t m = mass(random);
            points.push_back({m, m + static_cast<int64_t>(m * 0.0001 + error(random))});
        }
        for (const FitPoint& p : points) input << p.mass << ',' << p.target << ' ';
        input << '\n';
        sets.push_back(std::move(points));
    }
    const std::string in = folder.write("sets.txt", input.str());
    const std::string out = folder.file("fits.txt");
    const std::string script =
        "import statistics,sys\n"
        "for line in open(sys.argv[1]):\n"
        "    pts=[tuple(map(int,p.split(','))) for p in line.split()]\n"
        "    r=statistics.linear_regression([p[0] for p in pts],[p[1] for p in pts])\n"
        "    print(repr(r.slope), repr(r.intercept))\n";
    const std::string scriptPath = folder.write("fit.py", script);
    ASSERT_EQ(std::system(("python3 " + scriptPath + " " + in + " > " + out).c_str()), 0);
    std::ifstream fits(out);
    for (const auto& points : sets) {
        double slope = 0, intercept = 0;
        ASSERT_TRUE(fits >> slope >> intercept);
        const LinearFit fit = FitMatches(points);
        ASSERT_FALSE(fit.skipped);
        EXPECT_NEAR(fit.slope, slope, 1e-12 * std::abs(slope));
        EXPECT_NEAR(fit.intercept, intercept, 1e-6 * std::max(1.0, std::abs(intercept)));
        // what the optimisation uses: the calibrated value of a mass, to the mDa
        for (int64_t m : {600000, 2500000}) EXPECT_EQ(fit.apply(m), std::llround(m * slope + intercept));
    }
}

TEST(DigestResultRules, ExplainedMissedCleavages) {
    struct Case {
        const char* sequence;
        int runLength;
        int explained;
    };
    for (const Case& c : {
             Case{"AAKEGGKGGR", 3, 1},   // inner K before E: a run of 3 weighs as 2
             Case{"AAKEGGKGGR", 1, 0},   // single peptides explain nothing
             Case{"GEKAGR", 2, 1},       // inner K after E
             Case{"AAKPEGR", 2, 0},      // K before P is no site at all
             Case{"KAGGGKR", 2, 2},      // start K and second-to-last K
             Case{"RPGGKR", 2, 1},       // start R before P does not count; second-to-last K does
             Case{"KAR", 2, 1},          // three residues: the start rule only
             Case{"AGDKDAGR", 2, 1},     // one inner site with acidic neighbours on both sides counts once
             Case{"", 2, 0},
         }) {
        EXPECT_EQ(ExplainedMissedCleavages(c.sequence, c.runLength), c.explained) << c.sequence;
    }
}

TEST(DigestResultRules, RunResidueRange) {
    const std::vector<int32_t> sites = {3, 7, 10};   // AAK EGGK GGR
    EXPECT_EQ(RunResidueRange(sites, 1, 1), (std::pair{1, 3}));
    EXPECT_EQ(RunResidueRange(sites, 2, 2), (std::pair{4, 10}));
    EXPECT_EQ(RunResidueRange(sites, 1, 3), (std::pair{1, 10}));
    EXPECT_FALSE(RunResidueRange(sites, 2, 3));
    EXPECT_FALSE(RunResidueRange(sites, 0, 1));
    EXPECT_FALSE(RunResidueRange({}, 1, 1));
}

TEST(DigestResultRules, CoverageOfProteinWithoutMassIsZero) {
    EXPECT_EQ(CoveragePercent(12345, 0), 0);
    EXPECT_EQ(CoveragePercent(12345, -5), 0);
    EXPECT_EQ(CoveragePercent(25000000, 50000000), 50);
    EXPECT_EQ(CoveragePercent(1005, 2000), 50);   // 50.25
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

TEST(DigestResultRules, CandidateSlotsFollowTheSearchOrder) {
    const std::vector<std::array<int32_t, 2>> peptides = {{1000, 999}, {2000, 1998}, {3000, 2997}};
    const auto slots = FormRunCandidates(peptides, 2, 18);
    ASSERT_EQ(slots.size(), 9u);
    // slot c is the run of length c div n + 1 from peptide c mod n + 1; runs past the end stay empty
    EXPECT_EQ(slots[1].average, 2000);
    EXPECT_EQ(slots[3].average, 2982);   // peptides 1 and 2 less one water
    EXPECT_EQ(slots[3].mono, 2979);
    EXPECT_EQ(slots[4].startPeptide, 2);
    EXPECT_EQ(slots[4].runLength, 2);
    EXPECT_EQ(slots[5].average, 0);
    EXPECT_EQ(slots[6].average, 5964);
    EXPECT_EQ(slots[6].runLength, 3);
    EXPECT_EQ(slots[7].runLength, 0);
    // a long protein stops at the slot capacity
    const std::vector<std::array<int32_t, 2>> many(3000, {500, 500});
    EXPECT_EQ(FormRunCandidates(many, 3, 18).size(), static_cast<size_t>(kMaxCandidateSlots));
    EXPECT_TRUE(FormRunCandidates({}, 3, 18).empty());
}

TEST(DigestResultRules, Da2ProteinRecordIsCheckedAgainstTheFile) {
    test::ScratchFolder folder;
    auto ints = [](std::vector<int32_t> v) {
        std::string bytes;
        for (int32_t x : v)
            for (int k = 0; k < 4; ++k) bytes += static_cast<char>((static_cast<uint32_t>(x) >> (8 * k)) & 0xff);
        return bytes;
    };
    const std::string path = folder.write("T.DA2", ints({1, 5000, 1000, 999, 2, 9000, 1500, 1499, 2500, 2498, 7, 1}));
    std::string error;
    const auto second = ReadDa2ProteinAt(path, 4, &error);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(second->proteinMass, 9000);
    ASSERT_EQ(second->peptides.size(), 2u);
    EXPECT_EQ(second->peptides[1][1], 2498);
    for (int64_t bad : {-1, 10, 11, 12, 100}) EXPECT_FALSE(ReadDa2ProteinAt(path, bad, &error)) << bad;
}

}  // namespace
}  // namespace korva
