#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QPushButton>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>

#include <unistd.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <regex>

#include "graphs/ui/profile_graph_windows.h"
#include "ms/ui/ms_commands.h"
#include "core/mass_table.h"
#include "core/settings.h"
#include "core/ui/window_commands.h"
#include "core/ui/window_factory.h"
#include "ms/ui/fragment_form.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/qt/notifications.h"
#include "platform/qt/user_dialogs.h"
#include "seqio/swissprot_fasta_file.h"
#include "seqio/library_record.h"
#include "seqio/ui/library_browser_dialog.h"
#include "seqio/ui/select_sequence_dialog.h"
#include "core/pending_sequence.h"
#include "shell/ui/help_window.h"
#include "shell/ui/main_window.h"
#include "shell/ui/sequence_window.h"
#include "shell/ui/sequence_paint_box.h"
#include "shell/ui/tool_area.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"
#include "tests/ui/windows/test_result_window.h"

namespace korva {
namespace {

using qt::DialogAnswer;
using qt::DialogRequest;

// A program folder of the test's own, seeded with the shipped files: the window writes its settings there.
// Dialogs are answered from a script; every question asked is kept.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        launchFolder_ = std::filesystem::current_path();
        for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
        qt::setDialogHookForTesting([this](const DialogRequest& request) -> std::optional<DialogAnswer> {
            requests.push_back(request);
            if (answers.empty()) return std::nullopt;
            auto answer = answers.front();
            answers.pop_front();
            return answer;
        });
        qt::setModalRunnerForTesting([this](QDialog& dialog) {
            dialogs.push_back(dialog.windowTitle());
            return modal ? modal(dialog) : int(QDialog::Rejected);
        });
        qt::router().setObserverForTesting([this](QWidget* target, const qt::Notice& notice) {
            delivered.emplace_back(target, notice.id);
        });
    }
    void TearDown() override {
        qt::setDialogHookForTesting({});
        qt::setModalRunnerForTesting({});
        qt::router().setObserverForTesting({});
        std::filesystem::current_path(launchFolder_);
    }

    std::unique_ptr<MainWindow> makeWindow(std::vector<std::string> args = {}) {
        auto window = std::make_unique<MainWindow>(folder.file("korva3"), std::move(args));
        window->show();
        return window;
    }
    static DialogAnswer path(const std::string& file, int filter = 0) {
        DialogAnswer answer;
        answer.path = QString::fromStdString(file);
        answer.filterIndex = filter;
        return answer;
    }
    static DialogAnswer text(const char* value) {
        DialogAnswer answer;
        answer.text = QString::fromLatin1(value);
        return answer;
    }
    // The protein mass the window shows in its panel.
    static double shownMass(const tBaseSeq* window) {
        const auto* panel = window->findChild<QLabel*>(QStringLiteral("proteinMassPanel"));
        if (!panel) return -1;
        std::smatch match;
        const std::string text = panel->text().toStdString();
        if (std::regex_search(text, match, std::regex("([0-9.]+) Da"))) return std::stod(match[1]);
        return -1;
    }
    bool told(const std::string& part) const {
        for (const auto& entry : sink.entries)
            if (entry.text.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> recordNames(const std::string& file) const {
        const std::vector<std::string> lines = SplitLines(test::readFile(file));
        std::vector<std::string> names;
        for (size_t start : FindRecordStarts(lines)) names.push_back(NameFromNameLine(lines[start]));
        return names;
    }
    QString statusText(const MainWindow& window) {
        QString result;
        for (const QLabel* label : window.statusBar()->findChildren<QLabel*>()) result += label->text() + "|";
        return result;
    }

    test::ScratchFolder folder;
    RecordingSink sink;
    ScopedMessageSink scoped{sink};
    std::deque<std::optional<DialogAnswer>> answers;
    std::vector<DialogRequest> requests;
    std::function<int(QDialog&)> modal;   // works the window's own modal dialogs
    QStringList dialogs;                  // their titles
    std::vector<std::pair<QWidget*, qt::Notification>> delivered;

private:
    std::filesystem::path launchFolder_;
};

TEST_F(MainWindowTest, StartsTheEngineAndShowsItsMenusProfileMassFileAndCysState) {
    auto window = makeWindow();
    EXPECT_EQ(window->windowTitle(), "KORVA 7.00.1  [Default]");
    const QString status = statusText(*window);
    EXPECT_TRUE(status.contains("AA_MASS.MSS")) << status.toStdString();
    EXPECT_TRUE(status.contains("Cys is")) << status.toStdString();
    EXPECT_EQ(window->startup().folders.programFolder, folder.path());
    QStringList menus;
    for (QAction* action : window->menuBar()->actions()) menus << action->text();
    EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&Setup", "Sea&rch", "&Utilities", "&Window", "&Help"}));
    EXPECT_EQ(window->action("actionSaveAs")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    EXPECT_EQ(window->action("actionExportClipboard")->text(), "to &clipboard");
    // Commands whose windows come later are there but disabled; sequence commands wait for a sequence window.
    EXPECT_FALSE(window->action("actionEditSequence")->isEnabled());
    EXPECT_FALSE(window->action("actionSave")->isEnabled());
    EXPECT_TRUE(window->action("actionOpen")->isEnabled());
    EXPECT_EQ(window->massFileBox()->currentText(), "AA_MASS.MSS");
    EXPECT_EQ(window->cysButton()->text(), "SS");
    // No Sorvik beside the test's executable: the command is not offered.
    EXPECT_FALSE(window->action("actionCallSorvik")->isEnabled());
}

TEST_F(MainWindowTest, OpensALibraryPicksTwoRecordsAndRemembersTheFile) {
    auto window = makeWindow();
    const std::string library = folder.file("EXAMPLES.SEQ");
    answers = {path(library)};
    modal = [](QDialog& dialog) {
        auto& browser = dynamic_cast<TLibraryBrowserDlg&>(dialog);
        browser.list()->item(0)->setSelected(true);
        browser.list()->item(2)->setSelected(true);
        browser.accept();
        return browser.result();
    };
    window->action("actionOpen")->trigger();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Open sequence library");
    EXPECT_EQ(requests[0].filters.value(0), "Sequence library (*.seq *.SEQ)");
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs[0].startsWith("Sequences in database")) << dialogs[0].toStdString();

    const auto windows = window->sequenceWindows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0]->record().name, "Lysozyme C (hen egg white)");
    EXPECT_EQ(windows[1]->record().name, "Ubiquitin (human)");
    EXPECT_EQ(windows[1]->origin().recordNumber, 3);
    EXPECT_NEAR(shownMass(windows[0]), 14295.8, 1.0);
    EXPECT_TRUE(window->action("actionSave")->isEnabled());
    EXPECT_EQ(globalSettings().recentFiles[0], library);
    EXPECT_EQ(window->action("actionRecent1")->text().toStdString(), "&1 " + library);

    // A record number given with the request (OpenLastFile) is taken without asking.
    dialogs.clear();
    qt::sendNotice(window.get(), {qt::Notification::OpenLastFile, 2, 0, {}});
    EXPECT_TRUE(dialogs.empty());
    ASSERT_EQ(window->sequenceWindows().size(), 3u);
    EXPECT_EQ(window->sequenceWindows()[2]->record().name, "Insulin (human)");
    EXPECT_EQ(window->sequenceWindows()[2]->record().chainCount, 2);
}

