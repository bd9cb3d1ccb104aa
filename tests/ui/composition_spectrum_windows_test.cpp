// The composition search from a sequence window (dialog, curve with its gaps, mouse text, zoom, minima that
// underline, print and pictures) and the simulated spectrum from a peptide window (command and button, an MGF
// spectrum laid over the sticks, the table, print with the table read back with pdftotext, pictures).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QValueAxis>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>

#include "core/mass_table.h"
#include "core/pending_sequence.h"
#include "core/ui/window_factory.h"
#include "digest/ui/digest_commands.h"
#include "digest/ui/peptide_table_window.h"
#include "graphs/ui/composition_search_form.h"
#include "graphs/ui/profile_graph_windows.h"
#include "ms/ui/ms_commands.h"
#include "ms/ui/simulated_spectrum_window.h"
#include "platform/message_sink.h"
#include "platform/qt/notifications.h"
#include "platform/qt/print_service.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/main_window.h"
#include "shell/ui/sequence_window.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// Returns true only when the shell finds pdftotext. Both printout checks here are skipped quietly
// when it is missing, rather than skipping the whole test.
bool havePoppler() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

// Each test gets a fresh host window and graph commands, a blank kept composition request, and
// hooks whose answers each test supplies through answers and modal.
class CompositionWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        host = std::make_unique<QMainWindow>();
        area = new QMdiArea(host.get());
        host->setCentralWidget(area);
        host->resize(1100, 800);
        host->show();
        qt::router().attach(host.get(), area);
        RegisterGraphCommands();
        // The request persists between searches, as the second dialog in the first test shows.
        // Resetting it keeps tests from seeing each other's targets.
        SessionCompositionRequest() = {};
        qt::setDialogHookForTesting([this](const qt::DialogRequest&) -> std::optional<qt::DialogAnswer> {
            if (answers.empty()) return std::nullopt;
            qt::DialogAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        });
        // With no modal set by the test, every dialog is refused.
        qt::setModalRunnerForTesting([this](QDialog& dialog) { return modal ? modal(dialog) : int(QDialog::Rejected); });
        // Only notices aimed at the sequence window opened by openSequence are kept, which lets
        // the underline check count exactly one.
        qt::router().setObserverForTesting([this](QWidget* target, const qt::Notice& notice) {
            if (target == parent) toParent.push_back(notice);
        });
    }
    void TearDown() override {
        qt::setDialogHookForTesting({});
        qt::setModalRunnerForTesting({});
        qt::router().setObserverForTesting({});
        host.reset();
    }
    TSeqWindow* openSequence(const std::string& residues) {
        ResetPendingSequence(globalMassTable().terminals, "New sequence");
        PendingSequence().record.name = "probe";
        SetResidues(PendingSequence().record, residues);
        auto* window = new TSeqWindow;
        qt::ChildWindow::showInArea(window);
        parent = window;
        return window;
    }
    // The sequence window's own menu entry.
    static QAction* searchAction(TSeqWindow* window) {
        for (QAction* action : window->findChildren<QAction*>())
            if (action->text() == QStringLiteral("&Composition search...")) return action;
        return nullptr;
    }
    static void canvasMouse(QWidget* canvas, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        // The button causing the event is always left. The buttons held change per event: left
        // while pressing, none on move and release.
        QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    }

    std::unique_ptr<QMainWindow> host;
    QMdiArea* area = nullptr;
    QWidget* parent = nullptr;
    std::vector<qt::Notice> toParent;
    std::deque<qt::DialogAnswer> answers;
    std::function<int(QDialog&)> modal;
    RecordingSink sink;
    // The sink is declared before the scope guard, so it is built first and destroyed last; the
    // guard never outlives it.
    ScopedMessageSink scoped{sink};
    test::ScratchFolder folder;
};

