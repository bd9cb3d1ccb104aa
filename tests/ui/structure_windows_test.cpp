// The secondary structure chart, the antigenic determinant window and the helical wheel, opened from a sequence
// window: what they draw, their controls, tables and files, and their pictures and printout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMimeData>
#include <QPrinter>
#include <QScatterSeries>
#include <QSpinBox>
#include <QTableView>
#include <QValueAxis>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>

#include "core/pending_sequence.h"
#include "core/mass_table.h"
#include "core/ui/window_commands.h"
#include "graphs/antigenic_sites.h"
#include "graphs/helical_wheel.h"
#include "graphs/secondary_structure.h"
#include "graphs/ui/antigenic_form.h"
#include "graphs/ui/helix_form.h"
#include "graphs/ui/profile_graph_windows.h"
#include "graphs/ui/secondary_structure_chart.h"
#include "platform/message_sink.h"
#include "platform/qt/notifications.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/sequence_window.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// Serum albumin's first 120 residues: sites for every prediction.
constexpr const char* kProtein =
    "MKWVTFISLLLLFSSAYSRGVFRRDTHKSEIAHRFKDLGEEHFKGLVLIAFSQYLQQCPFDEHVKLVNELTEFAKTCVADESHAGCEKSLHTLFGDELCKVASLRE"
    "TYGDMADCCEKQEP";

// Each test gets a fresh main window with an MDI area for the sequence window and its children.
// File and colour dialogs are answered by hooks, so nothing waits for a user.
class StructureWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        host = std::make_unique<QMainWindow>();
        area = new QMdiArea(host.get());
        host->setCentralWidget(area);
        host->resize(1100, 800);
        host->show();
        // The host and its area are attached to the router before any window is opened, and
        // RegisterGraphCommands runs before the command lookups later in the tests.
        qt::router().attach(host.get(), area);
        RegisterGraphCommands();
        // Every dialog request is kept in requests, in order, and answered from the front of
        // answers. A test queues its answers before the call that opens the dialog; once the queue
        // is empty, the hook returns no answer.
        qt::setDialogHookForTesting([this](const qt::DialogRequest& request) -> std::optional<qt::DialogAnswer> {
            requests.push_back(request);
            if (answers.empty()) return std::nullopt;
            qt::DialogAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        });
        // A test drives a modal dialog by setting modal; when it is empty, every modal dialog
        // reports Rejected without being shown.
        qt::setModalRunnerForTesting([this](QDialog& dialog) { return modal ? modal(dialog) : int(QDialog::Rejected); });
    }
    // Both hooks capture this fixture, so they are cleared before the fixture and its host go
    // away.
    void TearDown() override {
        qt::setDialogHookForTesting({});
        qt::setModalRunnerForTesting({});
        host.reset();
    }
    // The pending sequence is reset and filled before the TSeqWindow is built, and the window
    // picks it up from there; that is where the "albumin" in each child's title comes from.
    TSeqWindow* openSequence(const std::string& residues) {
        ResetPendingSequence(globalMassTable().terminals, "New sequence");
        PendingSequence().record.name = "albumin";
        SetResidues(PendingSequence().record, residues);
        auto* window = new TSeqWindow;
        qt::ChildWindow::showInArea(window);
        return window;
    }
    template <typename Window>
    Window* open(TSeqWindow* parent, WindowKind kind) {
        // openResult yields null when the kind's slot is already taken, and qobject_cast yields
        // null for a window of another class, so callers assert on the result. Processing events
        // lets the new window lay itself out before it is inspected.
        auto* window = qobject_cast<Window*>(parent->openResult(kind));
        QApplication::processEvents();
        return window;
    }
    // Builds a dialog answer that carries only a file path, for the save and load dialogs.
    static qt::DialogAnswer path(const std::string& file) {
        qt::DialogAnswer answer;
        answer.path = QString::fromStdString(file);
        return answer;
    }

    std::unique_ptr<QMainWindow> host;
    QMdiArea* area = nullptr;
    std::vector<qt::DialogRequest> requests;
    std::deque<qt::DialogAnswer> answers;
    std::function<int(QDialog&)> modal;
    // Messages go to sink for the test's lifetime. scoped is declared after sink, so it is built
    // after it and destroyed before it.
    RecordingSink sink;
    ScopedMessageSink scoped{sink};
    test::ScratchFolder folder;
};

