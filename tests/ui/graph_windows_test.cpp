// The graph windows opened from a sequence window: what they draw, the marker and the selection band, zoom and
// scale, and the pictures they copy, save and print.
#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QMainWindow>
#include <QMenu>
#include <QMdiArea>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QValueAxis>

#include <deque>
#include <filesystem>

#include "core/mass_table.h"
#include "core/pending_sequence.h"
#include "core/settings.h"
#include "graphs/residue_profiles.h"
#include "graphs/ui/base_chart_form.h"
#include "graphs/ui/charge_windows.h"
#include "graphs/ui/hydrophobicity_chart.h"
#include "graphs/ui/mini_graph.h"
#include "graphs/ui/profile_graph_windows.h"
#include "graphs/ui/scale_dialog.h"
#include "graphs/ui/user_graph_dialog.h"
#include "graphs/user_graph.h"
#include "platform/message_sink.h"
#include "platform/qt/notifications.h"
#include "platform/qt/print_dialogs.h"
#include "platform/qt/print_service.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/sequence_window.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// 76 residues, so the charts plot points 1 to 76, full scale runs from 0 to 77, and the own-drawn
// graphs end at 76.
constexpr const char* kUbiquitin = "MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG";

// Each test uses its own main window and MDI area, attached to the router so child windows open
// there. Dialog answers are queued. Modal dialogs are logged and handled by modal, or rejected
// when it is empty. Notices sent to the graph's parent sequence window are recorded. Global
// colours are saved and put back.
class GraphWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        host = std::make_unique<QMainWindow>();
        // The area is owned by host, so the raw pointer lives only as long as host.
        area = new QMdiArea(host.get());
        host->setCentralWidget(area);
        host->resize(1100, 800);
        host->show();
        // Until this attach, showInArea has no area to put sequence and graph windows in.
        qt::router().attach(host.get(), area);
        RegisterGraphCommands();
        // Several tests write to the global colour slots; TearDown restores this copy so later
        // tests start from the same palette.
        savedColours = globalSettings().colours;
        qt::setDialogHookForTesting([this](const qt::DialogRequest& request) -> std::optional<qt::DialogAnswer> {
            requests.push_back(request);
            if (answers.empty()) return std::nullopt;
            qt::DialogAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        });
        qt::setModalRunnerForTesting([this](QDialog& dialog) {
            dialogs.push_back(dialog.windowTitle());
            // The title is logged before modal runs, so dialogs.back() names the dialog even when
            // modal accepts it.
            return modal ? modal(dialog) : int(QDialog::Rejected);
        });
        qt::router().setObserverForTesting([this](QWidget* target, const qt::Notice& notice) {
            // Only notices addressed to parentWindow are kept, so toParent holds exactly what the
            // graph told its sequence window.
            if (target == parentWindow) toParent.push_back(notice);
        });
    }
    void TearDown() override {
        qt::setDialogHookForTesting({});
        qt::setModalRunnerForTesting({});
        qt::router().setObserverForTesting({});
        // Restored before host is destroyed; host goes last, together with the area and every
        // window in it.
        globalSettings().colours = savedColours;
        host.reset();
    }

    TSeqWindow* openSequence(const std::string& name, const std::string& residues) {
        ResetPendingSequence(globalMassTable().terminals, "New sequence");
        PendingSequence().record.name = name;
        SetResidues(PendingSequence().record, residues);
        auto* window = new TSeqWindow;
        qt::ChildWindow::showInArea(window);
        return window;
    }
    template <typename Window>
    Window* openGraph(TSeqWindow* parent, WindowKind kind) {
        // Set before opening, so notices sent while the graph opens are already captured.
        parentWindow = parent;
        // openResult gives nullptr when no new window opens. qobject_cast also gives nullptr for a
        // window of another type.
        auto* window = qobject_cast<Window*>(parent->openResult(kind));
        QApplication::processEvents();
        return window;
    }
    static qt::DialogAnswer path(const std::string& file, int filter = 0) {
        qt::DialogAnswer answer;
        answer.path = QString::fromStdString(file);
        answer.filterIndex = filter;
        return answer;
    }
    // Works the shared "Printing options": the PDF file entry and the radio buttons of these captions.
    static void choosePrintOptions(QDialog& dialog, const QString& orientation, const QString& colour) {
        auto* options = qobject_cast<qt::TPrintOptDlg*>(&dialog);
        ASSERT_NE(options, nullptr);
        QComboBox* printers = options->printerList();
        // setCurrentIndex does not emit activated, and activated is what the dialog responds to,
        // so it is emitted here by hand.
        printers->setCurrentIndex(printers->findText(qt::kPdfFileEntry));
        emit printers->activated(printers->currentIndex());
        for (QRadioButton* button : dialog.findChildren<QRadioButton*>())
            if (button->text() == orientation || button->text() == colour) button->setChecked(true);
        options->done(QDialog::Accepted);
    }
    // A mouse event on the chart at the position of data point `value`.
    static void mouseAt(TBaseChartForm* chart, QEvent::Type type, QPointF value, Qt::MouseButtons buttons) {
        QChartView* view = chart->chartView();
        // Uses series 0's axes, so the value is in data units. Two conversions follow: chart
        // position to scene, then scene to view pixel.
        const QPointF inChart = chart->chart()->mapToPosition(value, chart->series(0));
        const QPoint pixel = view->mapFromScene(chart->chart()->mapToScene(inChart));
        QMouseEvent event(type, pixel, view->viewport()->mapToGlobal(pixel), Qt::LeftButton, buttons, Qt::NoModifier);
        // The event goes to the viewport, because a QGraphicsView takes its mouse input there.
        QApplication::sendEvent(view->viewport(), &event);
    }
    static void canvasMouse(QWidget* canvas, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    }

    std::unique_ptr<QMainWindow> host;
    QMdiArea* area = nullptr;
    QWidget* parentWindow = nullptr;
    std::vector<qt::Notice> toParent;
    std::vector<qt::DialogRequest> requests;
    std::deque<qt::DialogAnswer> answers;
    std::vector<QString> dialogs;
    // Empty means every modal dialog is rejected, which is how tests simulate Cancel.
    std::function<int(QDialog&)> modal;
    std::array<uint32_t, kColourSlots> savedColours{};
    RecordingSink sink;
    ScopedMessageSink scoped{sink};
    test::ScratchFolder folder;
};

