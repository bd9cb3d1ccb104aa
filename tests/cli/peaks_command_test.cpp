#include <gtest/gtest.h>

#include "seqio/peak_list.h"
#include "tests/cli/cli_test_support.h"
#include "tests/seqio/spectrum_fixtures.h"

namespace korva::cli {
namespace {

class PeaksCommandTest : public CommandLineTest {
protected:
    PeaksCommandTest() : CommandLineTest("peaks") {}
};

TEST_F(PeaksCommandTest, ListsDetectsAndChoosesSpectra) {
    const std::string plain = folder.write("plain.txt", "1000.5\n2000.25\n");
    const std::string mgf = folder.write("three.mgf", test::mgf(test::threeSpectra()));
    const std::string mzml = folder.write("three.mzML", test::mzml(test::threeSpectra()));

    Result r = run({plain});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "number\tmass\tintensity\ton\n1\t1000.5000\t0.0000\t1\n2\t2000.2500\t0.0000\t1\n");

    r = run({"--detect", plain, mzml, folder.file("none")});
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(rowsOf(r.out)[2], (std::vector<std::string>{mzml, "10", "13", "mzML"}));
    EXPECT_EQ(rowsOf(r.out)[3][3], "missing");

    // A file of several spectra and no choice: a usage error naming the count.
    r = run({mgf});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("holds 3 spectra"), std::string::npos);

    r = run({"--spectra", mzml});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(rowsOf(r.out)[0], (std::vector<std::string>{"number", "scan", "ms_level", "precursor_mz", "charge", "rt", "peaks"}));
    EXPECT_EQ(rowsOf(r.out)[2], (std::vector<std::string>{"2", "102", "2", "500.987654", "2", "61.250", "4"}));

    for (const std::string& file : {mgf, mzml}) {
        r = run({"--scan", "105", file});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "number\tmass\tintensity\ton\n1\t147.1128\t99.5000\t1\n2\t175.1190\t1234.5000\t1\n");
        EXPECT_EQ(run({"--spectrum", "3", file}).out, r.out);
    }
    r = run({"--spectrum", "9", mzml});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("No spectrum 9"), std::string::npos);
    EXPECT_EQ(run({"--spectrum", "0", mzml}).code, 2);
    EXPECT_EQ(run({"--spectrum", "1", plain}).code, 2);

    // Plain lists carry no intensities.
    r = run({"--with-intensities", plain});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Incorrect file type"), std::string::npos);
}

TEST_F(PeaksCommandTest, ScreensAndWritesPeptideLists) {
    const std::string list = folder.write("list.txt", "1000\n1022\n1500\n");
    auto background = std::make_unique<PeakList>();
    (*background)[0].mass = 1500.4;
    ASSERT_TRUE(WritePeptideList(folder.file("back.pep"), *background, 0.1));
    const std::string adducts = folder.write("adducts.mod",
                                             "MODIFICATION V.3.01\r\nWater\r\n-18 -18\r\nACDEFGHIKLMNPQRSTVWY\r\n0\r\n"
                                             "Sodium\r\n22 22\r\nACDEFGHIKLMNPQRSTVWY\r\n0\r\n");
    Result r = run({list, "--background", folder.file("back.pep"), "--adducts", adducts, "--tolerance", "0.1",
                    "--out", folder.file("kept")});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 4u) << r.out;
    EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "1000.0000", "0.0000", "1", ""}));
    EXPECT_EQ(rows[2][3], "0");
    EXPECT_EQ(rows[2][4].substr(0, 6), "adduct");
    EXPECT_EQ(rows[3][4], "background 1500.4000");
    // The peptide list keeps what stayed enabled.
    r = run({folder.file("kept.PEP")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "number\tmass\tintensity\ton\n1\t1000.0000\t0.0000\t1\n");

    r = run({"--clipboard"}, "Peak Table\nName Mass\n1000.5 a\n2000.5 b\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(rowsOf(r.out).size(), 3u);
    EXPECT_EQ(run({"--clipboard"}, "").code, 1);
}

}  // namespace
}  // namespace korva::cli