TEST_F(MainWindowTest, OpenRefusesWhatIsNoSequenceFile) {
    auto window = makeWindow();
    folder.write("binary.dat", std::string("\x01\x02\x03\x04 binary", 11));
    window->openFile("ab");
    window->openFile(folder.file("missing.seq"));
    window->openFile(folder.file("binary.dat"));
    EXPECT_TRUE(told("Filename: \"ab\" is not valid"));
    EXPECT_TRUE(told("File: \"" + folder.file("missing.seq") + "\" could not be located"));
    EXPECT_TRUE(told("File is binary type"));
    EXPECT_TRUE(window->sequenceWindows().empty());
    EXPECT_TRUE(globalSettings().recentFiles[0].empty() || globalSettings().recentFiles[0] != folder.file("binary.dat"));

    // FastA text is read directly, asking which entry when there are several.
    folder.write("two.fasta", ">sp|P1|ONE First\r\nMKWV\r\n>sp|P2|TWO Second\r\nGGGKR\r\n");
    modal = [](QDialog& dialog) {
        auto& select = dynamic_cast<SelectSequenceDialog&>(dialog);
        select.list()->setCurrentRow(1);
        select.accept();
        return select.result();
    };
    window->openFile(folder.file("two.fasta"));
    ASSERT_EQ(window->sequenceWindows().size(), 1u);
    EXPECT_EQ(window->sequenceWindows()[0]->record().sequence(), "GGGKR");
}

TEST_F(MainWindowTest, SaveInPlaceReplacesTheRecordAndSaveAsWritesANewLibrary) {
    auto window = makeWindow();
    const std::string library = folder.file("EXAMPLES.SEQ");
    const std::vector<std::string> before = recordNames(library);
    window->openFile(library, true, 2);
    tBaseSeq* insulin = window->activeSequenceWindow();
    ASSERT_NE(insulin, nullptr);
    insulin->record().name = "Insulin (renamed)";
    insulin->setChanged(true);
    window->action("actionSave")->trigger();
    EXPECT_FALSE(insulin->isChanged());
    std::vector<std::string> expected = before;
    expected[1] = "Insulin (renamed)";
    EXPECT_EQ(recordNames(library), expected);
    EXPECT_TRUE(fileExists(folder.file("EXAMPLES.BAK")));

    // Save as into a file without extension: ".SEQ" is added and the window now belongs to that file.
    answers = {path(folder.file("mine"))};
    window->action("actionSaveAs")->trigger();
    ASSERT_TRUE(fileExists(folder.file("mine.SEQ")));
    EXPECT_EQ(recordNames(folder.file("mine.SEQ")), std::vector<std::string>{"Insulin (renamed)"});
    EXPECT_EQ(insulin->origin().text, folder.file("mine.SEQ"));
    EXPECT_EQ(insulin->origin().recordNumber, 1);
    // Saved again into the same library: appended under a new version name.
    answers = {path(folder.file("mine.SEQ"))};
    window->action("actionSaveAs")->trigger();
    EXPECT_EQ(recordNames(folder.file("mine.SEQ")),
              (std::vector<std::string>{"Insulin (renamed)", "Insulin (renamed) ver.1"}));

    // A library changed behind the window's back is not patched: save switches to save as.
    folder.write("mine.SEQ", "Other$\r\nAAA*\r\n");
    answers = {std::nullopt};
    insulin->setChanged(true);
    window->action("actionSave")->trigger();
    EXPECT_TRUE(told("Cannot save to previous position"));
    EXPECT_TRUE(insulin->isChanged());
}

TEST_F(MainWindowTest, ExportsAsFastaAndAsksBeforeAppending) {
    auto window = makeWindow();
    window->openFile(folder.file("EXAMPLES.SEQ"), true, 3);
    const std::string target = folder.file("ubiquitin");
    answers = {path(target, 3)};   // the text filter: ".TXT" is added
    window->action("actionExportFasta")->trigger();
    const std::string written = test::readFile(target + ".TXT");
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.front(), '>');
    EXPECT_NE(written.find("Ubiquitin (human)"), std::string::npos);
    EXPECT_NE(written.find("MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYN"), std::string::npos);

    sink.scriptAnswers({MessageAnswer::Yes});
    answers = {path(target + ".TXT")};
    window->action("actionExportFasta")->trigger();
    EXPECT_TRUE(told("File allready exists. Append?"));
    const std::string appended = test::readFile(target + ".TXT");
    EXPECT_EQ(appended.size(), 2 * written.size());

    sink.scriptAnswers({MessageAnswer::Cancel});
    answers = {path(target + ".TXT")};
    window->action("actionExportFasta")->trigger();
    EXPECT_TRUE(told("File not saved!"));
    EXPECT_EQ(test::readFile(target + ".TXT"), appended);

    // Every sequence window into one FastA file, the last window first.
    window->openFile(folder.file("EXAMPLES.SEQ"), true, 5);
    answers = {path(folder.file("all"))};
    window->action("actionExportAllFasta")->trigger();
    const std::string all = test::readFile(folder.file("all.txt"));
    EXPECT_EQ(all.rfind(">Substance P\r\nRPKPQQFFGLM\r\n>Ubiquitin (human)\r\n", 0), 0u) << all;

    window->action("actionAllFastaToClipboard")->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(">Substance P\nRPKPQQFFGLM\n>Ubiquitin"));
    EXPECT_TRUE(told("2 sequences copied to the clipboard"));
}

TEST_F(MainWindowTest, SaveInPlaceNeverWritesLibraryTextIntoAFastaFile) {
    auto window = makeWindow();
    // The second header holds a "$", which a library reader would take for a record's name line.
    const std::string original = ">sp|P1|ONE First\r\nMKWV\r\n>sp|P2|TWO Costs $5\r\nGGGKR\r\n";
    const std::string fasta = folder.write("priced.fasta", original);
    modal = [](QDialog& dialog) {
        auto& select = dynamic_cast<SelectSequenceDialog&>(dialog);
        select.list()->setCurrentRow(0);
        select.accept();
        return select.result();
    };
    window->openFile(fasta);
    tBaseSeq* opened = window->activeSequenceWindow();
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(opened->record().sequence(), "MKWV");
    opened->setChanged(true);
    answers = {std::nullopt};   // the user cancels the save dialog that comes instead
    window->action("actionSave")->trigger();
    EXPECT_EQ(test::readFile(fasta), original);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().kind, DialogRequest::Kind::SaveFile);
    EXPECT_TRUE(opened->isChanged());
}

