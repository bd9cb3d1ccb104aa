// Peak lists that lost values or took impossible ones, damaged gzip, and files read in one pass.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdlib>
#include <memory>

#include "platform/message_sink.h"
#include "seqio/peak_file.h"
#include "tests/test_support.h"

namespace korva {
namespace {

std::vector<double> massesOf(const PeakList& list) {
    std::vector<double> masses;
    for (int i = 0; i < PeakCount(list); ++i) masses.push_back(list[static_cast<size_t>(i)].mass);
    return masses;
}

std::string gzipped(const std::string& bytes) {
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, bytes.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string errorsOf(const RecordingSink& sink, MessageKind kind = MessageKind::Error) {
    std::string text;
    for (const auto& entry : sink.entries)
        if (entry.kind == kind) text += entry.text + "\n";
    return text;
}

// A bare column of masses passes the test for "numbers after two header lines"; its first two lines are masses.
TEST(PeakInput, AColumnOfMassesKeepsItsFirstValues) {
    struct Case {
        const char* text;
        std::vector<double> masses;
    };
    for (const Case& c : {Case{"1000.5\n1200.25\n1300\n1400\n1500\n1600\n", {1000.5, 1200.25, 1300, 1400, 1500, 1600}},
                          Case{"title\nheader\n1000\n2000\n3000\n4000.5\n", {1000, 2000, 3000, 4000.5}},
                          Case{"Masses\n1200.25\n1300\n1400\n1500\n1600\n", {1200.25, 1300, 1400, 1500, 1600}}}) {
        test::ScratchFolder folder;
        const std::string path = folder.write("masses.txt", c.text);
        auto list = std::make_unique<PeakList>();
        ReadPeakFile(path, *list, TestPeakFile(path), false);
        EXPECT_EQ(massesOf(*list), c.masses) << c.text;
        PeakInput input;
        ASSERT_TRUE(input.open(path));
        input.read(*list, false);
        EXPECT_EQ(massesOf(*list), c.masses) << c.text;
    }
}

TEST(PeakInput, ImpossibleMassesAreLeftOutNamingTheLine) {
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    auto list = std::make_unique<PeakList>();
    ReadPeakText("1000.5\n-5\n1E308\n2000\n", *list, PeakFileType::PlainText, false);
    EXPECT_EQ(massesOf(*list), (std::vector<double>{1000.5, 2000}));
    const std::string said = errorsOf(sink, MessageKind::Warning);
    EXPECT_NE(said.find("line 2 (\"-5\") and 1 more lines hold no peak mass"), std::string::npos) << said;

    sink.entries.clear();
    ReadPeakText("<?xml version=\"1.0\"?>\n<mass>1000</mass>\n<mass>1E308</mass>\n<mass>2000</mass>\n", *list,
                 PeakFileType::XmlMasses, false);
    EXPECT_EQ(massesOf(*list), (std::vector<double>{1000, 2000}));
    EXPECT_NE(errorsOf(sink, MessageKind::Warning).find("is no peak mass (1E308)"), std::string::npos)
        << errorsOf(sink, MessageKind::Warning);
}

// A damaged gzip is an error, wherever the damage lies, never a list of fewer or no peaks.
TEST(PeakInput, DamagedGzipIsAnError) {
    const std::string list = "!KORVA PEPTIDE\r\n" + std::string("1000.5000\b0.10\r\n") + "2000.2500\b0.10\r\n";
    std::string trailer = gzipped(list);
    trailer[trailer.size() - 6] ^= 0x01;   // the CRC
    std::string middle = gzipped(list);
    middle.insert(middle.size() / 2, 1, '\0');
    std::string spectra = gzipped("<?xml version=\"1.0\"?>\n<mzML>\n" + std::string(5000, ' ') + "<spectrumList>");
    spectra[spectra.size() - 6] ^= 0x01;
    test::ScratchFolder folder;
    for (const auto& [name, bytes] : {std::pair{"trailer.PEP.gz", trailer}, std::pair{"middle.PEP.gz", middle},
                                      std::pair{"spectra.mzML.gz", spectra}}) {
        const std::string path = folder.write(name, bytes);
        RecordingSink sink;
        ScopedMessageSink scoped(sink);
        auto peaks = std::make_unique<PeakList>();
        PeakInput input;
        if (input.open(path)) {
            EXPECT_EQ(input.read(*peaks, false), 0) << name;
            EXPECT_NE(errorsOf(sink).find("damaged gzip"), std::string::npos) << name << ": " << errorsOf(sink);
        } else {
            EXPECT_NE(input.error().find("damaged gzip"), std::string::npos) << name << ": " << input.error();
        }
    }
}

// A FIFO gives its bytes once: the format and the peaks come from one reading.
TEST(PeakInput, AFifoIsReadOnce) {
    test::ScratchFolder folder;
    const std::string fifo = folder.file("peaks.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The writer is a process of its own, so a reader that opened twice would block on the second open: the
    // timeout ends the test instead of hanging it.
    const std::string command = "timeout 20 sh -c 'printf \"" + std::string("1000.5\\n1200.25\\n1300\\n1400\\n1500\\n1600\\n") +
                                "\" > " + fifo + "' &";
    ASSERT_EQ(std::system(command.c_str()), 0);
    PeakInput input;
    ASSERT_TRUE(input.open(fifo)) << input.error();
    auto list = std::make_unique<PeakList>();
    input.read(*list, false);
    EXPECT_EQ(massesOf(*list), (std::vector<double>{1000.5, 1200.25, 1300, 1400, 1500, 1600}));
}

TEST(PeakInput, APeptideListBesideASpecialFileIsNotMade) {
    EXPECT_EQ(PeptideListPath("/dev/full"), "/dev/full");
    EXPECT_EQ(PeptideListPath("/tmp/some-list"), "/tmp/some-list.PEP");
    EXPECT_EQ(PeptideListPath("/tmp/some.list"), "/tmp/some.list");
}

}  // namespace
}  // namespace korva
