#include "shell/ui/main_window.h"
#include "shell/ui/sequence_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <optional>
#include <ranges>
#include <string_view>

#include "core/mass_table.h"
#include "core/ui/terminus_dialog.h"
#include "shell/ui/mass_file_dialog.h"
#include "core/user_profiles.h"
#include "core/settings.h"
#include "core/startup.h"
#include "platform/message_sink.h"
#include "platform/file_util.h"
#include "platform/qt/icons.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"
#include "core/pending_sequence.h"
#include "platform/qt/print_service.h"
#include "shell/ui/edit_sequence_form.h"
#include "shell/ui/help_window.h"
#include "shell/ui/sequence_commands.h"
#include "shell/ui/sequence_window_menus.h"
#include "core/ui/base_seq_window.h"
#include "core/ui/window_factory.h"
#include "shell/ui/tool_area.h"

namespace korva {
namespace {

// ADVANCED bits for the main window's state at start.
constexpr int32_t kAdvancedMaximized = 1 << 2;
constexpr int32_t kAdvancedMinimized = 1 << 3;
// EXTDISP bit: keep the main window's size.
constexpr int32_t kExtDisplayKeepSize = 1 << 3;

// The picture of one of the main window's own commands: a freedesktop name where the desktop has one for it, and
// korva's own drawing. Where the picture alone says what the command does (open, save, print...) the tool area
// shows only the icon; where the caption is the only cue (digest, titration...) the caption stays beside it.
struct Picture {
    const char* theme = nullptr;   // null: no theme has such a picture
    const char* own = nullptr;     // null: no picture
    bool captionBeside = false;
};

// Commands the menus and the tool area offer before any library answers them: later steps of the program. Each
// stays disabled, saying so, until a library registers a command of the same name (core/ui/window_commands.h),
// which then takes its place; a planned command that names a window kind also runs once a maker of that kind is
// registered.
std::vector<WindowCommand> plannedCommands() {
    using K = WindowKind;
    using N = CommandNeeds;
    auto planned = [](const char* name, const char* caption, QKeySequence shortcut, const char* owner,
                      std::optional<WindowKind> kind = {}, N needs = N::Nothing, const char* iconText = "",
                      Picture picture = {}) {
        WindowCommand command;
        command.name = name;
        command.caption = caption;
        command.shortcut = shortcut;
        command.owner = owner;
        command.kind = kind;
        command.needs = needs;
        command.iconText = iconText;
        command.themeIcon = picture.theme;
        command.ownIcon = picture.own;
        command.captionBeside = picture.captionBeside;
        return command;
    };
    const QKeySequence none;
    return {
        planned("actionEditModificationFile", "Edit m&odification file", QKeySequence(Qt::CTRL | Qt::Key_F12), "table editors"),
        planned("actionManageModificationFiles", "M&anage modification files", none, "table editors"),
        planned("actionSetupSystem", "&Setup System", QKeySequence(Qt::SHIFT | Qt::Key_F10), "table editors", {}, N::Nothing,
                "Setup", {"preferences-system", "setup"}),
        planned("actionProteinCrossLink", "Protein MS &X-link", none, "database search windows", K::CrossLinkSearch, N::AnyWindow),
        planned("actionMassCalculator", "Mass calculator", none, "mass spectrometry windows", {}, N::Nothing, "Mass calc",
                {"accessories-calculator", "calculator"}),
        planned("actionProteinExplorer", "Protein explorer", none, "sequence windows", K::ProteinExplorer, N::Nothing,
                "Explorer", {nullptr, "explorer"}),
    };
}

// The underline commands belong to the sequence window; the Edit menu's "&Underline" runs them on the active one.
void underlineIn(tBaseSeq* active, UnderlineCommand command) {
    if (auto* window = dynamic_cast<TSeqWindow*>(active)) RunUnderlineCommand(*window, command);
}

// A caption as a tooltip shows it: without its mnemonic "&" and trailing blanks.
QString plainCaption(const QString& caption) {
    QString plain = caption;
    plain.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    plain.remove(QLatin1Char('&'));
    plain.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return plain.trimmed();
}

}  // namespace

MainWindow::MainWindow(std::string executablePath, std::vector<std::string> args, QWidget* parent)
    : MainWindow(DetermineProgramFolders(executablePath), std::move(args), parent) {}

MainWindow::MainWindow(const ProgramFolders& folders, std::vector<std::string> args, QWidget* parent)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("mainWindow"));
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("documents"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    qt::router().attach(this, mdi_);
    setAcceptDrops(true);
    setWindowIcon(qt::korvaIcon());
    // The area's own background is a fixed grey; the palette's shade follows the desktop, dark ones included.
    mdi_->setBackground(palette().brush(QPalette::Dark));

    massFileLabel_ = new QLabel(this);
    cysLabel_ = new QLabel(this);
    massFileLabel_->setToolTip(QStringLiteral("Current selected mass file"));
    cysLabel_->setToolTip(QStringLiteral("Cys oxidation state"));
    for (QLabel* label : {massFileLabel_, cysLabel_}) label->setContentsMargins(4, 0, 8, 0);
    statusBar()->addWidget(massFileLabel_);
    statusBar()->addWidget(cysLabel_);


    startup_ = StartUp(folders, args);

    createActions();
    createMenus();
    createToolArea();
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(toolArea_);
    column->addWidget(mdi_, 1);
    setCentralWidget(central);
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { updateActions(); });
    // Result windows of other libraries open a sequence of their own (a peptide as a new protein) by kind.
    windowFactory().add(WindowKind::SequenceWindow, [this](tBaseSeq*) -> qt::ChildWindow* { return createSequenceWindow(true); });

    placeNewCommands();
    // Libraries may register commands after the window is made (tests do): they take their places then.
    connect(&commandRegistry(), &CommandRegistry::changed, this, [this] { commandsChanged(); });
    mainWindowHooks().openPendingSequence = [this](bool changed) { createSequenceWindow(changed); };
    mainWindowHooks().chooseMassFile = [this](const std::string& name) { chooseMassFile(qt::fromCp1252(name)); };
    // The terminus dialogs (core/ui) offer the terminal groups' editor, which lives here.
    SetTerminalGroupEditor([this](QWidget*) { return editMassFiles(static_cast<int>(MassEditorPage::Termini)); });

    applySettings();
    updateActions();

    // Sibling programs: their commands are offered only where the program is installed.
    const char* pathVariable = std::getenv("PATH");
    auto installed = [&](SiblingProgram program) {
        return !SiblingProgramPath(program, globalSettings().program, pathVariable ? pathVariable : "").empty();
    };
    action("actionCallSorvik")->setEnabled(installed(SiblingProgram::Sorvik));
    action("actionCallSorvik")->setProperty("disabledReason", QStringLiteral("Sorvik is not installed beside korva3"));
    action("actionFragmentAnalyser")->setEnabled(installed(SiblingProgram::Splinta));
    action("actionFragmentAnalyser")->setProperty("disabledReason", QStringLiteral("Splinta is not installed beside korva3"));
    action("actionCallVantor")->setVisible(installed(SiblingProgram::Vantor));
    action("actionCallQuellor")->setVisible(installed(SiblingProgram::Quellor));
    for (const char* name : {"actionImportClipboard", "actionFastaClipboard"})
        action(name)->setProperty("disabledReason", QStringLiteral("there is no text on the clipboard"));
    updateToolTips();
}