TEST_F(GraphWindowsTest, HydrophobicityPlotsEachResidueAtItsOwnNumber) {
    TSeqWindow* sequence = openSequence("ubiquitin", kUbiquitin);
    auto* chart = openGraph<ThydroChart>(sequence, WindowKind::Hydrophobicity);
    ASSERT_NE(chart, nullptr);
    // A sequence window keeps each result window in a numbered slot; the hydrophobicity chart is
    // in 11.
    EXPECT_EQ(sequence->child(11), chart);
    EXPECT_EQ(chart->windowTitle(), QStringLiteral("Hydrophobicity index -> ubiquitin"));
    EXPECT_EQ(chart->axisY()->titleText(), QStringLiteral("Hydrophilic &lt;|&gt; Hydrophobic"));
    EXPECT_EQ(chart->axisX()->titleText(), QStringLiteral("Residue"));
    // The profile is indexed by residue number, so the chart's point p is checked against
    // profile[p], and element 0 plays no part.
    const std::vector<int64_t> profile = HydrophobicityProfile(kUbiquitin, 7);
    const QList<QPointF> points = chart->series(0)->points();
    ASSERT_EQ(points.size(), 76);
    for (int p = 1; p <= 76; ++p) {
        // x is the residue number itself, from 1 to 76, not the index of the point.
        EXPECT_EQ(points[p - 1].x(), p);
        EXPECT_EQ(points[p - 1].y(), profile[p]) << p;
    }
    // With no scaling applied, the Y axis runs from -250 to 250.
    EXPECT_EQ(chart->axisY()->min(), -250);
    EXPECT_EQ(chart->axisY()->max(), 250);
    // Only the first series is in the legend.
    EXPECT_TRUE(chart->chart()->legend()->markers(chart->series(0)).front()->isVisible());
    EXPECT_FALSE(chart->chart()->legend()->markers(chart->series(1)).front()->isVisible());

    // The size is picked through the combo box's item data. With a window of one, the first point
    // holds the bare value of the first residue.
    chart->windowList()->setCurrentIndex(chart->windowList()->findData(1));
    EXPECT_EQ(chart->windowSize(), 1);
    EXPECT_EQ(chart->series(0)->points()[0].y(), HydrophobicityValue('M'));
    // The slot is taken: the command brings the chart to the front instead of a second one.
    EXPECT_EQ(sequence->openResult(WindowKind::Hydrophobicity), nullptr);
}

TEST_F(GraphWindowsTest, MarkerDragUnderlinesTheResiduesUnderTheMouse) {
    TSeqWindow* sequence = openSequence("ubiquitin", kUbiquitin);
    auto* chart = openGraph<ThydroChart>(sequence, WindowKind::Hydrophobicity);
    ASSERT_NE(chart, nullptr);
    chart->markerAction()->setChecked(true);
    // Drops the notices sent while the chart opened, so only the drag's notices are counted.
    toParent.clear();
    mouseAt(chart, QEvent::MouseButtonPress, QPointF(10, 0), Qt::LeftButton);
    mouseAt(chart, QEvent::MouseMove, QPointF(25, 0), Qt::LeftButton);
    // The drag goes back from 25 to 20 before the release, so the range shrinks during the drag.
    mouseAt(chart, QEvent::MouseMove, QPointF(20, 0), Qt::LeftButton);
    mouseAt(chart, QEvent::MouseButtonRelease, QPointF(20, 0), Qt::NoButton);
    ASSERT_FALSE(toParent.empty());
    EXPECT_EQ(toParent.front().id, qt::Notification::ClearUnderlines);
    const qt::Notice& last = toParent.back();
    EXPECT_EQ(last.id, qt::Notification::UnderlineRange);
    EXPECT_EQ(last.wParam, 2);
    // The range is packed as first × 65536 + last, here 10 × 65536 + 20 = 655380.
    EXPECT_EQ(last.lParam, 10 * 65536 + 20);
    // Dragging back from 25 to 20 cleared the underline of 21..25 before setting 10..20 again.
    EXPECT_EQ(toParent[toParent.size() - 2].id, qt::Notification::ClearUnderlines);
    EXPECT_EQ(chart->markerLabel(), QStringLiteral("[10-20]  "));
    // Releasing the toggle removes the marker and the underlines.
    toParent.clear();
    chart->markerAction()->setChecked(false);
    EXPECT_EQ(chart->markerStartResidue(), 0);
    ASSERT_EQ(toParent.size(), 1u);
    EXPECT_EQ(toParent[0].id, qt::Notification::ClearUnderlines);
}