TEST_F(MainWindowTest, ClipboardImportsWithoutTextSaySo) {
    auto window = makeWindow();
    QApplication::clipboard()->clear();
    window->importFromClipboard();
    window->fastaFromClipboard();
    ASSERT_EQ(sink.entries.size(), 2u);
    for (const auto& entry : sink.entries) {
        EXPECT_EQ(entry.text, "No text on clipboard");
        EXPECT_EQ(entry.kind, MessageKind::Information);
    }
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(MainWindowTest, CloseAllAsksAboutAnUnsavedChangeAndCancelKeepsIt) {
    auto window = makeWindow();
    window->openFile(folder.file("EXAMPLES.SEQ"), true, 1);
    window->openFile(folder.file("EXAMPLES.SEQ"), true, 5);
    window->sequenceWindows()[0]->setChanged(true);

    sink.scriptAnswers({MessageAnswer::Cancel});
    EXPECT_FALSE(window->closeAllWindows());
    QApplication::processEvents();
    ASSERT_EQ(window->sequenceWindows().size(), 1u);
    EXPECT_EQ(sink.entries.back().text, "[P00698] Lysozyme C (hen egg white)\r\rSequence  has changed!\rSave before closing?");
    // Closing the program is refused as well while the user keeps the window.
    sink.scriptAnswers({MessageAnswer::Cancel});
    EXPECT_FALSE(window->close());

    sink.scriptAnswers({MessageAnswer::No});
    EXPECT_TRUE(window->closeAllWindows());
    QApplication::processEvents();
    EXPECT_TRUE(window->sequenceWindows().empty());
    EXPECT_FALSE(window->action("actionSave")->isEnabled());
    EXPECT_FALSE(window->action("actionClose")->isEnabled());
}

TEST_F(MainWindowTest, MassFileAndCysButtonChangeTheMassesOfEveryWindow) {
    // An alternative mass file in which alanine carries one more CH2.
    std::string alternative = test::readFile(folder.file("AA_MASS.MSS"));
    const size_t alanine = alternative.find("Alanine\r\nC3H5N1O1");
    ASSERT_NE(alanine, std::string::npos);
    alternative.replace(alanine, 17, "Alanine\r\nC4H7N1O1");
    folder.write("HEAVY_A.MSS", alternative);

    auto window = makeWindow();
    window->openFile(folder.file("EXAMPLES.SEQ"), true, 1);   // lysozyme: 12 alanines, 8 cysteines
    tBaseSeq* lysozyme = window->activeSequenceWindow();
    const double standard = shownMass(lysozyme);
    ASSERT_GT(standard, 14000);

    delivered.clear();
    window->chooseMassFile("HEAVY_A.MSS");
    EXPECT_NEAR(shownMass(lysozyme) - standard, 12 * 14.01565, 0.05);
    EXPECT_EQ(globalSettings().massFile, "HEAVY_A.MSS");
    EXPECT_TRUE(told("Masses adjusted in sequence \rand peptide windows"));
    EXPECT_NE(std::find(delivered.begin(), delivered.end(), std::make_pair<QWidget*>(lysozyme, qt::Notification::MassesChanged)),
              delivered.end());

    window->chooseMassFile("AA_MASS.MSS");
    window->cysButton()->click();
    EXPECT_EQ(window->cysButton()->text(), "SH");
    EXPECT_NEAR(shownMass(lysozyme) - standard, 8 * 1.007825, 0.01);
    window->cysButton()->click();
    EXPECT_EQ(window->cysButton()->text(), "SS");
    EXPECT_NEAR(shownMass(lysozyme), standard, 0.01);
}

TEST_F(MainWindowTest, ProfilesAreCreatedChosenAndRemovedButNeverOutsideTheList) {
    auto window = makeWindow();
    window->toolArea()->placeControl(2, 3, 640);
    answers = {text("alice_lab_long")};   // cut to eight characters
    window->action("actionNewUser")->trigger();
    EXPECT_TRUE(fileExists(folder.file("alice_la.ini")));
    // The new profile keeps the toolbars where the user sees them now.
    EXPECT_NE(test::readFile(folder.file("alice_la.ini")).find(window->toolArea()->layoutString()), std::string::npos);
    EXPECT_EQ(window->windowTitle(), "KORVA 7.00.1  [alice_la]");
    QMenu* users = window->findChild<QMenu*>("userMenu");
    EXPECT_EQ(users->title(), "&User (current: alice_la )");
    QStringList items;
    for (QAction* item : users->actions())
        if (!item->isSeparator()) items << item->text();
    // The shipped high-resolution profile stands beside the user's own.
    const QString shipped = QStringLiteral("High resolution (MH+, monoisotopic, 10 ppm)");
    EXPECT_EQ(items, QStringList({"&Default", "&1 alice_la", "&2 " + shipped, "&New user", "&Remove user"}));

    // A name that would leave the program folder is refused; nothing is written.
    answers = {text("../evil")};
    window->action("actionNewUser")->trigger();
    EXPECT_FALSE(fileExists(folder.file("../evil.ini")));
    EXPECT_TRUE(told("cannot be a user name"));

    // The profile in use, the main settings file and unlisted files are never removed.
    folder.write("DBSEARCH.INI", "[DISPLAY]\r\n");
    for (const char* name : {"alice_la", "KORVA", "DBSEARCH", "../KORVA"}) {
        answers = {text(name)};
        window->action("actionRemoveUser")->trigger();
    }
    EXPECT_TRUE(fileExists(folder.file("alice_la.ini")));
    EXPECT_TRUE(fileExists(folder.file("KORVA.INI")));
    EXPECT_TRUE(fileExists(folder.file("DBSEARCH.INI")));

    window->chooseProfile(0);
    EXPECT_EQ(window->windowTitle(), "KORVA 7.00.1  [Default]");
    answers = {text("ALICE_LA")};
    window->action("actionRemoveUser")->trigger();
    EXPECT_EQ(requests.back().label, QStringLiteral("Enter name of user to remove (/alice_la/") + shipped + "):");
    EXPECT_FALSE(fileExists(folder.file("alice_la.ini")));
    EXPECT_TRUE(told("User ALICE_LA has been removed") || told("User alice_la has been removed"));
    items.clear();
    for (QAction* item : users->actions())
        if (!item->isSeparator()) items << item->text();
    EXPECT_EQ(items, QStringList({"&Default", "&1 " + shipped, "&New user", "&Remove user"}));
}

TEST_F(MainWindowTest, ASixthProfileIsRefused) {
    for (const char* name : {"a1", "a2", "a3", "a4", "a5"}) folder.write(std::string(name) + ".ini", "[DISPLAY]\r\n");
    auto window = makeWindow();
    window->action("actionNewUser")->trigger();
    EXPECT_TRUE(told("Maximum number of users defined"));
    EXPECT_TRUE(requests.empty());

    // Choosing a profile applies its quick-digest toggle as a start with it would.
    folder.write("a5.ini", "[DISPLAY]\r\n[PEPTIDE]\r\nPEPTIDES=0\r\n[ENZYMES]\r\nENZNAME1=Pepsin\r\nENZCOND1=/F/L-\r\n");
    QAction* missed = window->findChild<QAction*>(QStringLiteral("actionMissedCleavage"));
    ASSERT_NE(missed, nullptr);
    EXPECT_TRUE(missed->isChecked());
    window->chooseProfile(5);
    EXPECT_EQ(window->windowTitle(), "KORVA 7.00.1  [a5]");
    EXPECT_FALSE(missed->isChecked());
    // ... and its own quick-digest presets.
    auto* digest = window->findChild<QMenu*>(QStringLiteral("digestMenu"));
    ASSERT_NE(digest, nullptr);
    EXPECT_EQ(digest->actions().front()->text(), "Pepsin        /F/L-");
}

TEST_F(MainWindowTest, ToolbarLayoutAndMaskAreStoredWholeAndComeBack) {
    {
        auto window = makeWindow();
        ToolArea* area = window->toolArea();
        ASSERT_EQ(area->controlCount(), 9);
        area->placeControl(2, 3, 640);
        area->setControlVisible(7, true);
        EXPECT_TRUE(window->close());
    }
    const std::string settings = test::readFile(folder.file("KORVA.INI"));
    std::smatch layout;
    ASSERT_TRUE(std::regex_search(settings, layout, std::regex("LAYOUT=([0-9]*)")));
    EXPECT_EQ(layout[1].length(), 45);
    EXPECT_NE(settings.find("TOOLBARS=255"), std::string::npos);

    auto window = makeWindow();
    QWidget* basic = window->toolArea()->control(2);
    EXPECT_EQ(basic->pos(), QPoint(640, ToolTop(3)));
    EXPECT_TRUE(window->toolArea()->isControlVisible(7));
    EXPECT_FALSE(window->toolArea()->isControlVisible(8));   // the information panel stays hidden
}

// A result window of a sequence window, for the child-slot table.
class ResultWindow : public tBaseSeq {
public:
    ResultWindow() : tBaseSeq(Source::Parent) {}
};

TEST_F(MainWindowTest, ChildSlotsHandOverTheParentSequenceAndCloseWithTheirParent) {
    auto window = makeWindow();
    window->openFile(folder.file("EXAMPLES.SEQ"), true, 6);   // bradykinin
    tBaseSeq* parent = window->activeSequenceWindow();
    ASSERT_NE(parent, nullptr);
    int made = 0;
    auto make = [&] { ++made; return new ResultWindow; };
    auto* first = static_cast<ResultWindow*>(parent->openChild(5, make));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->record().sequence(), "RPPGFSPFR");
    EXPECT_EQ(ParentSequence(), nullptr);   // only valid while the child is made
    // The slot is taken: the existing window comes to the front, nothing new is made.
    EXPECT_EQ(parent->openChild(5, make), nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(qt::router().childrenOf(parent), std::vector<QWidget*>{first});

    // Tiling a sequence window with and without children.
    window->tileSequenceWindow();

    delivered.clear();
    EXPECT_TRUE(first->closeWindow());
    QApplication::processEvents();
    EXPECT_EQ(parent->child(5), nullptr);
    EXPECT_NE(std::find(delivered.begin(), delivered.end(), std::make_pair<QWidget*>(parent, qt::Notification::ChildClosed)),
              delivered.end());
    window->tileSequenceWindow();

    QPointer<ResultWindow> second = static_cast<ResultWindow*>(parent->openChild(4, make));
    ASSERT_TRUE(second);
    EXPECT_TRUE(parent->closeWindow());
    QApplication::processEvents();
    EXPECT_FALSE(second);
    EXPECT_TRUE(window->sequenceWindows().empty());
}

TEST_F(MainWindowTest, MsmsCommandOpensTheFragmentWindowOfTheActiveSequence) {
    auto window = makeWindow();
    window->openFile(folder.file("EXAMPLES.SEQ"), true, 6);   // bradykinin
    tBaseSeq* parent = window->activeSequenceWindow();
    ASSERT_NE(parent, nullptr);
    RegisterMassSpectrometryCommands();
    window->action("actionMsms")->trigger();
    auto* form = qobject_cast<Tms_fragmentForm*>(parent->child(SequenceWindowSlot(WindowKind::Fragments)));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->peptideField()->text(), QStringLiteral("RPPGFSPFR"));
    // A second command brings the same window to the front.
    EXPECT_EQ(parent->openResult(WindowKind::Fragments), nullptr);
    EXPECT_EQ(parent->child(SequenceWindowSlot(WindowKind::Fragments)), form);
    EXPECT_TRUE(parent->closeWindow());
    QApplication::processEvents();
    windowFactory().remove(WindowKind::MassSearch);
}

