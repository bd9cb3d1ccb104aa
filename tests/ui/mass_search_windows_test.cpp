// The mass search windows in their real flows: the "Search for mass" dialog (paste, load with MGF precursors,
// save, row commands, the empty list), the result window opened by the main window's command on a sequence
// window, its repeated searches, checks, report, underlines in the parent, MS/MS, export, print and the
// precision graph's calibration. KORVA_SCREENSHOT_DIR set: the pages and the graph are saved as PNG there.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ms/ui/ms_commands.h"
#include "core/mass_table.h"
#include "core/pending_sequence.h"
#include "core/settings.h"
#include "core/ui/window_factory.h"
#include "digest/enzyme_list.h"
#include "digest/peptide_list.h"
#include "ms/ui/fragment_form.h"
#include "ms/ui/mass_search_dialog.h"
#include "ms/ui/mass_search_form.h"
#include "ms/ui/mass_precision_graph.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/main_window.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// The start of serum albumin: tryptic peptides MK, 3-19, 20-23, R24, 25-28, 29-34, 35-36, 37-44.
constexpr std::string_view kProtein = "MKWVTFISLLFLFSSAYSRGVFRRDTHKSEIAHRFKDLGEEHFK";

class MassSearchWindows : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        savedSettings_ = globalSettings();
        EnzymeList enzymes = EnzymeList::fromSettings(globalSettings());
        enzymes.setSlot(1, "Trypsin", "/K/R-\\P");
        enzymes.storeIn(globalSettings());
        globalSettings().defaults.displayFlags &= ~kDisplayDiffAsPpm;
        globalSettings().massSearchModes.msSearchMode = 3;
        qt::setDialogHookForTesting([this](const qt::DialogRequest& request) -> std::optional<qt::DialogAnswer> {
            asked.push_back(request.title);
            if (answers.empty()) return std::nullopt;
            qt::DialogAnswer answer;
            answer.path = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
    }
    void TearDown() override {
        qt::setDialogHookForTesting({});
        qt::setModalRunnerForTesting({});
        globalSettings() = savedSettings_;
    }

    // The MH+ of residues s..e of kProtein, as a lab would measure it.
    static double mhPlus(int s, int e) {
        SequenceRecord record;
        InitRecord(record, globalMassTable().terminals);
        SetResidues(record, kProtein);
        const RecordDigestSequence sequence(record, globalMassTable());
        const MassSearchEngine engine(sequence.sequence(), globalMassTable(), {});
        return engine.stretchMass(kMonoMass, s, e) + globalMassTable().elements.protonMass;
    }

    static void screenshot(QWidget& widget, const char* name) {
        const char* folder = std::getenv("KORVA_SCREENSHOT_DIR");
        if (!folder) return;
        widget.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QString::fromLatin1(name));
    }

    RecordingSink sink;
    ScopedMessageSink scoped{sink};
    test::ScratchFolder folder;
    std::vector<QString> answers;
    std::vector<QString> asked;

private:
    Settings savedSettings_;
};

bool said(const RecordingSink& sink, std::string_view text) {
    return std::any_of(sink.entries.begin(), sink.entries.end(),
                       [&](const RecordingSink::Entry& entry) { return entry.text.find(text) != std::string::npos; });
}