TEST_F(CompositionWindowTest, DialogToCurveFromTheSequenceWindow) {
    // Two chains: no window may mix them.
    TSeqWindow* sequence = openSequence("GGGGDDKAGGGGGGGG-AAAANDKAAAAA");
    QAction* action = searchAction(sequence);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F6));
    modal = [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Input composition for search"));
        auto* input = qobject_cast<TcompInpDlg*>(&dialog);
        EXPECT_NE(input, nullptr);
        if (!input) return int(QDialog::Rejected);
        input->editor(0)->setValue(2);   // D Asx
        input->editor(14)->setValue(1);  // K Lys
        input->editor(6)->setValue(-3);  // A Ala: the editor starts at 0
        EXPECT_EQ(input->editor(6)->value(), 0);
        input->extraEditor()->setValue(1);
        return int(QDialog::Accepted);
    };
    action->trigger();
    QApplication::processEvents();
    auto* form = qobject_cast<TCompSearchForm*>(sequence->child(10));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Searching for composition -> probe"));
    EXPECT_EQ(SessionCompositionRequest().extraResidues, 1);
    // The editor's 2 for Asx is kept as 20, and the printout later shows it as "Asp: 2.0".
    EXPECT_EQ(SessionCompositionRequest().target[0], 20);
    const CompositionCurve& curve = form->compositionCurve();
    // With half-width 2 each point needs two residues on each side. First chain 1..16 gives 3..14,
    // and 18..29 gives 20..27. Position 15 would reach 17, the separator, and position 2 would
    // reach 0.
    EXPECT_EQ(curve.window.half, 2);
    // Computed positions only: 3..14 and 20..27, nothing at the ends or across the separator.
    ASSERT_FALSE(curve.points.empty());
    EXPECT_EQ(curve.points.front().position, 3);
    EXPECT_EQ(curve.points.back().position, 27);
    EXPECT_FALSE(curve.indexAt(15).has_value());
    EXPECT_FALSE(curve.indexAt(2).has_value());
    EXPECT_EQ(curve.indexAt(22), 20);   // ANDKA: D 2 (N is Asx), K 1, two A beyond the target
    EXPECT_EQ(form->currentRange().firstX, 1);
    EXPECT_EQ(form->currentRange().lastX, 29);
    EXPECT_EQ(form->currentRange().highY, (1 + 3) * 25);
    EXPECT_EQ(form->axisTitleY(), QStringLiteral("Composition index"));

    // The deepest minima (a flat bottom at its first position), and a click underlines that window in the sequence
    // window.
    ASSERT_GE(form->minimaList()->count(), 2);
    // The row reads position 5, index 20, and the window 3..7, which is GGDDK. The click below
    // underlines exactly those positions, 3 and 7.
    EXPECT_TRUE(form->minimaList()->item(0)->text().startsWith(QStringLiteral("5  20  GGDDK")))
        << form->minimaList()->item(0)->text().toStdString();
    toParent.clear();
    QWidget* list = form->minimaList()->viewport();
    const QPoint row = form->minimaList()->visualItemRect(form->minimaList()->item(0)).center();
    // A press and release at the row's centre make a click on the list.
    canvasMouse(list, QEvent::MouseButtonPress, row, Qt::LeftButton);
    canvasMouse(list, QEvent::MouseButtonRelease, row, Qt::NoButton);
    ASSERT_EQ(toParent.size(), 1u);
    EXPECT_EQ(toParent[0].id, qt::Notification::UnderlineRange);
    const auto underline = qt::UnderlineRangeNotice::decode(toParent[0]);
    EXPECT_EQ(underline.first, 3);
    EXPECT_EQ(underline.last, 7);

    // The mouse: "X=..  Y=.." and the window's residues; a drag zooms, "Full scale" returns.
    form->resize(900, 500);
    QApplication::processEvents();
    QWidget* canvas = form->canvas();
    const GraphTransform transform = form->canvasTransform();
    const QPoint at(transform.pixelX(6), transform.pixelY(int64_t{20}));
    canvasMouse(canvas, QEvent::MouseMove, at, Qt::NoButton);
    EXPECT_TRUE(form->infoText().startsWith(QStringLiteral("X=6  Y="))) << form->infoText().toStdString();
    // X=6 with half-width 2 covers residues 4..8, G D D K A.
    EXPECT_TRUE(form->infoText().endsWith(QStringLiteral("GDDKA"))) << form->infoText().toStdString();
    // The drag runs from x 5 to x 20. The range may differ by one, since pixels map back to whole
    // positions.
    canvasMouse(canvas, QEvent::MouseButtonPress, QPoint(transform.pixelX(5), transform.pixelY(int64_t{90})), Qt::LeftButton);
    canvasMouse(canvas, QEvent::MouseButtonRelease, QPoint(transform.pixelX(20), transform.pixelY(int64_t{10})), Qt::NoButton);
    EXPECT_NEAR(form->currentRange().firstX, 5, 1);
    EXPECT_NEAR(form->currentRange().lastX, 20, 1);
    form->fullScale();
    EXPECT_EQ(form->currentRange(), form->initialRange());

    // The SVG holds the curve as two pieces; the printout the composition under the graph.
    answers = {qt::DialogAnswer{QString::fromStdString(folder.file("composition.svg")), 0, {}, {}}};
    ASSERT_FALSE(form->savePicture().isEmpty());
    EXPECT_NE(test::readFile(folder.file("composition.svg")).find("<svg"), std::string::npos);
    // Printing straight to a PDF printer skips the print dialogs entirely.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(folder.file("composition.pdf")));
    ASSERT_TRUE(form->printTo(printer, graphs::PrintOptions{}));
    if (havePoppler()) {
        const std::string text = test::commandOutput("pdftotext -layout '" + folder.file("composition.pdf") + "' -");
        EXPECT_NE(text.find("Residues added to search: 1"), std::string::npos) << text;
        EXPECT_NE(text.find("Asp: 2.0"), std::string::npos) << text;
        EXPECT_NE(text.find("Lys: 1.0"), std::string::npos) << text;
        EXPECT_NE(text.find("Residue"), std::string::npos);
    }

    // The command again brings the same window to the front; the dialog shows the kept request.
    modal = [](QDialog& dialog) {
        auto* input = qobject_cast<TcompInpDlg*>(&dialog);
        EXPECT_EQ(input->editor(0)->value(), 2);
        EXPECT_EQ(input->extraEditor()->value(), 1);
        input->zero();
        EXPECT_EQ(input->request().target, (std::array<int32_t, 20>{}));
        return int(QDialog::Rejected);
    };
    // The form is closed first, so the command cannot just bring it forward; child 10 stays empty
    // after the refusal.
    form->closeWindow();
    QApplication::processEvents();
    action->trigger();
    QApplication::processEvents();
    EXPECT_EQ(sequence->child(10), nullptr);   // cancelled: nothing opened
}