TEST_F(GraphWindowsTest, SelectionBandCoversTheSelectedResidues) {
    TSeqWindow* sequence = openSequence("ubiquitin", kUbiquitin);
    auto* chart = openGraph<ThydroChart>(sequence, WindowKind::Hydrophobicity);
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->selectionBand().isEmpty());
    // The selection is sent as 30, 20, reversed, and the band still runs from 20 to 30.
    qt::router().sendToChildrenOf(sequence, qt::Notice{qt::Notification::SelectionChanged, 30, 20, {}});
    const QRectF band = chart->selectionBand();
    const double x20 = chart->chart()->mapToPosition(QPointF(20, 0), chart->series(0)).x();
    const double x30 = chart->chart()->mapToPosition(QPointF(30, 0), chart->series(0)).x();
    // These four checks put each edge of the band past its end residue but short of the next
    // residue out, so the band covers 20 to 30 and neither 19 nor 31.
    EXPECT_LT(band.left(), x20);
    EXPECT_GT(band.right(), x30);
    const double x19 = chart->chart()->mapToPosition(QPointF(19, 0), chart->series(0)).x();
    const double x31 = chart->chart()->mapToPosition(QPointF(31, 0), chart->series(0)).x();
    EXPECT_GT(band.left(), x19);
    EXPECT_LT(band.right(), x31);
    EXPECT_EQ(band.top(), chart->chart()->plotArea().top());
    EXPECT_EQ(band.bottom(), chart->chart()->plotArea().bottom());
}

TEST_F(GraphWindowsTest, ResidueNumbersOnTheZeroLineStayOffTheCurve) {
    TSeqWindow* sequence = openSequence("ubiquitin", kUbiquitin);
    auto* chart = openGraph<ThydroChart>(sequence, WindowKind::Hydrophobicity);
    ASSERT_NE(chart, nullptr);
    chart->resize(900, 500);
    // Shown and laid out at a real size, so the mapped positions and label boxes are the ones on
    // screen.
    chart->show();
    QApplication::processEvents();
    chart->fullScale();
    QApplication::processEvents();
    ASSERT_TRUE(chart->residueLabelsAtZero());
    // The curve on screen, sampled every pixel along each segment.
    std::vector<QPointF> curve;
    const QList<QPointF> points = chart->series(0)->points();
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF a = chart->chart()->mapToPosition(points[i - 1], chart->series(0));
        const QPointF b = chart->chart()->mapToPosition(points[i], chart->series(0));
        // At least one step, so a segment shorter than a pixel still adds its end points.
        const int steps = std::max(1, static_cast<int>(QLineF(a, b).length()));
        for (int k = 0; k <= steps; ++k) curve.push_back(a + (b - a) * k / steps);
    }
    const auto crossed = [&](const QRectF& box) {
        return std::any_of(curve.begin(), curve.end(), [&](const QPointF& p) { return box.contains(p); });
    };
    // Pixel row of the zero line, the level the residue numbers are placed around.
    const double zero = chart->chart()->mapToPosition(QPointF(0, 0), chart->series(0)).y();
    const std::vector<QRectF> boxes = chart->zeroLineLabelBoxes();
    // One box per label, so every number on the zero line is checked.
    ASSERT_EQ(boxes.size(), static_cast<size_t>(chart->zeroLineLabels().size()));
    for (const QRectF& box : boxes) {
        // A number the curve runs through had no free side: its mirror image across the zero line is crossed too.
        const QRectF mirror(box.left(), box.top() < zero ? zero + 2 : zero - 2 - box.height(), box.width(), box.height());
        // Labels the curve does not cross are fine as they are; only crossed ones have to show
        // that the other side was crossed too.
        if (crossed(box)) EXPECT_TRUE(crossed(mirror)) << box.x();
    }
}

TEST_F(GraphWindowsTest, ScaleZoomAndFullScale) {
    TSeqWindow* sequence = openSequence("ubiquitin", kUbiquitin);
    auto* chart = openGraph<ThydroChart>(sequence, WindowKind::Hydrophobicity);
    ASSERT_NE(chart, nullptr);
    // The scale dialog, limits typed the wrong way round, its window field hidden.
    bool windowHidden = false;
    // The fields are filled reversed on both axes, 60 before 10 and 100 before -100. The checks
    // below expect them back in order.
    modal = [&](QDialog& dialog) {
        auto& scale = static_cast<graphs::ScaleDialog&>(dialog);
        windowHidden = scale.windowField()->isHidden();
        scale.firstField()->setText("60");
        scale.lastField()->setText("10");
        scale.lowField()->setText("100");
        scale.highField()->setText("-100");
        return int(QDialog::Accepted);
    };
    chart->askForScale();
    EXPECT_TRUE(windowHidden);
    EXPECT_EQ(dialogs.back(), QStringLiteral("Set graph scale"));
    EXPECT_EQ(chart->axisX()->min(), 10);
    EXPECT_EQ(chart->axisX()->max(), 60);
    EXPECT_EQ(chart->axisY()->min(), -100);
    EXPECT_EQ(chart->axisY()->max(), 100);
    // Below zero the residue labels sit on the zero line; above it they return to the axis.
    EXPECT_TRUE(chart->residueLabelsAtZero());
    EXPECT_TRUE(chart->zeroLineLabels().contains(QStringLiteral("30")));
    // With the lowest value at 0 there is no part below zero, so the labels go back to the axis.
    chart->setScale(MakeGraphRange(10, 60, 0, 100));
    EXPECT_FALSE(chart->residueLabelsAtZero());
    EXPECT_TRUE(chart->zeroLineLabels().isEmpty());

    chart->fullScale();
    EXPECT_EQ(chart->axisX()->min(), 0);
    // Full scale leaves one unit free at each end of residues 1 to 76.
    EXPECT_EQ(chart->axisX()->max(), 77);
    // A drag of less than 12 pixels is a click; a larger one zooms to its rectangle.
    mouseAt(chart, QEvent::MouseButtonPress, QPointF(20, 100), Qt::LeftButton);
    mouseAt(chart, QEvent::MouseButtonRelease, QPointF(21, 95), Qt::NoButton);
    EXPECT_EQ(chart->axisX()->min(), 0);
    mouseAt(chart, QEvent::MouseButtonPress, QPointF(20, 100), Qt::LeftButton);
    // Both corners lie far apart on screen. Only approximate edges are expected, because the
    // corners pass through pixel rounding.
    mouseAt(chart, QEvent::MouseMove, QPointF(40, -100), Qt::LeftButton);
    mouseAt(chart, QEvent::MouseButtonRelease, QPointF(40, -100), Qt::NoButton);
    EXPECT_NEAR(chart->axisX()->min(), 20, 1);
    EXPECT_NEAR(chart->axisX()->max(), 40, 1);
    EXPECT_NEAR(chart->axisY()->min(), -100, 5);
    // A double-click anywhere restores full scale on both axes.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(50, 50), QPointF(50, 50), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(chart->chartView()->viewport(), &twice);
    EXPECT_EQ(chart->axisX()->min(), 0);
    EXPECT_EQ(chart->axisY()->max(), 250);
}

