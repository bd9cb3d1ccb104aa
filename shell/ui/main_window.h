#pragma once
// The workbench's frame: a multiple-document area for the sequence windows and their result windows, with the
// menus, the tool area, the recent files, the user profiles, the mass-file box and the Cys button. Its
// creation runs the engine start-up and its close the shut-down (settings and terminal groups written back);
// in between it routes commands to the active child and opens, saves and exports sequences.
#include <QMainWindow>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/startup.h"
#include "core/ui/window_commands.h"
#include "platform/qt/notifications.h"
#include "seqio/library_browser.h"
#include "seqio/library_file.h"
#include "shell/main_window_model.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;
class QProcess;
class QTemporaryFile;
class QToolBar;
class QToolButton;

namespace korva {

class HelpWindow;
class tBaseSeq;
class ToolArea;

// Kept for callers of the first version; the engine's MainWindowCaption says the same.
inline std::string mainWindowCaption(const std::string& settingsFile) { return MainWindowCaption(settingsFile); }

// PEPTIDES bit that keeps the "1 missed cleavage" toggle of the quick-digest menu.
constexpr int32_t kPeptideMissedCleavageBit = 0x40;

class MainWindow : public QMainWindow, public qt::NotificationTarget {
    Q_OBJECT
public:
    // executablePath decides the program folder; args are the command line without the program name.
    MainWindow(std::string executablePath, std::vector<std::string> args, QWidget* parent = nullptr);
    // The same with the folders already decided (a system install's settings folder, in tests).
    MainWindow(const ProgramFolders& folders, std::vector<std::string> args, QWidget* parent = nullptr);
    ~MainWindow() override;

    QMdiArea* mdiArea() const { return mdi_; }
    ToolArea* toolArea() const { return toolArea_; }
    QComboBox* massFileBox() const { return massFileBox_; }
    QToolButton* cysButton() const { return cysButton_; }
    // What the start-up found: folders, command line, profiles, the mass files of the system folder.
    const StartupResult& startup() const { return startup_; }
    // An action by its object name ("actionOpen", "actionSaveAs", ...).
    QAction* action(const char* name) const;
    // The sequence windows in window (creation) order.
    std::vector<tBaseSeq*> sequenceWindows() const;
    tBaseSeq* activeSequenceWindow() const;

    // Posts the opening of the last file (with AUTOLOAD) and of the command line's files. Called once the
    // splash has gone, so a question about a file never hides behind it.
    void openStartupFiles();
    // Caption, status line, recent-file and profile menus from the engine's current state.
    void refreshFromEngine();

    // --- Commands ---------------------------------------------------------------------------------------------
    // Opens a file as "Open" does. `withSender` is false for the command line and the end of a sibling
    // program; `sequenceNumber` >= 1 picks that record of a library without asking.
    void openFile(const std::string& path, bool withSender = true, int sequenceNumber = 0);
    // Creates a sequence window from the pending sequence and remembers its file among the recent ones.
    tBaseSeq* createSequenceWindow(bool changed = false);
    void saveAllSequenceWindows();
    void exportSequence(ExportLayout layout);
    void exportAllAsFastaFile();
    void fastaToClipboard(bool allWindows);
    void importFromFile();
    void importFromClipboard();
    void fastaFromClipboard();
    void peptideListFromFile();
    void deleteSequence();
    void closeDaughters();
    // Closes every child; false when one of them stayed open (a sequence window's Cancel).
    bool closeAllWindows();
    void tileSequenceWindow();
    void arrangeIcons();
    void minimizeAll();
    void chooseMassFile(const QString& name);
    // "Edit mass files" on `page` (0 mass file, 1 termini, 2 atomic masses); true when OK took the tables.
    bool editMassFiles(int page = 0);
    void clickCysButton();
    void chooseProfile(int slot);
    void newUser();
    void removeUser();
    void startSibling(SiblingProgram program);
    void showHelp(const QString& anchor = QString());

