// The MS/MS fragmentation window over its session: opened from a sequence selection (directly and through the
// window factory), typed peptides, charges and mass type, the setup dialog's defaults, the modification
// messages, copy, copy special, print to PDF, and the spectrum window with a measured MGF spectrum.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QClipboard>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/pending_sequence.h"
#include "core/settings.h"
#include "core/ui/window_factory.h"
#include "ms/ui/chk_box_dialog.h"
#include "ms/ui/fragment_form.h"
#include "ms/ui/fragment_table_model.h"
#include "ms/ui/msms_graph.h"
#include "ms/ui/msms_setup_dialog.h"
#include "ms/ui/print_msms_dialog.h"
#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/qt/print_dialogs.h"
#include "platform/qt/print_service.h"
#include "platform/qt/user_dialogs.h"
#include "shell/composition_editor.h"
#include "shell/ui/composition_dialog.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

class FragmentForm : public ::testing::Test {
protected:
    void SetUp() override { test::guiApplication(); }
    void TearDown() override { qt::setDialogHookForTesting(nullptr); }
    RecordingSink sink;
    ScopedMessageSink scoped{sink};
};

std::unique_ptr<SequenceRecord> sequence(std::string_view residues) {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, globalMassTable().terminals);
    SetResidues(*record, residues);
    return record;
}

TEST_F(FragmentForm, OpensOnASelectionAndFollowsTheNextOne) {
    auto record = sequence("MKWVTFISLLFLFSSAYSRGVFRR");
    std::unique_ptr<Tms_fragmentForm> form;
    {
        ScopedParentSequence parent(record.get());
        form = std::make_unique<Tms_fragmentForm>(2, 9);
    }
    EXPECT_EQ(form->peptideField()->text(), "KWVTFISL");
    EXPECT_TRUE(form->windowTitle().startsWith("MS/MS fragmentation - C"));
    form->handleNotice({qt::Notification::SelectionChanged, 19, 24, {}});
    EXPECT_EQ(form->peptideField()->text(), "RGVFRR");
    EXPECT_EQ(form->tableModel()->rowCount(), 6 + 1 + 1);   // residues, immonium heading, one immonium line

    // Through the factory, as a sequence window opens it: the whole sequence.
    windowFactory().add(WindowKind::Fragments, MakeFragmentWindow);
    ScopedParentSequence parent(record.get());
    std::unique_ptr<qt::ChildWindow> made(windowFactory().make(WindowKind::Fragments, nullptr));
    auto* opened = dynamic_cast<Tms_fragmentForm*>(made.get());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->peptideField()->text().size(), 24);
}

// A peptide window opens the window on the whole protein and then hands over its peptide: the field must follow
// even while it has the focus (a new window gives it the focus), and keeps what is typed while it stands for the
// peptide shown.
TEST_F(FragmentForm, PeptideFieldHoldsThePeptideTheTableShowsEvenWithTheFocus) {
    auto record = sequence("MKWVTFISLLFLFSSAYSRGVFRR");
    std::unique_ptr<Tms_fragmentForm> form;
    {
        ScopedParentSequence parent(record.get());
        form = std::make_unique<Tms_fragmentForm>(1, 24);
    }
    form->show();
    form->activateWindow();
    form->peptideField()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(form->peptideField()->hasFocus());
    form->handleNotice({qt::Notification::SelectionChanged, 19, 24, {}});
    EXPECT_EQ(form->peptideField()->text(), "RGVFRR");
    EXPECT_EQ(form->session().peptide(), "RGVFRR");

    // Typing: the field keeps blanks and the letters typed; the session the residues.
    form->peptideField()->setText("RG VFR");
    form->setPeptideText("RG VFR");
    EXPECT_EQ(form->peptideField()->text(), "RG VFR");
    EXPECT_EQ(form->session().peptide(), "RGVFR");
}

