/*
 * Tests the conversion of typed, clipboard and list text into residue strings checked against the
 * default mass table, the cap on record length and the message that goes with it, and the removal
 * of library files left empty. The fixture gives each test a fresh table and a RecordingSink that
 * collects messages for the whole test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/mass_table.h"
#include "platform/message_sink.h"
#include "seqio/ascii_buffer.h"
#include "seqio/swissprot_fasta_file.h"
#include "seqio/library_browser.h"
#include "seqio/peptide_list_file.h"
#include "seqio/residue_text.h"
#include "tests/test_support.h"

namespace korva {
namespace {

// sink is declared before scoped, so it is built first and destroyed last, outliving the
// ScopedMessageSink that points at it.
class ResidueTextTest : public ::testing::Test {
protected:
    MassTable table = defaultMassTable();
    RecordingSink sink;
    ScopedMessageSink scoped{sink};
};

TEST_F(ResidueTextTest, PlainTextKeepsKnownCodesAndSaysWhenTheRecordIsFull) {
    // Groups of ten are joined by single blanks; an exact multiple of ten gets no trailing blank,
    // and empty input stays empty.
    EXPECT_EQ(GroupedResidues("ACDEFGHIKLMNPQ", 10), "ACDEFGHIKL MNPQ");
    EXPECT_EQ(GroupedResidues("ACDEFGHIKL", 10), "ACDEFGHIKL");
    EXPECT_EQ(GroupedResidues("", 10), "");
    // Lower case is raised, while blanks, line ends, the dot, the tab, the star and the high byte
    // are all left out.
    EXPECT_EQ(PlainTextResidues("ac d\r\nE.f\tg*\xE9", table), "ACDEFG");
    SequenceRecord record;
    InitRecord(record, table.terminals);
    // Exactly kMaxResidues letters fit silently, and the empty sink also shows that the calls
    // above said nothing. One letter more returns false, keeps kMaxResidues letters and adds one
    // cut message.
    EXPECT_TRUE(SetResiduesOrSayCut(record, std::string(kMaxResidues, 'A')));
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_FALSE(SetResiduesOrSayCut(record, std::string(kMaxResidues + 1, 'A')));
    EXPECT_EQ(record.length, kMaxResidues);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, kSequenceCutMessage);
}

TEST_F(ResidueTextTest, ClipboardFastaEntriesInOnePass) {
    // Text before the first '>' is ignored. Entries left with no residues (no lines, a blank line,
    // or only a star and a high byte) give no entry. In the first entry, blanks, the star and the
    // digit go and lower case is raised.
    const std::string text = "junk before\n>first entry\nac gt\r\nXB*1K\n>empty\n>second\nWWW\n>blank\n\n>unknown\n*\x91\n";
    const std::vector<ClipboardFastaEntry> entries = ClipboardFastaEntries(text, table);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].header, "first entry");
    EXPECT_EQ(entries[0].residues, "ACGTXBK");
    EXPECT_EQ(entries[1].header, "second");
    EXPECT_EQ(entries[1].residues, "WWW");

    std::string many;
    // There are five entries more than the cap, plus a long one, so the result stops at
    // kMaxFastaTextEntries before the long entry is reached.
    for (int k = 0; k < kMaxFastaTextEntries + 5; ++k) many += ">e" + std::to_string(k) + "\nK\n";
    many += ">long\n" + std::string(kMaxResidues + 3, 'G') + "\n";
    const std::vector<ClipboardFastaEntry> capped = ClipboardFastaEntries(many, table);
    EXPECT_EQ(capped.size(), static_cast<size_t>(kMaxFastaTextEntries));
    // On its own, the long entry is kept, cut to kMaxResidues letters and flagged.
    const std::vector<ClipboardFastaEntry> cut = ClipboardFastaEntries(">long\n" + std::string(kMaxResidues + 3, 'G'), table);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_TRUE(cut[0].cut);
    EXPECT_EQ(cut[0].residues.size(), static_cast<size_t>(kMaxResidues));
}

// The one rule of every reader: letters raised when the table has them, chain breaks kept, numbering, blanks and
// stops passed over without a word, anything else named once.
TEST_F(ResidueTextTest, SequenceResiduesKeepCodesAndNameWhatTheyDrop) {
    // Each dropped character is named once, in the order first seen, so "MOJKO#J" names O, J and
    // #. Blanks, '*' and numbering digits are passed over silently. With DigitsIn::Codes, 1 and 2
    // stay in the residues while 3 goes unnamed.
    const struct {
        const char* text;
        DigitsIn digits;
        const char* residues;
        const char* dropped;
    } cases[] = {
        {" 1 mkvla AGIVG 11", DigitsIn::Numbering, "MKVLAAGIVG", ""},
        {"MK-VL*", DigitsIn::Numbering, "MK-VL", ""},
        {"MOJKO#J", DigitsIn::Numbering, "MK", "OJ#"},
        {"A1B2C3\xC6\xE6", DigitsIn::Codes, "A1B2C\xC6", "\xE6"},
        {"A1B2C3", DigitsIn::Numbering, "ABC", ""},
    };
    for (const auto& c : cases) {
        std::string dropped;
        EXPECT_EQ(SequenceResidues(c.text, table, &dropped, c.digits), c.residues) << c.text;
        EXPECT_EQ(dropped, c.dropped) << c.text;
    }
    // Dropped letters are joined by ", " ahead of the fixed reason.
    EXPECT_EQ(DroppedResiduesText("OJ"), "O, J dropped: no residue code of the mass table");
}

// Clipboard entries go by the same rule, and one warning names the entries that lost letters.
TEST_F(ResidueTextTest, ClipboardEntriesSayWhatTheyDropped) {
    // A single warning comes only from the entry that lost O; the clean entry adds none.
    const auto entries = ClipboardFastaEntries(">sp|P1|PYL_X pyrrolysine\nMKOZ\n>clean\nMK\n", table);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].residues, "MKZ");
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, MessageKind::Warning);
    EXPECT_NE(sink.entries[0].text.find("O dropped: no residue code"), std::string::npos) << sink.entries[0].text;
}

TEST_F(ResidueTextTest, PeptideListCutsAtTheEndOfEveryPeptide) {
    SequenceRecord record;
    InitRecord(record, table.terminals);
    // A value set beforehand must be cleared by the read.
    record.cleavageList[5] = 77;   // whatever was there before goes
    // The comment line, the empty line and the lower-case line add nothing, and the digits after
    // SAMPLER go. The cleavage list holds the running end of each peptide, 8 and then 15, followed
    // by zeros.
    EXPECT_TRUE(ReadPeptideList("PEPTIDEK\r\n# note\n\nlower gav\nSAMPLER 12\n", "list.txt", record));
    EXPECT_EQ(record.sequence(), "PEPTIDEKSAMPLER");
    EXPECT_EQ(record.name, "Peptide list : list.txt");
    EXPECT_EQ(record.cleavageList[0], 8);
    EXPECT_EQ(record.cleavageList[1], 15);
    EXPECT_EQ(record.cleavageList[2], 0);
    EXPECT_EQ(record.cleavageList[5], 0);

    std::string longList;
    // 1100 peptides of ten letters go past the limit. The read returns false, and entry 999 holds
    // the cut end, kMaxResidues.
    for (int k = 0; k < 1100; ++k) longList += "ACDEFGHIKL\n";
    EXPECT_FALSE(ReadPeptideList(longList, "long.txt", record));
    EXPECT_EQ(record.length, kMaxResidues);
    EXPECT_EQ(record.cleavageList[999], kMaxResidues);
    EXPECT_EQ(record.cleavageList[1000], 0);   // the peptides past the end add no position
    // The cut is reported as the last message.
    EXPECT_EQ(sink.entries.back().text, kSequenceCutMessage);
}

TEST_F(ResidueTextTest, ALibraryEmptiedByDeletesIsRemoved) {
    test::ScratchFolder folder;
    const std::string emptied = folder.write("EMPTY.SEQ", "\r\n");
    const std::string kept = folder.write("KEPT.SEQ", "0123456789");
    // A file holding only CRLF counts as emptied: it is deleted, true is returned and the success
    // message names its path. A file with content, or a missing file, returns false and is left as
    // it is.
    EXPECT_TRUE(RemoveEmptiedLibrary(emptied));
    EXPECT_FALSE(std::filesystem::exists(emptied));
    EXPECT_EQ(sink.entries.back().text, "File\r" + emptied + "\rhas been successfully deleted");
    EXPECT_FALSE(RemoveEmptiedLibrary(kept));
    EXPECT_FALSE(RemoveEmptiedLibrary(folder.file("GONE.SEQ")));
    EXPECT_TRUE(std::filesystem::exists(kept));
}

}  // namespace
}  // namespace korva
