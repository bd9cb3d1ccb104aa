// "Enable/disable peptide masses" driven as a user would: moves by button and double click, the pre-screens
// from the system folder's files, and OK with and without deleting the disabled masses.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include <memory>

#include "ms/ui/dual_list_dialog.h"
#include "platform/message_sink.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

std::vector<std::string> texts(const QListWidget* list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    return lines;
}

TEST(DualListDialog, MovesScreensAndHandsBack) {
    test::guiApplication();
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    test::ScratchFolder folder;
    auto background = std::make_unique<PeakList>();
    (*background)[0].mass = 2000.9;
    ASSERT_TRUE(WritePeptideList(folder.file("backgrnd.pep"), *background, 0.1));   // found whatever its case
    folder.write("other.PEP", "!KORVA PEPTIDE\r\n");

    auto list = std::make_unique<PeakList>();
    for (size_t i = 0; i < 5; ++i) (*list)[i].mass = 1000.0 * static_cast<double>(i + 1);
    SwitchOnPeaks(*list);
    TDualListDlg dialog(*list, folder.path(), 0.1);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Enable/disable peptide masses");
    EXPECT_EQ(dialog.backgroundChoice()->itemText(0), "None");
    EXPECT_EQ(dialog.backgroundChoice()->currentText(), "backgrnd.pep");
    EXPECT_EQ(dialog.adductChoice()->currentIndex(), 0);
    EXPECT_FALSE(dialog.enableButton()->isEnabled());
    EXPECT_EQ(texts(dialog.enabledList())[0], " 1   1000.0000");

    // ">" with two lines selected; the row of the first moved line is selected after the move.
    dialog.enabledList()->item(1)->setSelected(true);
    dialog.enabledList()->item(3)->setSelected(true);
    dialog.disableButton()->click();
    EXPECT_EQ(texts(dialog.disabledList()), (std::vector<std::string>{" 2   2000.0000", " 4   4000.0000"}));
    EXPECT_EQ(dialog.enabledList()->currentRow(), 1);
    EXPECT_TRUE(dialog.enableButton()->isEnabled());

    // A double click moves the clicked list's selection back.
    dialog.disabledList()->clearSelection();
    QListWidgetItem* four = dialog.disabledList()->item(1);
    four->setSelected(true);
    emit dialog.disabledList()->itemDoubleClicked(four);
    EXPECT_EQ(dialog.disabledList()->count(), 1);
    EXPECT_EQ(dialog.enabledList()->count(), 4);

    dialog.enableAllButton()->click();
    EXPECT_EQ(dialog.disabledList()->count(), 0);
    EXPECT_FALSE(dialog.enableAllButton()->isEnabled());
    dialog.disableAllButton()->click();
    EXPECT_EQ(dialog.enabledList()->count(), 0);
    dialog.enableAllButton()->click();

    // The background file takes 2000 (within 2 Da at 0.1 %); "None" says there is no file.
    dialog.backgroundButton()->click();
    EXPECT_EQ(texts(dialog.disabledList()), std::vector<std::string>{" 2   2000.0000"});
    dialog.adductButton()->click();
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "No file selected or file not found");

    // OK with "Delete disabled items": 2000 goes and the list closes up.
    dialog.deleteDisabledBox()->setChecked(true);
    dialog.accept();
    EXPECT_EQ(PeakCount(*list), 4);
    EXPECT_EQ((*list)[1].mass, 3000);
    EXPECT_EQ((*list)[4], Peak{});
}

TEST(DualListDialog, OkWithoutDeleteKeepsTheMassesAndCancelKeepsAll) {
    test::guiApplication();
    test::ScratchFolder folder;
    auto list = std::make_unique<PeakList>();
    for (size_t i = 0; i < 3; ++i) (*list)[i].mass = 500.0 + static_cast<double>(i);
    SwitchOnPeaks(*list);
    const PeakList before = *list;
    {
        TDualListDlg dialog(*list, folder.path(), 0.1);
        dialog.enabledList()->item(0)->setSelected(true);
        dialog.disableButton()->click();
        dialog.reject();
    }
    EXPECT_EQ(list->entries, before.entries);
    TDualListDlg dialog(*list, folder.path(), 0.1);
    dialog.enabledList()->item(0)->setSelected(true);
    dialog.disableButton()->click();
    dialog.accept();
    EXPECT_EQ((*list)[0].on, 0);
    EXPECT_EQ((*list)[0].mass, 500);
    EXPECT_EQ((*list)[1].on, 1);
}

}  // namespace
}  // namespace korva