// Redrawing the table asks the view for no span of a single cell, which it would answer with a warning each
// time (hundreds in one session).
TEST_F(FragmentForm, RedrawingTheTableGivesNoQtWarnings) {
    auto record = sequence("MKWVTFISLLFLFSSAYSRGVFRR");
    std::unique_ptr<Tms_fragmentForm> form;
    {
        ScopedParentSequence parent(record.get());
        form = std::make_unique<Tms_fragmentForm>(1, 24);
    }
    // Shown before listening: the offscreen platform has a warning of its own for a first window.
    form->show();
    QApplication::processEvents();
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg) warnings << text;
    });
    form->handleNotice({qt::Notification::SelectionChanged, 2, 9, {}});
    form->setMultiCharge(true, 3);
    form->setPeptideText("GKW");
    QApplication::processEvents();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FragmentForm, TypedPeptideChargesAndMassType) {
    Tms_fragmentForm form;
    form.setPeptideText("GK");
    FragmentTableModel* model = form.tableModel();
    form.setMonoisotopic(true);
    form.setFourDecimals(false);
    EXPECT_EQ(model->data(model->index(0, 1), Qt::DisplayRole).toString(), "58.029");   // b1
    EXPECT_EQ(model->headerData(model->residueColumn() + 2, Qt::Horizontal, Qt::DisplayRole).toString(), "y\"");
    EXPECT_EQ(model->data(model->index(1, model->residueColumn() + 2), Qt::DisplayRole).toString(), "147.113");
    EXPECT_EQ(model->data(model->index(1, 1), Qt::DisplayRole).toString(), "-");
    form.setFourDecimals(true);
    EXPECT_EQ(model->data(model->index(0, 1), Qt::DisplayRole).toString(), "58.0293");

    // y cycles 2 -> 0 protons from its column title.
    form.cycleProtonsOfColumn(model->residueColumn() + 2);
    EXPECT_EQ(model->headerData(model->residueColumn() + 2, Qt::Horizontal, Qt::DisplayRole).toString(), "y");
    EXPECT_EQ(model->data(model->index(1, model->residueColumn() + 2), Qt::DisplayRole).toString(), "145.0988");

    const int rows = model->rowCount();
    form.setMultiCharge(true, 3);
    EXPECT_EQ(model->rowCount(), rows + 2 * (2 + 1));
    EXPECT_TRUE(model->isTextRow(2));
    const QString mono = form.massPanel()->text();
    form.setMonoisotopic(false);
    EXPECT_NE(form.massPanel()->text(), mono);
    form.cycleMassPanel();
    EXPECT_TRUE(form.massPanel()->text().startsWith(" M2H+"));
}

TEST_F(FragmentForm, SetupDefaultsRestoreTheCorrectedIonTypes) {
    test::ScratchFolder folder;
    const std::string ini = folder.write("KORVA.INI", "[MSMS]\r\nMSDSPMODE=511\r\n3=c,18,-O1+N1H2,0\r\n");
    const ElementTable& elements = globalMassTable().elements;
    IniFile file;
    file.load(ini);
    TmsmsSetupDlg dialog(ReadIonTable(file, elements), elements, false, ini);
    EXPECT_EQ(dialog.grid(true)->item(2, 4)->text(), "-O1+N1H2");
    dialog.restoreDefaults();
    dialog.accept();
    EXPECT_EQ(dialog.ions()[2].protons, 0);   // c
    EXPECT_EQ(dialog.ions()[8].protons, 2);   // z
    file.load(ini);
    EXPECT_EQ(file.readString("MSMS", "3", ""), "c,0,-O1+N1H2,0");
    EXPECT_EQ(file.readString("MSMS", "MSDSPMODE", ""), "511");

    // A formula that cannot be read keeps the dialog open.
    dialog.grid(false)->item(1, 4)->setText("H2O");
    dialog.accept();
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, MessageKind::Error);
}

