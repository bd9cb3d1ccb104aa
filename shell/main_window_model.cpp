#include "shell/main_window_model.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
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

// --- Opening files ----------------------------------------------------------------------------------------------

std::string OpenRefusalText(LibraryFileKind kind, const std::string& path) {
    switch (kind) {
        case LibraryFileKind::Missing: {
            std::error_code error;
            const std::filesystem::file_status status = std::filesystem::status(path, error);
            if (error || !std::filesystem::exists(status)) return "File not present\r" + path;
            if (std::filesystem::is_directory(status)) return "Cannot read file\r" + path + "\r" + std::strerror(EISDIR);
            if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
                std::fclose(file);
                return "File is empty\r" + path;
            }
            return "Cannot read file\r" + path + "\r" + std::strerror(errno);
        }
        case LibraryFileKind::TooLarge: return "File too big\r" + path;
        case LibraryFileKind::Binary: return "File is binary type\r" + path;
        default: return {};
    }
}

// --- Window sizes -----------------------------------------------------------------------------------------------

WindowSize MainWindowSize(int savedWidth, int savedHeight, WindowSize available, WindowSize smallest) {
    WindowSize size = savedWidth > 0 && savedHeight > 0 ? WindowSize{savedWidth, savedHeight} : kFirstMainWindowSize;
    // On a first start the children (a sequence beside its digest, a search beside its results) need room: take
    // nine tenths of a screen larger than the first size.
    if (savedWidth <= 0 || savedHeight <= 0) {
        size.width = std::max(size.width, available.width * 9 / 10);
        size.height = std::max(size.height, available.height * 9 / 10);
    }
    // A screen smaller than the smallest useful window still gets a window that fits it.
    if (available.width > 0) size.width = std::min(size.width, available.width);
    if (available.height > 0) size.height = std::min(size.height, available.height);
    size.width = std::max(size.width, std::min(smallest.width, available.width > 0 ? available.width : smallest.width));
    size.height = std::max(size.height, std::min(smallest.height, available.height > 0 ? available.height : smallest.height));
    return size;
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

std::vector<TileRect> TileWindows(int clientWidth, int clientHeight, const std::vector<WindowSize>& needs) {
    std::vector<TileRect> rects;
    const int n = static_cast<int>(needs.size());
    if (n == 0 || clientWidth <= 0 || clientHeight <= 0) return rects;
    // The cell of window k in a grid of `columns`: the last row, when not full, spreads over the whole width.
    const auto cell = [&](int columns, int k) {
        const int rows = (n + columns - 1) / columns;
        const int row = k / columns;
        const int inRow = row == rows - 1 ? n - row * columns : columns;
        const int width = clientWidth / inRow, height = clientHeight / rows;
        return TileRect{(k % columns) * width, row * height, width, height};
    };
    int bestColumns = 1;
    double bestShare = -1;
    for (int columns = 1; columns <= n; ++columns) {
        double share = 1e9;
        for (int k = 0; k < n; ++k) {
            const TileRect c = cell(columns, k);
            share = std::min(share, std::min(c.width / std::max(1.0, double(needs[k].width)),
                                             c.height / std::max(1.0, double(needs[k].height))));
        }
        // Past a full share nothing is gained: more columns only make the windows narrower.
        share = std::min(share, 1.0);
        if (share > bestShare + 1e-9) {
            bestShare = share;
            bestColumns = columns;
        }
    }
    for (int k = 0; k < n; ++k) {
        TileRect r = cell(bestColumns, k);
        r.width = std::min(clientWidth, std::max(r.width, needs[k].width));
        r.height = std::min(clientHeight, std::max(r.height, needs[k].height));
        r.left = std::min(r.left, clientWidth - r.width);
        r.top = std::min(r.top, clientHeight - r.height);
        rects.push_back(r);
    }
    return rects;
}

std::vector<TileRect> CascadeWindows(int clientWidth, int clientHeight, const std::vector<WindowSize>& sizes, int step,
                                     WindowSize smallest) {
    std::vector<TileRect> rects;
    const int minWidth = std::max(1, std::min(smallest.width, clientWidth));
    const int minHeight = std::max(1, std::min(smallest.height, clientHeight));
    step = std::max(step, 1);
    int offset = 0;
    for (const WindowSize& size : sizes) {
        if (offset > 0 && (offset + minWidth > clientWidth || offset + minHeight > clientHeight)) offset = 0;
        TileRect rect;
        rect.left = rect.top = offset;
        rect.width = std::max(minWidth, std::min(size.width, clientWidth - offset));
        rect.height = std::max(minHeight, std::min(size.height, clientHeight - offset));
        rects.push_back(rect);
        offset += step;
    }
    return rects;
}

}  // namespace korva