TEST_F(MainWindowTest, ASequenceWindowOpensAResultWindowOfAnotherLibraryThroughTheFactory) {
    auto window = makeWindow();
    window->openFile(folder.file("EXAMPLES.SEQ"), true, 6);   // bradykinin
    tBaseSeq* parent = window->activeSequenceWindow();
    ASSERT_NE(parent, nullptr);
    windowFactory().remove(WindowKind::TestResult);
    EXPECT_EQ(parent->openResult(WindowKind::TestResult, 6), nullptr);   // nobody registered it: nothing opens
    EXPECT_EQ(parent->child(6), nullptr);

    int made = 0;
    test::RegisterTestResultWindow(&made);
    auto* result = qobject_cast<test::TestResultWindow*>(parent->openResult(WindowKind::TestResult, 6));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->shownSequence(), QStringLiteral("RPPGFSPFR"));
    EXPECT_EQ(parent->child(6), result);
    EXPECT_EQ(ParentSequence(), nullptr);
    // A result window is no document: the main window's sequence commands still mean the sequence window.
    EXPECT_EQ(window->sequenceWindows(), std::vector<tBaseSeq*>{parent});
    EXPECT_EQ(qt::router().activeChild(), result);
    EXPECT_EQ(window->activeSequenceWindow(), nullptr);
    EXPECT_EQ(parent->openResult(WindowKind::TestResult, 6), nullptr);
    EXPECT_EQ(made, 1);

    QPointer<test::TestResultWindow> alive = result;
    EXPECT_TRUE(parent->closeWindow());
    QApplication::processEvents();
    EXPECT_FALSE(alive);
    windowFactory().remove(WindowKind::TestResult);
}

TEST_F(MainWindowTest, ACommandOpensTheWindowASubsystemRegisteredForIt) {
    RegisterGraphCommands();
    int made = 0;
    windowFactory().add(WindowKind::Hydrophobicity, [&made](tBaseSeq* opener) -> qt::ChildWindow* {
        ++made;
        EXPECT_NE(opener, nullptr);
        return new test::TestResultWindow;
    });
    auto window = makeWindow();
    QAction* hydrophobicity = window->action("actionHydrophobicity");
    EXPECT_FALSE(hydrophobicity->isEnabled());
    EXPECT_EQ(hydrophobicity->toolTip(), "Hydrophobicity: needs an active sequence window");
    window->openFile(folder.file("EXAMPLES.SEQ"), true, 6);
    tBaseSeq* sequence = window->activeSequenceWindow();
    ASSERT_NE(sequence, nullptr);
    ASSERT_TRUE(hydrophobicity->isEnabled());
    hydrophobicity->trigger();
    EXPECT_EQ(made, 1);
    EXPECT_NE(qobject_cast<test::TestResultWindow*>(sequence->child(SequenceWindowSlot(WindowKind::Hydrophobicity))),
              nullptr);
    // Without a registration the command stays as it was: disabled, saying why.
    windowFactory().remove(WindowKind::Hydrophobicity);
    window.reset();
    auto plain = makeWindow();
    EXPECT_FALSE(plain->action("actionHydrophobicity")->isEnabled());
    EXPECT_TRUE(plain->action("actionHydrophobicity")->toolTip().contains("graph windows"));
}

