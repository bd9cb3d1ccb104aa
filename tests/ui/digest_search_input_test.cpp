// The digest search input dialogs driven as a user would, through the main window's driver: what the search
// receives is compared byte for byte with the record the typed values stand for.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "dbsearch/ui/dbsearch_commands.h"
#include "core/mass_table.h"
#include "core/settings.h"
#include "core/ui/window_factory.h"
#include "dbsearch/digest_database.h"
#include "dbsearch/ui/multi_search_dialogs.h"
#include "dbsearch/ui/pep_ms_search_dialog.h"
#include "dbsearch/ui/search_driver.h"
#include "dbsearch/ui/search_limits_grid.h"
#include "dbsearch/ui/select_db_file_dialog.h"
#include "platform/message_sink.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/main_window.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

std::string fastaOf(int entries) {
    std::string text;
    for (int k = 1; k <= entries; ++k)
        text += ">P" + std::to_string(k) + " a protein of the test database, number " + std::to_string(k) +
                "\r\nMKWVTFISLLRGAKPEK\r\nACDEKR\r\n";
    return text;
}

void shoot(QWidget& widget, const char* name) {
    if (const char* folder = std::getenv("KORVA_SCREENSHOT_DIR"))
        widget.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QString::fromLatin1(name));
}

class DigestSearchInputWindows : public ::testing::Test {
protected:
    // Settings are copied into `saved_` before anything changes them, so TearDown can put back
    // exactly what the test found. The folders and mass file point into the scratch folder before
    // either digest database is built.
    void SetUp() override {
        test::guiApplication();
        saved_ = globalSettings();
        globalSettings().folders.digestFolder = folder.path();
        globalSettings().folders.systemFolder = folder.path();
        globalSettings().digestSearch = DigestSearchParams{};
        globalSettings().massFile = "AA_MASS";
        online = build("online");
        // The off-line database keeps its .DA2 while its FastA source is deleted. The selection
        // dialog test then expects this entry to read as not available.
        build("offline");
        std::filesystem::remove(folder.file("offline.fasta"));
        globalSettings().digestSearch.database = online + ".DA2";
        DigestSearchDriver& driver = DigestSearchDriver::instance();
        // The driver is one shared instance. Its pause, last search, saved defaults and results
        // are reset here so that nothing carries over from an earlier test.
        driver.pauseTicks = 0;
        driver.lastSearch.reset();
        driver.forgetSavedDefaults();
        driver.results().clear();
        // The runner stands in for the real search. It records each record and rebuild flag and
        // returns an ok result that carries the same record, so tests compare what the dialogs
        // produced without searching.
        driver.setRunner([this](const DigestSearchRecord& record, bool rebuild, QWidget*) {
            received.push_back(record);
            rebuilds.push_back(rebuild);
            DigestSearchResult result;
            result.ok = true;
            result.record = record;
            return result;
        });
        // Each file or question request logs its title in `asked` and takes the next entry of
        // `answers`, front first. Once `answers` is empty, the hook returns no answer.
        qt::setDialogHookForTesting([this](const qt::DialogRequest& request) -> std::optional<qt::DialogAnswer> {
            asked.push_back(request.title);
            if (answers.empty()) return std::nullopt;
            qt::DialogAnswer answer{answers.front(), 0, {}, {}};
            answers.erase(answers.begin());
            return answer;
        });
    }
    // Every hook installed by SetUp or a test is cleared before the saved settings are restored,
    // so the next test starts without recorders.
    void TearDown() override {
        qt::setModalRunnerForTesting({});
        qt::setDialogHookForTesting({});
        DigestSearchDriver::instance().setRunner({});
        setPreScreenDialog({});
        globalSettings() = saved_;
    }
    // Writes `name`.fasta with 12 entries and builds a Trypsin digest of it with AA_MASS.MSS. It
    // returns the base path without extension, so callers append ".DA2" themselves.
    std::string build(const std::string& name) {
        DigestBuildRequest request;
        request.databasePath = folder.write(name + ".fasta", fastaOf(12));
        request.base = folder.file(name);
        request.enzyme = "Trypsin";
        request.condition = "/K/R-\\P";
        request.massFile = "AA_MASS.MSS";
        EXPECT_EQ(BuildDigestDatabase(request, defaultMassTable()).status, DigestBuildStatus::Done);
        return folder.file(name);
    }
    // The cell's item must already exist. Setting the text directly goes through the same item
    // change a typed edit would.
    static void type(QTableWidget* grid, int row, int column, const QString& text) {
        grid->item(row, column)->setText(text);
    }

