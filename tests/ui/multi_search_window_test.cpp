// The multi-window mass search in its real flow: three sequence windows, "Search all &windows" from the dialog
// and from a result window, every page, the unit switch, the protein chooser, copies, print to PDF and a cancel
// mid-search; the user's own result window stays open. KORVA_SCREENSHOT_DIR set: the pages are saved as PNG.
#include <gtest/gtest.h>

#include <QAction>
#include <QChart>
#include <QApplication>
#include <QMimeData>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/mass_table.h"
#include "core/pending_sequence.h"
#include "core/settings.h"
#include "core/ui/window_factory.h"
#include "digest/enzyme_list.h"
#include "ms/mass_search_session.h"
#include "ms/ui/mass_search_dialog.h"
#include "ms/ui/mass_search_form.h"
#include "ms/ui/ms_commands.h"
#include "ms/ui/multi_search_window.h"
#include "platform/message_sink.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/main_window.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

constexpr std::string_view kAlbumin = "MKWVTFISLLFLFSSAYSRGVFRRDTHKSEIAHRFKDLGEEHFK";
// The same start with other residues after the first tryptic peptide.
constexpr std::string_view kVariant = "MKWVTFISLLFLFSSAYSRGVWRRDTHKSEIAHRFKDLGEEHFK";

// The MH+ of residues s..e of `residues`.
double mhPlus(std::string_view residues, int s, int e) {
    SequenceRecord record;
    InitRecord(record, globalMassTable().terminals);
    SetResidues(record, residues);
    const RecordDigestSequence sequence(record, globalMassTable());
    const MassSearchEngine engine(sequence.sequence(), globalMassTable(), {});
    return engine.stretchMass(kMonoMass, s, e) + globalMassTable().elements.protonMass;
}

void screenshot(QWidget& widget, const char* name) {
    const char* folder = std::getenv("KORVA_SCREENSHOT_DIR");
    if (!folder) return;
    widget.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QString::fromLatin1(name));
}

class MultiSearchFlow : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        saved_ = globalSettings();
        launchFolder_ = std::filesystem::current_path();
        for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
        RegisterMassSpectrometryCommands();
        window = std::make_unique<MainWindow>(folder.file("korva3"), std::vector<std::string>{});
        window->show();
        EnzymeList enzymes = EnzymeList::fromSettings(globalSettings());
        enzymes.setSlot(1, "Trypsin", "/K/R-\\P");
        enzymes.storeIn(globalSettings());
        const std::pair<const char*, std::string_view> proteins[] = {{"ALBU", kAlbumin}, {"ALBU2", kAlbumin},
                                                                     {"VARIANT", kVariant}};
        for (const auto& [name, residues] : proteins) {
            ResetPendingSequence(globalMassTable().terminals, "test");
            SetResidues(PendingSequence().record, residues);
            PendingSequence().record.name = name;
            windows.push_back(window->createSequenceWindow());
        }
    }
    void TearDown() override {
        qt::setModalRunnerForTesting({});
        for (tBaseSeq* w : windows) w->closeWindow();
        QApplication::processEvents();
        window.reset();
        windowFactory().remove(WindowKind::MassSearch);
        std::filesystem::current_path(launchFolder_);
        globalSettings() = saved_;
    }

    // The dialog filled with the masses, tryptic exact fits at 10 ppm, and `all` for "Search all &windows";
    // the multi-window search, when it opens, goes to `inspect`.
    void runSearch(tBaseSeq* opener, bool all, const std::function<void(TMultiSrc&)>& inspect) {
        qt::setModalRunnerForTesting([&](QDialog& dialog) {
            if (auto* multi = dynamic_cast<TMultiSrc*>(&dialog)) {
                inspect(*multi);
                return int(QDialog::Accepted);
            }
            auto* search = dynamic_cast<TMSsearchDlg*>(&dialog);
            if (!search) return int(QDialog::Rejected);
            search->setMasses(masses);
            search->ionButton(SearchIon::PlusH)->setChecked(true);
            search->monoButton()->setChecked(true);
            search->precisionField()->setValue(0.001);
            search->enzymeChoice()->setCurrentIndex(1);
            search->allWindowsBox()->setChecked(all);
            search->accept();
            return search->result();
        });
        opener->openResult(WindowKind::MassSearch);
    }

    RecordingSink sink;
    ScopedMessageSink scoped{sink};
    test::ScratchFolder folder;
    std::unique_ptr<MainWindow> window;
    std::vector<tBaseSeq*> windows;
    // WVTF..R is in all three, GVFR only in the first two, GVWR only in the variant.
    std::vector<double> masses = {mhPlus(kAlbumin, 3, 19), mhPlus(kAlbumin, 20, 23), mhPlus(kVariant, 20, 23)};

private:
    Settings saved_;
    std::filesystem::path launchFolder_;
};