void MainWindow::openStartupFiles() {
    // The last file first (AUTOLOAD), while it still heads the recent files; then one notification per file
    // named on the command line.
    const Settings& settings = globalSettings();
    if (settings.defaults.optionFlags & kOptionAutoLoad)
        qt::postNotice(this, qt::LastFileNotice{settings.defaults.lastSequenceLoaded}.encode());
    for (const CommandLineFile& file : startup_.commandLine.files)
        qt::postNotice(this, qt::CommandLineFileNotice{file.argumentIndex}.encode());
    if (startup_.updateCheckDue) windowFactory().make(WindowKind::AutomaticUpdateCheck, nullptr);
}

MainWindow::~MainWindow() {
    windowFactory().remove(WindowKind::SequenceWindow);
    mainWindowHooks() = {};
    SetTerminalGroupEditor({});
    // The area reports activation changes while the frame is taken apart; the actions may be gone by then.
    mdi_->disconnect(this);
    shutDownOnce();
    if (program_) {
        program_->disconnect(this);
        program_->kill();
        program_->waitForFinished(1000);
    }
}

QAction* MainWindow::action(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

std::vector<tBaseSeq*> MainWindow::sequenceWindows() const {
    std::vector<tBaseSeq*> windows;
    for (QWidget* child : qt::router().children())
        if (auto* window = qobject_cast<tBaseSeq*>(child); window && window->isDocument()) windows.push_back(window);
    return windows;
}

tBaseSeq* MainWindow::activeSequenceWindow() const {
    auto* window = qobject_cast<tBaseSeq*>(qt::router().activeChild());
    return window && window->isDocument() ? window : nullptr;
}

// --- Actions and menus --------------------------------------------------------------------------------------------

void MainWindow::createActions() {
    struct ActionEntry {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
        std::function<void()> run;
        enum Need { None, Child, Sequence } need = None;
        const char* iconText = nullptr;
        Picture picture;
    };
    using N = ActionEntry;
    auto* self = this;
    const std::vector<ActionEntry> entries = {
        // File
        {"actionOpen", "&Open", QKeySequence(Qt::CTRL | Qt::Key_O),
         [self] {
             qt::DialogRequest request;
             request.kind = qt::DialogRequest::Kind::OpenFile;
             request.title = QStringLiteral("Open sequence library");
             request.filters = {QStringLiteral("Sequence library (*.seq *.SEQ)"), QStringLiteral("Old sequence library (*)"),
                                QStringLiteral("All files (*)"), QStringLiteral("Text files (*.txt *.TXT)"),
                                QStringLiteral("Backup files (*.bak *.BAK)"),
                                QStringLiteral("FastA (*.fasta *.fa *.faa *.fas *.FASTA *.FA *.FAA *.FAS)"),
                                QStringLiteral("Swiss-Prot/UniProt (*.dat *.sp *.swp *.DAT *.SP *.SWP)"),
                                QStringLiteral("GenBank/GenPept (*.gb *.gbk *.gp *.gpt *.genpept *.GB *.GBK *.GP)")};
             request.folder = qt::fromCp1252(globalSettings().folders.workingFolder);
             if (auto answer = qt::askUser(self, request)) self->openFile(qt::toCp1252(answer->path));
         },
         N::None, "Open", {"document-open", "open", true}},
        {"actionClose", "&Close", {}, [self] { if (auto* child = qobject_cast<qt::ChildWindow*>(qt::router().activeChild())) child->closeWindow(); }, N::Child, "Close", {"window-close", "close", false}},
        {"actionCloseDaughters", "&Daughters", {}, [self] { self->closeDaughters(); }, N::Child},
        {"actionCloseAll", "&All windows", {}, [self] { self->closeAllWindows(); }, N::Child},
        {"actionSave", "Save", QKeySequence(Qt::CTRL | Qt::Key_S), [self] { self->sendToActiveSequenceWindow(qt::SaveSequenceNotice{false}.encode()); }, N::Sequence, "Save", {"document-save", "save", false}},
        {"actionSaveAs", "Save &as", QKeySequence(Qt::CTRL | Qt::Key_A), [self] { self->sendToActiveSequenceWindow({qt::Notification::SaveSequenceAs}); }, N::Sequence, nullptr, {"document-save-as", "save-as", false}},
        {"actionSaveAll", "Sa&ve all seq windows as", {}, [self] { self->saveAllSequenceWindows(); }, N::None, nullptr, {nullptr, "save-all", false}},
        {"actionSaveHighlights", "Save w. &highlights", {}, [self] { self->sendToActiveSequenceWindow(qt::SaveSequenceNotice{true}.encode()); }, N::Sequence},
        {"actionDeleteSequence", "&Delete sequence", {}, [self] { self->deleteSequence(); }, N::None, nullptr, {"edit-delete", "delete", false}},
        {"actionImportFile", "From &file", {}, [self] { self->importFromFile(); }, N::None, "Import", {"document-import", "import", false}},
        {"actionImportClipboard", "From &clipboard", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V), [self] { self->importFromClipboard(); }, N::None, "Paste", {"edit-paste", "paste", false}},
        {"actionFastaClipboard", "Fast&A from clipboard", {}, [self] { self->fastaFromClipboard(); }},
        {"actionPeptideList", "&Peptide list from file ", {}, [self] { self->peptideListFromFile(); }},
        {"actionExportBasic", "as basic &KORVA file", {}, [self] { self->exportSequence(ExportLayout::BasicLibrary); }, N::Sequence},
        {"actionExportFasta", "a&s FastA file", {}, [self] { self->exportSequence(ExportLayout::FastA); }, N::Sequence},
        {"actionExportAllFasta", "all se&quences as FastA file", {}, [self] { self->exportAllAsFastaFile(); }},
        {"actionExportClipboard", "to &clipboard", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C), [] { qt::router().sendToActiveChild({qt::Notification::ExportToClipboard, 0, 0, {}}); }, N::Sequence, "Copy out", {"edit-copy", "copy", false}},
        {"actionFastaToClipboard", "to clipboard as &FastA", QKeySequence(Qt::CTRL | Qt::Key_F), [self] { self->fastaToClipboard(false); }, N::Sequence},
        {"actionAllFastaToClipboard", "&all sequences as FastA", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F), [self] { self->fastaToClipboard(true); }},
        {"actionPrint", "Print", QKeySequence(Qt::CTRL | Qt::Key_P), [] { qt::router().sendToActiveChild({qt::Notification::PrintWindow, 0, 0, {}}); }, N::Child, "Print", {"document-print", "print", false}},
        {"actionPrinterSetup", "Printer Set&up", {}, [self] { qt::printerSetup(self); }, N::None, "Printer", {"document-page-setup", "page-setup", false}},
        {"actionExit", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_X), [self] { self->close(); }, N::None, "Exit", {"application-exit", "exit", false}},
        // Edit
        {"actionEditSequence", "&Edit sequence...", QKeySequence(Qt::CTRL | Qt::Key_E), [self] { EditSequence(self->activeSequenceWindow(), self); }, N::Sequence, "Edit", {"document-edit", "edit", false}},
        {"actionEditNewSequence", "Edit &new sequence...", QKeySequence(Qt::SHIFT | Qt::Key_F3), [self] { if (EditNewSequence(self)) self->createSequenceWindow(true); }, N::None, "New", {"document-new", "new", false}},
        {"actionEditCrossLinks", "Edit cross-&links", QKeySequence(Qt::CTRL | Qt::Key_F11), [self] { if (tBaseSeq* w = self->activeSequenceWindow()) EditCrossLinks(*w); }, N::Sequence, "X-links", {nullptr, "crosslink", false}},
        {"actionModifyResidue", "Mo&dify residue", QKeySequence(Qt::SHIFT | Qt::Key_F11), [self] {
             // A sequence window keeps the dialog's colour results in its display word.
             if (auto* window = qobject_cast<TSeqWindow*>(self->activeSequenceWindow())) window->modifyResidue(1);
             else if (tBaseSeq* w = self->activeSequenceWindow()) ModifyResidue(*w, 1);
         }, N::Sequence},
        {"actionUnderlineRange", "Underline &range", {}, [self] { underlineIn(self->activeSequenceWindow(), UnderlineCommand::Range); }, N::Sequence},
        {"actionUnderlineHighlight", "Underline &highlight", {}, [self] { underlineIn(self->activeSequenceWindow(), UnderlineCommand::Selection); }, N::Sequence},
        {"actionClearUnderline", "&Clear all underline", {}, [self] { underlineIn(self->activeSequenceWindow(), UnderlineCommand::ClearAll); }, N::Sequence},
        {"actionClearHighlightedUnderline", "Clear &highlighted ul", {}, [self] { underlineIn(self->activeSequenceWindow(), UnderlineCommand::ClearSelection); }, N::Sequence},
        {"actionCopy", "&Copy to clipboard", QKeySequence(Qt::CTRL | Qt::Key_C), [] { qt::router().sendToActiveChild({qt::Notification::CopyToClipboard, 0, 0, {}}); }, N::Child, nullptr, {"edit-copy", "copy", false}},
        {"actionCopyGraphics", "Copy as &graphics", {}, [self] { self->sendToActiveSequenceWindow({qt::Notification::CopyAsGraphics}); }, N::Sequence},
        {"actionEditMassFiles", "Edit &mass files", QKeySequence(Qt::CTRL | Qt::Key_F3), [self] { self->editMassFiles(); }},
        // Setup
        // F12 is also the peak analysis key; Refresh keeps it, since it always works.
        {"actionRefresh", "&Refresh", QKeySequence(Qt::Key_F12),
         [] { qt::router().sendToAllChildren({qt::Notification::MassesChanged, 0, 0, {}}); for (QWidget* w : qt::router().children()) w->update(); }, N::None, nullptr, {"view-refresh", "refresh", false}},
        {"actionNewUser", "&New user", {}, [self] { self->newUser(); }},
        {"actionRemoveUser", "&Remove user", {}, [self] { self->removeUser(); }},
        // Search
        // Utilities
        {"actionCompositionCalculator", "&Composition calculator", {}, [self] { RunCompositionCalculator(self); }, N::None, "Calculator"},
        {"actionFragmentAnalyser", "&Fragment analyser", {}, [self] { self->startSibling(SiblingProgram::Splinta); }, N::None, "Fragments", {nullptr, "fragments", false}},
        {"actionCallSorvik", "Call &Sorvik", {}, [self] { self->startSibling(SiblingProgram::Sorvik); }},
        {"actionCallQuellor", "Call Quellor", {}, [self] { self->startSibling(SiblingProgram::Quellor); }},
        {"actionCallVantor", "Call Vantor", {}, [self] { self->startSibling(SiblingProgram::Vantor); }},
        // Window
        {"actionCascade", "&Cascade", QKeySequence(Qt::CTRL | Qt::Key_F5), [self] { self->cascadeWindows(); }, N::Child, nullptr, {nullptr, "cascade", false}},
        {"actionTile", "&Tile", QKeySequence(Qt::SHIFT | Qt::Key_F5), [self] { self->tileWindows(); }, N::Child, nullptr, {nullptr, "tile", false}},
        {"actionFitSequenceWindow", "&Fit sequence window", {}, [self] {
             if (auto* window = qobject_cast<TSeqWindow*>(self->activeSequenceWindow())) window->fitWindow();
         }, N::Sequence},
        {"actionTileSequenceWindow", "Tile &sequence window", {}, [self] { self->tileSequenceWindow(); }, N::Sequence},
        {"actionArrangeIcons", "&Arrange Icons", {}, [self] { self->arrangeIcons(); }, N::Child},
        {"actionMinimizeAll", "&Minimize All", {}, [self] { self->minimizeAll(); }, N::Child, nullptr, {nullptr, "minimize", false}},
        // Help
        {"actionHelpIndex", "&Help Index", {}, [self] { self->showHelp(QStringLiteral("contents")); }, N::None, "Help", {"help-contents", "help", false}},
        {"actionAbout", "&About...", {}, [self] { self->showAbout(); }, N::None, nullptr, {"help-about", "about", false}},
        // Tool-area only
        {"actionHighlight", "Highlight", {}, [] { qt::router().sendToActiveChild(qt::QuickHighlightNotice{4}.encode()); }, N::Sequence, "Highlight", {nullptr, "highlight", false}},
    };
    for (const ActionEntry& entry : entries) {
        auto* action = new QAction(QString::fromLatin1(entry.caption), this);
        action->setObjectName(QString::fromLatin1(entry.name));
        if (!entry.shortcut.isEmpty()) action->setShortcut(entry.shortcut);
        if (entry.iconText) action->setIconText(QString::fromLatin1(entry.iconText));
        if (entry.picture.own) {
            action->setIcon(qt::themedIcon(entry.picture.theme, entry.picture.own));
            action->setProperty("captionBeside", entry.picture.captionBeside);
        }
        connect(action, &QAction::triggered, this, entry.run);
        if (entry.need == ActionEntry::Child) childActions_.push_back(action);
        if (entry.need == ActionEntry::Sequence) sequenceActions_.push_back(action);
        action->setProperty("tip", plainCaption(action->text()));
    }
    action("actionExit")->setProperty("tip", QStringLiteral("Exit - close KORVA"));
}