TEST_F(GraphWindowsTest, ImportBringsTheMostRecentOtherSequences) {
    // Opened before ubiquitin, so they are the other sequences, and second is the most recent of
    // them.
    openSequence("first", "IIIIIIIIII");
    openSequence("second", "RRRRRRRRRR");
    TSeqWindow* sequence = openSequence("ubiquitin", kUbiquitin);
    auto* chart = openGraph<ThydroChart>(sequence, WindowKind::Hydrophobicity);
    ASSERT_NE(chart, nullptr);
    chart->importAction()->setChecked(true);
    // The most recent other sequence goes into series 1, the one before it into series 2.
    EXPECT_EQ(chart->series(1)->name(), QStringLiteral("second"));
    EXPECT_EQ(chart->series(2)->name(), QStringLiteral("first"));
    // At the fourth point a window of seven lies wholly inside the ten identical residues, so the
    // value is seven times -45. After the window size changes to three, it becomes three times
    // -45.
    EXPECT_EQ(chart->series(1)->points()[3].y(), -45 * 7);
    EXPECT_TRUE(chart->chart()->legend()->markers(chart->series(1)).front()->isVisible());
    // A slot with nothing imported carries the name "_".
    EXPECT_EQ(chart->series(3)->name(), QStringLiteral("_"));
    // The imported series follow the window size.
    chart->setWindowSize(3);
    EXPECT_EQ(chart->series(1)->points()[3].y(), -45 * 3);
    chart->importAction()->setChecked(false);
    // Unticking import empties the slot, puts its placeholder name back and hides its legend
    // marker.
    EXPECT_EQ(chart->series(1)->name(), QStringLiteral("_"));
    EXPECT_TRUE(chart->series(1)->points().isEmpty());
    EXPECT_FALSE(chart->chart()->legend()->markers(chart->series(1)).front()->isVisible());
}

TEST_F(GraphWindowsTest, GraphControlWidensLinesAndStoresColours) {
    TSeqWindow* sequence = openSequence("ubiquitin", kUbiquitin);
    auto* chart = openGraph<ThydroChart>(sequence, WindowKind::Hydrophobicity);
    ASSERT_NE(chart, nullptr);
    const QColor col7 = chart->chart()->legend()->markers(chart->series(0)).front()->brush().color();
    // The line is drawn at half the slot colour in each channel. Green 255 gives 127, as checked
    // after SettingsChanged below.
    EXPECT_EQ(chart->series(0)->pen().color(), QColor(col7.red() / 2, col7.green() / 2, col7.blue() / 2));
    chart->controlAction()->setChecked(true);
    EXPECT_TRUE(chart->graphControl()->isVisible());
    chart->graphControl()->wideLines()->setChecked(true);
    EXPECT_EQ(chart->series(0)->pen().width(), 2);
    chart->graphControl()->hideLegend()->setChecked(true);
    EXPECT_FALSE(chart->chart()->legend()->isVisible());
    // The colour dialog is accepted with red 200, green 100 and blue 40.
    modal = [](QDialog& dialog) {
        static_cast<QColorDialog&>(dialog).setCurrentColor(QColor(200, 100, 40));
        return int(QDialog::Accepted);
    };
    chart->graphControl()->colourButton(1)->click();
    // 40 is 0x28, 100 is 0x64 and 200 is 0xC8, packed blue, green, red from the high byte down.
    // The pen below is that colour halved, (100, 50, 20), and keeps the wide width.
    EXPECT_EQ(globalSettings().colours[7], 0x2864C8u);   // COL8, 0x00BBGGRR
    EXPECT_EQ(chart->series(1)->pen().color(), QColor(100, 50, 20));
    EXPECT_EQ(chart->series(1)->pen().width(), 2);
    // A colour changed in the settings dialog reaches the chart with SettingsChanged.
    globalSettings().colours[6] = 0x0000FF00;   // COL7 green
    qt::router().sendToAllChildren(qt::Notice{qt::Notification::SettingsChanged, 0, 0, {}});
    EXPECT_EQ(chart->series(0)->pen().color(), QColor(0, 127, 0));
    // Done closes the control panel and unticks the action that opened it.
    for (QPushButton* button : chart->graphControl()->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("&Done")) button->click();
    EXPECT_FALSE(chart->controlAction()->isChecked());
}