    test::ScratchFolder folder;
    std::string online;
    Settings saved_;
    std::vector<DigestSearchRecord> received;
    std::vector<bool> rebuilds;
    std::vector<QString> answers;
    std::vector<QString> asked;
};

TEST_F(DigestSearchInputWindows, TypedAndPastedMassesReachTheSearchAsShown) {
    RecordingSink sink;
    ScopedMessageSink scope(sink);
    // The clipboard holds three space-separated masses. pasteMasses fills rows 0 to 2 from them,
    // which is why the count label then reads [3].
    QGuiApplication::clipboard()->setText(QStringLiteral("1200.5 1600.25 180.0"));
    qt::setModalRunnerForTesting([](QDialog& dialog) {
        auto* input = dynamic_cast<TpepMSsrcDlg*>(&dialog);
        if (!input) return int(QDialog::Rejected);
        EXPECT_EQ(input->windowTitle(), "Peptide mass search - data input");
        // Column 2 holds the residues. The fixture's default database is the on-line one, so the
        // column is visible.
        EXPECT_FALSE(input->massGrid()->isColumnHidden(2)) << "an on-line database shows the residues";
        input->pasteMasses();
        EXPECT_EQ(input->countLabel()->text(), "Search data [3]");
        QTableWidget* grid = input->massGrid();
        type(grid, 3, 0, QStringLiteral("2211.1"));
        type(grid, 3, 2, QStringLiteral("pept"));
        // Row 4 is filled but unticked in column 1. The label still counts it, giving [5] for rows
        // 0 to 4.
        type(grid, 4, 0, QStringLiteral("999.9"));
        grid->item(4, 1)->setCheckState(Qt::Unchecked);
        type(grid, 4, 2, QStringLiteral("ladder"));
        EXPECT_EQ(input->countLabel()->text(), "Search data [5]");
        input->infoEdit()->setText(QStringLiteral("gel spot 4"));
        input->residueGroup()->button(1)->click();   // composition
        // The limits are read, changed and written back as a whole, so every other limit keeps its
        // shown value.
        SearchLimits limits = input->limitsGrid()->limits();
        limits.precisionPpm = 50;
        limits.minHits = 4;
        input->limitsGrid()->setLimits(limits);
        shoot(dialog, "digest_search_input.png");
        // The OK button goes through the dialog's own accept path. Returning dialog.result() hands
        // the driver what exec would have returned.
        input->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        return dialog.result();
    });
    DigestSearchDriver& driver = DigestSearchDriver::instance();
    driver.runSingle(nullptr);
    ASSERT_EQ(received.size(), 1u);
    // The runner gave an ok result, and the driver kept it in its results list.
    ASSERT_EQ(driver.results().size(), 1u) << "no result window in this build: the result is kept";

    // The expected record starts from the default parameters, like the dialog, and then takes the
    // typed values. Residues arrive upper-cased ("pept" becomes "PEPT"). The unticked 999.9 row
    // arrives with mass 0 but keeps "LADDER".
    DigestSearchRecord expected;
    ApplySearchParams(DigestSearchParams{}, expected);
    expected.tolerance.value = 0.005;
    expected.minHits = 4;
    expected.options = kSearchOptionOnLine;
    expected.info = "gel spot 4";
    expected.database = online + ".DA2";
    expected.enzymeNumber = 1;
    expected.rows[0] = {1200.5, 0, 1, 'C', 0, 0, 0, "", 0};
    expected.rows[1] = {1600.25, 0, 1, 'C', 0, 0, 0, "", 0};
    expected.rows[2] = {2211.1, 0, 1, 'C', 0, 0, 0, "PEPT", 0};
    // The row of 180 Da was cleared in place and the sorting moved it before the unticked row.
    expected.rows[4] = {0, 0, 0, 'C', 0, 0, 0, "LADDER", 0};
    // Three masses count: 1200.5, 1600.25 and 2211.1. The 180 Da entry was removed as too low, and
    // the unticked row is not counted.
    expected.massCount = 3;
    // Comparing the encoded bytes checks every field, including the ones the test never set. The
    // mismatch offset names the first byte that differs.
    const SearchRecordBytes got = EncodeSearchRecord(received[0]), want = EncodeSearchRecord(expected);
    const auto differ = std::mismatch(got.begin(), got.end(), want.begin());
    EXPECT_EQ(differ.first, got.end()) << "first differing byte " << (differ.first - got.begin());
    // Exactly one message is expected, the notice that the 180 Da mass was removed.
    EXPECT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries.at(0).text, kLowMassRemovedMessage);
    // "Save settings" was ticked: the next dialog opens with this search's values and masses.
    EXPECT_EQ(globalSettings().digestSearch.minHits, 4);
    // The second dialog shows the four rows kept from the first search, with "PEPT" still on row
    // 2. Rejecting it means the runner is not called, so `received` stays at one.
    qt::setModalRunnerForTesting([](QDialog& dialog) {
        auto* input = dynamic_cast<TpepMSsrcDlg*>(&dialog);
        EXPECT_EQ(input->gridRows().size(), 4u);
        EXPECT_EQ(input->gridRows()[2].residues, "PEPT");
        return int(QDialog::Rejected);
    });
    driver.runSingle(nullptr);
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(DigestSearchInputWindows, ASearchRunsUnderTheStatusWindow) {
    RecordingSink sink;
    ScopedMessageSink scope(sink);
    // With the recording runner cleared, the driver runs its own search on the on-line database
    // built in SetUp.
    DigestSearchDriver::instance().setRunner({});
    const auto proteins = ParseDa2(test::readFile(online + ".DA2"));
    ASSERT_TRUE(proteins && !proteins->empty());
    std::vector<double> masses;
    // The division shows the first peptide value is kept as mass times 1000, so 1234567 stands for
    // 1234.567. Only values above 200000, that is above 200, are kept. Every mass comes from
    // protein P1, so all of them should match there.
    for (const auto& peptide : proteins->front().peptides)
        if (peptide[0] > 200000) masses.push_back(peptide[0] / 1000.0);
    qt::setModalRunnerForTesting([&](QDialog& dialog) {
        if (auto* input = dynamic_cast<TpepMSsrcDlg*>(&dialog)) {
            input->setGridRows(RowsOfMasses(masses));
            SearchLimits limits = input->limitsGrid()->limits();
            // The assertion that all 12 test proteins fill a slot depends on these low and high
            // limits.
            limits.lowMass = 0;
            limits.highMass = 10;
            input->limitsGrid()->setLimits(limits);
            input->accept();
            return int(QDialog::Accepted);
        }
        return dialog.exec();   // the status window, which closes itself when the search ends
    });
    DigestSearchDriver::instance().runSingle(nullptr);
    ASSERT_EQ(DigestSearchDriver::instance().results().size(), 1u);
    const DigestSearchResult& result = DigestSearchDriver::instance().results()[0];
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.table.filled, 12);
    // Slot 1 is P1. Its match count must equal the number of masses taken from its peptides.
    EXPECT_EQ(result.table.slot(1).matchCount, static_cast<int>(masses.size()));
    EXPECT_EQ(result.table.slot(1).accession, "P1");
}

