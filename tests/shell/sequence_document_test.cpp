#include <gtest/gtest.h>

#include "core/mass_table.h"
#include "core/settings.h"
#include "platform/message_sink.h"
#include "seqio/library_file.h"
#include "seqio/library_record.h"
#include "shell/sequence_document.h"
#include "tests/test_support.h"

namespace korva {
namespace {

class SequenceDocumentTest : public ::testing::Test {
protected:
    SequenceRecord make(std::string_view name, std::string_view residues) const {
        SequenceRecord record;
        InitRecord(record, table.terminals);
        record.name = std::string(name);
        SetResidues(record, residues);
        return record;
    }
    std::string library(std::string_view name, std::string_view residues) const {
        return joinLinesCrLf(WriteRecordLines(make(name, residues), {}, false, table));
    }

    MassTable table = defaultMassTable();
    test::ScratchFolder folder;
    RecordingSink sink;
    ScopedMessageSink scoped{sink};
};

TEST_F(SequenceDocumentTest, SummaryAndResidueBlock) {
    SequenceRecord record = make("bradykinin", "RPPGFSPFR");
    const std::string average = SequenceSummaryText(table, record, 0);
    EXPECT_EQ(average.substr(0, 34), "Length: 9   Protein mass (Av): 106");
    EXPECT_NE(average.find(" Da   N-/C-terminus: "), std::string::npos);
    EXPECT_NE(SequenceSummaryText(table, record, kDisplayMonoisotopic).find("Protein mass (Mo): 1059.56 Da"),
              std::string::npos);
    record.chainCount = 2;
    EXPECT_EQ(SequenceSummaryText(table, record, 0).substr(0, 23), "Length: 9 [2 chains]   ");

    EXPECT_EQ(ResidueBlockText(make("", "")), "");
    const std::string block = ResidueBlockText(make("x", std::string(61, 'A') + "K"));
    EXPECT_EQ(block, "     1  " + std::string(10, 'A') + " " + std::string(10, 'A') + " " + std::string(10, 'A') + " " +
                         std::string(10, 'A') + " " + std::string(10, 'A') + " " + std::string(10, 'A') + " \n" +
                         "    61  AK \n");
    EXPECT_EQ(ShownSequenceName(" >>sp|P1 name"), "sp|P1 name");
    EXPECT_EQ(ShownSequenceName(" > "), "");
}

TEST_F(SequenceDocumentTest, OnlyALibraryRecordWithANumberIsSavedInPlace) {
    const std::string lib = folder.write("LIB.SEQ", library("one", "AAAA"));
    const std::string fasta = folder.write("p.fasta", ">one\nAAAA\n");
    struct Case {
        std::string text;
        int number;
        bool place;
    };
    for (const Case& c : {Case{lib, 1, true}, Case{lib, 0, false}, Case{fasta, 1, false},
                          Case{"New sequence", 1, false}, Case{"Import from clipboard", 1, false}}) {
        SCOPED_TRACE(c.text);
        SequenceOrigin origin;
        SetOrigin(origin, c.text, c.number);
        EXPECT_EQ(HasLibraryPlace(origin), c.place);
        if (!c.place) { EXPECT_EQ(SaveInPlace(origin, make("one", "K"), {}, false, table), -1); }
    }
    EXPECT_TRUE(sink.entries.empty());   // no place at all is no failed write: Save as follows without a word
}

TEST_F(SequenceDocumentTest, SaveAsAppendsToALibraryAndAsksBeforeReplacingAnythingElse) {
    const SequenceRecord record = make("two", "KKKK");
    // A library is appended to, and a name without extension gets ".SEQ".
    folder.write("LIB.SEQ", library("one", "AAAA"));
    SaveAsResult saved = SaveSequenceAs(folder.file("LIB"), record, {}, table);
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.path, folder.file("LIB.SEQ"));
    EXPECT_EQ(saved.recordNumber, 2);
    EXPECT_TRUE(sink.entries.empty());

    struct Case {
        const char* name;
        std::string content;
        const char* question;
    };
    for (const Case& c : {Case{"p.fasta", ">x\nAAAA\n", "File format may be in FastA format.\rOverwrite?"},
                          Case{"s.txt", "ID   X\nSQ   \n AAAA\n//\n", "File format may be in EMBL/Swiss format.\rOverwrite?"},
                          Case{"plain.txt", "AAAA\n", "File already exists, overwrite?"}}) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.write(c.name, c.content);
        sink.entries.clear();
        sink.scriptAnswers({MessageAnswer::No});
        EXPECT_FALSE(SaveSequenceAs(path, record, {}, table).ok);
        ASSERT_EQ(sink.entries.size(), 2u);
        EXPECT_EQ(sink.entries[0].text, c.question);
        EXPECT_EQ(sink.entries[1].text, "Sequence not saved!!");
        EXPECT_EQ(test::readFile(path).size(), c.content.size());

        sink.scriptAnswers({MessageAnswer::Yes});
        saved = SaveSequenceAs(path, record, {}, table);
        EXPECT_TRUE(saved.ok);
        EXPECT_EQ(saved.recordNumber, 1);
        EXPECT_EQ(FileKind(path), LibraryFileKind::SingleRecordLibrary);
    }
}

}  // namespace
}  // namespace korva
