// "Edit mass files" offscreen: pages, typed edits and the close question, saving into the system folder, the
// composition editor on a cell, pK transfer, standard elements, an element in use cleared, and the printout.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <filesystem>
#include <map>
#include <memory>

#include "core/sequence_record.h"
#include "core/settings.h"
#include "core/ui/terminus_dialog.h"
#include "platform/message_sink.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/composition_dialog.h"
#include "shell/ui/main_window.h"
#include "shell/ui/mass_file_dialog.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// The default table is overwritten by the test data's mass and terminal files. The mass file copy
// makes the scratch folder the system folder into which saves are written.
class MassFileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        LoadMassFile(table, test::dataFolder() + "/AA_MASS.MSS");
        LoadTerminalGroups(table, test::dataFolder() + "/TERMINALS.TMS");
        std::filesystem::copy_file(test::dataFolder() + "/AA_MASS.MSS", folder.file("AA_MASS.MSS"));
    }
    // Both hooks are global and would otherwise carry over into the next test.
    void TearDown() override {
        qt::setDialogHookForTesting({});
        qt::setModalRunnerForTesting({});
    }
    // Typing into a cell as the grid's editor would.
    static void type(TEditMassDlg& dialog, MassGrid grid, int row, int column, const char* text) {
        // Setting an item's text directly goes through the same change handling as an edit in the
        // grid.
        dialog.grid(grid)->item(row, column)->setText(QString::fromLatin1(text));
    }
    static int rowOf(const TEditMassDlg& dialog, char code) {
        // Searches the residue code column over all residue rows, and returns -1 when no row holds
        // `code`.
        for (int row = 0; row < kResidueRows; ++row)
            if (dialog.grid(MassGrid::Residues)->item(row, kResidueCode)->text() == QChar(code)) return row;
        return -1;
    }
    // True when any recorded message contains `part`.
    bool asked(const std::string& part) const {
        for (const auto& entry : sink.entries)
            if (entry.text.find(part) != std::string::npos) return true;
        return false;
    }

    test::ScratchFolder folder;
    MassTable table = defaultMassTable();
    // Declared before `scoped`, so the guard is destroyed first.
    RecordingSink sink;
    ScopedMessageSink scoped{sink};
};

TEST_F(MassFileDialogTest, OpensOnEachPageAndHidesTheSaveButtonsOnTheAtomicMasses) {
    for (MassEditorPage page : {MassEditorPage::MassFile, MassEditorPage::Termini, MassEditorPage::AtomicMasses}) {
        // show() is needed because isVisible stays false for a dialog that was never shown.
        TEditMassDlg dialog(table, "AA_MASS.MSS", folder.path(), page);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Edit mass files");
        EXPECT_EQ(dialog.pages()->currentIndex(), static_cast<int>(page));
        EXPECT_EQ(dialog.button("save")->isVisible(), page != MassEditorPage::AtomicMasses);
        EXPECT_EQ(dialog.button("saveAs")->isVisible(), page != MassEditorPage::AtomicMasses);
    }
    // Without a page argument the dialog opens on the mass file page.
    TEditMassDlg dialog(table, "AA_MASS.MSS", folder.path());
    EXPECT_EQ(dialog.pages()->tabText(0), "&Mass file");
    EXPECT_EQ(dialog.pages()->tabText(2), "&Atomic masses");
    EXPECT_EQ(dialog.grid(MassGrid::Residues)->rowCount(), 32);
    EXPECT_EQ(dialog.grid(MassGrid::NTerminal)->item(1, kTerminalName)->text(), "Pyroglutamic acid");
    EXPECT_EQ(dialog.protonField()->text(), "1.00727647");
    EXPECT_EQ(dialog.grid(MassGrid::Elements)->item(15, kElementSymbol)->text(), "Fe");
    // The mono column is computed from the composition: typing a formula updates it, as the next
    // test shows.
    EXPECT_FALSE(dialog.grid(MassGrid::Residues)->item(0, kResidueMono)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(dialog.button("defaultElements")->toolTip(), "Set default values");

    // Alt+letter reaches one control on each page: a clash would only move the focus between them.
    for (int page = 0; page < dialog.pages()->count(); ++page) {
        // Mnemonics are checked per page. The letter after the first '&' of each tab title, of
        // each button directly on the dialog and of each button on that page must not repeat.
        std::map<QChar, QString> seen;
        auto take = [&](const QString& text) {
            const int amp = text.indexOf('&');
            if (amp < 0 || amp + 1 >= text.size()) return;
            const QChar key = text.at(amp + 1).toLower();
            EXPECT_FALSE(seen.count(key)) << "page " << page << ": " << text.toStdString() << " and "
                                          << seen[key].toStdString();
            seen[key] = text;
        };
        for (int tab = 0; tab < dialog.pages()->count(); ++tab) take(dialog.pages()->tabText(tab));
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->parentWidget() == &dialog || dialog.pages()->widget(page)->isAncestorOf(b)) take(b->text());
    }
}