// A feature of a library of its own adds its command with one descriptor: the main window, already open, puts it
// at the end of the menu and toolbar the descriptor names, and its tooltip gives the descriptor's reasons.
TEST_F(MainWindowTest, AFeatureAddsItsCommandToMenuToolAreaAndTooltipWithOneDescriptor) {
    auto window = makeWindow();
    std::string notReady = "the test is not ready";
    int made = 0;
    test::RegisterTestResultCommand([&] { return notReady; }, &made);

    QAction* command = window->action("actionTestResult");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), "&Test result");
    EXPECT_EQ(command->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    QMenu* utilities = nullptr;
    for (QAction* top : window->menuBar()->actions())
        if (top->text() == "&Utilities") utilities = top->menu();
    ASSERT_NE(utilities, nullptr);
    EXPECT_EQ(utilities->actions().back(), command);
    auto* various = window->toolArea()->findChild<QToolBar*>(QStringLiteral("Various"));
    ASSERT_NE(various, nullptr);
    auto* button = qobject_cast<QToolButton*>(various->widgetForAction(command));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(command->iconText(), "Test");

    // The descriptor's own rule speaks first, then what the command needs open.
    EXPECT_FALSE(command->isEnabled());
    EXPECT_EQ(command->toolTip(), "Test result: the test is not ready");
    notReady.clear();
    window->openFile(folder.file("EXAMPLES.SEQ"), true, 6);   // bradykinin
    ASSERT_TRUE(command->isEnabled());
    EXPECT_EQ(command->toolTip(), QStringLiteral("Test result (%1)").arg(command->shortcut().toString(QKeySequence::NativeText)));
    command->trigger();
    EXPECT_EQ(made, 1);
    auto* result = qobject_cast<test::TestResultWindow*>(qt::router().activeChild());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->shownSequence(), QStringLiteral("RPPGFSPFR"));
    EXPECT_FALSE(command->isEnabled());   // the result window is active, not a sequence window
    EXPECT_EQ(command->toolTip(), "Test result: needs an active sequence window");

    // Without its window maker the command stays, saying whose windows are missing; a command of a later step
    // says that it is not built yet.
    windowFactory().remove(WindowKind::TestResult);
    EXPECT_TRUE(result->closeWindow());
    QApplication::processEvents();
    ASSERT_NE(window->activeSequenceWindow(), nullptr);
    EXPECT_FALSE(command->isEnabled());
    EXPECT_EQ(command->toolTip(), "Test result: needs the test windows, which are not registered");
    EXPECT_EQ(window->action("actionSetupSystem")->toolTip(), "Setup System: not built yet (table editors)");
    commandRegistry().remove("actionTestResult");
    windowFactory().remove(WindowKind::TestResult);
}

TEST_F(MainWindowTest, TileSequenceWindowBringsAMinimisedOrMaximisedWindowAcrossTheBottom) {
    for (const bool minimise : {true, false}) {
        SCOPED_TRACE(minimise ? "minimised" : "maximised");
        auto window = makeWindow();
        window->openFile(folder.file("EXAMPLES.SEQ"), true, 6);
        tBaseSeq* sequence = window->activeSequenceWindow();
        ASSERT_NE(sequence, nullptr);
        auto* frame = qobject_cast<QMdiSubWindow*>(sequence->parentWidget());
        ASSERT_NE(frame, nullptr);
        if (minimise)
            window->minimizeAll();
        else
            frame->showMaximized();
        window->tileSequenceWindow();
        EXPECT_FALSE(frame->isMinimized());
        EXPECT_FALSE(frame->isMaximized());
        const QSize client = window->mdiArea()->viewport()->size();
        EXPECT_EQ(frame->geometry(), QRect(0, client.height() - frame->height() - 10, client.width(), frame->height()));
        EXPECT_GT(frame->height(), 100);
    }
}

TEST_F(MainWindowTest, TileLeavesEveryTableWithRowsToSee) {
    auto window = makeWindow();
    window->resize(1000, 700);
    window->show();
    for (int k = 0; k < 3; ++k) window->openFile(folder.file("EXAMPLES.SEQ"), true, 6 + k);
    // A list window with a wide button row above its table, as the peptide and mass search windows have.
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    auto* buttons = new QHBoxLayout;
    for (int k = 0; k < 10; ++k) buttons->addWidget(new QPushButton(QStringLiteral("Button %1").arg(k)));
    layout->addLayout(buttons);
    auto* table = new QTableWidget(40, 4);
    layout->addWidget(table);
    window->mdiArea()->addSubWindow(list)->show();
    QApplication::processEvents();

    window->action("actionTile")->trigger();
    QApplication::processEvents();
    const QRect client(QPoint(0, 0), window->mdiArea()->viewport()->size());
    for (QMdiSubWindow* frame : window->mdiArea()->subWindowList()) {
        EXPECT_TRUE(client.contains(frame->geometry())) << frame->windowTitle().toStdString();
        EXPECT_GE(frame->width(), frame->widget()->minimumSizeHint().width()) << frame->windowTitle().toStdString();
    }
    EXPECT_GE(table->viewport()->height(), 5 * table->verticalHeader()->defaultSectionSize());
}

TEST_F(MainWindowTest, PrivateResultFilesAreReadFromTheNoticeAndRemoved) {
    auto window = makeWindow();
    const std::string result = folder.write("retrieved.tmp", ">P69905 Hemoglobin subunit alpha\r\nMVLSPADKTNVKAAWGKVGAHAGEYGAEALERMFLSFPTTKTYFPHF\r\n");
    qt::postNotice(window.get(), {qt::Notification::ImportWebResult, 0, 0, QString::fromStdString(result)});
    QApplication::processEvents();
    ASSERT_EQ(window->sequenceWindows().size(), 1u);
    EXPECT_TRUE(window->sequenceWindows()[0]->isChanged());
    EXPECT_FALSE(fileExists(result));
    // A removed file is no recent file.
    const auto& recent = globalSettings().recentFiles;
    EXPECT_EQ(std::find(recent.begin(), recent.end(), result), recent.end());
    qt::sendNotice(window.get(), {qt::Notification::ImportWebResult, 0, 0, QString()});
    EXPECT_TRUE(told("No results found on NCBI Entrez server."));
}

