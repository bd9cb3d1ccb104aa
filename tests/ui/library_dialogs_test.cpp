// The library browser and the clipboard export dialog on the offscreen platform: the controls show what the
// engine models say, and OK hands back what was chosen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>

#include "core/settings.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "seqio/library_record.h"
#include "seqio/residue_text.h"
#include "seqio/ui/clipboard_export_dialog.h"
#include "seqio/ui/library_browser_dialog.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

std::string recordText(const MassTable& table, std::string_view name, std::string_view residues) {
    SequenceRecord r;
    InitRecord(r, table.terminals);
    r.name = std::string(name);
    SetResidues(r, residues);
    return joinLinesCrLf(WriteRecordLines(r, {}, false, table));
}

TEST(LibraryBrowserDialog, ListsSortsAndOpensTheSelection) {
    test::guiApplication();
    const MassTable table = defaultMassTable();
    test::ScratchFolder folder;
    const std::string path = folder.write("LIB.SEQ", recordText(table, "Zeta", "ACDE") + recordText(table, "alpha", "KK") +
                                                        recordText(table, "Mid", "W"));
    TLibraryBrowserDlg dialog(path, LibraryBrowserMode::Open, table);
    ASSERT_TRUE(dialog.loaded());
    EXPECT_EQ(dialog.windowTitle(), "Sequences in database - LIB.SEQ");
    ASSERT_EQ(dialog.list()->count(), 3);
    EXPECT_EQ(dialog.list()->item(0)->text(), "[4] Zeta");
    EXPECT_EQ(dialog.preview()->text(), "ACDE");
    dialog.sortByName()->setChecked(true);
    EXPECT_EQ(dialog.list()->item(0)->text(), "[2] alpha");

    dialog.list()->item(0)->setSelected(true);
    dialog.list()->item(2)->setSelected(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    std::vector<OpenedRecord> opened = dialog.takeOpenedRecords();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].record->name, "alpha");
    EXPECT_EQ(opened[1].record->name, "Zeta");
    EXPECT_EQ(opened[1].origin.recordNumber, 1);
    EXPECT_EQ(globalSettings().defaults.lastSequenceLoaded, 1);
}

TEST(LibraryBrowserDialog, DeleteModeAsksFirst) {
    test::guiApplication();
    const MassTable table = defaultMassTable();
    test::ScratchFolder folder;
    const std::string path = folder.write("LIB.SEQ", recordText(table, "One", "A") + recordText(table, "Two", "C"));
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    TLibraryBrowserDlg dialog(path, LibraryBrowserMode::Delete, table);
    dialog.list()->setCurrentRow(1);
    dialog.list()->item(1)->setSelected(true);
    dialog.accept();
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "Delete sequence: Two$");
    EXPECT_EQ(test::readFile(path), recordText(table, "One", "A"));
}

TEST(ClipboardExportDialog, StartsFromTheDisplayAndPresetsFastA) {
    test::guiApplication();
    TExpSeq2ClipDlg three("Lysozyme", 1);
    EXPECT_EQ(three.windowTitle(), "Export to clipboard");
    EXPECT_EQ(three.lineLengths()->currentText(), "20");
    EXPECT_EQ(three.choices().optionWord(), 1);
    three.presetFastA();
    EXPECT_EQ(three.nameLabel()->text(), ">Lysozyme");
    EXPECT_EQ(three.choices().residuesPerLine, 60);
    EXPECT_EQ(three.choices().optionWord(), 2);
    TExpSeq2ClipDlg one("Lysozyme", 0);
    EXPECT_EQ(one.choices().residuesPerLine, 50);
    EXPECT_EQ(one.choices().optionWord(), 0);
}

TEST(LibraryBrowserDialog, ALongPreviewWrapsWithinTheDialogAndNoIdleBarShows) {
    test::guiApplication();
    const MassTable table = defaultMassTable();
    test::ScratchFolder folder;
    const std::string residues = std::string(60, 'A') + std::string(60, 'K');
    const std::string path = folder.write("LIB.SEQ", recordText(table, "long", residues) + recordText(table, "short", "W"));
    TLibraryBrowserDlg dialog(path, LibraryBrowserMode::Open, table);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.preview()->text().toStdString(), GroupedResidues(residues, 10));
    // The preview's width does not set the dialog's: the dialog fits the screen and nothing is cut at its right.
    EXPECT_LT(dialog.preview()->minimumSizeHint().width(), dialog.width() / 2);
    EXPECT_LE(dialog.width(), QGuiApplication::primaryScreen()->availableGeometry().width());
    for (const QProgressBar* bar : dialog.findChildren<QProgressBar*>()) EXPECT_FALSE(bar->isVisible());
}

}  // namespace
}  // namespace korva