TEST_F(MultiSearchFlow, EveryPageUnitsCopiesAndPrint) {
    // The user's own result window on the first sequence window first.
    runSearch(windows[0], false, [](TMultiSrc&) {});
    QWidget* own = windows[0]->child(SequenceWindowSlot(WindowKind::MassSearch));
    ASSERT_NE(own, nullptr);

    bool ran = false;
    runSearch(windows[2], true, [&](TMultiSrc& multi) {
        ran = true;
        ASSERT_TRUE(multi.waitForSearch(20000));
        const MultiSearchResult& r = multi.result();
        ASSERT_EQ(r.proteins.size(), 3u);
        EXPECT_EQ(r.proteins[2].letter + r.proteins[2].name, "CVARIANT");
        const std::string total = qt::toCp1252(multi.pageText(0)->toPlainText());
        EXPECT_NE(total.find("> ALBU2\n"), std::string::npos);
        const std::string unique = qt::toCp1252(multi.pageText(1)->toPlainText());
        EXPECT_NE(unique.find("  GVWR"), std::string::npos);
        EXPECT_EQ(unique.find("  GVFR"), std::string::npos);
        const std::string common = qt::toCp1252(multi.pageText(2)->toPlainText());
        EXPECT_NE(common.find("[A] "), std::string::npos);
        EXPECT_NE(common.find("[B] "), std::string::npos);
        EXPECT_NE(common.find("[C] "), std::string::npos);   // WVTF...R is in all three
        EXPECT_NE(qt::toCp1252(multi.pageText(4)->toPlainText()).find("Input mass values [3]:"), std::string::npos);

        multi.chooseProtein(2);
        EXPECT_NE(multi.pageText(3)->toPlainText().indexOf(QStringLiteral("GVWR")), -1);
        EXPECT_EQ(multi.pageText(3)->toPlainText().indexOf(QStringLiteral("GVFR")), -1);
        screenshot(multi, "multi_individual.png");

        const QString ppmText = multi.pageText(1)->toPlainText();
        multi.setUnitPpm(false);
        EXPECT_EQ(multi.unitButton()->text(), QStringLiteral("as Da."));
        EXPECT_NE(multi.pageText(1)->toPlainText(), ppmText);
        EXPECT_EQ(qt::toCp1252(multi.pageText(1)->toPlainText()), MultiUniquePage(r, MultiUnit::Da));

        multi.pages()->setCurrentIndex(2);
        multi.copyPage();
        EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("Common hits:\n")));
        multi.copyAll();
        const QString all = QApplication::clipboard()->text();
        EXPECT_TRUE(all.startsWith(QStringLiteral("Search information:\n")));
        EXPECT_FALSE(all.contains(QLatin1Char('\r')));

        // Print's options dialog cancelled: nothing printed.
        multi.printSearch();
        multi.reportOptions().comment = "three windows";
        multi.reportOptions().total = false;
        const QString report = QString::fromStdString(folder.file("report.pdf"));
        ASSERT_TRUE(multi.printToPdf(report));
        EXPECT_TRUE(test::readFile(folder.file("report.pdf")).starts_with("%PDF"));
        multi.pages()->setCurrentIndex(5);
        EXPECT_FALSE(r.points.empty());
        EXPECT_FALSE(multi.chart()->series().isEmpty());
        // Labels carry each point's own text (mass and deviation, a group's count), and none when switched off.
        multi.labelsBox()->setChecked(true);
        ASSERT_EQ(multi.pointLabels().size(), static_cast<qsizetype>(r.points.size()));
        for (size_t k = 0; k < r.points.size(); ++k)
            EXPECT_EQ(multi.pointLabels()[static_cast<qsizetype>(k)].toStdString(), r.points[k].label);
        screenshot(multi, "multi_chart.png");
        multi.copyPage();
        EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("image/svg+xml")));
        multi.labelsBox()->setChecked(false);
        EXPECT_TRUE(multi.pointLabels().isEmpty());
        ASSERT_TRUE(multi.printToPdf(QString::fromStdString(folder.file("chart.pdf"))));
        multi.setUnitPpm(true);
        multi.pages()->setCurrentIndex(0);
        screenshot(multi, "multi_total.png");
    });
    EXPECT_TRUE(ran);
    // No result window was made for the multi search, and the user's own is still there.
    EXPECT_EQ(windows[2]->child(SequenceWindowSlot(WindowKind::MassSearch)), nullptr);
    EXPECT_EQ(windows[0]->child(SequenceWindowSlot(WindowKind::MassSearch)), own);

    // From the result window's own command: the same search over every window.
    ran = false;
    qt::setModalRunnerForTesting([&](QDialog& dialog) {
        auto* multi = dynamic_cast<TMultiSrc*>(&dialog);
        if (!multi) return int(QDialog::Rejected);
        ran = true;
        EXPECT_TRUE(multi->waitForSearch(20000));
        EXPECT_EQ(multi->result().proteins.size(), 3u);
        return int(QDialog::Accepted);
    });
    RunMultiMassSearch(static_cast<TmsSearchForm*>(own)->request(), own);
    EXPECT_TRUE(ran);
}

TEST_F(MultiSearchFlow, CancelMidSearchKeepsWhatWasSearched) {
    MassSearchRequest request;
    for (double m : masses) request.entries.push_back(Peak{.mass = m, .on = 1});
    request.tolerance = {Tolerance::Unit::Percent, 0.5};
    // Many proteins so the cancel lands while they are searched.
    std::vector<MultiSearchInput> inputs;
    for (int k = 0; k < 2000; ++k) inputs.push_back(OpenSequenceInputs()[k % 3]);
    TMultiSrc multi(request, inputs);
    multi.cancelSearch();
    ASSERT_TRUE(multi.waitForSearch(20000));
    EXPECT_TRUE(multi.cancelled());
    EXPECT_LT(multi.result().proteins.size(), 2000u);
}

}  // namespace
}  // namespace korva
