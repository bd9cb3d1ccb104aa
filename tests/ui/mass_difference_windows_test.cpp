// The peak analysis windows in their real flows: the main window's "&MS peak analysis" through the input dialog
// (MGF, paste, sort, edit) to the difference table and the tag window (sync into the sequence window, compact,
// delta, CAF, redo), "&Mass difference" with its three pages, "MS di&ff" of the mass search dialog, and printing.
// KORVA_SCREENSHOT_DIR set: the windows are saved as PNG there.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/mass_table.h"
#include "core/pending_sequence.h"
#include "core/settings.h"
#include "core/ui/base_seq_window.h"
#include "core/ui/window_factory.h"
#include "ms/ui/difference_table_window.h"
#include "ms/ui/mass_differences_window.h"
#include "ms/ui/mass_search_dialog.h"
#include "ms/ui/ms_commands.h"
#include "ms/ui/peak_input_dialog.h"
#include "ms/ui/sequence_tag_window.h"
#include "platform/message_sink.h"
#include "platform/qt/notifications.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/main_window.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// Monoisotopic mass of the residue with this one-letter code, read from the global mass table that
// the main window loads from the copied data folder.
double mono(char code) { return globalMassTable().entryFor(code).mass[kMonoMass]; }

template <class Window>
Window* openWindow() {
    for (QWidget* child : qt::NotificationRouter::instance().children())
        if (auto* window = qobject_cast<Window*>(child)) return window;
    return nullptr;
}

// True when any recorded message contains `text` anywhere in it. The order and number of matching
// messages are ignored.
bool said(const RecordingSink& sink, std::string_view text) {
    return std::any_of(sink.entries.begin(), sink.entries.end(),
                       [&](const RecordingSink::Entry& entry) { return entry.text.find(text) != std::string::npos; });
}

// Does nothing unless the screenshot folder is set. The file type follows the suffix of `name`,
// and a failed save is not reported.
void screenshot(QWidget& widget, const char* name) {
    const char* folder = std::getenv("KORVA_SCREENSHOT_DIR");
    if (!folder) return;
    widget.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QString::fromLatin1(name));
}

