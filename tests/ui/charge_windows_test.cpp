// The charge-versus-pH windows offscreen, opened by their commands from a main window: the chart of a sequence
// window with its five pairs, the charge window of a peptide window with its peptide, protein and multiple modes,
// the charge table, the ranges, and its pictures and printouts (read back with pdftotext).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QScatterSeries>
#include <QValueAxis>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/mass_table.h"
#include "core/settings.h"
#include "digest/parent_peptides.h"
#include "digest/ui/digest_commands.h"
#include "digest/ui/peptide_table_window.h"
#include "graphs/charge_curve.h"
#include "graphs/ui/charge_windows.h"
#include "graphs/ui/profile_graph_windows.h"
#include "graphs/ui/scale_dialog.h"
#include "platform/message_sink.h"
#include "platform/qt/notifications.h"
#include "platform/qt/print_dialogs.h"
#include "platform/qt/print_service.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/main_window.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// Two chains joined by the '-' separator, with cysteines, so its reduced and oxidised curves can
// differ.
constexpr const char* kInsulin = "GIVEQCCTSICSLYQLENYCN-FVNQHLCGSHLVEALYLVCGERGFFYTPKT";

// Forty Lys-C peptides: 1..40 residues of varied composition, each ending in K (the last one in R, uncut).
std::string fortyPeptides() {
    const std::string pool = "DEHRYCSTAGLMNPQWFVI";
    std::string protein;
    for (int i = 0; i < 40; ++i) {
        // Peptide i gets i % 7 residues from the pool and then its K, so lengths cycle from 1 to
        // 7: i = 0 gives "K" (1..1), i = 1 gives "RK" (2..3) and i = 2 gives "STK" (4..6), the
        // spans the charge test looks up.
        for (int j = 0; j < i % 7; ++j) protein += pool[static_cast<size_t>((i * 3 + j) % pool.size())];
        protein += i == 39 ? 'R' : 'K';
    }
    return protein;
}

// command -v exits with 0 only when pdftotext is on the path; without it the printout checks stop
// at the PDF header.
bool havePoppler() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

class ChargeWindowsTest : public ::testing::Test {
protected:
    // Each test gets a main window over private copies of the data files, with two hooks standing
    // in for modal dialogs and file choosers that a test drives through the modal and answerPath
    // fields.
    void SetUp() override {
        test::guiApplication();
        launchFolder_ = std::filesystem::current_path();
        // Every modal dialog is recorded by title and handed to modal; when a test has set none,
        // the dialog is rejected as if cancelled.
        qt::setModalRunnerForTesting([this](QDialog& dialog) {
            dialogs.push_back(dialog.windowTitle());
            return modal ? modal(dialog) : int(QDialog::Rejected);
        });
        // File dialogs are answered with answerPath once a test has set it; while it is empty the
        // hook gives no answer.
        qt::setDialogHookForTesting([this](const qt::DialogRequest&) -> std::optional<qt::DialogAnswer> {
            if (answerPath.isEmpty()) return std::nullopt;
            qt::DialogAnswer answer;
            answer.path = answerPath;
            return answer;
        });
        // Copies every regular file of the shipped data folder into the scratch folder, where the
        // main window is then given its path.
        for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
        window = std::make_unique<MainWindow>(folder.file("korva3"), std::vector<std::string>{});
        window->show();
        // Saved here and written back in TearDown, so settings a test changes do not leak into the
        // next one.
        savedSettings = globalSettings();
        // TearDown removes the window kinds these commands add, so the next SetUp registers them
        // afresh.
        RegisterDigestCommands();
        RegisterGraphCommands();
    }
    void TearDown() override {
        // The main window and its children go before the window kinds and test hooks are cleared.
        window.reset();
        windowFactory().remove(WindowKind::Peptides);
        windowFactory().remove(WindowKind::ChargeVersusPh);
        windowFactory().remove(WindowKind::PeptideCharge);
        globalSettings() = savedSettings;
        qt::setModalRunnerForTesting({});
        qt::setDialogHookForTesting({});
        // Restores the working directory saved in SetUp, in case code under test changed it.
        std::filesystem::current_path(launchFolder_);
    }

