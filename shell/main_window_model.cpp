#include "shell/main_window_model.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/file_util.h"
#include "platform/text_case.h"
#include "seqio/library_file.h"

namespace korva {
namespace {

}  // namespace

// --- Recent files -----------------------------------------------------------------------------------------------

void RememberRecentFile(RecentFileList& list, const std::string& path) {
    if (path.empty()) return;
    auto equal = std::find(list.begin(), list.end(), path);
    // Everything before the old place (or the whole list) moves down one; the last entry falls off.
    auto end = equal != list.end() ? equal : list.end() - 1;
    std::move_backward(list.begin(), end, end + 1);
    list.front() = path;
}

bool IsRememberableFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    const auto size = std::filesystem::file_size(path, error);
    return !error && size <= static_cast<uintmax_t>(kMaxLibraryFileSize);
}

std::string RecentFileCaption(int index, std::string_view path) {
    return "&" + std::to_string(index + 1) + " " + std::string(path);
}

// --- Captions ---------------------------------------------------------------------------------------------------

std::string MainWindowCaption(const std::string& settingsFile) {
    return "KORVA 7.00.1  [" + ProfileDisplayName(settingsFile) + "]";
}

std::string UserMenuCaption(const std::string& settingsFile) {
    return "&User (current: " + ProfileDisplayName(settingsFile) + " )";
}

std::vector<std::string> ProfileMenuCaptions(const ProfileList& profiles) {
    std::vector<std::string> captions{"&Default"};
    for (int slot = 1; slot < kProfileSlots; ++slot)
        if (!profiles[slot].empty()) captions.push_back("&" + std::to_string(slot) + " " + profiles[slot]);
    return captions;
}

std::string RemoveUserPrompt(const ProfileList& profiles, const std::string& currentSettingsFile) {
    const std::string current = asciiUpperText(ProfileDisplayName(currentSettingsFile));
    std::string prompt = "Enter name of user to remove (";
    for (int slot = 1; slot < kProfileSlots; ++slot)
        if (!profiles[slot].empty() && asciiUpperText(profiles[slot]) != current) prompt += "/" + profiles[slot];
    return prompt + "):";
}

std::string QuickDigestCaption(const EnzymePreset& preset) {
    std::string name = preset.name;
    name.resize(14, ' ');
    return name + preset.condition;
}

// --- Tool area --------------------------------------------------------------------------------------------------

bool IsToolVisible(int32_t mask, int control) {
    return control >= 0 && control < 31 && (mask >> control) & 1;
}

int32_t ToggleTool(int32_t mask, int control) {
    if (control < 0 || control >= 31) return mask;
    return mask ^ (int32_t{1} << control);
}

std::vector<std::optional<ToolPlacement>> ParseToolLayout(std::string_view layout, int controls) {
    std::vector<std::optional<ToolPlacement>> placements;
    if (controls <= 0 || layout.size() != static_cast<size_t>(controls) * 5) return placements;
    placements.resize(controls);
    for (int i = 0; i < controls; ++i) {
        std::string_view field = layout.substr(i * 5, 5);
        if (!std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        const int row = field[0] - '0';
        const int left = std::stoi(std::string(field.substr(1)));
        if (row >= 1 && row <= kToolRows && left > 0 && left < kMaxToolLeft) placements[i] = ToolPlacement{row, left};
    }
    return placements;
}

std::string BuildToolLayout(const std::vector<std::pair<int, int>>& topLeft) {
    std::string layout;
    for (auto [top, left] : topLeft) {
        // Floor division: a control pulled above the area still counts as row 1.
        const int row = std::clamp(static_cast<int>(std::floor((top - 2) / double(kToolRowHeight))) + 1, 1, kToolRows);
        left = std::clamp(left, 0, 9999);
        char field[8];
        std::snprintf(field, sizeof field, "%d%04d", row, left);
        layout += field;
    }
    return layout;
}

// --- Mass file and Cys button -----------------------------------------------------------------------------------

bool IsDefaultMassFile(std::string_view name) {
    const std::string value = asciiUpperText(name);
    return value == "AA_MASS.MSS" || value == "AA_MASS";
}

std::string InitialMassFile(const std::vector<std::string>& massFiles, const std::string& current) {
    for (const std::string& name : massFiles)
        if (IsDefaultMassFile(name)) return name;
    // Start-up may already have substituted the first file; keep what it loaded when it is listed.
    for (const std::string& name : massFiles)
        if (asciiUpperText(name) == asciiUpperText(current)) return name;
    return massFiles.empty() ? std::string() : massFiles.front();
}

std::string CysButtonCaption(int cysState) {
    switch (cysState) {
        case 0: return "SS";
        case 1: return "SH";
        default: return "Cys";
    }
}

CysToggle ToggleCysState(MassTable& table) {
    const int state = CysState(table);
    if (state != 0 && state != 1) return CysToggle::WrongComposition;
    if (!AdjustElementCount(table, 'C', "H", state == 0 ? +1 : -1)) return CysToggle::AdjustFailed;
    return CysToggle::Toggled;
}

bool CysNeedsToggle(const MassTable& table, bool reducedWanted) {
    const int state = CysState(table);
    if (state == 2) return false;
    return (state == 1) != reducedWanted;
}

// --- Sibling programs -------------------------------------------------------------------------------------------

namespace {

std::string executableIn(const std::string& folder, std::string_view name) {
    if (folder.empty() || folder.front() != '/') return {};
    std::string path = joinPath(folder, name);
    return isExecutableFile(path) ? path : std::string();
}

}  // namespace

std::string SiblingProgramPath(SiblingProgram program, const ProgramFolders& folders, std::string_view pathVariable) {
    if (program == SiblingProgram::Quellor) return executableIn(folders.installFolder, "quellr/Quellor");
    const std::string_view name = program == SiblingProgram::Sorvik    ? "Sorvik"
                                  : program == SiblingProgram::Splinta ? "Splinta"
                                                                       : "vantr";
    if (std::string path = executableIn(folders.executableFolder, name); !path.empty()) return path;
    // Only absolute PATH entries: an empty or relative entry would mean the current folder.
    while (!pathVariable.empty()) {
        const size_t colon = pathVariable.find(':');
        const std::string_view entry = pathVariable.substr(0, colon);
        if (std::string path = executableIn(std::string(entry), name); !path.empty()) return path;
        if (colon == std::string_view::npos) break;
        pathVariable.remove_prefix(colon + 1);
    }
    return {};
}

std::string SiblingMissingText(SiblingProgram program) {
    switch (program) {
        case SiblingProgram::Sorvik: return "Sorvik not found.";
        case SiblingProgram::Quellor: return "Quellor not found.";
        case SiblingProgram::Splinta: return "Fragment Analyzer not found.";
        case SiblingProgram::Vantor: return "Vantor not found.";
    }
    return {};
}

// --- Tile sequence window ---------------------------------------------------------------------------------------

std::vector<TileRect> TileChildren(int clientWidth, int spaceHeight, int children) {
    std::vector<TileRect> rects;
    if (children <= 0 || spaceHeight <= 0 || clientWidth <= 14) return rects;
    const int width = clientWidth - 14;
    if (children < 4) {
        const int height = spaceHeight / children;
        for (int k = 0; k < children; ++k) rects.push_back({0, k * height, width, height});
        return rects;
    }
    const int half = width / 2;
    const int height = spaceHeight / 2;
    for (int k = 0; k < 4; ++k) rects.push_back({(k % 2) * half, (k / 2) * height, half, height});
    return rects;
}

}  // namespace korva
