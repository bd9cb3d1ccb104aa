#include "ms/msms_viewer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../seqio/spectrum_fixtures.h"

namespace korva {
namespace {

constexpr double p = kDefaultProtonMass;

MsmsSpectrum spectrumOf(std::vector<std::pair<double, double>> peaks, double precursor = 500, int charge = 2) {
    return {precursor, 1000, charge, std::move(peaks)};
}

TEST(MsmsViewer, CaptionStatusAndListLine) {
    EXPECT_EQ(SpectrumCaption(spectrumOf({}, 500.25, 2), p), "Ms/ms fragmentation -  500.250 [ 999.493]");
    EXPECT_EQ(SpectrumCaption(spectrumOf({}, 500.25, 0), p), "Ms/ms fragmentation -  500.250 [?]");
    EXPECT_FALSE(SpectrumMhPlus(500, 100, p));
    EXPECT_EQ(*SpectrumMhPlus(500, 1, p), 500);
    EXPECT_EQ(SpectrumStatus(3, 12, 140), "Spectrum 3 of 12 [140]");
    EXPECT_EQ(SpectrumListLine(7, {.precursorMz = 1021.5234, .precursorIntensity = 45000.4}), "  7 1021.52 45000");
}

TEST(MsmsViewer, YScaleLeavesOutThePrecursorAndHonoursRangeAndDoubling) {
    // Precursor 500 (2+), MH+ 998.99: both peaks there are left out of the scale.
    const MsmsSpectrum s = spectrumOf({{200, 10}, {300, 40}, {500.01, 900}, {998.993, 800}, {1200, 60}});
    const MsmsTolerance ppm{50, true};
    EXPECT_NEAR(SpectrumYMaximum(s, 0, 2000, ppm, p, true, false), 66, 1e-9);
    EXPECT_NEAR(SpectrumYMaximum(s, 0, 1000, ppm, p, true, false), 44, 1e-9);
    EXPECT_NEAR(SpectrumYMaximum(s, 0, 1000, ppm, p, true, true), 22, 1e-9);
    EXPECT_NEAR(SpectrumYMaximum(s, 0, 1000, ppm, p, false, false), 990, 1e-9);
    EXPECT_NEAR(SpectrumYMaximum(s, 400, 450, ppm, p, true, false), 0.1, 1e-12);
}

TEST(MsmsViewer, LabelsReachThePercentageOfTheAxis) {
    const MsmsSpectrum s = spectrumOf({{200.123, 10}, {300.5, 98}, {400, 100}});
    const auto labels = SpectrumLabels(s, 100, 99, std::nullopt);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "400.00");
    EXPECT_EQ(SpectrumLabels(s, 100, 5, std::nullopt).size(), 3u);
    const auto differences = SpectrumLabels(s, 100, 50, 300.5);
    ASSERT_EQ(differences.size(), 2u);
    EXPECT_EQ(differences[0].text, "0.000");
    EXPECT_EQ(differences[1].text, "99.500");
}

TEST(MsmsViewer, ToleranceUnitSwitching) {
    const struct {
        bool toDa;
        double from;
        double to;
        const char* text;
    } cases[] = {
        {true, 50, 0.05, "0.05"}, {true, 8, 0.5, "0.5"},
        {false, 0.5, 500, "500"}, {false, 2, 50, "50"}, {false, 0.02, 20, " 20"},
    };
    for (const auto& c : cases) {
        std::string text;
        const MsmsTolerance t = c.toDa ? ToleranceInDa(c.from, text) : ToleranceInPpm(c.from, text);
        EXPECT_EQ(t.ppm, !c.toDa);
        EXPECT_NEAR(t.value, c.to, 1e-12) << c.from;
        EXPECT_EQ(text, c.text) << c.from;
    }
    EXPECT_NEAR((MsmsTolerance{50, true}.at(1000)), 0.05, 1e-12);
    EXPECT_EQ((MsmsTolerance{0.3, false}.at(1000)), 0.3);
}

TEST(MsmsViewer, ResidueStepsMatchABruteForcePairScan) {
    const MassTable table = defaultMassTable();
    const std::vector<StepResidue> residues = StepResidues(table);
    ASSERT_EQ(residues.size(), 20u);
    // A y ladder of PEPTIDEKWG with noise peaks between.
    std::vector<std::pair<double, double>> peaks;
    double m = 19.0178 + p;
    for (char c : std::string("GWKEDITPEP")) {
        m += table.entryFor(c).mass[kMonoMass];
        peaks.push_back({m, 100});
        peaks.push_back({m + 33.3, 5});
    }
    std::sort(peaks.begin(), peaks.end());
    const MsmsSpectrum s = spectrumOf(peaks);
    for (const MsmsTolerance tolerance : {MsmsTolerance{50, true}, MsmsTolerance{0.5, false}}) {
        for (size_t i = 0; i < peaks.size(); ++i) {
            size_t expected = 0;
            for (size_t j = 0; j < peaks.size(); ++j) {
                const double d = std::abs(peaks[j].first - peaks[i].first);
                if (j == i || d <= kLowestStep || d >= kHighestStep) continue;
                for (const StepResidue& r : residues)
                    if (std::abs(d - r.mass) <= tolerance.at((peaks[i].first + peaks[j].first) / 2)) ++expected;
            }
            const auto steps = FindResidueSteps(s, i, tolerance, residues);
            EXPECT_EQ(steps.size(), expected) << i;
            for (size_t k = 0; k < steps.size(); ++k) EXPECT_EQ(steps[k].row, static_cast<int>(k));
        }
    }
    // The W step above the G peak: its letter and error.
    const size_t g = 1;   // after the precursor-like first peak? find it instead
    (void)g;
    const auto at = std::find_if(peaks.begin(), peaks.end(), [&](const auto& q) { return q.second == 100; });
    const auto steps = FindResidueSteps(s, static_cast<size_t>(at - peaks.begin()), {50, true}, residues);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps[0].letter, 'W');
    EXPECT_EQ(steps[0].ppm, 0);
    EXPECT_EQ(ResidueStepsText(steps).substr(0, 6), "\"W\" 0 ");
}