// The chart, the wheel and the determinant window each take a fixed child slot of the sequence
// window: 12, 19 and 20.
TEST_F(StructureWindowsTest, TheThreeWindowsOpenInTheirSlots) {
    TSeqWindow* sequence = openSequence(kProtein);
    auto* gor = open<TGarnierChart>(sequence, WindowKind::SecondaryStructure);
    auto* wheel = open<THelixForm>(sequence, WindowKind::HelicalWheel);
    auto* sites = open<TAntiPredForm>(sequence, WindowKind::AntigenicSites);
    ASSERT_TRUE(gor && wheel && sites);
    EXPECT_EQ(sequence->child(12), gor);
    EXPECT_EQ(sequence->child(19), wheel);
    EXPECT_EQ(sequence->child(20), sites);
    EXPECT_EQ(sequence->openResult(WindowKind::SecondaryStructure), nullptr);   // the slot is taken
    EXPECT_EQ(gor->windowTitle(), QStringLiteral("Garnier secondary structure -> albumin"));
    EXPECT_EQ(wheel->windowTitle(), QStringLiteral("Alpha helical wheel -> albumin"));
    EXPECT_EQ(sites->windowTitle(), QStringLiteral("Predict antigenic determinants - albumin"));
    // KORVA_SCREENSHOTS=FOLDER keeps a picture of each window, predictions on, for looking at.
    if (const char* shots = std::getenv("KORVA_SCREENSHOTS")) {
        // Predictions are switched on and the wheel is stretched over residues 1..24, so the
        // pictures show content rather than empty plots.
        sites->predictionBox(Prediction::Antigenicity)->setChecked(true);
        sites->predictionBox(Prediction::Hydrophilicity)->setChecked(true);
        wheel->setStretch(1, 24);
        for (QWidget* window : {static_cast<QWidget*>(gor), static_cast<QWidget*>(wheel), static_cast<QWidget*>(sites)}) {
            // The parent is the MDI sub-window, so resizing it sets the size of the grabbed
            // picture: 480x380 for the wheel and 900x650 for the other two.
            window->parentWidget()->resize(window == wheel ? QSize(480, 380) : QSize(900, 650));
            QApplication::processEvents();
        }
        gor->grab().save(QString::fromUtf8(shots) + QStringLiteral("/secondary_structure.png"));
        wheel->grab().save(QString::fromUtf8(shots) + QStringLiteral("/helical_wheel.png"));
        sites->grab().save(QString::fromUtf8(shots) + QStringLiteral("/antigenic_sites.png"));
    }
    // The main window's command opens the chart by the same kind.
    const WindowCommand* command = CommandRegistry::instance().find("actionSecondaryStructure");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->kind, WindowKind::SecondaryStructure);
    EXPECT_EQ(command->needs, CommandNeeds::SequenceWindow);
}

// The chart must show the library's own GOR sums unchanged, one point per predicted position, on a
// y-axis fixed at -500..500 whatever the data.
TEST_F(StructureWindowsTest, GarnierChartDrawsTheFourSumsOnAFixedAxis) {
    TSeqWindow* sequence = openSequence(kProtein);
    auto* gor = open<TGarnierChart>(sequence, WindowKind::SecondaryStructure);
    ASSERT_NE(gor, nullptr);
    const GorPrediction expected = PredictGor(kProtein);
    for (int s = 0; s < kGorStates; ++s) {
        const QList<QPointF> points = gor->series(s)->points();
        ASSERT_EQ(points.size(), static_cast<qsizetype>(expected.positions.size()));
        // For n residues the curve runs from residue 9 to residue n - 8, with no points for the
        // first eight and the last eight.
        EXPECT_EQ(points.front().x(), 9);
        EXPECT_EQ(points.back().x(), static_cast<int>(std::string_view(kProtein).size()) - 8);
        EXPECT_EQ(points[5].y(), expected.sums[static_cast<size_t>(s)][5]);
    }
    EXPECT_EQ(gor->series(3)->name(), QStringLiteral("Random coil"));
    EXPECT_EQ(gor->axisY()->min(), -500);
    EXPECT_EQ(gor->axisY()->max(), 500);
    EXPECT_EQ(gor->axisY()->titleText(), QStringLiteral("+ Propensity -"));
    EXPECT_EQ(gor->axisX()->titleText(), QStringLiteral("Garnier - albumin"));
}

