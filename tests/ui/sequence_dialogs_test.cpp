/*
 * Drives the shell's sequence dialogs without showing them. The highlight dialog filters typed
 * motifs, keeps or clears its cells, and saves and loads profiles through the file-question hook.
 * The fragment dialog's spinners show displayed residue numbers that range() turns back into
 * positions. The print-sequence dialog returns its preset and whatever boxes were ticked as
 * ReportOptions. FileAnswer scripts the file question for as long as it lives and records each
 * request, so a test can check the folder it was asked in.
 */
#include "shell/ui/sequence_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <memory>

#include "core/mass_table.h"
#include "core/settings.h"
#include "platform/message_sink.h"
#include "platform/qt/user_dialogs.h"
#include "shell/highlight_profile.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// Built once on first use and shared by every test here.
const MassTable& table() {
    static const MassTable t = defaultMassTable();
    return t;
}

// Answers every file question with `path`, for as long as it lives.
struct FileAnswer {
    explicit FileAnswer(QString path) {
        // The lambda captures this, so each request is recorded in this object's asked list. Every
        // request gets the same path.
        qt::setDialogHookForTesting([this, path](const qt::DialogRequest& request) -> std::optional<qt::DialogAnswer> {
            asked.push_back(request);
            return qt::DialogAnswer{.path = path};
        });
    }
    ~FileAnswer() { qt::setDialogHookForTesting({}); }
    std::vector<qt::DialogRequest> asked;
};

TEST(HighlightDialog, CellsKeepResiduesAndProfilesGoThroughTheSystemFolder) {
    test::guiApplication();
    test::ScratchFolder folder;
    HighlightDialog::State state;
    state.patterns[0][0] = "RK";
    state.keep = false;
    {
        HighlightDialog dialog(state, table(), kDefaultColours, folder.path());
        EXPECT_EQ(dialog.windowTitle(), "Highlight residues (motifs)");
        // With keep off, the dialog starts with empty cells even though the state holds "RK".
        EXPECT_EQ(dialog.cell(1, 0)->text(), "");   // emptied unless kept
    }
    state.keep = true;
    HighlightDialog dialog(state, table(), kDefaultColours, folder.path());
    EXPECT_EQ(dialog.cell(1, 0)->text(), "RK");
    QLineEdit* cell = dialog.cell(2, 3);
    cell->setFocus();
    cell->clear();
    // Each character is inserted and textEdited is emitted by hand, because programmatic edits do
    // not send that signal and the filter runs on it.
    for (QChar ch : QStringLiteral("n-x?t #*sJ")) cell->insert(ch), emit cell->textEdited(cell->text());
    EXPECT_EQ(cell->text(), "NX?TS");   // upper-cased; "-", blanks, "#", "*" and J (no residue) dropped

    {
        FileAnswer answer(QString::fromStdString(folder.file("motifs")));
        ASSERT_TRUE(dialog.saveProfile());
        ASSERT_EQ(answer.asked.size(), 1u);
        // The file question opens in the folder the dialog was given.
        EXPECT_EQ(answer.asked[0].folder, QString::fromStdString(folder.path()));
    }
    std::string error;
    // ".hlp" is added to the answered name. Dialog cell (2,3) is profile entry [1][3], since cell
    // rows count from one.
    const auto saved = ReadHighlightProfile(table(), folder.file("motifs.hlp"), error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ((*saved)[1][3], "NX?TS");

    cell->clear();
    dialog.cell(1, 0)->clear();
    {
        // For loading, the answer carries the full file name with its extension.
        FileAnswer answer(QString::fromStdString(folder.file("motifs.hlp")));
        ASSERT_TRUE(dialog.loadProfile());
    }
    EXPECT_EQ(dialog.cell(1, 0)->text(), "RK");
    EXPECT_EQ(dialog.state().patterns[1][3], "NX?TS");

    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    const std::string other = folder.write("other.txt", "hello\n");
    {
        FileAnswer answer(QString::fromStdString(other));
        EXPECT_FALSE(dialog.loadProfile());
    }
    ASSERT_EQ(sink.entries.size(), 1u);
    // A file that is no profile gives one message naming it.
    EXPECT_EQ(sink.entries[0].text, "File " + other + " is not a highlight profile");
    EXPECT_EQ(dialog.cell(1, 0)->text(), "RK");   // a refused file changes nothing
}

TEST(FragmentDialog, SpinnersRunOverDisplayedNumbers) {
    test::guiApplication();
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table().terminals);
    SetResidues(*record, "ACDEFGHIKLMNPQRSTVWY");
    AssignChains(*record, false);
    record->numberingOffset = 100;
    // Offset 100 shows residues 1 to 20 as 101 to 120, and the initial range 3 to 20 as 103 to
    // 120.
    TFragWinDlg dialog(*record, TFragWinDlg::Purpose::Fragment, 3, 20);
    EXPECT_EQ(dialog.windowTitle(), "Create fragment");
    EXPECT_EQ(dialog.firstBox()->minimum(), 101);
    EXPECT_EQ(dialog.lastBox()->maximum(), 120);
    EXPECT_EQ(dialog.firstBox()->value(), 103);
    EXPECT_EQ(dialog.lastBox()->value(), 120);
    dialog.retainBox()->setChecked(true);
    const FragmentRange range = dialog.range();
    EXPECT_EQ(range.first, 3);
    EXPECT_EQ(range.last, 20);
    // With retain ticked, the offset is 100 + 3 - 1 = 102, so the fragment's first residue keeps
    // its number 103.
    EXPECT_EQ(range.offset, 102);

    record->numberingOffset = -5;
    // Residue 1 is shown as -5. The retain box is hidden for an underline range.
    TFragWinDlg underline(*record, TFragWinDlg::Purpose::Underline, 1, record->length);
    EXPECT_EQ(underline.windowTitle(), "Select underline range");
    EXPECT_TRUE(underline.retainBox()->isHidden());
    EXPECT_EQ(underline.firstBox()->value(), -5);
    underline.firstBox()->setValue(-1);
    underline.lastBox()->setValue(2);
    // Displayed -1 maps to position 5 and displayed 2 to position 7. Numbering skips zero, so -5
    // to -1 are positions 1 to 5 and 1 is position 6.
    EXPECT_EQ(underline.range().first, 5);
    EXPECT_EQ(underline.range().last, 7);
}

TEST(PrintSequenceDialog, PresetAndAnswer) {
    test::guiApplication();
    ReportOptions preset;
    preset.extendedInfo = true;
    preset.threeLetter = true;
    PrintSequenceDialog dialog(preset);
    EXPECT_EQ(dialog.windowTitle(), "Print sequence");
    ReportOptions options = dialog.options();
    EXPECT_TRUE(options.extendedInfo);
    EXPECT_TRUE(options.threeLetter);
    // The preset leaves the font unset, and the dialog answers with the 10-point default.
    EXPECT_EQ(options.fontPoints, 10);
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        if (box->text() == "&Mark 10" || box->text() == "Omit hea&der") box->setChecked(true);
    for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
        if (radio->text() == "Large (12 point)") radio->setChecked(true);
    // The comment field is found by its object name, while boxes and radios are found by their
    // labels with mnemonics.
    dialog.findChild<QLineEdit*>("comment")->setText("batch 7");
    options = dialog.options();
    EXPECT_TRUE(options.mark10);
    EXPECT_TRUE(options.omitHeader);
    EXPECT_EQ(options.fontPoints, 12);
    EXPECT_EQ(options.comment, "batch 7");
}

}  // namespace
}  // namespace korva
