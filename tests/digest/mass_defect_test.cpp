// The mass-defect study: the factor table and its edges, the bins up to a mass just under 4000, empty bins,
// unreadable lines, the line limit and the progress that can stop the reading.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "digest/mass_defect.h"

namespace korva {
namespace {

TEST(MassDefect, FactorTableAtItsEdges) {
    const struct {
        double mass;
        double factor;
    } cases[] = {
        {1999.5, 1.0004945}, {1999.4, 1.000495}, {2000, 1.000494}, {3000, 1.000494}, {3000.1, 1.000493},
        {3500, 1.000493},    {3500.1, 1.000492}, {649.4, 1.000526}, {699.6, 1.000524}, {550, 1.000541},
        {1450, 1.0005},      {1499.4, 1.0005}, {1499.5, 1.000499},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mass);
        EXPECT_DOUBLE_EQ(DefectFactorOf(c.mass), c.factor);
    }
}

TEST(MassDefect, MassJustUnderTheLimitHasItsBin) {
    EXPECT_EQ(DefectBinOf(3999.9), 80);
    EXPECT_EQ(DefectBinOf(524.4), 10);
    EXPECT_EQ(DefectBinOf(524.6), 11);
    DefectStudy study({});
    EXPECT_TRUE(study.add(3999.9));
    EXPECT_FALSE(study.add(4000));
    EXPECT_FALSE(study.add(450));
    EXPECT_TRUE(study.add(450.1));
    EXPECT_EQ(study.lastDrawnBin(), 80);
    EXPECT_EQ(study.firstDrawnBin(), 9);
    EXPECT_EQ(DefectBinOf(450.1), 9);
    ASSERT_EQ(study.bins()[80].count, 1);
    const double h = 3999.9 / 1.000492;
    EXPECT_DOUBLE_EQ(study.bins()[80].sumDeviation, std::round(h) - h);
    EXPECT_EQ(study.used(), 2);
}

TEST(MassDefect, EmptyBinIsAGapNotZero) {
    DefectOptions options;
    options.peptidesToRead = 100;
    DefectStudy study(options);
    study.add(1000.6);
    const DefectChartValues empty = DefectChartValuesOf(study, 30);
    EXPECT_TRUE(std::isnan(empty.mean));
    EXPECT_TRUE(std::isnan(empty.outside));
    EXPECT_EQ(empty.count, 0);
    EXPECT_EQ(empty.x, 1500);
    const DefectChartValues full = DefectChartValuesOf(study, 20);
    EXPECT_FALSE(std::isnan(full.mean));
    EXPECT_DOUBLE_EQ(full.count, 1.0 / 100 * 200);
}

TEST(MassDefect, InsideAndOutsideShares) {
    DefectOptions options;
    options.useAverage = true;
    options.factor = 1.0;
    DefectStudy study(options);
    study.add(1000.1);   // r = -0.1, 1e-4 of the mass: inside
    study.add(1000.3);   // r = -0.3: outside
    const DefectBin& bin = study.bins()[DefectBinOf(1000.1)];
    EXPECT_EQ(bin.inside, 1);
    EXPECT_EQ(bin.outside, 1);
    EXPECT_DOUBLE_EQ(bin.outsideShare(), 0.5);
    EXPECT_NEAR(bin.meanDeviation(), -0.2, 1e-9);
    EXPECT_EQ(study.summary(), "2 values\n1.0000000 mass defect\n-0.2000000 av. defect");
}

TEST(MassDefect, LinesThirdWordAndLimit) {
    EXPECT_EQ(DefectLineMass("P1\tx\t1234.5\tmore"), 1234.5);
    EXPECT_EQ(DefectLineMass("P1\tx\t1234.5\r"), 1234.5);
    EXPECT_FALSE(DefectLineMass("P1\tx\tabc"));
    EXPECT_FALSE(DefectLineMass("P1\t1234.5"));
    EXPECT_FALSE(DefectLineMass(""));

    DefectOptions options;
    options.low = 10;   // a mass read as 0 would count were unreadable lines not skipped
    options.peptidesToRead = 3;
    DefectStudy study(options);
    study.addText("a\tb\tnan-ish\na\tb\t1000\na\tb\t1200\na\tb\t1300\n");
    EXPECT_EQ(study.linesRead(), 3);
    EXPECT_EQ(study.used(), 2);
    EXPECT_TRUE(study.linesLeft());
    std::istringstream in("a\tb\t1000\na\tb\t1200\na\tb\t1300\n");
    DefectStudy streamed(options);
    streamed.addStream(in);
    EXPECT_EQ(streamed.used(), 3);
    EXPECT_FALSE(streamed.linesLeft());
}

TEST(MassDefect, ProgressEveryTenThousandLinesCanStop) {
    std::string text;
    for (int k = 0; k < 25000; ++k) text += "p\tx\t1500.5\n";
    DefectStudy study({});
    std::vector<int64_t> heard;
    EXPECT_FALSE(study.addText(text, [&](int64_t lines) {
        heard.push_back(lines);
        return lines < 20000;
    }));
    EXPECT_EQ(heard, (std::vector<int64_t>{10000, 20000}));
    EXPECT_EQ(study.used(), 20000);
}

}  // namespace
}  // namespace korva