TEST_F(GraphWindowsTest, ChartCopiesSavesAndPrintsInBlackAndWhiteWithoutLosingItsColours) {
    TSeqWindow* sequence = openSequence("ubiquitin", kUbiquitin);
    auto* chart = openGraph<ThydroChart>(sequence, WindowKind::Hydrophobicity);
    ASSERT_NE(chart, nullptr);
    // The copy command goes to every child of the sequence window as a notice. The clipboard then
    // holds both a PNG and an SVG picture.
    qt::router().sendToChildrenOf(sequence, qt::Notice{qt::Notification::CopyToClipboard, 0, 0, {}});
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(QImage::fromData(copied->data("image/png")).width() > 100);
    EXPECT_TRUE(copied->data("image/svg+xml").contains("<svg"));

    // Answers are used one per save. Filter 0 without an extension gives .svg, and filter 2 gives
    // PNG.
    answers = {path(folder.file("chart"), 0), path(folder.file("chart.png"), 2)};
    EXPECT_EQ(chart->savePicture(), QString::fromStdString(folder.file("chart.svg")));
    EXPECT_TRUE(test::readFile(folder.file("chart.svg")).find("<svg") != std::string::npos);
    EXPECT_EQ(chart->savePicture(), QString::fromStdString(folder.file("chart.png")));
    EXPECT_FALSE(QImage(QString::fromStdString(folder.file("chart.png"))).isNull());

    // Pens and the legend brush are recorded before printing without colour, so the checks below
    // can show that printing put them back unchanged.
    std::vector<QPen> before;
    for (int i = 0; i < kChartSeries; ++i) before.push_back(chart->series(i)->pen());
    const QBrush legendBefore = chart->chart()->legend()->markers(chart->series(0)).front()->brush();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(folder.file("chart.pdf")));
    printer.setPageOrientation(QPageLayout::Portrait);
    ASSERT_TRUE(chart->printTo(printer, graphs::PrintOptions{QPageLayout::Landscape, false}));
    for (int i = 0; i < kChartSeries; ++i) EXPECT_EQ(chart->series(i)->pen(), before[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(chart->chart()->legend()->markers(chart->series(0)).front()->brush(), legendBefore);
    // The landscape option applies to this printout only; the printer's own orientation stays
    // portrait.
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(test::readFile(folder.file("chart.pdf")).substr(0, 4), "%PDF");

    // The menu path: printing options, then the PDF file for a printer that is a PDF file.
    modal = [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Printing options"));
        choosePrintOptions(dialog, QStringLiteral("P&ortrait"), QStringLiteral("&B/W"));
        return int(QDialog::Accepted);
    };
    // Since the shared printer writes PDF, printWindow asks for a file name, and the queued
    // menu.pdf answers it.
    qt::currentPrinter().setOutputFormat(QPrinter::PdfFormat);
    answers = {path(folder.file("menu.pdf"))};
    EXPECT_TRUE(chart->printWindow());
    EXPECT_EQ(test::readFile(folder.file("menu.pdf")).substr(0, 4), "%PDF");
}

// The own-drawn graphs print on the program's one printer through its printing options, so the printer set-up,
// PDF files and black and white reach them as they reach every other printout.
TEST_F(GraphWindowsTest, GraphWindowPrintsToPdfThroughTheSharedPrintServices) {
    TSeqWindow* sequence = openSequence("ubiquitin", kUbiquitin);
    auto* graph = openGraph<TPrimerMultiWin>(sequence, WindowKind::PrimerMultiplicity);
    ASSERT_NE(graph, nullptr);
    // The program's one printer, which later printouts also use; it is not reset in TearDown.
    QPrinter& printer = qt::currentPrinter();
    printer.setPageOrientation(QPageLayout::Portrait);
    modal = [](QDialog& dialog) {
        choosePrintOptions(dialog, QStringLiteral("&Landscape"), QStringLiteral("&B/W"));
        return int(QDialog::Accepted);
    };
    answers = {path(folder.file("primer"))};
    qt::router().sendToChildrenOf(sequence, qt::Notice{qt::Notification::PrintWindow, 0, 0, {}});
    // Exactly one modal dialog, the options, and exactly one file request follow from a single
    // print command.
    EXPECT_EQ(dialogs, std::vector<QString>{QStringLiteral("Printing options")});
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, QStringLiteral("Print to PDF file"));
    const std::string pdf = test::readFile(folder.file("primer.pdf"));
    EXPECT_EQ(pdf.substr(0, 4), "%PDF");
    // Choosing B/W in the options leaves the shared printer in grey scale.
    EXPECT_EQ(printer.colorMode(), QPrinter::GrayScale);
    // The orientation chosen is the shared printer's from now on, as after "Printer Set&up".
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    // The PDF file name is cleared after printing, so the next printout asks for its own file
    // again.
    EXPECT_TRUE(printer.outputFileName().isEmpty());

    // Cancelled options print nothing and write no file.
    modal = nullptr;
    answers = {path(folder.file("never.pdf"))};
    EXPECT_FALSE(graph->printWindow());
    EXPECT_FALSE(std::filesystem::exists(folder.file("never.pdf")));
    // Set back because the shared printer outlives this test.
    printer.setPageOrientation(QPageLayout::Portrait);
}

