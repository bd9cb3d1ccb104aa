#include "seqio/spectrum_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/message_sink.h"
#include "seqio/peak_file.h"
#include "tests/seqio/spectrum_fixtures.h"
#include "tests/test_support.h"

namespace korva {
namespace {

using test::FixtureSpectrum;

std::string gzipFile(const test::ScratchFolder& folder, const std::string& name, const std::string& bytes) {
    const std::string path = folder.file(name);
    gzFile out = gzopen(path.c_str(), "wb");
    gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(out);
    return path;
}

// Exact where the file holds 64-bit numbers; within a float's precision where it holds 32-bit ones.
void expectValues(const std::vector<double>& got, const std::vector<double>& want, bool wide, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        if (wide) {
            EXPECT_EQ(got[i], want[i]) << what << " #" << i;
        } else {
            EXPECT_NEAR(got[i], want[i], std::abs(want[i]) * 1e-7) << what << " #" << i;
        }
    }
}

TEST(BinaryArrays, Base64ZlibAndByteOrder) {
    struct Case {
        const char* text;
        std::optional<std::string> bytes;
    };
    for (const Case& c : {Case{"QUJD", "ABC"}, Case{"QUI=", "AB"}, Case{"QUI", "AB"}, Case{" Q U\nJD ", "ABC"},
                          Case{"", ""}, Case{"QUJD*", std::nullopt}, Case{"Q", std::nullopt}, Case{"QQ==QQ==", std::nullopt}})
        EXPECT_EQ(DecodeBase64(c.text), c.bytes) << c.text;

    const std::string plain(100000, 'x');
    EXPECT_EQ(InflateZlib(test::deflate(plain)), plain);
    EXPECT_FALSE(InflateZlib(test::deflate(plain), 1000).has_value());   // a zip bomb stops at the limit
    std::string damaged = test::deflate("some numbers");
    EXPECT_FALSE(InflateZlib(damaged.substr(0, damaged.size() - 3)).has_value());
    damaged[4] ^= 0x55;
    EXPECT_FALSE(InflateZlib(damaged).has_value());

    std::vector<double> out;
    ASSERT_TRUE(DecodeNumbers(std::string("\x3F\xF0\0\0\0\0\0\0", 8), ArrayNumber::Float64, ByteOrder::Big, out));
    EXPECT_EQ(out, std::vector<double>{1.0});
    ASSERT_TRUE(DecodeNumbers(std::string("\0\0\x80\x3F\xFF\xFF\xFF\xFF", 8), ArrayNumber::Float32, ByteOrder::Little, out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], 1.0);
    ASSERT_TRUE(DecodeNumbers(std::string("\xFF\xFF\xFF\xFE", 4), ArrayNumber::Int32, ByteOrder::Big, out));
    EXPECT_EQ(out, std::vector<double>{-2.0});
    EXPECT_FALSE(DecodeNumbers("12345", ArrayNumber::Float32, ByteOrder::Little, out));
}

TEST(SpectrumFile, MzmlInEveryEncodingGivesTheSamePeaks) {
    const auto spectra = test::threeSpectra();
    test::ScratchFolder folder;
    int n = 0;
    for (bool zlib : {false, true})
        for (bool mz64 : {false, true})
            for (bool indexed : {false, true})
                for (bool groups : {false, true}) {
                    test::MzmlOptions o;
                    o.encoding = {zlib, mz64, !mz64};
                    o.indexed = indexed;
                    o.paramGroup = groups;
                    o.rtMinutes = groups;
                    const std::string text = test::mzml(spectra, o);
                    const std::string name = "s" + std::to_string(n++) + ".mzML";
                    for (const std::string& path : {folder.write(name, text), gzipFile(folder, name + ".gz", text)}) {
                        const bool gz = path.ends_with(".gz");
                        const std::string what = path + (zlib ? " zlib" : "") + (mz64 ? " mz64" : " mz32");
                        ASSERT_EQ(TestPeakFile(path), PeakFileType::MzMl) << what;
                        SpectrumFile file;
                        ASSERT_TRUE(file.open(path, SpectrumFormat::MzMl));
                        EXPECT_EQ(file.count(), 3) << what;
                        auto byScan = file.find(SpectrumChoice::By::Scan, 102);
                        ASSERT_TRUE(byScan) << what << ": " << file.error();
                        EXPECT_EQ(file.usedIndex(), indexed && !gz) << what;
                        expectValues(byScan->mz, spectra[1].mz, mz64, what);
                        expectValues(byScan->intensity, spectra[1].intensity, !mz64, what);
                        EXPECT_EQ(byScan->info.number, 2);
                        EXPECT_EQ(byScan->info.msLevel, 2);
                        EXPECT_EQ(byScan->info.charge, 2);
                        EXPECT_DOUBLE_EQ(byScan->info.precursorMz, spectra[1].precursorMz);
                        EXPECT_NEAR(byScan->info.retentionSeconds, 61.25, 1e-9) << what;
                        auto byPosition = file.find(SpectrumChoice::By::Position, 3);
                        ASSERT_TRUE(byPosition) << what;
                        EXPECT_EQ(byPosition->info.scan, 105);
                        EXPECT_FALSE(file.find(SpectrumChoice::By::Position, 4));
                        EXPECT_FALSE(file.find(SpectrumChoice::By::Scan, 103));
                        EXPECT_NE(file.error().find("scan number 103"), std::string::npos);
                    }
                }
}

TEST(SpectrumFile, AnIndexThatMissesIsNotTrusted) {
    test::ScratchFolder folder;
    test::MzmlOptions o;
    o.indexShift = 9;
    const std::string path = folder.write("broken.mzML", test::mzml(test::threeSpectra(), o));
    SpectrumFile file;
    ASSERT_TRUE(file.open(path, SpectrumFormat::MzMl));
    auto spectrum = file.find(SpectrumChoice::By::Position, 2);
    ASSERT_TRUE(spectrum) << file.error();
    EXPECT_FALSE(file.usedIndex());
    EXPECT_EQ(spectrum->info.scan, 102);
}

TEST(SpectrumFile, MzxmlAndMgfGiveTheSamePeaks) {
    const auto spectra = test::threeSpectra();
    test::ScratchFolder folder;
    struct Case {
        std::string name;
        std::string text;
        SpectrumFormat format;
        bool wide;
    };
    const std::vector<Case> cases = {
        {"a.mzXML", test::mzxml(spectra, false, false), SpectrumFormat::MzXml, false},
        {"b.mzXML", test::mzxml(spectra, true, true), SpectrumFormat::MzXml, true},
        {"nested.mzXML", test::mzxml(spectra, true, false, true), SpectrumFormat::MzXml, true},
        {"c.mgf", test::mgf(spectra), SpectrumFormat::Mgf, true},
    };
    for (const Case& c : cases) {
        for (const std::string& path : {folder.write(c.name, c.text), gzipFile(folder, c.name + ".gz", c.text)}) {
            SpectrumFile file;
            ASSERT_TRUE(file.open(path, c.format));
            // File order, with what each spectrum is.
            Spectrum s;
            std::vector<long long> scans;
            while (file.next(s, true)) {
                scans.push_back(s.info.scan);
                const FixtureSpectrum& want = spectra[scans.size() - 1];
                expectValues(s.mz, want.mz, c.wide, path);
                EXPECT_EQ(s.info.charge, want.charge) << path;
                EXPECT_NEAR(s.info.retentionSeconds, want.rtSeconds, 1e-3) << path;
            }
            EXPECT_FALSE(file.failed()) << file.error();
            EXPECT_EQ(scans, (std::vector<long long>{101, 102, 105})) << path;
            auto spectrum = file.find(SpectrumChoice::By::Scan, 105);
            ASSERT_TRUE(spectrum) << path << ": " << file.error();
            expectValues(spectrum->intensity, spectra[2].intensity, c.wide, path);
            EXPECT_EQ(file.usedIndex(), c.format == SpectrumFormat::MzXml && !path.ends_with(".gz")) << path;
            spectrum = file.find(SpectrumChoice::By::Position, 1);
            ASSERT_TRUE(spectrum);
            expectValues(spectrum->mz, spectra[0].mz, c.wide, path);
        }
    }
}

TEST(SpectrumFile, PeakListsPrecursorsAndRefusals) {
    test::ScratchFolder folder;
    const auto spectra = test::threeSpectra();
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    auto list = std::make_unique<PeakList>();

    const std::string mgf = folder.write("three.mgf", test::mgf(spectra));
    EXPECT_EQ(ReadPeakFile(mgf, *list, PeakFileType::Mgf, true), 0);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_NE(sink.entries[0].text.find("holds 3 spectra"), std::string::npos);

    EXPECT_EQ(ReadPeakFile(mgf, *list, PeakFileType::Mgf, true, {SpectrumChoice::By::Scan, 102}), 4);
    EXPECT_EQ((*list)[2].mass, 1001.123456789);
    EXPECT_EQ((*list)[2].intensity, 30.125);

    // Precursors as MH+: the survey scan has none.
    EXPECT_EQ(ReadPeakFile(mgf, *list, PeakFileType::Mgf, false, {SpectrumChoice::By::Precursors, 0}), 2);
    const std::string mzml = folder.write("three.mzML", test::mzml(spectra));
    EXPECT_EQ(ReadPeakFile(mzml, *list, PeakFileType::MzMl, false, {SpectrumChoice::By::Precursors, 0}), 2);
    EXPECT_NEAR((*list)[0].mass, (500.987654321 - 1.007276466812) * 2 + 1.007276466812, 1e-9);
    EXPECT_NEAR((*list)[1].mass, (600.5 - 1.007276466812) * 3 + 1.007276466812, 1e-9);
    EXPECT_EQ((*list)[0].ionState, 1);

    // What cannot be read says what to do about it.
    sink.entries.clear();
    test::MzmlOptions profile;
    profile.profile = true;
    test::MzmlOptions numpress;
    numpress.numpress = true;
    EXPECT_EQ(ReadPeakFile(folder.write("p.mzML", test::mzml(spectra, profile)), *list, PeakFileType::MzMl, true,
                           {SpectrumChoice::By::Position, 1}), 0);
    EXPECT_EQ(ReadPeakFile(folder.write("n.mzML", test::mzml(spectra, numpress)), *list, PeakFileType::MzMl, true,
                           {SpectrumChoice::By::Position, 1}), 0);
    ASSERT_EQ(sink.entries.size(), 2u);
    EXPECT_NE(sink.entries[0].text.find("profile data"), std::string::npos);
    EXPECT_NE(sink.entries[1].text.find("MS-Numpress"), std::string::npos);

    // Above 300 peaks the 300 most intense stay.
    sink.entries.clear();
    FixtureSpectrum big{7, 2, 900, 2, 10, {}, {}};
    for (int i = 0; i < 400; ++i) {
        big.mz.push_back(100 + i);
        big.intensity.push_back(i < 100 ? 1 : 50 + i);
    }
    EXPECT_EQ(ReadSpectrumPeaksFromBytes(test::mzml({big}), SpectrumFormat::MzMl, {}, *list), 300);
    EXPECT_EQ((*list)[0].mass, 200);
    EXPECT_EQ(sink.entries.size(), 1u);
}

TEST(SpectrumFile, NativeIdsAndDurations) {
    EXPECT_EQ(ScanOfNativeId("controllerType=0 controllerNumber=1 scan=17"), 17);
    EXPECT_EQ(ScanOfNativeId("scan=5"), 5);
    EXPECT_EQ(ScanOfNativeId("index=5"), 0);
    EXPECT_EQ(ScanOfNativeId("subscan=5"), 0);
    EXPECT_EQ(DurationSeconds("PT61.5S"), 61.5);
    EXPECT_EQ(DurationSeconds("PT1M2S"), 62);
    EXPECT_EQ(DurationSeconds("PT1H"), 3600);
    EXPECT_EQ(DurationSeconds("PTxS"), -1);
}

}  // namespace
}  // namespace korva
