// The dot-plot windows opened through the pair dialog from the main window, both sequence-window items and the
// main window's notice; every control of the picture window, its cursor, alignment, edges, pictures and printout;
// the chart's recalculation, full scale and grid; and two 10,000-residue sequences within a memory bound.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QValueAxis>

#include <deque>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/pending_sequence.h"
#include "core/settings.h"
#include "core/ui/sequence_pair_dialog.h"
#include "graphs/ui/dot_plot_chart.h"
#include "graphs/ui/dot_plot_form.h"
#include "graphs/ui/profile_graph_windows.h"
#include "platform/message_sink.h"
#include "platform/qt/notifications.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/main_window.h"
#include "shell/ui/sequence_window.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

std::string randomProtein(int length, unsigned seed) {
    std::mt19937 rng(seed);
    const std::string alphabet = "ACDEFGHIKLMNPQRSTVWY";
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::string s;
    for (int k = 0; k < length; ++k) s += alphabet[pick(rng)];
    return s;
}

// Resident memory of this process in kB.
long residentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

class DotPlotWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        launchFolder_ = std::filesystem::current_path();
        for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
        RegisterGraphCommands();
        qt::setDialogHookForTesting([this](const qt::DialogRequest& request) -> std::optional<qt::DialogAnswer> {
            requests.push_back(request);
            if (answers.empty()) return std::nullopt;
            qt::DialogAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        });
        qt::setModalRunnerForTesting([this](QDialog& dialog) {
            if (auto* pair = qobject_cast<TDotPlotDlg*>(&dialog)) {
                pairDialogs.push_back({pair->windowTitle(), pair->firstList()->currentRow(),
                                       pair->secondList()->currentRow(), pair->firstList()->count()});
                if (chooseRows) {
                    pair->firstList()->setCurrentRow(chooseRows->first);
                    pair->secondList()->setCurrentRow(chooseRows->second);
                }
                return int(QDialog::Accepted);
            }
            return modal ? modal(dialog) : int(QDialog::Rejected);
        });
        main = std::make_unique<MainWindow>(folder.file("korva3"), std::vector<std::string>{});
        main->show();
    }
    void TearDown() override {
        main.reset();
        qt::setDialogHookForTesting({});
        qt::setModalRunnerForTesting({});
        std::filesystem::current_path(launchFolder_);
    }

    TSeqWindow* openSequence(const std::string& name, const std::string& residues) {
        ResetPendingSequence(globalMassTable().terminals, "New sequence");
        PendingSequence().record.name = name;
        SetResidues(PendingSequence().record, residues);
        auto* window = new TSeqWindow;
        qt::ChildWindow::showInArea(window);
        return window;
    }
    template <typename W>
    std::vector<W*> windows() const {
        std::vector<W*> found;
        for (QWidget* child : qt::router().children())
            if (auto* w = qobject_cast<W*>(child)) found.push_back(w);
        return found;
    }
    static QAction* menuItem(QWidget* window, const char* menu, const QString& text) {
        auto* m = window->findChild<QMenu*>(QString::fromLatin1(menu));
        if (!m) return nullptr;
        for (QAction* action : m->actions())
            if (action->text() == text) return action;
        return nullptr;
    }

    struct PairDialogSeen {
        QString title;
        int firstRow, secondRow, count;
    };
    test::ScratchFolder folder;
    RecordingSink sink;
    ScopedMessageSink scoped{sink};
    std::unique_ptr<MainWindow> main;
    std::deque<qt::DialogAnswer> answers;
    std::vector<qt::DialogRequest> requests;
    std::vector<PairDialogSeen> pairDialogs;
    std::optional<std::pair<int, int>> chooseRows;
    std::function<int(QDialog&)> modal;
    std::filesystem::path launchFolder_;
};

