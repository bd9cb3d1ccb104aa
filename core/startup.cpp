#include "core/startup.h"

#include <unistd.h>

#include <optional>

#include "core/modification_table.h"
#include "platform/file_util.h"
#include "platform/text_case.h"

namespace korva {

namespace {

constexpr int kUpdateCheckInterval = 15;   // runs between two version checks, once the user allows them

// The file of that name in `folder`, matched without regard to case, else the path it would have.
std::string fileInFolder(const std::string& folder, std::string_view name) {
    if (std::optional<std::string> found = findFileNoCase(folder, name)) return *found;
    return joinPath(folder, name);
}

// Whether `path` is `folder` or lies below it (both absolute; an empty folder holds nothing).
bool insideFolder(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    const std::string base = withTrailingSlash(folder);
    return withTrailingSlash(path).starts_with(base);
}

}  // namespace

StartupResult StartUp(const ProgramFolders& folders, const std::vector<std::string>& args) {
    StartupResult result;
    result.launchFolder = CurrentFolder();
    result.folders = folders;

    Settings& settings = globalSettings();
    MassTable& table = globalMassTable();
    settings = Settings{};
    globalModificationTable() = ModificationTable{};
    InstallModificationFileLoader();
    settings.program = folders;
    const std::string& programFolder = folders.programFolder;
    settings.settingsFile = fileInFolder(programFolder, kDefaultSettingsFileName);

    result.commandLine = ParseCommandLine(args, programFolder, result.launchFolder);
    if (!result.commandLine.settingsFile.empty()) settings.settingsFile = result.commandLine.settingsFile;

    ChangeToFolder(programFolder);
    result.profiles = ListProfiles(programFolder);

    result.settingsFound = ReadSettings(settings, table.elements, settings.settingsFile);
    if (!result.commandLine.workingFolder.empty()) settings.folders.workingFolder = result.commandLine.workingFolder;

    // The tables are read from the folder the start-up is in: the system folder, or, when that cannot be
    // entered, the program folder it stays in. A relative SYSTEMDIR is taken from the program folder and kept
    // whole, so that the terminal groups go back at exit to where they came from.
    std::string systemFolder = settings.folders.systemFolder;
    if (!ChangeToFolder(systemFolder)) {
        systemFolder = CurrentFolder();
    } else if (!systemFolder.starts_with('/')) {
        if (std::string here = CurrentFolder(); !here.empty()) systemFolder = settings.folders.systemFolder = here;
    }
    // Once the settings file moved to the settings folder because the installation is not ours to write, a
    // system folder inside that installation (or any we may not write) moves with it: the terminal groups are
    // written back at exit, and that write must not fail on every run of every other user.
    if (folders.settingsFolderInUse && !systemFolder.empty() &&
        (insideFolder(systemFolder, folders.executableFolder) || insideFolder(systemFolder, folders.installFolder) ||
         access(systemFolder.c_str(), W_OK) != 0)) {
        systemFolder = settings.folders.systemFolder = programFolder;
        ChangeToFolder(systemFolder);
    }
    LoadMassFile(table, fileInFolder(systemFolder, kDefaultMassFileName));
    result.massFiles = listFilesNoCase(systemFolder, "*.MSS");
    result.massFile = std::string(kDefaultMassFileName);
    bool defaultListed = false;
    for (const std::string& name : result.massFiles) {
        if (equalsNoCase(name, kDefaultMassFileName)) {
            result.massFile = name;
            defaultListed = true;
        }
    }
    if (!defaultListed && !result.massFiles.empty()) {
        result.massFile = result.massFiles.front();
        result.massFileSubstituted = true;
        LoadMassFile(table, joinPath(systemFolder, result.massFile));
    }
    settings.massFile = result.massFile.substr(0, kMassFileNameLength);

    LoadTerminalGroups(table, fileInFolder(systemFolder, kTerminalGroupsFileName));

    result.updateCheckDue = settings.updateCheckOptIn && settings.defaults.runCount % kUpdateCheckInterval == 0;

    ChangeToFolder(settings.folders.workingFolder);
    return result;
}

StartupResult StartUp(const std::string& executablePath, const std::vector<std::string>& args) {
    return StartUp(DetermineProgramFolders(executablePath), args);
}

ShutdownResult ShutDown(const Settings& settings, const MassTable& table) {
    ShutdownResult result;
    result.settings = WriteSettings(settings, table.elements, settings.settingsFile);
    result.terminalsSaved =
        SaveTerminalGroups(table, fileInFolder(settings.folders.systemFolder, kTerminalGroupsFileName));
    return result;
}

ShutdownResult ShutDown() {
    // MODIFFILE names the modification file in use, whichever editor loaded it last.
    Settings settings = globalSettings();
    settings.folders.modificationFile = globalModificationTable().path;
    return ShutDown(settings, globalMassTable());
}

}  // namespace korva
