// "Sequence coverage" offscreen: opened through its command, loading, adding, pasting, editing a level with its
// colour, shifting levels, label modes, saving, pictures, print to PDF, scrolling and the status panels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>

#include <deque>
#include <functional>
#include <memory>

#include "core/mass_table.h"
#include "core/ui/window_commands.h"
#include "core/ui/window_factory.h"
#include "digest/ui/coverage_window.h"
#include "digest/ui/digest_commands.h"
#include "platform/message_sink.h"
#include "platform/qt/notifications.h"
#include "platform/qt/print_dialogs.h"
#include "platform/qt/print_service.h"
#include "platform/qt/user_dialogs.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// Residues of the ubiquitin map. Every percentage below divides by their count of 76, so 11
// covered residues show as 14.5%.
const std::string kSequence = "MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG";

// Builds a map text from a header line, the map name, the residues and then the given level lines,
// each ended by CR LF. The name has a default so a caller can vary only the levels, as the pasted
// "other" map does.
std::string coverageText(std::string_view body, std::string_view name = "ubiquitin") {
    return "COVERAGE MAP\r\n" + std::string(name) + "\r\n" + kSequence + "\r\n" + std::string(body);
}

class CoverageWindowTest : public ::testing::Test {
protected:
    // Shows a main window with an MDI area and attaches it to the router so child windows open
    // inside it. It registers the digest commands so the coverage command can be found, then
    // installs both test hooks before any window is made.
    void SetUp() override {
        test::guiApplication();
        host = std::make_unique<QMainWindow>();
        area = new QMdiArea(host.get());
        host->setCentralWidget(area);
        host->resize(1100, 800);
        host->show();
        qt::router().attach(host.get(), area);
        RegisterDigestCommands();
        // Each file dialog request is recorded and then answered with the front of answers. With
        // the queue empty, the request gets no answer.
        qt::setDialogHookForTesting([this](const qt::DialogRequest& request) -> std::optional<qt::DialogAnswer> {
            requests.push_back(request);
            if (answers.empty()) return std::nullopt;
            qt::DialogAnswer answer;
            answer.path = QString::fromStdString(answers.front());
            answers.pop_front();
            return answer;
        });
        // Every modal dialog is recorded by title and handed to modal. When no test has set modal,
        // the dialog is rejected.
        qt::setModalRunnerForTesting([this](QDialog& dialog) {
            dialogs.push_back(dialog.windowTitle());
            return modal ? modal(dialog) : int(QDialog::Rejected);
        });
    }
    // The hooks capture this, so they are cleared before the host is destroyed and no later test
    // can reach them.
    void TearDown() override {
        qt::setDialogHookForTesting({});
        qt::setModalRunnerForTesting({});
        host.reset();
    }

    // Checks that the command is registered with its caption and is available, then makes the
    // window through the factory rather than by triggering the command. The event pass lets the
    // window lay out before the test reads it.
    TSeqCovDlg* open() {
        const WindowCommand* command = CommandRegistry::instance().find("actionCoverage");
        EXPECT_NE(command, nullptr);
        EXPECT_EQ(command->caption, "Coverage analysis");
        EXPECT_TRUE(UnavailableReason(*command).empty());
        auto* window = qobject_cast<TSeqCovDlg*>(windowFactory().make(WindowKind::CoverageMap, nullptr));
        qt::ChildWindow::showInArea(window);
        QApplication::processEvents();
        return window;
    }

    std::unique_ptr<QMainWindow> host;
    QMdiArea* area = nullptr;
    std::vector<qt::DialogRequest> requests;
    std::deque<std::string> answers;
    std::vector<QString> dialogs;
    std::function<int(QDialog&)> modal;
    test::ScratchFolder folder;
    // Declared after sink, so scoped is destroyed first and never outlives the sink it was given.
    RecordingSink sink;
    ScopedMessageSink scoped{sink};
};

