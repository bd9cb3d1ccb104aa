// "Import ASCII", "Convert DNA sequence to protein" and "Select sequence" are bound to their engine models.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextCursor>

#include "core/mass_table.h"
#include "platform/message_sink.h"
#include "seqio/ui/convert_dna_dialog.h"
#include "seqio/ui/import_ascii_dialog.h"
#include "seqio/ui/select_sequence_dialog.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// Selects the first occurrence of text, with the anchor at its start and the cursor at its end, as
// a user would; a missing text fails the test and returns early.
void select(QPlainTextEdit* memo, const QString& text) {
    const int at = memo->toPlainText().indexOf(text);
    ASSERT_GE(at, 0);
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(at);
    cursor.setPosition(at + text.size(), QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
}

TEST(ImportDialogs, ConvertDnaShowsFramesAndHandsBackTheProtein) {
    test::guiApplication();
    // Frame 1 reads ATG GCC TAA as M, A and the stop shown as X; frame 4 reads the reverse
    // complement TTA GGC CAT as LGH.
    TConvertDNAdlg dialog("atggcctaa", "gene");
    EXPECT_EQ(dialog.frameLabel(1)->text(), "2 ORFs/2 res");
    EXPECT_EQ(dialog.frameButton(4)->text(), "&4<");
    EXPECT_EQ(dialog.proteinMemo()->toPlainText(), "MAX");
    dialog.frameButton(4)->click();
    EXPECT_EQ(dialog.proteinCaption()->text(), "Protein sequence (reading frame 4):");
    EXPECT_EQ(dialog.proteinMemo()->toPlainText(), "LGH");
    dialog.frameButton(1)->click();
    // Longest-only drops the stop, leaving "MA", which accept() hands back through protein().
    dialog.longestOnlyBox()->setChecked(true);
    EXPECT_EQ(dialog.proteinMemo()->toPlainText(), "MA");
    dialog.accept();
    EXPECT_EQ(dialog.protein(), "MA");
}

TEST(ImportDialogs, ImportAsciiTakesSelectionsAndFillsTheRecord) {
    test::guiApplication();
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    const MassTable table = defaultMassTable();
    TextImport model(table);
    model.loadClipboard("Gene notes\nname: Test protein\ndna: atg nnn gcc taa\n");
    SequenceRecord record;
    SequenceOrigin origin;
    tAnnotList annotations;
    TImportASCIDlg dialog(model, record, origin, annotations);
    EXPECT_EQ(dialog.nameLabel()->text(), "Unnamed sequence");

    // With no selection nothing is taken, and exactly one message goes to the sink.
    dialog.takeName();   // nothing selected
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "No text selected");

    select(dialog.importBox(), "Test protein");
    dialog.takeName();
    EXPECT_EQ(dialog.nameLabel()->text(), "Test protein");

    std::string handedOver;
    // The stub records the DNA the dialog hands over, with spaces removed and upper-cased, and
    // translates frame 1: ATG, NNN, GCC, TAA give M, X, A, X, so the length is 4.
    dialog.setDnaTranslator([&](const std::string& dna, const std::string&) -> std::optional<std::string> {
        handedOver = dna;
        return TranslateFrame(dna, 1).protein;
    });
    select(dialog.importBox(), "atg nnn gcc taa");
    dialog.takeDna();
    EXPECT_EQ(handedOver, "ATGNNNGCCTAA");
    EXPECT_EQ(dialog.sequenceLabel()->text(), "MXAX");
    EXPECT_EQ(dialog.lengthLabel()->text(), "4");

    dialog.annotationBox()->setChecked(true);
    dialog.accept();
    EXPECT_EQ(record.name, "Test protein");
    EXPECT_EQ(record.sequence(), "MXAX");
    EXPECT_EQ(origin.text, "Import from clipboard");
    // Checking the annotation box stores three annotation lines, as many as the clipboard text
    // holds.
    EXPECT_EQ(annotations.lines.size(), 3u);
}

TEST(ImportDialogs, SelectSequenceListsEntries) {
    test::guiApplication();
    SelectSequenceDialog dialog({"ALBU_HUMAN Albumin", "INS_HUMAN Insulin"});
    EXPECT_EQ(dialog.windowTitle(), "Select sequence");
    EXPECT_EQ(dialog.list()->count(), 2);
    // chosen() counts from one: row 0 gives 1 and row 1 gives 2.
    EXPECT_EQ(dialog.chosen(), 1);
    dialog.list()->setCurrentRow(1);
    EXPECT_EQ(dialog.chosen(), 2);
}

}  // namespace
}  // namespace korva