TEST_F(DotPlotWindowsTest, EveryCommandAsksForThePairAndOpensANewWindow) {
    TSeqWindow* only = openSequence("ubiquitin", "MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG");
    QApplication::processEvents();
    QAction* command = main->action("actionDotPlot");
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    ASSERT_EQ(pairDialogs.size(), 1u);
    // One window: both lists hold it and both preselect it.
    EXPECT_EQ(pairDialogs[0].title, QStringLiteral("Select sequences for dot-plot"));
    EXPECT_EQ(pairDialogs[0].count, 1);
    EXPECT_EQ(pairDialogs[0].firstRow, 0);
    EXPECT_EQ(pairDialogs[0].secondRow, 0);
    ASSERT_EQ(windows<TDotPlotForm>().size(), 1u);
    EXPECT_EQ(windows<TDotPlotForm>()[0]->windowTitle(), QStringLiteral("Dot-plot of [X] ubiquitin / [Y] ubiquitin"));

    TSeqWindow* second = openSequence("a rather long second sequence name", "MKWVTFISLLFLFSSAYSRGVFRRDTHKSEIAHRF");
    QApplication::processEvents();
    // Both items of the sequence window's Graph menu, and the main window's notice for either window.
    QAction* plotItem = menuItem(second, "graphMenu", QStringLiteral("&Dot-plot..."));
    QAction* chartItem = menuItem(second, "graphMenu", QStringLiteral("Dot-Plot chart"));
    ASSERT_NE(plotItem, nullptr);
    ASSERT_NE(chartItem, nullptr);
    EXPECT_EQ(plotItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F7));
    chooseRows = std::make_pair(1, 0);
    plotItem->trigger();
    chartItem->trigger();
    qt::router().postToMain(qt::OpenDotPlotNotice{true}.encode());
    qt::router().postToMain(qt::OpenDotPlotNotice{false}.encode());
    QApplication::processEvents();
    ASSERT_EQ(pairDialogs.size(), 5u);
    EXPECT_EQ(pairDialogs[1].firstRow, 0);
    EXPECT_EQ(pairDialogs[1].secondRow, 1);   // two windows: X the first, Y the second
    EXPECT_EQ(windows<TDotPlotForm>().size(), 3u);
    ASSERT_EQ(windows<TDotPlotChart>().size(), 2u);
    TDotPlotForm* chosen = windows<TDotPlotForm>()[1];
    EXPECT_EQ(chosen->windowTitle().toStdString(), "Dot-plot of [X] a rather long second / [Y] ubiquitin");
    EXPECT_EQ(windows<TDotPlotChart>()[0]->windowTitle().toStdString(),
              "Dot-plot of: X: a rather long second seq / Y: ubiquitin");
    // Each window keeps its own copies: closing the sequence windows leaves them whole.
    only->closeWithoutAsking();
    second->closeWithoutAsking();
    only->close();
    second->close();
    QApplication::processEvents();
    chosen->waitForPicture();
    EXPECT_EQ(chosen->xRecord().length, 35);
    EXPECT_EQ(chosen->yRecord().length, 76);
}

