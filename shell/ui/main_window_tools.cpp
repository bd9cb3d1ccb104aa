// The main window's tool area, mass-file box, Cys button, user profiles, sibling programs, help and window
// arrangement.
#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

#include "core/mass_table.h"
#include "core/user_profiles.h"
#include "core/settings.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"
#include "shell/quick_highlight.h"
#include "shell/ui/help_window.h"
#include "shell/ui/main_window.h"
#include "shell/ui/mass_file_dialog.h"
#include "core/ui/base_seq_window.h"
#include "shell/ui/tool_area.h"

namespace korva {

// --- Tool area ----------------------------------------------------------------------------------------------------

void MainWindow::createToolArea() {
    // The tool area is created first because every toolbar and the information label below are
    // parented to it and later handed to it through addControl.
    toolArea_ = new ToolArea(this);
    toolArea_->setObjectName(QStringLiteral("toolArea"));
    // Builds one fixed, icon-only toolbar whose object name equals its title; individual buttons
    // may switch back to showing text in addActions.
    auto bar = [this](const char* name) {
        auto* toolbar = new QToolBar(QString::fromLatin1(name), toolArea_);
        toolbar->setObjectName(QString::fromLatin1(name));
        toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        toolbar->setIconSize(QSize(18, 18));
        toolbar->setMovable(false);
        toolbar->setFloatable(false);
        toolbar->setStyleSheet(QStringLiteral("QToolBar { border: none; spacing: 1px; } QToolButton { padding: 1px 4px; }"));
        return toolbar;
    };
    // Adds each named command's action to the toolbar in the order given and adjusts the button Qt
    // created for it; a name is resolved through commandAction, so the same QAction also serves
    // the menus.
    auto addActions = [this](QToolBar* toolbar, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            QAction* item = commandAction(name);
            toolbar->addAction(item);
            // widgetForAction yields the QToolButton Qt made for the action; anything else is
            // skipped and keeps the toolbar's icon-only style.
            auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(item));
            if (!button) continue;
            // A button without a picture of its own keeps its caption; one whose picture is a guess keeps it
            // beside the picture.
            if (item->icon().isNull())
                button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            else if (item->property("captionBeside").toBool())
                button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
    };

    QToolBar* file = bar("File and print");
    addActions(file, {"actionOpen"});
    recentMenu_ = new QMenu(this);
    recentMenu_->setObjectName(QStringLiteral("recentMenu"));
    // MenuButtonPopup splits the button: a click on the face runs Open, while the arrow drops down
    // the recent-files menu.
    if (auto* open = qobject_cast<QToolButton*>(file->widgetForAction(action("actionOpen")))) {
        open->setMenu(recentMenu_);
        open->setPopupMode(QToolButton::MenuButtonPopup);
    }
    addActions(file, {"actionProteinExplorer", "actionClose", "actionSave", "actionPrint", "actionPrinterSetup"});

    QToolBar* edit = bar("Edit");
    addActions(edit, {"actionEditSequence", "actionEditNewSequence", "actionEditCrossLinks"});

