// The ladder window (from a selection with and without modifications, charge, decimals, mass type, parent
// termini, copy, print) and the N-glycosylation window opened from a peptide window (sequon peptides, the chosen
// one, toggles, the copy panel's runs, print).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/mass_table.h"
#include "core/modification_apply.h"
#include "core/pending_sequence.h"
#include "core/settings.h"
#include "core/ui/window_factory.h"
#include "digest/ladder.h"
#include "digest/peptide_view.h"
#include "digest/ui/digest_commands.h"
#include "digest/ui/glycosylation_window.h"
#include "digest/ui/ladder_window.h"
#include "digest/ui/peptide_table_model.h"
#include "digest/ui/peptide_table_window.h"
#include "platform/message_sink.h"
#include "platform/qt/notifications.h"
#include "shell/ui/main_window.h"
#include "shell/ui/sequence_paint_box.h"
#include "shell/ui/sequence_window.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// With KORVA_SCREENSHOTS naming a folder, the windows are saved there as pictures to look at.
void screenshot(QWidget* window, const char* name) {
    const char* folder = std::getenv("KORVA_SCREENSHOTS");
    if (!folder) return;
    window->show();
    QApplication::processEvents();
    window->grab().save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
}

bool havePoppler() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

std::unique_ptr<SequenceRecord> sequence(std::string_view residues) {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, globalMassTable().terminals);
    SetResidues(*record, residues);
    return record;
}

class LadderWindow : public ::testing::Test {
protected:
    void SetUp() override { test::guiApplication(); }
    RecordingSink sink;
    ScopedMessageSink scoped{sink};
    test::ScratchFolder folder;
};

TEST_F(LadderWindow, SelectionModificationsChargeDecimalsAndTermini) {
    auto record = sequence("MKPEPTIDEMKAAGG");
    GroupSlot oxygen;
    SetGroupFormula(oxygen, globalMassTable().elements, "Oxidation", "O1");
    oxygen.position = 10;
    AddModification(*record, oxygen);
    std::unique_ptr<TLadderSeqForm> form;
    {
        ScopedParentSequence parent(record.get());
        form = std::make_unique<TLadderSeqForm>(3, 11);
    }
    EXPECT_EQ(form->windowTitle(), "Ladder sequence");
    EXPECT_EQ(form->peptideEdit()->text(), "PEPTIDEMK");
    EXPECT_FALSE(form->peptideEdit()->isEnabled());
    ASSERT_EQ(form->input().modifications.size(), 1u);
    EXPECT_EQ(form->input().modifications[0].position, 8);
    EXPECT_EQ(form->massTypeButton()->text(), "Av.");   // as the shipped settings say
    EXPECT_EQ(form->chargeButton()->text(), "M");
    EXPECT_EQ(form->decimalsButton()->text(), ".4");
    EXPECT_EQ(form->list()->item(0)->text(), "Masses shown are Average uncharged");
    EXPECT_EQ(form->list()->count(), 3 + 9 + 2 + 9);

    // The next selection is taken afresh: no modification, the edit line comes back.
    form->handleNotice(qt::SelectionNotice{3, 9}.encode());
    EXPECT_EQ(form->peptideEdit()->text(), "PEPTIDE");
    EXPECT_TRUE(form->peptideEdit()->isEnabled());

    form->toggleMassType();
    EXPECT_EQ(form->massTypeButton()->text(), "Mo.");
    EXPECT_EQ(form->massPanel()->text(), "799.3600 Da");
    const char* captions[] = {"MH+", "MH++", "M-H", "M"};
    for (const char* caption : captions) {
        form->chargeButton()->click();
        EXPECT_EQ(form->chargeButton()->text(), caption);
    }
    form->setCharge(1);
    EXPECT_EQ(form->list()->item(0)->text(), "Masses shown are Monoiso. singly (+1) charged");
    form->decimalsButton()->click();
    EXPECT_EQ(form->decimalsButton()->text(), ".2");
    EXPECT_EQ(form->list()->item(3)->text(), " 1   800.3678 Da.  1-  7 PEPTIDE");

    TSetPepParam setup("parent", false, true);
    EXPECT_EQ(setup.windowTitle(), "Set peptide parameters");
    EXPECT_TRUE(setup.parentC());
    form->setParentTermini(false, true);
    form->setCharge(0);
    EXPECT_EQ(form->list()->item(3)->text(), " 1   799.3600 Da.  1-  7 PEPTIDE");   // the record's free acid

    screenshot(form.get(), "ladder");
    form->copyToClipboard();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("Ladder sequencing on peptide:\nPEPTIDE\n\nMasses shown are Monoiso. uncharged\n"));
    EXPECT_FALSE(copied.contains('\r'));

    const QString pdf = QString::fromStdString(folder.file("ladder.pdf"));
    ASSERT_TRUE(form->printToPdf(pdf));
    if (!havePoppler()) GTEST_SKIP() << "pdftotext is missing";
    const std::string text = test::commandOutput("pdftotext -layout '" + pdf.toStdString() + "' -");
    EXPECT_NE(text.find("Ladder sequencing on peptide:"), std::string::npos);
    EXPECT_NE(text.find("799.360 Da [Mo.]"), std::string::npos) << text;
    EXPECT_NE(text.find("C-terminal ladder:"), std::string::npos);
    EXPECT_NE(text.find("799.3600 Da."), std::string::npos);   // the columns are spread by the reader
}

class GlycosylationWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        launchFolder_ = std::filesystem::current_path();
        for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
        window = std::make_unique<MainWindow>(folder.file("korva3"), std::vector<std::string>{});
        window->show();
        RegisterDigestCommands();
    }
    void TearDown() override {
        window.reset();
        windowFactory().remove(WindowKind::Peptides);
        windowFactory().remove(WindowKind::Ladder);
        windowFactory().remove(WindowKind::Glycosylation);
        std::filesystem::current_path(launchFolder_);
    }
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
    RecordingSink sink;
    ScopedMessageSink scoped{sink};
    test::ScratchFolder folder;
    std::unique_ptr<MainWindow> window;

private:
    std::filesystem::path launchFolder_;
};

TEST_F(GlycosylationWindow, OpensFromThePeptideWindowWithTheSequonPeptides) {
    // Lys-C: AGNGSK, LLK, WNCTEK, PAGK, DNPSYK (N-P-S is a sequon too, by the marks' rule).
    window->openFile(folder.write("glyco.fasta", ">glyco\nAGNGSKLLKWNCTEKPAGKDNPSYK\n"), true);
    QApplication::processEvents();
    tBaseSeq* protein = window->activeSequenceWindow();
    ASSERT_NE(protein, nullptr);
    TPeptideForm* peptides = digest(protein);
    ASSERT_NE(peptides, nullptr);
    int wnctek = -1;
    for (int row = 0; row < peptides->model()->peptideRows(); ++row)
        if (peptides->model()->peptideAt(row).start == 10) wnctek = row;
    ASSERT_GE(wnctek, 0);
    peptides->selectRow(wnctek);
    QAction* command = peptides->command(QStringLiteral("N-glycosylation"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    QApplication::processEvents();
    auto* glyco = qobject_cast<TN_glycForm*>(peptides->child(kPeptideGlycosylationSlot));
    ASSERT_NE(glyco, nullptr);
    EXPECT_EQ(glyco->windowTitle(), "Complex N-glycosylation");
    EXPECT_EQ(peptides->record().markCount, 3);
    ASSERT_EQ(glyco->listed().size(), 3u);
    EXPECT_EQ(glyco->listed()[0].peptide, "AGNGSK");
    EXPECT_EQ(glyco->peptideList()->currentItem()->text(), "WNCTEK");
    const double mass = peptides->model()->peptideAt(wnctek).mass[kAverageMass];
    EXPECT_EQ(glyco->list()->item(0)->text().toStdString(), GlycoformHeading(mass, kAverageMass));
    EXPECT_EQ(glyco->list()->item(0)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(glyco->list()->item(2)->text(), "Complex type glycosylation");
    EXPECT_EQ(glyco->list()->item(2)->foreground().color(), QColor(Qt::blue));

    glyco->massTypeButton()->click();
    EXPECT_EQ(glyco->massTypeButton()->text(), "Mo.");
    glyco->fucoseBox()->setChecked(true);
    glyco->bisectingBox()->setChecked(true);
    EXPECT_TRUE(glyco->list()->item(3)->text().contains(" + fucose ") && glyco->list()->item(3)->text().contains(" + bisecting "));
    glyco->toggleFamily();
    EXPECT_EQ(glyco->list()->item(2)->text(), "High mannose type glycosylation");

    screenshot(glyco, "glycosylation_high_mannose");
    glyco->copyToClipboard();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Peptide: WNCTEK\nPeptide mass: "));

    // The copy panel: four runs for every listed peptide.
    glyco->copyButton()->setChecked(true);
    EXPECT_TRUE(glyco->copyPanel()->isVisibleTo(glyco));
    screenshot(glyco, "glycosylation_copy_panel");
    glyco->panelVariants()->setChecked(true);
    glyco->panelAll()->setChecked(true);
    glyco->panelHighMannose()->setChecked(true);
    glyco->copyGlycoforms();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_EQ(copied.count("Complex type glycosylation"), 12);
    EXPECT_EQ(copied.count("Hybrid type glycosylation"), 12);
    EXPECT_TRUE(copied.contains("  Peptide: DNPSYK    Mass: "));
    EXPECT_FALSE(copied.contains('\r'));
    EXPECT_FALSE(glyco->copyPanel()->isVisibleTo(glyco));

    const QString pdf = QString::fromStdString(folder.file("glyco.pdf"));
    ASSERT_TRUE(glyco->printToPdf(pdf));
    if (!havePoppler()) GTEST_SKIP() << "pdftotext is missing";
    const std::string text = test::commandOutput("pdftotext -layout '" + pdf.toStdString() + "' -");
    EXPECT_NE(text.find("Peptide: WNCTEK"), std::string::npos) << text;
    EXPECT_NE(text.find("High mannose type glycosylation"), std::string::npos);
}

void mouse(SequencePaintBox* box, QEvent::Type type, int n) {
    const QPointF at = box->residuePoint(n) + QPoint(box->layout().cellWidth / 2, box->metrics().lineHeight / 2);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, box->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(box, &event);
}

TEST_F(GlycosylationWindow, LadderOpensFromTheSequenceWindowOnItsSelectionAndIsReused) {
    window->openFile(folder.write("ladder.fasta", ">ladder\nPEPTIDEKAAGGSSLLRR\n"), true);
    QApplication::processEvents();
    auto* protein = dynamic_cast<TSeqWindow*>(window->activeSequenceWindow());
    ASSERT_NE(protein, nullptr);
    SequencePaintBox* box = protein->paintBox();
    mouse(box, QEvent::MouseButtonPress, 2);
    mouse(box, QEvent::MouseMove, 4);
    mouse(box, QEvent::MouseButtonRelease, 4);
    QAction* command = nullptr;
    for (QAction* action : protein->findChildren<QAction*>())
        if (action->text() == "&Ladder sequence") command = action;
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    QApplication::processEvents();
    auto* ladder = qobject_cast<TLadderSeqForm*>(protein->child(SequenceWindowSlot(WindowKind::Ladder)));
    ASSERT_NE(ladder, nullptr);
    EXPECT_EQ(ladder->peptideEdit()->text(), "EPT");

    // Used again, the open window takes the selection afresh.
    ladder->setPeptide("GG");
    command->trigger();
    QApplication::processEvents();
    EXPECT_EQ(protein->child(SequenceWindowSlot(WindowKind::Ladder)), ladder);
    EXPECT_EQ(ladder->peptideEdit()->text(), "EPT");
    mouse(box, QEvent::MouseButtonPress, 9);
    mouse(box, QEvent::MouseMove, 12);
    mouse(box, QEvent::MouseButtonRelease, 12);
    EXPECT_EQ(ladder->peptideEdit()->text(), "AAGG");
}

}  // namespace
}  // namespace korva