TEST_F(GraphWindowsTest, UserGraphDialogLoadsResetsSavesAndOpensTheGraph) {
    TSeqWindow* sequence = openSequence("ubiquitin", kUbiquitin);
    // Cleared so the dialog starts from an empty definition.
    globalUserGraph() = UserGraphDefinition{};
    // Cancelled: nothing opens.
    EXPECT_EQ(openGraph<TuserGraphForm>(sequence, WindowKind::UserGraph), nullptr);
    EXPECT_EQ(dialogs.back(), QStringLiteral("User graph - residue parameters"));

    // Built directly, outside any window, so load, save and reset can be driven without a modal
    // loop.
    TUserGraphDlg dialog(globalUserGraph());
    answers = {path(test::dataFolder() + "hopp_woods.ugf")};
    ASSERT_TRUE(dialog.load());
    EXPECT_EQ(dialog.nameField()->text(), QStringLiteral("Hopp-Woods"));
    EXPECT_EQ(dialog.idField(0)->text(), QStringLiteral("Hopp-Woods"));
    EXPECT_EQ(dialog.grid()->item(17, 0)->text(), QStringLiteral("30"));   // row 18: Arg
    EXPECT_EQ(dialog.grid()->verticalHeaderItem(17)->text(), QStringLiteral("Arg"));
    dialog.grid()->item(3, 1)->setText("oops");                              // no number: counts 0
    dialog.smoothingBox()->setValue(9);
    answers = {path(folder.file("mine"))};
    // The bare name "mine" is saved as mine.ugf. The definition records only the file name,
    // without its folder.
    ASSERT_TRUE(dialog.save());
    const UserGraphReadResult saved = ReadUserGraphFile(folder.file("mine.ugf"));
    ASSERT_TRUE(saved.graph) << saved.error;
    EXPECT_EQ(saved.graph->smoothing, 9);
    EXPECT_EQ(saved.graph->fileName, "mine.ugf");
    dialog.reset();
    EXPECT_TRUE(dialog.nameField()->text().isEmpty());
    EXPECT_TRUE(dialog.idField(0)->text().isEmpty());
    EXPECT_EQ(dialog.grid()->item(17, 0)->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.smoothingBox()->value(), 9);   // the numbers stay

    // OK stores the dialog as the program's user graph and the window draws it.
    modal = [&](QDialog& shown) {
        auto& userDialog = static_cast<TUserGraphDlg&>(shown);
        userDialog.setDefinition(*saved.graph);
        userDialog.graphsBox()->setValue(2);
        userDialog.grid()->item(5, 1)->setText("-3");   // Asp of graph 2: negative
        userDialog.accept();
        return int(QDialog::Accepted);
    };
    auto* graph = openGraph<TuserGraphForm>(sequence, WindowKind::UserGraph);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(sequence->child(15), graph);
    EXPECT_EQ(graph->windowTitle(), QStringLiteral("User graph -> Hopp-Woods"));
    EXPECT_EQ(globalUserGraph().graphCount, 2);
    EXPECT_EQ(graph->axisTitleY(), QStringLiteral("Positive Negative"));
    EXPECT_EQ(graph->currentRange().lowY, -250);
    EXPECT_EQ(graph->currentRange().lastX, 76);
    // The expected curves come from the stored global definition, so they include the edits made
    // in the dialog.
    const UserGraphCurves expected = ComputeUserGraph(globalUserGraph(), kUbiquitin, globalMassTable());
    EXPECT_EQ(graph->curve(1).values, expected.curves[0]);
    EXPECT_EQ(graph->curve(2).values, expected.curves[1]);
    EXPECT_EQ(graph->curveMask(), 8 | 16);
}

// The colour of the pixels around (x, y).
bool colourNear(const QImage& image, QPoint at, QColor colour) {
    // A 3×3 neighbourhood allows for one pixel of rounding between the transform and the painter.
    // Points off the image are skipped rather than read.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (image.rect().contains(at + QPoint(dx, dy)) && image.pixelColor(at + QPoint(dx, dy)) == colour) return true;
    return false;
}