// F11 of the main window runs the driver through the factory; the database's own mass file is selected in the
// main window after the question.
TEST_F(DigestSearchInputWindows, TheMainWindowsCommandRunsTheSearch) {
    RecordingSink sink;
    ScopedMessageSink scope(sink);
    // The working folder at the start is restored at the end of the test, after the window is
    // gone.
    const std::filesystem::path launch = std::filesystem::current_path();
    // Files already in the scratch folder are not overwritten, because copy_file would fail on an
    // existing target.
    for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
        if (entry.is_regular_file() && !std::filesystem::exists(folder.file(entry.path().filename().string())))
            std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
    std::filesystem::copy_file(folder.file("AA_MASS.MSS"), folder.file("MONO.MSS"));
    std::string inf = test::readFile(online + ".INF");
    // The length 11 is that of "AA_MASS.MSS". The database's INF file then names MONO.MSS, a byte
    // copy of the default mass file.
    inf.replace(inf.find("AA_MASS.MSS"), 11, "MONO.MSS");
    folder.write("online.INF", inf);
    // The single scripted Yes answers the question about switching to the database's mass file.
    sink.scriptAnswers({MessageAnswer::Yes});

    RegisterDatabaseSearchCommands();
    {
        // The window lives in an inner scope, so it is destroyed before the factory entries are
        // removed and the working folder is restored.
        MainWindow window(folder.file("korva3"), {});
        window.show();
        QAction* command = window.findChild<QAction*>(QStringLiteral("actionDigestMassSearch"));
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->shortcut(), QKeySequence(Qt::Key_F11));
        EXPECT_TRUE(command->isEnabled());
        EXPECT_TRUE(window.findChild<QAction*>(QStringLiteral("actionMultipleDigestSearch"))->isEnabled());
        answers = {QString::fromStdString(online + ".DA2")};   // the settings name no database: asked at once
        qt::setModalRunnerForTesting([](QDialog& dialog) {
            auto* input = dynamic_cast<TpepMSsrcDlg*>(&dialog);
            if (!input) return int(QDialog::Rejected);
            input->setGridRows(RowsOfMasses({1500.5, 2500.25}));
            input->accept();
            return int(QDialog::Accepted);
        });
        command->trigger();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].database, online + ".DA2");
        EXPECT_EQ(received[0].massCount, 2);
        // Because the mass file was switched, the search record carries the switched flag. The
        // settings keep both the new mass file and the chosen database.
        EXPECT_NE(received[0].options & kSearchOptionMassFileSwitched, 0);
        EXPECT_EQ(globalSettings().massFile, "MONO.MSS");
        EXPECT_EQ(globalSettings().digestSearch.database, online + ".DA2");
    }
    // Both factory registrations made by RegisterDatabaseSearchCommands are removed so later tests
    // start without them.
    windowFactory().remove(WindowKind::DigestSearchInput);
    windowFactory().remove(WindowKind::MultipleDigestSearch);
    std::filesystem::current_path(launch);
}