TEST_F(CoverageWindowTest, LoadAddPasteShiftSaveAndStatus) {
    TSeqCovDlg* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Sequence coverage");
    const std::string a = folder.write("a.cov", coverageText("LEVEL\tTrypsin\tDigest\t255\r\n#0\t1\t6\t1-6\tPep 1\r\n"
                                                             "#0\t7\t11\t7-11\t\r\n#0\t4\t9\tx\t\r\n"));
    answers = {a};
    // Passing true replaces the map; the later loads and pastes pass false to add levels.
    window->loadFile(QString::fromStdString(a), true);
    EXPECT_EQ(window->statusText(0), "ubiquitin");
    // The elements 1-6, 7-11 and 4-9 cover residues 1 to 11, so 11/76 = 14.5%. Residues 4 to 9 lie
    // in two elements, which leaves only 1-3 and 10-11 covered once: 5/76 = 6.6%. The expected
    // text is written with doubled percent signs and reduced to single ones.
    EXPECT_EQ(window->statusText(1), QString("Coverage: 11/ 14.5%%  [Single 5/  6.6%%]").replace("%%", "%"));
    EXPECT_EQ(window->levelGrid()->item(0, 1)->text(), "Trypsin");
    // Colour 255 in a level line is drawn as pure red, so the stored value keeps red in its low
    // byte.
    EXPECT_EQ(window->levelGrid()->item(0, 2)->background().color(), QColor(255, 0, 0));

    // A file the peptide window copied and one the mass search saved add their levels after the used one.
    QApplication::clipboard()->setText(QString::fromStdString(
        coverageText("LEVEL\tLys-C\tPeptide\t255\r\n#0\t1\t6\t1-6\t\r\n#1\t7\t27\t7-27\t\r\n", "other")));
    window->pasteText(QApplication::clipboard()->text(), false);
    const std::string search = folder.write(
        "s.cov", coverageText("LEVEL\tMass search\tPeptide\t255\r\n#0\t30\t42\t30-42\t1000.0000\r\n"));
    window->loadFile(QString::fromStdString(search), false);
    EXPECT_EQ(window->map().level(1).title, "Lys-C");
    EXPECT_EQ(window->map().level(2).title, "Mass search");
    // The pasted map's own name, "other", does not replace the open map's name.
    EXPECT_EQ(window->map().name(), "ubiquitin");
    // Now 1-27 and 30-42 are covered: 40/76 = 52.6%. Only 12-27 of Lys-C and 30-42 of the mass
    // search lie in a single element, giving 16 + 13 = 29, which is 38.2%.
    EXPECT_EQ(window->statusText(1), "Coverage: 40/ 52.6%  [Single 29/ 38.2%]");
    // A file that is not there is not read; one that is no map says so.
    EXPECT_FALSE(window->loadFile(QString::fromStdString(folder.file("none.cov")), false));
    // A plain word is not a map; the failure is reported through the sink.
    window->pasteText("hello", false);
    ASSERT_FALSE(sink.entries.empty());
    EXPECT_EQ(sink.entries.back().text, "Not recognized as a coverage map!");

    // Shift down: the level and its coverage move; the selection follows.
    window->selectLevel(1);
    // Status panel 2 names the selected level.
    EXPECT_EQ(window->statusText(2), "Lys-C");
    // Passing false moves the level one place down, past the mass search level to index 2.
    window->shiftLevel(false);
    EXPECT_EQ(window->selectedLevel(), 2);
    EXPECT_EQ(window->map().level(2).title, "Lys-C");
    // Residue 20 is covered only by Lys-C's 7-27 element. The mask shifted by 8 reads 1 once that
    // level sits at index 2.
    EXPECT_EQ(window->map().laneMask(20) >> 8, 1u);
    // Two moves up take Lys-C from index 2 to index 0.
    window->shiftLevel(true);
    window->shiftLevel(true);
    EXPECT_EQ(window->map().level(0).title, "Lys-C");
    window->shiftLevel(true);   // the first stays first
    EXPECT_EQ(window->selectedLevel(), 0);

    window->setLabelMode(CoverageLabelMode::FirstLast);
    EXPECT_EQ(window->map().labelMode, CoverageLabelMode::FirstLast);

    const std::string saved = folder.file("saved.cov");
    answers = {saved};
    window->saveTo(QString::fromStdString(saved));
    const std::string text = test::readFile(saved);
    // Lys-C now comes first in the file because it was shifted to index 0. Its 7-27 element
    // follows the checked prefix.
    EXPECT_TRUE(text.starts_with(coverageText("LEVEL\tLys-C\tPeptide\t255\r\n#0\t1\t6\t1-6\t\r\n"))) << text;
    // Opened again as a new map, it saves back unchanged.
    window->pasteText(QString::fromStdString(text), true);
    // The saved text was opened as a new map, replacing all three levels, so this second save must
    // reproduce it byte for byte.
    window->saveTo(QString::fromStdString(folder.file("again.cov")));
    EXPECT_EQ(test::readFile(folder.file("again.cov")), text);

    // The pointer over a box names it.
    const QString tip = window->mapView()->tipAt(QPoint(5, 20));
    EXPECT_TRUE(tip.startsWith("1-6  ")) << tip.toStdString();
}

