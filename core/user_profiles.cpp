#include "core/user_profiles.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/file_util.h"
#include "platform/text_case.h"

namespace korva {

namespace {

constexpr std::string_view kProfileHeader = "[DISPLAY]";
constexpr std::string_view kDatabaseSearchName = "dbSearch";

std::string baseNameOf(std::string_view fileName) {
    size_t dot = fileName.rfind('.');
    return std::string(dot == std::string_view::npos ? fileName : fileName.substr(0, dot));
}

bool firstLineIsProfileHeader(const std::string& path) {
    LineReader reader;
    std::string line;
    return reader.open(path) && reader.next(line) && std::string_view(line).starts_with(kProfileHeader);
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    bool same = std::filesystem::equivalent(a, b, error);
    return error ? a == b : same;
}

}  // namespace

ProfileList ListProfiles(const std::string& programFolder) {
    ProfileList profiles;
    profiles[0] = std::string(kDefaultProfileName);
    int next = 1;
    for (const std::string& fileName : listFilesNoCase(programFolder, "*.ini")) {
        if (next >= kProfileSlots) break;
        std::string base = baseNameOf(fileName);
        if (equalsNoCase(base, kDefaultProfileName) || equalsNoCase(base, kDatabaseSearchName)) continue;
        bool listed = false;   // "a.ini" and "A.INI" are two files but one profile name
        for (int slot = 1; slot < next; ++slot) listed = listed || equalsNoCase(profiles[slot], base);
        if (listed) continue;
        if (!firstLineIsProfileHeader(joinPath(programFolder, fileName))) continue;
        profiles[next++] = base;
    }
    return profiles;
}

int ProfileCount(const ProfileList& profiles) {
    int count = 0;
    for (int slot = 1; slot < kProfileSlots; ++slot)
        if (!profiles[slot].empty()) ++count;
    return count;
}

bool IsSafeProfileName(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    if (name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos) return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
    return !equalsNoCase(name, kDefaultProfileName) && !equalsNoCase(name, kDatabaseSearchName);
}

std::string ProfileFile(const std::string& programFolder, std::string_view name) {
    std::string fileName = std::string(name) + ".ini";
    if (std::optional<std::string> found = findFileNoCase(programFolder, fileName)) return *found;
    return joinPath(programFolder, fileName);
}

std::string ProfileDisplayName(const std::string& settingsFile) {
    std::string base = baseNameOf(fileNameOf(settingsFile));
    return equalsNoCase(base, kDefaultProfileName) ? std::string("Default") : base;
}

ProfileAction PrepareNewProfile(const ProfileList& profiles, const std::string& programFolder,
                                std::string_view name) {
    ProfileAction action;
    action.name = std::string(name.substr(0, kProfileNameLength));
    if (!IsSafeProfileName(action.name)) {
        action.status = ProfileStatus::InvalidName;
        return action;
    }
    action.path = ProfileFile(programFolder, action.name);
    if (ProfileCount(profiles) >= kMaxUserProfiles) action.status = ProfileStatus::TooMany;
    else if (fileExists(action.path)) action.status = ProfileStatus::AlreadyExists;
    return action;
}

ProfileAction RemoveProfile(const ProfileList& profiles, const std::string& programFolder, std::string_view name,
                            const std::string& currentSettingsFile) {
    ProfileAction action;
    action.name = std::string(name);
    if (!IsSafeProfileName(name)) {
        action.status = ProfileStatus::InvalidName;
        return action;
    }
    int slot = 1;
    while (slot < kProfileSlots && (profiles[slot].empty() || !equalsNoCase(profiles[slot], name))) ++slot;
    if (slot == kProfileSlots) {
        action.status = ProfileStatus::NotListed;
        return action;
    }
    action.name = profiles[slot];
    action.path = ProfileFile(programFolder, action.name);
    if (sameFile(action.path, currentSettingsFile)) action.status = ProfileStatus::InUse;
    else if (std::remove(action.path.c_str()) != 0) action.status = ProfileStatus::DeleteFailed;
    return action;
}

}  // namespace korva