    tBaseSeq* openProtein(const std::string& name, const std::string& residues) {
        // Writes a one-record FASTA file named after the protein and opens it; processing events
        // lets the new window become the active one.
        window->openFile(folder.write(name + ".fasta", ">" + name + "\n" + residues + "\n"), true);
        QApplication::processEvents();
        return window->activeSequenceWindow();
    }
    TPeptideForm* digest(tBaseSeq* sequence) {
        DigestRequest request;
        request.enzymeName = "Lys-C";
        request.specificity = "/K";
        // Digests with Lys-C cutting after K and opens the peptide list in child slot 1; the cast
        // gives null if the window returned is not a peptide list.
        qt::ChildWindow* made = sequence->openChild(1, [&]() -> qt::ChildWindow* {
            RecordDigest result = DigestForWindow(sequence->record(), request, GlobalDigestEnvironment());
            PeptideList peptides = std::move(result.peptides);
            return new TPeptideForm(std::move(peptides), request, std::move(result), 1);
        });
        return qobject_cast<TPeptideForm*>(made);
    }
    static int rowOf(TPeptideForm* form, int start, int end) {
        // Linear search by start and end position, -1 when none matches; in the digest of
        // fortyPeptides, (1, 1) is "K" and (4, 6) is "STK".
        for (int row = 0; row < form->model()->peptideRows(); ++row)
            if (form->model()->peptideAt(row).start == start && form->model()->peptideAt(row).end == end) return row;
        return -1;
    }
    static ChargeCurvePair engineCurves(const SequenceRecord& record, int first, int last) {
        // Reference curves straight from the engine with the default pK set, to check the windows'
        // curves against; the result is dereferenced, so the range must be one the engine accepts.
        return *ComputeChargeCurves(globalMassTable(), record, first, last,
                                    PkSetFromAdvanced(globalSettings().defaults.advanced));
    }
    // Works the shared "Printing options": the PDF file entry and colour.
    static void choosePdf(QDialog& dialog, const QString& colour) {
        auto* options = qobject_cast<qt::TPrintOptDlg*>(&dialog);
        ASSERT_NE(options, nullptr);
        QComboBox* printers = options->printerList();
        printers->setCurrentIndex(printers->findText(qt::kPdfFileEntry));
        // setCurrentIndex does not emit activated, so it is emitted by hand as a user's pick
        // would.
        emit printers->activated(printers->currentIndex());
        // Colour buttons are matched by their text, mnemonic included, such as "C&olor".
        for (QRadioButton* button : dialog.findChildren<QRadioButton*>())
            if (button->text() == colour) button->setChecked(true);
        options->done(QDialog::Accepted);
    }
    static void canvasMouse(QWidget* canvas, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        // The button that changed is always the left one; buttons is the state after the event, so
        // a release passes NoButton.
        QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    }

    RecordingSink sink;
    ScopedMessageSink scoped{sink};
    // Set by a test to drive whatever modal dialog opens next; dialogs keeps every title seen.
    std::function<int(QDialog&)> modal;
    std::vector<QString> dialogs;
    QString answerPath;
    // Declared before window, so the main window is destroyed before the folder holding its files
    // is removed.
    test::ScratchFolder folder;
    std::unique_ptr<MainWindow> window;
    Settings savedSettings;

private:
    std::filesystem::path launchFolder_;
};

