/*
 * Asks the update service named in the settings for its notice and reports through messages posted
 * to the main window. The opt-in lives in a file of its own, read by UpdateCheckOptedIn and
 * written by SetUpdateCheckOptIn. The Help-menu and start-up entries share check(), which differs
 * only in whether failures and already-seen notices are reported.
 */
#include "external/ui/update_check.h"

#include <algorithm>
#include <filesystem>

#include "core/program_folders.h"
#include "core/settings.h"
#include "external/ui/web_retrieval.h"
#include "external/update_info.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/qt/notifications.h"
#include "platform/qt/qt_text.h"

namespace korva {

namespace {

std::string optInPath(const std::string& settingsFolder) {
    std::string folder = settingsFolder.empty() ? SettingsFolderPath() : settingsFolder;
    // A missing '/' is added, so "cfg" and "cfg/" give the same path.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + std::string(kUpdateOptInFileName);
}

void tell(const std::string& text) {
    qt::router().postToMain({qt::Notification::ShowPendingMessage, 0, 0, qt::fromCp1252(text)});
}

// automatic is true for the start-up check, which stays silent on every failure.
void check(bool automatic) {
    const WebServices services = CurrentWebServices();
    if (services.updateUrl.empty()) {
        if (!automatic) tell("No update service is set (key UPDATEURL of section [WEB] in the settings file).");
        return;
    }
    HttpRequest request;
    request.url = services.updateUrl;
    WebClient(services).get(request, [automatic, services](const HttpResult& result) {
        if (!result.ok()) {
            if (!automatic) tell("Error getting web info (" + DescribeHttpFailure(result, services.limits) + ")");
            return;
        }
        const std::optional<UpdateInfo> info = ParseUpdateInfo(result.body);
        if (!info) {
            if (!automatic) tell(std::string(kUpdateInfoError));
            return;
        }
        Settings& settings = globalSettings();
        // The parsed notice is stored in the program folder before deciding whether to show it.
        writeFileAtomically(settings.program.programFolder + std::string(kUpdateInfoFileName), result.body);
        if (automatic && !UpdateIsNews(*info, settings.defaults.infoCount)) return;
        // INFOCOUNT never goes down: an older notice leaves a higher count in place.
        settings.defaults.infoCount = std::max(settings.defaults.infoCount, info->newsNumber);
        tell(UpdateMessage(*info, KorvaVersion()));
    });
}

}  // namespace

bool UpdateCheckOptedIn(const std::string& settingsFolder) {
    const std::optional<std::string> text = readWholeFile(optInPath(settingsFolder));
    // A missing file means no; any content starting with "1" means yes.
    return text && text->starts_with("1");
}

bool SetUpdateCheckOptIn(bool on, const std::string& settingsFolder) {
    const std::string path = optInPath(settingsFolder);
    std::error_code ignored;
    // Creates the folder part of the path, up to and including its last '/', and ignores failure;
    // the write below reports the outcome.
    std::filesystem::create_directories(path.substr(0, path.rfind('/') + 1), ignored);
    return writeFileAtomically(path, on ? "1\n" : "0\n").ok;
}

void CheckForUpdatesNow() {
    Settings& settings = globalSettings();
    if (!settings.updateCheckOptIn) {
        if (!confirm("The update check asks the update service named in the settings for the newest version.\r"
                     "Allow it now and every 15th start?"))
            return;
        settings.updateCheckOptIn = true;
        SetUpdateCheckOptIn(true);
    }
    check(false);
}

void CheckForUpdatesQuietly() {
    if (globalSettings().updateCheckOptIn) check(true);
}

}  // namespace korva
