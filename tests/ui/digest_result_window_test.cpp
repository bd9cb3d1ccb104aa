/*
 * Exercises the peptide mass search result window TpepMSResDlg and the windows it leads to: the
 * step-through report TPepMSreport, the precision graph, the database information dialog and the
 * combine dialog TCombineSearchDlg. Each test builds its results from test::DigestResultFixture,
 * using five searched masses by default, and captures messages in a RecordingSink. Most tests call
 * waitForOptimization before reading the table, so the optimization pass has finished first. PDF
 * output is checked as text through the external pdftotext tool, and those checks are skipped when
 * the tool cannot be found. Pictures are written only when KORVA_SCREENSHOTS is set.
 */
#include "dbsearch/ui/pep_ms_result_window.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTableView>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "dbsearch/ui/precision_graph_widget.h"
#include "core/settings.h"
#include "platform/message_sink.h"
#include "platform/qt/user_dialogs.h"
#include "tests/dbsearch/digest_result_fixture.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

std::string pdfText(const QString& path) {
    std::string text;
    // Runs pdftotext with -layout and "-" as output, so the text arrives on the pipe and keeps the
    // page's reading order. Tests compare find() positions on it. If the pipe cannot be opened,
    // the result is empty.
    if (FILE* pipe = popen(("pdftotext -layout '" + path.toStdString() + "' -").c_str(), "r")) {
        char buffer[4096];
        // The loop reads in 4 KB chunks until fread returns 0 and appends only the bytes actually
        // read.
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}
// Under Xvfb (or offscreen) with KORVA_SCREENSHOTS=FOLDER a window is saved as a picture there.
void screenshot(QWidget& widget, const char* name) {
    if (const char* folder = std::getenv("KORVA_SCREENSHOTS"))
        widget.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name));
}
// A shell "command -v" check: exit code 0 means pdftotext is on PATH.
bool havePdfToText() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

class DigestResultWindowTest : public ::testing::Test {
protected:
    void SetUp() override { test::guiApplication(); }
    test::DigestResultFixture f;
    RecordingSink sink;
    ScopedMessageSink scoped{sink};
    std::vector<double> masses() const {
        // Five masses: four built from the fixture's peptide runs, and 2999.5, which matches no
        // protein. The PDF header later reports them as "Input data (5; M)".
        return {f.runMass(1, 1, 1), f.runMass(1, 2, 3), f.runMass(1, 5, 1), f.runMass(3, 1, 1), 2999.5};
    }
    // Tryptic-rule optimization and the pI display mode are used unless a test passes another
    // optimize value.
    DigestResultSettings settings(int32_t optimize = kOptimizeTrypticRules) const {
        DigestResultSettings s;
        s.optimize = optimize;
        s.mode = kSearchModeShowPi;
        return s;
    }
};

