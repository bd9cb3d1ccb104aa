#include "seqio/pkl_reader.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

TEST(PklReader, SpectraStartAtThreeWordsAndEndAtAnEmptyLine) {
    const std::string text =
        "1021.52 45000 2\r\n"
        "262.151\t300\r\n"      // tabs separate words as blanks do
        "175.119 1200\r\n"
        "not a peak line at all\r\n"
        "\r\n"
        "500.0 10\r\n"          // two words outside a spectrum: no peak
        "800.25 999 ?\n"       // a charge that is no number: unknown
        "300 1\n"
        "  \n"
        "900 5 250\n"          // beyond 99: unknown
        "100 2";
    const auto spectra = ReadPklText(text);
    ASSERT_EQ(spectra.size(), 3u);
    EXPECT_EQ(spectra[0].precursorMz, 1021.52);
    EXPECT_EQ(spectra[0].precursorIntensity, 45000);
    EXPECT_EQ(spectra[0].charge, 2);
    ASSERT_EQ(spectra[0].peaks.size(), 2u);
    EXPECT_EQ(spectra[0].peaks[0], std::make_pair(175.119, 1200.0));   // sorted by m/z
    EXPECT_EQ(spectra[0].peaks[1], std::make_pair(262.151, 300.0));
    EXPECT_EQ(spectra[1].charge, 0);
    EXPECT_EQ(spectra[1].peaks.size(), 1u);
    EXPECT_EQ(spectra[2].charge, 0);
    EXPECT_EQ(spectra[2].peaks.size(), 1u);   // the last line without its end
}

TEST(PklReader, OtherWordCountsGiveNoSpectraAndNoPeaksAreDropped) {
    EXPECT_TRUE(ReadPklText("a b c d\n1 2\n1\n\n").empty());
    EXPECT_TRUE(ReadPklText("x 1 2\n100 1\n").empty());   // a precursor must be numbers
    std::string big = "1000 1 1\n";
    for (int i = 0; i < 2500; ++i) big += std::to_string(2500 - i) + " 1\n";
    const auto spectra = ReadPklText(big);
    ASSERT_EQ(spectra.size(), 1u);
    EXPECT_EQ(spectra[0].peaks.size(), 2500u);
    EXPECT_EQ(spectra[0].peaks.front().first, 1);
}

TEST(PklReader, WrittenTextReadsBack) {
    const std::vector<MsmsSpectrum> spectra = {{1021.52, 45000, 2, {{175.119, 1200}, {262.151, 300.5}}}, {800.25, 0, 0, {}}};
    const std::string text = PklText(spectra);
    EXPECT_EQ(text.substr(0, text.find('\n')), "1021.520000\t45000.0000\t2");
    const auto back = ReadPklText(text);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].peaks, spectra[0].peaks);
    EXPECT_EQ(back[1].charge, 0);
}

}  // namespace
}  // namespace korva