// The shipped limits (neutral average masses, 1000 ppm with a 0.5 Da floor, 30-80 kDa) find nothing for a modern
// monoisotopic MH+ list; the dialog says in words what the search will do, and follows each change.
TEST_F(DigestSearchInputWindows, LimitsAreShownInWordsAsTheSearchAppliesThem) {
    DigestSearchSetup setup;
    ApplySearchParams(DigestSearchParams{}, setup.record);
    setup.record.database = online + ".DA2";
    setup.digestFolder = folder.path();
    // The dialog is built directly from a setup, without the driver, so its limits text can be
    // read straight away.
    TpepMSsrcDlg dialog(setup);
    const QString shipped = dialog.limitsWords()->text();
    for (const char* words : {"Masses are M (neutral), all matched as average masses.",
                              "Tolerance 1000 ppm, never less than 0.50 Da: 0.50 Da applies to every mass below 500 Da.",
                              "Only proteins of 30 to 80 kDa are searched."})
        EXPECT_TRUE(shipped.contains(QLatin1String(words))) << shipped.toStdString();
    // The codes of the grid say what they mean beside them.
    SearchLimitsGrid* grid = dialog.limitsGrid();
    EXPECT_EQ(grid->item(SearchLimitsGrid::ResidueType, 0)->text(), QStringLiteral("Residue type"));
    EXPECT_EQ(grid->item(SearchLimitsGrid::MassType, 1)->text(), QStringLiteral("M"));
    EXPECT_EQ(grid->item(SearchLimitsGrid::MassType, 2)->text(), QStringLiteral("neutral"));
    EXPECT_EQ(grid->item(SearchLimitsGrid::ResidueType, 2)->text(), QStringLiteral("sequence"));
    // Worked floor: 0.50 Da is 10 ppm of 50000 Da, while at the shipped 1000 ppm it is 1000 ppm of
    // 500 Da. The words must follow that threshold and the mass type.
    SearchLimits limits = dialog.limitsGrid()->limits();
    limits.precisionPpm = 10;
    limits.massType = kMassTypePlusH;
    limits.monoMass = 4000;
    dialog.limitsGrid()->setLimits(limits);
    const QString changed = dialog.limitsWords()->text();
    EXPECT_TRUE(changed.contains(QLatin1String("Masses are M+H (protonated), monoisotopic below 4000 Da, average above.")))
        << changed.toStdString();
    EXPECT_TRUE(changed.contains(QLatin1String("0.50 Da applies to every mass below 50000 Da."))) << changed.toStdString();
    EXPECT_EQ(grid->item(SearchLimitsGrid::MassType, 2)->text(), QStringLiteral("protonated"));
}

