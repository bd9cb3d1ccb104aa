// The digest's windows offscreen: the cleavage dialog's request from both pages, the terminals question, the
// enzyme editor, and a sequence window digested through the main window's commands into peptide tables,
// with quick digests, their slots and Remove partials.
#include <gtest/gtest.h>

#include <QAction>
#include <QColor>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "digest/ui/digest_commands.h"
#include "core/mass_table.h"
#include "core/settings.h"
#include "digest/ui/cleave_dialog.h"
#include "digest/ui/edit_enzyme_dialog.h"
#include "digest/ui/overlap_dialog.h"
#include "digest/ui/peptide_table_window.h"
#include "platform/message_sink.h"
#include "platform/qt/notifications.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/main_window.h"
#include "shell/ui/sequence_paint_box.h"
#include "shell/ui/sequence_window.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// Every modal dialog is logged by title in `dialogs` and then handed to `modal`. When `modal` is
// empty the dialog is rejected, which is how tests cancel a dialog.
class DigestWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        launchFolder_ = std::filesystem::current_path();
        qt::setModalRunnerForTesting([this](QDialog& dialog) {
            dialogs.push_back(dialog.windowTitle());
            return modal ? modal(dialog) : int(QDialog::Rejected);
        });
    }
    void TearDown() override {
        qt::setModalRunnerForTesting({});
        std::filesystem::current_path(launchFolder_);
    }

    RecordingSink sink;
    // Declared after `sink`, so the scope is built once the sink exists and destroyed before it.
    ScopedMessageSink scoped{sink};
    std::function<int(QDialog&)> modal;
    QStringList dialogs;

private:
    std::filesystem::path launchFolder_;
};

// Slots are numbered from 1, while the cleavage box lists slot k at row k-1. So row 1 is Lys-C and
// row 2 is slot 3.
EnzymeList someEnzymes() {
    EnzymeList enzymes;
    enzymes.setSlot(1, "Trypsin", "/K/R-\\P");
    enzymes.setSlot(2, "Lys-C", "/K-\\P");
    return enzymes;
}

TEST_F(DigestWindowsTest, CleaveBoxHandsBackTheRequestOfEitherPage) {
    const MassTable table = defaultMassTable();
    EnzymeList enzymes = someEnzymes();
    TCleaveBox box(table, enzymes);
    EXPECT_EQ(box.autoEnzymeBox()->count(), 15);
    // The name is padded to 14 characters before the specificity, as "Lys-C" plus nine spaces
    // shows.
    EXPECT_EQ(box.autoEnzymeBox()->item(1)->text(), QStringLiteral("Lys-C         /K-\\P"));
    EXPECT_EQ(box.autoEnzymeBox()->currentRow(), 0);

    box.autoEnzymeBox()->setCurrentRow(1);
    box.partialEdit()->setValue(2);
    box.limitMassChk()->setChecked(true);
    box.modifChk()->setChecked(true);
    box.lowMassField()->setValue(700);
    box.accept();
    ASSERT_TRUE(box.request());
    EXPECT_EQ(box.request()->enzymeName, "Lys-C");
    EXPECT_EQ(box.request()->specificity, "/K-\\P");
    EXPECT_EQ(box.request()->partials, 2);
    // Each ticked box adds its bit to the options. No terminals are set, so no question is asked
    // and the sink stays empty.
    EXPECT_EQ(box.request()->options, kNoCleaveIfModified | kLimitMassRange);
    EXPECT_TRUE(box.request()->noCleaveIfModified);
    EXPECT_EQ(box.request()->lowMass, 700);
    EXPECT_TRUE(sink.entries.empty());   // free termini: no question

    // Opening again: partials, row and radio item reset; mass limits and options stay.
    box.activate(CleaveDialogModel::kOtherPage);
    EXPECT_EQ(box.partialEdit()->value(), 0);
    EXPECT_EQ(box.autoEnzymeBox()->currentRow(), 0);
    EXPECT_EQ(box.cleaveRadio()->checkedId(), 0);
    EXPECT_EQ(box.lowMassField()->value(), 700);
    EXPECT_TRUE(box.limitMassChk()->isChecked());
    EXPECT_EQ(box.pages()->currentIndex(), 1);
    box.cleaveRadio()->button(1)->setChecked(true);
    sink.scriptAnswers({MessageAnswer::No});
    // With modified terminals, accepting asks whether to modify the protein termini as well. The
    // scripted No leaves only kTerminalsModified set.
    box.model().setTerminals({"Acetyl", "C2H3O1", {}}, {"Amide", "N1H2", {}});
    box.accept();
    EXPECT_EQ(box.request()->enzymeName, "CNBr homoserine -");
    EXPECT_EQ(box.request()->specificity, "/M");
    EXPECT_EQ(box.request()->options & (kTerminalsModified | kModifyProteinTermini), kTerminalsModified);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "Terminals are modified.\rModify original protein terminal as well?");

    box.activate(CleaveDialogModel::kOtherPage);
    // After activate the radio is back on item 0. On this page that item takes the typed name and
    // specificity.
    box.nameEdit()->setText(QStringLiteral("Mine"));
    box.paramEdit()->setText(QStringLiteral("/W"));
    box.accept();
    EXPECT_EQ(box.request()->enzymeName, "Mine");
    EXPECT_EQ(box.request()->specificity, "/W");
}