TEST_F(MassSearchWindows, DialogPastesLoadsSavesAndRefusesAnEmptyList) {
    MassSearchRequest initial;
    TMSsearchDlg dialog(initial);
    dialog.accept();
    EXPECT_TRUE(said(sink, "No valid masses entered!"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    QApplication::clipboard()->setText(QStringLiteral("1000.5 2000.25 x 0.05"));
    dialog.pasteMasses();
    EXPECT_EQ(dialog.massGrid()->item(0, 0)->text(), QStringLiteral("1000.5000"));
    EXPECT_EQ(dialog.massGrid()->item(1, 0)->text(), QStringLiteral("2000.2500"));
    EXPECT_TRUE(dialog.massGrid()->item(2, 0)->text().isEmpty());

    // Row commands: a line goes in before the current row, and out again; OK flags invert.
    dialog.massGrid()->setCurrentCell(1, 0);
    dialog.rowCommand(TMSsearchDlg::RowCommand::InsertLine);
    EXPECT_TRUE(dialog.massGrid()->item(1, 0)->text().isEmpty());
    EXPECT_EQ(dialog.massGrid()->item(2, 0)->text(), QStringLiteral("2000.2500"));
    dialog.rowCommand(TMSsearchDlg::RowCommand::DeleteLine);
    EXPECT_EQ(dialog.massGrid()->item(1, 0)->text(), QStringLiteral("2000.2500"));
    dialog.rowCommand(TMSsearchDlg::RowCommand::InvertChecks);
    dialog.massGrid()->item(0, 1)->setCheckState(Qt::Checked);
    screenshot(dialog, "search_dialog.png");

    // Only the row left on goes into the request; typed masses are in the ion type shown (M+H here).
    dialog.ionButton(SearchIon::PlusH)->setChecked(true);
    dialog.monoButton()->setChecked(true);
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(dialog.request().entries.size(), 1u);
    EXPECT_DOUBLE_EQ(dialog.request().entries[0].mass, 1000.5);
    EXPECT_EQ(dialog.request().entries[0].massType, kPeakMassMono);

    // An MGF gives the precursors of its spectra as MH+; asked for M they lose one H.
    const std::string mgf = folder.write("run.mgf",
                                         "BEGIN IONS\nTITLE=a\nPEPMASS=500.75\nCHARGE=2+\n100 5\n200 6\nEND IONS\n"
                                         "BEGIN IONS\nTITLE=b\nPEPMASS=901.5\nCHARGE=1+\n100 5\nEND IONS\n");
    TMSsearchDlg loading(initial);
    ASSERT_TRUE(loading.loadMasses(QString::fromStdString(mgf)));
    loading.ionButton(SearchIon::M)->setChecked(true);
    loading.accept();
    ASSERT_EQ(loading.request().entries.size(), 2u);
    const double proton = globalMassTable().elements.protonMass;
    EXPECT_NEAR(loading.request().entries[0].mass, (500.75 - proton) * 2 + proton - kHydrogenAtomMass, 1e-6);
    EXPECT_NEAR(loading.request().entries[1].mass, 901.5 - kHydrogenAtomMass, 1e-9);

    // Save writes the program's peptide list; a file that reads as nothing is an error.
    ASSERT_TRUE(loading.saveMasses(QString::fromStdString(folder.file("masses.pep"))));
    EXPECT_TRUE(test::readFile(folder.file("masses.pep")).starts_with("!KORVA PEPTIDE"));
    TMSsearchDlg reloaded(initial);
    EXPECT_TRUE(reloaded.loadMasses(QString::fromStdString(folder.file("masses.pep"))));
    EXPECT_EQ(reloaded.massGrid()->item(1, 0)->text(), QStringLiteral("901.5000"));
    EXPECT_FALSE(reloaded.loadMasses(QString::fromStdString(folder.file("missing.txt"))));
    EXPECT_TRUE(said(sink, "Error reading file: "));
}

// A sequence with a disulfide bond gets the "SS linked" page: the pair of peptides around the two cysteines.
TEST_F(MassSearchWindows, DisulfideLinkedPage) {
    SequenceRecord record;
    InitRecord(record, globalMassTable().terminals);
    SetResidues(record, "GCAKRWCLK");
    record.linkFirst[0] = 2;
    record.linkSecond[0] = 7;
    const RecordDigestSequence sequence(record, globalMassTable());
    const MassSearchEngine engine(sequence.sequence(), globalMassTable(), {});
    MassSearchRequest request;
    request.options = kSearchMonoisotopic;   // M
    request.tolerance = {Tolerance::Unit::Ppm, 5};
    request.entries = {{engine.stretchMass(kMonoMass, 1, 4) + engine.stretchMass(kMonoMass, 6, 9), 0, 1, kPeakMassMono, 0}};
    std::unique_ptr<TmsSearchForm> form;
    {
        ScopedParentSequence parent(&record);
        form = std::make_unique<TmsSearchForm>(request);
    }
    ASSERT_TRUE(form->waitForSearch());
    EXPECT_TRUE(form->pages()->isTabVisible(2));
    form->searchLinked();
    const QString text = form->linkedView()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("  2-  7     1-  4    6-  9 "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("GCAK"))) << text.toStdString();
}

class ResultFlow : public MassSearchWindows {
protected:
    void SetUp() override {
        MassSearchWindows::SetUp();
        launchFolder_ = std::filesystem::current_path();
        for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
        // Registered before the main window binds its commands to the kinds it finds.
        RegisterMassSpectrometryCommands();
        window = std::make_unique<MainWindow>(folder.file("korva3"), std::vector<std::string>{});
        window->show();
        // MainWindow reads its own settings; the enzyme the tests rely on is put back.
        EnzymeList enzymes = EnzymeList::fromSettings(globalSettings());
        enzymes.setSlot(1, "Trypsin", "/K/R-\\P");
        enzymes.storeIn(globalSettings());
        globalSettings().defaults.displayFlags &= ~kDisplayDiffAsPpm;
        globalSettings().massSearchModes.msSearchMode = 3;
        ResetPendingSequence(globalMassTable().terminals, "test");
        SetResidues(PendingSequence().record, kProtein);
        PendingSequence().record.name = "ALBU";
        parent = window->createSequenceWindow();
    }
    void TearDown() override {
        if (parent) parent->closeWindow();
        QApplication::processEvents();
        window.reset();
        windowFactory().remove(WindowKind::MassSearch);   // later tests expect the kind unregistered
        std::filesystem::current_path(launchFolder_);   // the main window works in its own folder
        MassSearchWindows::TearDown();
    }

    // Opens the result window through the main window's command, the dialog filled by `fill`.
    TmsSearchForm* open(const std::function<void(TMSsearchDlg&)>& fill) {
        qt::setModalRunnerForTesting([&](QDialog& dialog) {
            auto* search = dynamic_cast<TMSsearchDlg*>(&dialog);
            if (!search) return int(QDialog::Rejected);
            fill(*search);
            search->accept();
            return search->result();
        });
        window->action("actionMassSearch")->trigger();
        auto* form = qobject_cast<TmsSearchForm*>(parent->child(SequenceWindowSlot(WindowKind::MassSearch)));
        if (form) {
            EXPECT_TRUE(form->waitForSearch());
        }
        return form;
    }

    std::unique_ptr<MainWindow> window;
    tBaseSeq* parent = nullptr;

private:
    std::filesystem::path launchFolder_;
};

TEST_F(ResultFlow, SearchChecksReportUnderlinesAndRepeats) {
    // Cancel in the dialog opens nothing.
    qt::setModalRunnerForTesting([](QDialog&) { return int(QDialog::Rejected); });
    window->action("actionMassSearch")->trigger();
    EXPECT_EQ(parent->child(SequenceWindowSlot(WindowKind::MassSearch)), nullptr);

    const std::vector<double> masses{mhPlus(3, 19), mhPlus(20, 23), mhPlus(25, 28) + 0.02, mhPlus(20, 28), 1234.5678};
    TmsSearchForm* form = open([&](TMSsearchDlg& dialog) {
        dialog.setMasses(masses);
        dialog.ionButton(SearchIon::PlusH)->setChecked(true);
        dialog.monoButton()->setChecked(true);
        dialog.precisionField()->setValue(0.01);
        dialog.enzymeChoice()->setCurrentIndex(1);
        dialog.infoField()->setText(QStringLiteral("run 7"));
    });
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Mass search results - ALBU - run 7"));
    EXPECT_EQ(form->unitChoice()->currentText(), QStringLiteral("ppm"));
    EXPECT_TRUE(form->pmfButton()->isChecked());
    auto hitRanges = [&] {
        std::vector<std::pair<int, int>> ranges;
        for (const MassSearchLine& line : form->lines())
            if (line.isHit()) ranges.push_back({line.start, line.end});
        return ranges;
    };
    // Exact tryptic fits only; 20-28 spans two missed cleavages and is found as one run of fragments.
    EXPECT_EQ(hitRanges(), (std::vector<std::pair<int, int>>{{3, 19}, {20, 23}, {25, 28}, {20, 28}}));
    EXPECT_EQ(form->resultList()->count(), static_cast<int>(form->lines().size()));

    // The one- and two-letter buttons say what they do.
    for (QToolButton* button : form->findChildren<QToolButton*>()) {
        if (button->text().size() > 3 || button->text().isEmpty()) continue;
        EXPECT_GT(button->toolTip().size(), 10) << button->text().toStdString();
        EXPECT_FALSE(button->accessibleName().isEmpty()) << button->text().toStdString();
    }

    // Before anything is ticked the report says so, and counts no mass with a hit as not identified.
    form->pages()->setCurrentIndex(1);
    const QString unticked = form->reportView()->toPlainText();
    EXPECT_TRUE(unticked.contains(QStringLiteral("Nothing is ticked yet: "))) << unticked.toStdString();
    EXPECT_TRUE(unticked.contains(QStringLiteral("- Mass values with hits, none ticked:"))) << unticked.toStdString();
    EXPECT_FALSE(unticked.contains(QStringLiteral("Not identified: 5"))) << unticked.toStdString();
    form->pages()->setCurrentIndex(0);

    // Checks, then the report page and its coverage.
    form->check(CheckCommand::PerfectFits);
    int checked = 0;
    for (const MassSearchLine& line : form->lines()) checked += line.checked();
    EXPECT_EQ(checked, 4);
    for (size_t i = 0; i < form->lines().size(); ++i)   // 20-28 is not accepted
        if (form->lines()[i].start == 20 && form->lines()[i].end == 28) form->setLineChecked(static_cast<int>(i), false);
    form->pages()->setCurrentIndex(1);
    const QString report = form->reportView()->toPlainText();
    EXPECT_TRUE(report.contains(QStringLiteral("Residue coverage: 56%  [25 of 44]"))) << report.toStdString();
    // 1115.61 has its hit 20-28, unticked by the user: told apart from 1234.57, which nothing explains.
    EXPECT_TRUE(report.contains(QStringLiteral("Peptide hits: 3   Modified: 0    Not identified: 1    Hits not ticked: 1")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("- Mass values with hits, none ticked:\n   1115.61\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("- Mass values not identified:\n   1234.57")));
    screenshot(*form, "mass_search_report.png");
    ASSERT_TRUE(form->saveCoverageMap(QString::fromStdString(folder.file("map.cov")), false));
    EXPECT_TRUE(test::readFile(folder.file("map.cov")).starts_with("COVERAGE MAP\r\nALBU\r\n"));
    form->copyReport();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("Sequence name:\tALBU")));
    form->pages()->setCurrentIndex(0);

    // The checked hits are underlined in the sequence window, and no longer once the toggle is off.
    form->setHighlightParent(true);
    auto underlined = [&] {
        std::string marks;
        for (int r = 1; r <= parent->record().length; ++r)
            marks += parent->record().attributes[r - 1] & kUnderlineBit ? '_' : '.';
        return marks;
    };
    EXPECT_EQ(underlined(), ".." + std::string(21, '_') + "." + std::string(4, '_') + std::string(16, '.'));
    form->setHighlightParent(false);
    EXPECT_EQ(underlined(), std::string(44, '.'));

    // "Mark fits" reports every stretch inside the window, the unit repeats the display, the tabular form too.
    form->setMarkFits(true);
    ASSERT_TRUE(form->waitForSearch());
    EXPECT_EQ(form->fitButton()->text(), QStringLiteral("C"));
    EXPECT_GE(hitRanges().size(), 4u);
    form->setUnit(DeviationUnit::Da);
    form->setTabular(true);
    EXPECT_TRUE(form->headerLabel()->text().startsWith(QStringLiteral("   Search")));
    bool shiftedShown = false;
    for (const MassSearchLine& line : form->lines())
        if (line.start == 25 && line.end == 28) shiftedShown = line.text.find(" -0.02 ") != std::string::npos;
    EXPECT_TRUE(shiftedShown);
    form->setEnzyme(0);
    ASSERT_TRUE(form->waitForSearch());
    EXPECT_FALSE(form->pmfButton()->isChecked());
    form->setPrecision(0.0001);
    ASSERT_TRUE(form->waitForSearch());
    EXPECT_EQ(form->request().tolerance, (Tolerance{Tolerance::Unit::Percent, 0.0001}));
    screenshot(*form, "mass_search_results.png");

    // Closing stores the unit.
    EXPECT_TRUE(form->closeWindow());
    QApplication::processEvents();
    EXPECT_EQ(globalSettings().massSearchModes.msSearchMode, 1);
}

TEST_F(ResultFlow, MsmsExportPrintAndCalibration) {
    // Measured values with a linear error of (3e-3 x mass + 4) ppm.
    std::vector<double> masses;
    const std::pair<int, int> peptides[] = {{3, 19}, {20, 23}, {25, 28}, {29, 34}, {37, 44}, {20, 28}};
    for (auto [s, e] : peptides) {
        const double truth = mhPlus(s, e);
        masses.push_back(truth * (1 - (3e-3 * truth + 4) / 1e6));
    }
    TmsSearchForm* form = open([&](TMSsearchDlg& dialog) {
        dialog.setMasses(masses);
        dialog.ionButton(SearchIon::PlusH)->setChecked(true);
        dialog.monoButton()->setChecked(true);
        dialog.precisionField()->setValue(0.005);
        dialog.enzymeChoice()->setCurrentIndex(1);
    });
    ASSERT_NE(form, nullptr);

    // MS/MS of a line that is no hit, then of the first hit.
    form->setCurrentLine(0);   // the heading of the first mass
    EXPECT_EQ(form->openFragments(), nullptr);
    EXPECT_TRUE(said(sink, "Sorry, no valid peptide selected"));
    form->setCurrentLine(1);
    auto* fragments = dynamic_cast<Tms_fragmentForm*>(form->openFragments());
    ASSERT_NE(fragments, nullptr);
    EXPECT_EQ(fragments->peptideField()->text(), QStringLiteral("WVTFISLLFLFSSAYSR"));

    // Export, a refused write, print to PDF.
    const QString exported = QString::fromStdString(folder.file("hits.txt"));
    ASSERT_TRUE(form->exportAscii(exported));
    EXPECT_NE(test::readFile(folder.file("hits.txt")).find("\tWVTFISLLFLFSSAYSR\r\n"), std::string::npos);
    injectWriteFailureForTesting(2);
    EXPECT_FALSE(form->exportAscii(exported));
    EXPECT_TRUE(sink.entries.back().kind == MessageKind::Error);
    const QString pdf = QString::fromStdString(folder.file("hits.pdf"));
    ASSERT_TRUE(form->printToPdf(pdf));
    EXPECT_TRUE(test::readFile(folder.file("hits.pdf")).starts_with("%PDF"));

    // The graph's calibration takes the error out; a second search then finds each value within 0.5 ppm.
    TMsPrecisGraph* graph = form->openGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->points().size(), std::size(peptides));
    screenshot(*graph, "precision_graph.png");
    ASSERT_TRUE(graph->transferCalibration());
    ASSERT_TRUE(form->waitForSearch());
    for (const auto& [mass, ppm] : graph->points()) EXPECT_LT(std::abs(ppm), 0.5) << mass;
    graph->setCheckedOnly(true);
    EXPECT_TRUE(graph->points().empty());
    EXPECT_FALSE(graph->transferCalibration());
}

TEST_F(ResultFlow, SearchCanBeCancelledAndTheWindowClosesMidSearch) {
    // A long search: every stretch of a 44-residue protein, 300 masses at 5 %, charges 1-7.
    std::vector<double> masses;
    for (int k = 0; k < 300; ++k) masses.push_back(300 + k * 7.5);
    TmsSearchForm* form = open([&](TMSsearchDlg& dialog) {
        dialog.setMasses(masses);
        dialog.precisionField()->setValue(5);
        dialog.multiChargedBox()->setChecked(true);
    });
    ASSERT_NE(form, nullptr);
    form->redo();
    form->cancelSearch();
    ASSERT_TRUE(form->waitForSearch());
    EXPECT_LE(form->results().size(), 300u);
    form->redo();
    EXPECT_TRUE(form->closeWindow());   // the worker is stopped and waited for
    QApplication::processEvents();
    EXPECT_EQ(parent->child(SequenceWindowSlot(WindowKind::MassSearch)), nullptr);
}

}  // namespace
}  // namespace korva
