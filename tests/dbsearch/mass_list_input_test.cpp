#include "dbsearch/mass_list_input.h"

#include <gtest/gtest.h>

#include "platform/message_sink.h"
#include "tests/test_support.h"

namespace korva {
namespace {

TEST(MassListInput, AnyFormatByContentAndTheFirst300WithAMessage) {
    test::ScratchFolder folder;
    RecordingSink sink;
    ScopedMessageSink scope(sink);

    // A peptide list saved under a name that says nothing: recognised by its first line.
    std::string pep = "!KORVA PEPTIDE\r\n";
    for (double m : {1000.5, 1500.25}) pep += std::to_string(m) + "\b0.10\r\n";
    MassListReading reading = ReadMassListFile(folder.write("masses.dat", pep));
    EXPECT_TRUE(reading.ok);
    EXPECT_EQ(reading.type, PeakFileType::PeptideList);
    EXPECT_EQ(reading.masses, (std::vector<double>{1000.5, 1500.25}));

    // A bare column of masses is no "two header lines and numbers": its first two masses count.
    std::string plain;
    for (int i = 1; i <= 300; ++i) plain += std::to_string(500 + i) + "\n";
    reading = ReadMassListFile(folder.write("exact.txt", plain));
    EXPECT_EQ(reading.masses.size(), 300u);
    EXPECT_EQ(reading.masses.front(), 501);
    EXPECT_EQ(ReadMassListFile(folder.write("headed.txt", "sample A\nrun 2\n1000\n1001\n1002\n1003\n")).masses,
              (std::vector<double>{1000, 1001, 1002, 1003}));
    EXPECT_TRUE(sink.entries.empty()) << "300 masses are no reason to speak";

    plain += "; a comment\n901\n902.5\n";
    reading = ReadMassListFile(folder.write("long.txt", plain));
    EXPECT_EQ(reading.masses.size(), 300u);
    EXPECT_EQ(reading.masses.back(), 800);
    EXPECT_EQ(reading.found, 302);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, TooManyMassesMessage(302));

    sink.entries.clear();
    std::string words;
    for (int i = 1; i <= 310; ++i) words += std::to_string(1000 + i) + " ";
    reading = ReadMassListClipboard({ClipboardText::State::Text, words});
    EXPECT_EQ(reading.masses.size(), 300u);
    EXPECT_EQ(reading.masses.front(), 1001);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, TooManyMassesMessage(310));

    EXPECT_FALSE(ReadMassListFile(folder.file("missing.txt")).ok);
    EXPECT_FALSE(IsPeakListFile(folder.file("missing.txt")));
    EXPECT_FALSE(IsPeakListFile(folder.write("empty.txt", "")));
    EXPECT_FALSE(IsPeakListFile(folder.write("binary.bin", std::string("\x01\x02\x03\x00\x05", 5))));
    EXPECT_TRUE(IsPeakListFile(folder.file("masses.dat")));
}

}  // namespace
}  // namespace korva