TEST_F(DigestWindowsTest, EnzymeEditorChangesTheSelectedSlot) {
    const MassTable table = defaultMassTable();
    EnzymeList enzymes = someEnzymes();
    TCleaveBox box(table, enzymes);
    box.autoEnzymeBox()->setCurrentRow(2);
    modal = [](QDialog& dialog) {
        auto& editor = dynamic_cast<TeditEnzymeDlg&>(dialog);
        // The name field allows 18 characters. The specificity is typed in lower case and stored
        // upper-cased ("-/d" becomes "-/D").
        EXPECT_EQ(editor.nameEdit()->maxLength(), 18);
        editor.nameEdit()->setText(QStringLiteral("Asp-N"));
        editor.specificityEdit()->setText(QStringLiteral("-/d"));
        return int(QDialog::Accepted);
    };
    box.editEnzyme();
    EXPECT_EQ(dialogs, QStringList{"Edit enzyme specificity"});
    // Row 2 was selected, so slot 3 changes. The row shows the new rule and stays selected.
    EXPECT_EQ(enzymes.slot(3), (CleavageRule{"Asp-N", "-/D"}));
    EXPECT_EQ(box.autoEnzymeBox()->item(2)->text(), QStringLiteral("Asp-N         -/D"));
    EXPECT_EQ(box.autoEnzymeBox()->currentRow(), 2);
}

// A main window in a program folder of its own, a sequence window of a small protein, and the digest windows
// registered.
class DigestFromSequenceWindow : public DigestWindowsTest {
protected:
    void SetUp() override {
        DigestWindowsTest::SetUp();
        // The data files go into the scratch folder, which the window uses as its program folder.
        // Commands are registered once the window exists, and a 19-residue FastA protein is opened
        // as the active sequence window.
        for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
        window = std::make_unique<MainWindow>(folder.file("korva3"), std::vector<std::string>{});
        window->show();
        RegisterDigestCommands();
        const std::string fasta = folder.write("protein.fasta", ">protein\nMAKGKLKRPAKDDEFGKWK\n");
        window->openFile(fasta, true);
        sequence = window->activeSequenceWindow();
    }
    void TearDown() override {
        // The window is destroyed before its factory entry is removed and before the base TearDown
        // restores the working folder and modal runner.
        window.reset();
        windowFactory().remove(WindowKind::Peptides);
        DigestWindowsTest::TearDown();
    }
    // A digest command goes to the active sequence window, and the last peptide window took the front.
    void activateSequence() const {
        auto* frame = qobject_cast<QMdiSubWindow*>(sequence->parentWidget());
        frame->mdiArea()->setActiveSubWindow(frame);
    }
    // Returns null when the slot is empty or holds a window of another type.
    TPeptideForm* peptides(int slot) const { return qobject_cast<TPeptideForm*>(sequence->child(slot)); }

    test::ScratchFolder folder;
    std::unique_ptr<MainWindow> window;
    tBaseSeq* sequence = nullptr;
};

