/*
 * Checks the N- and C-terminus dialog against a record whose C-terminus is the table's second
 * group. The dialog opens on the record's current groups and updates each composition label as its
 * list changes. Rejecting leaves the record untouched, and accepting writes the chosen groups,
 * with their masses and formulas, into the record.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>

#include <memory>

#include "core/ui/terminus_dialog.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

TEST(TerminusDialog, ShowsTheRecordsGroupsAndOkSetsTheChosenOnes) {
    test::guiApplication();
    const MassTable table = defaultMassTable();
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table.terminals);
    // The C-terminus is moved off its default, so the dialog should open with the C list at index
    // 1 while the N list stays at index 0.
    SetTerminalGroup(record->cTerminus, table.terminals.cTerminal[1]);

    {
        // The first dialog lives in its own scope so that it is destroyed after reject() and
        // before the record is checked.
        TSetTermsDlg dialog(*record, table.terminals);
        EXPECT_EQ(dialog.windowTitle(), "Select N- and C-terminus");
        EXPECT_EQ(dialog.nTerminusList()->count(), 5);
        EXPECT_EQ(dialog.nTerminusList()->currentIndex(), 0);
        EXPECT_EQ(dialog.cTerminusList()->currentIndex(), 1);
        EXPECT_EQ(dialog.cCompositionLabel()->text(), "Composition: H2N1");
        dialog.nTerminusList()->setCurrentIndex(4);
        EXPECT_EQ(dialog.nCompositionLabel()->text(), "Composition: C2H3O1");
        dialog.reject();
    }
    EXPECT_EQ(record->nTerminus.name, "Hydrogen");   // Cancel changes nothing

    TSetTermsDlg dialog(*record, table.terminals);
    // N index 4 is the table entry named N-acetylation, and C index 0 carries formula O1H1; both
    // are confirmed below after accept().
    dialog.nTerminusList()->setCurrentIndex(4);
    dialog.cTerminusList()->setCurrentIndex(0);
    dialog.accept();
    EXPECT_EQ(record->nTerminus.name, "N-acetylation");
    EXPECT_DOUBLE_EQ(record->nTerminus.mass[kMonoMass], table.terminals.nTerminal[4].mass[kMonoMass]);
    EXPECT_EQ(record->cTerminus.formula, "O1H1");
}

}  // namespace
}  // namespace korva