TEST_F(DigestSearchInputWindows, CopyPasteRoundTripAndPreScreen) {
    RecordingSink sink;
    ScopedMessageSink scope(sink);
    DigestSearchSetup setup;
    ApplySearchParams(DigestSearchParams{}, setup.record);
    setup.record.database = online + ".DA2";
    setup.digestFolder = folder.path();
    TpepMSsrcDlg dialog(setup);
    dialog.setGridRows({{1500.123456, true, "AK"}, {2000, true, ""}, {1.5, true, ""}, {900, false, ""}});
    // Copy writes every row, ticked or not, as a mass with four decimals right-aligned in ten
    // characters, each followed by CRLF. Residues are left out; for example 1500.123456 becomes "
    // 1500.1235".
    dialog.copyMasses();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), " 1500.1235\r\n 2000.0000\r\n    1.5000\r\n  900.0000\r\n");
    dialog.setGridRows({});
    // Pasting the copied text gives back the rounded masses, all ticked and with no residues.
    dialog.pasteMasses();
    EXPECT_EQ(dialog.gridRows(), (std::vector<MassGridRow>{{1500.1235, true, ""}, {2000, true, ""}, {1.5, true, ""},
                                                           {900, true, ""}}));

    dialog.setGridRows({{1500.5, true, "AK"}, {2000, true, ""}, {1.5, true, ""}, {900, false, ""}, {0, true, "LAD"}});
    std::vector<double> shown;
    // The pre-screen callback gets a peak list with the mass-1.5 row dropped. The callback itself
    // skips the zero-mass entry, and the unticked 900 is still offered. The second entry, 2000, is
    // switched off.
    setPreScreenDialog([&](QWidget*, PeakList& list) {
        for (const Peak& peak : list.entries)
            if (peak.mass > 0) shown.push_back(peak.mass);
        list[1].on = 0;   // 2000 switched off
        return true;
    });
    dialog.preScreen();
    EXPECT_EQ(shown, (std::vector<double>{1500.5, 2000, 900}));
    // After the pre-screen the rows are sorted by mass with the zero-mass "LAD" row last. The 1.5
    // row is gone, 2000 is now unticked and 900 stays unticked.
    EXPECT_EQ(dialog.gridRows(), (std::vector<MassGridRow>{{900, false, ""}, {1500.5, true, "AK"}, {2000, false, ""},
                                                           {0, true, "LAD"}}));
}

