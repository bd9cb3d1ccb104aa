#pragma once
// The engine's part of starting and ending korva3. The main window calls StartUp from its creation before it
// builds menus, and ShutDown when it is destroyed; what only a window can do (sibling-program menu items,
// toolbars, the mass-file box, applying the settings to itself, opening the files) stays with the window,
// which finds here everything it needs for it.
#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/user_profiles.h"
#include "core/program_folders.h"
#include "core/settings.h"

namespace korva {

constexpr std::string_view kDefaultMassFileName = "AA_MASS.MSS";
constexpr std::string_view kTerminalGroupsFileName = "TERMINALS.TMS";

struct StartupResult {
    ProgramFolders folders;          // also in globalSettings().program
    std::string launchFolder;        // the current folder when StartUp began; relative arguments are taken from it
    CommandLine commandLine;
    ProfileList profiles;            // for the User menu
    bool settingsFound = false;      // false: the user was told and defaults (with the shipped elements) are in force
    std::vector<std::string> massFiles;  // names of the system folder's "*.MSS" files, sorted, for the mass-file box
    std::string massFile;            // the mass file in force (also globalSettings().massFile)
    // AA_MASS.MSS was missing and the first listed mass file was loaded instead; the window shows it as chosen.
    bool massFileSubstituted = false;
    // The version check contacts a web service: due only when the user has opted in (Settings::updateCheckOptIn),
    // every fifteenth run.
    bool updateCheckDue = false;
};

// Runs the start-up on globalSettings() and globalMassTable(), in this order:
//  1. the settings return to their initial values, the modification table is emptied and set to be loaded
//     from the settings' MODIFFILE;
//  2. program, install and settings folders from `executablePath` (empty: the running executable);
//  3. the settings file becomes <program folder>KORVA.INI;
//  4. the command line `args` (the arguments after the program name): "/D:", "/U:" and files to open;
//  5. the current folder becomes the program folder and the profile list is built;
//  6. ReadSettings on the settings file (telling the user when it is missing), then a "/D:" folder replaces
//     the working folder;
//  7. the current folder becomes the system folder; AA_MASS.MSS is loaded, the "*.MSS" files are listed, and
//     when AA_MASS.MSS is not among them the first listed file is loaded instead;
//  8. TERMINALS.TMS is loaded from the system folder;
//  9. the current folder becomes the working folder.
// Failures are told through the message sink and never stop the start-up.
StartupResult StartUp(const std::string& executablePath, const std::vector<std::string>& args);
// The same with folders already decided (tests, or a program that keeps its files elsewhere).
StartupResult StartUp(const ProgramFolders& folders, const std::vector<std::string>& args);

struct ShutdownResult {
    SettingsWriteResult settings;
    bool terminalsSaved = false;
    explicit operator bool() const { return settings.file.ok && terminalsSaved; }
};

// Writes the settings to the current settings file and the terminal groups to TERMINALS.TMS of the system
// folder. Failures are told through the message sink; a failed write leaves the old file whole.
ShutdownResult ShutDown(const Settings& settings, const MassTable& table);
// The same for globalSettings() and globalMassTable(); MODIFFILE becomes the path of the modification file
// globalModificationTable() was loaded from.
ShutdownResult ShutDown();

}  // namespace korva