    QToolBar* basic = bar("Basic operations");
    addActions(basic, {"actionSetupSystem", "actionHelpIndex"});
    barMenu_ = new QMenu(this);
    barMenu_->setObjectName(QStringLiteral("barMenu"));
    // The help button's arrow carries the menu of toolbar check items filled further down, so the
    // toolbars can be shown or hidden from here.
    if (auto* help = qobject_cast<QToolButton*>(basic->widgetForAction(action("actionHelpIndex")))) {
        help->setMenu(barMenu_);
        help->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // The button's caption and enabled state are set only by refreshCysButton, so it starts empty
    // until that runs.
    cysButton_ = new QToolButton(basic);
    cysButton_->setObjectName(QStringLiteral("ssBtn"));
    cysButton_->setToolTip(QStringLiteral("Cys oxidation state"));
    cysButton_->setMinimumWidth(34);
    connect(cysButton_, &QToolButton::clicked, this, &MainWindow::clickCysButton);
    basic->addWidget(cysButton_);
    massFileBox_ = new QComboBox(basic);
    massFileBox_->setObjectName(QStringLiteral("MSfileBox"));
    massFileBox_->setToolTip(QStringLiteral("Current selected mass file"));
    massFileBox_->setMinimumContentsLength(12);
    massFileBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // activated is emitted only for a choice made by the user, so the setCurrentText calls in
    // fillMassFileBox and chooseMassFile do not loop back into chooseMassFile.
    connect(massFileBox_, &QComboBox::activated, this, [this](int index) { chooseMassFile(massFileBox_->itemText(index)); });
    basic->addWidget(massFileBox_);
    addActions(basic, {"actionExit"});

    QToolBar* graphics = bar("Graphics");
    addActions(graphics, {"actionHydrophobicity", "actionSecondaryStructure", "actionTitration", "actionDotPlot"});

    QToolBar* importExport = bar("Import / Export");
    addActions(importExport, {"actionImportFile", "actionImportClipboard", "actionOpenFastaDatabase", "actionWebEntrez",
                              "actionExportClipboard"});

    QToolBar* sequence = bar("Sequence");
    addActions(sequence, {"actionHighlight", "actionMassSearch", "actionAutomaticDigest", "actionMsms"});
    // highlightMenu_ and digestMenu_ are read here, so they must already be built before
    // createToolArea runs, or these buttons get no drop-down menu.
    if (auto* highlight = qobject_cast<QToolButton*>(sequence->widgetForAction(action("actionHighlight")))) {
        highlight->setMenu(highlightMenu_);
        highlight->setPopupMode(QToolButton::MenuButtonPopup);
    }
    if (auto* digest = qobject_cast<QToolButton*>(sequence->widgetForAction(action("actionAutomaticDigest")))) {
        digest->setMenu(digestMenu_);
        digest->setPopupMode(QToolButton::MenuButtonPopup);
    }

    QToolBar* various = bar("Various");
    addActions(various, {"actionDigestMassSearch", "actionSimulatedGel", "actionPeakAnalysis", "actionMassCalculator",
                         "actionFragmentAnalyser"});

    QToolBar* web = bar("Web search");
    entrezEdit_ = new QLineEdit(web);
    entrezEdit_->setObjectName(QStringLiteral("EntrezEdit"));
    entrezEdit_->setToolTip(QStringLiteral("Enter accession number or sequence to highlight"));
    entrezEdit_->setFixedWidth(130);
    // textEdited fires only on user typing, not on the setText below, so forcing upper case does
    // not trigger itself; the cursor is saved and restored because setText moves it to the end.
    connect(entrezEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int cursor = entrezEdit_->cursorPosition();
        entrezEdit_->setText(text.toUpper());
        entrezEdit_->setCursorPosition(cursor);
        // While Mark is on, every keystroke re-sends the quick-highlight notice, so the highlight
        // in the active sequence window follows the typed text. markButton_ is created later in
        // this method, which is fine because the lambda only runs after construction.
        if (markButton_->isChecked())
            qt::router().sendToActiveChild(qt::QuickHighlightNotice{kQuickMark, entrezEdit_->text()}.encode());
    });
    web->addWidget(entrezEdit_);
    auto* webButton = new QToolButton(web);
    webButton->setObjectName(QStringLiteral("webButton"));
    // The retrieval belongs to the web library: without its command the button stays disabled.
    webButton->setDefaultAction(commandAction("actionWebBarRetrieve"));
    web->addWidget(webButton);
    markButton_ = new QToolButton(web);
    markButton_->setObjectName(QStringLiteral("markButton"));
    markButton_->setText(QStringLiteral(" &Mark"));
    markButton_->setCheckable(true);
    // Marking is quick highlighting of the typed sequence in the active sequence window.
    markButton_->setEnabled(false);
    // Only switching Mark on sends a notice; switching it off sends nothing from here.
    connect(markButton_, &QToolButton::toggled, this, [this](bool on) {
        if (on) qt::router().sendToActiveChild(qt::QuickHighlightNotice{kQuickMark, entrezEdit_->text()}.encode());
    });
    web->addWidget(markButton_);