TEST_F(DigestSearchInputWindows, DatabaseChoicesOnAndOffLine) {
    RecordingSink sink;
    ScopedMessageSink scope(sink);
    TSelectDBfileDlg select(folder.path());
    ASSERT_TRUE(select.active());
    // Three entries: "None" plus the two .DA2 files built in SetUp.
    ASSERT_EQ(select.databaseList()->count(), 3);
    EXPECT_EQ(select.databaseList()->item(0)->text(), "None");
    select.databaseList()->setCurrentRow(1);   // offline.DA2
    EXPECT_TRUE(select.informationText()->toPlainText().endsWith("!!Database not available!!"));
    select.databaseList()->setCurrentRow(2);
    EXPECT_TRUE(select.informationText()->toPlainText().endsWith("Database available on-line"));
    // The information text names the enzyme and condition used by `build`. chosenFile returns the
    // full path of the current row.
    EXPECT_NE(select.informationText()->toPlainText().indexOf("Trypsin [/K/R-\\P]"), -1);
    EXPECT_EQ(select.chosenFile(), online + ".DA2");
    shoot(select, "select_database.png");

    test::ScratchFolder empty;
    // A folder without databases leaves the dialog inactive and reports the no-database message.
    TSelectDBfileDlg none(empty.path());
    EXPECT_FALSE(none.active());
    ASSERT_FALSE(sink.entries.empty());
    EXPECT_EQ(sink.entries.back().text, kNoDatabasesMessage);

    // The input dialog on the off-line database: no residues; a text file keeps it; a FastA file shows its panel.
    sink.entries.clear();
    DigestSearchSetup setup;
    setup.record.database = folder.file("offline.DA2");
    setup.digestFolder = folder.path();
    setup.enzymeNames = {"Trypsin", "Lys-C"};
    TpepMSsrcDlg input(setup);
    EXPECT_TRUE(input.massGrid()->isColumnHidden(2));
    EXPECT_EQ(input.databaseState().onLine, false);
    // The fixture's hook answers the file question with a plain text file. It is refused as not
    // FastA and the database stays unchanged.
    answers = {QString::fromStdString(folder.write("notes.txt", "plain words\n"))};
    input.chooseDatabase();
    EXPECT_EQ(input.database(), folder.file("offline.DA2"));
    ASSERT_FALSE(sink.entries.empty());
    EXPECT_EQ(sink.entries.back().text, kNotFastaMessage);
    // A FastA file is taken as the database. The raw FastA choice is ticked and its panel shown.
    answers = {QString::fromStdString(folder.write("raw.fasta", fastaOf(4)))};
    input.chooseDatabase();
    EXPECT_EQ(input.database(), folder.file("raw.fasta"));
    EXPECT_TRUE(input.rawFastaButton()->isChecked());
    EXPECT_FALSE(input.fastaPanel()->isHidden());
    input.replaceIndexBox()->setChecked(true);
    input.enzymeBox()->setCurrentIndex(1);
    input.setGridRows({{1500, true, ""}});
    input.accept();
    // Asking to replace the index requests a rebuild and clears the keep-digest-database bit.
    // Combo index 1 becomes enzyme number 2.
    EXPECT_TRUE(input.request().rebuildDigestDatabase);
    EXPECT_EQ(input.request().record.enzymeNumber, 2);
    EXPECT_EQ(input.request().record.mode & kSearchModeKeepDigestDatabase, 0);
}

