/*
 * Exercises the text mass file that fills a MassTable. Each entry is four CRLF lines: a
 * one-character code, a three-character code, a name line that may carry a side-chain pK, and a
 * formula. ReadMassFileText parses text into the table's kMassEntries entries, and LoadMassFile
 * reads a file or falls back to the built-in table with an error. SaveMassFile and MassFileText
 * write the same layout back. Messages go to a RecordingSink installed by ScopedMessageSink, so
 * each test can count what a call raised.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/mass_table.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "tests/test_support.h"

namespace korva {
namespace {

// Builds one entry in the file's layout, with each field followed by CRLF.
std::string entryText(const std::string& code, const std::string& code3, const std::string& name,
                      const std::string& formula) {
    return code + "\r\n" + code3 + "\r\n" + name + "\r\n" + formula + "\r\n";
}

TEST(MassFile, NameLineCarriesTheSideChainPK) {
    struct Case {
        const char* line;
        const char* name;
        double pK;
        int sign;
    };
    // The first ten characters give the name, minus trailing blanks. The rest, up to column 30,
    // must be a whole number, whose sign becomes chargeSign and whose size becomes the pK, kept
    // only from 0.1 to 14.1. So "Tyrosine  -10.10" gives Tyrosine, 10.10 and -1, while "Cysteine
    // 0.05" gives neither pK nor sign.
    const Case cases[] = {
        {"Histidine 6.00", "Histidine", 6.00, +1},
        {"Asp. acid -3.90", "Asp. acid", 3.90, -1},
        {"Lysine    10.50", "Lysine", 10.50, +1},
        {"Methionine6.00", "Methionine", 6.00, +1},
        {"Tyrosine  -10.10", "Tyrosine", 10.10, -1},
        {"Cysteine  15.2", "Cysteine", 0, 0},    // above 14.1: no pK
        {"Cysteine  14.1", "Cysteine", 14.1, +1},
        {"Cysteine  0.05", "Cysteine", 0, 0},    // below 0.1
        {"Cysteine  -0.1", "Cysteine", 0.1, -1},
        {"Cysteine  acid", "Cysteine", 0, 0},    // not a number
        {"Cysteine  6.0x", "Cysteine", 0, 0},
        {"Phenylalanine", "Phenylalan", 0, 0},   // long names are cut to 10
        {"Glycine", "Glycine", 0, 0},
        {"  Gly  ", "  Gly  ", 0, 0},            // ten or fewer characters are the name as it stands
        {"", "", 0, 0},
        // Only 30 characters are read: what stands past column 30 is not part of the number.
        {"Name      6.00                x", "Name", 6.0, +1},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh table, since the single entry read lands in entry 0 and
        // later entries are emptied.
        MassTable table = defaultMassTable();
        ReadMassFileText(table, entryText("-", "H2O", c.line, "H2O1"));
        const MassEntry& entry = table.entries[0];
        EXPECT_EQ(entry.name, c.name) << c.line;
        EXPECT_DOUBLE_EQ(entry.pK, c.pK) << c.line;
        EXPECT_EQ(entry.chargeSign, c.sign) << c.line;
    }
}

TEST(MassFile, FieldsAreCutToTheirLengths) {
    MassTable table = defaultMassTable();
    ReadMassFileText(table, entryText("-", "H2O", "Base mass", "H2O1") +
                                entryText("Xylophone", "Xylo", "Unknown", "C6H8N1O1C6H8N1O1C6H8N1O1"));
    // Each field is cut to its width: the code to one character, code3 to three, and the
    // 24-character formula to 20.
    EXPECT_EQ(table.entries[1].code, 'X');
    EXPECT_EQ(table.entries[1].code3, "Xyl");
    EXPECT_EQ(table.entries[1].formula, "C6H8N1O1C6H8N1O1C6H8");
}

TEST(MassFile, ShortFileLeavesTheRestEmptyAndFortyEntriesAreCutToThirtyFour) {
    RecordingSink sink;
    ScopedMessageSink scope(sink);
    MassTable table = defaultMassTable();
    // Two entries and half of a third.
    ReadMassFileText(table, entryText("-", "H2O", "Base mass", "H2O1") + entryText("A", "Ala", "Alanine", "C3H5N1O1") +
                                "G\r\nGly\r\n");
    // Entries fill in order as far as the text goes. The half-read third entry keeps its code but
    // no formula, and those beyond are emptied to code 0 and mass 0.
    EXPECT_EQ(table.entries[1].formula, "C3H5N1O1");
    EXPECT_EQ(table.entries[2].code, 'G');
    EXPECT_EQ(table.entries[2].formula, "");
    EXPECT_EQ(table.entries[3].code, 0);
    EXPECT_EQ(table.entries[3].mass[kAverageMass], 0);
    EXPECT_EQ(table.entries[33].name, "");
    EXPECT_EQ(table.entries[33].formula, "H2O1");   // forced even when the file never got there
    // No entry now carries C, so its lookup falls to entry 0. G is found, but its empty formula
    // weighs 0.
    EXPECT_EQ(table.lookup[static_cast<uint8_t>('C')], 0);
    EXPECT_EQ(ResidueMass(table, kMonoMass, 'G'), 0);   // found, but empty

    std::string forty;
    for (int e = 0; e < 40; ++e) {
        std::string code(1, static_cast<char>('a' + e % 26));
        forty += entryText(code, "E" + std::to_string(e), "Entry " + std::to_string(e), "C" + std::to_string(e + 1));
    }
    // Forty entries with codes a to z and then a to n again. Only the first kMassEntries are read.
    ReadMassFileText(table, forty);
    EXPECT_EQ(table.entries[32].name, "Entry 32");
    EXPECT_EQ(table.entries[33].name, "Entry 33");
    // Entry 33 keeps the file's name, but its code is forced to the chain separator.
    EXPECT_EQ(table.entries[33].code, '-');
    // Entries 34..39 reuse codes of entries 8..13; had they been read, they would have won those codes.
    EXPECT_EQ(table.lookup[static_cast<uint8_t>('i')], 8);
    // Neither the short file nor the long one raises a message.
    EXPECT_TRUE(sink.entries.empty());
}

TEST(MassFile, WriteAndReadReproduceTheTable) {
    test::ScratchFolder folder;
    MassTable table = defaultMassTable();
    table.entries[8].pK = 6.0;
    table.entries[8].chargeSign = +1;
    table.entries[4].pK = 3.9;
    table.entries[4].chargeSign = -1;
    table.entries[6].pK = 4.25;   // a ten-character name directly followed by the number
    table.entries[6].chargeSign = -1;
    table.entries[22].formula = "C4H5N1O3";
    table.entries[33].name = "Chain";
    // RecomputeMassTable brings the masses and lookup up to date after the direct edits. One
    // hydrogen is then added to the C entry, which the read-back copy must show as CysState 1.
    RecomputeMassTable(table);
    ASSERT_TRUE(AdjustElementCount(table, 'C', "H", 1));
    const std::string path = folder.file("MINE.MSS");
    ASSERT_TRUE(SaveMassFile(table, path));

    const std::string bytes = test::readFile(path);
    EXPECT_NE(bytes.find("Histidine 6.00\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Asp. acid -3.90\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Phenylala.-4.25\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\n\xC6\r\n\xC6\xE6\xE6\r\n"), std::string::npos);
    // Every LF must follow a CR, and there must be four lines for each of the kMassEntries
    // entries, so empty entries are written too.
    int lines = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n') continue;
        ++lines;
        EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
    }
    EXPECT_EQ(lines, 4 * kMassEntries);

    MassTable copy = defaultMassTable();
    // Reading the file back must reproduce every field, the masses and the code lookup.
    LoadMassFile(copy, path);
    for (int e = 0; e < kMassEntries; ++e) {
        const MassEntry& a = table.entries[e];
        const MassEntry& b = copy.entries[e];
        EXPECT_EQ(a.code, b.code) << e;
        EXPECT_EQ(a.code3, b.code3) << e;
        EXPECT_EQ(a.name, b.name) << e;
        EXPECT_EQ(a.formula, b.formula) << e;
        EXPECT_DOUBLE_EQ(a.pK, b.pK) << e;
        EXPECT_EQ(a.chargeSign, b.chargeSign) << e;
        EXPECT_EQ(a.mass, b.mass) << e;
    }
    EXPECT_EQ(copy.lookup, table.lookup);
    EXPECT_EQ(CysState(copy), 1);
}

TEST(MassFile, FailedWriteKeepsTheOldFileAndSaysSo) {
    test::ScratchFolder folder;
    RecordingSink sink;
    ScopedMessageSink scope(sink);
    const std::string path = folder.write("AA_MASS.MSS", "old");
    // Makes a later write fail. The save must then return false, leave the old content in place
    // and raise exactly one error.
    injectWriteFailureForTesting(2);
    EXPECT_FALSE(SaveMassFile(defaultMassTable(), path));
    EXPECT_EQ(test::readFile(path), "old");
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, MessageKind::Error);
}

TEST(MassFile, UnreadableFileResetsToTheBuiltInTable) {
    test::ScratchFolder folder;
    RecordingSink sink;
    ScopedMessageSink scope(sink);
    MassTable table = defaultMassTable();
    // Reading empty text empties every entry, so the built-in values restored below are visibly
    // new.
    ReadMassFileText(table, "");   // an empty table first, so the reset is visible
    ASSERT_EQ(table.entries[2].code, 0);

    const std::string path = folder.file("NONE.MSS");
    // A missing file raises one error naming the path. The table is then reset to the built-in
    // entries: alanine's formula and mass, and entry 33 named Split.
    LoadMassFile(table, path);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, MessageKind::Error);
    EXPECT_EQ(sink.entries[0].text, "Error reading mass file " + path + "\rResetting to default values.");
    EXPECT_EQ(table.entryFor('A').formula, "C3H5N1O1");
    EXPECT_NEAR(ResidueMass(table, kMonoMass, 'A'), 71.037114, 0.000001);
    EXPECT_EQ(table.entries[33].name, "Split");

    // A folder is no mass file either.
    sink.entries.clear();
    // A folder path is also refused with one message.
    LoadMassFile(table, folder.path());
    EXPECT_EQ(sink.entries.size(), 1u);
}

TEST(MassFile, NameIsFoundWithoutRegardToCase) {
    test::ScratchFolder folder;
    RecordingSink sink;
    ScopedMessageSink scope(sink);
    folder.write("aa_mass.mss", entryText("-", "H2O", "Base mass", "H2O1") + entryText("A", "Ala", "Alanine", "C3H5N1O1"));
    MassTable table = defaultMassTable();
    // The file is stored under a lower-case name and asked for in upper case. It is still read,
    // with no message, and entry 2 is empty because the file held two entries, which a reset would
    // not leave.
    LoadMassFile(table, folder.file("AA_MASS.MSS"));
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_EQ(table.entries[2].code, 0);   // the file's two entries, not the built-in table
}

TEST(MassFile, ShippedFileIsTheBuiltInTableWithSideChainPKs) {
    RecordingSink sink;
    ScopedMessageSink scope(sink);
    MassTable shipped = defaultMassTable();
    // The shipped file has the built-in codes, names and formulas, and exactly seven entries carry
    // a charge sign, those listed below.
    LoadMassFile(shipped, test::dataFolder() + "AA_MASS.MSS");
    ASSERT_TRUE(sink.entries.empty());
    const MassTable builtIn = defaultMassTable();
    for (int e = 0; e < kMassEntries; ++e) {
        EXPECT_EQ(shipped.entries[e].code, builtIn.entries[e].code) << e;
        EXPECT_EQ(shipped.entries[e].code3, builtIn.entries[e].code3) << e;
        EXPECT_EQ(shipped.entries[e].name, builtIn.entries[e].name) << e;
        EXPECT_EQ(shipped.entries[e].formula, builtIn.entries[e].formula) << e;
    }
    struct Ionisable {
        char code;
        double pK;
        int sign;
    };
    for (Ionisable i : {Ionisable{'D', 3.9, -1}, {'E', 4.3, -1}, {'C', 8.3, -1}, {'Y', 10.1, -1}, {'H', 6.0, +1},
                        {'K', 10.5, +1}, {'R', 12.5, +1}}) {
        EXPECT_DOUBLE_EQ(shipped.entryFor(i.code).pK, i.pK) << i.code;
        EXPECT_EQ(shipped.entryFor(i.code).chargeSign, i.sign) << i.code;
    }
    int ionisable = 0;
    for (const MassEntry& entry : shipped.entries) ionisable += entry.chargeSign != 0;
    EXPECT_EQ(ionisable, 7);
    // Written back, the shipped file is byte for byte what we ship.
    EXPECT_EQ(MassFileText(shipped), test::readFile(test::dataFolder() + "AA_MASS.MSS"));
}

}  // namespace
}  // namespace korva
