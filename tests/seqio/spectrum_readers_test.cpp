// What the spectrum readers refuse or say instead of changing a value, an index they do not take on trust, and
// arrays that would inflate beyond what the spectrum declares.
#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "platform/message_sink.h"
#include "seqio/peak_file.h"
#include "tests/seqio/spectrum_fixtures.h"
#include "tests/test_support.h"

namespace korva {
namespace {

using test::FixtureSpectrum;

std::string allText(const RecordingSink& sink, MessageKind kind) {
    std::string text;
    for (const auto& entry : sink.entries)
        if (entry.kind == kind) text += entry.text + "\n";
    return text;
}

std::string mgfOf(std::string_view body) { return "BEGIN IONS\nPEPMASS=500.25\n" + std::string(body) + "END IONS\n"; }

TEST(SpectrumReaders, ValuesNoMeasurementGivesAreRefusedNamingWhere) {
    struct Case {
        std::string file;
        SpectrumFormat format;
        const char* error;   // a regular expression the error must hold
    };
    const std::vector<Case> cases = {
        {mgfOf("CHARGE=2+\n100 10\n-5 20\n"), SpectrumFormat::Mgf, "Spectrum 1: peak 2 has m/z -5"},
        {mgfOf("300 3" + std::string(1, '\0') + "junk\n"), SpectrumFormat::Mgf, "line 3 of its block: \"300 3\\?junk\""},
        {mgfOf("300 5\n1E308 5\n"), SpectrumFormat::Mgf, "peak 2 has m/z 1"},
        {mgfOf("300 inf\n"), SpectrumFormat::Mgf, "Spectrum 1"},
        {mgfOf("300 -1\n"), SpectrumFormat::Mgf, "peak 1 has intensity -1"},
        {mgfOf("CHARGE=99999999999999999999+\n300 5\n"), SpectrumFormat::Mgf, "CHARGE=9+\\+\" is no charge"},
        {"BEGIN IONS\nPEPMASS=1E308\n300 5\nEND IONS\n", SpectrumFormat::Mgf, "precursor m/z"},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        ScopedMessageSink scoped(sink);
        auto list = std::make_unique<PeakList>();
        EXPECT_EQ(ReadSpectrumPeaksFromBytes(c.file, c.format, {SpectrumChoice::By::Position, 1}, *list), 0) << c.error;
        EXPECT_TRUE(std::regex_search(allText(sink, MessageKind::Error), std::regex(c.error)))
            << c.error << " in: " << allText(sink, MessageKind::Error);
    }

    // Sound files read as before: several charges name the first, a peak without intensity has none.
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    SpectrumFile file;
    file.openBytes(mgfOf("CHARGE=2+ and 3+\n300.5 7\n400.25\n"), SpectrumFormat::Mgf);
    Spectrum spectrum;
    ASSERT_TRUE(file.next(spectrum, true)) << file.error();
    EXPECT_EQ(spectrum.info.charge, 2);
    EXPECT_EQ(spectrum.mz, (std::vector<double>{300.5, 400.25}));
    EXPECT_EQ(spectrum.intensity, (std::vector<double>{7, 0}));
}

TEST(SpectrumReaders, AWrongPeaksCountIsToldAndEveryPeakRead) {
    std::string text = test::mzxml(test::threeSpectra(), true, false);
    const size_t at = text.find("peaksCount=\"3\"");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 14, "peaksCount=\"0\"");
    SpectrumFile file;
    file.openBytes(text, SpectrumFormat::MzXml);
    Spectrum spectrum;
    ASSERT_TRUE(file.next(spectrum, true)) << file.error();
    EXPECT_EQ(spectrum.mz.size(), 3u);
    ASSERT_EQ(spectrum.warnings.size(), 1u);
    EXPECT_NE(spectrum.warnings[0].find("peaksCount says 0 but the scan holds 3 peaks"), std::string::npos);
}

// A few kilobytes of zlib that would inflate to megabytes stop soon after the values the spectrum declares.
TEST(SpectrumReaders, AnArrayInflatesNoFurtherThanItsDeclaredLength) {
    test::MzmlOptions o;
    o.encoding.zlib = true;
    o.indexed = false;
    std::string text = test::mzml({test::threeSpectra()[1]}, o);
    const size_t open = text.find("<binary>") + 8;
    const size_t close = text.find("</binary>", open);
    text.replace(open, close - open, test::base64(test::deflate(std::string(8u << 20, '\0'))));
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    auto list = std::make_unique<PeakList>();
    EXPECT_EQ(ReadSpectrumPeaksFromBytes(text, SpectrumFormat::MzMl, {}, *list), 0);
    EXPECT_NE(allText(sink, MessageKind::Error).find("Spectrum 1: an array inflates beyond the 4 values"), std::string::npos)
        << allText(sink, MessageKind::Error);
}

// The index is checked against the spectra it points at; where it does not match, the file is read from its start
// and the user hears of it once.
TEST(SpectrumReaders, AnIndexIsCheckedAgainstTheSpectra) {
    const auto spectra = test::threeSpectra();
    const std::string good = test::mzml(spectra);
    const size_t indexStart = good.find("<index name=\"spectrum\">");
    const std::string head = good.substr(0, indexStart);
    std::vector<std::string> lines;
    for (size_t at = good.find("<offset", indexStart); at != std::string::npos; at = good.find("<offset", at + 1))
        lines.push_back(good.substr(at, good.find('\n', at) + 1 - at));
    ASSERT_EQ(lines.size(), 3u);
    const std::string tail = good.substr(good.find("</index>"));
    auto withIndex = [&](const std::vector<std::string>& entries) {
        std::string text = head + "<index name=\"spectrum\">\n";
        for (const std::string& line : entries) text += line;
        return text + tail;
    };
    auto idOf = [](const std::string& line) { return line.substr(line.find('"') + 1, line.rfind('"') - line.find('"') - 1); };
    auto offsetOf = [](const std::string& line) { return line.substr(line.find('>') + 1, line.find("</") - line.find('>') - 1); };
    auto entry = [](const std::string& id, const std::string& offset) {
        return "<offset idRef=\"" + id + "\">" + offset + "</offset>\n";
    };

    struct Case {
        std::string name;
        std::string text;
        bool trusted;
    };
    const std::vector<Case> cases = {
        {"sound", good, true},
        {"offsets swapped", withIndex({lines[0], entry(idOf(lines[1]), offsetOf(lines[2])), entry(idOf(lines[2]), offsetOf(lines[1]))}), false},
        {"ids swapped", withIndex({lines[0], entry(idOf(lines[2]), offsetOf(lines[1])), entry(idOf(lines[1]), offsetOf(lines[2]))}), false},
        {"an entry missing", withIndex({lines[0], lines[2]}), false},
        {"the first entry missing", withIndex({lines[1], lines[2]}), false},
    };
    test::ScratchFolder folder;
    for (const Case& c : cases) {
        const std::string path = folder.write("s.mzML", c.text);
        SpectrumFile file;
        ASSERT_TRUE(file.open(path, SpectrumFormat::MzMl));
        EXPECT_EQ(file.count(), 3) << c.name;
        for (long long position : {2, 1, 3}) {
            auto spectrum = file.find(SpectrumChoice::By::Position, position);
            ASSERT_TRUE(spectrum) << c.name << ": " << file.error();
            EXPECT_EQ(spectrum->info.scan, spectra[static_cast<size_t>(position - 1)].scan) << c.name;
            EXPECT_EQ(spectrum->mz, spectra[static_cast<size_t>(position - 1)].mz) << c.name;
        }
        for (const FixtureSpectrum& want : spectra) {
            auto spectrum = file.find(SpectrumChoice::By::Scan, want.scan);
            ASSERT_TRUE(spectrum) << c.name << ": " << file.error();
            EXPECT_EQ(spectrum->info.scan, want.scan) << c.name;
        }
        EXPECT_EQ(file.warnings().size(), c.trusted ? 0u : 1u) << c.name;
    }

    // mzXML: offsets out of order lose no scan.
    std::string mzxml = test::mzxml(spectra, true, false);
    const size_t first = mzxml.find("<offset id = \"101\" >");
    const size_t second = mzxml.find("<offset id = \"102\" >");
    const std::string a = mzxml.substr(first, mzxml.find('\n', first) - first);
    const std::string b = mzxml.substr(second, mzxml.find('\n', second) - second);
    mzxml.replace(second, b.size(), "<offset id = \"102\" >" + offsetOf(a) + "</offset>");
    mzxml.replace(first, a.size(), "<offset id = \"101\" >" + offsetOf(b) + "</offset>");
    SpectrumFile file;
    ASSERT_TRUE(file.open(folder.write("s.mzXML", mzxml), SpectrumFormat::MzXml));
    auto scan = file.find(SpectrumChoice::By::Scan, 101);
    ASSERT_TRUE(scan) << file.error();
    EXPECT_EQ(scan->info.scan, 101);
    EXPECT_EQ(file.warnings().size(), 1u);
}

TEST(SpectrumReaders, PrecursorsPastThreeHundredAreSaidAndPickedTheSameWayEveryTime) {
    std::string text;
    for (int k = 0; k < 400; ++k)
        text += "BEGIN IONS\nPEPMASS=" + std::to_string(400 + k) + "\nCHARGE=1+\n100 1\nEND IONS\n";
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    auto list = std::make_unique<PeakList>();
    EXPECT_EQ(ReadSpectrumPeaksFromBytes(text, SpectrumFormat::Mgf, {SpectrumChoice::By::Precursors, 0}, *list), 300);
    // No intensities to choose by: the first 300 in the file stay.
    EXPECT_EQ((*list)[299].mass, 699);
    EXPECT_NE(allText(sink, MessageKind::Warning).find("400 MS/MS precursors; a peak list takes 300"), std::string::npos);
}

}  // namespace
}  // namespace korva
