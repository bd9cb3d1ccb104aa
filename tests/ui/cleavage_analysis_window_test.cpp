// "Cleavage analysis" offscreen: opened from a sequence window, ticks and "&All", pages and what they show, limits
// and counters, the chart's series and arrangements, a saved coverage file in the coverage window, both printouts
// (read back with pdftotext), a refused definition told once, and the map following an edited sequence.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtCharts/QChartView>
#include <QtCharts/QPercentBarSeries>
#include <QtCharts/QStackedBarSeries>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>

#include "core/mass_table.h"
#include "core/pending_sequence.h"
#include "core/settings.h"
#include "digest/enzyme_list.h"
#include "core/ui/window_factory.h"
#include "digest/ui/cleavage_analysis_window.h"
#include "digest/ui/coverage_window.h"
#include "digest/ui/digest_commands.h"
#include "platform/message_sink.h"
#include "platform/qt/notifications.h"
#include "platform/qt/print_dialogs.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/sequence_window.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// The default sequence for open(), 65 residues long: the cleavage test's counters add up to it (13
// + 52), and the edited-sequence check expects 65 + 8 = 73.
constexpr const char* kProtein = "MKWVTFISLLLLFSSAYSRGVFRRDTHKSEIAHRFKDLGEEHFKGLVLIAFSQYLQQCPFDEHVK";

// std::system returns 0 only when the shell finds pdftotext on the path. Tests check the PDF
// header first and then use this to skip or limit the text read-back.
bool havePoppler() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

// With KORVA_SHOTS set to a folder, the window's picture as the test leaves a page, to look at.
void shot(QWidget* window, const char* name) {
    // Without the variable nothing is written, so a normal run leaves no files behind.
    if (const char* folder = std::getenv("KORVA_SHOTS"))
        window->grab().save(QString::fromLocal8Bit(folder) + "/" + QString::fromLatin1(name) + ".png");
}

// Each test gets a fresh 1200x800 main window with an MDI area, the digest commands registered,
// and the first eight enzyme slots set. The global settings are saved first and put back in
// TearDown.
class CleavageAnalysisWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        host = std::make_unique<QMainWindow>();
        area = new QMdiArea(host.get());
        host->setCentralWidget(area);
        host->resize(1200, 800);
        host->show();
        // The router is attached to this host and its area before any child window is shown.
        qt::router().attach(host.get(), area);
        RegisterDigestCommands();
        // This copy is taken before the enzyme slots overwrite the global settings, so TearDown
        // can restore them exactly.
        saved = globalSettings();
        // The shipped list's first eight slots.
        EnzymeList enzymes;
        // In the C++ source "\\P" is a single backslash before P. That is the text the report
        // expects as "[Parameters: /K/R-\\P]" for slot 1.
        const char* shipped[8][2] = {{"Trypsin", "/K/R-\\P"},   {"Chymotrypsin", "/F/Y/W-\\P"}, {"Lys-C", "/K-\\P"},
                                   {"Arg-C", "/R-\\P"},      {"Asp-N", "-/D"},              {"Glu-C phosph.", "/E/D-\\P"},
                                   {"Glu-C bicarb.", "/E-\\P"}, {"CNBr", "/M"}};
        // Slots are numbered from 1, so slot n gets row n - 1. Trypsin lands in slot 1, Asp-N in
        // slot 5 and Lys-C in slot 3, which the tests rely on.
        for (int n = 1; n <= 8; ++n) enzymes.setSlot(n, shipped[n - 1][0], shipped[n - 1][1]);
        enzymes.storeIn(globalSettings());
        // Each file dialog takes the next queued path in order. Once the queue is empty the hook
        // gives no answer.
        qt::setDialogHookForTesting([this](const qt::DialogRequest&) -> std::optional<qt::DialogAnswer> {
            if (answers.empty()) return std::nullopt;
            qt::DialogAnswer answer;
            answer.path = QString::fromStdString(answers.front());
            answers.pop_front();
            return answer;
        });
        // Only the print options dialog is accepted; any other modal dialog is refused. The PDF
        // entry is chosen and activated is emitted by hand, because Qt's setCurrentIndex does not
        // emit activated as a user's pick would.
        qt::setModalRunnerForTesting([](QDialog& dialog) {
            auto* options = qobject_cast<qt::TPrintOptDlg*>(&dialog);
            if (!options) return int(QDialog::Rejected);
            QComboBox* printers = options->printerList();
            printers->setCurrentIndex(printers->findText(qt::kPdfFileEntry));
            emit printers->activated(printers->currentIndex());
            options->done(QDialog::Accepted);
            return int(QDialog::Accepted);
        });
    }
    void TearDown() override {
        qt::setDialogHookForTesting({});
        qt::setModalRunnerForTesting({});
        // The host goes first, closing every child window, and only then are the settings put
        // back. The factory makers are removed last.
        host.reset();
        globalSettings() = saved;
        // The makers registered here stay out of later tests, which expect menus of unregistered kinds off.
        for (WindowKind kind : {WindowKind::Peptides, WindowKind::CoverageMap, WindowKind::CleavageAnalysis})
            windowFactory().remove(kind);
    }

    // The sequence window is built from the pending sequence, so that sequence is reset and filled
    // first. The result is null if the window opened is not a TCleaveAnalForm. processEvents lets
    // queued work run before the caller checks anything.
    TCleaveAnalForm* open(std::string_view residues = kProtein) {
        ResetPendingSequence(globalMassTable().terminals, "New sequence");
        PendingSequence().record.name = "Albumin";
        SetResidues(PendingSequence().record, residues);
        sequence = new TSeqWindow;
        qt::ChildWindow::showInArea(sequence);
        auto* window = qobject_cast<TCleaveAnalForm*>(sequence->openResult(WindowKind::CleavageAnalysis));
        QApplication::processEvents();
        return window;
    }

    std::unique_ptr<QMainWindow> host;
    QMdiArea* area = nullptr;
    TSeqWindow* sequence = nullptr;
    Settings saved;
    // Paths handed out, front first, to the file dialogs the window raises during a test.
    std::deque<std::string> answers;
    test::ScratchFolder folder;
};

