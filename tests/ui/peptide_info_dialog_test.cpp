// The peptide information dialog from its three callers (the peptide window's command, its Info button and a
// double click; the sequence window's popup on selection 1), the errors without a selection, Previous/Next with
// the beep at the ends, copy, the printed page read back with pdftotext, and the dialog without the isotope table.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/ui/window_factory.h"
#include "digest/peptide_information.h"
#include "digest/ui/digest_commands.h"
#include "digest/ui/peptide_info_dialog.h"
#include "digest/ui/peptide_table_window.h"
#include "platform/message_sink.h"
#include "platform/qt/print_service.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/main_window.h"
#include "shell/ui/sequence_paint_box.h"
#include "shell/ui/sequence_window.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// True when the shell finds pdftotext on the PATH.
bool havePoppler() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

// Fixture for the peptide information dialog. Its modal runner counts only TPepInfoDlg dialogs and
// records their titles, runs `work` on the dialog as if it were open, and accepts it. Any other
// dialog is rejected.
class PeptideInfoDialog : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        launchFolder_ = std::filesystem::current_path();
        for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
        window = std::make_unique<MainWindow>(folder.file("korva3"), std::vector<std::string>{});
        window->show();
        // Registered before any peptide window is made, so the "Peptide info" command exists on
        // it.
        RegisterDigestCommands();
        qt::setModalRunnerForTesting([this](QDialog& dialog) {
            auto* info = qobject_cast<TPepInfoDlg*>(&dialog);
            if (!info) return int(QDialog::Rejected);
            ++opened;
            captions.push_back(info->windowTitle());
            if (work) work(*info);
            return int(QDialog::Accepted);
        });
    }
    // The runner is cleared before the window goes, since its lambda captures this fixture.
    void TearDown() override {
        qt::setModalRunnerForTesting({});
        window.reset();
        windowFactory().remove(WindowKind::Peptides);
        windowFactory().remove(WindowKind::PeptideInformation);
        std::filesystem::current_path(launchFolder_);
    }
    // A Lys-C "/K" digest without partials, made in slot 1 of the given sequence window.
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
    // Every call overwrites info.fasta. Pending events are processed before the new window is
    // asked for as the active one.
    tBaseSeq* openSequence(const char* residues) {
        window->openFile(folder.write("info.fasta", std::string(">info\n") + residues + "\n"), true);
        QApplication::processEvents();
        return window->activeSequenceWindow();
    }
    RecordingSink sink;
    ScopedMessageSink scoped{sink};
    test::ScratchFolder folder;
    std::unique_ptr<MainWindow> window;
    // Runs inside the modal runner on each opened info dialog. When it is empty, the open is only
    // counted.
    std::function<void(TPepInfoDlg&)> work;
    int opened = 0;
    std::vector<QString> captions;

private:
    std::filesystem::path launchFolder_;
};

// True if any recorded message has exactly this text.
bool said(const RecordingSink& sink, const std::string& text) {
    for (const auto& entry : sink.entries)
        if (entry.text == text) return true;
    return false;
}