// --- Commands of other libraries ---------------------------------------------------------------------------------

const WindowCommand* MainWindow::commandFor(const std::string& name) const {
    if (const WindowCommand* registered = commandRegistry().find(name)) return registered;
    static const std::vector<WindowCommand> planned = plannedCommands();
    for (const WindowCommand& command : planned)
        if (command.name == name) return &command;
    return nullptr;
}

QAction* MainWindow::commandAction(const std::string& name) {
    if (QAction* known = action(name.c_str())) return known;
    auto* item = new QAction(this);
    item->setObjectName(QString::fromStdString(name));
    connect(item, &QAction::triggered, this, [this, name] { runCommand(name); });
    commandActions_.push_back(item);
    refreshCommand(item);
    return item;
}

void MainWindow::refreshCommand(QAction* item) {
    const WindowCommand* command = commandFor(item->objectName().toStdString());
    // A place the layout keeps for a library this program did not register stays out of sight.
    item->setVisible(command != nullptr);
    if (!command) {
        item->setEnabled(false);
        return;
    }
    item->setText(QString::fromStdString(command->caption));
    item->setShortcut(command->shortcut);
    item->setIconText(command->iconText.empty() ? QString() : QString::fromStdString(command->iconText));
    if (command->ownIcon) {
        item->setIcon(qt::themedIcon(command->themeIcon, command->ownIcon));
        item->setProperty("captionBeside", command->captionBeside);
    } else {
        item->setIcon(QIcon());
        item->setProperty("captionBeside", QVariant());
    }
    item->setProperty("tip", plainCaption(item->text()));
    const bool anyChild = !qt::router().children().empty();
    const bool sequence = activeSequenceWindow() != nullptr;
    const std::string reason = UnavailableReason(*command);
    item->setProperty("missing", QString::fromStdString(reason));
    item->setProperty("needs", command->needs == CommandNeeds::SequenceWindow ? QStringLiteral("needs an active sequence window")
                               : command->needs == CommandNeeds::AnyWindow    ? QStringLiteral("needs an open window")
                                                                              : QString());
    const bool needsMet = command->needs == CommandNeeds::SequenceWindow ? sequence
                          : command->needs == CommandNeeds::AnyWindow    ? anyChild
                                                                         : true;
    item->setEnabled(reason.empty() && needsMet);
    // The tool area shows the caption where there is no picture, and beside a picture that is only a guess.
    for (QToolBar* toolbar : commandBars_ | std::views::values)
        if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(item)))
            button->setToolButtonStyle(item->icon().isNull()                       ? Qt::ToolButtonTextOnly
                                       : item->property("captionBeside").toBool() ? Qt::ToolButtonTextBesideIcon
                                                                                   : Qt::ToolButtonIconOnly);
}

