#pragma once
// The update notice: a small settings-style text a server may offer, beginning "[UPDATES]", whose section
// names the newest version and free texts. Read here into the message the main window shows; nothing in it is
// ever opened or run (ALTURL is shown as text).
#include <optional>
#include <string>
#include <string_view>

namespace korva {

constexpr std::string_view kUpdateInfoFileName = "VerInfo.txt";
// The answer is a few lines; anything bigger is no update notice.
constexpr size_t kMaxUpdateInfoBytes = 64 * 1024;
constexpr std::string_view kUpdateInfoError = "Error in reading version information";

struct UpdateInfo {
    double version = 0;        // VERSION
    std::string date;          // DATE
    std::string compileDate;   // COMPILEDATE, "dd/mm/yy"
    std::string posted;        // POSTED
    std::string altUrl;        // ALTURL
    std::string info;          // INFO, "|" turned into line breaks ("\r")
    std::string error;         // ERROR, likewise
    int newsNumber = 0;        // INFOCOUNT: the automatic check speaks only when this is above the last one seen
};

// Nothing unless the text begins with the line "[UPDATES]" and is at most kMaxUpdateInfoBytes.
std::optional<UpdateInfo> ParseUpdateInfo(std::string_view text);

// The message: "Your version is: 7.00\rMost recent version: 7.10" and the other texts that are set, one a line.
std::string UpdateMessage(const UpdateInfo& info, double ownVersion);

// Whether the automatic check shows its message: only news newer than the last seen.
constexpr bool UpdateIsNews(const UpdateInfo& info, int lastSeen) { return info.newsNumber > lastSeen; }

}  // namespace korva