TEST_F(CompositionWindowTest, ATooShortSequenceSaysSoInsteadOfAFlatCurve) {
    TSeqWindow* sequence = openSequence("ACDEF");
    // The target is set directly and the dialog accepted unchanged. Five residues cannot fill the
    // window of 7 named in the message, so no point is computed and the list holds one explaining
    // row.
    SessionCompositionRequest().target[static_cast<size_t>(CompositionSlot('A'))] = 60;
    modal = [](QDialog&) { return int(QDialog::Accepted); };
    auto* form = qobject_cast<TCompSearchForm*>(sequence->openResult(WindowKind::CompositionSearch, 10));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->compositionCurve().points.empty());
    ASSERT_EQ(form->minimaList()->count(), 1);
    EXPECT_TRUE(form->minimaList()->item(0)->text().contains(QStringLiteral("shorter than the search window of 7")));
}

// Each test runs a full main window on copies of the test data. The peptide and spectrum makers
// are removed again, and the working directory is restored when the test ends.
class SpectrumWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        // Remembered so TearDown can set the working directory back after the window is gone.
        launchFolder_ = std::filesystem::current_path();
        // Only regular files are copied. The main window then works on copies in the scratch
        // folder, never on the data folder itself.
        for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
        window = std::make_unique<MainWindow>(folder.file("korva3"), std::vector<std::string>{});
        window->show();
        RegisterDigestCommands();
        RegisterMassSpectrometryCommands();
        // Every request is recorded before an answer is taken, so a test can check a dialog's
        // label even when none is queued.
        qt::setDialogHookForTesting([this](const qt::DialogRequest& request) -> std::optional<qt::DialogAnswer> {
            requests.push_back(request);
            if (answers.empty()) return std::nullopt;
            qt::DialogAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    void TearDown() override {
        qt::setDialogHookForTesting({});
        window.reset();
        windowFactory().remove(WindowKind::Peptides);
        windowFactory().remove(WindowKind::SimulatedSpectrum);
        std::filesystem::current_path(launchFolder_);
    }
    // A Lys-C digest cutting after K, opened in the protein window's child slot 1. The peptides
    // are moved out of the result before the rest of the result goes to the form, so the form gets
    // both separately.
    TPeptideForm* digest(tBaseSeq* sequence) {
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
    // An answer that carries only a file path.
    static qt::DialogAnswer file(const std::string& path) {
        qt::DialogAnswer answer;
        answer.path = QString::fromStdString(path);
        return answer;
    }

    RecordingSink sink;
    ScopedMessageSink scoped{sink};
    test::ScratchFolder folder;
    std::unique_ptr<MainWindow> window;
    std::deque<qt::DialogAnswer> answers;
    std::vector<qt::DialogRequest> requests;

private:
    std::filesystem::path launchFolder_;
};

TEST_F(SpectrumWindowTest, OpensFromThePeptideWindowAndPairsAMeasuredSpectrum) {
    // Cutting after each K gives WVTFISLLFLFSSAYSK, DLGEEHFK, GGK and AAAAAAAAAAK: four peptides,
    // which meets the count's lower bound.
    window->openFile(folder.write("digest.fasta", ">digest\nWVTFISLLFLFSSAYSKDLGEEHFKGGKAAAAAAAAAAK\n"), true);
    QApplication::processEvents();
    tBaseSeq* protein = window->activeSequenceWindow();
    ASSERT_NE(protein, nullptr);
    TPeptideForm* peptides = digest(protein);
    ASSERT_NE(peptides, nullptr);
    QAction* command = peptides->command(QStringLiteral("Mass spectrum"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    QApplication::processEvents();
    auto* spectrum = qobject_cast<TmsSpecForm*>(peptides->child(10));
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(spectrum->windowTitle(), QStringLiteral("Simulated peptide mass spectrum"));
    auto* button = peptides->findChild<QPushButton*>(QStringLiteral("MSbtn"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    // The button must reach the window the command opened, not a second one.
    button->click();
    QApplication::processEvents();
    EXPECT_EQ(peptides->child(10), spectrum);

    // One stick per peptide, sorted, ranked; the table lists them alone.
    const size_t count = peptides->peptides().peptides.size();
    ASSERT_EQ(spectrum->theoretical().size(), count);
    ASSERT_GE(count, 4u);
    EXPECT_EQ(spectrum->table()->rowCount(), static_cast<int>(count));
    EXPECT_EQ(spectrum->chart()->seriesCount(), 1);
    // Copied, not referenced, so later loads cannot change the stick it describes.
    const SpectrumPeak target = spectrum->theoretical()[1];

    // An MGF spectrum: one peak on a stick, one off everything, intensities past 32 bits.
    const std::string mgf = folder.write(
        "run.mgf", "BEGIN IONS\nPEPMASS=900\n300.5 5000000000\n" + std::to_string(target.mz + target.width / 2) +
                       " 3000000000\nEND IONS\n");
    answers = {file(mgf)};
    spectrum->openPeakList();
    ASSERT_EQ(spectrum->measured().size(), 2u);
    EXPECT_EQ(spectrum->infoPanel()->text(), QStringLiteral("run.mgf"));
    // 5e9 / (5e9 / 10,000 + 1): just under 10,000, no overflow.
    EXPECT_EQ(spectrum->measured()[0].height, 9999);
    EXPECT_EQ(spectrum->chart()->seriesCount(), 2);
    EXPECT_EQ(spectrum->summaryLabel()->text(), QStringLiteral("1 of %1 theoretical peaks matched").arg(count));
    // The matched peak shares its stick's row. The unmatched one adds a row of its own: count + 1.
    EXPECT_EQ(spectrum->table()->rowCount(), static_cast<int>(count) + 1);
    // copyTable returns the tab-separated text and also puts it on the clipboard.
    const QString tsv = spectrum->copyTable();
    EXPECT_EQ(QApplication::clipboard()->text(), tsv);
    EXPECT_TRUE(tsv.startsWith(QStringLiteral("Measured\tTheoretical\tDifference\tPeptide\tStart\tEnd\n")));
    // The unmatched row has only its measured value, to four decimals; the five other columns are
    // empty.
    EXPECT_TRUE(tsv.contains(QStringLiteral("\n300.5000\t\t\t\t\t\n"))) << tsv.toStdString();

    // Zoom and full scale.
    spectrum->zoomTo(target.mz - 5, target.mz + 5);
    EXPECT_NEAR(spectrum->chart()->xAxis()->min(), target.mz - 5, 1e-6);
    // Full scale must widen the axis back to include the off-stick peak at 300.5.
    spectrum->fullScale();
    EXPECT_LE(spectrum->chart()->xAxis()->min(), 300.5);

    // Pictures and the printout with its table.
    ASSERT_TRUE(spectrum->savePicture(QString::fromStdString(folder.file("spectrum.svg"))));
    EXPECT_NE(test::readFile(folder.file("spectrum.svg")).find("<svg"), std::string::npos);
    ASSERT_TRUE(spectrum->savePicture(QString::fromStdString(folder.file("spectrum.png"))));
    ASSERT_TRUE(spectrum->printToPdf(QString::fromStdString(folder.file("spectrum.pdf"))));
    EXPECT_EQ(test::readFile(folder.file("spectrum.pdf")).substr(0, 4), "%PDF");
    if (havePoppler()) {
        const std::string text = test::commandOutput("pdftotext -layout '" + folder.file("spectrum.pdf") + "' -");
        EXPECT_NE(text.find("Measured"), std::string::npos) << text;
        // The pair's difference: half the stick's window.
        EXPECT_NE(text.find(QString::number(target.width / 2, 'f', 4).toStdString()), std::string::npos) << text;
        EXPECT_NE(text.find("300.5000"), std::string::npos) << text;
        EXPECT_NE(text.find("1 of " + std::to_string(count) + " theoretical peaks matched"), std::string::npos);
        EXPECT_NE(text.find("Peak list: run.mgf"), std::string::npos);
    }
}

TEST_F(SpectrumWindowTest, PeakFilesThatGiveNothingSayWhyAndKeepTheOldList) {
    // Built directly, with no theoretical peaks and a default environment. The sink is cleared so
    // each back() below belongs to the load just made.
    TmsSpecForm form({}, SpectrumEnvironment{});
    sink.entries.clear();
    // A bare mass list without MGF markers is refused with a reason.
    EXPECT_FALSE(form.loadPeakFile(QString::fromStdString(folder.write("masses.txt", "1000.5\n1200.7\n"))));
    ASSERT_FALSE(sink.entries.empty());
    EXPECT_NE(sink.entries.back().text.find("File type not recognised"), std::string::npos);
    sink.entries.clear();
    // An MGF block with no peak lines loads nothing.
    EXPECT_FALSE(form.loadPeakFile(QString::fromStdString(folder.write("empty.mgf", "BEGIN IONS\nPEPMASS=600\nEND IONS\n"))));
    ASSERT_FALSE(sink.entries.empty());
    EXPECT_NE(sink.entries.back().text.find("no peaks with intensities in this MGF"), std::string::npos);
    // Two spectra: the user names the second.
    const std::string two = folder.write("two.mgf", "BEGIN IONS\nPEPMASS=600\n700 5\nEND IONS\n"
                                                    "BEGIN IONS\nPEPMASS=600\n800 5\n900 6\nEND IONS\n");
    // The answer "2" picks the second block, whose two peaks, 800 and 900, give the size of 2.
    answers = {qt::DialogAnswer{{}, 0, QStringLiteral("2"), {}}};
    ASSERT_TRUE(form.loadPeakFile(QString::fromStdString(two)));
    EXPECT_EQ(requests.back().label, QStringLiteral("Spectrum (1 to 2):"));
    EXPECT_EQ(form.measured().size(), 2u);
    // Spectrum 3 is outside 1 to 2. The load fails and the peaks from the previous load stay.
    answers = {qt::DialogAnswer{{}, 0, QStringLiteral("3"), {}}};
    EXPECT_FALSE(form.loadPeakFile(QString::fromStdString(two)));
    EXPECT_EQ(form.measured().size(), 2u);
}

}  // namespace
}  // namespace korva