TEST_F(GraphWindowsTest, PrimerGraphDrawsItsCurvesWhereTheTransformSays) {
    TSeqWindow* sequence = openSequence("ubiquitin", kUbiquitin);
    auto* graph = openGraph<TPrimerMultiWin>(sequence, WindowKind::PrimerMultiplicity);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(sequence->child(13), graph);
    EXPECT_EQ(graph->windowTitle(), QStringLiteral("Primer multiplicity for ubiquitin"));
    // Residues 1 to 76 across and 0 to 50 up.
    EXPECT_EQ(graph->currentRange(), MakeGraphRange(1, 76, 0, 50));
    EXPECT_EQ(graph->curve(4).legend, QStringLiteral("27mer"));
    const auto curves = PrimerMultiplicity(kUbiquitin);
    // The graph numbers its curves from 1 and the computed lists from 0, so curve 2 is curves[1].
    EXPECT_EQ(graph->curve(2).values, curves[1]);

    // The picture: curve 1 passes through the pixel the transform gives for its value at residue 40.
    const QSize size(900, 500);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(graph->canvas()->font());
        // Painted offscreen with the canvas font, so the layout matches what the checks below
        // rebuild.
        graph->paintGraph(painter, QRect(QPoint(0, 0), size), false);
    }
    const QFontMetrics metrics(graph->canvas()->font());
    TextMetrics text{metrics.height(), metrics.horizontalAdvance(QLatin1Char('W'))};
    // The plot rectangle is rebuilt from the same text metrics and the width of the widest Y label
    // ("0" or "50"), so this transform places points where the painter did.
    const PlotRect plot = PlotArea(PlotRect{0, 0, size.width(), size.height()}, text, 0,
                                   std::max(metrics.horizontalAdvance("0"), metrics.horizontalAdvance("50")));
    const GraphTransform transform(plot, graph->currentRange());
    const QColor col7 = graph->curve(1).colour;
    EXPECT_TRUE(colourNear(image, QPoint(transform.pixelX(40), transform.pixelY(curves[0][40])), col7));
    // Eight units above the value is off the curve, which rules out a wide smear of colour passing
    // the first check.
    EXPECT_FALSE(colourNear(image, QPoint(transform.pixelX(40), transform.pixelY(curves[0][40] + 8)), col7));

    // The SVG holds one polyline per shown curve and the legends.
    answers = {path(folder.file("primer.svg"))};
    ASSERT_FALSE(graph->savePicture().isEmpty());
    const std::string svg = test::readFile(folder.file("primer.svg"));
    // Axes and ticks are short polylines too; a curve has a point per residue.
    size_t curvesDrawn = 0;
    // Each polyline's points attribute is cut out. A list with 76 commas has one x,y pair per
    // residue, so it is a curve.
    for (size_t at = 0; (at = svg.find("<polyline", at)) != std::string::npos; ++at) {
        const size_t points = svg.find("points=\"", at);
        const size_t end = svg.find('"', points + 8);
        const std::string list = svg.substr(points + 8, end - points - 8);
        if (std::count(list.begin(), list.end(), ',') == 76) ++curvesDrawn;
    }
    // Four shown curves, each drawn once.
    EXPECT_EQ(curvesDrawn, 4u);
    EXPECT_NE(svg.find("15mer"), std::string::npos);

    // Selection band and printing with the selection lines.
    qt::router().sendToChildrenOf(sequence, qt::Notice{qt::Notification::SelectionChanged, 5, 12, {}});
    // Here the selection comes in order and is kept as sent, 5 to 12.
    EXPECT_EQ(graph->selectionFirst(), 5);
    EXPECT_EQ(graph->selectionLast(), 12);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(folder.file("primer.pdf")));
    EXPECT_TRUE(graph->printTo(printer, graphs::PrintOptions{}));
    EXPECT_EQ(test::readFile(folder.file("primer.pdf")).substr(0, 4), "%PDF");

    qt::router().sendToChildrenOf(sequence, qt::Notice{qt::Notification::CopyToClipboard, 0, 0, {}});
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("image/svg+xml"));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("image/png"));
    ASSERT_FALSE(sink.entries.empty());
    EXPECT_EQ(sink.entries.back().text, "Graph copied to clipboard");
}

TEST_F(GraphWindowsTest, OwnDrawnZoomAndFullScale) {
    TSeqWindow* sequence = openSequence("ubiquitin", kUbiquitin);
    auto* graph = openGraph<TPrimerMultiWin>(sequence, WindowKind::PrimerMultiplicity);
    ASSERT_NE(graph, nullptr);
    graph->resize(900, 600);
    QApplication::processEvents();
    // The transform the canvas uses at its current size, so pixel corners for data points (20, 40)
    // and (50, 10) can be worked out.
    const GraphTransform transform = graph->canvasTransform();
    const QPoint from(transform.pixelX(20), transform.pixelY(int64_t{40}));
    const QPoint to(transform.pixelX(50), transform.pixelY(int64_t{10}));
    canvasMouse(graph->canvas(), QEvent::MouseButtonPress, from, Qt::LeftButton);
    canvasMouse(graph->canvas(), QEvent::MouseMove, to, Qt::LeftButton);
    canvasMouse(graph->canvas(), QEvent::MouseButtonRelease, to, Qt::NoButton);
    // The drag runs from high Y to low Y, and the range comes back ordered, 20–50 across and 10–40
    // up, within a unit of rounding.
    EXPECT_NEAR(graph->currentRange().firstX, 20, 1);
    EXPECT_NEAR(graph->currentRange().lastX, 50, 1);
    EXPECT_NEAR(graph->currentRange().lowY, 10, 1);
    EXPECT_NEAR(graph->currentRange().highY, 40, 1);
    EXPECT_TRUE(graph->infoText().startsWith(QStringLiteral("X=")));
    graph->fullScale();
    EXPECT_EQ(graph->currentRange(), graph->initialRange());
    // A minimised window has no plot to divide by.
    graph->canvas()->resize(0, 0);
    // A move on a zero-sized canvas still has to give some readout.
    canvasMouse(graph->canvas(), QEvent::MouseMove, QPoint(0, 0), Qt::NoButton);
    EXPECT_FALSE(graph->infoText().isEmpty());
}