void MainWindow::runCommand(const std::string& name) {
    const WindowCommand* found = commandFor(name);
    if (!found || !UnavailableReason(*found).empty()) return;
    // A copy: a maker may register further commands while it runs.
    const WindowCommand command = *found;
    tBaseSeq* active = activeSequenceWindow();
    if (command.needs == CommandNeeds::SequenceWindow && !active) return;
    if (command.run) {
        command.run(active);
    } else if (command.needs == CommandNeeds::SequenceWindow) {
        active->openResult(*command.kind);
    } else if (qt::ChildWindow* window = windowFactory().make(*command.kind, active)) {
        qt::ChildWindow::showInArea(window);
    }
}

void MainWindow::placeNewCommands() {
    for (const WindowCommand& command : commandRegistry().all()) {
        if (action(command.name.c_str())) continue;
        const auto menu = commandMenus_.find(command.menu);
        const auto toolbar = commandBars_.find(command.toolbar);
        if (menu == commandMenus_.end() && toolbar == commandBars_.end()) continue;   // a sequence window's own
        QAction* item = commandAction(command.name);
        if (menu != commandMenus_.end()) menu->second->addAction(item);
        if (toolbar != commandBars_.end()) toolbar->second->addAction(item);
        refreshCommand(item);
    }
}