    // commandBars_ maps each CommandToolbar value to its toolbar, so other code can reach a bar by
    // role rather than by title.
    commandBars_ = {{CommandToolbar::FileAndPrint, file}, {CommandToolbar::Edit, edit}, {CommandToolbar::Basic, basic},
                    {CommandToolbar::Graphics, graphics}, {CommandToolbar::ImportExport, importExport},
                    {CommandToolbar::Sequence, sequence}, {CommandToolbar::Various, various}, {CommandToolbar::Web, web}};

    auto* info = new QLabel(toolArea_);
    info->setObjectName(QStringLiteral("InfoPanel"));

    // Controls are handed over in this fixed order, with the information label last.
    for (QWidget* control : std::initializer_list<QWidget*>{file, edit, basic, graphics, importExport, sequence, various, web, info})
        toolArea_->addControl(control);

    // One check item per control; the information panel stays hidden and has none.
    for (int i = 0; i < kInformationPanel; ++i) {
        // The menu position i and the control index i are used as the same number, both in the
        // triggered handler and in the aboutToShow refresh below.
        QAction* item = barMenu_->addAction(QString::fromLatin1(kToolAreaControls[i].data(), kToolAreaControls[i].size()));
        item->setObjectName(QStringLiteral("actionBar%1").arg(i));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, i](bool on) { toolArea_->setControlVisible(i, on); });
    }
    // Check marks are recomputed each time the menu opens, because visibility can also change
    // through applyVisibility or the tool area itself.
    connect(barMenu_, &QMenu::aboutToShow, this, [this] {
        const QList<QAction*> items = barMenu_->actions();
        for (int i = 0; i < items.size(); ++i) items[i]->setChecked(toolArea_->isControlVisible(i));
    });

    const Settings& settings = globalSettings();
    // The saved bit mask is applied with the information panel's bit cleared, so that label stays
    // hidden whatever the settings hold.
    toolArea_->applyVisibility(settings.defaults.toolbars & ~(int32_t{1} << kInformationPanel));
    toolArea_->applyLayout(settings.defaults.layout);
}

// --- Mass file and Cys button ---------------------------------------------------------------------------------------

void MainWindow::fillMassFileBox() {
    // The current choice survives a refill; only when the box was empty, as on the first fill, is
    // the start-up choice taken from InitialMassFile using the file list and the saved setting.
    const QString previous = massFileBox_->currentText();
    massFileBox_->clear();
    for (const std::string& name : startup_.massFiles) massFileBox_->addItem(qt::fromCp1252(name));
    const std::string initial = InitialMassFile(startup_.massFiles, globalSettings().massFile);
    // On this non-editable box, setCurrentText selects the matching item if one exists; the colour
    // marking is then brought in line with the selection.
    massFileBox_->setCurrentText(previous.isEmpty() ? qt::fromCp1252(initial) : previous);
    markMassFileBox();
}