TEST_F(FragmentForm, ModificationMessages) {
    Tms_fragmentForm form;
    form.setPeptideText(QString(22, QLatin1Char('S')));
    GroupSlot phospho;
    SetGroupFormula(phospho, globalMassTable().elements, "Phospho", "H1O3P1");
    for (int position = 1; position <= 20; ++position) form.session().addModification(position, phospho);
    form.modifyTableRow(20);   // the 21st
    form.modifyTableRow(25);   // the immonium lines
    ASSERT_EQ(sink.entries.size(), 2u);
    EXPECT_EQ(sink.entries[0].text, kTooManyModificationsMessage);
    EXPECT_EQ(sink.entries[1].text, kModifyOnResidueRowMessage);
}

TEST_F(FragmentForm, CopyCopySpecialAndPrint) {
    Tms_fragmentForm form;
    form.setPeptideText("SAMPLER");
    form.copyToClipboard();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("MS/MS fragmentation of peptide:\nSAMPLER\n\n")) << copied.toStdString();
    EXPECT_FALSE(copied.contains('\r'));
    ASSERT_FALSE(sink.entries.empty());
    EXPECT_EQ(sink.entries.back().text, "MS/MS table copied to clipboard.");
    EXPECT_TRUE(sink.entries.back().transient);
    form.copySpecial('B');
    EXPECT_EQ(QApplication::clipboard()->text().simplified().split(' ').size(), 6);   // b1..b6
    EXPECT_EQ(sink.entries.back().text, "MS/MS line(s) copied to clipboard");

    test::ScratchFolder folder;
    const QString pdf = QString::fromStdString(folder.file("fragments.pdf"));
    ASSERT_TRUE(form.printToPdf(pdf, {true, true, true, true}));
    EXPECT_EQ(test::readFile(pdf.toStdString()).substr(0, 5), "%PDF-");
    if (const char* shots = std::getenv("KORVA_SCREENSHOTS"))
        std::filesystem::copy_file(pdf.toStdString(), std::string(shots) + "/msms_table.pdf",
                                   std::filesystem::copy_options::overwrite_existing);
}

TEST_F(FragmentForm, GraphShowsAMeasuredSpectrumWithItsMatchedIons) {
    Tms_fragmentForm form;
    form.setPeptideText("SAMPLER");
    form.setMonoisotopic(true);
    const FragmentIons& f = form.session().fragments();
    test::ScratchFolder folder;
    const std::string mgf = folder.write(
        "spectrum.mgf", "BEGIN IONS\nTITLE=sampler\nPEPMASS=803.4\nCHARGE=1+\n" + formatFixed(f.mz(2, 3, 1) + 0.01, 4) +
                            " 120\n" + formatFixed(f.mz(8, 4, 1) - 0.02, 4) + " 400\n333.3 50\nEND IONS\n");
    qt::setDialogHookForTesting([&](const qt::DialogRequest&) {
        qt::DialogAnswer answer;
        answer.path = QString::fromStdString(mgf);
        return std::optional<qt::DialogAnswer>(answer);
    });
    TmsmsGraph* graph = form.openGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->chart()->seriesCount(), 5);
    graph->openPeakList();
    ASSERT_EQ(graph->measuredPeaks().size(), 3u);
    EXPECT_EQ(graph->measuredPeaks()[0].label, "b3");
    EXPECT_EQ(graph->measuredPeaks()[1].label, "y4");
    EXPECT_EQ(graph->measuredPeaks()[2].label, "");
    EXPECT_DOUBLE_EQ(graph->measuredPeaks()[1].intensity, 10000);
    EXPECT_EQ(graph->peakFilePanel()->text(), "spectrum.mgf");
    EXPECT_EQ(graph->chart()->seriesCount(), 6);

    const QString png = QString::fromStdString(folder.file("graph.png"));
    const QString svg = QString::fromStdString(folder.file("graph.svg"));
    EXPECT_TRUE(graph->savePicture(png));
    EXPECT_TRUE(graph->savePicture(svg));
    EXPECT_EQ(test::readFile(png.toStdString()).substr(1, 3), "PNG");
    EXPECT_NE(test::readFile(svg.toStdString()).find("<svg"), std::string::npos);

    EXPECT_TRUE(graph->printToPdf(QString::fromStdString(folder.file("graph.pdf"))));
    EXPECT_EQ(test::readFile(folder.file("graph.pdf")).substr(0, 5), "%PDF-");
    if (const char* shots = std::getenv("KORVA_SCREENSHOTS"))
        std::filesystem::copy_file(folder.file("graph.pdf"), std::string(shots) + "/msms_graph.pdf",
                                   std::filesystem::copy_options::overwrite_existing);

    // Zoomed in, only labels of peaks inside the range stay, and they move with the axis.
    graph->resize(800, 500);
    graph->chart()->zoomTo(f.mz(8, 4, 1) - 50, f.mz(8, 4, 1) + 50);
    ASSERT_EQ(graph->chart()->visibleLabels().size(), 1u);
    EXPECT_EQ(graph->chart()->visibleLabels()[0]->text(), "y4");
    graph->chart()->resetZoom();
    EXPECT_EQ(graph->chart()->visibleLabels().size(), 2u);

    form.setPeptideText(QString(201, QLatin1Char('A')));
    EXPECT_EQ(form.openGraph(), nullptr);
    EXPECT_EQ(sink.entries.back().text, "Peptide too long\r> 200");
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

