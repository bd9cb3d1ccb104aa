// The exclusion list wizard from a peptide window and the MS/MS spectrum viewer from the main window, offscreen:
// the pages and their refusals, copy, save and a refused write; loading, stepping, the list, Ctrl-hover steps,
// labels, tolerances and the red cells of the ion grid.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/mass_table.h"
#include "core/settings.h"
#include "digest/ui/digest_commands.h"
#include "digest/ui/peptide_table_window.h"
#include "ms/ui/exclusion_list_dialog.h"
#include "ms/ui/ms_commands.h"
#include "ms/ui/msms_chart_dialog.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/qt/stick_chart.h"
#include "platform/qt/user_dialogs.h"
#include "seqio/peak_list.h"
#include "seqio/peak_table_file.h"
#include "shell/ui/main_window.h"
#include "tests/seqio/spectrum_fixtures.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// Saves a grab of the widget as a PNG named `name` in the folder that KORVA_SCREENSHOT_DIR names;
// when the variable is unset it does nothing, so the tests run the same either way.
void screenshot(QWidget& widget, const char* name) {
    const char* folder = std::getenv("KORVA_SCREENSHOT_DIR");
    if (!folder) return;
    widget.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QString::fromLatin1(name));
}

// Each test gets a shown main window that works in a scratch folder holding copies of the regular
// files of the test data folder; file dialogs are answered from `answers`, and every dialog title
// asked for is kept in `asked`.
class MsmsWindows : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        saved_ = globalSettings();
        // Kept so that TearDown can put the working directory back after the main window has
        // changed it.
        launchFolder_ = std::filesystem::current_path();
        for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
        // The commands are registered before the main window is built so that it can bind them;
        // TearDown removes their window kinds from the factory again so that later tests start
        // without them.
        RegisterMassSpectrometryCommands();
        RegisterDigestCommands();
        window = std::make_unique<MainWindow>(folder.file("korva3"), std::vector<std::string>{});
        window->show();
        // Takes answers front first and records each request's title; once `answers` is empty the
        // hook returns no answer, which the dialogs treat as cancelled (the save test relies on
        // this).
        qt::setDialogHookForTesting([this](const qt::DialogRequest& request) -> std::optional<qt::DialogAnswer> {
            asked.push_back(request.title);
            if (answers.empty()) return std::nullopt;
            qt::DialogAnswer answer;
            answer.path = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
    }
    // The window goes first, while the factory kinds and test hooks it may use still exist; the
    // working directory and the saved settings are restored last.
    void TearDown() override {
        window.reset();
        windowFactory().remove(WindowKind::Peptides);
        windowFactory().remove(WindowKind::InclusionList);
        windowFactory().remove(WindowKind::SpectrumViewer);
        qt::setDialogHookForTesting({});
        qt::setModalRunnerForTesting({});
        std::filesystem::current_path(launchFolder_);
        globalSettings() = saved_;
    }

    // Opens `residues` as a one-record FASTA file, then builds a Lys-C peptide window in child
    // slot 1 of the sequence window that became active. Cutting after each K, "MAMKPEPTIDEKGGGGGR"
    // gives MAMK, PEPTIDEK and GGGGGR, the three peptides the export test reads back. Returns null
    // if the child made is not a TPeptideForm.
    TPeptideForm* digest(const std::string& residues) {
        window->openFile(folder.write("p.fasta", ">p\n" + residues + "\n"), true);
        // Lets the opened file become the active sequence window before it is asked for.
        QApplication::processEvents();
        tBaseSeq* sequence = window->activeSequenceWindow();
        DigestRequest request;
        request.enzymeName = "Lys-C";
        request.specificity = "/K";
        qt::ChildWindow* made = sequence->openChild(1, [&]() -> qt::ChildWindow* {
            RecordDigest result = DigestForWindow(sequence->record(), request, GlobalDigestEnvironment());
            PeptideList peptides = std::move(result.peptides);
            return new TPeptideForm(std::move(peptides), request, std::move(result), 1);
        });
        return qobject_cast<TPeptideForm*>(made);
    }

    // True when any recorded message contains `text` as a substring, at any point in the test so
    // far.
    bool said(const std::string& text) const {
        return std::any_of(sink.entries.begin(), sink.entries.end(),
                           [&](const RecordingSink::Entry& e) { return e.text.find(text) != std::string::npos; });
    }

    // Finds a child by its exact label text and returns nullptr when none matches; callers use the
    // result directly, so the labels must stay as written here.
    static QRadioButton* radio(QDialog& dialog, const QString& text) {
        for (QRadioButton* b : dialog.findChildren<QRadioButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
    static QCheckBox* check(QDialog& dialog, const QString& text) {
        for (QCheckBox* b : dialog.findChildren<QCheckBox*>())
            if (b->text() == text) return b;
        return nullptr;
    }

    RecordingSink sink;
    // Routes the program's messages into `sink` for as long as the fixture lives.
    ScopedMessageSink scoped{sink};
    test::ScratchFolder folder;
    std::unique_ptr<MainWindow> window;
    std::vector<QString> answers;
    std::vector<QString> asked;

private:
    Settings saved_;
    std::filesystem::path launchFolder_;
};

TEST_F(MsmsWindows, ExclusionWizardPagesCopyAndRefusals) {
    TPeptideForm* form = digest("MAMKPEPTIDEKGGGGGR");
    ASSERT_NE(form, nullptr);
    QAction* command = form->command(QStringLiteral("Create in-/exclusion list"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    // Counts the wizard runs, so the test can tell that the command opened exactly one modal
    // wizard.
    int runs = 0;
    qt::setModalRunnerForTesting([&](QDialog& dialog) {
        auto* wizard = dynamic_cast<TExclLstDlg*>(&dialog);
        if (!wizard) return int(QDialog::Rejected);
        ++runs;
        EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Create exclusion list"));
        EXPECT_EQ(wizard->pageLabel()->text(), QStringLiteral("Page 1/4"));
        EXPECT_TRUE(wizard->previousButton()->isHidden());
        // There is no modified peptide in the digest, so Next is refused with a message and the
        // wizard stays on its first page (page() counts from 1, like the label).
        radio(dialog, QStringLiteral("Modified peptides only"))->setChecked(true);
        wizard->nextButton()->click();
        EXPECT_TRUE(said("Cannot select \"Modified peptides only\""));
        EXPECT_EQ(wizard->wizard().page(), 1);
        radio(dialog, QStringLiteral("All peptides"))->setChecked(true);
        wizard->nextButton()->click();
        EXPECT_EQ(wizard->pageLabel()->text(), QStringLiteral("Page 2/4"));
        // Unticking singly leaves no charge chosen, which is refused; ticking doubly lets the next
        // Next go on.
        check(dialog, QStringLiteral("1 - singly"))->setChecked(false);
        wizard->nextButton()->click();
        EXPECT_TRUE(said("No charge state selected!"));
        check(dialog, QStringLiteral("2 - doubly"))->setChecked(true);
        radio(dialog, QStringLiteral("Oxidation   [M]"))->setChecked(true);
        wizard->nextButton()->click();
        EXPECT_EQ(wizard->nextButton()->text(), QStringLiteral("&Finish"));
        // With the "mass,charge" format and only charge 2 ticked, every review line ends in ",2":
        // the three peptides plus oxidised MAMK make four lines.
        radio(dialog, QStringLiteral("mass,charge"))->setChecked(true);
        wizard->nextButton()->click();
        EXPECT_EQ(wizard->wizard().page(), 4);
        // MAMK, PEPTIDEK, GGGGGR and MAMK oxidised, doubly charged only.
        EXPECT_EQ(wizard->review()->count(), 4);
        for (int i = 0; i < wizard->review()->count(); ++i)
            EXPECT_TRUE(wizard->review()->item(i)->text().endsWith(QStringLiteral(",2")));
        screenshot(dialog, "exclusion_review.png");
        wizard->copyButton()->click();
        // Four lines copied give four newlines, one at the end of each line.
        EXPECT_EQ(QApplication::clipboard()->text().count(QLatin1Char('\n')), 4);
        EXPECT_TRUE(said("Exclusion list copied to clipboard"));
        return dialog.result();
    });
    command->trigger();
    EXPECT_EQ(runs, 1);
}

TEST_F(MsmsWindows, ExclusionSaveStaysOpenUntilTheFileIsWritten) {
    TPeptideForm* form = digest("MAMKPEPTIDEKGGGGGR");
    ASSERT_NE(form, nullptr);
    const std::string good = folder.file("list.txt");
    // After the erase the answers are the path in a missing folder, then the good path; the first
    // Finish is made to get no answer by clearing the list for that click.
    answers = {QString(), QString::fromStdString(folder.file("missing/folder/list.txt")), QString::fromStdString(good)};
    answers.erase(answers.begin());   // the first Finish is cancelled: no answer
    bool closed = false;
    qt::setModalRunnerForTesting([&](QDialog& dialog) {
        auto* wizard = dynamic_cast<TExclLstDlg*>(&dialog);
        if (!wizard) return int(QDialog::Rejected);
        // Three Next clicks on the default choices reach the last page.
        for (int i = 0; i < 3; ++i) wizard->nextButton()->click();
        EXPECT_EQ(wizard->wizard().page(), 4);
        std::vector<QString> keep = answers;
        answers.clear();
        wizard->nextButton()->click();   // cancelled save dialog
        EXPECT_TRUE(said("No filename entered!"));
        // A result of 0 means the wizard is still open: neither the cancelled dialog nor the
        // failed write closes it.
        EXPECT_EQ(dialog.result(), 0);
        answers = keep;
        wizard->nextButton()->click();   // a folder that does not exist
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_FALSE(fileExists(folder.file("missing/folder/list.txt")));
        wizard->nextButton()->click();
        closed = dialog.result() == QDialog::Accepted;
        return dialog.result();
    });
    form->command(QStringLiteral("Create in-/exclusion list"))->trigger();
    EXPECT_TRUE(closed);
    EXPECT_EQ(asked.front(), QStringLiteral("Save exclusion list"));
    const std::string text = test::readFile(good);
    // Three lines for the three Lys-C peptides, written with CRLF endings.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    EXPECT_NE(text.find("\r\n"), std::string::npos);
}

TEST_F(MsmsWindows, ViewerFromMsmsTestStepsLabelsLaddersAndRedCells) {
    // Each block is a header line (precursor m/z, intensity, charge) followed by its peaks, and a
    // blank line ends a block; the third block's charge "?" gives the "[?]" title later.
    const std::string pkl = folder.write("run.pkl",
                                         "464.73 900 2\n147.1128 100\n276.1554 80\n391.1824 50\n227.1032 70\n98.06 2\n324.16 30\n\n"
                                         "600.5 10 1\n300 5\n400 9\n\n"
                                         "700 10 ?\n150 1\n");
    QAction* action = window->action("actionMsmsTest");
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    bool ran = false;
    qt::setModalRunnerForTesting([&](QDialog& dialog) {
        auto* viewer = dynamic_cast<TmsChartDlg*>(&dialog);
        if (!viewer) return int(QDialog::Rejected);
        ran = true;
        viewer->show();
        // Set inside the runner, just before the load button is clicked, so the file dialog that
        // button opens is answered with the pkl path.
        answers = {QString::fromStdString(pkl)};
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Load pkl list from disk")) b->click();
        EXPECT_EQ(viewer->count(), 3u);
        EXPECT_EQ(viewer->statusPanel(0)->text(), QStringLiteral("Spectrum 1 of 3 [6]"));
        // The bracket holds the singly protonated mass of the doubly charged precursor: (464.73 -
        // 1.00728) x 2 + 1.00728 = 928.453; the "[6]" in the status panel is the first spectrum's
        // six peaks.
        EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Ms/ms fragmentation -  464.730 [ 928.453]"));
        // The label threshold: 5 % of 1.1 x 100 leaves out the peak of 2.
        EXPECT_EQ(viewer->chart()->visibleLabels().size(), 5u);
        viewer->labelPercent()->setValue(99);
        EXPECT_EQ(viewer->chart()->visibleLabels().size(), 0u);   // 1.1 x the highest: none reaches 99 %
        viewer->labelPercent()->setValue(5);

        // Events are processed so that the ion grid is rebuilt for the new sequence: eight rows
        // for the eight residues of PEPTIDEK, with the b- and y-ions in columns 1 and 2.
        viewer->sequenceField()->setText(QStringLiteral("PEPTIDEK"));
        QApplication::processEvents();
        EXPECT_GT(viewer->ladderBrackets(), 0);
        QTableWidget* grid = viewer->grid();
        // Returns early so that the item lookups below cannot reach cells that do not exist.
        if (grid->rowCount() != 8 || grid->columnCount() != 3) {
            ADD_FAILURE() << grid->rowCount() << " x " << grid->columnCount();
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("   b-ions"));
        // A red cell is an ion with a peak inside the tolerance; b_n sits on row n-1 and y_n on
        // row 8-n, so y1 is row 6 and y3 row 4.
        auto red = [&](int row, int column) { return grid->item(row, column)->foreground().color() == QColor(Qt::red); };
        EXPECT_TRUE(red(1, 1));    // b2 227.103
        EXPECT_TRUE(red(2, 1));    // b3 324.156: 12 ppm off
        EXPECT_FALSE(red(3, 1));   // b4
        EXPECT_TRUE(red(6, 2));    // y1 147.113 on row 7
        EXPECT_TRUE(red(4, 2));    // y3 391.182: 0.15 ppm off
        // Moving to the second unit converts the tolerance to 0.05. At 0.001 b3 drops out, since
        // 12 ppm of 324.156 is about 0.0039, while y3 at 0.15 ppm (about 0.00006) stays red.
        viewer->toleranceUnit()->setCurrentIndex(1);
        EXPECT_NEAR(viewer->toleranceField()->value(), 0.05, 1e-9);
        EXPECT_TRUE(red(2, 1));
        viewer->toleranceField()->setValue(0.001);
        EXPECT_FALSE(red(2, 1));
        EXPECT_TRUE(red(4, 2));
        viewer->toleranceUnit()->setCurrentIndex(0);
        // Going back multiplies by 1000, as the value is below 2: 0.001 becomes 1; it is then set
        // to 50.
        EXPECT_NEAR(viewer->toleranceField()->value(), 1, 1e-9);   // below 2 Da: x 1000
        viewer->toleranceField()->setValue(50);

        // The true flag makes this the Ctrl-hover that looks for residue steps from the peak:
        // 276.1554 - 147.1128 = 129.0426, the residue mass of E, so the first step is E and the
        // status bar turns green.
        viewer->hoverPeak(1, true);   // 147.1128: E up to 276.1554
        if (viewer->steps().empty()) {
            ADD_FAILURE() << "no steps";
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(viewer->steps()[0].letter, 'E');
        EXPECT_TRUE(viewer->statusPanel(2)->text().startsWith(QStringLiteral("\"E\" 0 -")));
        EXPECT_EQ(viewer->statusBar()->palette().color(QPalette::Window), QColor(204, 255, 204));
        screenshot(dialog, "msms_viewer.png");

        // In difference mode the status panel prompts for a click; after a click on a peak, one of
        // the labels must read 0.000.
        viewer->differenceButton()->setChecked(true);
        EXPECT_EQ(viewer->statusPanel(2)->text(), QStringLiteral("Click on mass to see differences"));
        viewer->clickPeak(1);
        bool zero = false;
        for (auto* label : viewer->chart()->visibleLabels()) zero = zero || label->text() == QStringLiteral("0.000");
        EXPECT_TRUE(zero);
        viewer->differenceButton()->setChecked(false);
        EXPECT_TRUE(viewer->statusPanel(2)->text().isEmpty());

        viewer->nextSpectrum();
        viewer->nextSpectrum();
        // Stepping stops at the last spectrum; current() counts from 1, and the third spectrum's
        // unknown charge shows as "[?]".
        viewer->nextSpectrum();   // stays on the last
        EXPECT_EQ(viewer->current(), 3u);
        EXPECT_TRUE(viewer->windowTitle().endsWith(QStringLiteral("[?]")));
        viewer->previousSpectrum();
        EXPECT_EQ(viewer->current(), 2u);
        // A click on the status bar shows the list; a click in it shows that spectrum and hides it.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewer->statusBar(), &release);
        EXPECT_TRUE(viewer->spectrumList()->isVisible());
        EXPECT_EQ(viewer->spectrumList()->item(0)->text(), QStringLiteral("  1  464.73 900"));
        // A click on an item is simulated by emitting the list's signal directly; it moves to that
        // spectrum and hides the list again.
        emit viewer->spectrumList()->itemClicked(viewer->spectrumList()->item(0));
        EXPECT_EQ(viewer->current(), 1u);
        EXPECT_FALSE(viewer->spectrumList()->isVisible());
        // The viewer is rejected, so nothing is kept after the run; `ran` shows that the runner
        // saw the viewer at all.
        return int(QDialog::Rejected);
    });
    action->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(ran);
}

TEST_F(MsmsWindows, PeptideListExportsAPeakTableThatReadsBack) {
    TPeptideForm* form = digest("MAMKPEPTIDEKGGGGGR");
    ASSERT_NE(form, nullptr);
    QAction* command = form->command(QStringLiteral("Export list to GRAMS"));
    ASSERT_NE(command, nullptr);
    const std::string notes = folder.write("notes.pkm", "my notes\n");
    // An existing file that is not a GRAMS peak table is refused and left as it was.
    answers = {QString::fromStdString(notes)};
    command->trigger();
    EXPECT_TRUE(said("This is not a GRAMS peak table"));
    EXPECT_EQ(test::readFile(notes), "my notes\n");
    const std::string path = folder.file("digest.pkm");
    answers = {QString::fromStdString(path)};
    command->trigger();
    EXPECT_EQ(asked.back(), QStringLiteral("Save data into GRAMS peak file"));
    const std::string text = test::readFile(path);
    PeakList list;
    // Three peaks are read back, one per peptide, each at the displayed mass type plus the
    // display's proton mass, to within 1e-4.
    ASSERT_EQ(ReadPeakText(text, list, PeakTypeOfBytes(text), false), 3);
    const auto& peptides = form->peptides().peptides;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(list[static_cast<size_t>(i)].mass, peptides[static_cast<size_t>(i)].mass[form->model()->display().massType] +
                                                          form->model()->display().proton, 1e-4);
    // Written once, the file is a peak table and may be written again.
    answers = {QString::fromStdString(path)};
    // Saving again to the same path, now a peak table, writes the same bytes as the first time.
    command->trigger();
    EXPECT_EQ(test::readFile(path), text);
}

TEST_F(MsmsWindows, ViewerReadsMzmlSpectraOneAtATime) {
    std::vector<test::FixtureSpectrum> spectra;
    // The MS1 survey scan has no precursor, so while it is shown the title ends in "[?]"; the
    // count still includes it.
    spectra.push_back({.scan = 1, .msLevel = 1, .mz = {400, 500}, .intensity = {1, 2}});
    spectra.push_back({.scan = 2, .msLevel = 2, .precursorMz = 464.73, .charge = 2, .rtSeconds = 30,
                       .mz = {147.1128, 227.1032, 276.1554}, .intensity = {100, 70, 80}});
    const std::string path = folder.write("run.mzML", test::mzml(spectra));
    TmsChartDlg viewer(globalMassTable(), DefaultIonTable(globalMassTable().elements));
    viewer.show();
    ASSERT_TRUE(viewer.loadFile(QString::fromStdString(path)));
    EXPECT_EQ(viewer.count(), 2u);
    EXPECT_TRUE(viewer.windowTitle().endsWith(QStringLiteral("[?]")));   // a survey scan has no precursor
    viewer.nextSpectrum();
    EXPECT_EQ(viewer.statusPanel(0)->text(), QStringLiteral("Spectrum 2 of 2 [3]"));
    // Same precursor and charge as in the pkl test, hence the same title.
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Ms/ms fragmentation -  464.730 [ 928.453]"));
    viewer.sequenceField()->setText(QStringLiteral("PEPTIDEK"));
    // b2, y1 and y2 each match one of the three peaks; b1 (P, about 98.06) has no peak here and
    // stays black.
    EXPECT_EQ(viewer.grid()->item(1, 1)->foreground().color(), QColor(Qt::red));   // b2
    EXPECT_EQ(viewer.grid()->item(6, 2)->foreground().color(), QColor(Qt::red));   // y1
    EXPECT_EQ(viewer.grid()->item(5, 2)->foreground().color(), QColor(Qt::red));   // y2
    EXPECT_EQ(viewer.grid()->item(0, 1)->foreground().color(), QColor(Qt::black));
}

}  // namespace
}  // namespace korva
