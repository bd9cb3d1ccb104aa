#include "core/command_line.h"

#include <filesystem>
#include <optional>

#include "core/program_folders.h"
#include "platform/file_util.h"

namespace korva {

namespace {

constexpr std::string_view kFolderOption = "/D:";
constexpr std::string_view kUserOption = "/U:";

// Relative names are taken from the folder the user started in, before the start-up moves elsewhere.
std::string absoluteName(std::string_view name, const std::string& launchFolder) {
    std::string path = (!name.empty() && name.front() == '/') ? std::string(name) : joinPath(launchFolder, name);
    return std::filesystem::path(path).lexically_normal().string();
}

}  // namespace

bool LooksLikeSettingsFile(const std::string& path) {
    LineReader reader;
    if (!reader.open(path)) return false;
    std::string line;
    if (!reader.next(line)) return false;
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] != '[') return false;
    return line.find(']', start + 1) != std::string::npos;
}

std::string ResolveUserSettingsFile(std::string_view value, const std::string& programFolder,
                                    const std::string& launchFolder) {
    if (value.empty()) return {};
    std::string name(value);
    if (!fileNameHasExtension(name)) name += ".ini";

    std::string found;
    if (name.find('/') != std::string::npos) {
        std::string path = absoluteName(name, launchFolder);
        if (fileExists(path)) found = path;
        else if (name.front() != '/' && fileExists(joinPath(programFolder, name))) found = joinPath(programFolder, name);
    } else if (std::optional<std::string> path = findFileNoCase(programFolder, name)) {
        found = *path;
    }
    if (found.empty() || !LooksLikeSettingsFile(found)) return {};
    return found;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& programFolder,
                             const std::string& launchFolder) {
    CommandLine result;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool folderOption = arg.starts_with(kFolderOption);
        bool userOption = arg.starts_with(kUserOption);
        if (folderOption || userOption) {
            std::string_view value = std::string_view(arg).substr(kFolderOption.size());
            if (value.empty()) continue;
            if (folderOption) {
                std::string folder = absoluteName(value, launchFolder);
                if (folderExists(folder)) result.workingFolder = withTrailingSlash(folder);
            } else if (std::string file = ResolveUserSettingsFile(value, programFolder, launchFolder); !file.empty()) {
                result.settingsFile = file;
            }
            continue;
        }
        std::string path = absoluteName(arg, launchFolder);
        if (!arg.empty() && fileExists(path)) result.files.push_back({static_cast<int>(i), path});
    }
    return result;
}

}  // namespace korva