void MainWindow::markMassFileBox() {
    // A mass file other than the standard one changes every mass shown, so the box must stand out in any
    // palette: amber mixed into the field colour, with whichever of black or white text reads better on it.
    const bool isDefault = IsDefaultMassFile(qt::toCp1252(massFileBox_->currentText()));
    // The boolean property records whether the standard file is selected, so style rules or tests
    // can read it without parsing the style sheet.
    massFileBox_->setProperty("standardMassFile", isDefault);
    if (isDefault) {
        massFileBox_->setStyleSheet(QString());
        massFileBox_->setToolTip(QStringLiteral("Current selected mass file"));
        return;
    }
    // The colour is 55 % field colour and 45 % amber. On a white field this gives about (255, 219,
    // 155). qGray weights red, green and blue 11:16:5 over 32, giving about 221 > 140, so the text
    // is black. On a black field it gives about (115, 79, 14) with a grey of about 81, so the text
    // is white.
    const QColor base = palette().color(QPalette::Base);
    const QColor amber(255, 176, 32);
    const QColor tint = QColor::fromRgbF(base.redF() * 0.55f + amber.redF() * 0.45f, base.greenF() * 0.55f + amber.greenF() * 0.45f,
                                         base.blueF() * 0.55f + amber.blueF() * 0.45f);
    const QColor text = qGray(tint.rgb()) > 140 ? QColor(Qt::black) : QColor(Qt::white);
    massFileBox_->setStyleSheet(QStringLiteral("QComboBox { background: %1; color: %2; }").arg(tint.name(), text.name()));
    massFileBox_->setToolTip(QStringLiteral("Current selected mass file (not the standard AA_MASS.MSS)"));
}

void MainWindow::chooseMassFile(const QString& name) {
    Settings& settings = globalSettings();
    const std::string file = qt::toCp1252(name);
    // An empty name, for example from an empty box, is ignored and nothing is loaded.
    if (file.empty()) return;
    // An absolute path from the system folder: the current folder never has to change for it.
    LoadMassFile(globalMassTable(), joinPath(settings.folders.systemFolder, file));
    // Only the first kMassFileNameLength characters of the name are kept in the settings.
    settings.massFile = file.substr(0, kMassFileNameLength);
    massFileBox_->setCurrentText(name);
    markMassFileBox();
    // Passing true makes refreshCysButton bring the freshly loaded table into the Cys state that
    // the saved display flag asks for.
    refreshCysButton(true);
    // The table is loaded before the notice goes out, so every child recomputes its masses from
    // the new values.
    qt::router().sendToAllChildren({qt::Notification::MassesChanged, 0, 0, {}});
    refreshFromEngine();
    messages().showTransient("Masses adjusted in sequence \rand peptide windows", 18);
}

bool MainWindow::editMassFiles(int page) {
    const Settings& settings = globalSettings();
    // The page is clamped into 0..2 before the cast, so 5 opens page 2 and -1 opens page 0.
    TEditMassDlg dialog(globalMassTable(), settings.massFile, settings.folders.systemFolder,
                        static_cast<MassEditorPage>(std::clamp(page, 0, 2)), this);
    // On cancel nothing changes and false is returned, so callers can tell whether masses may have
    // moved.
    if (qt::runModal(dialog) != QDialog::Accepted) return false;
    // The elements, proton and termini as edited; the residues come from the mass file applied below, which
    // holds the residue edits once they were saved.
    globalMassTable() = dialog.table();
    // The folder is listed again so that a mass file saved in the dialog appears in the box before
    // it is chosen.
    startup_.massFiles = listFilesNoCase(settings.folders.systemFolder, "*.MSS");
    fillMassFileBox();
    // Choosing the dialog's file reloads its residues into the table just replaced, and also
    // refreshes the marking, the Cys state and all windows.
    chooseMassFile(qt::fromCp1252(dialog.massFileName()));
    return true;
}

void MainWindow::refreshCysButton(bool followSetting) {
    MassTable& table = globalMassTable();
    const bool reducedWanted = globalSettings().defaults.displayFlags & kDisplayReducedCys;
    // With followSetting false, as after a click that has already toggled, the table is left as it
    // is and only the button is updated.
    if (followSetting && CysNeedsToggle(table, reducedWanted)) ToggleCysState(table);
    const int state = CysState(table);
    cysButton_->setText(qt::fromCp1252(CysButtonCaption(state)));
    // Only states 0 and 1 can be toggled from the button. State 1 is treated as reduced by
    // clickCysButton; any other state disables the button.
    cysButton_->setEnabled(state == 0 || state == 1);
}

