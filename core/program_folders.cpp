#include "core/program_folders.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/text_case.h"

namespace korva {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSettingsFolderName = "korva3";
constexpr std::string_view kShippedSubfolder = "share/korva3/";
constexpr std::string_view kMainSettingsFile = "KORVA.INI";
// Seeding copies the shipped tables and examples, never a whole tree: these bounds keep a wrongly chosen
// source folder from filling the user's disk.
constexpr int kSeedMaxDepth = 3;
constexpr int kSeedMaxFiles = 2000;

bool writableFolder(const std::string& folder) {
    if (folder.empty() || access(folder.c_str(), W_OK) != 0) return false;
    // A settings file the program could not rewrite would lose every change at exit.
    std::optional<std::string> settings = findFileNoCase(folder, kMainSettingsFile);
    return !settings || access(settings->c_str(), W_OK) == 0;
}

int seedInto(const fs::path& from, const fs::path& to, int depth, int budget) {
    std::error_code error;
    fs::create_directories(to, error);
    if (error) return 0;
    int copied = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(from, error)) {
        if (copied >= budget) break;
        std::string name = entry.path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        std::error_code statError;
        if (entry.is_directory(statError)) {
            if (depth < kSeedMaxDepth) copied += seedInto(entry.path(), to / name, depth + 1, budget - copied);
            continue;
        }
        std::string source = entry.path().string();
        if (!fileExists(source) || isExecutableFile(source)) continue;
        if (findFileNoCase(to.string(), name)) continue;
        std::optional<std::string> bytes = readWholeFile(source);
        if (!bytes) continue;
        if (writeFileAtomically((to / name).string(), *bytes)) ++copied;
    }
    return copied;
}

}  // namespace

std::string withTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/' && folder[folder.size() - 2] == '/') folder.pop_back();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string InstallFolderOf(std::string_view executableFolder) {
    if (executableFolder.size() < 5) return {};
    std::string_view tail = executableFolder.substr(executableFolder.size() - 5);
    const char bin[] = "/BIN/";
    for (size_t i = 0; i < 5; ++i)
        if (asciiUpper(tail[i]) != bin[i]) return {};
    return std::string(executableFolder.substr(0, executableFolder.size() - 4));
}

std::string SettingsFolderPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return joinPath(config, kSettingsFolderName) + "/";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return joinPath(joinPath(home, ".config"), kSettingsFolderName) + "/";
    return {};
}

std::string ShippedDataFolder(const std::string& executableFolder, const std::string& installFolder) {
    if (!executableFolder.empty() && findFileNoCase(executableFolder, kMainSettingsFile)) return executableFolder;
    if (!installFolder.empty()) {
        std::string shared = installFolder + std::string(kShippedSubfolder);
        if (findFileNoCase(shared, kMainSettingsFile)) return shared;
    }
    return {};
}

int SeedFolder(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty() || !folderExists(from)) return 0;
    return seedInto(fs::path(from), fs::path(to), 0, kSeedMaxFiles);
}

ProgramFolders ResolveProgramFolders(const std::string& executableFolder, bool programFolderWritable,
                                     const std::string& settingsFolder) {
    ProgramFolders folders;
    folders.executableFolder = withTrailingSlash(executableFolder);
    folders.installFolder = InstallFolderOf(folders.executableFolder);
    folders.shippedFolder = ShippedDataFolder(folders.executableFolder, folders.installFolder);
    folders.programFolder = folders.executableFolder;
    if (programFolderWritable || settingsFolder.empty()) return folders;

    std::string target = withTrailingSlash(settingsFolder);
    std::error_code error;
    fs::create_directories(target, error);
    if (error || !folderExists(target)) return folders;   // nowhere better to go; writes will report failures
    folders.programFolder = target;
    folders.settingsFolderInUse = true;
    if (!findFileNoCase(target, kMainSettingsFile)) SeedFolder(folders.shippedFolder, target);
    return folders;
}

std::string RunningExecutablePath() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

ProgramFolders DetermineProgramFolders(const std::string& executablePath) {
    std::error_code error;
    fs::path path = fs::absolute(executablePath.empty() ? RunningExecutablePath() : executablePath, error);
    // A link in /usr/bin to the real installation must find the files beside the real executable.
    fs::path real = fs::canonical(path, error);
    if (!error) path = real;
    std::string folder = withTrailingSlash(path.parent_path().string());
    return ResolveProgramFolders(folder, writableFolder(folder), SettingsFolderPath());
}

bool ChangeToFolder(const std::string& folder) {
    std::string target = folder;
    if (target.size() > 1 && target.back() == '/') target.pop_back();
    if (!target.empty() && chdir(target.c_str()) == 0) return true;
    messages().show(MessageKind::Information, "Cannot find directory\r" + folder);
    return false;
}

std::string CurrentFolder() {
    std::error_code error;
    fs::path current = fs::current_path(error);
    return error ? std::string() : withTrailingSlash(current.string());
}

}  // namespace korva
