#pragma once
// The update check: a GET of the update notice named by the settings (section WEB, UPDATEURL, empty by default),
// run only after the user opted in through the Help menu. The choice is kept in a file of the settings folder,
// outside every profile and settings file, so no copied or edited settings file can turn it on.
#include <string>

namespace korva {

constexpr std::string_view kUpdateOptInFileName = "update-check";

// Whether the opt-in file of `settingsFolder` (default: the user's settings folder) says yes.
bool UpdateCheckOptedIn(const std::string& settingsFolder = {});
bool SetUpdateCheckOptIn(bool on, const std::string& settingsFolder = {});

// The Help menu's check: asks to opt in when the user has not yet, then checks and always tells the outcome.
void CheckForUpdatesNow();
// The start-up check: says something only when the notice is newer than the last one shown (INFOCOUNT).
void CheckForUpdatesQuietly();

}  // namespace korva