TEST_F(ChargeWindowsTest, ChartDrawsItsSequenceAndUpToFiveOthersAsPairs) {
    tBaseSeq* insulin = openProtein("insulin", kInsulin);
    ASSERT_NE(insulin, nullptr);
    QAction* command = window->findChild<QAction*>(QStringLiteral("actionTitration"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    QApplication::processEvents();
    // The titration command opens the chart in child slot 7 of the sequence window.
    auto* chart = qobject_cast<TChargeVsPhChart*>(insulin->child(7));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->windowTitle(), QStringLiteral("Charge vs. pH -> insulin"));
    EXPECT_EQ(chart->axisY()->min(), -50);
    EXPECT_EQ(chart->axisY()->max(), 50);
    EXPECT_EQ(chart->axisY()->titleText(), QStringLiteral("- Charge +"));
    ASSERT_EQ(chart->pairCount(), 1);

    // The curves of both cysteine states, the chain separator's termini counted, crossing zero at their pI.
    const ChargeCurvePair expected = engineCurves(insulin->record(), 1, insulin->record().length);
    // Chart points are in charge units while the engine's curves are in hundredths, so a curve
    // value of -1234 plots at -12.34.
    for (bool reduced : {true, false}) {
        const QList<QPointF> points = chart->pairSeries(0, reduced)->points();
        ASSERT_EQ(points.size(), kChargeCurvePoints);
        const ChargeCurve& curve = reduced ? expected.reduced : expected.oxidised;
        for (int k = 0; k < kChargeCurvePoints; ++k) EXPECT_DOUBLE_EQ(points[k].y(), curve[k] / 100.0) << k;
    }
    EXPECT_EQ(chart->pairSeries(0, false)->pen().style(), Qt::DotLine);
    EXPECT_TRUE(chart->chart()->legend()->markers(chart->pairSeries(0, true)).front()->isVisible());
    EXPECT_FALSE(chart->chart()->legend()->markers(chart->pairSeries(0, false)).front()->isVisible());
    EXPECT_EQ(chart->pairSeries(0, true)->name(), QStringLiteral("insulin"));
    ASSERT_GE(chart->pISeries()->count(), 1);
    // The first pI mark sits at the reduced curve's pI, within half a hundredth of a pH unit.
    EXPECT_NEAR(chart->pISeries()->at(0).x(), expected.reducedPI, 0.005);

    chart->autoscale();
    // Autoscale pads the reduced curve's extremes by 5 charge units each way: a lowest value of
    // -1234 hundredths gives a minimum of -17.34.
    const auto [low, high] = std::minmax_element(expected.reduced.begin(), expected.reduced.end());
    EXPECT_DOUBLE_EQ(chart->axisY()->min(), *low / 100.0 - 5);
    EXPECT_DOUBLE_EQ(chart->axisY()->max(), *high / 100.0 + 5);
    // The y range is narrowed first so fullScale has something to widen; the x axis goes back to
    // pH 14.
    chart->axisY()->setRange(0, 1);
    chart->fullScale();
    EXPECT_EQ(chart->axisX()->max(), 14);
    EXPECT_LE(chart->axisY()->min(), *low / 100.0 - 5);

    // Six sequences on the desktop: the first five in window order.
    for (int i = 1; i <= 5; ++i) openProtein("protein number " + std::to_string(i), std::string(static_cast<size_t>(i), 'K') + "DE");
    chart->setShowAll(true);
    ASSERT_EQ(chart->pairCount(), kChartCurvePairs);
    EXPECT_EQ(chart->pairSeries(0, true)->name(), QStringLiteral("insulin"));
    // Names are cut to 12 characters: "protein number 1" shows as "protein numb".
    EXPECT_EQ(chart->pairSeries(1, true)->name(), QStringLiteral("protein numb"));
    EXPECT_EQ(chart->pairSeries(4, true)->points().size(), kChargeCurvePoints);
    // One mark for each pI, one for both curves of a sequence without cysteines.
    int marks = 0;
    for (int pair = 0; pair < chart->pairCount(); ++pair)
        marks += std::round(chart->pairCurves(pair).reducedPI * 100) == std::round(chart->pairCurves(pair).oxidisedPI * 100) ? 1 : 2;
    EXPECT_LE(marks, 2 + 4);   // the four without cysteines have one each
    EXPECT_EQ(chart->pISeries()->count(), marks);
    chart->setShowAll(false);
    EXPECT_EQ(chart->pairCount(), 1);
    // Switching back hides the extra series instead of deleting them, so pairSeries(1) can still
    // be queried.
    EXPECT_FALSE(chart->pairSeries(1, true)->isVisible());
}

TEST_F(ChargeWindowsTest, ChargeWindowOfAPeptideFollowsTheListAndDrawsTheDigest) {
    const std::string protein = fortyPeptides();
    tBaseSeq* sequence = openProtein("forty", protein);
    ASSERT_NE(sequence, nullptr);
    TPeptideForm* form = digest(sequence);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->model()->peptideRows(), 40);
    // Takes the peptide spanning 4..6, or row 2 if the digest has no such span.
    const PeptideRecord third = form->model()->peptideAt(rowOf(form, 4, 6) >= 0 ? rowOf(form, 4, 6) : 2);
    form->selectRow(rowOf(form, third.start, third.end));
    QAction* command = form->command(QStringLiteral("Charge vs pH"));
    ASSERT_NE(command, nullptr);
    command->trigger();
    QApplication::processEvents();
    auto* charge = qobject_cast<TChargeWin*>(form->child(kPeptideChargeSlot));
    ASSERT_NE(charge, nullptr);
    EXPECT_EQ(charge->parentWindow(), form);
    ASSERT_TRUE(charge->peptideMode());
    // Start and end are 1-based and inclusive: the span 4..6 becomes substr(3, 3), "STK".
    const std::string residues = protein.substr(static_cast<size_t>(third.start - 1), static_cast<size_t>(third.end - third.start + 1));
    EXPECT_EQ(charge->windowTitle().toStdString(), "Peptide #" + std::to_string(third.number) + " - " + residues);
    const ChargeCurvePair expected = engineCurves(sequence->record(), third.start, third.end);
    EXPECT_EQ(charge->curves().reduced, expected.reduced);
    EXPECT_EQ(charge->curve(1).values[0], expected.reduced[0]);
    EXPECT_EQ(charge->curve(2).legend, QStringLiteral("Oxidized (SS)"));
    // The window keeps charge in hundredths and pH in tenths: -500 is a charge of -5 and 140 is pH
    // 14.
    EXPECT_EQ(charge->initialRange().lowY, -500);
    EXPECT_EQ(charge->initialRange().lastX, 140);

    // "S&ync. windows" moves it to the peptide selected next.
    const int other = rowOf(form, 1, 1);
    // Peptide 1..1 is the lone "K" at the start of the protein.
    ASSERT_GE(other, 0);
    // With sync on, selecting a row in the list moves the charge window to that peptide.
    form->syncBox()->setChecked(true);
    form->selectRow(other);
    EXPECT_EQ(charge->peptide()->first, 1);
    EXPECT_EQ(charge->peptide()->last, 1);
    EXPECT_TRUE(charge->windowTitle().startsWith(QStringLiteral("Peptide #1 - K")));

    // The charge table in its three steps, and its copy with CR LF.
    charge->setTableShown(true);
    // Two header lines plus one row per step from pH 0 to 14: 29 rows in half units, 141 in tenths
    // and 15 in whole units.
    EXPECT_EQ(charge->tableView()->toPlainText().split('\n').size(), 2 + 29);
    charge->stepList()->setCurrentIndex(2);
    EXPECT_EQ(charge->tableStep(), kChargeTableStepTenth);
    EXPECT_EQ(charge->tableView()->toPlainText().split('\n').size(), 2 + 141);
    charge->setTableStep(kChargeTableStepWhole);
    const QString copied = charge->copyTable();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), copied);
    // The copy ends lines with CR LF, while the view's text is split on LF alone.
    EXPECT_TRUE(copied.startsWith(QStringLiteral("pH    Net charge\r\n      red  -  ox\r\n 0.0 ")));
    EXPECT_EQ(copied.count(QStringLiteral("\r\n")), 2 + 15);

    // Autoscale, fit, the scale dialog in pH and charge units, a zoom and full scale.
    charge->autoscale();
    EXPECT_EQ(charge->currentRange().highY, charge->curves().reduced[1]);
    EXPECT_EQ(charge->currentRange().lowY, charge->curves().reduced[139]);
    charge->fitHeight();
    // fitHeight makes the range symmetric about zero.
    EXPECT_EQ(charge->currentRange().highY, -charge->currentRange().lowY);
    // Fills the scale dialog in pH and charge units, with the low and high entries given reversed.
    modal = [](QDialog& dialog) {
        auto* scale = qobject_cast<graphs::ScaleDialog*>(&dialog);
        EXPECT_NE(scale, nullptr);
        if (!scale) return int(QDialog::Rejected);
        scale->firstField()->setText(QStringLiteral("2"));
        scale->lastField()->setText(QStringLiteral("12"));
        scale->lowField()->setText(QStringLiteral("3"));
        scale->highField()->setText(QStringLiteral("-3"));
        return int(QDialog::Accepted);
    };
    charge->askForScale();
    // The entries come back in the window's units, pH 2..12 as 20..120 and charges 3 and -3 as
    // -300..300, low and high put in order.
    EXPECT_EQ(charge->initialRange().firstX, 20);
    EXPECT_EQ(charge->initialRange().lastX, 120);
    EXPECT_EQ(charge->initialRange().lowY, -300);
    EXPECT_EQ(charge->initialRange().highY, 300);
    charge->resize(800, 500);
    charge->show();
    QApplication::processEvents();
    QWidget* canvas = charge->canvas();
    // A left-button drag from a third across and a quarter down to two thirds across and half
    // down, which must change the current range.
    const QPoint a(canvas->width() / 3, canvas->height() / 4), b(canvas->width() * 2 / 3, canvas->height() / 2);
    canvasMouse(canvas, QEvent::MouseButtonPress, a, Qt::LeftButton);
    canvasMouse(canvas, QEvent::MouseMove, b, Qt::LeftButton);
    EXPECT_TRUE(charge->infoText().startsWith(QStringLiteral("pH=")));
    EXPECT_TRUE(charge->infoText().contains(QStringLiteral("(Ox)")));
    canvasMouse(canvas, QEvent::MouseButtonRelease, b, Qt::NoButton);
    EXPECT_NE(charge->currentRange(), charge->initialRange());
    charge->fullScale();
    EXPECT_EQ(charge->currentRange(), charge->initialRange());

    // Every peptide of the digest, with the check list and its popup.
    charge->setMultiple(true);
    EXPECT_EQ(charge->windowTitle(), QStringLiteral("Theoretical charge of peptide digest"));
    EXPECT_EQ(charge->multipleAction()->toolTip(), QStringLiteral("Graphs of all peptides"));
    QListWidget* list = charge->checkList();
    ASSERT_EQ(list->count(), 40);
    EXPECT_TRUE(list->isVisible());
    const ChargePeptide& first = charge->peptides()[0];
    EXPECT_EQ(list->item(0)->text().toStdString(), PeptideCheckText(first.number, first.pI, first.first, first.last));
    QStringList popup;
    for (QAction* action : charge->checkListMenu()->actions()) popup << action->text();
    EXPECT_EQ(popup, (QStringList{QStringLiteral("&Check all"), QStringLiteral("&Uncheck all"),
                                  QStringLiteral("Uncheck &mono and dipeptides"), QStringLiteral("&Invert selection")}));
    // Item 2 of the popup is "Uncheck mono and dipeptides"; afterwards only peptides longer than
    // two residues stay checked.
    charge->checkListMenu()->actions()[2]->trigger();
    int checked = 0, short_ = 0;
    for (const ChargePeptide& p : charge->peptides()) {
        checked += p.checked;
        // A mono or dipeptide spans one or two residues, last - first + 1 <= 2; fortyPeptides
        // yields some, since its lengths cycle from 1 to 7.
        short_ += p.last - p.first + 1 <= 2;
    }
    EXPECT_EQ(checked, 40 - short_);
    EXPECT_GT(short_, 0);
    // Inverting leaves exactly the short peptides checked.
    charge->invertChecks();
    int inverted = 0;
    for (const ChargePeptide& p : charge->peptides()) inverted += p.checked;
    EXPECT_EQ(inverted, short_);
    const bool wasChecked = charge->peptides()[0].checked;
    // Ticking the list item directly must flip the peptide's checked flag.
    list->item(0)->setCheckState(wasChecked ? Qt::Unchecked : Qt::Checked);
    EXPECT_NE(charge->peptides()[0].checked, wasChecked);
    // Everything is checked again before the picture and printout.
    charge->checkAll(true);

    // Copies and saves in this mode too.
    charge->copyPicture();
    // The copy puts the picture on the clipboard both as PNG and as SVG.
    const QMimeData* picture = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(QImage::fromData(picture->data("image/png")).width(), 100);
    EXPECT_TRUE(picture->data("image/svg+xml").contains("<svg"));
    // The file dialog hook answers with this path, and savePicture returns the path it wrote.
    answerPath = QString::fromStdString(folder.file("digest.svg"));
    EXPECT_EQ(charge->savePicture(), answerPath);
    EXPECT_NE(test::readFile(folder.file("digest.svg")).find("<svg"), std::string::npos);

    // Printed after "Printer Set&up" (landscape chosen there) with the peptide legend under the graph.
    modal = [](QDialog& dialog) {
        if (dialog.windowTitle() == QStringLiteral("Printer setup")) {
            qt::currentPrinter().setPageOrientation(QPageLayout::Landscape);
            return int(QDialog::Accepted);
        }
        choosePdf(dialog, QStringLiteral("C&olor"));
        return int(QDialog::Accepted);
    };
    qt::printerSetup(window.get());
    // The PDF file entry takes its file name from the file dialog hook, so this path receives the
    // printout.
    answerPath = QString::fromStdString(folder.file("digest.pdf"));
    ASSERT_TRUE(charge->printWindow());
    EXPECT_EQ(qt::currentPrinter().pageLayout().orientation(), QPageLayout::Landscape);
    const std::string pdf = test::readFile(folder.file("digest.pdf"));
    EXPECT_EQ(pdf.substr(0, 4), "%PDF");
    if (havePoppler()) {
        // -layout keeps the printed lines in their positions, and "-" sends the text to standard
        // output.
        const std::string text = test::commandOutput("pdftotext -layout '" + folder.file("digest.pdf") + "' -");
        EXPECT_NE(text.find("Theoretical charge of peptide digest"), std::string::npos) << text;
        EXPECT_NE(text.find("Theoretical charge at different pH`s"), std::string::npos) << text;
        EXPECT_NE(text.find(PeptideLegendText(first.number, first.pI, first.first, first.last)), std::string::npos) << text;
        // pdfinfo reports the page size in points, where A4 upright is 595 by 842.
        const std::string size = test::commandOutput("pdfinfo '" + folder.file("digest.pdf") + "'");
        // A4 across: wider than high.
        EXPECT_NE(size.find("842 x 595"), std::string::npos) << size;
    }
    // currentPrinter is shared by later tests, so its orientation goes back to portrait.
    qt::currentPrinter().setPageOrientation(QPageLayout::Portrait);

    // Leaving multiple mode returns to the single peptide, still the one the sync moved it to.
    charge->setMultiple(false);
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(charge->windowTitle().startsWith(QStringLiteral("Peptide #1")));
}