// Each change on the form is mirrored in an AntigenicSettings value, and the form's prediction
// must equal what PredictAntigenicSites gives for those settings.
TEST_F(StructureWindowsTest, AntigenicPredictionsCutOffsRunsAndExtraction) {
    TSeqWindow* sequence = openSequence(kProtein);
    auto* form = open<TAntiPredForm>(sequence, WindowKind::AntigenicSites);
    ASSERT_NE(form, nullptr);
    // At first the antigenicity curve with its automatic cut-off, nothing predicted.
    EXPECT_EQ(form->series(0)->points().size(), static_cast<qsizetype>(std::string_view(kProtein).size() - 6));
    EXPECT_EQ(form->cutoffLine(Prediction::Antigenicity)->points().size(), 2);
    EXPECT_TRUE(form->countLabel()->text().isEmpty());
    // A cut-off of 0 in the field stands for the automatic cut-off; typing a value replaces it,
    // and setting 0 again restores it.
    EXPECT_EQ(form->cutoffField(Prediction::Antigenicity)->value(), 0);

    form->predictionBox(Prediction::Antigenicity)->setChecked(true);
    AntigenicSettings settings;
    // Only the first of the three predictions is on, matching the single box checked on the form.
    settings.enabled = {true, false, false};
    AntigenicPrediction expected = PredictAntigenicSites(kProtein, settings);
    ASSERT_FALSE(expected.sites.empty());
    EXPECT_EQ(form->prediction().sites, expected.sites);
    EXPECT_EQ(form->model()->rowCount(), static_cast<int>(expected.sites.size()));
    EXPECT_EQ(form->countLabel()->text(), QStringLiteral("%1 entries in table").arg(expected.sites.size()));
    int marked = 0;
    // Sites are inclusive ranges, so the site 3..7 adds 5 marks. Each marked residue gets one
    // point, drawn at y = -0.2.
    for (auto [first, last] : expected.sites) marked += last - first + 1;
    EXPECT_EQ(form->siteMarks()->points().size(), marked);
    EXPECT_EQ(form->siteMarks()->points().front().y(), -0.2);

    // A shorter run marks more; a cut-off typed in replaces the automatic one.
    form->runChoice(Prediction::Antigenicity)->setCurrentIndex(form->runChoice(Prediction::Antigenicity)->findData(1));
    settings.runs[0] = 1;
    EXPECT_EQ(form->prediction().sites, PredictAntigenicSites(kProtein, settings).sites);
    form->cutoffField(Prediction::Antigenicity)->setValue(0.5);
    settings.cutoffs[0] = 0.5;
    EXPECT_EQ(form->prediction().sites, PredictAntigenicSites(kProtein, settings).sites);
    EXPECT_EQ(form->cutoffLine(Prediction::Antigenicity)->points().front().y(), 0.5);

    // Hydrophilicity too: only residues both mark.
    form->predictionBox(Prediction::Hydrophilicity)->setChecked(true);
    settings.enabled[1] = true;
    expected = PredictAntigenicSites(kProtein, settings);
    // With antigenicity and hydrophilicity both checked, the mask is 6, and a residue is a site
    // only if both predictions mark it.
    EXPECT_EQ(form->prediction().mask, 2 | 4);
    EXPECT_EQ(form->prediction().sites, expected.sites);

    // Extraction: the peptides of 7..9 residues with one Lys.
    form->predictionBox(Prediction::Hydrophilicity)->setChecked(false);
    form->cutoffField(Prediction::Antigenicity)->setValue(0);
    form->minimumLength()->setValue(7);
    form->maximumLength()->setValue(9);
    form->couplingList()->item(2)->setCheckState(Qt::Checked);
    ASSERT_TRUE(form->extractPeptides());
    EXPECT_TRUE(form->extracted());
    const auto peptides = ExtractPeptides(kProtein, form->prediction(), 7, 9, CouplingLimits{.lys = true});
    ASSERT_EQ(form->model()->rowCount(), static_cast<int>(peptides.size()));
    for (const SiteRow& row : form->model()->rows()) EXPECT_EQ(row.lys, 1);
    // Flanks rebuild the rows in place.
    form->flankBox()->setChecked(true);
    EXPECT_NE(form->model()->rows().front().sequence.find(". "), std::string::npos);
    EXPECT_TRUE(form->extracted());
}