    bool handleNotice(const qt::Notice& notice) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Files dropped on the window open as File > Open opens them.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createToolArea();
    void applySettings();
    // Sizes the window (the saved size when there is one) to fit the available screen and centres it.
    void fitToScreen(int savedWidth, int savedHeight);
    void fillMassFileBox();
    void markMassFileBox();
    void refreshCysButton(bool followSetting);
    void rebuildRecentFiles();
    void rebuildProfiles();
    void updateActions();
    // The commands other libraries register (core/ui/window_commands.h), and those of later steps: the action of
    // `name`, made when first placed; its caption, picture and state follow the descriptor registered for it.
    QAction* commandAction(const std::string& name);
    const WindowCommand* commandFor(const std::string& name) const;
    void runCommand(const std::string& name);
    void refreshCommand(QAction* item);
    // Places registered commands the menus and tool area do not name yet, at the end of the menu and toolbar
    // their descriptors ask for.
    void placeNewCommands();
    void commandsChanged();
    // Every command's tooltip: its caption and shortcut, and when it is disabled, why.
    void updateToolTips();
    // The Window menu's list of open windows, the active one checked.
    void listWindows();
    // Cascade that keeps each window a readable size.
    void cascadeWindows();
    // Window > Tile: a grid in which each child gets at least the room its content needs, as far as the area allows.
    void tileWindows();
    void showAbout();
    void storeWindowState();
    void shutDownOnce();
    void sendToActiveSequenceWindow(const qt::Notice& notice);
    bool requireSequenceWindow();
    // Reads records of a library: the given number, the only record, or those the user chooses.
    std::vector<OpenedRecord> chooseRecords(const std::string& path, int sequenceNumber);
    // Fills the pending sequence from FastA or Swiss-Prot/EMBL text; false when nothing was taken.
    bool readTextFile(const std::string& path, LibraryFileKind kind);
    // A GenBank/GenPept entry handed over by web retrieval, opened in a new sequence window; false when the file
    // holds none.
    bool readGenBankResult(const std::string& path);
    std::optional<std::string> askSavePath(const QString& title, const QStringList& filters, const char* extension,
                                           int* filterIndex = nullptr);
    void programFinished();

    StartupResult startup_;
    QMdiArea* mdi_ = nullptr;
    ToolArea* toolArea_ = nullptr;
    QComboBox* massFileBox_ = nullptr;
    QToolButton* cysButton_ = nullptr;
    QLineEdit* entrezEdit_ = nullptr;
    QToolButton* markButton_ = nullptr;
    QLabel* massFileLabel_ = nullptr;
    QLabel* cysLabel_ = nullptr;
    QMenu* recentMenu_ = nullptr;       // the Open button's drop-down
    QMenu* userMenu_ = nullptr;
    QMenu* barMenu_ = nullptr;          // one check item per control of the tool area
    QMenu* highlightMenu_ = nullptr;   // hiLightPop, the Highlight button's drop-down
    QMenu* digestMenu_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    std::vector<QAction*> windowItems_;   // the Window menu's list of windows, rebuilt when it opens
    QAction* missedCleavage_ = nullptr;
    QAction* digestAll_ = nullptr;
    std::vector<QAction*> recentActions_;
    std::vector<QAction*> sequenceActions_;   // need an active sequence window
    std::vector<QAction*> childActions_;      // need any child
    std::vector<QAction*> commandActions_;    // commands of other libraries and of later steps
    std::map<CommandMenu, QMenu*> commandMenus_;
    std::map<CommandToolbar, QToolBar*> commandBars_;
    QPointer<HelpWindow> help_;
    QProcess* program_ = nullptr;
    std::unique_ptr<QTemporaryFile> vantorFile_;
    std::string webResultFile_;   // a retrieval's private file while it is read; removed afterwards
    bool shutDown_ = false;
};

}  // namespace korva