TEST_F(DigestFromSequenceWindow, AutomaticDigestOpensAPeptideTable) {
    ASSERT_NE(sequence, nullptr);
    modal = [](QDialog& dialog) {
        auto& box = dynamic_cast<TCleaveBox&>(dialog);
        box.autoEnzymeBox()->setCurrentRow(0);   // the shipped Trypsin
        box.partialEdit()->setValue(1);
        box.accept();
        return int(QDialog::Accepted);
    };
    window->action("actionAutomaticDigest")->trigger();
    TPeptideForm* table = peptides(1);
    ASSERT_NE(table, nullptr);
    // The title pattern is "[slot] enzyme -> protein name".
    EXPECT_EQ(table->windowTitle(), QStringLiteral("[1] Trypsin -> protein"));
    // MAK GK LK RPAK DDEFGK WK (not before P), and five joined ones.
    ASSERT_EQ(table->model()->rowCount(), 11);
    const int sequenceColumn = table->model()->sequenceSection();
    // The shipped display word asks for three-letter codes.
    EXPECT_EQ(table->model()->index(3, sequenceColumn).data().toString(), QStringLiteral("Arg-Pro-Ala-Lys"));
    EXPECT_EQ(table->model()->index(6, sequenceColumn).data().toString(), QStringLiteral("Met-Ala-Lys-Gly-Lys"));
    // The sequence's cleavage list holds the digest's sites.
    EXPECT_EQ(sequence->record().cleavageList[0], 3);

    // Remove partials: the one definition offered, every joined peptide removed.
    modal = [](QDialog& dialog) {
        auto& overlap = dynamic_cast<TOverlapDlg&>(dialog);
        EXPECT_EQ(overlap.list()->count(), 1);
        return int(QDialog::Accepted);
    };
    table->removePartials();
    EXPECT_EQ(table->model()->rowCount(), 6);

    // Cancelling the dialog opens nothing.
    modal = {};
    activateSequence();
    window->action("actionAutomaticDigest")->trigger();
    // The rejected dialog leaves slot 2 empty.
    EXPECT_EQ(peptides(2), nullptr);
}

// Each menu route of the sequence window opens the cleavage dialog on the page it names, for a protein read from
// FastA (no peptide boundaries of its own), and opening the peptide window by kind alone never takes the route
// of an imported peptide list.
TEST_F(DigestFromSequenceWindow, EveryMenuRouteOpensTheCleavageDialogOnItsPage) {
    ASSERT_NE(sequence, nullptr);
    QMenu* cleavage = sequence->findChild<QMenu*>(QStringLiteral("cleavageMenu"));
    ASSERT_NE(cleavage, nullptr);
    // Finds a menu entry by its exact caption, ampersand included, or returns null.
    auto item = [&](const QString& caption) -> QAction* {
        for (QAction* action : cleavage->actions())
            if (action->text() == caption) return action;
        return nullptr;
    };
    int shownPage = -1;
    modal = [&](QDialog& dialog) {
        auto& box = dynamic_cast<TCleaveBox&>(dialog);
        shownPage = box.pages()->currentIndex();
        return int(QDialog::Rejected);
    };
    struct Route { const char* caption; int page; };
    // Each route must open exactly one dialog titled "Cleavage" on its page. Since that dialog is
    // rejected, no peptide window may appear.
    for (const Route& route : {Route{"&Automatic Digest...", 0}, Route{"&Other cleavage...", 1}}) {
        QAction* action = item(QString::fromLatin1(route.caption));
        ASSERT_NE(action, nullptr) << route.caption;
        EXPECT_TRUE(action->isEnabled()) << route.caption;
        dialogs.clear();
        shownPage = -1;
        action->trigger();
        EXPECT_EQ(dialogs, QStringList{QStringLiteral("Cleavage")}) << route.caption;
        EXPECT_EQ(shownPage, route.page) << route.caption;
        EXPECT_EQ(peptides(1), nullptr) << route.caption;
    }
    for (const auto& entry : sink.entries) EXPECT_EQ(entry.text.find("Imported peptide list"), std::string::npos);

    // A quick digest before leaves nothing behind for a later opening by kind.
    activateSequence();
    window->findChild<QAction*>(QStringLiteral("actionQuickDigest2"))->trigger();
    ASSERT_NE(peptides(1), nullptr);
    dialogs.clear();
    // Opening slot 2 by kind only brings up the cleavage dialog, which `modal` rejects, so slot 2
    // stays empty.
    sequence->openResult(WindowKind::Peptides, 2);
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("Cleavage")});
    EXPECT_EQ(peptides(2), nullptr);
}

