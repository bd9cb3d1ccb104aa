#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

#include <filesystem>

#include "core/settings.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "shell/ui/main_window.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// A program folder of the test's own, seeded with the shipped files: the window writes its settings there.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        launchFolder_ = std::filesystem::current_path();
        for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
    }
    void TearDown() override { std::filesystem::current_path(launchFolder_); }

    QString statusText(const MainWindow& window) {
        QString text;
        for (const QLabel* label : window.statusBar()->findChildren<QLabel*>()) text += label->text() + "|";
        return text;
    }

    test::ScratchFolder folder;
    RecordingSink sink;
    ScopedMessageSink scoped{sink};

private:
    std::filesystem::path launchFolder_;
};

TEST_F(MainWindowTest, StartsTheEngineAndShowsProfileMassFileAndCysState) {
    MainWindow window(folder.file("korva3"), {});
    EXPECT_EQ(window.windowTitle(), "KORVA 7.00.1  [Default]");
    EXPECT_NE(window.mdiArea(), nullptr);
    const QString status = statusText(window);
    EXPECT_TRUE(status.contains("AA_MASS.MSS")) << status.toStdString();
    EXPECT_TRUE(status.contains("Cys is")) << status.toStdString();
    EXPECT_EQ(window.startup().folders.programFolder, folder.path());
    QStringList menus;
    for (QAction* action : window.menuBar()->actions()) menus << action->text();
    EXPECT_EQ(menus, QStringList({"&File", "&Help"}));
}

TEST_F(MainWindowTest, AProfileOnTheCommandLineNamesTheCaptionAndIsWrittenAtClose) {
    folder.write("lab.ini", "[DISPLAY]\r\nRUNCOUNT=4\r\n");
    {
        MainWindow window(folder.file("korva3"), {"/U:lab"});
        EXPECT_EQ(window.windowTitle(), "KORVA 7.00.1  [lab]");
        EXPECT_TRUE(window.close());
    }
    // The close wrote the profile (one more run counted) and the terminal groups to the system folder.
    EXPECT_NE(test::readFile(folder.file("lab.ini")).find("RUNCOUNT=5"), std::string::npos);
    EXPECT_TRUE(fileExists(folder.file("TERMINALS.TMS")));
}

TEST_F(MainWindowTest, MissingSettingsFileIsToldAndTheWindowStillOpens) {
    std::filesystem::remove(folder.file("KORVA.INI"));
    MainWindow window(folder.file("korva3"), {});
    bool told = false;
    for (const auto& entry : sink.entries)
        told |= entry.kind == MessageKind::Error && entry.text.find("could not be found") != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_EQ(window.windowTitle(), "KORVA 7.00.1  [Default]");
    EXPECT_TRUE(statusText(window).contains("Cys is oxidized (SS) - 102 Da."));
}

TEST_F(MainWindowTest, ExitPromptAnsweredNoKeepsTheWindowOpen) {
    folder.write("KORVA.INI", "[DISPLAY]\r\nEXITPROMPT=1\r\n");
    MainWindow window(folder.file("korva3"), {});
    window.show();
    sink.scriptAnswers({MessageAnswer::No, MessageAnswer::Yes});
    EXPECT_FALSE(window.close());
    EXPECT_EQ(sink.entries.back().text, "Exit KORVA?");
    EXPECT_TRUE(window.close());
}

}  // namespace
}  // namespace korva