void MainWindow::clickCysButton() {
    // The table is toggled first; on either failure the method returns before touching the
    // setting, the button or the windows.
    switch (ToggleCysState(globalMassTable())) {
        case CysToggle::WrongComposition:
            showError("Error in cysteine composition!");
            return;
        case CysToggle::AdjustFailed:
            QApplication::beep();
            return;
        case CysToggle::Toggled:
            break;
    }
    // The setting follows the button, so the next mass file loaded (or the next start) keeps the user's choice.
    Settings& settings = globalSettings();
    if (CysState(globalMassTable()) == 1)
        settings.defaults.displayFlags |= kDisplayReducedCys;
    else
        settings.defaults.displayFlags &= ~kDisplayReducedCys;
    // False here, because the toggle has already happened and following the setting would flip it
    // back.
    refreshCysButton(false);
    qt::router().sendToAllChildren({qt::Notification::MassesChanged, 0, 0, {}});
    refreshFromEngine();
}

// --- User profiles ------------------------------------------------------------------------------------------------

void MainWindow::rebuildProfiles() {
    const Settings& settings = globalSettings();
    // The menu is rebuilt from scratch each time, with its title taken from the settings file in
    // use.
    userMenu_->setTitle(qt::fromCp1252(UserMenuCaption(settings.settingsFile)));
    userMenu_->clear();
    const std::vector<std::string> captions = ProfileMenuCaptions(startup_.profiles);
    int slot = 0;
    for (const std::string& caption : captions) {
        while (slot > 0 && slot < kProfileSlots && startup_.profiles[slot].empty()) ++slot;
        QAction* item = userMenu_->addAction(qt::fromCp1252(caption));
        item->setObjectName(QStringLiteral("actionProfile%1").arg(slot));
        // The profile in use carries the check mark.
        const QString shown = slot == 0 ? QStringLiteral("Default") : qt::fromCp1252(startup_.profiles[slot]);
        item->setCheckable(true);
        // The comparison ignores case, and slot 0 is compared under the name "Default".
        item->setChecked(shown.compare(qt::fromCp1252(ProfileDisplayName(settings.settingsFile)), Qt::CaseInsensitive) == 0);
        // The slot number is captured by value, so each item opens its own profile even after slot
        // changes in the loop.
        connect(item, &QAction::triggered, this, [this, slot] { chooseProfile(slot); });
        ++slot;
    }
    userMenu_->addSeparator();
    userMenu_->addAction(action("actionNewUser"));
    userMenu_->addAction(action("actionRemoveUser"));
}

void MainWindow::chooseProfile(int slot) {
    // Out-of-range or empty slots are ignored silently, which also covers a stale menu item whose
    // profile has since vanished.
    if (slot < 0 || slot >= kProfileSlots || startup_.profiles[slot].empty()) return;
    const std::string& folder = globalSettings().program.programFolder;
    // Slot 0 is "korva": its file is KORVA.INI, found without regard to case like every profile.
    const std::string found = ProfileFile(folder, startup_.profiles[slot]);
    if (!fileExists(found)) {
        showError("Unable to find user configuration \r\n" + found);
        return;
    }
    // The whole settings object is replaced before anything below reads globalSettings again.
    ReadSettings(found);
    // The profile's element table applies to the mass file in use.
    chooseMassFile(qt::fromCp1252(globalSettings().massFile));
    // The missed-cleavage check box mirrors one bit of the loaded peptide options.
    missedCleavage_->setChecked(globalSettings().peptide.options & kPeptideMissedCleavageBit);
    qt::router().sendToAllChildren({qt::Notification::SettingsChanged, 0, 0, {}});
    // The profile list is re-read from the program folder after switching, so the next menu build
    // reflects the files on disk.
    startup_.profiles = ListProfiles(folder);
    refreshFromEngine();
}