void MainWindow::commandsChanged() {
    placeNewCommands();
    updateActions();
}

void MainWindow::createMenus() {
    // A name the main window has no action of is a command of another library or of a later step.
    auto add = [this](QMenu* menu, const char* name) { menu->addAction(commandAction(name)); };

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    add(file, "actionOpen");
    add(file, "actionClose");
    QMenu* closeAll = file->addMenu(QStringLiteral("C&lose all"));
    add(closeAll, "actionCloseDaughters");
    add(closeAll, "actionCloseAll");
    file->addSeparator();
    for (const char* name : {"actionSave", "actionSaveAs", "actionSaveAll", "actionSaveHighlights", "actionDeleteSequence"})
        add(file, name);
    file->addSeparator();
    add(file, "actionOpenFastaDatabase");
    add(file, "actionWebEntrez");
    QMenu* retrieve = file->addMenu(QStringLiteral("&Retrieve"));
    retrieve->setObjectName(QStringLiteral("retrieveMenu"));
    add(retrieve, "actionRetrieveList");
    QMenu* import = file->addMenu(QStringLiteral("&Import text (ASCII)"));
    for (const char* name : {"actionImportFile", "actionImportClipboard", "actionFastaClipboard", "actionPeptideList"})
        add(import, name);
    // The toolbar's Paste button shares the action, so it follows the clipboard too, not only the menu's
    // last opening.
    auto followClipboard = [this] {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        const bool text = data && data->hasText();
        action("actionImportClipboard")->setEnabled(text);
        action("actionFastaClipboard")->setEnabled(text);
        updateToolTips();
    };
    connect(import, &QMenu::aboutToShow, this, followClipboard);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, followClipboard);
    QMenu* exportMenu = file->addMenu(QStringLiteral("&Export sequence"));
    exportMenu->setObjectName(QStringLiteral("exportMenu"));
    for (const char* name : {"actionExportBasic", "actionExportFasta", "actionExportAllFasta", "actionExportClipboard",
                             "actionFastaToClipboard", "actionAllFastaToClipboard"})
        add(exportMenu, name);
    file->addSeparator();
    add(file, "actionPrint");
    add(file, "actionPrinterSetup");
    file->addSeparator();
    add(file, "actionExit");
    file->addSeparator();
    for (int i = 0; i < kRecentFiles; ++i) {
        QAction* recent = file->addAction(QString());
        recent->setObjectName(QStringLiteral("actionRecent%1").arg(i + 1));
        connect(recent, &QAction::triggered, this, [this, i] { openFile(globalSettings().recentFiles[i]); });
        recentActions_.push_back(recent);
    }

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    for (const char* name : {"actionEditSequence", "actionEditNewSequence", "actionEditCrossLinks", "actionModifyResidue"})
        add(edit, name);
    QMenu* underline = edit->addMenu(QStringLiteral("&Underline"));
    for (const char* name : {"actionUnderlineRange", "actionUnderlineHighlight", "actionClearUnderline",
                             "actionClearHighlightedUnderline"})
        add(underline, name);
    underline->setEnabled(false);
    edit->addSeparator();
    add(edit, "actionCopy");
    add(edit, "actionCopyGraphics");
    edit->addSeparator();
    for (const char* name : {"actionEditMassFiles", "actionEditModificationFile", "actionManageModificationFiles"})
        add(edit, name);

    QMenu* setup = menuBar()->addMenu(QStringLiteral("&Setup"));
    for (const char* name : {"actionSetupSystem", "actionMakeDigestDatabase", "actionSetupProxy", "actionRefresh"})
        add(setup, name);
    userMenu_ = setup->addMenu(QString());
    userMenu_->setObjectName(QStringLiteral("userMenu"));

    QMenu* search = menuBar()->addMenu(QStringLiteral("Sea&rch"));
    for (const char* name : {"actionMassDifference", "actionProteinCrossLink", "actionDigestMassSearch",
                             "actionMultipleDigestSearch", "actionViewDigestSearch", "actionCombineDigestSearch",
                             "actionProteinMassSearch"})
        add(search, name);

    QMenu* utilities = menuBar()->addMenu(QStringLiteral("&Utilities"));
    for (const char* name : {"actionPeakAnalysis", "actionCompositionCalculator", "actionFragmentAnalyser",
                             "actionSimulatedGel", "actionCoverage", "actionCallSorvik", "actionCallQuellor",
                             "actionCallVantor", "actionSearchPeptideList", "actionMsmsTest"})
        add(utilities, name);

    windowMenu_ = menuBar()->addMenu(QStringLiteral("&Window"));
    windowMenu_->setObjectName(QStringLiteral("windowMenu"));
    for (const char* name : {"actionCascade", "actionTile", "actionFitSequenceWindow", "actionTileSequenceWindow",
                             "actionArrangeIcons", "actionMinimizeAll"})
        add(windowMenu_, name);
    connect(windowMenu_, &QMenu::aboutToShow, this, [this] {
        updateActions();
        listWindows();
    });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    add(help, "actionHelpIndex");
    add(help, "actionCheckUpdates");
    add(help, "actionAbout");
    commandMenus_ = {{CommandMenu::File, file}, {CommandMenu::Edit, edit}, {CommandMenu::Setup, setup},
                     {CommandMenu::Search, search}, {CommandMenu::Utilities, utilities},
                     {CommandMenu::Window, windowMenu_}, {CommandMenu::Help, help}};

    // A disabled command tells why when the pointer rests on it, in the menus as on the buttons.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) menu->setToolTipsVisible(true);

    // The drop-down menus of the tool area. Quick highlighting is done by the active sequence window.
    highlightMenu_ = new QMenu(this);
    highlightMenu_->setObjectName(QStringLiteral("hiLightPop"));
    const char* const highlightItems[] = {"Clear coloring",    "Basic (R, K)",     "Acidic (E, D)",
                                          "Aromatic (Y, F, W)", "N-glycosylation",  "Cysteine (C)",
                                          "Methionine (M)",    "Arginine (R)",     "Lysine (K)",
                                          "Glutamic acid (E)", "Aspartic acid (D)"};
    int highlightTag = 11;
    for (const char* caption : highlightItems) {
        QAction* item = highlightMenu_->addAction(QString::fromLatin1(caption));
        const int tag = highlightTag++;
        item->setObjectName(QStringLiteral("actionQuickHighlight%1").arg(tag));
        connect(item, &QAction::triggered, this,
                [tag] { qt::router().sendToActiveChild(qt::QuickHighlightNotice{tag}.encode()); });
        sequenceActions_.push_back(item);
    }
    digestMenu_ = new QMenu(this);
    digestMenu_->setObjectName(QStringLiteral("digestMenu"));
    const Settings& settings = globalSettings();
    for (int k = 0; k < 10; ++k) {
        QAction* preset = digestMenu_->addAction(qt::fromCp1252(QuickDigestCaption(settings.enzymes[k])));
        preset->setObjectName(QStringLiteral("actionQuickDigest%1").arg(k));
        // Preset k goes as 40 + k; with "Digest all sequences" to every sequence window, once.
        connect(preset, &QAction::triggered, this, [this, k] {
            const qt::Notice notice = qt::DigestNotice{40 + k, missedCleavage_->isChecked() ? 1 : 0}.encode();
            if (!digestAll_->isChecked()) {
                if (requireSequenceWindow()) qt::sendNotice(activeSequenceWindow(), notice);
                return;
            }
            digestAll_->setChecked(false);
            for (tBaseSeq* window : sequenceWindows()) qt::sendNotice(window, notice);
        });
        sequenceActions_.push_back(preset);
    }
    digestMenu_->addSeparator();
    missedCleavage_ = digestMenu_->addAction(QStringLiteral("1 &missed cleavage"));
    missedCleavage_->setObjectName(QStringLiteral("actionMissedCleavage"));
    missedCleavage_->setCheckable(true);
    digestAll_ = digestMenu_->addAction(QStringLiteral("&Digest all sequences"));
    digestAll_->setObjectName(QStringLiteral("actionDigestAll"));
    digestAll_->setCheckable(true);
    highlightMenu_->setToolTipsVisible(true);
    digestMenu_->setToolTipsVisible(true);
}