TEST_F(ChargeWindowsTest, ProteinModeCountsChainsAsTheChartDoesAndDrawsTheDesktop) {
    tBaseSeq* insulin = openProtein("insulin", kInsulin);
    ASSERT_NE(insulin, nullptr);
    // A second protein on the desktop, so multiple mode has two proteins to draw.
    openProtein("tyrosines", "YYYYYYYYYYCCCCKYYYY");
    // Opened as a peptide window opens it, without a peptide list: the protein, and proteins when multiple.
    qt::ChildWindow* made = insulin->openChild(14, [] {
        ScopedParentPeptides none(nullptr, nullptr);
        return new TChargeWin;
    });
    auto* charge = qobject_cast<TChargeWin*>(made);
    ASSERT_NE(charge, nullptr);
    EXPECT_FALSE(charge->peptideMode());
    EXPECT_EQ(charge->windowTitle(), QStringLiteral("Charge vs pH -> insulin"));
    const ChargeCurvePair expected = engineCurves(insulin->record(), 1, insulin->record().length);
    EXPECT_EQ(charge->curves().reduced, expected.reduced);
    // The protein's starting range comes from the engine too, with the same pK set.
    const ChargeRange start = ProteinStartRange(globalMassTable(), insulin->record(), 1, insulin->record().length,
                                                PkSetFromAdvanced(globalSettings().defaults.advanced));
    EXPECT_EQ(charge->initialRange().lowY, start.low);
    EXPECT_EQ(charge->initialRange().highY, start.high);
    EXPECT_EQ(charge->multipleAction()->toolTip(), QStringLiteral("Graphs of all proteins on desktop"));

    charge->setMultiple(true);
    EXPECT_EQ(charge->windowTitle(), QStringLiteral("Multi protein display"));
    EXPECT_EQ(charge->proteinCount(), 2);
    EXPECT_FALSE(charge->checkList()->isVisible());
    charge->autoscale();
    EXPECT_LE(charge->currentRange().lowY, expected.reduced[140]);
    // Saved through the file dialog hook with a .png name; loading it back checks that an image
    // was written.
    answerPath = QString::fromStdString(folder.file("proteins.png"));
    EXPECT_EQ(charge->savePicture(), answerPath);
    EXPECT_FALSE(QImage(answerPath).isNull());
}

}  // namespace
}  // namespace korva
