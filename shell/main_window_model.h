#pragma once
// The main window's logic that needs no window: the recent-file list, menu and window captions, the tool area's
// visibility mask and layout string, the mass-file choice and the Cys button, the sibling programs' paths,
// and the arithmetic of "Tile sequence window".
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "core/user_profiles.h"
#include "core/program_folders.h"
#include "core/sequence_record.h"
#include "core/settings.h"
#include "seqio/fasta_writer.h"   // FastaLines, for the clipboard copy
#include "seqio/library_file.h"

namespace korva {

// --- Recent files -----------------------------------------------------------------------------------------------
using RecentFileList = std::array<std::string, kRecentFiles>;

// Moves `path` to the front: an equal entry is removed, the others shift down, the list keeps five entries.
void RememberRecentFile(RecentFileList& list, const std::string& path);
// A file worth remembering: it exists and is small enough to be opened again.
bool IsRememberableFile(const std::string& path);
// "&1 /path/file.seq" for entry index 0..4.
std::string RecentFileCaption(int index, std::string_view path);

// --- Opening files ----------------------------------------------------------------------------------------------
// The box Open shows for a file of `kind` that it does not open, the file's path on a line of its own so that two
// failed files give two boxes a user can tell apart: "File not present", "File too big", "File is binary type";
// a file that is there but empty says "File is empty", one that cannot be read "Cannot read file" and the
// system's reason. Empty for a kind that opens.
std::string OpenRefusalText(LibraryFileKind kind, const std::string& path);

// --- Window sizes -----------------------------------------------------------------------------------------------
struct WindowSize {
    int width = 0, height = 0;
    bool operator==(const WindowSize&) const = default;
};
// The main window's first size when nothing was saved.
constexpr WindowSize kFirstMainWindowSize{1100, 720};
// The main window's size: the saved one when both sides are positive, else nine tenths of the screen but at least
// the first size; either way no
// larger than the space a window may take on the screen (`available`, its frame already taken off) and no
// smaller than `smallest`.
WindowSize MainWindowSize(int savedWidth, int savedHeight, WindowSize available, WindowSize smallest = {320, 240});

// --- Captions ---------------------------------------------------------------------------------------------------
// "KORVA 7.00.1  [Default]": the version and the profile in use.
std::string MainWindowCaption(const std::string& settingsFile);
// "&User (current: Default )".
std::string UserMenuCaption(const std::string& settingsFile);
// The User menu's profile items: "&Default", then "&1 name" .. "&5 name" for the filled slots 1..5.
std::vector<std::string> ProfileMenuCaptions(const ProfileList& profiles);
// The prompt of "Remove user": "Enter name of user to remove (/anna/ben):" listing every profile but the one
// in use.
std::string RemoveUserPrompt(const ProfileList& profiles, const std::string& currentSettingsFile);
// A quick-digest item: the preset name padded with blanks and cut to 14 characters, then its condition.
std::string QuickDigestCaption(const EnzymePreset& preset);

// --- Tool area --------------------------------------------------------------------------------------------------
// The controls of the tool area in their fixed order; the mask and the layout string follow it.
constexpr std::array<std::string_view, 9> kToolAreaControls = {
    "File and print", "Edit", "Basic operations", "Graphics", "Import / Export",
    "Sequence",       "Various", "Web search",    "Information",
};
constexpr int kToolAreaControlCount = static_cast<int>(kToolAreaControls.size());
constexpr int kInformationPanel = kToolAreaControlCount - 1;   // never shown
constexpr int kToolRowHeight = 26;
constexpr int kToolRows = 3;
constexpr int kMaxToolLeft = 2000;   // a left position at or past this is not taken from the layout

bool IsToolVisible(int32_t mask, int control);
int32_t ToggleTool(int32_t mask, int control);

struct ToolPlacement {
    int row = 1;    // 1..3
    int left = 0;   // pixels from the left of the tool area
    bool operator==(const ToolPlacement&) const = default;
};
// The placements of a layout string: nothing unless it holds exactly five characters per control; each
// control's entry is empty when its row is not 1..3 or its left position not within 1..1999.
std::vector<std::optional<ToolPlacement>> ParseToolLayout(std::string_view layout, int controls);
// Top of a control on `row`.
inline int ToolTop(int row) { return (row - 1) * kToolRowHeight + 2; }
// The layout string of controls at these (top, left) pixel positions: row (top - 2) / 26 + 1 held to 1..3,
// then the left position in four digits held to 0..9999.
std::string BuildToolLayout(const std::vector<std::pair<int, int>>& topLeft);

// --- Mass file and Cys button -----------------------------------------------------------------------------------
// The mass file the box starts with: "AA_MASS.MSS" (any case) when listed, else the first; empty for none.
std::string InitialMassFile(const std::vector<std::string>& massFiles, const std::string& current);
// True for "AA_MASS.MSS" in any case, with or without its extension.
bool IsDefaultMassFile(std::string_view name);
// The Cys button's caption for a CysState: "SS", "SH", or "Cys" for a modified entry.
std::string CysButtonCaption(int cysState);

enum class CysToggle { Toggled, WrongComposition, AdjustFailed };
// One click of the Cys button: the table's C entry must weigh (rounded average) 102 in the oxidised and 103 in
// the reduced state; one H is then added or removed. The table is unchanged unless Toggled.
CysToggle ToggleCysState(MassTable& table);
// Whether the Cys state of `table` differs from the settings' wish (CYS: reduced wanted), so that the button is
// clicked once after a mass file is loaded.
bool CysNeedsToggle(const MassTable& table, bool reducedWanted);

// --- Sibling programs -------------------------------------------------------------------------------------------
enum class SiblingProgram { Sorvik, Quellor, Splinta, Vantor };
// The file a sibling program must be: Sorvik, Splinta and vantr beside the running executable (then on an
// absolute PATH entry), Quellor as quellr/Quellor below the install folder. Empty when the file does not exist
// or is not executable there, or when its folder is unknown or relative (an empty install folder never turns
// into a path taken from the current folder).
std::string SiblingProgramPath(SiblingProgram program, const ProgramFolders& folders, std::string_view pathVariable);
// "Sorvik not found." and its siblings.
std::string SiblingMissingText(SiblingProgram program);

// --- Tile sequence window ---------------------------------------------------------------------------------------
struct TileRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TileRect&) const = default;
};
// Places the children of the active sequence window in the space above it: H is that space's height, W the
// client width, `children` their count. Fewer than four share the height in full-width rows; four or more
// fill a two-by-two grid with the first four (the rest keep their place, so fewer rectangles come back).
// No children (or no space) give no rectangles.
std::vector<TileRect> TileChildren(int clientWidth, int spaceHeight, int children);

// Cascade: each window, in order, one `step` further down and right than the one before, keeping its own size
// (`sizes`) as far as the client area allows and never shrinking below `smallest` (or the client area, when
// that is smaller still). When the next step would leave no room for the smallest window, the cascade starts
// again at the top-left corner.
std::vector<TileRect> CascadeWindows(int clientWidth, int clientHeight, const std::vector<WindowSize>& sizes, int step,
                                     WindowSize smallest);

// Tile: the windows, in order, in a grid of equal cells filling the client area row by row, the last row's
// windows sharing its whole width. Of the grids with 1..n columns the one is taken in which the window worst
// served by its cell still gets the largest share of the size it `needs` to show its content (ties: fewer
// columns). A window whose cell is smaller than it needs gets what it needs, as far as the client area allows,
// and is moved back inside the area: it then overlaps a neighbour rather than showing an empty frame.
std::vector<TileRect> TileWindows(int clientWidth, int clientHeight, const std::vector<WindowSize>& needs);

}  // namespace korva
