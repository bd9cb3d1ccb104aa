/*
 * Tests how peak files are recognised from their first bytes, how each format is read into a
 * PeakList, how long lists are capped, how a written peptide list reads back, how clipboard text
 * is parsed, and how lists are compacted and filled. The helpers flatten a PeakList into plain
 * vectors of masses or intensities, so a whole result is checked with one EXPECT_EQ. Message
 * checks go through a RecordingSink that a ScopedMessageSink installs only while it is in scope.
 * Each case therefore makes its own sink, and a test clears the entries before a second check.
 */
#include "seqio/peak_list.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>

#include "platform/message_sink.h"
#include "seqio/peak_file.h"
#include "tests/test_support.h"

namespace korva {
namespace {

// Takes the mass of each of the first PeakCount(list) slots, in index order.
std::vector<double> massesOf(const PeakList& list) {
    std::vector<double> masses;
    for (int i = 0; i < PeakCount(list); ++i) masses.push_back(list[static_cast<size_t>(i)].mass);
    return masses;
}
// The same walk as massesOf, taking intensities instead.
std::vector<double> intensitiesOf(const PeakList& list) {
    std::vector<double> values;
    for (int i = 0; i < PeakCount(list); ++i) values.push_back(list[static_cast<size_t>(i)].intensity);
    return values;
}

// One line per integer from `from` to `to` inclusive, with the number given twice to the format;
// "%d.5 %d\n" with i = 51 gives "51.5 51\n". Lines longer than 63 characters are cut by snprintf.
std::string linesOf(int from, int to, const char* format) {
    std::string text;
    char line[64];
    for (int i = from; i <= to; ++i) {
        std::snprintf(line, sizeof line, format, i, i);
        text += line;
    }
    return text;
}

// A catalogue file: the magic at byte 3, the count at 678, peak i at 776 + 160 i.
std::string tofCatalogue(int count, int stored) {
    // There is room for stored + 1 slots of 160 bytes after the 776-byte header, because peaks are
    // numbered from 1 and slot 0 stays zero. With stored = 3 that is 1416 bytes, and the last mass
    // sits at 1256..1263.
    std::string bytes(776 + 160 * (stored + 1), '\0');
    // Offset 2 is the third byte, which is how the comment above counts it.
    std::memcpy(bytes.data() + 2, "TOF_CATALOG_VER2", 16);
    // The count is a little-endian 16-bit value, so 65535 is the largest that fits; 320 is stored
    // as 0x40, 0x01.
    bytes[678] = static_cast<char>(count & 0xFF);
    bytes[679] = static_cast<char>((count >> 8) & 0xFF);
    for (int i = 1; i <= stored; ++i) {
        const double mass = 1000 + i;
        // The mass 1000 + i is copied in the host's double layout, so peak i reads back as 1000 +
        // i.
        std::memcpy(bytes.data() + 776 + 160 * i, &mass, 8);
    }
    return bytes;
}

// Each head must map to exactly one type. Near misses sit beside each other: two header lines
// followed by a non-number stay PlainText, six bare masses stay PlainText, and one title line
// followed by five numbers counts as NumbersAfterHeader.
TEST(PeakFileTest, RecognisesEveryFormatByItsHead) {
    struct Case {
        std::string head;
        PeakFileType type;
    };
    const std::vector<Case> cases = {
        {"1000.5\n2000.25\n", PeakFileType::PlainText},
        {"!korva peptide\r\n1000.0000\b0.10\r\n", PeakFileType::PeptideList},   // the head is compared upper-cased
        {"\xEF\xBB\xBF!KORVA PEPTIDE\r\n", PeakFileType::PeptideList},         // a byte-order mark is skipped
        {tofCatalogue(1, 1), PeakFileType::TofCatalogue},
        {"\"PEAK TABLE\"\nCenter X\n", PeakFileType::PeakTable},
        {"/#### report\n", PeakFileType::PeakReport},
        {"ASCII PEAK TABLE\n", PeakFileType::AsciiPeakTable},
        {"Mass/Intensity Table\n", PeakFileType::MassIntensityTable},
        {"title\nheader\n1\n2\n3\n4.5\n", PeakFileType::NumbersAfterHeader},
        {"title\nheader\n1\n2\nx\n4.5\n", PeakFileType::PlainText},
        {"1000.5\n1100.5\n1200.5\n1300.5\n1400.5\n1500.5\n", PeakFileType::PlainText},   // a bare column
        {"title\n1100.5\n1200.5\n1300.5\n1400.5\n1500.5\n", PeakFileType::NumbersAfterHeader},
        {"Dataset Name: run 7\n", PeakFileType::DatasetExport},
        {"<MASSML>\nMASS=\"1000\"\n", PeakFileType::MassMl},
        {"<?xml version=\"1.0\"?>\n<mass>1000</mass>\n", PeakFileType::XmlMasses},
        {"<?xml version=\"1.0\"?>\n<indexedmzML xmlns=\"x\">\n", PeakFileType::MzMl},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<mzXML xmlns=\"x\">\n", PeakFileType::MzXml},
        {"MASS=Monoisotopic\nBEGIN IONS\nPEPMASS=400\n", PeakFileType::Mgf},
        {"mass\tintensity\n1000.5\t20\n", PeakFileType::PlainText},   // tab is text, not binary
        {std::string("1000\x01\n", 6), PeakFileType::Binary},
    };
    // Only the head bytes are passed, and the head is printed when a case fails.
    for (const Case& c : cases) EXPECT_EQ(PeakTypeOfBytes(c.head), c.type) << c.head;
}

TEST(PeakFileTest, TextKindsAndGzippedFiles) {
    // CRLF makes DOS text, a tab with LF makes Unix text, a NUL byte makes Binary, and no bytes at
    // all make Empty.
    EXPECT_EQ(TextKindOfBytes("a\r\nb"), TextFileKind::DosText);
    EXPECT_EQ(TextKindOfBytes("a\tb\n"), TextFileKind::UnixText);
    EXPECT_EQ(TextKindOfBytes(std::string("a\0b", 3)), TextFileKind::Binary);
    EXPECT_EQ(TextKindOfBytes(""), TextFileKind::Empty);

    test::ScratchFolder folder;
    // PeakFileTest returns an int. Mode 1 gives a TextFileKind and mode 2 a PeakFileType, which is
    // why each expectation is cast.
    EXPECT_EQ(PeakFileTest(folder.file("none.txt"), 1), static_cast<int>(TextFileKind::Missing));
    EXPECT_EQ(PeakFileTest(folder.write("empty.txt", ""), 1), static_cast<int>(TextFileKind::Empty));
    const std::string gz = folder.file("list.pep.gz");
    gzFile out = gzopen(gz.c_str(), "wb");
    gzputs(out, "!KORVA PEPTIDE\r\n1000.0000\b0.10\r\n");
    gzclose(out);
    // On disk a gzip file is binary; its content is a peptide list, and it reads as one.
    EXPECT_EQ(PeakFileTest(gz, 1), static_cast<int>(TextFileKind::Binary));
    EXPECT_EQ(PeakFileTest(gz, 2), static_cast<int>(PeakFileType::PeptideList));
    auto list = std::make_unique<PeakList>();
    // The return value is the number of peaks read: one here, from the decompressed content.
    EXPECT_EQ(ReadPeakFile(gz, *list, PeakFileType::PeptideList, false), 1);
    EXPECT_EQ((*list)[0].mass, 1000.0);
}

// One row of the table-driven reading test below.
struct ReadCase {
    const char* name;
    PeakFileType type;
    std::string text;
    bool withIntensities;
    std::vector<double> masses;
    std::vector<double> intensities;   // empty: not checked
    std::string message;               // the first message, "" for none
};

TEST(ReadPeakFile, EveryTextFormat) {
    // In this report the second intensity, 0.5, is expected back as 5000, while 250 stays 250.
    const std::string report = "/#### Peak list report\r\n"
                               "/*********************** Peak List Report **********************/\r\n"
                               "  #   mass   width   int\r\n"
                               "  1 1000.50 0.1 250\r\n"
                               "  2 2000.25 0.1 0.5\r\n"
                               "--";
    // In the peptide list case, 200000 ends the list after one peak. The message counts the 3000
    // that followed as one unread line but does not count the trailing 0.0000. A plain list read
    // with intensities yields no peaks and an "Incorrect file type" message.
    const std::vector<ReadCase> cases = {
        {"plain list with a comment", PeakFileType::PlainText, "1000.1\n;comment\n1100.2\n1200.3\r\n1300.4\r1400.5\n", false,
         {1000.1, 1100.2, 1200.3, 1300.4, 1400.5}, {}, ""},
        {"a zero line leaves its slot to the next", PeakFileType::PlainText, "1000\n0\n3000\n", false, {1000, 3000}, {}, ""},
        {"text before the first digit is dropped", PeakFileType::PlainText, "m/z: 1000.5 x\n>skip 5\n", false, {1000.5}, {}, ""},
        {"comma, semicolon and tab separate words", PeakFileType::PlainText,
         "\xEF\xBB\xBFmass,intensity\n1000.5,20\n2000.5;30\n3000.5\t40\n", false, {1000.5, 2000.5, 3000.5}, {}, ""},
        {"plain lists carry no intensities", PeakFileType::PlainText, "1000\n", true, {}, {}, "Incorrect file type"},
        {"a peptide list's out-of-range mass ends it", PeakFileType::PeptideList,
         "!KORVA PEPTIDE\r\n 1000.0000\b0.10\r\n200000.0000\b0.10\r\n 3000.0000\b0.10\r\n    0.0000\b0.10\r\n", false,
         {1000}, {}, "A mass outside 1..100,000 ends the list after 1 peaks:\r1 further mass lines were not read"},
        {"peak table", PeakFileType::PeakTable, "\"PEAK TABLE\"\nCenter X  Height\n\n1000.5 20\n2000.5 30\n", true,
         {1000.5, 2000.5}, {20, 30}, ""},
        {"peak report, relative intensities scaled", PeakFileType::PeakReport, report, true, {1000.5, 2000.25}, {250, 5000}, ""},
        {"ASCII peak table", PeakFileType::AsciiPeakTable, "ASCII PEAK TABLE\nh2\nh3\nh4\n1000.5\t20\n2000.5 30\n", true,
         {1000.5, 2000.5}, {20, 30}, ""},
        {"mass/intensity table: intensity is the third word", PeakFileType::MassIntensityTable,
         "MASS/INTENSITY TABLE\nmass res int\n----\n1000.5 1 20\n2000.5 1 30\n", true, {1000.5, 2000.5}, {20, 30}, ""},
        {"numbers after two header lines", PeakFileType::NumbersAfterHeader, "t\nh\n 1000.5 \n2000.5\n", false,
         {1000.5, 2000.5}, {}, ""},
        {"dataset export, mono column third", PeakFileType::DatasetExport,
         "DATASET NAME: x\nAnalysis Results\nNo.\tName\t Mass (mono.) \tMass (avg.)\n1\tP1\t1000.5\t1001\n2\tP2\t2000.5\t2001\n",
         false, {1000.5, 2000.5}, {}, ""},
        {"MassML", PeakFileType::MassMl, "<MASSML>\n  MASS=\" 1000.5 \"\nMASS=\"2000.5\" x\n", false, {1000.5, 2000.5}, {}, ""},
        {"XML masses", PeakFileType::XmlMasses, "<?xml version=\"1.0\"?>\n<list>\n  <mass> 1000.5 </mass>\n<mass>2000.5</mass>\n",
         false, {1000.5, 2000.5}, {}, ""},
        {"binary is no peak list", PeakFileType::Binary, "x", false, {}, {}, "File type not recognised"},
    };
    // Each case gets a fresh sink and list, so messages and slots from one case never reach the
    // next.
    for (const ReadCase& c : cases) {
        RecordingSink sink;
        ScopedMessageSink scoped(sink);
        auto list = std::make_unique<PeakList>();
        EXPECT_EQ(ReadPeakText(c.text, *list, c.type, c.withIntensities), static_cast<int>(c.masses.size())) << c.name;
        EXPECT_EQ(massesOf(*list), c.masses) << c.name;
        if (!c.intensities.empty()) {
            EXPECT_EQ(intensitiesOf(*list), c.intensities) << c.name;
        }
        // An empty sink compares as "", so a case that expects "" fails on any message, and only
        // the first message is checked.
        EXPECT_EQ(sink.entries.empty() ? "" : sink.entries[0].text, c.message) << c.name;
    }
}

TEST(ReadPeakFile, LongListsKeepTheirEnd) {
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    auto list = std::make_unique<PeakList>();
    // A peak table of 350 lines keeps the last 300.
    EXPECT_EQ(ReadPeakText("\"PEAK TABLE\"\nCenter X\n" + linesOf(1, 350, "%d.5 %d\n"), *list, PeakFileType::PeakTable, true),
              300);
    EXPECT_EQ((*list)[0].mass, 51.5);
    EXPECT_EQ((*list)[299].mass, 350.5);
    ASSERT_EQ(sink.entries.size(), 1u);
    // Inside message texts, \r separates lines.
    EXPECT_EQ(sink.entries[0].text, "File contains too many peptides.\rHigh mass 300 peptides transferred");

    // A catalogue of 320 peaks keeps peaks 21..320; a count beyond the file reads only what is there.
    EXPECT_EQ(ReadPeakText(tofCatalogue(320, 320), *list, PeakFileType::TofCatalogue, false), 300);
    // 1021 is 1000 + 21: peaks 1..20 were dropped.
    EXPECT_EQ((*list)[0].mass, 1021.0);
    EXPECT_EQ((*list)[299].mass, 1320.0);
    // The stored count is 65535, but only three slots exist, so the length of the bytes limits the
    // read.
    EXPECT_EQ(ReadPeakText(tofCatalogue(65535, 3), *list, PeakFileType::TofCatalogue, false), 3);
    // At 700 bytes the count at 678 is still present, but no peak slot begins, so nothing is read.
    EXPECT_EQ(ReadPeakText(tofCatalogue(5, 0).substr(0, 700), *list, PeakFileType::TofCatalogue, false), 0);

    sink.entries.clear();
    // A report head followed by 42000 blanks holds no peaks and must produce exactly one message.
    const std::string bigReport = "/####\n" + std::string(42000, ' ');
    EXPECT_EQ(ReadPeakText(bigReport, *list, PeakFileType::PeakReport, false), 0);
    ASSERT_EQ(sink.entries.size(), 1u);   // no longer silent
}

TEST(PeptideList, WrittenAndReadBack) {
    test::ScratchFolder folder;
    // A fresh list's slots are assigned directly; the slots left untouched stay zero.
    auto list = std::make_unique<PeakList>();
    (*list)[0].mass = 1000.12345;
    (*list)[1].mass = 99999.5;
    (*list)[2].mass = 0.5;   // out of range: written as 0, so the list read back ends before it
    (*list)[3].mass = 2000;
    // The name "masses" has no extension, so the list is written to "masses.PEP", and the third
    // argument appears as "0.10" after the \b.
    ASSERT_TRUE(WritePeptideList(folder.file("masses"), *list, 0.1));
    const std::string text = test::readFile(folder.file("masses.PEP"));
    // 16 characters of header, then a 17-character line: a blank, the mass to four decimals
    // (1000.12345 becomes 1000.1235), \b, the width and CRLF.
    EXPECT_EQ(text.substr(0, 16 + 17), "!KORVA PEPTIDE\r\n 1000.1235\b0.10\r\n");
    // 301 line ends: one for the header and one for each of 300 peak lines, with the zero padding
    // included.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 301);

    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    auto back = std::make_unique<PeakList>();
    const std::string path = folder.file("masses.PEP");
    ASSERT_EQ(PeakFileTest(path, 2), static_cast<int>(PeakFileType::PeptideList));
    // Reading stops at the 0 written for 0.5, so 2000 is not reached.
    EXPECT_EQ(ReadPeakFile(path, *back, PeakFileType::PeptideList, false), 2);
    EXPECT_EQ(massesOf(*back), (std::vector<double>{1000.1235, 99999.5}));
    // The 2000 after the hole is said to be lost, the padding zeros are not.
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_NE(sink.entries[0].text.find("1 further mass lines"), std::string::npos);
    // A name that already has an extension is returned unchanged.
    EXPECT_EQ(PeptideListPath("a.txt"), "a.txt");
}

TEST(ClipboardPeaks, TheTwoLayoutsAndAColumn) {
    struct Case {
        const char* text;
        std::vector<double> masses;
    };
    // A single line is split at tabs and blanks and keeps only its numeric words above 0.1, so
    // 0.05 and x go. Under a "Peak Table" head, the first word of each line counts and "x 5" gives
    // nothing. A misspelt head is read as a plain column.
    const std::vector<Case> cases = {
        {"1000.5\t2000.5 0.05 x 3000", {1000.5, 2000.5, 3000}},
        {"Peak Table\nsome header\nName  Mass\n1000.5 a\nx 5\n2000.5 b\n", {1000.5, 2000.5}},
        {"1000.5\n2000.5\n", {1000.5, 2000.5}},
        {"1000.5", {1000.5}},
        {"Peak Tablm\nNames\n.00.05 a\n2000.2 b\n", {2000.2}},   // a column too keeps only masses above 0.1
    };
    for (const Case& c : cases) {
        auto list = std::make_unique<PeakList>();
        // The clipboard state decides whether the text is looked at at all.
        ReadClipboardPeaks(*list, {ClipboardText::State::Text, c.text});
        EXPECT_EQ(massesOf(*list), c.masses) << c.text;
    }
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    auto list = std::make_unique<PeakList>();
    // NoText and Unreadable each add one message, in the order checked below, and give no peaks
    // and no lines.
    EXPECT_EQ(ReadClipboardPeaks(*list, {ClipboardText::State::NoText, ""}), 0);
    EXPECT_TRUE(ReadClipboardLines({ClipboardText::State::Unreadable, ""}).empty());
    ASSERT_EQ(sink.entries.size(), 2u);
    EXPECT_EQ(sink.entries[0].text, "Sorry!\rClipboard has wrong format");
    EXPECT_EQ(sink.entries[1].text, "Sorry!\rUnable to read clipboard");
    // CRLF, a lone CR and a lone LF each end a line.
    EXPECT_EQ(ReadClipboardLines({ClipboardText::State::Text, "a\r\nb\rc"}), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(PeakLists, CompactAndCap) {
    auto list = std::make_unique<PeakList>();
    (*list)[0].mass = 1000;
    (*list)[2].mass = -500;   // a magnitude above 0.1 stays
    (*list)[3].mass = 0.05;
    (*list)[5] = Peak{2000, 7, 1, kPeakMassMono, 1, "x"};
    // Slots 0, 2 and 5 have a magnitude above 0.1 and move to 0, 1 and 2 in their order; 0.05 is
    // dropped, the count 3 is returned, and the vacated slots become Peak{}.
    EXPECT_EQ(CompactPeakList(*list), 3);
    EXPECT_EQ((*list)[1].mass, -500);
    EXPECT_EQ((*list)[2], (Peak{2000, 7, 1, kPeakMassMono, 1, "x"}));
    EXPECT_EQ((*list)[3], Peak{});
    EXPECT_EQ((*list)[5], Peak{});

    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    std::vector<std::pair<double, double>> peaks;
    // The masses run downward from 1999 to 1650. Odd i get intensity i (1..349) and even i get
    // 1000 + i.
    for (int i = 1; i <= 350; ++i) peaks.emplace_back(2000.0 - i, i % 2 ? i : 1000.0 + i);   // even peaks are strong
    // Only 300 of the 350 are kept, sorted by rising mass. The 50 dropped are the odd intensities
    // 1, 3, ..., 99, so 101 is the weakest one left.
    EXPECT_EQ(FillPeakList(*list, peaks), 300);
    EXPECT_TRUE(std::is_sorted(list->entries.begin(), list->entries.end(),
                               [](const Peak& a, const Peak& b) { return a.mass < b.mass; }));
    double weakestKept = 1e9;
    for (const Peak& p : list->entries) weakestKept = std::min(weakestKept, p.intensity);
    EXPECT_EQ(weakestKept, 101.0);   // the 50 weakest odd ones went
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_NE(sink.entries[0].text.find("The 50 weakest"), std::string::npos);
}

}  // namespace
}  // namespace korva