TEST_F(StructureWindowsTest, AntigenicTableSortsColoursAndCopies) {
    TSeqWindow* sequence = openSequence(kProtein);
    auto* form = open<TAntiPredForm>(sequence, WindowKind::AntigenicSites);
    ASSERT_NE(form, nullptr);
    // A run length of 3 is chosen before the prediction is switched on, so that the table has more
    // than two rows to sort.
    form->runChoice(Prediction::Antigenicity)->setCurrentIndex(form->runChoice(Prediction::Antigenicity)->findData(3));
    form->predictionBox(Prediction::Antigenicity)->setChecked(true);
    ASSERT_GT(form->model()->rowCount(), 2);
    // Clicking the A-score header sorts best first and turns the header blue.
    form->table()->horizontalHeader()->sectionClicked(static_cast<int>(SiteColumn::AScore));
    // rows is a reference into the model, so it also shows the order produced by the second header
    // click.
    const auto& rows = form->model()->rows();
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i - 1].aScore, rows[i].aScore);
    EXPECT_EQ(form->model()->headerData(static_cast<int>(SiteColumn::AScore), Qt::Horizontal, Qt::ForegroundRole),
              QVariant(QColor(Qt::blue)));
    form->table()->horizontalHeader()->sectionClicked(static_cast<int>(SiteColumn::Range));
    // Sorting by range is strictly ascending by first residue, which relies on no two sites
    // starting at the same residue.
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_LT(rows[i - 1].first, rows[i].first);
    // "Yes" green, "No" red.
    for (int r = 0; r < form->model()->rowCount(); ++r) {
        const QModelIndex cell = form->model()->index(r, static_cast<int>(SiteColumn::NTerm));
        const bool yes = form->model()->data(cell, Qt::DisplayRole).toString() == QStringLiteral("Yes");
        EXPECT_EQ(form->model()->data(cell, Qt::BackgroundRole).value<QColor>(),
                  yes ? QColor(200, 255, 200) : QColor(255, 200, 200));
    }
    // The copy is a header line followed by one line per row, each ending in a newline, so it
    // holds rowCount + 1 newlines.
    form->copyTable();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("#\tSequence\tFr.-To\tLength\tN-term")));
    EXPECT_EQ(copied.count(QLatin1Char('\n')), form->model()->rowCount() + 1);
}