void MainWindow::newUser() {
    const std::string& folder = globalSettings().program.programFolder;
    // The count is checked before asking for a name; PrepareNewProfile can still report TooMany
    // against the list it is given.
    if (ProfileCount(startup_.profiles) >= kMaxUserProfiles) {
        showError("Maximum number of users defined");
        return;
    }
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::Text;
    request.title = QStringLiteral("New user");
    request.label = QStringLiteral("Enter name of new user (max. 8 characters)");
    const auto answer = qt::askUser(this, request);
    if (!answer) return;
    // The typed name is trimmed before validation; a cancelled dialog has already returned without
    // changes.
    const ProfileAction prepared = PrepareNewProfile(startup_.profiles, folder, qt::toCp1252(answer->text.trimmed()));
    switch (prepared.status) {
        case ProfileStatus::Ok:
            // The toolbars' places and the quick-digest toggle live in the window until exit; the new profile
            // starts from what the user sees now.
            storeWindowState();
            // settingsFile is switched to the new profile only if writing succeeded; otherwise the
            // current profile stays in use.
            if (WriteSettings(prepared.path)) globalSettings().settingsFile = prepared.path;
            break;
        case ProfileStatus::TooMany: showError("Maximum number of users defined"); break;
        case ProfileStatus::AlreadyExists: showError("User already exists!"); break;
        default:
            showError("\"" + prepared.name + "\" cannot be a user name: use letters and digits, no folders");
            break;
    }
    // The list is refreshed whatever the outcome, including errors.
    startup_.profiles = ListProfiles(folder);
    refreshFromEngine();
}

void MainWindow::removeUser() {
    Settings& settings = globalSettings();
    const std::string& folder = settings.program.programFolder;
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::Text;
    request.title = QStringLiteral("Remove user");
    request.label = qt::fromCp1252(RemoveUserPrompt(startup_.profiles, settings.settingsFile));
    const auto answer = qt::askUser(this, request);
    // Both cancel and a blank name leave everything unchanged.
    if (!answer || answer->text.trimmed().isEmpty()) return;
    const std::string name = qt::toCp1252(answer->text.trimmed());
    // The current settings file is passed so that RemoveProfile can refuse the profile in use with
    // InUse.
    const ProfileAction removed = RemoveProfile(startup_.profiles, folder, name, settings.settingsFile);
    switch (removed.status) {
        case ProfileStatus::Ok: messages().showTransient("User " + removed.name + " has been removed", 15); break;
        case ProfileStatus::DeleteFailed: showError("Unable to delete\r\n" + removed.path); break;
        case ProfileStatus::InUse: showError("User " + name + " is in use and cannot be removed"); break;
        default: showError("There is no user " + name); break;
    }
    startup_.profiles = ListProfiles(folder);
    refreshFromEngine();
}

// --- Sibling programs ---------------------------------------------------------------------------------------------

void MainWindow::startSibling(SiblingProgram program) {
    // An unset PATH is passed as an empty string rather than a null pointer.
    const char* path = std::getenv("PATH");
    const std::string executable = SiblingProgramPath(program, globalSettings().program, path ? path : "");
    if (executable.empty()) {
        showError(SiblingMissingText(program));
        return;
    }
    // All sibling programs share one QProcess, so only one can run at a time.
    if (program_ && program_->state() != QProcess::NotRunning) {
        showInformation("Another program started from KORVA is still running.");
        return;
    }
    QStringList arguments;
    if (program == SiblingProgram::Vantor) {
        // A private file for the program's result, instead of a fixed name in a shared folder that another
        // user could plant or a second run could overwrite.
        vantorFile_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/korva-vantor-XXXXXX.seq"));
        if (!vantorFile_->open()) {
            showError("Cannot create a temporary file for Vantor.");
            vantorFile_.reset();
            return;
        }
        vantorFile_->close();
        arguments << vantorFile_->fileName();
    } else {
        // Any other program drops the previous result file, since QTemporaryFile removes it on
        // destruction, so programFinished then has nothing to open.
        vantorFile_.reset();
    }
    // The process object and its connections are made once and reused, so each run calls
    // programFinished exactly once.
    if (!program_) {
        program_ = new QProcess(this);
        connect(program_, &QProcess::finished, this, [this] { programFinished(); });
        connect(program_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            // Only a failure to start is reported; a crash or non-zero exit still ends in
            // programFinished.
            if (error == QProcess::FailedToStart) showError("Cannot start " + qt::toCp1252(program_->program()));
        });
    }
    program_->setWorkingDirectory(qt::fromCp1252(globalSettings().folders.workingFolder));
    program_->start(qt::fromCp1252(executable), arguments);
}