TEST_F(PeptideInfoDialog, OpensFromThePeptideWindowAndStepsThroughItsList) {
    // Lys-C cuts this into three peptides: 1-17 (WVTFISLLFLFSSAYSK), 18-25 (DLGEEHFK) and 26-29
    // (GGCK). This is why the titles read "#n/3".
    tBaseSeq* protein = openSequence("WVTFISLLFLFSSAYSKDLGEEHFKGGCK");
    ASSERT_NE(protein, nullptr);
    TPeptideForm* peptides = digest(protein);
    ASSERT_NE(peptides, nullptr);
    QAction* command = peptides->command(QStringLiteral("Peptide info"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    auto* button = peptides->findChild<QPushButton*>(QStringLiteral("InfoBtn"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    auto* table = peptides->findChild<QTableView*>();
    ASSERT_NE(table, nullptr);
    // The shipped settings may open peptide windows in three-letter code; the first steps read one letter.
    auto* letters = peptides->findChild<QPushButton*>(QStringLiteral("btn1_3"));
    ASSERT_NE(letters, nullptr);
    letters->setChecked(false);

    // Nothing selected: the error, no dialog.
    table->setCurrentIndex(QModelIndex());
    command->trigger();
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(said(sink, "Select peptide to display before pressing info!"));

    peptides->selectRow(0);
    work = [](TPepInfoDlg& dialog) {
        EXPECT_EQ(dialog.info().first, 1);
        EXPECT_EQ(dialog.info().last, 17);
        // Previous is enabled even on the first peptide; pressing it there beeps and keeps the
        // index.
        EXPECT_TRUE(dialog.previousButton()->isEnabled());
        // The first peptide: Previous beeps and stays.
        dialog.previousButton()->click();
        EXPECT_EQ(dialog.beeps(), 1);
        EXPECT_EQ(dialog.index(), 0);
        dialog.nextButton()->click();
        dialog.nextButton()->click();
        EXPECT_EQ(dialog.index(), 2);
        EXPECT_EQ(dialog.info().first, 26);
        // GGCK fits on a single line, which starts with its position, 26.
        EXPECT_EQ(dialog.sequenceList()->count(), 1);
        EXPECT_EQ(dialog.sequenceList()->item(0)->text(), "  26 GGCK");
        // The last peptide: Next beeps and stays.
        dialog.nextButton()->click();
        EXPECT_EQ(dialog.beeps(), 2);
        EXPECT_EQ(dialog.index(), 2);
        EXPECT_EQ(dialog.windowTitle(), "Peptide info - #3/3");
        EXPECT_EQ(dialog.isotopeList()->count(), 21);
    };
    command->trigger();
    EXPECT_EQ(opened, 1);
    work = {};
    // The Info button opens the same dialog; with `work` empty it is only counted.
    button->click();
    EXPECT_EQ(opened, 2);
    // In three-letter code the lines hold forty characters.
    letters->setChecked(true);
    peptides->selectRow(0);
    work = [](TPepInfoDlg& dialog) {
        ASSERT_GE(dialog.sequenceList()->count(), 2);
        EXPECT_EQ(dialog.sequenceList()->item(0)->text(), "   1 Trp-Val-Thr-Phe-Ile-Ser-Leu-Leu-Phe-Leu-");
    };
    button->click();
    EXPECT_EQ(opened, 3);
    work = {};
    letters->setChecked(false);
    // A double click on a row.
    const QModelIndex second = table->model()->index(1, 0);
    table->setCurrentIndex(second);
    emit table->doubleClicked(second);
    EXPECT_EQ(opened, 4);
    ASSERT_EQ(captions.size(), 4u);
    EXPECT_EQ(captions[0], "Peptide info - #1/3");
    EXPECT_EQ(captions[3], "Peptide info - #2/3");
}

TEST_F(PeptideInfoDialog, OpensOnTheSequenceWindowsSelectionOne) {
    // The cast to TSeqWindow is needed to reach the paint box. Counting
    // MKWVTFISLLFLFSSAYSRGVFRRDTHK gives 28 residues.
    auto* sequence = qobject_cast<TSeqWindow*>(openSequence("MKWVTFISLLFLFSSAYSRGVFRRDTHK"));
    ASSERT_NE(sequence, nullptr);
    SequencePaintBox* box = sequence->paintBox();
    // The timer is queued before the menu is requested, so it fires inside the popup's event loop.
    // There it finds "Peptide &info", closes the menu, then triggers the action. The menu is
    // requested at the centre of residue 3.
    auto runPopup = [&] {
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("Peptide &info")) {
                    EXPECT_TRUE(action->isEnabled());
                    menu->close();
                    action->trigger();
                    return;
                }
            ADD_FAILURE() << "no Peptide info in the popup";
            menu->close();
        });
        const QPoint at = box->residuePoint(3) + QPoint(box->layout().cellWidth / 2, box->metrics().lineHeight / 2);
        emit box->customContextMenuRequested(at);
        QApplication::processEvents();
    };
    // With nothing selected, the action opens no dialog and reports the missing selection.
    runPopup();
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(said(sink, "No peptide highlighted"));

    // Synthesises mouse events at the centre of residue n. A move carries no button but holds the
    // left one, and a release holds none.
    auto mouse = [&](QEvent::Type type, int n) {
        const QPointF at = box->residuePoint(n) + QPoint(box->layout().cellWidth / 2, box->metrics().lineHeight / 2);
        QMouseEvent event(type, at, box->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton), {});
        QApplication::sendEvent(box, &event);
    };
    // Pressing on residue 3 and releasing on 19 selects residues 3-19.
    mouse(QEvent::MouseButtonPress, 3);
    mouse(QEvent::MouseMove, 19);
    mouse(QEvent::MouseButtonRelease, 19);
    work = [](TPepInfoDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Peptide info on highlighted peptide");
        // A highlighted range is a single peptide, so Previous and Next are off, and calling
        // next() directly still beeps.
        EXPECT_FALSE(dialog.previousButton()->isEnabled());
        EXPECT_FALSE(dialog.nextButton()->isEnabled());
        EXPECT_EQ(dialog.info().first, 3);
        EXPECT_EQ(dialog.info().last, 19);
        EXPECT_EQ(dialog.info().rangeText, "Residues: 3-19");
        dialog.next();
        EXPECT_EQ(dialog.beeps(), 1);

        dialog.copyToClipboard();
        const QString copied = QApplication::clipboard()->text();
        // Seventeen of the 28 residues gives 60.7%. The copied text uses bare line feeds.
        EXPECT_TRUE(copied.startsWith("Peptide information\nSequence range: 3-19   Length: 17 ( 60.7%)\n")) << copied.toStdString();
        EXPECT_FALSE(copied.contains(QLatin1Char('\r')));

        // Screenshot mode is optional: the dialog is shown, grabbed into the given folder and
        // hidden again.
        if (const char* shots = std::getenv("KORVA_SCREENSHOTS")) {
            dialog.resize(640, 620);
            dialog.show();
            QApplication::processEvents();
            dialog.grab().save(QString::fromLocal8Bit(shots) + "/peptide_info.png");
            dialog.hide();
        }
    };
    runPopup();
    EXPECT_EQ(opened, 1);
}