// --- Settings and state ---------------------------------------------------------------------------------------------

void MainWindow::applySettings() {
    const Settings& settings = globalSettings();
    fillMassFileBox();
    refreshCysButton(true);
    missedCleavage_->setChecked(settings.peptide.options & kPeptideMissedCleavageBit);
    fitToScreen(settings.defaults.mainWinX, settings.defaults.mainWinY);
    if (settings.defaults.advanced & kAdvancedMaximized) setWindowState(windowState() | Qt::WindowMaximized);
    if (settings.defaults.advanced & kAdvancedMinimized) setWindowState(windowState() | Qt::WindowMinimized);
    refreshFromEngine();
}

void MainWindow::fitToScreen(int savedWidth, int savedHeight) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        const WindowSize size = MainWindowSize(savedWidth, savedHeight, {});
        resize(size.width, size.height);
        return;
    }
    // The frame is not known before the window is mapped: leave room for a title bar and borders of the
    // usual size, so that neither the title nor the menu bar can end up beyond the screen's edge.
    const QRect available = screen->availableGeometry();
    const int border = 8, title = 32;
    const WindowSize size = MainWindowSize(savedWidth, savedHeight,
                                           {available.width() - 2 * border, available.height() - title - 2 * border});
    resize(size.width, size.height);
    // move() places the frame's corner.
    const int frameWidth = size.width + 2 * border, frameHeight = size.height + title + 2 * border;
    move(available.left() + std::max(0, (available.width() - frameWidth) / 2),
         available.top() + std::max(0, (available.height() - frameHeight) / 2));
}