TEST_F(GraphWindowsTest, TheSequenceWindowsGraphMenuOpensEachGraph) {
    TSeqWindow* sequence = openSequence("ubiquitin", kUbiquitin);
    parentWindow = sequence;
    auto* menu = sequence->findChild<QMenu*>(QStringLiteral("graphMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("&Graph"));
    // Finds an action by its exact caption, & included, and gives nullptr when there is none.
    auto item = [menu](const char* caption) {
        for (QAction* action : menu->actions())
            if (action->text() == QLatin1String(caption)) return action;
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_NE(item("&User Graph..."), nullptr);
    item("&Hydrophobicity...")->trigger();
    // Each menu item fills its own slot in the sequence window: 11, 13, 7 and 15.
    EXPECT_NE(qobject_cast<ThydroChart*>(sequence->child(11)), nullptr);
    item("&Primer Multiplicity")->trigger();
    EXPECT_NE(qobject_cast<TPrimerMultiWin*>(sequence->child(13)), nullptr);
    ASSERT_NE(item("&Charge vs. pH"), nullptr);
    item("&Charge vs. pH")->trigger();
    EXPECT_NE(qobject_cast<TChargeVsPhChart*>(sequence->child(7)), nullptr);
    // The user graph dialog is accepted as it stands.
    modal = [](QDialog& dialog) {
        dialog.accept();
        return int(QDialog::Accepted);
    };
    item("&User Graph...")->trigger();
    EXPECT_NE(qobject_cast<TuserGraphForm*>(sequence->child(15)), nullptr);
}

TEST_F(GraphWindowsTest, MiniGraphDrawsItsListsAndZoomsByTwoClicks) {
    tMiniGraph mini;
    mini.resize(700, 90);
    // Two match masses and one non-match mass, placed by the map over a 700-pixel width.
    mini.setMarks(kMapMatch, {1000, 2000});
    mini.setMarks(kMapNonMatch, {3000});
    QImage image(mini.size(), QImage::Format_ARGB32);
    {
        QPainter painter(&image);
        mini.paintMap(painter, mini.rect(), false);
    }
    // The background band colour at a point clear of any stroke.
    EXPECT_EQ(image.pixelColor(5, 30), QColor(195, 255, 255));   // the band
    const int match = static_cast<int>(mini.map().pixelOf(2000, 700));
    // The strip is 90 pixels high, so row 45 is its centre. A match stroke reaches row 30 above it
    // and not row 60 below.
    EXPECT_EQ(image.pixelColor(match, 45 - 15), QColor(Qt::blue));   // a match stroke rises from the centre
    EXPECT_NE(image.pixelColor(match, 45 + 15), QColor(Qt::blue));
    const int nonMatch = static_cast<int>(mini.map().pixelOf(3000, 700));
    // A non-match stroke runs the other way, down from the centre.
    EXPECT_EQ(image.pixelColor(nonMatch, 45 + 15), QColor(Qt::black));   // a non-match stroke goes down

    auto click = [&](double mass) {
        // Presses at the pixel the current map gives for a mass, at row 40.
        const QPointF at(mini.map().pixelOf(mass, 700), 40);
        QMouseEvent press(QEvent::MouseButtonPress, at, mini.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&mini, &press);
    };
    // The first click only sets an anchor; the second zooms to the span between the two masses.
    click(1500);
    EXPECT_NEAR(mini.map().anchor(), 1500, 5);
    click(2500);
    EXPECT_NEAR(mini.map().low(), 1500, 5);
    EXPECT_NEAR(mini.map().high(), 2500, 5);
    // Reset restores the fixed lower bound of the mass map.
    mini.reset();
    EXPECT_EQ(mini.map().low(), kMiniMapLow);
}

TEST_F(GraphWindowsTest, SticksStandOnTheBaselineAndStayInsideTheRange) {
    TBaseGraphWin graph;
    // X from 0 to 100 and Y from -50 to 50, so zero lies mid-height and sticks can go either way.
    graph.setRange(0, 100, -50, 50);
    std::vector<QPointF> sticks = {{20, 40}, {60, -30}, {100, 40}};   // x = last lies outside first <= x < last
    // Padding to 400 sticks tests the cap: only kMaxGraphSticks are kept.
    sticks.resize(400, QPointF(80, 10));
    graph.setCurveSticks(1, sticks);
    EXPECT_EQ(graph.curve(1).sticks.size(), static_cast<size_t>(kMaxGraphSticks));
    const QSize size(800, 500);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(graph.canvas()->font());
        graph.paintGraph(painter, QRect(QPoint(0, 0), size), false);
    }
    const QFontMetrics metrics(graph.canvas()->font());
    const TextMetrics text{metrics.height(), metrics.horizontalAdvance(QLatin1Char('W'))};
    // The widest Y label here is "-50" or "50", so the rebuilt plot rectangle matches the painted
    // one.
    const PlotRect plot = PlotArea(PlotRect{0, 0, 800, 500}, text, 0,
                                   std::max(metrics.horizontalAdvance("-50"), metrics.horizontalAdvance("50")));
    const GraphTransform transform(plot, graph.currentRange());
    const QColor colour = graph.curve(1).colour;
    const int x20 = static_cast<int>(transform.pixelX(20.0));
    // A stick of 40 at x 20 covers height 20 but not -20, so it rises from zero.
    EXPECT_TRUE(colourNear(image, QPoint(x20, transform.pixelY(int64_t{20})), colour));    // up from the baseline
    EXPECT_FALSE(colourNear(image, QPoint(x20, transform.pixelY(int64_t{-20})), colour));
    const int x60 = static_cast<int>(transform.pixelX(60.0));
    // A stick of -30 at x 60 reaches -20, below the baseline.
    EXPECT_TRUE(colourNear(image, QPoint(x60, transform.pixelY(int64_t{-20})), colour));   // a negative one goes down
    const int x100 = static_cast<int>(transform.pixelX(100.0));
    // At x equal to the upper end nothing is drawn, although the stick's height is inside the
    // range.
    EXPECT_FALSE(colourNear(image, QPoint(x100, transform.pixelY(int64_t{20})), colour));
}

}  // namespace
}  // namespace korva