TEST_F(FragmentForm, GraphLabelsOfALongPeptideNeverCoverEachOther) {
    // a13/z13 and z11/z12 fall within a few m/z of each other on a 15-residue peptide and were drawn as one smudge.
    Tms_fragmentForm form;
    form.setPeptideText("LVNEVTEFAKTCVADK");
    TmsmsGraph* graph = form.openGraph();
    ASSERT_NE(graph, nullptr);
    graph->resize(900, 500);
    graph->show();
    QApplication::processEvents();
    const auto labels = graph->chart()->visibleLabels();
    ASSERT_GT(labels.size(), 10u);
    for (std::size_t i = 0; i < labels.size(); ++i)
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(labels[i]->sceneBoundingRect().intersects(labels[j]->sceneBoundingRect()))
                << labels[i]->text().toStdString() << " / " << labels[j]->text().toStdString();
    if (const char* shots = std::getenv("KORVA_SCREENSHOTS"))
        graph->savePicture(QString::fromUtf8(shots) + "/msms_graph_labels.png");
}

TEST_F(FragmentForm, PrintGoesThroughTheSharedPrintingOptionsWithItsOwnOrientation) {
    Tms_fragmentForm form;
    form.setPeptideText("PEPTIDEK");
    QPrinter& printer = qt::currentPrinter();
    printer.setPageOrientation(QPageLayout::Portrait);
    std::vector<std::string> asked;
    qt::setModalRunnerForTesting([&](QDialog& dialog) {
        if (auto* choices = dynamic_cast<TPrintMsMsDlg*>(&dialog)) {
            asked.push_back("parts");
            choices->internalBox()->setChecked(true);
            choices->landscapeButton()->setChecked(true);
            EXPECT_TRUE(choices->parts().internal);
            return int(QDialog::Accepted);
        }
        if (dynamic_cast<qt::TPrintOptDlg*>(&dialog)) {
            asked.push_back("options");
            EXPECT_EQ(qt::currentPrinter().pageLayout().orientation(), QPageLayout::Landscape);
            return qt::kPrintPreviewResult;
        }
        if (dynamic_cast<QPrintPreviewDialog*>(&dialog)) asked.push_back("preview");
        return int(QDialog::Rejected);
    });
    form.print();
    qt::setModalRunnerForTesting(nullptr);
    EXPECT_EQ(asked, (std::vector<std::string>{"parts", "options", "preview"}));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
}

