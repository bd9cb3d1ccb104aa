// The HPLC parameter dialog is bound to its form: edits reach the model on OK, Reset touches the constants
// only, a value that is no number keeps the dialog open, and files load into the controls.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableView>

#include "digest/ui/retention_dialog.h"
#include "platform/message_sink.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

TEST(RetentionDialog, OkHandsBackWhatTheControlsShow) {
    test::guiApplication();
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    THPLCparamDlg dialog(DefaultRetentionModel(), "/tmp/");
    QAbstractItemModel* grid = dialog.coefficientGrid()->model();
    ASSERT_EQ(grid->rowCount(), kRetentionResidues);
    EXPECT_EQ(grid->data(grid->index(19, 0)).toString(), "Trp");
    EXPECT_EQ(grid->data(grid->index(19, 1)).toString(), "2.34");
    EXPECT_EQ(dialog.constantField(kRetentionB)->text(), "0.0167");

    ASSERT_TRUE(grid->setData(grid->index(19, 1), "2.5", Qt::EditRole));
    EXPECT_FALSE(grid->flags(grid->index(19, 0)) & Qt::ItemIsEditable);
    dialog.constantField(kRetentionT0)->setText("1.75");
    dialog.constantField(kRetentionDT)->setText("oops");
    dialog.accept();
    EXPECT_EQ(dialog.result(), DefaultRetentionModel());   // refused: DT is no number
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, MessageKind::Error);

    dialog.resetConstants();   // T0 and DT back to their defaults; the edited coefficient stays
    EXPECT_EQ(dialog.constantField(kRetentionDT)->text(), "2.00");
    dialog.constantField(kRetentionT0)->setText("1.75");
    dialog.accept();
    EXPECT_EQ(dialog.result().coefficient[19], 2.5);
    EXPECT_EQ(dialog.result().constant[kRetentionT0], 1.75);
    EXPECT_EQ(dialog.result().constant[kRetentionDT], 2.0);
}

TEST(RetentionDialog, SaveAndLoadGoThroughTheControls) {
    test::guiApplication();
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    test::ScratchFolder folder;
    THPLCparamDlg first(DefaultRetentionModel(), folder.path());
    first.constantField(kRetentionQ)->setText("30.125");
    ASSERT_TRUE(first.saveTo(QString::fromStdString(folder.file("column.lcp"))));

    THPLCparamDlg second(DefaultRetentionModel(), folder.path());
    ASSERT_TRUE(second.loadFrom(QString::fromStdString(folder.file("column.lcp"))));
    EXPECT_EQ(second.constantField(kRetentionQ)->text(), "30.125");
    EXPECT_FALSE(second.loadFrom(QString::fromStdString(folder.write("x.lcp", "no header\r\n"))));
    EXPECT_EQ(second.constantField(kRetentionQ)->text(), "30.125");
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "File not in correct format!");
}

}  // namespace
}  // namespace korva