TEST_F(CoverageWindowTest, EditLevelWithColourClearAllAndPaste) {
    TSeqCovDlg* window = open();
    // A new map with one Trypsin element labelled "a"; the editor opens on this level.
    window->pasteText(QString::fromStdString(coverageText("LEVEL\tTrypsin\tDigest\t255\r\n#0\t1\t6\ta\t\r\n")), true);
    // The clipboard holds a second map whose elements 10-12 (label p, comment q) and 20-22 (no
    // label or comment) the editor pastes in.
    QApplication::clipboard()->setText(
        QString::fromStdString(coverageText("LEVEL\tx\ty\t1\r\n#0\t10\t12\tp\tq\r\n#0\t20\t22\r\n")));
    // The colour dialog runs inside the editor's run, so dialogs records the editor first. The
    // editor step clears the level, pastes, picks a colour, types a comment in the second row and
    // accepts. An empty result counts as rejected.
    modal = [this](QDialog& dialog) {
        if (auto* colours = qobject_cast<QColorDialog*>(&dialog)) {
            colours->setCurrentColor(QColor(0, 128, 255));
            return int(QDialog::Accepted);
        }
        auto* editor = qobject_cast<TEdCoverDlg*>(&dialog);
        EXPECT_NE(editor, nullptr);
        if (!editor) return int(QDialog::Rejected);
        EXPECT_EQ(editor->grid()->item(0, 2)->text(), "a");
        // Two Ok answers, one for the clear confirmation and one for the paste confirmation, both
        // checked at the end.
        sink.scriptAnswers({MessageAnswer::Ok, MessageAnswer::Ok});
        editor->clearAll();
        editor->pasteClipboard();
        editor->chooseColour();
        editor->grid()->item(1, 3)->setText("typed");
        editor->accept();
        return editor->result().elements.empty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
    window->editLevel();
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.front(), "Edit coverage");
    const CoverageLevel& level = window->map().level(0);
    ASSERT_EQ(level.elements.size(), 2u);
    EXPECT_EQ(level.elements[0].first, 10);
    EXPECT_EQ(level.elements[0].comment, "q");
    EXPECT_EQ(level.elements[1].comment, "typed");
    // QColor(0, 128, 255) is stored as 0xFF8000: blue in the high byte and red in the low one,
    // matching 255 for red in a level line.
    EXPECT_EQ(level.colour, 0xFF8000);
    EXPECT_EQ(level.kind, "Digest");   // kept through the edit
    // The title comes out empty while the kind survives the clear and the paste.
    EXPECT_EQ(level.title, "");
    EXPECT_EQ(sink.entries[0].text, "Clear entire level\rTrypsin?");
    EXPECT_EQ(sink.entries[1].text, "Paste into current level?");
}

TEST_F(CoverageWindowTest, PicturesPrintAndScrollOfALongMap) {
    TSeqCovDlg* window = open();
    std::string residues;
    // 2000 copies of ten residues make 20,000; the map keeps the first 10,000.
    for (int i = 0; i < 2000; ++i) residues += "ACDEFGHIKL";   // 20,000: cut to 10,000
    std::string body;
    for (int l = 0; l < 8; ++l) {
        // Level l gets colour 0x202020 * l + 255, so level 0 is the same red as in the first test.
        body += "LEVEL\tlevel " + std::to_string(l) + "\tDigest\t" + std::to_string(0x202020 * l + 255) + "\r\n";
        // Elements start at 1 + l and every 25 residues after that, and end 20 + l residues later.
        // For level 7 the starts run 8, 33, ... 9958; the next start, 9983, fails first + 20 <=
        // 10000, which gives 399 elements.
        for (int first = 1 + l; first + 20 <= 10000; first += 25)
            body += "#0\t" + std::to_string(first) + "\t" + std::to_string(first + 20 + l) + "\tL\t\r\n";
    }
    window->pasteText(QString::fromStdString("COVERAGE MAP\r\nlong\r\n" + residues + "\r\n" + body), true);
    EXPECT_EQ(window->map().length(), 10000);
    EXPECT_EQ(window->map().level(7).elements.size(), 399u);
    // The map is taller than the window: it scrolls to its last line.
    QScrollBar* bar = window->scrollArea()->verticalScrollBar();
    // A scroll range above 10,000 means the map is far taller than the 800-high host.
    EXPECT_GT(bar->maximum(), 10000);
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    // Grabbing after the scroll draws the last lines; a null image would mean nothing was
    // rendered.
    const QImage shot = window->grab().toImage();
    EXPECT_FALSE(shot.isNull());

    // One picture source feeds the SVG and PNG renderings and the clipboard copy, which carries
    // both formats.
    const qt::PictureSource picture = window->picture();
    EXPECT_TRUE(qt::svgPicture(picture).contains("<svg"));
    EXPECT_FALSE(qt::pngPicture(picture).isNull());
    window->copyPicture();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->hasFormat("image/svg+xml"));
    EXPECT_TRUE(copied->hasFormat("image/png"));

    // Picks the PDF entry in the printer list and emits activated, as a user's choice would, then
    // accepts. The file dialog that follows takes map.pdf from answers.
    modal = [](QDialog& dialog) {
        auto* options = qobject_cast<qt::TPrintOptDlg*>(&dialog);
        EXPECT_NE(options, nullptr);
        if (!options) return int(QDialog::Rejected);
        QComboBox* printers = options->printerList();
        printers->setCurrentIndex(printers->findText(qt::kPdfFileEntry));
        emit printers->activated(printers->currentIndex());
        options->done(QDialog::Accepted);
        return int(QDialog::Accepted);
    };
    answers = {folder.file("map.pdf")};
    window->printMap();
    const std::string pdf = test::readFile(folder.file("map.pdf"));
    // A PDF begins with %PDF, so the first four bytes show the print reached the file.
    EXPECT_EQ(pdf.substr(0, 4), "%PDF");
}

}  // namespace
}  // namespace korva
