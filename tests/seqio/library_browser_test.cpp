// The logic behind the library browser and the clipboard export dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sequence_mass.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "seqio/clipboard_export.h"
#include "seqio/library_browser.h"
#include "seqio/library_record.h"
#include "tests/test_support.h"

namespace korva {
namespace {

class LibraryBrowserTest : public ::testing::Test {
protected:
    std::string record(std::string_view name, std::string_view residues) const {
        SequenceRecord r;
        InitRecord(r, table.terminals);
        r.name = std::string(name);
        SetResidues(r, residues);
        return joinLinesCrLf(WriteRecordLines(r, {}, false, table));
    }

    MassTable table = defaultMassTable();
    test::ScratchFolder folder;
    RecordingSink sink;
    ScopedMessageSink scoped{sink};
};

TEST_F(LibraryBrowserTest, ListsSortsOpensAndDeletes) {
    const std::string content = record("lysozyme", std::string(200, 'K')) + record("Albumin", "DAHKS") +
                                record("Lysozyme", "AG") + record("albumin", "W");
    const std::string path = folder.write("PROTEINS.SEQ", content);
    LibraryBrowser browser;
    ASSERT_TRUE(browser.load(path, table));
    ASSERT_EQ(browser.count(), 4);
    EXPECT_EQ(browser.items()[1].text, "[5] Albumin\t\t\xA4" "2");
    EXPECT_EQ(browser.order(false), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(browser.order(true), (std::vector<int>{2, 4, 1, 3}));   // case ignored, equal names in file order
    EXPECT_EQ(browser.caption(), "Sequences in database - PROTEINS.SEQ");
    EXPECT_EQ(browser.sizeText(), "File: " + std::to_string(content.size()) + " bytes");
    EXPECT_EQ(browser.percentText(), "0 %");
    EXPECT_EQ(browser.items()[0].preview, std::string(kLibraryPreviewResidues, 'K'));
    EXPECT_EQ(browser.massText(3), "Mass    146.14 Da");

    EXPECT_EQ(browser.numberOfItem(browser.items()[3].text), 4);
    EXPECT_EQ(browser.numberOfItem("[1] x\t\t\xA4" "5"), 0);
    EXPECT_EQ(browser.numberOfItem("no mark"), 0);

    std::vector<OpenedRecord> opened = browser.open({3, 9, 1}, table);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].record->sequence(), "AG");
    EXPECT_EQ(opened[0].origin.recordNumber, 3);
    EXPECT_EQ(opened[0].origin.fileSize, static_cast<int64_t>(content.size()));
    EXPECT_EQ(opened[1].record->name, "lysozyme");
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "Error selecting file");

    // Cancel keeps the record; OK removes it and the list follows.
    sink.entries.clear();
    sink.scriptAnswers({MessageAnswer::Cancel, MessageAnswer::Ok});
    EXPECT_FALSE(browser.deleteRecord(2, table));
    EXPECT_EQ(test::readFile(path), content);
    EXPECT_TRUE(browser.deleteRecord(2, table));
    ASSERT_EQ(sink.entries.size(), 2u);
    EXPECT_EQ(sink.entries[0].text, "Delete sequence: Albumin$");
    EXPECT_EQ(browser.count(), 3);
    EXPECT_EQ(browser.items()[1].name, "Lysozyme");
    EXPECT_EQ(test::readFile(changeExtension(path, ".BAK")), content);
}

TEST(ClipboardExport, ChoicesFollowTheDisplayAndFastA) {
    ClipboardExportChoices one = InitialExportChoices("Insulin", 0);
    EXPECT_EQ(one.residuesPerLine, 50);
    EXPECT_EQ(one.residueType, kExportOneLetter);
    ClipboardExportChoices three = InitialExportChoices("Insulin", 1);
    EXPECT_EQ(three.residuesPerLine, 20);
    EXPECT_EQ(three.residueType, kExportThreeLetter);
    EXPECT_EQ(three.optionWord(), 1);
    PresetFastA(three);
    EXPECT_EQ(three.shownName, ">Insulin");
    EXPECT_EQ(three.optionWord(), 2);
    EXPECT_EQ(three.residuesPerLine, 60);
    PresetFastA(three);
    EXPECT_EQ(three.shownName, ">Insulin");
}

TEST(ClipboardExport, TextInEveryLayout) {
    const MassTable table = defaultMassTable();
    SequenceRecord r;
    InitRecord(r, table.terminals);
    SetResidues(r, "ACDEFGHIKLMNPQRSTVWYACDEF");
    struct Case {
        int perLine;
        int word;
        std::string text;
    };
    const std::vector<Case> cases = {
        {10, 2, "P (25 res.)\r\nACDEFGHIKL\r\nMNPQRSTVWY\r\nACDEF\r\n"},
        {20, 0, "P (25 res.)\r\nACDEFGHIKLMNPQRSTVWY   20\r\nACDEF   25\r\n"},
        {20, 4, "P (25 res.)\r\n        10        20\r\nACDEFGHIKLMNPQRSTVWY\r\n\r\nACDEF\r\n"},
        {10, 3, "P (25 res.)\r\nAla-Cys-Asp-Glu-Phe-Gly-His-Ile-Lys-Leu-\r\nMet-Asn-Pro-Gln-Arg-Ser-Thr-Val-Trp-Tyr-\r\n"
                "Ala-Cys-Asp-Glu-Phe-\r\n"},
        // Detailed three-letter lines are held to 30 residues; the numbers stand over their residues.
        {100, 5, "P (25 res.)\r\n" + std::string(38, ' ') + "10" + std::string(38, ' ') + "20\r\n"
                 "Ala-Cys-Asp-Glu-Phe-Gly-His-Ile-Lys-Leu-Met-Asn-Pro-Gln-Arg-Ser-Thr-Val-Trp-Tyr-Ala-Cys-Asp-Glu-"
                 "Phe-\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(ClipboardExportText(table, r, "P", c.perLine, c.word), c.text) << c.word;
}

}  // namespace
}  // namespace korva