void MainWindow::refreshFromEngine() {
    const Settings& settings = globalSettings();
    setWindowTitle(qt::fromCp1252(MainWindowCaption(settings.settingsFile)));
    massFileLabel_->setText(QStringLiteral("Mass file: ") + qt::fromCp1252(settings.massFile));
    cysLabel_->setText(qt::fromCp1252(CysStatusText(globalMassTable())));
    // The quick-digest presets are settings too: a profile chosen later brings its own.
    const QList<QAction*> presets = digestMenu_->actions();
    for (int k = 0; k < 10 && k < presets.size(); ++k)
        presets[k]->setText(qt::fromCp1252(QuickDigestCaption(settings.enzymes[k])));
    rebuildRecentFiles();
    rebuildProfiles();
}

void MainWindow::rebuildRecentFiles() {
    const Settings& settings = globalSettings();
    recentMenu_->clear();
    for (int i = 0; i < kRecentFiles; ++i) {
        const std::string& path = settings.recentFiles[i];
        QAction* item = recentActions_[i];
        item->setVisible(!path.empty());
        // An "&" in a folder name would otherwise turn the next letter into a mnemonic and vanish.
        std::string shown;
        for (char c : path) shown += c == '&' ? std::string("&&") : std::string(1, c);
        item->setText(qt::fromCp1252(RecentFileCaption(i, shown)));
        if (!path.empty()) recentMenu_->addAction(item);
    }
}

void MainWindow::updateActions() {
    const bool anyChild = !qt::router().children().empty();
    auto* child = qobject_cast<qt::ChildWindow*>(qt::router().activeChild());
    const bool sequence = child && child->isSequenceWindow();
    for (QAction* item : childActions_) item->setEnabled(anyChild);
    for (QAction* item : sequenceActions_) item->setEnabled(sequence);
    for (QAction* item : commandActions_) refreshCommand(item);
    // The Retrieve submenu holds one command: it is as live as that command.
    if (QMenu* retrieve = findChild<QMenu*>(QStringLiteral("retrieveMenu")))
        retrieve->setEnabled(action("actionRetrieveList")->isEnabled());
    if (markButton_) markButton_->setEnabled(sequence);
    if (QMenu* exportMenu = findChild<QMenu*>(QStringLiteral("exportMenu"))) exportMenu->setEnabled(sequence || anyChild);
    updateToolTips();
}

void MainWindow::updateToolTips() {
    const auto needs = [](const std::vector<QAction*>& list, QAction* item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    };
    for (QAction* item : findChildren<QAction*>()) {
        const QString tip = item->property("tip").toString();
        if (tip.isEmpty()) continue;
        QString shown = tip;
        if (!item->shortcut().isEmpty()) shown += QStringLiteral(" (%1)").arg(item->shortcut().toString(QKeySequence::NativeText));
        if (!item->isEnabled()) {
            QString why = item->property("missing").toString();
            if (why.isEmpty() && needs(sequenceActions_, item)) why = QStringLiteral("needs an active sequence window");
            if (why.isEmpty() && needs(childActions_, item)) why = QStringLiteral("needs an open window");
            if (why.isEmpty()) why = item->property("needs").toString();
            if (why.isEmpty()) why = item->property("disabledReason").toString();
            if (!why.isEmpty()) shown = tip + QStringLiteral(": ") + why;
        }
        item->setToolTip(shown);
    }
}

void MainWindow::listWindows() {
    for (QAction* item : windowItems_) {
        windowMenu_->removeAction(item);
        item->deleteLater();
    }
    windowItems_.clear();
    const QList<QMdiSubWindow*> frames = mdi_->subWindowList(QMdiArea::CreationOrder);
    if (frames.isEmpty()) return;
    windowItems_.push_back(windowMenu_->addSeparator());
    QMdiSubWindow* active = mdi_->activeSubWindow();
    int number = 0;
    for (QMdiSubWindow* frame : frames) {
        QWidget* child = frame->widget();
        if (!child) continue;
        ++number;
        QString caption = child->windowTitle();
        caption.replace(QStringLiteral("[*]"), child->isWindowModified() ? QStringLiteral("*") : QString());
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const QString text = number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(caption)
                                         : QStringLiteral("%1 %2").arg(number).arg(caption);
        QAction* item = windowMenu_->addAction(text);
        item->setObjectName(QStringLiteral("actionWindow%1").arg(number));
        item->setCheckable(true);
        item->setChecked(frame == active);
        connect(item, &QAction::triggered, this, [this, frame = QPointer<QMdiSubWindow>(frame)] {
            if (!frame) return;
            if (frame->isMinimized()) frame->showNormal();
            mdi_->setActiveSubWindow(frame);
        });
        windowItems_.push_back(item);
    }
}

void MainWindow::storeWindowState() {
    Settings& settings = globalSettings();
    settings.defaults.layout = toolArea_->layoutString();
    settings.defaults.toolbars = toolArea_->visibilityMask() & ~(int32_t{1} << kInformationPanel);
    if (settings.defaults.toolbars == 0) settings.defaults.toolbars = 4;
    if (missedCleavage_->isChecked())
        settings.peptide.options |= kPeptideMissedCleavageBit;
    else
        settings.peptide.options &= ~kPeptideMissedCleavageBit;
    if (settings.defaults.extDisplay & kExtDisplayKeepSize) {
        settings.defaults.mainWinX = width();
        settings.defaults.mainWinY = height();
    }
}