TEST_F(DotPlotWindowsTest, ControlsRecomputeAndTheCursorReadsTheResiduesUnderIt) {
    const std::string s = randomProtein(400, 1);
    openSequence("self", s);
    main->action("actionDotPlot")->trigger();
    ASSERT_EQ(windows<TDotPlotForm>().size(), 1u);
    TDotPlotForm* form = windows<TDotPlotForm>()[0];
    form->waitForPicture();
    ASSERT_NE(form->levels(), nullptr);
    // Against itself: the diagonal, from the first pair whose window fits.
    EXPECT_EQ(form->levels()->at(7, 7), kDotPlotMaxLevel);
    EXPECT_EQ(form->levels()->at(394, 394), kDotPlotMaxLevel);
    EXPECT_EQ(form->levels()->at(6, 6), 0);

    // Window 13 -> 7 keeps the cut-off's proportion; the track bar follows.
    form->windowBox()->setCurrentIndex(3);
    EXPECT_EQ(form->parameters().window, 7);
    EXPECT_EQ(form->parameters().cutoff, 65);
    EXPECT_EQ(form->cutoffSlider()->value(), 65);
    form->windowBox()->setCurrentIndex(14);
    EXPECT_EQ(form->parameters().cutoff, 250);   // 65 / 7 x 29 = 269, held at the track bar's end
    form->windowBox()->setCurrentIndex(0);
    form->cutoffSlider()->setValue(12);
    form->matrixBox()->setCurrentIndex(1);
    form->waitForPicture();
    EXPECT_EQ(form->parameters().matrix, DotPlotMatrix::Identity);
    EXPECT_EQ(form->levels()->at(5, 5), kDotPlotMaxLevel);
    // The pop-up's homology matrix decides what "PAM250" means.
    form->chemicalAction()->trigger();
    form->matrixBox()->setCurrentIndex(0);
    form->waitForPicture();
    EXPECT_EQ(form->parameters().matrix, DotPlotMatrix::Chemical);
    form->pamAction()->trigger();
    form->waitForPicture();
    EXPECT_EQ(form->parameters().matrix, DotPlotMatrix::Pam250);
    // Grey levels far below the cut-off stay white: no level past 63 and no wrapped shade.
    form->windowBox()->setCurrentIndex(6);
    form->cutoffSlider()->setValue(250);
    form->graySlider()->setValue(12);
    form->waitForPicture();
    for (uint8_t level : form->levels()->levels) ASSERT_LE(level, kDotPlotMaxLevel);

    // 2x: twice the picture; the cursor at a scroll offset reads residues from the picture's corner.
    const QSize one = form->pictureSize();
    form->magnificationBox()->setCurrentIndex(1);
    EXPECT_EQ(form->magnification(), 2);
    EXPECT_GT(form->pictureSize().width(), 2 * one.width() - 60);
    form->resize(500, 400);
    QApplication::processEvents();
    form->canvas()->setScrollOffset(QPoint(300, 200));
    ASSERT_EQ(form->canvas()->scrollOffset(), QPoint(300, 200));
    const QPoint at(40, 30);
    QMouseEvent press(QEvent::MouseButtonPress, at, form->canvas()->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->canvas()->viewport(), &press);
    EXPECT_EQ(form->cursorPoint(), QPoint(340, 230));
    EXPECT_EQ(form->xLine().toStdString(), DotAlignmentLine('X', s, 170));
    EXPECT_EQ(form->yLine().toStdString(), DotAlignmentLine('Y', s, 115));
    form->findChild<QToolButton*>(QStringLiteral("cursorRight"))->click();
    form->findChild<QToolButton*>(QStringLiteral("cursorRight"))->click();
    form->findChild<QToolButton*>(QStringLiteral("cursorUp"))->click();
    EXPECT_EQ(form->cursorPoint(), QPoint(342, 229));
    EXPECT_EQ(form->xLine().toStdString(), DotAlignmentLine('X', s, 171));
    EXPECT_EQ(form->yLine().toStdString(), DotAlignmentLine('Y', s, 114));
    // Another magnification keeps the cross on its residues.
    form->magnificationBox()->setCurrentIndex(0);
    EXPECT_EQ(form->xLine().toStdString(), DotAlignmentLine('X', s, 171));
    EXPECT_EQ(form->yLine().toStdString(), DotAlignmentLine('Y', s, 114));
    form->magnificationBox()->setCurrentIndex(1);
    EXPECT_EQ(form->yLine().toStdString(), DotAlignmentLine('Y', s, 114));
    form->copyAlignment();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              DotAlignmentCopyText(DotAlignmentLine('X', s, 171), DotAlignmentLine('Y', s, 114)));
    // The first residue: two blanks before it, never bytes before the sequence.
    form->placeCursor(QPoint(2, 3));
    EXPECT_TRUE(form->xLine().startsWith(QStringLiteral("X   1    ")));

    // Edges.
    form->scrollToEdge(Qt::BottomEdge);
    form->scrollToEdge(Qt::RightEdge);
    EXPECT_EQ(form->canvas()->scrollOffset(), form->canvas()->maximumOffset());
    EXPECT_GT(form->canvas()->maximumOffset().x(), 0);
    form->scrollToEdge(Qt::TopEdge);
    form->scrollToEdge(Qt::LeftEdge);
    EXPECT_EQ(form->canvas()->scrollOffset(), QPoint(0, 0));
    // The mouse names the residues under it.
    form->mouseOverPicture(QPoint(21, 41));
    EXPECT_TRUE(form->findChild<QLabel*>(QStringLiteral("statusLine"))->text().startsWith(
        QStringLiteral("X: 10 ") + QChar(s[9]) + QStringLiteral("   Y: 20 ") + QChar(s[19])));
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("cursorLabel"))->text(), QStringLiteral("X:  21 Y:  41"));
}

TEST_F(DotPlotWindowsTest, PicturesAreSavedCopiedAndPrinted) {
    const std::string s = randomProtein(120, 2);
    openSequence("pictured", s);
    main->action("actionDotPlot")->trigger();
    TDotPlotForm* form = windows<TDotPlotForm>().at(0);
    form->waitForPicture();
    // The picture as saved: a black diagonal dot and white off it, with margins for the scale.
    for (const char* name : {"plot.png", "plot.bmp"}) {
        const QString path = QString::fromStdString(folder.file(name));
        ASSERT_TRUE(form->writePictureFile(path)) << name;
        const QImage image(path);
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_EQ(image.size(), form->pictureSize());
        EXPECT_EQ(qGray(image.pixel(50, 50)), 0) << name;
        EXPECT_EQ(qGray(image.pixel(50, 60)), 255) << name;
    }
    answers = {qt::DialogAnswer{QString::fromStdString(folder.file("asked")), 0, {}, {}}};
    EXPECT_EQ(form->saveToDisk(), QString::fromStdString(folder.file("asked.svg")));
    EXPECT_NE(test::readFile(folder.file("asked.svg")).find("<svg"), std::string::npos);
    form->copyPicture();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(QImage::fromData(copied->data("image/png")).size(), form->pictureSize());

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(folder.file("plot.pdf")));
    ASSERT_TRUE(form->printTo(printer, graphs::PrintOptions{QPageLayout::Portrait, true}));
    EXPECT_EQ(test::readFile(folder.file("plot.pdf")).substr(0, 4), "%PDF");
}

