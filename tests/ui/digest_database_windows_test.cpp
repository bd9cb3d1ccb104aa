/*
 * Exercises the digest-database wizard (TwizMkDbDlg) and the database maker window (TmkDigDBDlg)
 * through their public controls rather than real user input. Each test gets a scratch folder for
 * FastA input and output files. It also gets a RecordingSink that captures every message and
 * confirmation, and scripted answers stand in for the user. Modal runs and file dialogs are routed
 * through testing hooks, and TearDown clears those hooks. The maker tests pump the Qt event loop
 * through Wait until the worker reports a final status, then compare the files on disk.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QValidator>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "core/mass_table.h"
#include "core/ui/window_factory.h"
#include "dbsearch/ui/make_digest_db_dialog.h"
#include "dbsearch/ui/make_digest_db_wizard.h"
#include "platform/message_sink.h"
#include "platform/qt/user_dialogs.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

// `entries` small proteins with Swiss-Prot style headers, LF line ends; each has seven tryptic peptides.
std::string Fasta(int entries) {
    // Each entry is one header line of about 33 bytes plus a 42-byte sequence line, so Fasta(3) is
    // about 225 bytes and Fasta(100) about 7,500, which falls on either side of the wizard's
    // 5000-byte floor. Trypsin cuts after K2, R19, R23, R24, K28 and R34, and no P follows any of
    // them. That gives six cuts and seven peptides, under "/K/R-" as well.
    std::string text;
    for (int i = 1; i <= entries; ++i) {
        text += ">sp|P" + std::to_string(10000 + i) + "|TEST_" + std::to_string(i) + " Test protein " + std::to_string(i) + "\n";
        text += "MKWVTFISLLCLFSSAYSRGVFRRDTHKSEIAHRFNDLGEE\n";
    }
    return text;
}

DigestWizardSetup WizardSetup(const test::ScratchFolder& folder) {
    // Slot 1 holds Trypsin and slot 2 holds Lys-C, so chooseEnzyme(1) and chooseEnzyme(2) in the
    // tests pick these. The system and digest folders are both the scratch folder, so proposed
    // outputs land beside the test's files.
    DigestWizardSetup setup;
    setup.massFiles = {"AA_MASS.MSS"};
    setup.currentMassFile = "AA_MASS.MSS";
    setup.systemFolder = folder.path();
    setup.digestFolder = folder.path();
    setup.enzymes.setSlot(1, "Trypsin", "/K/R-\\P");
    setup.enzymes.setSlot(2, "Lys-C", "/K-");
    setup.table = defaultMassTable();
    return setup;
}

bool Wait(const std::function<bool()>& done) {
    QElapsedTimer clock;
    // Pumps events in 20 ms slices for up to 30 s so that queued signals from the build worker
    // reach the dialog. The final call to done() is made again, so a condition that turns true
    // right at the deadline still counts as success.
    clock.start();
    while (!done() && clock.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

void SaveScreenshot(QWidget& window, const char* name) {
    // Saves a picture only when KORVA_SCREENSHOTS names a folder; otherwise it does nothing, so
    // runs without the variable write no files.
    if (const char* folder = std::getenv("KORVA_SCREENSHOTS")) window.grab().save(QString::fromUtf8(folder) + "/" + name);
}

// Drives the wizard through its four pages for `database`; the name is what page 3 proposes unless given.
void FillWizard(TwizMkDbDlg& wizard, const std::string& database, const QString& name = {}) {
    // page() counts from 0, so after the three next() calls the wizard rests on page index 3,
    // which is Page 4/4.
    ASSERT_TRUE(wizard.next());   // page 1 has nothing to check
    wizard.chooseDatabase(QString::fromStdString(database));
    ASSERT_TRUE(wizard.next());
    wizard.chooseEnzyme(1);
    // An empty name leaves the text the enzyme choice proposed.
    if (!name.isEmpty()) wizard.nameEdit()->setText(name);
    ASSERT_TRUE(wizard.next());
}

class DigestDatabaseWindows : public ::testing::Test {
protected:
    void SetUp() override { test::guiApplication(); }
    void TearDown() override {
        // Both hooks are global and the lambdas installed by the tests capture that test's locals
        // by reference, so they are cleared before those locals go out of scope.
        qt::setModalRunnerForTesting({});
        qt::setDialogHookForTesting({});
    }
    test::ScratchFolder folder_;
    // Declared before scoped_, so the sink is built first and destroyed last, and it outlives the
    // redirect that points at it.
    RecordingSink sink_;
    ScopedMessageSink scoped_{sink_};
};

TEST_F(DigestDatabaseWindows, WizardPagesCheckWhatTheyAskFor) {
    const std::string tiny = folder_.write("tiny.fasta", Fasta(3));
    const std::string text = folder_.write("notes.txt", std::string(6000, 'x'));
    const std::string database = folder_.write("proteins.fasta", Fasta(100));
    TwizMkDbDlg wizard(WizardSetup(folder_));
    // A new wizard starts on its first page with Previous disabled.
    EXPECT_EQ(wizard.pageLabel()->text(), "Page 1/4");
    EXPECT_FALSE(wizard.previousButton()->isEnabled());
    EXPECT_TRUE(wizard.oxidizedButton()->isChecked());   // the default table's cysteine
    ASSERT_TRUE(wizard.next());
    EXPECT_EQ(wizard.pageLabel()->text(), "Page 2/4");

    // The open dialog offers FastA files by their usual extensions and starts in the digest folder.
    std::optional<qt::DialogRequest> asked;
    // The hook answers the browse button with the 100-entry database and records the request, so
    // the test can check the filters and the start folder that were offered.
    qt::setDialogHookForTesting([&](const qt::DialogRequest& request) -> std::optional<qt::DialogAnswer> {
        asked = request;
        return qt::DialogAnswer{.path = QString::fromStdString(database)};
    });
    wizard.findChild<QPushButton*>("databaseBrowse")->click();
    ASSERT_TRUE(asked);
    EXPECT_TRUE(asked->filters.front().contains("*.fasta"));
    EXPECT_TRUE(asked->filters.front().contains("*.fa"));
    EXPECT_EQ(asked->folder.toStdString(), folder_.path());
    EXPECT_TRUE(wizard.formatBox()->isEnabled());
    EXPECT_EQ(wizard.formatBox()->currentIndex(), kFormat2LineVms);
    // The output folder follows the chosen database's parent, which is the scratch folder, and
    // this is why request.base later ends up inside folder_.
    EXPECT_EQ(fs::path(wizard.outputEdit()->text().toStdString()), fs::path(database).parent_path());

    struct Case {
        std::string path;
        const char* error;
    };
    // Each case fails a different check. Both an empty path and a missing file give the same
    // message. The 3-entry file, at about 225 bytes, fails the size test. The 6000 'x' bytes pass
    // the size test but fail the format test.
    const Case refused[] = {
        {"", "Invalid or no database specified"},
        {folder_.file("missing.fasta"), "Invalid or no database specified"},
        {tiny, "File too small to index\r(<5000 bytes)"},
        {text, "File not recognized as FastA format"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.path);
        // Cleared each round so that back() is the message caused by this case alone.
        sink_.entries.clear();
        wizard.chooseDatabase(QString::fromStdString(c.path));
        EXPECT_FALSE(wizard.next());
        // A refused next() keeps the wizard on page index 1, Page 2/4.
        EXPECT_EQ(wizard.page(), 1);
        ASSERT_FALSE(sink_.entries.empty());
        EXPECT_EQ(sink_.entries.back().text, c.error);
    }
    wizard.chooseDatabase(QString::fromStdString(database));
    ASSERT_TRUE(wizard.next());

    // Page 3: an enzyme proposes the name; only letters, digits and "_" get into it.
    wizard.chooseEnzyme(2);
    EXPECT_EQ(wizard.conditionEdit()->text(), "/K-");
    // This is the name the wizard is expected to propose once Lys-C in slot 2 is chosen with
    // AA_MASS.MSS as the mass file.
    EXPECT_EQ(wizard.nameEdit()->text(), "Lys_AA_M");
    // Separators, a space, a drive colon and a backslash must each make the validator return
    // Invalid.
    for (QString typed : {QStringLiteral("../etc/x"), QStringLiteral("a b"), QStringLiteral("C:x"), QStringLiteral("a\\b")}) {
        int at = 0;
        EXPECT_EQ(wizard.nameEdit()->validator()->validate(typed, at), QValidator::Invalid) << typed.toStdString();
    }
    // setText does not go through the validator, so next() itself must refuse ".." and stay on
    // page index 2.
    wizard.nameEdit()->setText("..");   // past the validator, as a program could
    sink_.entries.clear();
    EXPECT_FALSE(wizard.next());
    EXPECT_EQ(wizard.page(), 2);
    wizard.nameEdit()->setText("lysc");
    wizard.conditionEdit()->clear();
    EXPECT_FALSE(wizard.next());
    // The sink was cleared before the ".." attempt, so the expected 2 is one message for ".." plus
    // one for the empty condition.
    EXPECT_EQ(sink_.entries.size(), 2u);
    wizard.conditionEdit()->setText("/K-");
    ASSERT_TRUE(wizard.next());
    EXPECT_EQ(wizard.pageLabel()->text(), "Page 4/4");
    EXPECT_FALSE(wizard.commentEdit()->text().isEmpty());
    // Going back from page 4 lands on page index 2, and next() must then pass page 3's checks
    // again with the same values.
    wizard.previous();
    EXPECT_EQ(wizard.page(), 2);
    ASSERT_TRUE(wizard.next());

    // Choosing reduced cysteine here changes the table given back by massTable().
    wizard.reducedButton()->setChecked(true);
    ASSERT_TRUE(wizard.next());
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    const DigestBuildRequest request = wizard.request();
    EXPECT_EQ(request.databasePath, database);
    EXPECT_EQ(fs::path(request.base), fs::path(folder_.path()) / "lysc");
    EXPECT_EQ(request.enzyme, "Lys-C");
    EXPECT_EQ(request.condition, "/K-");
    // 0 means the format was detected rather than forced by the user.
    EXPECT_EQ(request.formatOverride, 0);   // detected, not overridden
    EXPECT_EQ(CysState(wizard.massTable()), 1);
    EXPECT_EQ(CysState(defaultMassTable()), 0);   // a copy changed, not the table it came from
}

TEST_F(DigestDatabaseWindows, WizardAsksBeforeReplacingADatabase) {
    const std::string database = folder_.write("proteins.fasta", Fasta(100));
    // An existing old.INF makes the name "old" collide with a database already in the folder.
    folder_.write("old.INF", "KORVA 3.0\n");
    TwizMkDbDlg wizard(WizardSetup(folder_));
    FillWizard(wizard, database, "old");
    // The two scripted answers are used in order: No for the first next() and Yes for the second.
    sink_.scriptAnswers({MessageAnswer::No, MessageAnswer::Yes});
    EXPECT_FALSE(wizard.next());
    // Answering No keeps the wizard on its last page, index 3, and exactly one confirmation is
    // logged.
    EXPECT_EQ(wizard.page(), 3);
    ASSERT_EQ(sink_.entries.size(), 1u);
    EXPECT_EQ(sink_.entries[0].kind, MessageKind::Confirmation);
    EXPECT_TRUE(wizard.next());
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

// The whole path of the main window's command: the wizard run as a modal dialog, then the maker to
// "Database done", and the database it wrote can be searched.
TEST_F(DigestDatabaseWindows, MenuCommandRunsWizardThenMakerToADatabase) {
    const std::string database = folder_.write("proteins.fasta", Fasta(120));
    WindowFactory factory;
    factory.add(WindowKind::MakeDigestDatabase, MakeDigestDatabase);
    // The registration reads the program's settings; the modal runner installed below replaces the
    // user in driving the wizard.
    ASSERT_TRUE(factory.has(WindowKind::MakeDigestDatabase));
    // The registration reads the program's settings; the wizard's own setup is what the test drives.
    qt::setModalRunnerForTesting([&](QDialog& dialog) {
        auto* wizard = qobject_cast<TwizMkDbDlg*>(&dialog);
        // Only the wizard is driven, and any other modal dialog is rejected.
        if (!wizard) return static_cast<int>(QDialog::Rejected);
        wizard->next();
        wizard->chooseDatabase(QString::fromStdString(database));
        wizard->next();
        // Replacing Trypsin's condition keeps the seven cuts per protein, because no proline
        // follows.
        wizard->conditionEdit()->setText("/K/R-");   // no proline follows K or R in these proteins
        wizard->nameEdit()->setText("tryp");
        wizard->next();
        wizard->next();
        return wizard->result();
    });
    // make() hands back no window here, so the maker is looked up among the application's
    // top-level widgets instead.
    EXPECT_EQ(factory.make(WindowKind::MakeDigestDatabase, nullptr), nullptr);
    TmkDigDBDlg* maker = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<TmkDigDBDlg*>(widget)) maker = found;
    ASSERT_NE(maker, nullptr);
    EXPECT_TRUE(maker->windowTitle().endsWith("proteins.fasta"));
    // "Database done" is the final status. After it, OK is enabled, Cancel is disabled and the
    // progress bar stands at 100.
    ASSERT_TRUE(Wait([&] { return maker->statusLabel()->text() == "Database done"; }));
    EXPECT_TRUE(maker->okButton()->isEnabled());
    EXPECT_FALSE(maker->cancelButton()->isEnabled());
    EXPECT_EQ(maker->progressBar()->value(), 100);
    EXPECT_EQ(maker->result().entries, 120);
    // Seven tryptic peptides in each of the 120 proteins gives 840.
    EXPECT_EQ(maker->result().peptides, 120 * 7);
    // The written database must pass the online check under its base name "tryp" in the scratch
    // folder.
    const OnLineStatus online = DatabaseOnLine(folder_.file("tryp"));
    EXPECT_TRUE(online.ok) << online.error;
    EXPECT_EQ(online.info.entries, 120);
    EXPECT_EQ(online.info.enzyme, "Rule");   // the condition was edited away from the chosen enzyme's
    SaveScreenshot(*maker, "digest_database_maker.png");
    // Clicking OK closes the maker so it does not stay open among the top-level widgets for later
    // tests.
    maker->okButton()->click();
}

// A cancel mid-build and a failing build both leave the database built before under that name as it was.
TEST_F(DigestDatabaseWindows, CancelAndFailureLeaveThePreviousDatabaseWhole) {
    // 1600 entries, about 120 KB, gives the build several progress reports to stop at.
    const std::string database = folder_.write("proteins.fasta", Fasta(1600));
    DigestBuildRequest request;
    request.databasePath = database;
    request.base = folder_.file("db");
    request.enzyme = "Trypsin";
    request.condition = "/K/R-\\P";
    {
        // The first build runs in its own scope so its dialog is gone before its three output
        // files are read as the reference.
        TmkDigDBDlg first(request, defaultMassTable());
        first.show();
        ASSERT_TRUE(Wait([&] { return !first.running() && first.statusLabel()->text() == "Database done"; }));
    }
    const std::string da2 = test::readFile(folder_.file("db.DA2"));
    const std::string nam = test::readFile(folder_.file("db.NAM"));
    const std::string inf = test::readFile(folder_.file("db.INF"));

    request.condition = "/K-";
    TmkDigDBDlg second(request, defaultMassTable());
    // The worker waits after its first report of 500 entries until Cancel was clicked.
    QSemaphore clicked;
    // The gate runs on the worker and blocks on the semaphore, so the build stays paused with a
    // partial count shown until the test releases it.
    second.setProgressGate([&] { clicked.acquire(); });
    std::optional<DigestBuildStatus> finished;
    // The status is copied into the optional, which is what the Wait below polls.
    QObject::connect(&second, &TmkDigDBDlg::buildFinished, [&](DigestBuildStatus status) { finished = status; });
    second.show();
    // While paused, the dialog must show "Working", keep OK disabled and show progress strictly
    // between 0 and 100.
    ASSERT_TRUE(Wait([&] { return second.entriesLabel()->text() == "Entries: 500"; }));
    EXPECT_EQ(second.statusLabel()->text(), "Working");
    EXPECT_FALSE(second.okButton()->isEnabled());
    EXPECT_GT(second.progressBar()->value(), 0);
    EXPECT_LT(second.progressBar()->value(), 100);
    second.cancelButton()->click();
    // 100 permits let the worker pass its next gate calls without blocking again after Cancel was
    // clicked.
    clicked.release(100);
    ASSERT_TRUE(Wait([&] { return finished.has_value(); }));
    EXPECT_EQ(*finished, DigestBuildStatus::Aborted);
    EXPECT_EQ(second.statusLabel()->text(), "Database aborted");
    EXPECT_TRUE(second.okButton()->isEnabled());

    // failAfterBytes makes writing fail after 3000 bytes.
    request.failAfterBytes = 3000;   // the disk fills up mid-build
    TmkDigDBDlg third(request, defaultMassTable());
    third.show();
    ASSERT_TRUE(Wait([&] { return !third.running() && third.statusLabel()->text() == "Database aborted"; }));
    ASSERT_FALSE(sink_.entries.empty());
    // A failed build must report an error message and end with the status "Database aborted".
    EXPECT_EQ(sink_.entries.back().kind, MessageKind::Error);

    // Neither the cancelled build nor the failed one may change db.DA2, db.NAM or db.INF from what
    // the first build wrote.
    EXPECT_EQ(test::readFile(folder_.file("db.DA2")), da2);
    EXPECT_EQ(test::readFile(folder_.file("db.NAM")), nam);
    EXPECT_EQ(test::readFile(folder_.file("db.INF")), inf);
    // No file with a .part extension may be left in the folder by either build.
    for (const auto& entry : fs::directory_iterator(folder_.path()))
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
}

}  // namespace
}  // namespace korva