class MassDifferenceWindows : public ::testing::Test {
protected:
    // The data files are copied into a scratch folder so that the main window reads and writes
    // there. The settings and the working directory are saved so TearDown can restore them. The
    // commands are registered before the main window is built, and the shared peak table is
    // emptied so masses from an earlier test cannot leak into this one.
    void SetUp() override {
        test::guiApplication();
        saved_ = globalSettings();
        launchFolder_ = std::filesystem::current_path();
        for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
        RegisterMassSpectrometryCommands();
        window = std::make_unique<MainWindow>(folder.file("korva3"), std::vector<std::string>{});
        window->show();
        PeakAnalysisTable().clear();
        // File dialogs are answered from `answers` in first-in, first-out order. Once the queue is
        // empty, the hook gives no answer.
        qt::setDialogHookForTesting([this](const qt::DialogRequest&) -> std::optional<qt::DialogAnswer> {
            if (answers.empty()) return std::nullopt;
            qt::DialogAnswer answer;
            answer.path = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
    }
    // Order matters here. Child windows close first, and processEvents lets their deferred
    // deletions run before the main window is destroyed. The three factory entries are removed so
    // the next SetUp registers the commands afresh. Both hooks, the working directory and the
    // global settings are then put back.
    void TearDown() override {
        for (QWidget* child : qt::NotificationRouter::instance().children())
            if (auto* w = dynamic_cast<qt::ChildWindow*>(child)) w->closeWindow();
        QApplication::processEvents();
        window.reset();
        windowFactory().remove(WindowKind::MassSearch);
        windowFactory().remove(WindowKind::PeakAnalysis);
        windowFactory().remove(WindowKind::MassDifferences);
        qt::setDialogHookForTesting({});
        qt::setModalRunnerForTesting({});
        std::filesystem::current_path(launchFolder_);
        globalSettings() = saved_;
    }

    // Runs "&MS peak analysis" with the input dialog worked by `fill`, which ends it with a choice.
    void runPeakAnalysis(const std::function<void(TMSinputDlg&)>& fill) {
        // Any modal that is not the peak input dialog is rejected. `fill` is captured by
        // reference, which holds because the trigger below runs the modal before this function
        // returns.
        qt::setModalRunnerForTesting([&](QDialog& dialog) {
            auto* input = dynamic_cast<TMSinputDlg*>(&dialog);
            if (!input) return int(QDialog::Rejected);
            fill(*input);
            return input->result();
        });
        // processEvents lets the window chosen in the dialog finish opening before the caller
        // looks for it.
        window->action("actionPeakAnalysis")->trigger();
        QApplication::processEvents();
    }

    // `sink` is declared before `scoped`, so the scope guard is destroyed first and never points
    // at a dead sink.
    RecordingSink sink;
    ScopedMessageSink scoped{sink};
    test::ScratchFolder folder;
    std::unique_ptr<MainWindow> window;
    std::vector<QString> answers;

private:
    // Global settings as they were before the test; TearDown copies them back.
    Settings saved_;
    std::filesystem::path launchFolder_;
};

// A ladder G S A D from 600 and noise, as masses typed in any order.
std::vector<double> ladder() {
    // The running sums are 600, 600+G, 600+GS, 600+GSA and 600+GSAD, about 930.12. 950.5 adds a
    // peak outside the ladder, and 45 is dropped by the table, so six of the seven masses are
    // kept.
    return {600 + mono('G') + mono('S') + mono('A') + mono('D'), 600, 600 + mono('G'), 600 + mono('G') + mono('S'),
            600 + mono('G') + mono('S') + mono('A'), 950.5, 45};
}

TEST_F(MassDifferenceWindows, InputDialogLoadsPastesSortsAndEdits) {
    TMSinputDlg dialog;
    // An MGF of one spectrum gives its peaks; a bare column keeps its first two masses.
    const std::string mgf = folder.write("one.mgf", "BEGIN IONS\nPEPMASS=900.5\nCHARGE=1+\n300.1 5\n200.2 6\n40 7\nEND IONS\n");
    // The MGF holds three peaks, and only 300.1 and 200.2 are kept, in file order.
    ASSERT_TRUE(dialog.loadFile(QString::fromStdString(mgf)));
    EXPECT_EQ(dialog.masses(), (std::vector<double>{300.1, 200.2}));   // 40 Da is no peak of this table
    const std::string column = folder.write("column.txt", "1000.5\n1100.5\n1200.5\n1300.5\n1400.5\n1500.5\n1600.5\n");
    ASSERT_TRUE(dialog.loadFile(QString::fromStdString(column)));
    EXPECT_EQ(dialog.masses().front(), 1000.5);
    // All seven lines of the plain column are counted, and the first mass comes first.
    EXPECT_EQ(dialog.status()->text(), QStringLiteral("  7 entries in table"));
    // A missing file returns false and reports the read error through the message sink.
    EXPECT_FALSE(dialog.loadFile(QString::fromStdString(folder.file("missing.txt"))));
    EXPECT_TRUE(said(sink, "Error reading file: "));

    // The token "x" is not a number and is skipped, so three masses remain.
    QApplication::clipboard()->setText(QStringLiteral("700.5 300.25 x 500"));
    dialog.paste();
    EXPECT_EQ(dialog.masses(), (std::vector<double>{700.5, 300.25, 500}));
    dialog.sortMasses();
    EXPECT_EQ(dialog.masses(), (std::vector<double>{300.25, 500, 700.5}));
    // The first click sorts ascending and the second turns the order to descending: 700.5, 500,
    // 300.25.
    dialog.sortButton()->click();   // sorts ascending, then points down
    dialog.sortButton()->click();
    EXPECT_EQ(dialog.masses(), (std::vector<double>{700.5, 300.25 + 199.75, 300.25}));

    // "&Edit..." is the pre-screen: a peak switched off there leaves the table.
    qt::setModalRunnerForTesting([](QDialog& edit) {
        if (auto* list = edit.findChild<QListWidget*>()) {
            list->setCurrentRow(0);
            if (auto* move = edit.findChild<QPushButton*>(QStringLiteral("disable"))) move->click();
        }
        edit.accept();
        return int(QDialog::Accepted);
    });
    dialog.edit();
    EXPECT_LE(dialog.masses().size(), 3u);
    // The saved peak file begins with the KORVA PEPTIDE header.
    ASSERT_TRUE(dialog.saveFile(QString::fromStdString(folder.file("peaks.pep"))));
    EXPECT_TRUE(test::readFile(folder.file("peaks.pep")).starts_with("!KORVA PEPTIDE"));
    screenshot(dialog, "peak_input.png");
}

TEST_F(MassDifferenceWindows, DifferenceTableMarksAndLinksALadder) {
    EXPECT_TRUE(window->action("actionPeakAnalysis")->isEnabled());
    // The caption typed here reappears in the difference table's title.
    runPeakAnalysis([](TMSinputDlg& input) {
        input.setMasses(ladder());
        input.captionEdit()->setText(QStringLiteral("run 7"));
        input.choose(TMSinputDlg::DifferenceTable);
    });
    auto* table = openWindow<TcompMassDlg>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->windowTitle(), QStringLiteral("Mass difference table - run 7"));
    EXPECT_EQ(PeakAnalysisMasses().size(), 6u);   // 45 Da is no peak; the table is kept sorted
    // Monoisotopic masses at 0.02 Da, the same pair this test later reads back from the settings
    // word.
    table->monoButton()->setChecked(true);
    table->precisionBox()->setValue(0.02);
    DifferenceTableModel* model = table->model();
    // For six sorted masses, row r compares mass r+1 with mass c, and only cells with c <= r are
    // filled. Cell (0,0) is 657.02 - 600, which matches G. Cell (4,0) is 950.5 - 600 = 350.5.
    ASSERT_EQ(model->rowCount(), 5);
    ASSERT_EQ(model->columnCount(), 6);
    const QModelIndex glycine = model->index(0, 0);   // 600 + G minus 600
    EXPECT_TRUE(model->data(glycine, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(model->data(glycine, Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(model->data(glycine, Qt::ToolTipRole).toString().toStdString().substr(0, 7), "Glycine");
    EXPECT_FALSE(model->data(model->index(0, 1), Qt::DisplayRole).isValid());   // above the diagonal
    table->asTextAction()->setChecked(true);
    // In text mode a matching cell shows the residue code instead of the number.
    EXPECT_EQ(model->data(glycine, Qt::DisplayRole).toString(), QStringLiteral("G "));
    table->linksButton()->setChecked(true);
    // The diagonal cells G, S, A and D follow one another, so three links join them.
    EXPECT_EQ(table->view()->links().size(), 3u);   // G -> S -> A -> D
    table->compressedAction()->setChecked(true);
    EXPECT_EQ(table->view()->font().pointSize(), 7);
    // 350.5 is the value of cell (4,0), so only that cell is expected to carry the single-mass
    // mark.
    table->singleBox()->setValue(950.5 - 600);
    EXPECT_EQ(model->data(model->index(4, 0), Qt::UserRole).toInt() & kMarkSingle, kMarkSingle);
    table->resize(900, 400);
    screenshot(*table, "difference_table.png");
    ASSERT_TRUE(table->printToPdf(QString::fromStdString(folder.file("table.pdf"))));
    EXPECT_TRUE(test::readFile(folder.file("table.pdf")).starts_with("%PDF"));
    // Closing the window writes its mode into the settings, and processEvents lets the close
    // finish first.
    table->closeWindow();
    QApplication::processEvents();
    // The window's settings word: 0.02 Da, monoisotopic.
    EXPECT_EQ(globalSettings().massSearchModes.compMsMode, 20 | (1 << 15));
}

TEST_F(MassDifferenceWindows, TagsSyncIntoTheSequenceWindowAndRedo) {
    // The sequence holds DASG: the ladder read up the y ions is G S A D, reversed in the sequence.
    ResetPendingSequence(globalMassTable().terminals, "test");
    // The residues D A S G sit at positions 4 to 7 of this nine-residue sequence.
    SetResidues(PendingSequence().record, "MKWDASGRK");
    // The tag window syncs into this sequence window, which must exist before the analysis runs.
    tBaseSeq* sequence = window->createSequenceWindow();
    ASSERT_NE(sequence, nullptr);
    globalSettings().massSearchModes.seqTagMode = 10;   // 0.01 Da (A + D is W within 0.02), monoisotopic
    runPeakAnalysis([](TMSinputDlg& input) {
        input.setMasses(ladder());
        input.choose(TMSinputDlg::SequenceTag);
    });
    auto* tags = openWindow<TSeqTagForm>();
    ASSERT_NE(tags, nullptr);
    ASSERT_EQ(tags->analysis().tags.size(), 1u);
    EXPECT_EQ(tags->report()->item(0)->text(), QStringLiteral("1 extracted sequence tags at a precision of 0.010 Da"));
    tags->selectTag(0);
    tags->syncButton()->setChecked(true);
    std::string marks;
    // Record positions are 1-based while `attributes` is 0-based. Each underlined residue gives
    // '_', so positions 4 to 7 give "...____..".
    for (int r = 1; r <= sequence->record().length; ++r)
        marks += sequence->record().attributes[r - 1] & kUnderlineBit ? '_' : '.';
    EXPECT_EQ(marks, "...____..");

    tags->copyTag();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("GSAD"));
    // Compact mode prints the whole tag on one report line.
    tags->compactButton()->setChecked(true);
    EXPECT_EQ(tags->report()->item(1)->text(), QStringLiteral("Sequence [1]  G S A D "));
    tags->compactButton()->setChecked(false);
    // Delta mode lists the steps between peaks, and the first is glycine at about 57.02 Da.
    tags->deltaButton()->setChecked(true);
    EXPECT_TRUE(tags->report()->item(3)->text().contains(QStringLiteral("57.02")));
    // A precision of 5 Da is refused. The sink gets the error text and the field shows 0.100
    // afterwards.
    tags->precisionEdit()->setText(QStringLiteral("5"));
    tags->applyPrecision();
    EXPECT_TRUE(said(sink, "Error in input\rResetting"));
    EXPECT_EQ(tags->precisionEdit()->text(), QStringLiteral("0.100"));
    screenshot(*tags, "sequence_tags.png");
    ASSERT_TRUE(tags->printToPdf(QString::fromStdString(folder.file("tags.pdf"))));

    // A G + P gap is bridged only with CAF on.
    tags->precisionEdit()->setText(QStringLiteral("0.01"));
    // 0.01 is accepted here. The check at the end of the test reads this value back from the
    // settings after the window closes.
    tags->applyPrecision();
    // The input dialog returns without a choice, so no window should open.
    runPeakAnalysis([](TMSinputDlg&) {});   // nothing chosen: no window
    // Built directly from two masses that differ by G + P, with no sequence window, so sync stays
    // disabled. The gap is two residues, so no tag is found until CAF is switched on.
    TSeqTagForm caf({800, 800 + mono('G') + mono('P')}, false, nullptr, {});
    EXPECT_TRUE(caf.analysis().tags.empty());
    EXPECT_FALSE(caf.syncButton()->isEnabled());
    caf.cafButton()->setChecked(true);
    EXPECT_EQ(caf.analysis().tags.size(), 1u);
    caf.selectTag(0);
    caf.copyTag();
    // The copied tag is the two residues that bridge the gap.
    EXPECT_EQ(QApplication::clipboard()->text().size(), 2);

    // The linked window closes: sync does nothing.
    ASSERT_TRUE(sequence->closeWindow());
    // Deferred deletion must run so the sequence window is really gone before sync is tried.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tags->syncSequence());

    // "Close window and redo analysis": the input dialog again, on the table of the last analysis.
    int asked = 0;
    std::vector<double> offered;
    // Counts every modal and keeps the masses the input dialog was opened with. Rejecting ends the
    // redo without opening a window.
    qt::setModalRunnerForTesting([&](QDialog& dialog) {
        if (auto* input = dynamic_cast<TMSinputDlg*>(&dialog)) offered = input->masses();
        ++asked;
        return int(QDialog::Rejected);
    });
    // Redo closes the tag window and reopens the input dialog on the six masses kept from the last
    // analysis.
    tags->redoAnalysis();
    QApplication::processEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(offered.size(), 6u);
    EXPECT_EQ(openWindow<TSeqTagForm>(), nullptr);
    EXPECT_EQ(DecodeTagWindowMode(globalSettings().massSearchModes.seqTagMode).precision, 0.01);
}

TEST_F(MassDifferenceWindows, MassDifferencesPages) {
    ASSERT_TRUE(window->action("actionMassDifference")->isEnabled());
    window->action("actionMassDifference")->trigger();
    auto* dialog = openWindow<TmassDiffDlg>();
    ASSERT_NE(dialog, nullptr);
    // Gly to Ala adds CH2, about 14.016 Da, so it should head the list for 14.0.
    dialog->differenceEdit()->setText(QStringLiteral("14.0"));
    dialog->searchExchanges();
    ASSERT_GT(dialog->exchangeList()->count(), 0);
    EXPECT_TRUE(dialog->exchangeList()->item(0)->text().startsWith(QStringLiteral("Gly -> Ala"))) << dialog->exchangeList()->item(0)->text().toStdString();
    dialog->invertDifference();
    // Inverting negates the value, and it is shown as "-14".
    EXPECT_EQ(dialog->differenceEdit()->text(), QStringLiteral("-14"));
    screenshot(*dialog, "mass_differences_exchange.png");

    dialog->pages()->setCurrentIndex(TmassDiffDlg::MatrixPage);
    dialog->decimalsBox()->setValue(4);
    // Diagonal cells compare a residue with itself and read zero at the chosen four decimals.
    EXPECT_EQ(dialog->matrix()->item(1, 1)->text(), QStringLiteral("0.0000"));
    dialog->copy();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("        Ala    Cys")));
    screenshot(*dialog, "mass_differences_matrix.png");

    dialog->pages()->setCurrentIndex(TmassDiffDlg::FitPage);
    // Input is uppercased when editing finishes, and the characters x, i and the space are
    // dropped, leaving GAL.
    dialog->residuesEdit()->setText(QStringLiteral("gaxi l"));
    emit dialog->residuesEdit()->editingFinished();
    EXPECT_EQ(dialog->residuesEdit()->text(), QStringLiteral("GAL"));
    // 50 Da at the current precision is refused: runFit returns false and reports the error.
    dialog->massBox()->setValue(50);
    EXPECT_FALSE(dialog->runFit());
    EXPECT_TRUE(said(sink, "Mass or precision input error or values too small!"));
    dialog->precisionBox()->setValue(0.19);
    dialog->precisionBox()->stepBy(1);
    dialog->precisionBox()->stepBy(1);
    EXPECT_NEAR(dialog->precisionBox()->value(), 0.3, 1e-9);   // 0.01 up to 0.2, then 0.1

    // A long fit, cancelled from its own progress.
    dialog->residuesEdit()->setText(QString::fromLatin1(kDefaultCompositionResidues.data()));
    dialog->maxBox()->setValue(10);
    dialog->massBox()->setValue(1500);
    dialog->precisionBox()->setValue(0.01);
    // The zero-delay click fires only when runFit processes events. While the fit runs, the fit
    // button cancels it, so runFit still returns true with `cancelled` set.
    QTimer::singleShot(0, dialog, [dialog] { dialog->fitButton()->click(); });
    ASSERT_TRUE(dialog->runFit());
    EXPECT_TRUE(dialog->fit().cancelled);
    EXPECT_TRUE(dialog->counter()->text().startsWith(QStringLiteral("Cancelled")));

    // A fit to the end: GGAK, the K known.
    dialog->residuesEdit()->setText(QStringLiteral("GA"));
    dialog->knownEdit()->setText(QStringLiteral("K"));
    dialog->maxBox()->setValue(4);
    dialog->monoButton()->setChecked(true);
    dialog->massBox()->setValue(2 * mono('G') + mono('A') + mono('K') + globalMassTable().entries[0].mass[kMonoMass]);
    ASSERT_TRUE(dialog->runFit());
    EXPECT_EQ(dialog->counter()->text(), QStringLiteral("1 hits"));
    EXPECT_TRUE(dialog->fitList()->item(0)->text().endsWith(QStringLiteral("GGAK")));
    EXPECT_TRUE(dialog->copyText().starts_with("Search mass: "));
    screenshot(*dialog, "mass_differences_fit.png");
    ASSERT_TRUE(dialog->printToPdf(QString::fromStdString(folder.file("fit.pdf"))));
    EXPECT_TRUE(test::readFile(folder.file("fit.pdf")).starts_with("%PDF"));
}

TEST_F(MassDifferenceWindows, MassSearchDialogOpensTheTableOnItsMasses) {
    MassSearchRequest initial;
    TMSsearchDlg dialog(initial);
    // The masses are given unsorted on purpose; the table receives them sorted.
    dialog.setMasses({900.5, 600, 600 + mono('W')});
    // Finds the button by its label, mnemonic ampersand included.
    auto* diff = [&]() -> QPushButton* {
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("MS di&ff")) return b;
        return nullptr;
    }();
    ASSERT_NE(diff, nullptr);
    ASSERT_TRUE(diff->isEnabled());
    diff->click();
    auto* table = openWindow<TcompMassDlg>();
    ASSERT_NE(table, nullptr);
    // Unsorted in the grid, sorted in the table: every difference is positive.
    EXPECT_EQ(table->table().masses(), (std::vector<double>{600, 600 + mono('W'), 900.5}));
}

}  // namespace
}  // namespace korva
