#pragma once
// User profiles: alternative settings files "<name>.ini" in the program folder. The list has six slots; slot 0
// is always the default settings file "korva", slots 1..5 the profiles found. The checks here guard the
// main window's New and Remove commands: a profile name is a plain file name, and removing deletes only a
// listed profile, never the main settings file, the database search settings or the file in use.
#include <array>
#include <string>
#include <string_view>

namespace korva {

constexpr int kProfileSlots = 6;
constexpr int kMaxUserProfiles = kProfileSlots - 1;
constexpr size_t kProfileNameLength = 8;   // names typed for a new profile are cut to this
constexpr std::string_view kDefaultProfileName = "korva";

// Slot 0 "korva", then profile base names; empty slots are empty texts.
using ProfileList = std::array<std::string, kProfileSlots>;

// Rebuilds the list: every "*.ini" file of the program folder (any case, in sorted order) whose first nine
// characters are exactly "[DISPLAY]" and whose base name is neither "korva" nor "dbSearch" (any case), at most
// five; further files are ignored.
ProfileList ListProfiles(const std::string& programFolder);

// The number of profiles in slots 1..5.
int ProfileCount(const ProfileList& profiles);

// A name usable as a profile: not empty, not starting with ".", without "/", "..", control characters, and
// not the name of the main or the database search settings file.
bool IsSafeProfileName(std::string_view name);

// The file of a profile: the program folder's "<name>.ini" found without regard to case, else the path it would
// have ("<folder><name>.ini").
std::string ProfileFile(const std::string& programFolder, std::string_view name);

// What users see as the current profile: the base name of the settings file, "Default" for "korva".
std::string ProfileDisplayName(const std::string& settingsFile);

enum class ProfileStatus {
    Ok,
    InvalidName,    // not a safe profile name
    TooMany,        // five profiles exist ("Maximum number of users defined")
    AlreadyExists,  // "User already exists!"
    NotListed,      // not a profile of the list
    InUse,          // the current settings file
    DeleteFailed,   // "Unable to delete\r\n" + path
};

struct ProfileAction {
    ProfileStatus status = ProfileStatus::Ok;
    std::string name;   // the name used (cut to 8 characters for a new profile)
    std::string path;   // the profile file
};

// Checks a new profile name (cut to 8 characters). On Ok the caller writes the settings to `path`
// (WriteSettings), makes it the settings file and rebuilds the list.
ProfileAction PrepareNewProfile(const ProfileList& profiles, const std::string& programFolder, std::string_view name);

// Deletes the file of a listed profile (slot 1..5, name compared without regard to case) unless it is the
// current settings file.
ProfileAction RemoveProfile(const ProfileList& profiles, const std::string& programFolder, std::string_view name,
                            const std::string& currentSettingsFile);

}  // namespace korva