TEST_F(CleavageAnalysisWindowTest, TicksPagesLimitsAndChart) {
    TCleaveAnalForm* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Cleavage analysis -> Albumin");
    // ticked() is a bit mask of slots. 1u is slot 1 (Trypsin) alone, and after "&All" the test
    // expects 0xFF, all eight slots.
    EXPECT_EQ(window->ticked(), 1u);
    // A second request brings the same window forward.
    EXPECT_EQ(sequence->openResult(WindowKind::CleavageAnalysis), nullptr);

    // Trypsin alone inside 500..5000 Da: the single R and the short peptides leave 13 residues uncovered.
    EXPECT_EQ(window->uncoveredLabel()->text(), " 13  20.0%");
    // The two counters share the sequence: 13 + 52 = 65 residues, and 13/65 = 20.0% while 52/65 =
    // 80.0%.
    EXPECT_EQ(window->singleLabel()->text(), " 52  80.0%");
    EXPECT_EQ(window->singleLabel()->palette().color(QPalette::Window), QColor(255, 224, 176));

    // With no limits in force, Trypsin's peptides cover every residue.
    window->noLimitsBox()->setChecked(true);
    EXPECT_EQ(window->counters().uncovered, 0);
    window->noLimitsBox()->setChecked(false);
    window->limitField(0)->setText("1000.4");
    window->limitField(1)->setText("1000");
    window->commitLimits();
    EXPECT_EQ(window->counters().uncovered, 65);   // equal limits show nothing
    // After the commit each pair comes back in order. "abc" is replaced by the default, 5000, so
    // both mass fields read 5000. The second pair, 100 and 0, is swapped to 0 and 100.
    window->limitField(0)->setText("5000");
    window->limitField(1)->setText("abc");   // not a number: the default
    window->limitField(2)->setText("100");
    window->limitField(3)->setText("0");
    window->commitLimits();
    EXPECT_EQ(window->limitField(0)->text(), "5000");
    EXPECT_EQ(window->limitField(1)->text(), "5000");
    EXPECT_EQ(window->limitField(2)->text(), "0");
    EXPECT_EQ(window->limitField(3)->text(), "100");
    // Putting the low limit back to 500 restores the 500..5000 range that the chart categories
    // below start from.
    window->limitField(0)->setText("500");
    window->commitLimits();

    // Unticking slot 1 leaves no enzyme, so all 65 residues are uncovered and the chart has no
    // series.
    window->setTicked(1, false);
    EXPECT_EQ(window->counters().uncovered, 65);
    EXPECT_EQ(window->counters().single, 0);
    EXPECT_TRUE(window->chartTitles().isEmpty());
    window->allButton()->click();
    EXPECT_EQ(window->ticked(), 0xFFu);
    EXPECT_EQ(window->chartTitles().size(), 8);
    EXPECT_EQ(window->chartTitles().front(), "Trypsin");
    // Eight categories, stepping by 500 from the lower limit of 500.
    EXPECT_EQ(window->chartCategories(),
              (QStringList{"500", "1000", "1500", "2000", "2500", "3000", "3500", "4000"}));
    window->setArrangement(BarArrangement::Stacked);
    EXPECT_NE(qobject_cast<QStackedBarSeries*>(window->chartView()->chart()->series().front()), nullptr);
    window->setArrangement(BarArrangement::Stacked100);
    EXPECT_NE(qobject_cast<QPercentBarSeries*>(window->chartView()->chart()->series().front()), nullptr);
    // Side by side is set back before the graph page is captured.
    window->setArrangement(BarArrangement::SideBySide);
    window->showPage(TCleaveAnalForm::kGraphPage);
    QApplication::processEvents();
    shot(window, "cleavage_graph");
    const qt::PictureSource chart = window->chartPicture();
    EXPECT_FALSE(qt::pngPicture(chart).isNull());
    EXPECT_TRUE(qt::svgPicture(chart).contains("<svg"));

    // Pages: the flat buttons on the report page only, "&Save" on the map page only, the boxes off on the report.
    EXPECT_FALSE(window->saveButton()->isVisibleTo(window));
    EXPECT_TRUE(window->slotBox(1)->isEnabled());
    window->showPage(TCleaveAnalForm::kSinglePage);
    // isVisibleTo judges visibility relative to the window itself, so the page checks hold whether
    // or not the window is on screen.
    EXPECT_TRUE(window->slotButton(3)->isVisibleTo(window));
    EXPECT_FALSE(window->slotBox(1)->isEnabled());
    EXPECT_FALSE(window->allButton()->isEnabled());
    EXPECT_EQ(window->reportList()->item(0)->text(), "Enzyme: Trypsin    [Parameters: /K/R-\\P]");
    EXPECT_EQ(window->reportList()->item(0)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(window->sequenceList()->count(), 2);
    // The second line ends in 65, the last residue of kProtein, after the peptide FSQYLQQCPFDEHVK.
    EXPECT_EQ(window->sequenceList()->item(1)->text(), "FSQYLQQCPFDEHVK   65");
    window->slotButton(1)->click();
    QApplication::processEvents();
    shot(window, "cleavage_single");
    window->slotButton(3)->click();
    // The slot buttons pick which enzyme the report page shows. Slot 3 is Lys-C.
    EXPECT_EQ(window->reportSlot(), 3);
    EXPECT_TRUE(window->reportList()->item(0)->text().startsWith("Enzyme: Lys-C"));
    window->showPage(TCleaveAnalForm::kCoveragePage);
    EXPECT_TRUE(window->saveButton()->isVisibleTo(window));
    EXPECT_FALSE(window->slotButton(3)->isVisibleTo(window));
    QApplication::processEvents();
    shot(window, "cleavage_coverage");
}

TEST_F(CleavageAnalysisWindowTest, SaveOpensInTheCoverageWindowAndBothPrintoutsReadBack) {
    TCleaveAnalForm* window = open();
    ASSERT_NE(window, nullptr);
    // Asp-N (slot 5) is ticked beside Trypsin. The saved map then holds one level per ticked slot,
    // in slot order.
    window->setTicked(5, true);
    answers = {folder.file("albumin.cov")};
    // The save dialog takes the queued path.
    window->saveButton()->click();
    TSeqCovDlg coverage;
    ASSERT_TRUE(coverage.loadFile(QString::fromStdString(folder.file("albumin.cov")), true));
    EXPECT_EQ(coverage.map().level(0).title, "Trypsin");
    EXPECT_EQ(coverage.map().level(0).elements.size(), 9u);
    EXPECT_EQ(coverage.map().level(1).title, "Asp-N");

    // Each print goes through the options runner, which picks PDF, and then the file dialog. That
    // is why one path is queued before each call. The first print runs from the page the window
    // opened on and yields the map; the single page yields the reports.
    answers = {folder.file("map.pdf")};
    window->print();
    answers = {folder.file("reports.pdf")};
    window->showPage(TCleaveAnalForm::kSinglePage);
    window->print();
    // The PDF headers are checked before the possible skip, so they run even without pdftotext.
    EXPECT_EQ(test::readFile(folder.file("map.pdf")).substr(0, 4), "%PDF");
    EXPECT_EQ(test::readFile(folder.file("reports.pdf")).substr(0, 4), "%PDF");
    if (!havePoppler()) GTEST_SKIP() << "pdftotext is not installed";
    const std::string map = test::commandOutput("pdftotext -layout '" + folder.file("map.pdf") + "' -");
    EXPECT_NE(map.find("Cleavage analysis"), std::string::npos) << map;
    EXPECT_NE(map.find("No coverage: 0 ["), std::string::npos) << map;
    EXPECT_NE(map.find("< mass < 5000"), std::string::npos) << map;
    const std::string reports = test::commandOutput("pdftotext -layout '" + folder.file("reports.pdf") + "' -");
    EXPECT_NE(reports.find("Enzyme: Trypsin"), std::string::npos) << reports;
    EXPECT_NE(reports.find("Enzyme: Asp-N"), std::string::npos) << reports;
    EXPECT_NE(reports.find("Total number of peptides: 9"), std::string::npos) << reports;
}

TEST_F(CleavageAnalysisWindowTest, ARefusedDefinitionIsToldOnceAndTheMapFollowsEdits) {
    EnzymeList enzymes = EnzymeList::fromSettings(globalSettings());
    // "--" is a definition the window refuses. It sits in slot 2 so that "&All" picks it up.
    enzymes.setSlot(2, "Broken", "--");
    enzymes.storeIn(globalSettings());
    RecordingSink sink;
    // Messages go to the recording sink while this object lives.
    ScopedMessageSink scoped(sink);
    TCleaveAnalForm* window = open();
    ASSERT_NE(window, nullptr);
    // Every step from here to the settings notice makes the window work again, yet only one
    // message may result.
    window->allButton()->click();
    window->setTicked(3, false);
    window->showReport(2);
    window->showPage(TCleaveAnalForm::kGraphPage);
    window->setArrangement(BarArrangement::SideAll);
    qt::sendNotice(window, qt::Notice{qt::Notification::SettingsChanged, 0, 0, {}});
    EXPECT_EQ(window->messagesShown(), 1);
    ASSERT_EQ(sink.entries.size(), 1u);
    // rfind at position 0 returning 0 is a starts-with check.
    EXPECT_EQ(sink.entries[0].text.rfind("Error in cleavage definition!", 0), 0u);
    EXPECT_EQ(window->reportList()->count(), 0);   // a refused slot shows nothing

    // The parent's sequence edited: the map is built again from it.
    SetResidues(sequence->record(), std::string(kProtein) + "GGGKGGGK");
    window->refresh();
    EXPECT_EQ(window->map().length(), 73);
    EXPECT_EQ(window->map().level(0).elements.size(), 11u);
}

TEST_F(CleavageAnalysisWindowTest, AnEmptySequenceCountsNothing) {
    TCleaveAnalForm* window = open("");
    ASSERT_NE(window, nullptr);
    // With no residues both counters read zero and 0.0%.
    EXPECT_EQ(window->uncoveredLabel()->text(), "  0   0.0%");
    EXPECT_EQ(window->singleLabel()->text(), "  0   0.0%");
}

}  // namespace
}  // namespace korva
