#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "ms/simulated_spectrum.h"

namespace korva {
namespace {

PeptideList listOf(const std::vector<std::pair<double, double>>& monoAndAverage) {
    PeptideList list;
    for (const auto& [mono, average] : monoAndAverage) {
        PeptideRecord peptide;
        peptide.mass[kMonoMass] = mono;
        peptide.mass[kAverageMass] = average;
        list.peptides.push_back(peptide);
    }
    return list;
}

std::vector<SpectrumPeak> sticks(const std::vector<std::pair<double, double>>& mzAndWidth) {
    std::vector<SpectrumPeak> peaks;
    for (const auto& [mz, width] : mzAndWidth) peaks.push_back({mz, 0, width, static_cast<int32_t>(peaks.size())});
    return peaks;
}

TEST(SimulatedSpectrum, TheoreticalSticksCarryTheHydrogenAtomOfTheChosenMassTypeSortedByMz) {
    const PeptideList list = listOf({{2000, 2001.5}, {1000, 1000.6}, {1000, 1000.7}});
    const auto mono = TheoreticalPeaks(list, {kMonoMass, 0.1});
    ASSERT_EQ(mono.size(), 3u);
    EXPECT_DOUBLE_EQ(mono[0].mz, 1000 + kHydrogenMono);
    EXPECT_EQ(mono[0].source, 1);   // equal m/z keep their list order
    EXPECT_EQ(mono[1].source, 2);
    EXPECT_DOUBLE_EQ(mono[2].mz, 2001.007825);
    EXPECT_DOUBLE_EQ(mono[2].width, 2001.007825 * 0.001);
    const auto average = TheoreticalPeaks(list, {kAverageMass, 0.05});
    EXPECT_DOUBLE_EQ(average[0].mz, 1000.6 + kHydrogenAverage);
    EXPECT_DOUBLE_EQ(average[0].width, (1000.6 + kHydrogenAverage) * 0.0005);
    EXPECT_EQ(TheoreticalHeight(0, 5000), 1250);
    EXPECT_EQ(TheoreticalHeight(100, 303), 50);
}

TEST(SimulatedSpectrum, EveryPeptideOfALongDigestGetsItsStick) {
    std::vector<std::pair<double, double>> masses;
    for (int i = 0; i < 450; ++i) masses.push_back({4000.0 - i, 4000.0 - i});
    const auto peaks = TheoreticalPeaks(listOf(masses), {});
    ASSERT_EQ(peaks.size(), 450u);
    EXPECT_EQ(peaks.front().source, 449);
}

TEST(SimulatedSpectrum, MeasuredIntensitiesAreScaledTowardsTenThousand) {
    struct Case { std::vector<double> intensities; std::vector<double> heights; };
    for (const Case& c : {Case{{50, 99.6, 3}, {50, 100, 3}},             // below 100: divisor 1
                          Case{{25000, 9000, 10}, {8333, 3000, 3}},     // divided by 3
                          Case{{9999.4, 1}, {9999, 1}},                 // 9999 / 10,000 + 1 = 1
                          Case{{4294967296.0 * 3, 1e9}, {9999, 776}}}) {  // past 32 bits
        auto list = std::make_unique<PeakList>();
        for (size_t i = 0; i < c.intensities.size(); ++i)
            list->entries[i] = {.mass = 2000.0 - static_cast<double>(i), .intensity = c.intensities[i], .on = 1};
        const auto peaks = MeasuredPeaks(*list);
        ASSERT_EQ(peaks.size(), c.heights.size());
        for (size_t i = 0; i < peaks.size(); ++i) {
            // Sorted by m/z: the last entry comes first.
            EXPECT_EQ(peaks[i].height, c.heights[c.heights.size() - 1 - i]) << c.intensities[0];
            EXPECT_EQ(peaks[i].source, static_cast<int32_t>(c.heights.size() - 1 - i));
        }
    }
    EXPECT_TRUE(MeasuredPeaks(*std::make_unique<PeakList>()).empty());
}

TEST(SimulatedSpectrum, TickStepsAndTexts) {
    struct Case { double span; int step; };
    for (const Case& c : {Case{4000, 50}, Case{2000, 20}, Case{1001, 20}, Case{1000, 10}, Case{501, 10}, Case{500, 5},
                          Case{251, 5}, Case{250, 1}, Case{0, 1}})
        EXPECT_EQ(SpectrumTickStep(c.span), c.step) << c.span;
    EXPECT_EQ(SpectrumMouseText(1234.56, 300.7, 200), "X=1234  Y=300");
    EXPECT_EQ(SpectrumMouseText(1234.56, 300.7, 199), "X=1234.6  Y=300");
    EXPECT_EQ(SpectrumCaption(), "Simulated peptide mass spectrum");
}

TEST(SimulatedSpectrum, MergePairsWithinTheWindowBothEndsIncluded) {
    const auto theoretical = sticks({{1000, 1}, {1100, 1}, {1200, 1}});
    const auto measured = sticks({{998.5, 0}, {999, 0}, {1101, 0}, {1300, 0}});
    const std::vector<MergeRow> rows = MergePeaks(measured, theoretical);
    EXPECT_EQ(rows, (std::vector<MergeRow>{{0, std::nullopt}, {1, 0}, {2, 1}, {std::nullopt, 2}, {3, std::nullopt}}));
    EXPECT_EQ(MatchSummary(rows, theoretical.size()), "2 of 3 theoretical peaks matched");
    const auto lines = MergeTableLines(rows, measured, theoretical);
    EXPECT_EQ(lines[0], "  Measured  Theoretical  Difference");
    EXPECT_EQ(lines[1], "  998.5000");
    EXPECT_EQ(lines[2], "  999.0000    1000.0000     -1.0000");
    EXPECT_EQ(lines[4], "              1200.0000");
    // Without a measured list every theoretical peak stands alone.
    EXPECT_EQ(MergePeaks({}, theoretical),
              (std::vector<MergeRow>{{std::nullopt, 0}, {std::nullopt, 1}, {std::nullopt, 2}}));
}

TEST(SimulatedSpectrum, MergeOfRandomListsKeepsEveryPeakOnceInOrder) {
    std::mt19937 random(56);
    std::uniform_real_distribution<double> mz(500, 700);
    for (int round = 0; round < 200; ++round) {
        std::vector<SpectrumPeak> measured(random() % 40), theoretical(random() % 40);
        for (auto& p : measured) p.mz = mz(random);
        for (auto& p : theoretical) {
            p.mz = mz(random);
            p.width = p.mz * 0.005;
        }
        for (auto* list : {&measured, &theoretical})
            std::sort(list->begin(), list->end(), [](auto& a, auto& b) { return a.mz < b.mz; });
        const auto rows = MergePeaks(measured, theoretical);
        size_t nextMeasured = 0, nextTheoretical = 0;
        for (const MergeRow& row : rows) {
            ASSERT_TRUE(row.measured || row.theoretical);
            if (row.measured) {
                ASSERT_EQ(*row.measured, nextMeasured++);
            }
            if (row.theoretical) {
                ASSERT_EQ(*row.theoretical, nextTheoretical++);
            }
            if (row.measured && row.theoretical) {
                const SpectrumPeak& t = theoretical[*row.theoretical];
                EXPECT_LE(std::abs(measured[*row.measured].mz - t.mz), t.width);
            }
        }
        EXPECT_EQ(nextMeasured, measured.size());
        EXPECT_EQ(nextTheoretical, theoretical.size());
    }
}

}  // namespace
}  // namespace korva