TEST_F(MassFileDialogTest, TypedResidueEditAsksOnOkAndYesSavesIt) {
    TEditMassDlg dialog(table, "AA_MASS.MSS", folder.path());
    const int a = rowOf(dialog, 'A');
    // Typing a new formula marks the dialog modified and recomputes the mono mass to 89.04768.
    type(dialog, MassGrid::Residues, a, kResidueComposition, "C3H7N1O2");
    EXPECT_EQ(dialog.windowTitle(), "Edit mass files - modified");
    EXPECT_EQ(dialog.grid(MassGrid::Residues)->item(a, kResidueMono)->text(), "89.04768");

    // Cancel in the save question keeps the dialog open. Yes saves the file into the folder and
    // accepts.
    sink.scriptAnswers({MessageAnswer::Cancel});
    dialog.accept();
    EXPECT_TRUE(asked("Tables have changed\rSave before closing?"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    sink.scriptAnswers({MessageAnswer::Yes});
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    MassTable saved = table;
    // Reloading into a copy of the table checks the written file itself, not the dialog's memory.
    LoadMassFile(saved, folder.file("AA_MASS.MSS"));
    EXPECT_EQ(saved.entryFor('A').formula, "C3H7N1O2");
    EXPECT_EQ(dialog.table().entryFor('A').formula, "C3H7N1O2");

    // closing with the window's X asks too; "&Cancel" does not
    TEditMassDlg other(table, "AA_MASS.MSS", folder.path());
    // A name change on the N-terminal page also counts as modified. reject() asks the question,
    // but the Cancel button closes without asking.
    type(other, MassGrid::NTerminal, 2, kTerminalName, "Formyl");
    sink.entries.clear();
    sink.scriptAnswers({MessageAnswer::Cancel});
    other.reject();
    EXPECT_TRUE(asked("Save before closing?"));
    sink.entries.clear();
    other.button("cancel")->click();
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_EQ(other.result(), QDialog::Rejected);
}

TEST_F(MassFileDialogTest, SaveAsWritesTheCutNameIntoTheSystemFolder) {
    TEditMassDlg dialog(table, "AA_MASS.MSS", folder.path());
    type(dialog, MassGrid::Residues, 0, kResidueName, "Changed");
    // The hook's directory is ignored. The name is cut to 20 characters, "A very long mass fil",
    // given the .MSS suffix and written to the system folder.
    qt::setDialogHookForTesting([](const qt::DialogRequest& request) -> std::optional<qt::DialogAnswer> {
        EXPECT_EQ(request.title, "Save mass file");
        qt::DialogAnswer answer;
        answer.path = "/tmp/somewhere/A very long mass file name.mss";
        return answer;
    });
    dialog.button("saveAs")->click();
    EXPECT_TRUE(std::filesystem::exists(folder.file("A very long mass fil.MSS")));
    EXPECT_EQ(dialog.massFileName(), "A very long mass fil.MSS");
    // Saving clears the " - modified" mark from the title.
    EXPECT_EQ(dialog.windowTitle(), "Edit mass files");
}

TEST_F(MassFileDialogTest, CompositionEditorOnACellTransferPkAndDefaults) {
    TEditMassDlg dialog(table, "AA_MASS.MSS", folder.path());
    const int g = rowOf(dialog, 'G');
    // The runner stands in for the composition editor. It checks the cell's formula and sets the
    // carbon counter from 2 to 3 before accepting.
    qt::setModalRunnerForTesting([](QDialog& modal) {
        auto* composition = dynamic_cast<TedComposDlg*>(&modal);
        EXPECT_NE(composition, nullptr);
        if (!composition) return int(QDialog::Rejected);
        EXPECT_EQ(composition->formula(), "C2H3N1O1");
        composition->counter(1)->setValue(3);   // carbon
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(dialog.editComposition(MassGrid::Residues, g));
    EXPECT_EQ(dialog.grid(MassGrid::Residues)->item(g, kResidueComposition)->text(), "C3H3N1O1");
    EXPECT_TRUE(dialog.editor().residuesModified());

    // With Third, cysteine's pK becomes 10.30. With Clear, lysine's charge becomes 0.
    dialog.transferPk(PkTransfer::Third);
    EXPECT_EQ(dialog.grid(MassGrid::Residues)->item(rowOf(dialog, 'C'), kResiduePK)->text(), "10.30");
    dialog.transferPk(PkTransfer::Clear);
    EXPECT_EQ(dialog.grid(MassGrid::Residues)->item(rowOf(dialog, 'K'), kResidueCharge)->text(), "0");

    // A typed zinc mass and proton value are both put back by the default-elements button.
    type(dialog, MassGrid::Elements, 14, kElementMono, "65.39");
    dialog.protonField()->setText("2.0");
    dialog.button("defaultElements")->click();
    EXPECT_EQ(dialog.grid(MassGrid::Elements)->item(14, kElementMono)->text().toDouble(), 63.92914201);
    EXPECT_EQ(dialog.protonField()->text(), "1.00727647");
}

TEST_F(MassFileDialogTest, ClearingAnElementInUseAsksNamingItsFormulas) {
    TEditMassDlg dialog(table, "AA_MASS.MSS", folder.path(), MassEditorPage::AtomicMasses);
    // Row 5 is sulphur, and an empty symbol stays empty. On OK, every residue whose formula uses S
    // is named; "No" keeps the dialog open.
    type(dialog, MassGrid::Elements, 5, kElementSymbol, "");   // sulphur
    EXPECT_EQ(dialog.grid(MassGrid::Elements)->item(5, kElementSymbol)->text(), "");
    sink.scriptAnswers({MessageAnswer::No});
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(asked("weigh otherwise than they read"));
    EXPECT_TRUE(asked("Residue C (Cysteine) \"C3H4N1O1S1\" loses S"));
    EXPECT_TRUE(asked("Residue M (Methionine)"));

    // a refused cell is named and keeps the dialog open
    type(dialog, MassGrid::Residues, 0, kResidueCharge, "5");
    sink.entries.clear();
    dialog.accept();
    EXPECT_TRUE(asked("Residue row 1 (Ch.): the charge is -1, 0 or 1"));
    EXPECT_EQ(dialog.pages()->currentIndex(), 0);
}

TEST_F(MassFileDialogTest, PrintsToPdf) {
    // The check reads the PDF as text, so the test is skipped without pdftotext.
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext not installed";
    TEditMassDlg dialog(table, "AA_MASS.MSS", folder.path());
    const std::string pdf = folder.file("masses.pdf");
    ASSERT_TRUE(qt::printToPdf(qt::currentPrinter(), QString::fromStdString(pdf), "Mass file", dialog.printJob(), false));
    const std::string text = test::commandOutput("pdftotext -layout '" + pdf + "' -");
    for (const char* expected : {"Mass file: AA_MASS.MSS", "Residues:", "Alanine", "C3H5N1O1", "71.0779",
                                 "N-terminal modifications:", "Atomic masses (part of INI-file):", "Carbon"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// The main window's "Edit mass files": after OK the box lists the file saved under a new name and applies it; the
// terminus dialog offers the editor on its termini page.
TEST_F(MassFileDialogTest, MainWindowAppliesTheSavedFileAndTheTerminusDialogOpensTheTermini) {
    // The main window needs its own copy of the data files. The working directory is restored at
    // the end, after the window is gone.
    test::ScratchFolder program;
    for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
        if (entry.is_regular_file())
            std::filesystem::copy_file(entry.path(), program.file(entry.path().filename().string()));
    const auto launch = std::filesystem::current_path();
    {
        MainWindow window(program.file("korva3"), {});
        window.show();
        QAction* action = window.findChild<QAction*>("actionEditMassFiles");
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled());
        EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F3));
        int pageSeen = -1;
        // The "save as" answer has no directory and a long name. It becomes "Mine with a long
        // nam.MSS", which the main window then lists and selects.
        qt::setDialogHookForTesting([](const qt::DialogRequest&) -> std::optional<qt::DialogAnswer> {
            qt::DialogAnswer answer;
            answer.path = "Mine with a long name.mss";
            return answer;
        });
        // Records the page the editor opened on, changes the composition in grid row 1, saves it
        // under the new name and accepts. That row shows up as entries[2] of the global table.
        qt::setModalRunnerForTesting([&pageSeen](QDialog& modal) {
            auto* editor = dynamic_cast<TEditMassDlg*>(&modal);
            if (!editor) return int(QDialog::Rejected);
            pageSeen = editor->pages()->currentIndex();
            editor->grid(MassGrid::Residues)->item(1, kResidueComposition)->setText("C3H7N1O2");
            editor->button("saveAs")->click();
            editor->accept();
            return editor->result();
        });
        action->trigger();
        EXPECT_EQ(pageSeen, 0);
        EXPECT_NE(window.massFileBox()->findText("Mine with a long nam.MSS"), -1);
        EXPECT_EQ(window.massFileBox()->currentText(), "Mine with a long nam.MSS");
        EXPECT_EQ(globalMassTable().entries[2].formula, "C3H7N1O2");

        auto record = std::make_unique<SequenceRecord>();
        InitRecord(*record, globalMassTable().terminals);
        // Built while the main window exists, so the button is shown and opens the editor on the
        // termini page. A dialog made after the window is gone hides it.
        TSetTermsDlg terminus(*record, globalMassTable().terminals);
        ASSERT_FALSE(terminus.editTerminiButton()->isHidden());
        terminus.editTerminiButton()->click();
        EXPECT_EQ(pageSeen, static_cast<int>(MassEditorPage::Termini));
    }
    auto plain = std::make_unique<SequenceRecord>();
    TSetTermsDlg without(*plain, table.terminals);
    EXPECT_TRUE(without.editTerminiButton()->isHidden());
    std::filesystem::current_path(launch);
}

}  // namespace
}  // namespace korva
