/*
 * Drives the main window's web features against a server inside the test: the web bar, the list
 * retrieval dialog, the Entrez search dialog, proxy setup and the update check. Before the window
 * is built, the fixture copies the test data folder into a scratch folder and points the WEB
 * settings at the local server. It also installs hooks that replay queued dialog answers, run
 * modal dialogs through a test-set function, and collect the files handed to the main window.
 * Tests then assert on the server's recorded requests, the recording sink's messages and the
 * sequence windows that appear. TearDown destroys the window first and then clears each hook.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QCheckBox>
#include <QToolButton>

#include <deque>
#include <filesystem>

#include "core/settings.h"
#include "core/ui/window_factory.h"
#include "external/ui/entrez_dialog.h"
#include "external/ui/external_commands.h"
#include "external/ui/proxy_dialog.h"
#include "external/ui/retrieve_dialog.h"
#include "external/ui/update_check.h"
#include "external/ui/web_retrieval.h"
#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "platform/qt/notifications.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/main_window.h"
#include "shell/ui/sequence_window.h"
#include "tests/external/web_fixtures.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"
#include "tests/web/local_server.h"

namespace korva {
namespace {

using test::Answer;
using test::ok;
using test::status;
using test::webFixture;

// Pumps the event loop in slices of up to 20 ms until the condition holds or ms milliseconds pass.
// The result is a final call of the condition, so a condition that comes true right at the
// deadline still counts. Example: with the default 8000 ms, a window that appears after 300 ms
// ends the loop at once with true.
template <typename Condition>
bool waitFor(Condition condition, int ms = 8000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// The main window over a program folder whose settings send every request to a server in the test.
class WebWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        // The working directory is saved before anything runs so that TearDown can put it back,
        // and a change made during one test does not carry into the next.
        launchFolder_ = std::filesystem::current_path();
        // Only regular files are copied, so any subfolders of the data folder are left out of the
        // scratch folder.
        for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
        // KORVA.INI is rewritten before MainWindow is constructed below, so the window picks up
        // the local server's URLs from the start.
        IniFile ini;
        ini.load(folder.file("KORVA.INI"));
        ini.writeString("WEB", "UNIPROT", server.base() + "/uniprot");
        ini.writeString("WEB", "EUTILS", server.base() + "/eutils");
        ini.writeString("WEB", "UPDATEURL", server.base() + "/VerInfo.txt");
        ini.writeString("WEB", "TIMEOUT", "3");
        ini.save(folder.file("KORVA.INI"));
        server.route([this](const std::string& target) { return answerFor(target); });
        RegisterExternalCommands();
        qt::setDialogHookForTesting([this](const qt::DialogRequest& request) -> std::optional<qt::DialogAnswer> {
            requests.push_back(request);
            if (answers.empty()) return std::nullopt;
            auto answer = answers.front();
            answers.pop_front();
            return answer;
        });
        // With no modal function set by the test, every modal dialog counts as rejected.
        qt::setModalRunnerForTesting([this](QDialog& dialog) { return modal ? modal(dialog) : int(QDialog::Rejected); });
        // Only ImportWebResult notices are kept; their text is the path of the file handed to the
        // main window.
        qt::router().setObserverForTesting([this](QWidget*, const qt::Notice& notice) {
            if (notice.id == qt::Notification::ImportWebResult) handedOver.push_back(notice.text);
        });
        // The window is made last, after the INI and all hooks are in place, with an empty
        // argument list.
        window = std::make_unique<MainWindow>(folder.file("korva3"), std::vector<std::string>{});
        window->show();
    }
    void TearDown() override {
        // The window goes first, while the hooks it may still reach are installed; each hook is
        // then reset to an empty function.
        window.reset();
        qt::router().setObserverForTesting({});
        qt::setDialogHookForTesting({});
        qt::setModalRunnerForTesting({});
        std::filesystem::current_path(launchFolder_);
    }

    // UniProt and the version file are matched exactly, while eutils targets are matched by prefix
    // because more query parameters follow the trailing '&'. SLOW1 and the "silent" search get
    // Silent answers, which never reply. Anything else is a 404. Example:
    // "/eutils/efetch.fcgi?db=protein&id=NOPE1&..." matches nothing and gets "404 Not Found".
    Answer answerFor(const std::string& target) {
        if (target == "/uniprot/uniprotkb/P15455.txt") return ok(webFixture("uniprot_p15455.txt"));
        if (target.starts_with("/eutils/efetch.fcgi?db=protein&id=ACN78416&")) return ok(webFixture("acn78416.genpept"));
        if (target.starts_with("/eutils/efetch.fcgi?db=protein&id=SLOW1&")) {
            Answer answer;
            answer.mode = Answer::Mode::Silent;
            return answer;
        }
        if (target.starts_with("/eutils/esearch.fcgi?db=protein&term=cruciferin")) return ok(webFixture("esearch_hits.xml"));
        if (target.starts_with("/eutils/esearch.fcgi?db=protein&term=silent")) {
            Answer answer;
            answer.mode = Answer::Mode::Silent;
            return answer;
        }
        if (target.starts_with("/eutils/efetch.fcgi?db=protein&id=20178,224999306&rettype=gp"))
            return ok(webFixture("efetch_two.genpept"));
        // The update test expects INFO's '|' to come back as '\r' in the message, and INFOCOUNT to
        // land in defaults.infoCount as 2.
        if (target == "/VerInfo.txt") return ok("[UPDATES]\r\nVERSION=9.50\r\nINFO=Faster|searches\r\nINFOCOUNT=2\r\n");
        return status(404, "Not Found");
    }

    // Collects the sequence windows among the router's children by dynamic_cast; any other child
    // window is skipped.
    std::vector<TSeqWindow*> sequenceWindows() const {
        std::vector<TSeqWindow*> found;
        for (QWidget* child : qt::router().children())
            if (auto* sequence = dynamic_cast<TSeqWindow*>(child)) found.push_back(sequence);
        return found;
    }
    // True when any recorded message contains part as a substring.
    bool told(const std::string& part) const {
        for (const auto& entry : sink.entries)
            if (entry.text.find(part) != std::string::npos) return true;
        return false;
    }

    test::ScratchFolder folder;
    RecordingSink sink;
    // It is declared after sink, so it is destroyed before sink and never points at a dead sink.
    ScopedMessageSink scoped{sink};
    test::LocalServer server;
    // Answers are pushed by the tests and popped by the dialog hook in SetUp, one per dialog
    // request.
    std::deque<std::optional<qt::DialogAnswer>> answers;
    std::vector<qt::DialogRequest> requests;
    std::function<int(QDialog&)> modal;
    std::unique_ptr<MainWindow> window;
    QStringList handedOver;   // the files handed to the main window

private:
    std::filesystem::path launchFolder_;
};

// A GenPept accession opens one window of 225 residues. A 404 is shown in the bar with its status
// line. The third input contains '&', and the server's count stays at 2 afterwards, so it is
// turned away before any request is sent.
TEST_F(WebWindowsTest, TheWebBarOpensAGenPeptEntryAndSaysWhatFailed) {
    auto* bar = window->findChild<QLineEdit*>(QStringLiteral("EntrezEdit"));
    auto* button = window->findChild<QToolButton*>(QStringLiteral("webButton"));
    ASSERT_TRUE(bar && button);
    EXPECT_TRUE(button->isEnabled());
    bar->setText(QStringLiteral("ACN78416"));
    button->click();
    ASSERT_TRUE(waitFor([&] { return sequenceWindows().size() == 1; }));
    EXPECT_EQ(sequenceWindows()[0]->record().length, 225);
    EXPECT_EQ(bar->text(), QStringLiteral("Done ncbi"));
    // The private file was read and removed.
    ASSERT_EQ(handedOver.size(), 1u);
    // The notice's path no longer exists once the window has read it.
    EXPECT_FALSE(std::filesystem::exists(handedOver[0].toStdString()));

    bar->setText(QStringLiteral("NOPE1"));
    button->click();
    EXPECT_TRUE(waitFor([&] { return bar->text().startsWith(QStringLiteral("No result!")); }));
    EXPECT_EQ(bar->text(), QStringLiteral("No result! (HTTP 404 Not Found)"));
    bar->setText(QStringLiteral("P1&db=x"));
    button->click();
    EXPECT_TRUE(waitFor([&] { return bar->text().startsWith(QStringLiteral("No result!")); }));
    // The two requests are the ACN78416 and NOPE1 lookups.
    EXPECT_EQ(server.requests.size(), 2u);
    EXPECT_EQ(sequenceWindows().size(), 1u);
}

// Each memo line is an accession, optionally followed by words, and gets a status suffix after
// retrieval. "AB" is left as it was and opens no window, so only P15455 and ACN78416 make the two
// windows. In the second round, destination index 1 sends the entries to the queued file instead
// of to windows. In the third round, no file answer is queued.
TEST_F(WebWindowsTest, TheListDialogFetchesToWindowsAndToAFile) {
    window->findChild<QAction*>(QStringLiteral("actionRetrieveList"))->trigger();
    auto* dialog = window->findChild<TRetrieveDlg*>();
    ASSERT_TRUE(dialog);
    auto* memo = dialog->findChild<QPlainTextEdit*>(QStringLiteral("memo"));
    memo->setPlainText(QStringLiteral("P15455 cruciferin\nAB\nACN78416\nNOPE1"));
    dialog->retrieve();
    ASSERT_TRUE(waitFor([&] { return dialog->running() == 0 && sequenceWindows().size() == 2; }));
    const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(lines[0], QStringLiteral("P15455 cruciferin - Sequence retrieved"));
    EXPECT_EQ(lines[1], QStringLiteral("AB"));
    EXPECT_EQ(lines[2], QStringLiteral("ACN78416 - Sequence retrieved"));
    EXPECT_EQ(lines[3], QStringLiteral("NOPE1 - not found (HTTP 404 Not Found)"));

    memo->setPlainText(QStringLiteral("P15455\nACN78416"));
    dialog->findChild<QComboBox*>(QStringLiteral("destinationBox"))->setCurrentIndex(1);
    dialog->findChild<QComboBox*>(QStringLiteral("formatBox"))->setCurrentIndex(2);
    qt::DialogAnswer file;
    file.path = QString::fromStdString(folder.file("web.fa"));
    answers.push_back(file);
    dialog->retrieve();
    ASSERT_TRUE(waitFor([&] { return dialog->running() == 0; }));
    const std::string fasta = test::readFile(folder.file("web.fa"));
    // Two '>' lines show that both entries were written as FASTA records into the one file.
    EXPECT_EQ(std::count(fasta.begin(), fasta.end(), '>'), 2) << fasta;
    EXPECT_EQ(sequenceWindows().size(), 2u);

    dialog->retrieve();   // no file name: nothing starts
    EXPECT_TRUE(told("I quit!"));
    delete dialog;
}

// Searching "cruciferin" with field index 1 adds the [PROT] tag, percent-encoded as %5B and %5D in
// the query. The esearch fixture gives two hits, and selecting row 1 shows that hit's record text.
// The "silent" search is answered by a server that never replies, so only the abort button ends
// it. After the abort, the search button is usable again.
TEST_F(WebWindowsTest, TheEntrezSearchListsRetrievesAndAborts) {
    window->findChild<QAction*>(QStringLiteral("actionWebEntrez"))->trigger();
    auto* dialog = window->findChild<TWeb1Dlg*>();
    ASSERT_TRUE(dialog);
    dialog->findChild<QLineEdit*>(QStringLiteral("term1"))->setText(QStringLiteral("cruciferin"));
    dialog->findChild<QComboBox*>(QStringLiteral("field1"))->setCurrentIndex(1);
    dialog->findChild<QComboBox*>(QStringLiteral("displayBox"))->setCurrentIndex(1);
    dialog->findChild<QComboBox*>(QStringLiteral("maxBox"))->setCurrentIndex(0);
    dialog->search();
    ASSERT_TRUE(waitFor([&] { return dialog->hits().size() == 2; }));
    EXPECT_EQ(dialog->status(), QStringLiteral("2 sequences"));
    EXPECT_TRUE(dialog->searchText().contains(QStringLiteral("term=cruciferin%5BPROT%5D")));
    EXPECT_FALSE(told("Maximum number of proteins exceeded!"));   // 3 match, 25 were allowed
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("hitList"));
    list->setCurrentRow(1);
    EXPECT_TRUE(dialog->findChild<QPlainTextEdit*>(QStringLiteral("recordText"))->toPlainText().contains(
        QStringLiteral("galactosyltransferase B")));
    dialog->retrieveSelected();
    ASSERT_TRUE(waitFor([&] { return sequenceWindows().size() == 1; }));
    EXPECT_EQ(sequenceWindows()[0]->record().length, 225);

    // The scripted No and the rejecting modal function stand in for the print option questions.
    sink.scriptAnswers({MessageAnswer::No});
    modal = [](QDialog&) { return int(QDialog::Rejected); };
    dialog->print();   // the whole list: the print options are asked for, nothing fails

    dialog->findChild<QLineEdit*>(QStringLiteral("term1"))->setText(QStringLiteral("silent"));
    dialog->search();
    EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("abortButton"))->isEnabled());
    // Abort is clicked only after the server has received the third request, so a transfer is
    // actually in flight when it is aborted.
    ASSERT_TRUE(waitFor([&] { return server.requests.size() == 3; }));
    dialog->findChild<QPushButton*>(QStringLiteral("abortButton"))->click();
    EXPECT_TRUE(waitFor([&] { return dialog->status() == QStringLiteral("Transfer aborted."); }));
    EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("searchButton"))->isEnabled());
    delete dialog;
}

// The modal function fills the proxy dialog and accepts it, and the settings take the enabled
// flag, user and port. The retrieval URLs are then moved to an invalid host so that the requests
// go to the proxy address, where nothing answers. One queued password must serve both retrievals,
// through a single hidden-input request. The password must also appear in no recorded message.
TEST_F(WebWindowsTest, TheProxyIsSetUpAndItsPasswordAskedOnce) {
    modal = [](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("serverEdit"))->setText(QStringLiteral("127.0.0.1"));
        dialog.findChild<QLineEdit*>(QStringLiteral("userEdit"))->setText(QStringLiteral("alice"));
        dialog.findChild<QSpinBox*>(QStringLiteral("portEdit"))->setValue(3128);
        dialog.findChild<QCheckBox*>(QStringLiteral("useProxyBox"))->setChecked(true);
        return int(QDialog::Accepted);
    };
    window->findChild<QAction*>(QStringLiteral("actionSetupProxy"))->trigger();
    EXPECT_TRUE(globalSettings().proxy.enabled);
    EXPECT_EQ(globalSettings().proxy.userName, "alice");
    EXPECT_EQ(globalSettings().proxy.port, 3128);
    // Two retrievals of hosts outside through the proxy (nothing listens there): one question, hidden typing.
    IniFile ini;
    ini.load(globalSettings().settingsFile);
    ini.writeString("WEB", "UNIPROT", "https://sequences.invalid");
    ini.writeString("WEB", "EUTILS", "https://sequences.invalid");
    ini.save(globalSettings().settingsFile);
    qt::DialogAnswer password;
    password.text = QStringLiteral("pw-9876");
    answers.push_back(password);
    int done = 0;
    // Each retrieval's callback counts its outcome, so done reaching 2 means both finished,
    // whether they failed or succeeded.
    for (const char* accession : {"P15455", "ACN78416"}) StartWebRetrieval(accession, {{}, [&](const FetchOutcome&) { ++done; }});
    ASSERT_TRUE(waitFor([&] { return done == 2; }));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, QStringLiteral("Connect to proxy server"));
    EXPECT_TRUE(requests[0].secret);
    for (const auto& entry : sink.entries) EXPECT_EQ(entry.text.find("pw-9876"), std::string::npos);
    // The proxy settings and the remembered password are reset so that later tests start without a
    // proxy.
    globalSettings().proxy = proxyRec{};
    qt::HttpClient::forgetProxyPassword();
}

// Answering No to the opt-in question sends no request and leaves the opt-in off. Answering Yes
// fetches /VerInfo.txt, reports 9.50 with the INFO parts on separate lines, and stores the count
// of 2. The automatic check made next sends its own request, the second in total, but says nothing
// because that news was already shown.
TEST_F(WebWindowsTest, TheUpdateCheckRunsOnlyAfterOptingIn) {
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    globalSettings().updateCheckOptIn = false;
    sink.scriptAnswers({MessageAnswer::No});
    window->findChild<QAction*>(QStringLiteral("actionCheckUpdates"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests.empty());
    EXPECT_FALSE(UpdateCheckOptedIn());

    sink.scriptAnswers({MessageAnswer::Yes});
    window->findChild<QAction*>(QStringLiteral("actionCheckUpdates"))->trigger();
    ASSERT_TRUE(waitFor([&] { return told("Most recent version"); }));
    EXPECT_TRUE(told("Most recent version: 9.50\rFaster\rsearches"));
    EXPECT_TRUE(UpdateCheckOptedIn());
    EXPECT_EQ(globalSettings().defaults.infoCount, 2);
    // The start-up check keeps quiet about news already shown.
    sink.entries.clear();
    windowFactory().make(WindowKind::AutomaticUpdateCheck, nullptr);
    ASSERT_TRUE(waitFor([&] { return server.requests.size() == 2; }));
    // The condition is never true, so this is a fixed 200 ms pause that gives any late message
    // time to arrive before its absence is checked.
    waitFor([] { return false; }, 200);
    EXPECT_FALSE(told("Most recent version"));
    globalSettings().updateCheckOptIn = false;
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace korva