// --- Notifications ------------------------------------------------------------------------------------------------

void MainWindow::sendToActiveSequenceWindow(const qt::Notice& notice) {
    if (!requireSequenceWindow()) return;
    qt::sendNotice(activeSequenceWindow(), notice);
}

bool MainWindow::requireSequenceWindow() {
    if (activeSequenceWindow()) return true;
    showError("You have to select a sequence window before using this function");
    return false;
}

bool MainWindow::handleNotice(const qt::Notice& notice) {
    using qt::Notification;
    switch (notice.id) {
        case Notification::OpenCommandLineFile:
            for (const CommandLineFile& file : startup_.commandLine.files)
                if (file.argumentIndex == qt::CommandLineFileNotice::decode(notice).argumentIndex) openFile(file.path, false, 0);
            return true;
        case Notification::OpenLastFile: {
            const std::string& last = globalSettings().recentFiles[0];
            if (!last.empty() && fileExists(last)) openFile(last, true, qt::LastFileNotice::decode(notice).recordNumber);
            return true;
        }
        case Notification::ShowPendingMessage:
            if (!notice.text.isEmpty()) showInformation(qt::toCp1252(notice.text));
            return true;
        case Notification::ImportWebResult: {
            // The retrieval hands over a private file of its own; it is read here and then removed.
            const std::string path = qt::toCp1252(notice.text);
            if (path.empty() || !fileExists(path)) {
                messages().showTransient("No results found on NCBI Entrez server.", 20);
                return true;
            }
            const LibraryFileKind kind = FileKind(path);
            if (kind == LibraryFileKind::FastaText || kind == LibraryFileKind::SwissProtText) {
                ResetPendingSequence(globalMassTable().terminals, "");
                webResultFile_ = path;
                if (readTextFile(path, kind)) createSequenceWindow(true);
                webResultFile_.clear();
            } else if (!readGenBankResult(path)) {
                messages().showTransient("No results found on NCBI Entrez server.", 20);
            }
            QFile::remove(notice.text);
            return true;
        }
        case Notification::StartPeakAnalysis:
            // "Close window and redo analysis" of a tag window: the peak input again, on the table it left.
            runCommand("actionPeakAnalysis");
            return true;
        case Notification::OpenDotPlot:
            runCommand(qt::OpenDotPlotNotice::decode(notice).chart ? "actionDotPlotChart" : "actionDotPlot");
            return true;
        case Notification::StartDigestMassSearch:
            runCommand("actionDigestMassSearch");
            return true;
        default:
            return false;
    }
}

// --- Dropped files ------------------------------------------------------------------------------------------------

namespace {

// The local files among dropped data, as CP1252 paths; empty when there are none.
std::vector<std::string> droppedFiles(const QMimeData* data) {
    std::vector<std::string> files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files.push_back(qt::toCp1252(url.toLocalFile()));
    return files;
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (!droppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const std::vector<std::string> files = droppedFiles(event->mimeData());
    if (files.empty()) return;
    event->acceptProposedAction();
    // Opened as File > Open opens them; a box about one file must not stop the others.
    for (const std::string& file : files) openFile(file);
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::PaletteChange) return;
    mdi_->setBackground(palette().brush(QPalette::Dark));
    if (massFileBox_) markMassFileBox();
}

// --- Closing ------------------------------------------------------------------------------------------------------

void MainWindow::closeDaughters() {
    for (QWidget* child : qt::router().children()) {
        auto* window = qobject_cast<qt::ChildWindow*>(child);
        if (window && window->isSequenceWindow()) continue;
        if (window)
            window->closeWindow();
        else if (auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget()))
            sub->close();
        messages().pauseTicks(1);
    }
}

bool MainWindow::closeAllWindows() {
    closeDaughters();
    // Every window is asked, even after one refused: Cancel keeps that window, not all the others.
    bool all = true;
    for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder))
        if (!sub->close()) all = false;
    return all;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (shutDown_) {
        event->accept();
        return;
    }
    if ((globalSettings().defaults.optionFlags & kOptionExitPrompt) && !confirm("Exit KORVA?")) {
        event->ignore();
        return;
    }
    // Every changed sequence window is asked before any window closes, so that Cancel at the third question
    // still finds the first two, and their result windows, where they were.
    std::vector<tBaseSeq*> answered;
    for (tBaseSeq* window : sequenceWindows()) {
        if (!window->isChanged()) continue;
        if (window->askAboutChanges() == tBaseSeq::ChangesAnswer::Cancel) {
            event->ignore();
            return;
        }
        answered.push_back(window);
    }
    for (tBaseSeq* window : answered) window->closeWithoutAsking();
    if (!closeAllWindows()) {
        event->ignore();
        return;
    }
    if (help_) help_->close();
    shutDownOnce();
    event->accept();
}

void MainWindow::shutDownOnce() {
    if (shutDown_) return;
    shutDown_ = true;
    storeWindowState();
    ShutDown();
}

void MainWindow::showAbout() {
    QMessageBox::about(this, QStringLiteral("About KORVA"),
                       QStringLiteral("<h3>KORVA 7.0</h3>"
                                      "<p>A workbench for protein and peptide chemistry and for the interpretation "
                                      "of mass spectra of proteins.</p>"
                                      "<p>Program folder: %1</p>")
                           .arg(qt::fromCp1252(globalSettings().program.programFolder).toHtmlEscaped()));
}

}  // namespace korva