// "&Formula" opens the composition editor the program hands in; its answer replaces the row's formula.
TEST_F(FragmentForm, SetupFormulaGoesThroughTheCompositionEditor) {
    test::ScratchFolder folder;
    const std::string ini = folder.write("KORVA.INI", "");
    const ElementTable& elements = globalMassTable().elements;
    SetIonCompositionEditor([](QWidget* parent, const ElementTable& table, const std::string& formula) -> std::optional<std::string> {
        TedComposDlg dialog(table, formula, parent);
        if (qt::runModal(dialog) != QDialog::Accepted) return std::nullopt;
        return dialog.formula();
    });
    std::string presetSeen;
    qt::setModalRunnerForTesting([&](QDialog& dialog) {
        auto& editor = dynamic_cast<TedComposDlg&>(dialog);
        presetSeen = editor.formula();
        const CompositionEditor labels(elements);
        for (int slot : labels.elementSlots())
            if (labels.label(slot).starts_with("Hydrogen")) editor.counter(slot)->setValue(editor.counter(slot)->value() + 1);
        return int(QDialog::Accepted);
    });
    TmsmsSetupDlg dialog(DefaultIonTable(elements), elements, false, ini);
    dialog.grid(true)->setCurrentCell(2, 4);   // the c row
    const std::string before = dialog.grid(true)->item(2, 4)->text().toStdString();
    dialog.editFormula();
    qt::setModalRunnerForTesting(nullptr);
    SetIonCompositionEditor(nullptr);
    EXPECT_FALSE(presetSeen.empty());   // the editor started from the row's formula (in its own order)
    EXPECT_NE(dialog.grid(true)->item(2, 4)->text().toStdString(), before);
    dialog.accept();
    EXPECT_NEAR(dialog.ions()[2].deltaMass[kMonoMass] - DefaultIonTable(elements)[2].deltaMass[kMonoMass], 1.007825, 1e-5);
}

TEST_F(FragmentForm, SettingsChangedTakesTheIonTypesAndLossesOfTheSettingsFile) {
    test::ScratchFolder folder;
    const std::string ini = folder.write("KORVA.INI", "");
    const std::string saved = globalSettings().settingsFile;
    globalSettings().settingsFile = ini;
    Tms_fragmentForm form;
    form.setPeptideText("GK");
    EXPECT_EQ(form.session().ions()[2].protons, 0);
    folder.write("KORVA.INI", "[MSMS]\r\n3=c,18,-O1+N1H2,0\r\nNEUTRAL=97.9769\r\n");
    EXPECT_TRUE(form.handleNotice({qt::Notification::SettingsChanged, 0, 0, {}}));
    globalSettings().settingsFile = saved;
    EXPECT_EQ(form.session().ions()[2].protons, 2);
    auto* recent = form.findChild<QComboBox*>("recentLosses");
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->count(), 1);
    EXPECT_EQ(recent->itemText(0), "97.9769");
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

TEST_F(FragmentForm, ModificationChooserSwitchesModificationsAndFreesThePeptideField) {
    Tms_fragmentForm form;
    form.setPeptideText("PEMSK");
    GroupSlot oxidation;
    SetGroupFormula(oxidation, globalMassTable().elements, "Oxidation", "O1");
    ASSERT_TRUE(form.session().addModification(3, oxidation));
    form.setMonoisotopic(true);
    const double modified = form.session().fragments().peptideMass;
    EXPECT_FALSE(form.peptideField()->isEnabled());
    EXPECT_EQ(form.statusLabel()->text(), "Modified: M3 Oxidation");
    qt::setModalRunnerForTesting([](QDialog& dialog) {
        auto& chooser = dynamic_cast<TChkBoxDlg&>(dialog);
        EXPECT_EQ(chooser.list()->item(0)->text(), "  3  Oxidation   15.99 Da. [M]");
        chooser.setAll(false);
        return int(QDialog::Accepted);
    });
    form.editModifications();
    qt::setModalRunnerForTesting(nullptr);
    EXPECT_NEAR(modified - form.session().fragments().peptideMass, 15.9949, 1e-4);
    EXPECT_TRUE(form.peptideField()->isEnabled());
    EXPECT_EQ(form.statusLabel()->text(), "");
}

}  // namespace
}  // namespace korva