void MainWindow::programFinished() {
    if (!vantorFile_) return;
    const std::string path = qt::toCp1252(vantorFile_->fileName());
    // The private file exists from the start, empty; FileKind counts an empty file as missing, so only what
    // the program wrote opens.
    if (FileKind(path) != LibraryFileKind::Missing) openFile(path, false, 0);
}

// --- Help ---------------------------------------------------------------------------------------------------------

void MainWindow::showHelp(const QString& anchor) {
    // The help window is created on first use and centred over the main window once; later calls
    // reuse it and keep wherever the user moved it.
    if (!help_) {
        help_ = new HelpWindow(this);
        help_->move(geometry().center() - help_->rect().center());
    }
    help_->showTopic(anchor);
}

// --- Window arrangement -------------------------------------------------------------------------------------------

void MainWindow::cascadeWindows() {
    QMdiSubWindow* active = mdi_->activeSubWindow();
    std::vector<QMdiSubWindow*> frames;
    std::vector<WindowSize> sizes;
    // Windows are taken in creation order. Minimised and hidden ones stay untouched, and maximised
    // ones are restored first so their normal size is used.
    for (QMdiSubWindow* frame : mdi_->subWindowList(QMdiArea::CreationOrder)) {
        if (frame->isMinimized() || frame->isHidden()) continue;
        if (frame->isMaximized()) frame->showNormal();
        frames.push_back(frame);
        sizes.push_back({frame->width(), frame->height()});
    }
    // One title bar further down for each window, so that every caption stays readable; no window shrinks
    // below the size where its caption and information line would have to wrap.
    const int step = frames.empty() ? 24 : std::max(20, frames.front()->height() - frames.front()->widget()->height());
    const QSize client = mdi_->viewport()->size();
    // 560 × 220 is the smallest size a cascaded window is given.
    const std::vector<TileRect> rects = CascadeWindows(client.width(), client.height(), sizes, step, {560, 220});
    for (size_t k = 0; k < frames.size() && k < rects.size(); ++k) {
        frames[k]->setGeometry(rects[k].left, rects[k].top, rects[k].width, rects[k].height);
        // Raising in creation order leaves the newest on top; the previously active window is then
        // raised again and reactivated.
        frames[k]->raise();
    }
    if (active) {
        active->raise();
        mdi_->setActiveSubWindow(active);
    }
}

namespace {

// What a child needs to show its content: its layout's minimum, and for a list or table a few rows more than the
// view's own minimum (which is a bare header), in frame coordinates.
WindowSize ContentNeed(QMdiSubWindow* frame) {
    QWidget* content = frame->widget();
    // The need starts from the frame's own minimum and is raised by whatever the content requires.
    QSize need = frame->minimumSizeHint();
    if (content) {
        // Adding the frame's size minus the content's size turns the content minimum into frame
        // coordinates, covering the title bar and borders.
        need = need.expandedTo(content->minimumSizeHint() + (frame->size() - content->size()));
        int extra = 0;
        for (QAbstractItemView* view : content->findChildren<QAbstractItemView*>()) {
            if (!view->isVisible()) continue;
            // A row is at least the font height plus 6; a table uses its vertical header's default
            // section height instead.
            int row = std::max(view->fontMetrics().height() + 6, view->sizeHintForRow(0));
            if (auto* table = qobject_cast<QTableView*>(view)) row = table->verticalHeader()->defaultSectionSize();
            const int rows = 6 * row;
            // Room for 6 rows beyond the view's own minimum, plus 4. For example, 20-pixel rows
            // give 120; with a minimum of 60 the extra is 64. Only the largest extra over all
            // views is added.
            extra = std::max(extra, rows - view->minimumSizeHint().height() + 4);
        }
        need.rheight() += std::max(0, extra);
    }
    // No window is asked to be smaller than 360 × 200.
    need = need.expandedTo(QSize(360, 200));
    return {need.width(), need.height()};
}

}  // namespace