TEST_F(MainWindowTest, FilesOnTheCommandLineAndTheLastFileOpenOnceTheWindowRuns) {
    const std::string fasta = folder.write("one.fasta", ">sp|P01|PEP One peptide\r\nMKWVTFISLL\r\n");
    folder.write("KORVA.INI", "[DISPLAY]\r\nAUTOLOAD=1\r\nLASTSEQLOAD=6\r\n[FASTFILES]\r\nFILE1=" +
                                  folder.file("EXAMPLES.SEQ") + "\r\n");
    auto window = makeWindow({fasta});
    EXPECT_TRUE(window->sequenceWindows().empty());
    window->openStartupFiles();
    QApplication::processEvents();
    ASSERT_EQ(window->sequenceWindows().size(), 2u);
    EXPECT_EQ(window->sequenceWindows()[0]->record().name, "Bradykinin");
    EXPECT_EQ(window->sequenceWindows()[1]->record().sequence(), "MKWVTFISLL");
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(MainWindowTest, CommandsNoWindowAnswersYetStayDisabledAndRecentCaptionsKeepTheirAmpersands) {
    auto window = makeWindow();
    std::filesystem::create_directories(folder.file("R&D"));
    const std::string library = folder.file("R&D/EXAMPLES.SEQ");
    std::filesystem::copy_file(folder.file("EXAMPLES.SEQ"), library);
    window->openFile(library, true, 6);
    ASSERT_NE(window->activeSequenceWindow(), nullptr);
    EXPECT_TRUE(window->action("actionSave")->isEnabled());
    EXPECT_TRUE(window->action("actionClose")->isEnabled());
    // Sequence windows print and copy themselves as pictures: every line, as bitmap and SVG.
    EXPECT_TRUE(window->action("actionPrint")->isEnabled());
    ASSERT_TRUE(window->action("actionCopyGraphics")->isEnabled());
    window->action("actionCopyGraphics")->trigger();
    {
        const QMimeData* pasted = QApplication::clipboard()->mimeData();
        ASSERT_NE(pasted, nullptr);
        EXPECT_TRUE(pasted->hasImage());
        const auto* box = window->activeSequenceWindow()->findChild<SequencePaintBox*>();
        EXPECT_EQ(qvariant_cast<QImage>(pasted->imageData()).size(), box->pictureSize());
        EXPECT_TRUE(pasted->data(QStringLiteral("image/svg+xml")).startsWith("<?xml"));
    }
    // Fitting shows every line of the paint box.
    window->action("actionFitSequenceWindow")->trigger();
    QApplication::processEvents();
    {
        const auto* box = window->activeSequenceWindow()->findChild<SequencePaintBox*>();
        EXPECT_FALSE(box->layout().scrollBar);
    }
    auto* highlight = window->findChild<QMenu*>(QStringLiteral("hiLightPop"));
    ASSERT_NE(highlight, nullptr);
    ASSERT_EQ(highlight->actions().size(), 11);
    EXPECT_EQ(highlight->actions().front()->text(), "Clear coloring");
    EXPECT_EQ(highlight->actions().back()->text(), "Aspartic acid (D)");
    EXPECT_EQ(window->action("actionRecent1")->text().toStdString(), "&1 " + folder.file("R&&D/EXAMPLES.SEQ"));
    // Marking the typed sequence is quick highlighting too, answered by the sequence window.
    auto* mark = window->findChild<QToolButton*>(QStringLiteral("markButton"));
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isEnabled());
    {
        const SequenceRecord& shown = window->activeSequenceWindow()->record();
        const std::string text(shown.sequence().substr(1, 3));
        window->findChild<QLineEdit*>(QStringLiteral("EntrezEdit"))->setText(QString::fromLatin1(text.c_str()));
        mark->setChecked(true);
        EXPECT_NE(shown.attributes[1] & kHighlightBits, 0) << text;
        EXPECT_NE(shown.attributes[3] & kHighlightBits, 0) << text;
        mark->setChecked(false);
        window->findChild<QAction*>(QStringLiteral("actionQuickHighlight11"))->trigger();
    }

    // A new sequence window shows a full line of sixty one-letter residues without scrolling sideways.
    window->openFile(library, true, 1);
    QApplication::processEvents();
    auto* residues = window->activeSequenceWindow()->findChild<SequencePaintBox*>();
    ASSERT_NE(residues, nullptr);
    qobject_cast<TSeqWindow*>(window->activeSequenceWindow())->setThreeLetter(false);
    EXPECT_GE(residues->layout().residuesPerLine, 60);
    // With a sequence window active, the quick highlights reach it.
    window->findChild<QAction*>(QStringLiteral("actionQuickHighlight12"))->trigger();
    const SequenceRecord& shown = window->activeSequenceWindow()->record();
    int basic = 0;
    for (int p = 1; p <= shown.length; ++p)
        if (shown.attributes[p - 1] & kHighlightBits) {
            ++basic;
            EXPECT_TRUE(shown.residueAt(p) == 'R' || shown.residueAt(p) == 'K');
        }
    EXPECT_GT(basic, 0);
    window->findChild<QAction*>(QStringLiteral("actionQuickHighlight11"))->trigger();
    for (int p = 1; p <= shown.length; ++p) EXPECT_EQ(shown.attributes[p - 1] & kHighlightBits, 0);

    // The toolbar's Paste button follows the clipboard, not only the Import menu's last opening.
    QApplication::clipboard()->clear();
    EXPECT_FALSE(window->action("actionImportClipboard")->isEnabled());
    QApplication::clipboard()->setText(QStringLiteral(">x\nPEPTIDE\n"));
    EXPECT_TRUE(window->action("actionImportClipboard")->isEnabled());
    EXPECT_TRUE(window->action("actionFastaClipboard")->isEnabled());
}

TEST_F(MainWindowTest, VantorGetsAPrivateFileAndOnlyAWrittenResultOpens) {
    auto vantor = [&](const std::string& script) {
        const std::string path = folder.write("vantr", "#!/bin/sh\n" + script);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    };
    vantor("printf 'From Vantor$\\r\\nPEPTIDE*\\r\\n' > \"$1\"\n");
    auto window = makeWindow();
    ASSERT_TRUE(window->action("actionCallVantor")->isVisible());
    auto runToEnd = [&] {
        window->action("actionCallVantor")->trigger();
        auto* process = window->findChild<QProcess*>();
        ASSERT_NE(process, nullptr);
        ASSERT_TRUE(process->waitForFinished(10000));
        QApplication::processEvents();
    };
    runToEnd();
    ASSERT_EQ(window->sequenceWindows().size(), 1u);
    const tBaseSeq* opened = window->sequenceWindows()[0];
    EXPECT_EQ(opened->record().sequence(), "PEPTIDE");
    // The file is the program's own, not a fixed name in the program folder, and it is not a recent file.
    EXPECT_FALSE(fileExists(folder.file("VantTmp.seq")));
    EXPECT_EQ(opened->origin().text.find(folder.path()), std::string::npos);
    EXPECT_NE(globalSettings().recentFiles[0], opened->origin().text);

    // A run that writes nothing opens nothing, not an empty sequence.
    vantor("exit 0\n");
    runToEnd();
    EXPECT_EQ(window->sequenceWindows().size(), 1u);

    // Missing programs are told; Sorvik is not beside the test's program.
    window->startSibling(SiblingProgram::Sorvik);
    EXPECT_TRUE(told("Sorvik not found."));
}

TEST_F(MainWindowTest, HelpShowsTheManualAtItsContents) {
    auto window = makeWindow();
    window->action("actionHelpIndex")->trigger();
    auto* help = window->findChild<HelpWindow*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->browser()->toPlainText().contains("Opening sequences"));
}

TEST_F(MainWindowTest, ExitPromptAnsweredNoKeepsTheWindowOpenAndTheProfileIsWrittenAtClose) {
    folder.write("lab.ini", "[DISPLAY]\r\nRUNCOUNT=4\r\nEXITPROMPT=1\r\n");
    {
        auto window = makeWindow({"/U:lab"});
        EXPECT_EQ(window->windowTitle(), "KORVA 7.00.1  [lab]");
        sink.scriptAnswers({MessageAnswer::No, MessageAnswer::Yes});
        EXPECT_FALSE(window->close());
        EXPECT_EQ(sink.entries.back().text, "Exit KORVA?");
        EXPECT_TRUE(window->close());
    }
    EXPECT_NE(test::readFile(folder.file("lab.ini")).find("RUNCOUNT=5"), std::string::npos);
    EXPECT_TRUE(fileExists(folder.file("TERMINALS.TMS")));
}