TEST_F(DotPlotWindowsTest, ChartRecalculatesOnDemandAndDrawsItsPointsAsOneLayer) {
    openSequence("one", "GWWGAGWWKKKK");
    openSequence("two", "AGWWKK");
    chooseRows = std::make_pair(0, 1);
    qt::router().postToMain(qt::OpenDotPlotNotice{true}.encode());
    QApplication::processEvents();
    ASSERT_EQ(windows<TDotPlotChart>().size(), 1u);
    TDotPlotChart* chart = windows<TDotPlotChart>()[0];
    chart->waitForPoints();
    ASSERT_NE(chart->points(), nullptr);
    // Identity, L 1, threshold 12: every pair of the same residue.
    int64_t same = 0;
    for (char a : std::string("GWWGAGWWKKKK"))
        for (char b : std::string("AGWWKK")) same += a == b;
    EXPECT_EQ(chart->points()->count, same);
    EXPECT_FALSE(chart->recalcButton()->isEnabled());
    chart->compareBox()->setCurrentIndex(2);
    EXPECT_TRUE(chart->recalcButton()->isEnabled());
    chart->thresholdBox()->setValue(36);
    chart->recalcButton()->click();
    chart->waitForPoints();
    EXPECT_FALSE(chart->recalcButton()->isEnabled());
    // AGW at 5 of X and 1 of Y; GWW at 1 and 6 of X against 2 of Y; WWK at 7 and 3; WKK at 8 and 4.
    std::vector<std::pair<int, int>> points;
    for (int j = 1; j <= 6; ++j)
        for (int i = 1; i <= 12; ++i)
            if (chart->points()->at(i, j)) points.emplace_back(i, j);
    EXPECT_EQ(points, (std::vector<std::pair<int, int>>{{5, 1}, {1, 2}, {6, 2}, {7, 3}, {8, 4}}));

    chart->axisX()->setRange(3, 5);
    chart->fullScale();
    EXPECT_EQ(chart->axisX()->min(), 0);
    EXPECT_EQ(chart->axisX()->max(), 13);
    EXPECT_EQ(chart->axisY()->max(), 7);
    EXPECT_TRUE(chart->axisY()->isReverse());
    chart->gridAction()->trigger();
    EXPECT_FALSE(chart->axisX()->isGridLineVisible());
    chart->dotSizeBox()->setCurrentIndex(2);
    EXPECT_EQ(chart->dotSize(), 3);
    chart->resize(700, 600);
    chart->show();
    QApplication::processEvents();
    const QImage picture = chart->grab().toImage();
    const QImage layer = chart->layerImage();
    ASSERT_FALSE(layer.isNull());
    int red = 0;
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x) red += layer.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_EQ(red, 5 * 9);   // five points of three by three pixels
    EXPECT_FALSE(picture.isNull());
}

TEST_F(DotPlotWindowsTest, TwoLongestSequencesOpenAndScrollWithinTheirMemoryBound) {
    openSequence("long x", randomProtein(kMaxResidues, 3));
    openSequence("long y", randomProtein(kMaxResidues, 4));
    const long before = residentKb();
    chooseRows = std::make_pair(0, 1);
    main->action("actionDotPlot")->trigger();
    TDotPlotForm* form = windows<TDotPlotForm>().at(0);
    form->waitForPicture();
    ASSERT_NE(form->levels(), nullptr);
    EXPECT_EQ(form->levels()->levels.size(), size_t{100'000'000});
    form->magnificationBox()->setCurrentIndex(1);
    form->resize(800, 600);
    form->show();
    QApplication::processEvents();
    for (Qt::Edge edge : {Qt::BottomEdge, Qt::RightEdge, Qt::TopEdge}) {
        form->scrollToEdge(edge);
        form->canvas()->viewport()->repaint();
    }
    form->magnificationBox()->setCurrentIndex(2);
    form->canvas()->viewport()->repaint();
    // One byte a pair and pictures of the view alone: well under 250 MB more than before.
    EXPECT_LT(residentKb() - before, 250'000L);
}

}  // namespace
}  // namespace korva