void MainWindow::tileWindows() {
    QMdiSubWindow* active = mdi_->activeSubWindow();
    std::vector<QMdiSubWindow*> frames;
    std::vector<WindowSize> needs;
    for (QMdiSubWindow* frame : mdi_->subWindowList(QMdiArea::CreationOrder)) {
        if (frame->isMinimized() || frame->isHidden()) continue;
        if (frame->isMaximized()) frame->showNormal();
        frames.push_back(frame);
        needs.push_back(ContentNeed(frame));
    }
    const QSize client = mdi_->viewport()->size();
    // TileWindows gets each frame's minimum need, in the same order as frames, and returns one
    // rectangle per frame.
    const std::vector<TileRect> rects = TileWindows(client.width(), client.height(), needs);
    for (size_t k = 0; k < frames.size() && k < rects.size(); ++k)
        frames[k]->setGeometry(rects[k].left, rects[k].top, rects[k].width, rects[k].height);
    // Setting geometries can shift activation, so the window active before tiling is made active
    // again.
    if (active) mdi_->setActiveSubWindow(active);
}

void MainWindow::tileSequenceWindow() {
    tBaseSeq* active = activeSequenceWindow();
    if (!active) {
        requireSequenceWindow();
        return;
    }
    // The sequence window's parent widget must be its MDI frame; otherwise nothing is arranged.
    auto* frame = qobject_cast<QMdiSubWindow*>(active->parentWidget());
    if (!frame) return;
    // A minimised or maximised frame ignores a new geometry (or keeps only its title bar): bring it back first.
    if (frame->isMinimized() || frame->isMaximized()) frame->showNormal();
    const QSize client = mdi_->viewport()->size();
    // The sequence window takes the full width at the bottom; its children share the space above it.
    frame->setGeometry(0, 0, client.width(), frame->height());
    // The frame's bottom sits 10 pixels above the area's bottom. For example, an 800-high area and
    // a 300-high frame give space 490, so the frame spans 490 to 790. Space is 0 when the frame is
    // taller than the area.
    const int space = std::max(0, client.height() - frame->height() - 10);
    frame->move(0, space);
    const std::vector<QWidget*> children = qt::router().childrenOf(active);
    // The child windows are tiled into the strip of height space above the sequence window.
    const std::vector<TileRect> rects = TileChildren(client.width(), space, static_cast<int>(children.size()));
    for (size_t k = 0; k < rects.size(); ++k) {
        auto* sub = qobject_cast<QMdiSubWindow*>(children[k]->parentWidget());
        if (!sub) continue;
        // showNormal brings back minimised or maximised children so the new geometry takes effect.
        sub->showNormal();
        sub->setGeometry(rects[k].left, rects[k].top, rects[k].width, rects[k].height);
        sub->raise();
    }
}

void MainWindow::arrangeIcons() {
    // Minimised windows line up along the bottom of the area, left to right.
    int x = 0;
    const int bottom = mdi_->viewport()->height();
    for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized()) continue;
        sub->move(x, bottom - sub->height());
        x += sub->width();
    }
}

void MainWindow::minimizeAll() {
    // Every subwindow is minimised, including hidden ones, since the list is not filtered here.
    for (QMdiSubWindow* sub : mdi_->subWindowList()) sub->showMinimized();
}

}  // namespace korva