TEST_F(MainWindowTest, MissingSettingsFileIsToldAndTheWindowStillOpens) {
    std::filesystem::remove(folder.file("KORVA.INI"));
    auto window = makeWindow();
    EXPECT_TRUE(told("could not be found"));
    EXPECT_EQ(window->windowTitle(), "KORVA 7.00.1  [Default]");
    EXPECT_TRUE(statusText(*window).contains("Cys is oxidized (SS) - 102 Da."));
}

// --- A first day with korva3 ------------------------------------------------------------------------------------

TEST_F(MainWindowTest, OpenSaysWhichFileFailedAndWhy) {
    auto window = makeWindow();
    // A plain file of bare residues longer than a record is cut as every other reader cuts, and says so.
    const std::string plain = folder.write("long.txt", std::string(kMaxResidues + 50, 'K') + "\n");
    window->openFile(plain);
    ASSERT_EQ(window->sequenceWindows().size(), 1u);
    EXPECT_EQ(window->sequenceWindows()[0]->record().length, kMaxResidues);
    EXPECT_TRUE(told(std::string(kSequenceCutMessage)));

    // Empty and unreadable files say what is wrong, each naming its file.
    const std::string empty = folder.write("empty.seq", "");
    const std::string unreadable = folder.file("folder.seq");
    std::filesystem::create_directories(unreadable);
    sink.entries.clear();
    window->openFile(empty);
    window->openFile(unreadable);
    ASSERT_EQ(sink.entries.size(), 2u);
    EXPECT_EQ(sink.entries[0].text, "File is empty\r" + empty);
    EXPECT_EQ(sink.entries[1].text.rfind("Cannot read file\r" + unreadable + "\r", 0), 0u) << sink.entries[1].text;
    if (geteuid() != 0) {   // the superuser reads whatever the permissions say
        const std::string locked = folder.write("locked.seq", "A$\r\nAAA*\r\n");
        std::filesystem::permissions(locked, std::filesystem::perms::none);
        window->openFile(locked);
        EXPECT_EQ(sink.entries.back().text, "Cannot read file\r" + locked + "\rPermission denied");
    }
    EXPECT_EQ(window->sequenceWindows().size(), 1u);
}

TEST_F(MainWindowTest, ExitAsksEveryChangedWindowBeforeAnyWindowCloses) {
    auto window = makeWindow();
    for (int record : {5, 6, 7}) window->openFile(folder.file("EXAMPLES.SEQ"), true, record);
    const std::vector<tBaseSeq*> windows = window->sequenceWindows();
    ASSERT_EQ(windows.size(), 3u);
    windows[0]->setChanged(true);
    windows[2]->setChanged(true);
    QPointer<qt::ChildWindow> result = windows[1]->openChild(5, [] { return new ResultWindow; });
    ASSERT_TRUE(result);

    // Cancel at the second question: nothing has closed, not even the unchanged window or the result window.
    sink.entries.clear();
    sink.scriptAnswers({MessageAnswer::No, MessageAnswer::Cancel});
    EXPECT_FALSE(window->close());
    QApplication::processEvents();
    EXPECT_EQ(window->sequenceWindows().size(), 3u);
    EXPECT_TRUE(result);
    EXPECT_EQ(sink.entries.size(), 2u);
    // The window answered No before the Cancel still asks when it closes on its own.
    EXPECT_TRUE(windows[0]->isChanged());

    // Answered for every window, the program closes without asking anything twice.
    sink.entries.clear();
    sink.scriptAnswers({MessageAnswer::No, MessageAnswer::No});
    EXPECT_TRUE(window->close());
    QApplication::processEvents();
    EXPECT_EQ(sink.entries.size(), 2u);
    EXPECT_TRUE(window->sequenceWindows().empty());
}

TEST_F(MainWindowTest, SaveAllLeavesTheRecentFilesToTheUser) {
    auto window = makeWindow();
    window->openFile(folder.file("EXAMPLES.SEQ"), true, 6);
    const auto before = globalSettings().recentFiles;
    answers.push_back(path(folder.file("ALL.SEQ")));
    window->saveAllSequenceWindows();
    ASSERT_TRUE(fileExists(folder.file("ALL.SEQ")));
    EXPECT_EQ(globalSettings().recentFiles, before);
    EXPECT_EQ(window->sequenceWindows()[0]->origin().text, folder.file("ALL.SEQ"));
}

