// DigestAlyzer and the what-if dialog opened from peptide windows: three digests of two sequences through every
// axis and colouring, labels, the Control page and "Update", a click, the sorted copies, the tables, a defect
// file with its cancel, printing to PDF, and a peptide window closed while the dialog is open; what-if with the
// starting modification, a typed deamidation, "Select mod.", the calculator hook, the copies and printing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/ui/formula_editor_hook.h"
#include "core/ui/window_factory.h"
#include "digest/ui/digest_alyzer_window.h"
#include "digest/ui/digest_commands.h"
#include "digest/ui/peptide_table_window.h"
#include "digest/ui/whatif_dialog.h"
#include "platform/message_sink.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/main_window.h"
#include "shell/ui/sequence_window.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// Runs a full main window over a scratch copy of the test data with the digest commands
// registered. The helpers open sequences and digest them into peptide windows.
class DigestComparisonWindows : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        // Restored in TearDown so a changed working directory does not leak into later tests.
        launchFolder_ = std::filesystem::current_path();
        for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
        window = std::make_unique<MainWindow>(folder.file("korva3"), std::vector<std::string>{});
        window->show();
        RegisterDigestCommands();
    }
    void TearDown() override {
        // Both hooks are cleared before the window goes, so lambdas that capture a test's locals
        // are not reached afterwards.
        qt::setModalRunnerForTesting({});
        SetFormulaEditor({});
        window.reset();
        windowFactory().remove(WindowKind::Peptides);
        std::filesystem::current_path(launchFolder_);
    }
    // Writes a one-record FASTA file and opens it as a new window. Returns the active sequence
    // window, which is null if the open failed.
    tBaseSeq* open(const std::string& name, const std::string& residues) {
        window->openFile(folder.write(name + ".fasta", ">" + name + "\n" + residues + "\n"), true);
        QApplication::processEvents();
        return window->activeSequenceWindow();
    }
    // Digests the sequence into a peptide window at the given child slot. The factory moves the
    // peptides out of the digest result before moving the result itself into the window.
    TPeptideForm* digest(tBaseSeq* sequence, int slot, const std::string& enzyme, const std::string& rule) {
        DigestRequest request;
        request.enzymeName = enzyme;
        request.specificity = rule;
        qt::ChildWindow* made = sequence->openChild(slot, [&]() -> qt::ChildWindow* {
            RecordDigest result = DigestForWindow(sequence->record(), request, GlobalDigestEnvironment());
            PeptideList peptides = std::move(result.peptides);
            return new TPeptideForm(std::move(peptides), request, std::move(result), slot);
        });
        return qobject_cast<TPeptideForm*>(made);
    }
    // Two sequences sharing a stretch, three digests: the first sequence by Lys-C and by trypsin, the second by
    // Lys-C.
    std::vector<TPeptideForm*> threeDigests() {
        // Lys-C cuts the first sequence into MK, WVTFISLLFLFSSAYSRGVFRRDTHK, SEIAHRFK and
        // DLGEEHFK. Trypsin splits it further into MK, WVTFISLLFLFSSAYSR, GVFR, R, DTHK, SEIAHR,
        // FK and DLGEEHFK. The second sequence gives GLVLIAFSQYLQQCPFDEHVK and DLGEEHFK.
        tBaseSeq* first = open("first", "MKWVTFISLLFLFSSAYSRGVFRRDTHKSEIAHRFKDLGEEHFK");
        tBaseSeq* second = open("second", "GLVLIAFSQYLQQCPFDEHVKDLGEEHFK");
        // Slots 1 and 2 keep the two digests of the first sequence apart.
        return {digest(first, 1, "Lys-C", "/K"), digest(first, 2, "Trypsin", "/K/R-\\P"), digest(second, 1, "Lys-C", "/K")};
    }
    // Output files go to the scratch folder.
    std::string pdf(const char* name) const { return folder.file(name); }
    // With KORVA_SCREENSHOTS set (a folder), a printed file kept there for a person to look at.
    static void keep(const std::string& path) {
        // Overwrites any earlier copy with the same name.
        if (const char* shots = std::getenv("KORVA_SCREENSHOTS"))
            std::filesystem::copy_file(path, std::filesystem::path(shots) / std::filesystem::path(path).filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    // With KORVA_SCREENSHOTS set (a folder), the window as drawn, for a person to look at.
    static void shoot(QWidget& widget, const char* name) {
        if (const char* shots = std::getenv("KORVA_SCREENSHOTS")) {
            QApplication::processEvents();
            widget.grab().save(QString::fromUtf8(shots) + QLatin1Char('/') + QString::fromLatin1(name));
        }
    }

    RecordingSink sink;
    ScopedMessageSink scoped{sink};
    test::ScratchFolder folder;
    std::unique_ptr<MainWindow> window;

private:
    std::filesystem::path launchFolder_;
};

TEST_F(DigestComparisonWindows, DigestAlyzerOpensFromThePeptideWindowOnEveryOpenDigest) {
    const std::vector<TPeptideForm*> forms = threeDigests();
    for (TPeptideForm* form : forms) ASSERT_NE(form, nullptr);
    QAction* command = forms[0]->command(QStringLiteral("DigestAlyzer"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    int names = 0;
    QString caption;
    // DigestAlyzer runs through the modal runner, which records its caption and name count and
    // accepts. Any other dialog is rejected.
    qt::setModalRunnerForTesting([&](QDialog& dialog) {
        auto* alyzer = qobject_cast<TDgAlyzeForm*>(&dialog);
        if (!alyzer) return int(QDialog::Rejected);
        caption = alyzer->windowTitle();
        names = alyzer->namesList()->count();
        return int(QDialog::Accepted);
    });
    command->trigger();
    EXPECT_EQ(caption, QStringLiteral("DigestAlyzer"));
    // One name per open peptide window, across both sequences.
    EXPECT_EQ(names, 3);
}

TEST_F(DigestComparisonWindows, ScatterAxesColouringLabelsControlAndClick) {
    threeDigests();
    // OpenDigests gathers the three peptide windows opened above.
    TDgAlyzeForm form(TDgAlyzeForm::OpenDigests());
    form.show();
    ASSERT_EQ(form.digests().size(), 3u);
    EXPECT_EQ(form.digests()[1].enzymeName, "Trypsin");
    // Digests are lettered in order, so the third one, the second sequence's Lys-C digest, is C.
    EXPECT_EQ(form.namesList()->item(2)->text(), QStringLiteral("C second"));
    EXPECT_EQ(form.namesList()->item(0)->foreground().color(), QColor(0, 0, 255));
    size_t peptides = 0;
    for (const ComparedDigest& d : form.digests()) peptides += d.peptides.size();

    // Each axis pairing redraws at once with a point per peptide.
    for (int x = 0; x < kAxisQuantities; ++x) {
        // Each x quantity is paired with the next one, wrapping round, so the two axes never show
        // the same quantity. Every peptide gets one point, and the series together draw all of
        // them.
        form.xBox()->setCurrentIndex(x);
        form.yBox()->setCurrentIndex((x + 1) % kAxisQuantities);
        EXPECT_EQ(form.scatter().points.size(), peptides);
        int drawn = 0;
        for (QAbstractSeries* s : form.chart()->series()) drawn += static_cast<int>(qobject_cast<QScatterSeries*>(s)->count());
        EXPECT_EQ(drawn, static_cast<int>(peptides));
    }
    form.xBox()->setCurrentIndex(0);
    form.yBox()->setCurrentIndex(1);

    // By count: DLGEEHFK of both Lys-C digests and the trypsin digest is one point of count 3, drawn as a square.
    form.colourBox()->setCurrentIndex(1);
    // Merged peptides leave fewer points than the peptide total.
    EXPECT_LT(form.scatter().points.size(), peptides);
    const auto merged = std::find_if(form.scatter().points.begin(), form.scatter().points.end(),
                                     [](const ScatterPoint& p) { return p.count == 3; });
    ASSERT_NE(merged, form.scatter().points.end());
    EXPECT_EQ(merged->label, "ABC");
    bool square = false;
    for (QAbstractSeries* s : form.chart()->series())
        square |= qobject_cast<QScatterSeries*>(s)->markerShape() == QScatterSeries::MarkerShapeRectangle;
    EXPECT_TRUE(square);

    form.labelsButton()->setChecked(true);
    EXPECT_EQ(form.labelsButton()->text(), QStringLiteral("On"));
    // With labels on, the merged point's count 3 is among the drawn labels; with them off, none
    // are drawn.
    EXPECT_TRUE(form.drawnLabels().contains(QStringLiteral("3")));
    form.pages()->setCurrentIndex(1);
    shoot(form, "digestalyzer_by_count.png");
    form.labelsButton()->setChecked(false);
    EXPECT_TRUE(form.drawnLabels().isEmpty());

    // Control settings wait for "Update".
    EXPECT_FALSE(form.updateButton()->isEnabled());
    // The slider updates its label and the stored setting at once, and the check box enables
    // Update. The chart keeps its squares until Update is clicked, which disables the button
    // again.
    form.dotChangeSlider()->setValue(4);
    EXPECT_EQ(form.dotChangeLabel()->text(), QStringLiteral("Dot change: 4"));
    form.expandXBox()->setChecked(true);
    EXPECT_TRUE(form.updateButton()->isEnabled());
    EXPECT_EQ(form.settings().dotChange, 4);
    form.updateButton()->click();
    EXPECT_FALSE(form.updateButton()->isEnabled());
    square = false;
    for (QAbstractSeries* s : form.chart()->series())
        square |= qobject_cast<QScatterSeries*>(s)->markerShape() == QScatterSeries::MarkerShapeRectangle;
    EXPECT_FALSE(square);   // count 3 is below the dot change of 4

    const auto again = std::find_if(form.scatter().points.begin(), form.scatter().points.end(),
                                    [](const ScatterPoint& p) { return p.count == 3; });
    ASSERT_NE(again, form.scatter().points.end());
    // The click takes a point's index in the scatter, writes the same text to the info line and
    // returns it.
    const QString clicked = form.clickPoint(static_cast<int>(again - form.scatter().points.begin()));
    EXPECT_TRUE(clicked.startsWith(QStringLiteral("ABC  -  x: 973.5"))) << clicked.toStdString();
    EXPECT_TRUE(clicked.endsWith(QStringLiteral("#AB")));
    EXPECT_EQ(form.infoLine()->text(), clicked);

    form.colourBox()->setCurrentIndex(0);
    EXPECT_TRUE(form.clickPoint(0).endsWith(QStringLiteral("#MK")));
    form.pages()->setCurrentIndex(0);
    shoot(form, "digestalyzer_by_digest.png");

    // The sorted copy is returned and also placed on the clipboard, and a message reports it. Its
    // header names each digest by letter, sequence name and enzyme.
    const QString byMass = form.copySorted(CopyOrder::X);
    EXPECT_TRUE(byMass.startsWith(QStringLiteral("Proteins:\r\n A  first -> Lys-C\r\n")));
    EXPECT_EQ(QApplication::clipboard()->text(), byMass);
    ASSERT_FALSE(sink.entries.empty());
    EXPECT_EQ(sink.entries.back().text, "Peptide list copied to clipboard");

    form.copyGraph();
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
    // A printed graph over 1000 bytes is taken to have content. The copy is kept only when
    // KORVA_SCREENSHOTS is set.
    ASSERT_TRUE(form.printGraphToPdf(QString::fromStdString(pdf("graph.pdf"))));
    EXPECT_GT(std::filesystem::file_size(pdf("graph.pdf")), 1000u);
    keep(pdf("graph.pdf"));
}

TEST_F(DigestComparisonWindows, TablesSortCopyAndPrint) {
    threeDigests();
    TDgAlyzeForm form(TDgAlyzeForm::OpenDigests());
    EXPECT_TRUE(form.totalLabel()->text().startsWith(QStringLiteral("Total : ")));
    const int different = form.tableList()->count();
    EXPECT_GT(different, 0);
    // After sorting, the mass read from characters 12 to 19 of each row never decreases; the first
    // row is compared with 0.
    form.sortTable();
    double last = 0;
    for (int row = 0; row < form.tableList()->count(); ++row) {
        const double mass = form.tableList()->item(row)->text().mid(12, 8).trimmed().toDouble();
        EXPECT_GE(mass, last);
        last = mass;
    }
    form.showBox()->setCurrentIndex(1);
    ASSERT_GT(form.tableList()->count(), 0);
    EXPECT_EQ(form.tableList()->item(0)->text().left(2), QStringLiteral("AB"));
    form.maxDiffEdit()->setText(QStringLiteral("0.5"));
    // Rebuilding rewrites the typed limit with three decimals, so 0.5 becomes 0.500.
    form.rebuildTable();
    EXPECT_EQ(form.maxDiffEdit()->text(), QStringLiteral("0.500"));
    const QString copied = form.copyTable();
    EXPECT_TRUE(copied.endsWith(QStringLiteral("\r\n")));
    // Every table row ends with CR LF, the last one included, so the line-end count equals the row
    // count.
    EXPECT_EQ(copied.count(QStringLiteral("\r\n")), form.tableList()->count());
    form.pages()->setCurrentIndex(3);
    form.show();
    shoot(form, "digestalyzer_table.png");
    ASSERT_TRUE(form.printTableToPdf(QString::fromStdString(pdf("table.pdf"))));
    EXPECT_GT(std::filesystem::file_size(pdf("table.pdf")), 500u);
    keep(pdf("table.pdf"));
}

TEST_F(DigestComparisonWindows, DefectFileReadsDrawsAndCancels) {
    // A form with no digests is enough for the mass defect page.
    TDgAlyzeForm form({});
    std::string text;
    // 30,000 masses cycling from 600.25 to 3599.25, plus one at 3999.9.
    for (int k = 0; k < 30000; ++k) text += "p\tx\t" + std::to_string(600 + (k % 3000) + 0.25) + "\n";
    text += "p\tx\t3999.9\n";
    const std::string file = folder.write("masses.txt", text);
    // An unreadable count in the edit is replaced by 10000, and only that many lines are read.
    form.toReadEdit()->setText(QStringLiteral("junk"));
    form.runDefect(QString::fromStdString(file));
    // Waits for the run to end before the edit and the study are read.
    form.waitForDefect();
    EXPECT_EQ(form.toReadEdit()->text(), QStringLiteral("10000"));
    ASSERT_NE(form.defectStudy(), nullptr);
    EXPECT_EQ(form.defectStudy()->linesRead(), 10000);
    EXPECT_TRUE(form.summaryLabel()->text().startsWith(QStringLiteral("10000 values")));
    EXPECT_GE(form.defectChart()->series().size(), 3);
    form.pages()->setCurrentIndex(2);
    form.show();
    shoot(form, "digestalyzer_defect.png");

    // Cancelled at once, the reading stops at its first look, 10,000 lines in, and draws what it has.
    std::string many;
    // 200,000 lines with a limit of 500,000, cancelled right after the start. Reading stops at a
    // multiple of kDefectProgressLines short of the end, and Cancel is disabled once the run is
    // over.
    for (int k = 0; k < 200000; ++k) many += "p\tx\t1500.5\n";
    const std::string big = folder.write("many.txt", many);
    form.toReadEdit()->setText(QStringLiteral("500000"));
    form.runDefect(QString::fromStdString(big));
    EXPECT_TRUE(form.cancelButton()->isEnabled());
    form.cancelDefect();
    form.waitForDefect();
    ASSERT_NE(form.defectStudy(), nullptr);
    EXPECT_LT(form.defectStudy()->linesRead(), 200000);
    EXPECT_EQ(form.defectStudy()->linesRead() % kDefectProgressLines, 0);
    EXPECT_FALSE(form.cancelButton()->isEnabled());
}

TEST_F(DigestComparisonWindows, ClosingAPeptideWindowLeavesTheComparisonWhole) {
    std::vector<TPeptideForm*> forms = threeDigests();
    TDgAlyzeForm form(TDgAlyzeForm::OpenDigests());
    // Sending the posted DeferredDelete events runs any pending deletion, so the closed window is
    // gone before the comparison is recoloured and rebuilt.
    forms[2]->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form.colourBox()->setCurrentIndex(1);
    form.rebuildTable();
    // The comparison still holds three digests and three names after the window has gone.
    EXPECT_EQ(form.digests().size(), 3u);
    EXPECT_EQ(form.namesList()->count(), 3);
    EXPECT_FALSE(form.copySorted(CopyOrder::Protein).isEmpty());
}

TEST_F(DigestComparisonWindows, WhatIfListsModifiedMasses) {
    TPeptideForm* form = threeDigests()[0];
    QAction* command = form->command(QStringLiteral("What if?"));
    ASSERT_NE(command, nullptr);
    bool opened = false;
    qt::setModalRunnerForTesting([&](QDialog& dialog) {
        // Triggering the command runs a TWhatIfDlg through the runner; the runner is cleared again
        // before a dialog is made directly.
        opened = qobject_cast<TWhatIfDlg*>(&dialog) != nullptr;
        return int(QDialog::Accepted);
    });
    command->trigger();
    EXPECT_TRUE(opened);
    qt::setModalRunnerForTesting({});

    // Input taken from the first peptide window starts with S and T as the modified residues. The
    // list holds one row per peptide under a header row.
    TWhatIfDlg dialog(WhatIfInput::FromPeptideWindow(*form));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("What if the peptide is modified?"));
    EXPECT_TRUE(dialog.statusText().startsWith(QStringLiteral("Modified residues: ST   Mass:")));
    EXPECT_EQ(dialog.list()->count(), form->model()->peptideRows() + 1);
    EXPECT_TRUE(dialog.list()->item(0)->text().startsWith(QStringLiteral("Num From- To     Mass ")));

    dialog.residuesEdit()->setText(QStringLiteral("nq"));
    // Deamidation is −H −N +O: −1.00783 − 14.00307 + 15.99491 = 0.98401 monoisotopic, shown as
    // 0.9840.
    dialog.formulaEdit()->setText(QStringLiteral("-H1N1+O1"));
    dialog.recalculate();
    EXPECT_TRUE(dialog.statusText().contains(QStringLiteral("0.9840"))) << dialog.statusText().toStdString();

    dialog.formulaEdit()->setText(QString());
    // An empty formula is an input error: the list is emptied and the message is reported.
    dialog.recalculate();
    EXPECT_EQ(dialog.list()->count(), 0);
    EXPECT_EQ(sink.entries.back().text, "Error in residue or composition input!");

    // The calculator is the program's; its answer is recalculated at once.
    SetFormulaEditor([](QWidget*, const ElementTable&, const std::string& formula) -> std::optional<std::string> {
        // The hook is handed the current formula, which is empty after it was cleared above.
        EXPECT_EQ(formula, "");
        return std::string("H1P1O3");
    });
    dialog.residuesEdit()->setText(QStringLiteral("sty"));
    // editFormula puts the hook's answer in the field and recalculates at once; the typed residues
    // show in upper case.
    dialog.editFormula();
    EXPECT_EQ(dialog.formulaEdit()->text(), QStringLiteral("H1P1O3"));
    EXPECT_TRUE(dialog.statusText().startsWith(QStringLiteral("Modified residues: STY")));

    // The menu has one action per choice. Triggering the last action fills the name and formula
    // fields, which joined by a space give that choice's text.
    const std::vector<std::string> choices = dialog.modificationChoices();
    ASSERT_FALSE(choices.empty());
    EXPECT_EQ(dialog.modificationMenu()->actions().size(), static_cast<int>(choices.size()));
    dialog.modificationMenu()->actions().back()->trigger();
    EXPECT_EQ(dialog.nameEdit()->text().toStdString() + " " + dialog.formulaEdit()->text().toStdString(), choices.back());
    EXPECT_TRUE(dialog.result().valid);

    dialog.show();
    shoot(dialog, "whatif.png");
    // The text copy ends each list row with CR LF. The mass list copy, which starts with its
    // header and the unmodified row 0, is what the clipboard holds last.
    const QString copied = dialog.copyToClipboard();
    EXPECT_EQ(copied.count(QStringLiteral("\r\n")), dialog.list()->count());
    const QString masses = dialog.copyMassList();
    EXPECT_TRUE(masses.startsWith(QStringLiteral("   # mod  mass\r\n   0  0 ")));
    EXPECT_EQ(QApplication::clipboard()->text(), masses);
    // A PDF over 500 bytes is taken to have content. It is kept only when KORVA_SCREENSHOTS is
    // set.
    ASSERT_TRUE(dialog.printToPdf(QString::fromStdString(pdf("whatif.pdf"))));
    EXPECT_GT(std::filesystem::file_size(pdf("whatif.pdf")), 500u);
    keep(pdf("whatif.pdf"));
}

}  // namespace
}  // namespace korva