TEST_F(DigestResultWindowTest, OpensSortsAndFollowsTheActiveRow) {
    TpepMSResDlg window(f.search(masses()), settings(), f.table, {});
    window.show();
    window.waitForOptimization();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Peptide mass search results - fixture"));
    QTableView* table = window.table();
    ASSERT_EQ(table->model()->rowCount(), 3);
    // Column 3 must be the optimization score column, because the optimize setting is on.
    EXPECT_EQ(table->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Opt.Sc."));
    for (int column = 0; column < 10; ++column) {
        // Emitting the header signal directly sorts as a click would; every column 0-9 must become
        // the sort column without dropping any of the three rows.
        table->horizontalHeader()->sectionClicked(column);
        EXPECT_EQ(window.model().sortColumn(), column);
        EXPECT_EQ(table->model()->rowCount(), 3);
    }
    // After sorting on column 5, the IDs read P1, P2, P3, so the last row is P3.
    table->horizontalHeader()->sectionClicked(5);   // ID: P1, P2, P3
    EXPECT_EQ(table->model()->index(2, 5).data().toString(), QStringLiteral("P3"));

    // a row click rebuilds mass list, graph and strip, and the status bar names the entry
    window.selectRow(2);
    // Six lines: the tab-separated header plus five more, the same number as the masses searched.
    EXPECT_EQ(window.massList()->item(0)->text(), QStringLiteral("Input\tDatabase\tDifference"));
    EXPECT_EQ(window.massList()->count(), 6);
    EXPECT_TRUE(window.massList()->item(4)->text().contains(QStringLiteral("\t")));
    // Status field 2 holds the selected entry's description and field 0 starts with its mass, and
    // both follow each new selection.
    EXPECT_EQ(window.statusText(2), QStringLiteral("third protein"));
    EXPECT_TRUE(window.statusText(0).startsWith(QStringLiteral("Mass: ")));
    window.selectRow(0);
    EXPECT_EQ(window.statusText(2), QStringLiteral("first protein OS=Test"));
    EXPECT_FALSE(window.graph()->points().peptides.empty());
    EXPECT_TRUE(sink.entries.empty());
    screenshot(window, "digest_results.png");
}

// An empty result says why in its footer: the proteins the mass range left out and the masses the Da floor
// widened beyond the ppm asked, with their counts.
TEST_F(DigestResultWindowTest, AnEmptyResultNamesTheLimitsThatKeptProteinsOut) {
    SavedDigestResult empty = f.search({2999.5, 3999.5});
    ASSERT_EQ(empty.table.filled, 0);
    // A Percent tolerance of 0.001 is 10 ppm. At 2999.5 that is 0.03 Da and at 3999.5 it is 0.04
    // Da, both under the 0.5 Da floor, which is why the footer must say "2 of 2".
    empty.record.tolerance = Tolerance{Tolerance::Unit::Percent, 0.001, 0.5};   // 10 ppm, 0.5 Da floor
    empty.record.lowMass = 30;
    empty.record.highMass = 80;
    empty.record.minHits = 2;
    empty.table.proteinsInDatabase = 20000;
    // Only 20 of the 20000 proteins fall in 30-80 kDa, and 20000 - 20 gives the 19980 the footer
    // must report.
    empty.table.proteinsSearched = 20;
    TpepMSResDlg window(empty, settings(), f.table, {});
    window.show();
    window.waitForOptimization();
    EXPECT_EQ(window.table()->model()->rowCount(), 0);
    const QString footer = window.statusText(2);
    EXPECT_TRUE(footer.contains(QStringLiteral("No protein with 2 or more hits"))) << footer.toStdString();
    EXPECT_TRUE(footer.contains(QStringLiteral("19980 of 20000 proteins outside 30-80 kDa not searched")))
        << footer.toStdString();
    EXPECT_TRUE(footer.contains(QStringLiteral("2 of 2 masses within the 0.50 Da floor, wider than 10 ppm")))
        << footer.toStdString();
}

TEST_F(DigestResultWindowTest, ReportStepsThroughTheProteins) {
    TpepMSResDlg window(f.search(masses()), settings(), f.table, {});
    window.show();
    window.selectRow(0);
    // The report starts at the row given, 0, which is hit 1 of 3.
    TPepMSreport report(window, 0);
    report.show();
    screenshot(report, "digest_report.png");
    EXPECT_TRUE(report.text().startsWith(QStringLiteral("Hit no.: 1 of 3")));
    report.next();
    EXPECT_TRUE(report.text().startsWith(QStringLiteral("Hit no.: 2 of 3")));
    report.next();
    // A third next() from row 0 stays on the last row, 2, rather than wrapping around to the
    // start.
    report.next();
    EXPECT_EQ(report.row(), 2);
    report.previous();
    EXPECT_TRUE(report.text().startsWith(QStringLiteral("Hit no.: 2 of 3")));
    const std::string path = f.folder.file("report.txt");
    ASSERT_TRUE(report.saveAsText(path));
    // The saved text uses CR LF line ends.
    EXPECT_NE(test::readFile(path).find("Peptide mass hits:\r\n"), std::string::npos);
    if (havePdfToText()) {
        const QString pdf = QString::fromStdString(f.folder.file("report.pdf"));
        // With the graph unchecked the printout must not contain the graph's legend text "Missed
        // clv.".
        report.graphInPrint()->setChecked(false);
        ASSERT_TRUE(report.printToPdf(pdf));
        const std::string plain = pdfText(pdf);
        EXPECT_NE(plain.find("Peptide mass hits:"), std::string::npos);
        EXPECT_EQ(plain.find("Missed clv."), std::string::npos);
        // the graph goes in front of the hits it pictures
        report.graphInPrint()->setChecked(true);
        ASSERT_TRUE(report.printToPdf(pdf));
        const std::string graphed = pdfText(pdf);
        const size_t legend = graphed.find("Missed clv.");
        ASSERT_NE(legend, std::string::npos) << graphed;
        // With the graph checked, the legend must come before the hits list in the text, and the
        // text must include "4000".
        EXPECT_LT(legend, graphed.find("Peptide mass hits:"));
        EXPECT_NE(graphed.find("4000"), std::string::npos);
        if (const char* folder = std::getenv("KORVA_SCREENSHOTS"))
            QFile::copy(pdf, QString::fromLocal8Bit(folder) + QStringLiteral("/digest_report.pdf"));
    }
}

TEST_F(DigestResultWindowTest, MassGraphShowsTheActiveProteinsErrors) {
    int32_t& ext = globalSettings().defaults.extDisplay;
    const int32_t oldExt = ext;
    // The window reads this setting while it is being built, so the old value is restored right
    // after construction and later tests still see it.
    ext = 3;   // list and graph shown
    TpepMSResDlg window(f.search(masses()), settings(), f.table, {});
    ext = oldExt;
    window.show();
    EXPECT_TRUE(window.graph()->isVisible());
    window.waitForOptimization();
    // Of the five masses, three match P1 and two do not, so the counts below are 3 and 2.
    window.selectRow(0);   // P1: MSTLLK, the run AAKEGGKGGR and WQELMIK matched; 2999.5 and P3's peptide not
    const PrecisionPoints& points = window.graph()->points();
    ASSERT_EQ(points.matched.size(), 3u);
    EXPECT_EQ(points.unmatched.size(), 2u);
    EXPECT_TRUE(std::any_of(points.matched.begin(), points.matched.end(),
                            [](const PrecisionPoints::Matched& m) { return m.runLength == 3; }));
    // Each matched mass must lie within 1 ppm of its peptide.
    for (const auto& m : points.matched) EXPECT_LE(std::abs(m.ppm), 1);
    // One pair per neighbouring pair of peptides, so there is always one pair fewer than peptides.
    EXPECT_EQ(points.pairs.size() + 1, points.peptides.size());
    const PrecisionDrawing drawing = window.graph()->drawing();
    const auto count = [&](uint32_t colour) {
        return std::count_if(drawing.strokes.begin(), drawing.strokes.end(),
                             [&](const GraphStroke& s) { return s.colour == colour; });
    };
    // The drawing is expected to hold exactly 4 strokes in the match colour and 2 in the
    // missed-match colour for this row.
    EXPECT_EQ(count(kGraphMatchColour), 4);
    EXPECT_EQ(count(kGraphMissedMatchColour), 2);
    screenshot(window, "digest_results_graph.png");
    // another row, other points
    window.selectRow(2);
    // Row 2 has fewer matched masses than P1.
    EXPECT_LT(window.graph()->points().matched.size(), 3u);
}

TEST_F(DigestResultWindowTest, MenusNameTheCommandsAndDatabaseInformationIsADialog) {
    TpepMSResDlg window(f.search(masses()), settings(), f.table, {});
    window.show();
    window.waitForOptimization();
    // The menu bar has a single menu; the commands sit in the popup menu.
    ASSERT_EQ(window.menus()->actions().size(), 1);
    EXPECT_EQ(window.menus()->actions()[0]->text(), QStringLiteral("&Results"));
    QStringList popup;
    for (QAction* action : window.popupMenu()->actions()) popup << action->text();
    for (const char* text : {"&Detailed report", "&Get sequence", "Optimi&ze search", "&Print result table",
                             "View database information", "&Close"})
        EXPECT_TRUE(popup.contains(QString::fromLatin1(text))) << text;
    auto* retrieve = window.findChild<QAction*>(QStringLiteral("actionRetrieve"));
    auto* getSequence = window.findChild<QAction*>(QStringLiteral("actionRetrievePopup"));
    ASSERT_TRUE(retrieve && getSequence);
    EXPECT_EQ(retrieve->text(), QStringLiteral("&Retrieve into KORVA"));
    EXPECT_EQ(retrieve->toolTip(), QStringLiteral("Retrieve sequence into KORVA"));
    // The popup's Get sequence action follows the enabled state of Retrieve, and it is checked
    // both ways.
    retrieve->setEnabled(false);
    EXPECT_FALSE(getSequence->isEnabled());
    retrieve->setEnabled(true);
    EXPECT_TRUE(getSequence->isEnabled());
    // without a driver to hand the search to, Redo and Setup stay off
    EXPECT_FALSE(window.findChild<QAction*>(QStringLiteral("actionRedoPopup"))->isEnabled());

    QString title;
    std::vector<QString> values;
    // The runner records the dialog's title and reads every row of the information dialog instead
    // of showing it, then returns Accepted.
    qt::setModalRunnerForTesting([&](QDialog& dialog) {
        title = dialog.windowTitle();
        if (auto* info = qobject_cast<DatabaseInfoDialog*>(&dialog)) {
            for (int row = 0; row < info->rowCount(); ++row) values.push_back(info->value(row));
            screenshot(dialog, "database_information.png");
        }
        return int(QDialog::Accepted);
    });
    window.findChild<QAction*>(QStringLiteral("actionDatabaseInfoPopup"))->trigger();
    // Cleared at once because the lambda refers to title and values, which are local to this test.
    qt::setModalRunnerForTesting(nullptr);
    EXPECT_EQ(title, QStringLiteral("Database information"));
    // Six rows, where row 1 holds the database description, row 2 the enzyme and row 4 the protein
    // count.
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(values[1], QStringLiteral("three proteins"));
    EXPECT_EQ(values[2], QStringLiteral("Trypsin"));
    EXPECT_EQ(values[4], QStringLiteral("3"));
    EXPECT_TRUE(sink.entries.empty());
}

TEST_F(DigestResultWindowTest, KeepsTheSearchsMassesAsAMassListBlock) {
    TpepMSResDlg::Hooks hooks;
    // The file already holds one block with LF ends, and the new block must keep those ends.
    hooks.massListFile = f.folder.write("pmsSearchData.pml", ">old\n1000.0000\n");
    TpepMSResDlg window(f.search(masses()), settings(), f.table, hooks);
    window.findChild<QAction*>(QStringLiteral("actionSaveMassListPopup"))->trigger();
    // appended in the file's own line ends, the old block kept
    EXPECT_EQ(test::readFile(hooks.massListFile).substr(0, 24), ">old\n1000.0000\n>fixture\n");
    // Masses are written with four decimals.
    EXPECT_NE(test::readFile(hooks.massListFile).find("2999.5000\n"), std::string::npos);
    EXPECT_TRUE(sink.entries.empty());
}

TEST_F(DigestResultWindowTest, SaveLoadGivesTheSameTable) {
    TpepMSResDlg window(f.search(masses()), settings(), f.table, {});
    window.show();
    window.waitForOptimization();
    const std::string path = f.folder.file("w.pms");
    ASSERT_TRUE(window.saveTo(path));
    // Starting from an empty result proves that loadFrom fills the table on its own.
    TpepMSResDlg other(SavedDigestResult{}, settings(), f.table, {});
    other.show();
    ASSERT_TRUE(other.loadFrom(path));
    other.waitForOptimization();
    ASSERT_EQ(other.table()->model()->rowCount(), window.table()->model()->rowCount());
    for (int row = 0; row < window.table()->model()->rowCount(); ++row)
        for (int column = 0; column < 10; ++column)
            EXPECT_EQ(other.table()->model()->index(row, column).data(), window.table()->model()->index(row, column).data())
                << row << "," << column;
    // a damaged file is refused with its message and the table stays
    const std::string saved = test::readFile(path);
    // Dropping the last 5 bytes must make the load fail with the version message, and the table
    // loaded before must stay at 3 rows.
    const std::string bad = f.folder.write("bad.pms", saved.substr(0, saved.size() - 5));
    EXPECT_FALSE(other.loadFrom(bad));
    ASSERT_FALSE(sink.entries.empty());
    EXPECT_EQ(sink.entries.back().text, "Error reading file.\rMost likely caused by incompatible KORVA versions");
    EXPECT_EQ(other.table()->model()->rowCount(), 3);
}

TEST_F(DigestResultWindowTest, OneOfAMultipleSearchSavesItselfAndCloses) {
    DigestSearchRecord record = test::DigestResultFixture::defaultRecord();
    // A multiple-search result with save-report set must save itself to the working folder and
    // close as soon as it is shown.
    record.options = kSearchOptionMultiple | kSearchOptionSaveReport;
    SavedDigestResult result = f.search(masses(), record);
    result.record.info = "run/7";
    TpepMSResDlg::Hooks hooks;
    hooks.workingFolder = f.folder.path();
    // QPointer becomes null once the window is deleted, and WA_DeleteOnClose turns the close into
    // a deletion.
    QPointer<TpepMSResDlg> window = new TpepMSResDlg(std::move(result), settings(), f.table, hooks);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // Up to 20 event rounds, stopping early once the window is gone.
    for (int k = 0; k < 20 && window; ++k) QCoreApplication::processEvents();
    // Deletions posted with deleteLater are not carried out by processEvents called outside an
    // event loop, so they are sent explicitly here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    // The info "run/7" must give the file name run_7.pms.
    const PmsParse saved = LoadPms(f.folder.file("run_7.pms"));
    ASSERT_TRUE(saved.result);
    EXPECT_EQ(saved.result->table.slot(1).accession, "P1");
    // loading clears the multiple-search bit, so the saved result opens as any other
    EXPECT_EQ(saved.result->record.options & kSearchOptionMultiple, 0);
}

TEST_F(DigestResultWindowTest, PrintsTheTableToPdf) {
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) not installed";
    TpepMSResDlg window(f.search(masses()), settings(), f.table, {});
    window.show();
    window.waitForOptimization();
    const QString pdf = QString::fromStdString(f.folder.file("table.pdf"));
    // The text must hold the title, the search info, the input count of 5 and the 3 / 3 protein
    // totals, and the table must show its Opt.Sc. column and the IDs P1 and P3.
    ASSERT_TRUE(window.printToPdf(pdf, 1));
    const std::string text = pdfText(pdf);
    for (const char* expected : {"Peptide mass database search", "Searchdata info: fixture", "Input data (5; M):",
                                 "Proteins total / searched: 3 / 3", "Opt.Sc.", "P1", "P3"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// An empty working folder is no dead end: the dialog says so, and results saved elsewhere are added.
TEST_F(DigestResultWindowTest, CombineDialogAddsResultsFromAnyFolder) {
    std::string error;
    // Two saved results, one with an upper-case .PMS extension, used as the files to add.
    ASSERT_TRUE(SavePms(f.folder.file("a.pms"), f.search(masses()), error));
    ASSERT_TRUE(SavePms(f.folder.file("b.PMS"), f.search({f.runMass(2, 2, 1)}), error));
    test::ScratchFolder empty;
    // The dialog lists the working folder's results, and this folder is empty, so the caption says
    // none were found.
    TCombineSearchDlg dialog(empty.path());
    EXPECT_EQ(dialog.files()->count(), 0);
    EXPECT_TRUE(dialog.filesCaption().contains(QStringLiteral("no results (*.pms) in"))) << dialog.filesCaption().toStdString();
    QStringList folders;
    qt::setDialogHookForTesting([&](const qt::DialogRequest& request) -> std::optional<qt::DialogAnswer> {
        folders << request.folder;
        qt::DialogAnswer answer;
        // The first request is answered with a.pms and the second with b.PMS, and each request's
        // start folder is recorded.
        answer.path = QString::fromStdString(f.folder.file(folders.size() == 1 ? "a.pms" : "b.PMS"));
        return answer;
    });
    QPushButton* add = dialog.findChild<QPushButton*>(QStringLiteral("addFilesButton"));
    ASSERT_NE(add, nullptr);
    add->click();
    add->click();
    qt::setDialogHookForTesting(nullptr);
    ASSERT_EQ(dialog.files()->count(), 2);
    // Once files are listed, the caption goes back to "Select files".
    EXPECT_EQ(dialog.filesCaption(), QStringLiteral("Select files"));
    // The second request starts where the first file was found.
    EXPECT_EQ(folders.value(1), QString::fromStdString(std::filesystem::path(f.folder.file("a.pms")).parent_path().string()));
    dialog.combine();
    EXPECT_EQ(dialog.status(), QStringLiteral("Combining done"));
    EXPECT_GT(dialog.combined()->count(), 0);
}

TEST_F(DigestResultWindowTest, CombineDialogCombinesTheSelectedFiles) {
    std::string error;
    ASSERT_TRUE(SavePms(f.folder.file("a.pms"), f.search(masses()), error));
    ASSERT_TRUE(SavePms(f.folder.file("b.PMS"), f.search({f.runMass(2, 2, 1)}), error));
    TCombineSearchDlg dialog(f.folder.path());
    // Both a.pms and b.PMS are listed, so the extension match ignores case.
    ASSERT_EQ(dialog.files()->count(), 2);
    dialog.files()->item(0)->setSelected(true);
    // With a single file selected, combine() refuses with a message.
    dialog.combine();
    EXPECT_EQ(sink.entries.back().text, "You have to select more than 1 file in order to combine!");
    dialog.files()->item(1)->setSelected(true);
    dialog.combine();
    EXPECT_EQ(dialog.status(), QStringLiteral("Combining done"));
    // The combined list begins with a tab-separated header line, and at least four lines are
    // expected in all.
    EXPECT_EQ(dialog.combined()->item(0)->text(), QStringLiteral("#\tScore\tMass\tID\tName"));
    EXPECT_GE(dialog.combined()->count(), 4);
    dialog.show();
    screenshot(dialog, "combine_searches.png");
}

}  // namespace
}  // namespace korva