// "Manual cleavage" on the dialog's second page hands the sequence to the mouse: three left clicks set three sites,
// a right-button release ends the picking and the digest cuts there, into four peptides.
TEST_F(DigestFromSequenceWindow, ManualCleavageOfThreeClicksGivesFourPeptides) {
    ASSERT_NE(sequence, nullptr);
    QMenu* cleavage = sequence->findChild<QMenu*>(QStringLiteral("cleavageMenu"));
    ASSERT_NE(cleavage, nullptr);
    QAction* other = nullptr;
    for (QAction* action : cleavage->actions())
        if (action->text() == QStringLiteral("&Other cleavage...")) other = action;
    ASSERT_NE(other, nullptr);
    modal = [](QDialog& dialog) {
        auto& box = dynamic_cast<TCleaveBox&>(dialog);
        // Button 3 on the second page selects manual cleavage. Accepting it puts the sequence
        // window into picking mode instead of digesting.
        box.cleaveRadio()->button(3)->setChecked(true);   // "Manual cleavage"
        box.accept();
        return int(QDialog::Accepted);
    };
    other->trigger();
    // Pending events are processed so that picking has started before it is checked.
    QApplication::processEvents();
    auto* seq = dynamic_cast<TSeqWindow*>(sequence);
    ASSERT_NE(seq, nullptr);
    ASSERT_TRUE(seq->picking());
    auto* box = sequence->findChild<SequencePaintBox*>(QStringLiteral("sequencePaintBox"));
    ASSERT_NE(box, nullptr);
    const auto click = [&](int residue, Qt::MouseButton button) {
        // Each click lands in the middle of the residue's cell, and a press and release pair is
        // sent like a real click.
        const QPointF at = box->residuePoint(residue) + QPoint(box->layout().cellWidth / 2, box->metrics().lineHeight / 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, box->mapToGlobal(at), button, button, {});
        QApplication::sendEvent(box, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, box->mapToGlobal(at), button, Qt::NoButton, {});
        QApplication::sendEvent(box, &release);
    };
    for (int residue : {3, 8, 12}) click(residue, Qt::LeftButton);
    // The right-button release ends picking without adding a site. The three left-click sites give
    // four peptides.
    click(5, Qt::RightButton);
    QApplication::processEvents();
    EXPECT_FALSE(seq->picking());
    TPeptideForm* table = peptides(1);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->model()->rowCount(), 4);
}

// An edit of the sequence leaves its peptide window behind: the caption says so, and a redo digests the edited
// sequence into the same slot.
TEST_F(DigestFromSequenceWindow, AnEditMarksThePeptideWindowStaleAndRedoDigestsTheEditedSequence) {
    ASSERT_NE(sequence, nullptr);
    activateSequence();
    window->findChild<QAction*>(QStringLiteral("actionMissedCleavage"))->setChecked(false);
    window->findChild<QAction*>(QStringLiteral("actionQuickDigest2"))->trigger();   // Lys-C
    TPeptideForm* before = peptides(1);
    ASSERT_NE(before, nullptr);
    EXPECT_FALSE(before->isStale());
    const QString caption = before->windowTitle();

    // A highlight or a repaint is no edit.
    qt::sendNotice(sequence, {qt::Notification::MassesChanged, 0, 0, {}});
    EXPECT_FALSE(before->isStale());

    SetResidues(sequence->record(), "MGSEWKGKLKRPAKDDEFGKWK");
    qt::sendNotice(sequence, {qt::Notification::MassesChanged, 0, 0, {}});
    EXPECT_TRUE(before->isStale());
    // The stale caption is the unchanged title with kStaleCaption in front.
    EXPECT_EQ(before->windowTitle(), QString::fromLatin1(kStaleCaption) + caption);

    modal = [](QDialog& dialog) {
        auto& box = dynamic_cast<TCleaveBox&>(dialog);
        box.autoEnzymeBox()->setCurrentRow(0);   // Trypsin
        box.partialEdit()->setValue(0);
        box.accept();
        return int(QDialog::Accepted);
    };
    QPointer<TPeptideForm> old = before;
    // Redo runs the cleavage dialog again. The old window is deleted later, so posted deletions
    // are flushed before the guarded pointer is checked.
    ASSERT_TRUE(before->redo());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    TPeptideForm* after = peptides(1);
    ASSERT_NE(after, nullptr);
    EXPECT_FALSE(after->isStale());
    EXPECT_EQ(after->windowTitle(), QStringLiteral("[1] Trypsin -> protein"));
    const int sequenceColumn = after->model()->sequenceSection();
    // The edited sequence cut by Trypsin with no partials starts with MGSEWK.
    EXPECT_EQ(after->model()->index(0, sequenceColumn).data().toString(), QStringLiteral("Met-Gly-Ser-Glu-Trp-Lys"));
}

