#include "ms/fragment_spectrum.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korva {
namespace {

TEST(FragmentSpectrum, SticksAreTheTableValues) {
    const MassTable table = defaultMassTable();
    const IonTable ions = DefaultIonTable(table.elements);
    FragmentInput input;
    input.peptide = "SAMPLER";
    SetTerminalGroup(input.nTerminus, table.terminals.nTerminal[6]);   // acetyl: the sticks must move with it
    SetTerminalGroup(input.cTerminus, table.terminals.cTerminal[0]);
    const FragmentIons f = ComputeFragments(table, ions, input, kDefaultProtonMass);
    const std::vector<StickSeries> series = SimulatedSpectrum(f, ions, 2);
    ASSERT_EQ(series.size(), 5u);   // a, b (two shown N-terminal types) and x, y, z
    EXPECT_EQ(series[1].name, "b");
    EXPECT_EQ(series[3].name, "y\"");
    size_t checked = 0;
    for (const StickSeries& s : series)
        for (const Stick& stick : s.sticks) {
            const bool doubly = stick.label.ends_with("++");
            const int number = std::stoi(stick.label.substr(1));
            const int position = IsNTerminalSlot(s.slot) ? number : f.length() - number + 1;
            EXPECT_DOUBLE_EQ(stick.mz, f.mz(s.slot, position, doubly ? 2 : 1)) << stick.label;
            EXPECT_GT(stick.height, 0);
            ++checked;
        }
    EXPECT_EQ(checked, 2u * (6 + 6 + 6 + 6 + 6));
}

TEST(FragmentSpectrum, MeasuredPeaksAreScaledAndLabelledWithinTheTolerance) {
    std::vector<StickSeries> series(1);
    series[0].sticks = {{500.0, 1, "b4"}, {500.004, 1, "y4"}, {800.0, 1, "y6"}};
    const std::vector<double> mz = {500.0031, 800.01, 799.9995, 100};
    const std::vector<double> intensity = {50, 200, NAN, 0};
    const std::vector<MeasuredPeak> ppm = MatchMeasuredPeaks(mz, intensity, series, {Tolerance::Unit::Ppm, 10});
    EXPECT_EQ(ppm[0].label, "y4");   // the nearer of two within 10 ppm
    EXPECT_EQ(ppm[1].label, "");     // 12.5 ppm off
    EXPECT_EQ(ppm[2].label, "y6");
    EXPECT_EQ(ppm[3].label, "");
    EXPECT_DOUBLE_EQ(ppm[1].intensity, kMeasuredFullScale);
    EXPECT_DOUBLE_EQ(ppm[0].intensity, 2500);
    EXPECT_DOUBLE_EQ(ppm[2].intensity, 0);
    const std::vector<MeasuredPeak> da = MatchMeasuredPeaks(mz, intensity, series, {Tolerance::Unit::Da, 0.02});
    EXPECT_EQ(da[1].label, "y6");
}

}  // namespace
}  // namespace korva