TEST_F(StructureWindowsTest, AntigenicPrintoutCarriesTheCutOffLines) {
    TSeqWindow* sequence = openSequence(kProtein);
    auto* form = open<TAntiPredForm>(sequence, WindowKind::AntigenicSites);
    ASSERT_NE(form, nullptr);
    form->predictionBox(Prediction::Antigenicity)->setChecked(true);
    // Turns is switched on and off again, so the check below shows that only predictions that are
    // currently on print a cut-off line.
    form->predictionBox(Prediction::Turns)->setChecked(true);
    form->predictionBox(Prediction::Turns)->setChecked(false);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string pdf = folder.file("antigenic.pdf");
    printer.setOutputFileName(QString::fromStdString(pdf));
    ASSERT_TRUE(form->printTo(printer, graphs::PrintOptions{QPageLayout::Portrait, true}));
    ASSERT_EQ(test::readFile(pdf).substr(0, 4), "%PDF");
    // The PDF header is checked before the skip, so a missing pdftotext still leaves the printing
    // itself tested.
    if (!std::filesystem::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "pdftotext is missing";
    const std::string txt = folder.file("antigenic.txt");
    ASSERT_EQ(std::system(("/usr/bin/pdftotext " + pdf + " " + txt).c_str()), 0);
    const std::string text = test::readFile(txt);
    // The wording, including its spelling, is matched exactly as the printout writes it.
    EXPECT_NE(text.find("Antigenecity cut-off: 0.00 (Kolaskar & Tongaonkar) [>= 7]"), std::string::npos) << text;
    EXPECT_EQ(text.find("Turns cut-off"), std::string::npos);
    EXPECT_NE(text.find("Fr.-To"), std::string::npos);   // the table on the page after
}

// The wheel opens over residues 1..8 and fits a 480x380 frame. Shifting moves both ends by one and
// stops at either end of the sequence.
TEST_F(StructureWindowsTest, HelicalWheelEndsShiftColoursAndFiles) {
    TSeqWindow* sequence = openSequence(kProtein);
    auto* wheel = open<THelixForm>(sequence, WindowKind::HelicalWheel);
    ASSERT_NE(wheel, nullptr);
    EXPECT_LE(wheel->width(), 480);
    EXPECT_LE(wheel->height(), 380);
    EXPECT_EQ(wheel->stretch().first, 1);
    EXPECT_EQ(wheel->stretch().last, 8);
    EXPECT_EQ(wheel->lengthLabel()->text(), QStringLiteral("Length: 8"));
    wheel->shiftDown();   // already at the first residue
    EXPECT_EQ(wheel->stretch().first, 1);
    wheel->shiftUp();
    EXPECT_EQ(wheel->firstBox()->value(), 2);
    EXPECT_EQ(wheel->lastBox()->value(), 9);
    const int length = static_cast<int>(std::string_view(kProtein).size());
    wheel->lastBox()->setValue(length);
    wheel->shiftUp();   // already at the last residue
    EXPECT_EQ(wheel->stretch().last, length);
    // The C-terminus set before the N-terminus swaps them.
    wheel->setStretch(30, 12);
    EXPECT_EQ(wheel->stretch().first, 12);
    EXPECT_EQ(wheel->lengthLabel()->text(), QStringLiteral("Length: 19"));

    // A double click's colour is used at once.
    modal = [](QDialog& dialog) {
        static_cast<QColorDialog&>(dialog).setCurrentColor(QColor(10, 20, 30));
        return int(QDialog::Accepted);
    };
    // List row r shows colour entry r + 1, hence the -1 here and the +1 when reading colours().
    const int lysRow = StructureResidueIndex('K') - 1;
    emit wheel->residueList()->itemDoubleClicked(wheel->residueList()->item(lysRow));
    EXPECT_EQ(wheel->colours()[static_cast<size_t>(lysRow + 1)], MakeWheelColour(10, 20, 30));
    EXPECT_EQ(wheel->residueList()->item(lysRow)->background().color(), QColor(10, 20, 30));

    // Saved and loaded back over the defaults through the dialogs, which start in the system folder.
    answers = {path(folder.file("scheme"))};
    ASSERT_TRUE(wheel->saveColourScheme());
    EXPECT_EQ(requests.back().title, QStringLiteral("Save residue color table"));
    // The colour is changed to blue between the save and the load, so the load has to restore (10,
    // 20, 30) from the file.
    wheel->setResidueColour(lysRow + 1, QColor(Qt::blue));
    answers = {path(folder.file("scheme.rct"))};
    ASSERT_TRUE(wheel->loadColourScheme());
    EXPECT_EQ(wheel->colours()[static_cast<size_t>(lysRow + 1)], MakeWheelColour(10, 20, 30));
    EXPECT_EQ(wheel->schemeLabel()->text(), QStringLiteral("Color scheme: scheme.rct"));

    // Bitmap and picture files, and the clipboard.
    answers = {path(folder.file("wheel"))};
    // The bitmap is given "wheel" and comes back as a path ending in .bmp that loads as an image.
    const QString bmp = wheel->saveBitmap();
    EXPECT_TRUE(bmp.endsWith(QStringLiteral(".bmp")));
    EXPECT_FALSE(QImage(bmp).isNull());
    answers = {path(folder.file("wheel.svg"))};
    EXPECT_FALSE(wheel->savePicture().isEmpty());
    wheel->copyPicture();
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("image/svg+xml")));
}

// 400 residues put rings far beyond the picture, so the whole wheel must be scaled down to fit.
TEST_F(StructureWindowsTest, ALongWheelShrinksIntoItsWindow) {
    TSeqWindow* sequence = openSequence(std::string(400, 'A'));
    auto* wheel = open<THelixForm>(sequence, WindowKind::HelicalWheel);
    ASSERT_NE(wheel, nullptr);
    wheel->setStretch(1, 400);
    const QSize size(400, 300);
    // Residue 1 straight above the centre, residue 19 on the second ring the same way, both inside the picture.
    const QPointF first = wheel->residuePoint(1, size);
    const QPointF second = wheel->residuePoint(19, size);
    const QPointF last = wheel->residuePoint(397, size);   // ring 22, angle 0
    EXPECT_DOUBLE_EQ(first.x(), 200);
    EXPECT_LT(second.y(), first.y());
    EXPECT_GE(last.y(), 0);   // the outer ring (radius 640) still inside the 300-pixel height
    // Unscaled ring radii are 90 + 25 * ring: 90 for ring 0, 115 for ring 1 and 640 for ring 22. A
    // uniform scale keeps the 115 / 90 ratio whatever its factor.
    EXPECT_NEAR((150 - second.y()) / (150 - first.y()), 115.0 / 90.0, 1e-9);
}

}  // namespace
}  // namespace korva