TEST_F(MainWindowTest, DroppedFilesOpenAsOpenWould) {
    auto window = makeWindow();
    const std::string fasta = folder.write("one.fasta", ">sp|P1|ONE First\r\nMKWV\r\n");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(fasta)),
                  QUrl::fromLocalFile(QString::fromStdString(folder.file("EXAMPLES.SEQ"))),
                  QUrl(QStringLiteral("https://example.org/remote.fasta"))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    modal = [](QDialog& dialog) {   // the library asks which records
        auto& browser = dynamic_cast<TLibraryBrowserDlg&>(dialog);
        browser.list()->setCurrentRow(5);
        browser.accept();
        return browser.result();
    };
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    ASSERT_EQ(window->sequenceWindows().size(), 2u);
    EXPECT_EQ(window->sequenceWindows()[0]->record().sequence(), "MKWV");
    EXPECT_EQ(window->sequenceWindows()[1]->record().sequence(), "RPPGFSPFR");

    QMimeData text;
    text.setText(QStringLiteral("PEPTIDE"));
    QDragEnterEvent refused(QPoint(50, 50), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    refused.ignore();
    QApplication::sendEvent(window.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(MainWindowTest, ChangedWindowsShowAStarAndTheWindowMenuListsTheWindows) {
    auto window = makeWindow();
    window->openFile(folder.file("EXAMPLES.SEQ"), true, 6);
    window->openFile(folder.file("EXAMPLES.SEQ"), true, 7);
    const std::vector<tBaseSeq*> windows = window->sequenceWindows();
    ASSERT_EQ(windows.size(), 2u);
    auto* frame = qobject_cast<QMdiSubWindow*>(windows[0]->parentWidget());
    ASSERT_NE(frame, nullptr);
    // The frame shows its title with "[*]" as "*" while the window is modified.
    auto shown = [frame] {
        return frame->windowTitle().replace(QStringLiteral("[*]"), frame->isWindowModified() ? QStringLiteral("*") : QString());
    };
    EXPECT_EQ(shown(), "Bradykinin");
    windows[0]->setChanged(true);
    EXPECT_EQ(shown(), "Bradykinin*");
    windows[0]->setChanged(false);
    EXPECT_EQ(shown(), "Bradykinin");

    auto* menu = window->findChild<QMenu*>(QStringLiteral("windowMenu"));
    ASSERT_NE(menu, nullptr);
    windows[1]->setChanged(true);
    QMetaObject::invokeMethod(menu, "aboutToShow");
    auto* first = window->findChild<QAction*>(QStringLiteral("actionWindow1"));
    auto* second = window->findChild<QAction*>(QStringLiteral("actionWindow2"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->text(), "&1 Bradykinin");
    EXPECT_EQ(second->text(), "&2 Angiotensin II (human)*");
    EXPECT_FALSE(first->isChecked());
    EXPECT_TRUE(second->isChecked());
    first->trigger();
    EXPECT_EQ(window->activeSequenceWindow(), windows[0]);
}

TEST_F(MainWindowTest, DisabledCommandsSayWhy) {
    // The built graph windows carry pictures of their own, as the planned commands they replaced did.
    RegisterGraphCommands();
    auto window = makeWindow();
    EXPECT_EQ(window->action("actionSave")->toolTip(), "Save: needs an active sequence window");
    EXPECT_EQ(window->action("actionClose")->toolTip(), "Close: needs an open window");
    EXPECT_TRUE(window->action("actionManageModificationFiles")->toolTip().contains("table editors"));
    EXPECT_TRUE(window->action("actionCallSorvik")->toolTip().contains("not installed"));
    // Every command given a picture shows one, from the theme or from korva's own resources.
    int pictured = 0;
    for (QAction* item : window->findChildren<QAction*>()) {
        if (!item->property("captionBeside").isValid()) continue;
        ++pictured;
        EXPECT_FALSE(item->icon().pixmap(QSize(18, 18)).isNull()) << item->objectName().toStdString();
    }
    EXPECT_GT(pictured, 30);
    EXPECT_FALSE(window->windowIcon().pixmap(QSize(64, 64)).isNull());
    window->openFile(folder.file("EXAMPLES.SEQ"), true, 6);
    EXPECT_EQ(window->action("actionSave")->toolTip(), QStringLiteral("Save (%1)").arg(QKeySequence(Qt::CTRL | Qt::Key_S).toString(QKeySequence::NativeText)));
    EXPECT_EQ(window->action("actionExit")->toolTip(), QStringLiteral("Exit - close KORVA (%1)").arg(QKeySequence(Qt::CTRL | Qt::Key_X).toString(QKeySequence::NativeText)));
}

TEST_F(MainWindowTest, TheWindowFitsTheScreenAndCascadeKeepsWindowsReadable) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    {
        auto window = makeWindow();
        EXPECT_LE(window->width(), available.width());
        EXPECT_LE(window->height(), available.height());
        EXPECT_TRUE(available.contains(window->geometry().topLeft()));
    }
    std::string settings = test::readFile(folder.file("KORVA.INI"));
    settings.replace(settings.find("MAINWINX=0"), 10, "MAINWINX=5000");
    settings.replace(settings.find("MAINWINY=0"), 10, "MAINWINY=4000");
    folder.write("KORVA.INI", settings);
    auto window = makeWindow();
    EXPECT_LE(window->width(), available.width());
    EXPECT_LE(window->height(), available.height());

    for (int record = 1; record <= 8; ++record) window->openFile(folder.file("EXAMPLES.SEQ"), true, record);
    window->action("actionCascade")->trigger();
    const QSize client = window->mdiArea()->viewport()->size();
    int previousTop = -1;
    for (QMdiSubWindow* frame : window->mdiArea()->subWindowList(QMdiArea::CreationOrder)) {
        EXPECT_GE(frame->width(), std::min(560, client.width()));
        EXPECT_GE(frame->height(), std::min(220, client.height()));
        EXPECT_NE(frame->y(), previousTop);
        previousTop = frame->y();
    }
}

TEST_F(MainWindowTest, ExitWritesTheTablesWhereTheSettingsWentWhenTheInstallationIsNotOurs) {
    // A root-owned installation whose settings file names it as the system folder, after a run as root.
    test::ScratchFolder install;
    for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
        if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), install.file(entry.path().filename().string()));
    std::string settings = test::readFile(install.file("KORVA.INI"));
    settings.replace(settings.find("SYSTEMDIR="), 10, "SYSTEMDIR=" + install.path());
    install.write("KORVA.INI", settings);
    const std::string shippedTerminals = test::readFile(install.file("TERMINALS.TMS"));
    const auto shippedTime = std::filesystem::last_write_time(install.file("TERMINALS.TMS"));

    test::ScratchFolder home;
    const ProgramFolders folders = ResolveProgramFolders(install.path(), false, home.file("korva3"));
    ASSERT_TRUE(folders.settingsFolderInUse);
    {
        MainWindow window(folders, {});
        EXPECT_EQ(withTrailingSlash(globalSettings().folders.systemFolder), home.file("korva3/"));
        std::filesystem::remove(home.file("korva3/TERMINALS.TMS"));
        EXPECT_TRUE(window.close());
    }
    EXPECT_TRUE(fileExists(home.file("korva3/TERMINALS.TMS")));
    EXPECT_EQ(test::readFile(install.file("TERMINALS.TMS")), shippedTerminals);
    EXPECT_EQ(std::filesystem::last_write_time(install.file("TERMINALS.TMS")), shippedTime);
    EXPECT_FALSE(told("Cannot write"));
}

TEST_F(MainWindowTest, ADarkPaletteKeepsTextReadableAndAnotherMassFileStandsOut) {
    const QPalette before = QApplication::palette();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(60, 60, 64));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    // Relative luminance contrast as the accessibility guidelines define it.
    auto contrast = [](QColor a, QColor b) {
        auto luminance = [](QColor c) {
            auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const double x = luminance(a), y = luminance(b);
        return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
    };
    std::string alternative = test::readFile(folder.file("AA_MASS.MSS"));
    folder.write("OTHER.MSS", alternative);
    for (const bool useDark : {false, true}) {
        SCOPED_TRACE(useDark ? "dark" : "light");
        if (useDark) QApplication::setPalette(dark);
        auto window = makeWindow();
        window->openFile(folder.file("EXAMPLES.SEQ"), true, 6);
        window->chooseMassFile(QStringLiteral("OTHER.MSS"));
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (!widget->isVisible() || !widget->isEnabled()) continue;   // disabled text is meant to recede
            const QPalette& p = widget->palette();
            EXPECT_GE(contrast(p.color(QPalette::WindowText), p.color(QPalette::Window)), 4.5) << widget->metaObject()->className();
            EXPECT_GE(contrast(p.color(QPalette::Text), p.color(QPalette::Base)), 4.5) << widget->metaObject()->className();
        }
        EXPECT_EQ(window->mdiArea()->background().color(), window->palette().color(QPalette::Dark));
        // The box of a mass file other than the standard one: its own colours, readable, and unlike the window's.
        const std::string sheet = window->massFileBox()->styleSheet().toStdString();
        std::smatch colours;
        ASSERT_TRUE(std::regex_search(sheet, colours, std::regex("background: (#[0-9a-f]{6}); color: (#[0-9a-f]{6})")));
        const QColor background(QString::fromStdString(colours[1])), text(QString::fromStdString(colours[2]));
        EXPECT_GE(contrast(text, background), 4.5);
        const QColor plain = window->palette().color(QPalette::Window);
        EXPECT_GE(std::hypot(background.red() - plain.red(), background.green() - plain.green(), background.blue() - plain.blue()), 60.0);
        window->chooseMassFile(QStringLiteral("AA_MASS.MSS"));
        EXPECT_TRUE(window->massFileBox()->styleSheet().isEmpty());
    }
    QApplication::setPalette(before);
}

}  // namespace
}  // namespace korva