TEST_F(PeptideInfoDialog, PrintsThePageAndGoesWithoutTheIsotopeTable) {
    // The record is built without a window: terminals from the mass table, 16 residues, chains
    // assigned, and a name that is read back from the PDF.
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, globalMassTable().terminals);
    SetResidues(*record, "SAMPLERSEQWENCEK");
    AssignChains(*record, false);
    record->name = "printed";
    PepInfoEnvironment environment = PepInfoEnvironment::FromProgram();
    // The printed page includes the isotopic distribution, so the program's environment must
    // supply the isotope table.
    ASSERT_TRUE(environment.isotopes.has_value());
    PeptideInfoEnvironment computed;
    // The computed environment points into `environment`, which stays alive for the whole test.
    computed.table = &environment.table;
    const PeptideRecord peptide = RangePeptide(*record, 1, 16, computed);
    {
        // The braces end this dialog's life before the bare dialog is built.
        TPepInfoDlg dialog(*record, {peptide}, 0, false, environment);
        const std::string pdf = folder.file("info.pdf");
        ASSERT_TRUE(qt::printToPdf(qt::currentPrinter(), QString::fromStdString(pdf), "peptide info", dialog.printBody(), true));
        // The PDF header is checked even when pdftotext is missing.
        EXPECT_EQ(test::readFile(pdf).substr(0, 4), "%PDF");
        if (havePoppler()) {
            const std::string text = test::commandOutput("pdftotext -layout '" + pdf + "' -");
            // Sixteen residues at ten per line print as a line at 1 and a line at 11.
            for (const std::string& expected :
                 {std::string("Peptide information"), std::string("Sequence: printed"),
                  std::string("Sequence range: 1-16   Length: 16 (100.0%)"), dialog.info().compositionText,
                  std::string("1 SAMPLERSEQ"), std::string("11 WENCEK"), dialog.info().monoText.substr(2),
                  std::string("Isotopic distribution:"), std::string("Relative(%)")})
                EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
        }
    }
    // Without the isotope table, the dialog shows an empty isotope list, records the NoTable
    // state, and leaves the mass and abundance table out of its text.
    environment.isotopes.reset();
    TPepInfoDlg bare(*record, {peptide}, 0, false, environment);
    EXPECT_EQ(bare.isotopeList()->count(), 0);
    EXPECT_EQ(bare.info().isotopeState, PeptideIsotopeState::NoTable);
    EXPECT_EQ(PeptideInformationText(bare.info()).find("Mass\tAbundance"), std::string::npos);
    // The dialog is sized, shown and given a round of events so the isotope picture is laid out
    // before it is grabbed.
    bare.resize(600, 600);
    bare.show();
    QApplication::processEvents();
    EXPECT_FALSE(bare.isotopePicture()->grab().isNull());
    if (const char* shots = std::getenv("KORVA_SCREENSHOTS"))
        bare.grab().save(QString::fromLocal8Bit(shots) + "/peptide_info_no_table.png");
}

}  // namespace
}  // namespace korva