TEST(MsmsViewer, LaddersFollowTheIonDefinitions) {
    const MassTable table = defaultMassTable();
    const IonTable ions = DefaultIonTable(table.elements);
    const IonLadders l = ComputeIonLadders("PEPTIDE", table, ions, p, kMonoMass);
    // PEPTIDE: M 799.359964; b2 227.1026, y1 148.0604 (y at k = 6 holds the last residue).
    EXPECT_NEAR(l.peptideMass, 799.359964, 1e-5);
    EXPECT_NEAR(l.values[1][1], 227.102633 + 0.000549, 1e-5);
    EXPECT_NEAR(l.values[4][5], 148.060435, 1e-5);
    EXPECT_NEAR(l.values[4][6], 19.017841 + 0.000, 1e-3);
    EXPECT_NEAR(l.values[0][0], l.values[1][0] - 27.994915, 1e-6);   // a = b - CO
    EXPECT_EQ(l.from(1, 1), 0);
    EXPECT_EQ(l.from(4, 1), l.peptideMass);
    EXPECT_EQ(l.from(4, 3), l.values[4][1]);
    EXPECT_EQ(LadderPeptide(table, "pep tide1"), "PEPTIDE");
}

TEST(MsmsViewer, MatchedCellsNeedAPeakStrictlyInsideTheTolerance) {
    const MsmsSpectrum s = spectrumOf({{100, 1}, {200.0101, 1}, {300, 1}});
    const MsmsTolerance da{0.01, false};
    EXPECT_TRUE(IonValueMatched(s, 100.005, da));
    EXPECT_FALSE(IonValueMatched(s, 200, da));   // 0.0101 away
    EXPECT_FALSE(IonValueMatched(s, 250, da));
    EXPECT_TRUE(IonValueMatched(s, 300, {50, true}));
    EXPECT_FALSE(IonValueMatched(spectrumOf({}), 300, da));
    EXPECT_EQ(PeakNear(s, 199.9, 0.2), 1u);
}

TEST(MsmsSpectrumFile, SpectrumFilesListEverySpectrumAndReadOneAtATime) {
    std::vector<test::FixtureSpectrum> fixtures;
    for (int i = 1; i <= 3; ++i)
        fixtures.push_back({.scan = 10 * i, .msLevel = 2, .precursorMz = 400.0 + i, .charge = i, .rtSeconds = 60.0 * i,
                            .mz = {300, 100, 200}, .intensity = {3, 1, 2}});
    for (const auto& [bytes, format] : {std::pair{test::mgf(fixtures), SpectrumFormat::Mgf},
                                        std::pair{test::mzml(fixtures), SpectrumFormat::MzMl}}) {
        MsmsSpectrumFile file;
        ASSERT_TRUE(file.openSpectrumBytes(bytes, format)) << file.error();
        ASSERT_EQ(file.count(), 3u);
        EXPECT_EQ(file.list()[1].scan, 20);
        EXPECT_EQ(file.list()[2].charge, 3);
        const auto s = file.spectrum(2);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->precursorMz, 402);
        ASSERT_EQ(s->peaks.size(), 3u);
        EXPECT_EQ(s->peaks[0], std::make_pair(100.0, 1.0));
        EXPECT_FALSE(file.spectrum(4));
    }
    MsmsSpectrumFile pkl;
    pkl.openPklText("500 10 2\n100 1\n\n600 20 3\n");
    EXPECT_EQ(pkl.count(), 2u);
    EXPECT_EQ(pkl.spectrum(2)->charge, 3);
}

}  // namespace
}  // namespace korva