TEST_F(DigestFromSequenceWindow, PeptideFormSortsFiltersAndCopies) {
    ASSERT_NE(sequence, nullptr);
    // The destructor puts the settings back even when an ASSERT returns early.
    struct Restore {
        Settings saved = globalSettings();
        ~Restore() { globalSettings() = saved; }
    } restore;
    globalSettings().peptide.columns = "EAFI";
    globalSettings().peptide.altColumns = "EDA";
    globalSettings().defaults.lowMassCutoff = 300;
    globalSettings().defaults.displayFlags |= kDisplayTableTab;
    QAction* lysC = window->findChild<QAction*>(QStringLiteral("actionQuickDigest2"));
    ASSERT_NE(lysC, nullptr);
    window->findChild<QAction*>(QStringLiteral("actionMissedCleavage"))->setChecked(false);
    activateSequence();
    lysC->trigger();
    TPeptideForm* form = peptides(1);
    ASSERT_NE(form, nullptr);
    PeptideTableModel* model = form->model();
    ASSERT_EQ(model->columnCount(), 6);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("From-To"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("M2H+"));
    const int rows = model->rowCount();
    ASSERT_GE(rows, 3);
    // Reads the average mass of every row in its current order, so sorts and filters can be
    // checked.
    auto masses = [&] {
        std::vector<double> values;
        for (int row = 0; row < model->rowCount(); ++row) values.push_back(model->peptideAt(row).mass[kAverageMass]);
        return values;
    };
    // A click on M2H+ sorts by mass and reddens its title; a second click reverses the list.
    form->sortBySection(2);
    std::vector<double> sorted = masses();
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    form->sortBySection(2);
    std::vector<double> reversed = masses();
    EXPECT_TRUE(std::is_sorted(reversed.rbegin(), reversed.rend()));

    // Low hides every peptide at or below the cut-off; the Alt columns replace the normal ones.
    form->setLowMass(true);
    // With the cut-off at 300, every remaining mass is above 300. Turning Low off brings back
    // every row.
    for (double m : masses()) EXPECT_GT(m, 300);
    EXPECT_LT(model->rowCount(), rows);
    form->setLowMass(false);
    EXPECT_EQ(model->rowCount(), rows);
    form->setAlternate(true);
    EXPECT_EQ(model->columnCount(), 5);
    EXPECT_EQ(model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("MH+"));
    const QString before = model->index(0, 2).data().toString();
    // Switches to whichever mass type is not shown now, so the shown value must change whatever
    // type was shown before.
    form->setMonoisotopic(model->display().massType != kMonoMass);
    EXPECT_NE(model->index(0, 2).data().toString(), before);

    const QString text = form->copyToClipboard();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Num\tMissed\tFrom-To\tMH+\tM2H+\tSequence\r\n"))) << text.toStdString();
    // One header line plus one CRLF-ended line per peptide gives rows + 1.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), rows + 1);
}

TEST_F(DigestFromSequenceWindow, QuickDigestsFillThreeSlotsThenReuseTheFirst) {
    ASSERT_NE(sequence, nullptr);
    QAction* lysC = window->findChild<QAction*>(QStringLiteral("actionQuickDigest2"));   // slot 3 of the list
    ASSERT_NE(lysC, nullptr);
    ASSERT_TRUE(lysC->isEnabled());
    QAction* missed = window->findChild<QAction*>(QStringLiteral("actionMissedCleavage"));
    missed->setChecked(false);
    // Each Lys-C digest without missed cleavages takes the next free slot, 1 to 3, with six
    // peptides: MAK GK LK RPAK DDEFGK WK.
    for (int k = 0; k < 3; ++k) {
        activateSequence();
        lysC->trigger();
    }
    for (int slot = 1; slot <= 3; ++slot) ASSERT_NE(peptides(slot), nullptr) << slot;
    EXPECT_EQ(peptides(1)->request().enzymeName, "Lys-C");
    EXPECT_EQ(peptides(1)->model()->rowCount(), 6);
    QPointer<TPeptideForm> first = peptides(1);
    missed->setChecked(true);
    activateSequence();
    // With all three slots full, the next digest replaces slot 1 with a new window. With missed
    // cleavages on there are 6 + 5 = 11 rows.
    lysC->trigger();
    QApplication::processEvents();
    ASSERT_NE(peptides(1), nullptr);
    EXPECT_NE(peptides(1), first.data());
    EXPECT_EQ(peptides(1)->model()->rowCount(), 11);
    // Remove partials of a digest without them says so.
    peptides(2)->removePartials();
    ASSERT_FALSE(sink.entries.empty());
    EXPECT_EQ(sink.entries.back().text, "No partials defined");
}

}  // namespace
}  // namespace korva
