// The record text of library files: what the writer produces, that every record it writes reads back whole,
// and that damaged or older text can neither split a record nor reach past any table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sequence_record.h"
#include "seqio/library_record.h"
#include "tests/seqio/library_test_support.h"

namespace korva {
namespace {

class LibraryRecordTest : public ::testing::Test {
protected:
    MassTable table = defaultMassTable();

    test::LibraryEntry entry(std::string_view name, std::string_view residues) const {
        test::LibraryEntry e;
        InitRecord(*e.record, table.terminals);
        e.record->name = std::string(name);
        SetResidues(*e.record, residues);
        return e;
    }
    std::vector<std::string> write(const test::LibraryEntry& e, bool highlights = false) const {
        return WriteRecordLines(*e.record, e.annotations, highlights, table);
    }
    test::LibraryEntry read(const std::vector<std::string>& lines, size_t start = 0,
                            RecordReadResult* result = nullptr) const {
        test::LibraryEntry e;
        RecordReadResult r = ReadRecord(lines, start, table, *e.record, e.annotations);
        if (result) *result = r;
        return e;
    }
};

TEST_F(LibraryRecordTest, RandomRecordsReadBackWholeAloneAndInOneFile) {
    for (bool highlights : {false, true}) {
        test::RandomRecords random(table, highlights ? 7 : 11);
        std::vector<test::LibraryEntry> written;
        std::vector<std::string> file;
        for (int k = 0; k < 150; ++k) {
            written.push_back(random.make(k % 10 == 0 ? 2000 : 300, highlights));
            const std::vector<std::string> lines = write(written.back(), highlights);
            test::expectSameEntry(written.back(), read(lines), highlights);
            file.insert(file.end(), lines.begin(), lines.end());
        }
        // Highlight characters and annotations hold "$" and "*"; the records must still be found one by one.
        const std::vector<size_t> starts = FindRecordStarts(file);
        ASSERT_EQ(starts.size(), written.size()) << "highlights " << highlights;
        for (size_t k = 0; k < starts.size(); ++k) {
            RecordReadResult result;
            test::expectSameEntry(written[k], read(file, starts[k], &result), highlights);
            EXPECT_EQ(result.nextLine, k + 1 < starts.size() ? starts[k + 1] : file.size());
        }
    }
}

TEST_F(LibraryRecordTest, WritesTheTaggedLinesInOrder) {
    test::LibraryEntry e = entry("Test", std::string(60, 'C') + "AKS");
    SequenceRecord& r = *e.record;
    GroupSlot slot;
    SetGroupFormula(slot, table.elements, "Phospho", "+H1O3P1");
    slot.position = 63;
    slot.chargeSign = -1;
    slot.chargePK = 1.2;
    AddModification(r, slot);
    r.linkFirst[0] = 5;
    r.linkSecond[0] = 40;
    r.contentFlags |= kHasCrossLinks;
    SetTerminalGroup(r.nTerminus, table.terminals.nTerminal[1]);
    r.numberingOffset = -5;
    r.markCount = 3;
    r.marks[0] = 4, r.marks[1] = 17, r.marks[2] = 33;
    r.chainLetters = "XYcdefgh";
    r.id = "P01234";
    e.annotations.lines = {"first * line", "END"};
    r.attributes[0] = 0x01;
    r.attributes[1] = 0x0A;
    const std::vector<std::string> expected = {
        "Test$",
        "\\MR 63 +H1O3P1 Phospho",
        "\\MC 63 -1 1.20",
        "\\SS 5 40",
        "\\NT 1 C5H6N1O2 Pyroglutamic acid",
        "\\OF -5",
        "\\CL 4 17 33",
        "\\CC XYcdefgh",
        "\\AN",
        "\\ first * line",
        "\\ END",
        "\\END",
        "\\ID P01234",
        "\\HU!*" + std::string(58, ' '),
        "\\HU  0",
        std::string(60, 'C'),
        "AKS*",
    };
    EXPECT_EQ(write(e, true), expected);
    test::LibraryEntry back = read(expected);
    test::expectSameEntry(e, back, true);
    EXPECT_EQ(back.record->nTerminus.name, "Pyroglutamic acid");   // the whole name, not its first word

    // A length that fills its last line ends with a line of "*" alone, and an empty "\HU" line with highlights.
    const std::vector<std::string> full = write(entry("Sixty", std::string(60, 'A')), true);
    EXPECT_EQ(full, (std::vector<std::string>{"Sixty$", "\\HU" + std::string(60, ' '), "\\HU", std::string(60, 'A'), "*"}));
}

TEST_F(LibraryRecordTest, KeepsAllHundredMarksAndMassOnlyModifications) {
    test::LibraryEntry e = entry("Marks", std::string(300, 'S'));
    SequenceRecord& r = *e.record;
    r.markCount = kMaxMarks;
    for (int k = 0; k < kMaxMarks; ++k) r.marks[k] = static_cast<int16_t>(3 * k + 1);
    GroupSlot slot;
    slot.name = "Mystery adduct";
    slot.formula = std::string(kMassOnlyFormula);
    slot.mass = {0, 0, 0, 123.456789012345};   // a typed monoisotopic mass only
    slot.position = 7;
    AddModification(r, slot);
    const std::vector<std::string> lines = write(e);
    test::LibraryEntry back = read(lines);
    test::expectSameEntry(e, back, false);
    EXPECT_EQ(back.record->modifications[0].name, "Mystery adduct");
}

TEST_F(LibraryRecordTest, NamesKeepAtMost255CharactersAndTheirOwnDollars) {
    struct Case {
        std::string line;
        std::string name;
    };
    const std::string long300(300, 'n');
    for (const Case& c : {Case{long300 + "$", std::string(255, 'n')}, Case{"Price $5$", "Price $5"},
                          Case{std::string(254, 'x') + "$", std::string(254, 'x')},
                          Case{"Old$ note", "Old$ not"}}) {
        EXPECT_EQ(read({c.line, "A*"}).record->name, c.name) << c.line;
    }
}

TEST_F(LibraryRecordTest, OnlyResidueLinesEndARecord) {
    // Written by older versions: attribute characters and annotation text with "*" and "$", and a record whose
    // residues never got their "*" before the next name line.
    const std::vector<std::string> lines = {
        "First$", "\\AN", "\\ costs $5 * 2", "\\END", "\\HU  *$ ", "ACDE", "FG*",
        "Second$", "KLM",
        "Third$", "\\AN", "\\ no end of block", "PQ*",
    };
    EXPECT_EQ(FindRecordStarts(lines), (std::vector<size_t>{0, 7, 9}));
    test::LibraryEntry first = read(lines, 0);
    EXPECT_EQ(first.record->sequence(), "ACDEFG");
    EXPECT_EQ(first.annotations.lines, std::vector<std::string>{"costs $5 * 2"});
    EXPECT_EQ(first.record->attributes[2], 0x0A);
    RecordReadResult result;
    EXPECT_EQ(read(lines, 7, &result).record->sequence(), "KLM");
    EXPECT_EQ(result.nextLine, 9u);
    EXPECT_EQ(read(lines, 9).record->sequence(), "PQ");
}

TEST_F(LibraryRecordTest, PositionsOutsideTheResiduesAreDropped) {
    const std::vector<std::string> lines = {
        "Hostile$",
        "\\MR 99999 +O1 far",
        "\\MR 9 +O1 past the end",
        "\\MR 2 +O1 kept",
        "\\MC 2 1 9.5",
        "\\MR -3 +O1 negative",
        "\\SS 1 20000",
        "\\SS 3 9",
        "\\SS 2 4",
        "\\CL 1 5 9 9999 70000 x 2",
        "\\OF 1e300",
        "\\HU" + std::string(20000, '?'),
        "\\CC XY",
        "ACDEF*",
    };
    RecordReadResult result;
    test::LibraryEntry e = read(lines, 0, &result);
    const SequenceRecord& r = *e.record;
    EXPECT_EQ(r.length, 5);
    EXPECT_EQ(r.modifications[0].position, 2);
    EXPECT_EQ(r.modifications[0].chargeSign, 1);
    EXPECT_EQ(r.modifications[1].position, 0);
    EXPECT_EQ(r.linkFirst[0], 2);
    EXPECT_EQ(r.linkSecond[0], 4);
    EXPECT_EQ(r.linkFirst[1], 0);
    EXPECT_EQ(r.markCount, 3);
    EXPECT_EQ(r.marks[2], 2);
    EXPECT_EQ(r.numberingOffset, 0);
    EXPECT_EQ(r.chainLetters, "XYcdefgh");
    EXPECT_EQ(result.droppedPositions, 4);   // the modification at 9, the link 3-9, the marks 9 and 9999
    // The attribute characters beyond the residues go nowhere; the modified bit follows the slots alone.
    for (int p = 0; p < 5; ++p) EXPECT_EQ(r.attributes[p], p == 1 ? 0x1F : 0x0F) << p;
    EXPECT_EQ(r.residues[5], '\0');
    EXPECT_EQ(r.contentFlags, kHasModifications | kHasCrossLinks);
}

TEST_F(LibraryRecordTest, TabsSeparateFieldsLikeBlanks) {
    test::LibraryEntry e = read({"Edited by hand$", "\\MR\t2\tO1\tMet oxide", "\\SS\t1\t4", "\\CL\t3\t4",
                                 "\\ID\tP12345", "ACDEF*"},
                                0);
    const SequenceRecord& r = *e.record;
    EXPECT_EQ(r.modifications[0].position, 2);
    EXPECT_EQ(r.modifications[0].formula, "O1");
    EXPECT_EQ(r.modifications[0].name, "Met oxide");
    EXPECT_EQ(r.linkFirst[0], 1);
    EXPECT_EQ(r.linkSecond[0], 4);
    EXPECT_EQ(r.markCount, 2);
    EXPECT_EQ(r.id, "P12345");
}

// Residue lines follow the rule of every reader (lower case raised, numbering passed over), except that the
// spare codes "1" and "2" are residues in korva's own format; what is no residue code is reported.
TEST_F(LibraryRecordTest, ResidueLinesKeepResidueCodesAndReportTheRest) {
    RecordReadResult result;
    test::LibraryEntry e = read({"Mixed$", "  7 acde ACDE-KL12 9 #O", std::string(kMaxResidues, 'A'), "G*"}, 0, &result);
    EXPECT_EQ(e.record->length, kMaxResidues);
    EXPECT_EQ(e.record->sequence().substr(0, 14), "ACDEACDE-KL12A");
    EXPECT_TRUE(result.residuesCut);
    EXPECT_EQ(result.droppedResidues, "#O");

    // The writer never lets a residue byte pass that would end, split or shift the record.
    test::LibraryEntry odd = entry("Odd", "A*B$C\\D E");
    const std::vector<std::string> lines = write(odd);
    EXPECT_EQ(lines.back(), "AXBXCXDXE*");
    EXPECT_EQ(read(lines).record->length, 9);
}

}  // namespace
}  // namespace korva