TEST_F(DigestSearchInputWindows, MultipleSearchOfDroppedFilesAndOfMassListBlocks) {
    RecordingSink sink;
    ScopedMessageSink scope(sink);
    // Two droppable mass files and one binary file. The list file has four blocks; "empty" has no
    // masses, and one block's name holds a relative path.
    const std::string a = folder.write("a.txt", "1000.5\n1500.25\n");
    const std::string b = folder.write("b.pep", "!KORVA PEPTIDE\r\n2000.0000\b0.10\r\n");
    const std::string junk = folder.write("c.bin", std::string("\x01\x02\x03\x00", 4));
    folder.write("pmsSearchData.pml", ">first\r\n1100\r\n1200\r\n>../../escape\r\n1300\r\n>empty\r\n>third\r\n1400\r\n");

    bool useList = false;
    qt::setModalRunnerForTesting([&](QDialog& dialog) {
        auto* multi = dynamic_cast<TMultiDigMSSrcDlg*>(&dialog);
        if (!multi) return int(QDialog::Rejected);
        EXPECT_FALSE(multi->watchGroup()->isHidden());
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(a)), QUrl::fromLocalFile(QString::fromStdString(junk)),
                      QUrl::fromLocalFile(QString::fromStdString(b))});
        // Only the two mass files are accepted; the binary file is refused, so two files are
        // listed.
        EXPECT_EQ(multi->dropFiles(mime), 2);
        EXPECT_EQ(multi->fileList()->count(), 2);
        multi->pagesBox()->setValue(2);
        multi->useMassListBox()->setChecked(useList);
        multi->destinationEdit()->setText(QStringLiteral("/results"));
        shoot(dialog, useList ? "multiple_search_blocks.png" : "multiple_search_files.png");
        multi->accept();
        return int(QDialog::Accepted);
    });
    DigestSearchDriver& driver = DigestSearchDriver::instance();
    driver.runMultiple(nullptr);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].info, a);
    EXPECT_EQ(received[0].massCount, 2);
    EXPECT_EQ(received[1].info, b);
    EXPECT_EQ(received[1].rows[0].mass, 2000);
    // The options carry the multiple and report flags, the on-line flag and the pages value 2 set
    // on the dialog.
    EXPECT_EQ(received[1].options, kSearchOptionMultiple | kSearchOptionSaveReport | kSearchOptionOnLine | 2);
    EXPECT_EQ(sink.entries.back().text, "Multi digest mass search done!");

    received.clear();
    useList = true;
    // In list mode each block with masses becomes one search, so the empty block yields none. Its
    // info is the destination plus the block name, with each of the six characters of "../../"
    // replaced by an underscore.
    driver.runMultiple(nullptr);
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].info, "/results/first");
    EXPECT_EQ(received[1].info, "/results/______escape");
    EXPECT_EQ(received[2].info, "/results/third");
    EXPECT_EQ(received[2].rows[0].mass, 1400);
    // With pauseTicks at 0 no pause is counted.
    EXPECT_EQ(sink.pausedTicks, 0);

    // The pause between searches, and Cancel between them: the search under way finishes, the rest are left.
    received.clear();
    driver.pauseTicks = 3;
    // This runner cancels any progress dialog during the first search. That search still
    // completes, and the remaining two are counted as cancelled.
    driver.setRunner([this](const DigestSearchRecord& record, bool, QWidget*) {
        received.push_back(record);
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(widget)) progress->cancel();
        DigestSearchResult result;
        result.record = record;
        return result;
    });
    driver.runMultiple(nullptr);
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(driver.cancelledSearches, 2);
    EXPECT_EQ(sink.pausedTicks, 0) << "no pause before the first search";
    received.clear();
    // A runner that never cancels lets all three blocks run. The 6 paused ticks are 3 ticks before
    // each of the second and third searches.
    driver.setRunner([this](const DigestSearchRecord& record, bool, QWidget*) {
        received.push_back(record);
        return DigestSearchResult{};
    });
    driver.runMultiple(nullptr);
    EXPECT_EQ(received.size(), 3u);
    EXPECT_EQ(sink.pausedTicks, 6);
}

TEST_F(DigestSearchInputWindows, DeleteDialogCutsTickedBlocks) {
    RecordingSink sink;
    ScopedMessageSink scope(sink);
    const std::string path = folder.write("list.pml", ">one\r\n1000\r\n>two\r\n2000\r\n>three\r\n3000\r\n");
    TDelPMSmsDlg dialog(path);
    // One item per block plus a closing line count. "    3>two" shows the file line where that
    // block starts, right-aligned in five characters, and "    6 lines" gives the file's total.
    ASSERT_EQ(dialog.blockList()->count(), 4);
    EXPECT_EQ(dialog.blockList()->item(1)->text(), "    3>two");
    EXPECT_EQ(dialog.blockList()->item(3)->text(), "    6 lines");
    dialog.blockList()->item(1)->setCheckState(Qt::Checked);
    shoot(dialog, "delete_mass_list.png");
    // Accepting rewrites the file without the ticked block's header and mass lines.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(test::readFile(path), ">one\r\n1000\r\n>three\r\n3000\r\n");
}

}  // namespace
}  // namespace korva
