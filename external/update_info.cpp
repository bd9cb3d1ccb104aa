#include "external/update_info.h"

#include "platform/ini_file.h"
#include "platform/number_format.h"
#include "platform/text_util.h"

namespace korva {

namespace {

std::string withBreaks(std::string text) {
    for (char& c : text)
        if (c == '|') c = '\r';
    return text;
}

}  // namespace

std::optional<UpdateInfo> ParseUpdateInfo(std::string_view text) {
    if (text.size() > kMaxUpdateInfoBytes) return std::nullopt;
    text = withoutByteOrderMark(text);
    const std::string_view firstLine = text.substr(0, text.find_first_of("\r\n"));
    if (trimTrailingBlanks(firstLine) != "[UPDATES]") return std::nullopt;
    IniFile ini;
    ini.parse(text);
    UpdateInfo info;
    const std::optional<double> version = parseDouble(ini.readString("UPDATES", "VERSION", ""));
    if (!version || !(*version >= 0) || *version > 1e6) return std::nullopt;
    info.version = *version;
    info.date = ini.readString("UPDATES", "DATE", "");
    info.compileDate = ini.readString("UPDATES", "COMPILEDATE", "");
    info.posted = ini.readString("UPDATES", "POSTED", "");
    info.altUrl = ini.readString("UPDATES", "ALTURL", "");
    info.info = withBreaks(ini.readString("UPDATES", "INFO", ""));
    info.error = withBreaks(ini.readString("UPDATES", "ERROR", ""));
    const long long news = ini.readInteger("UPDATES", "INFOCOUNT", 0);
    info.newsNumber = news < 0 ? 0 : news > 1000000000 ? 1000000000 : static_cast<int>(news);
    return info;
}

std::string UpdateMessage(const UpdateInfo& info, double ownVersion) {
    std::string message = "Your version is: " + formatFixed(ownVersion, 2) + "\r" +
                          "Most recent version: " + formatFixed(info.version, 2, 4);
    const auto add = [&](std::string_view label, const std::string& value) {
        if (!value.empty()) message += "\r" + std::string(label) + value;
    };
    add("Date: ", info.date);
    add("Compiled: ", info.compileDate);
    add("Posted: ", info.posted);
    add("", info.info);
    add("", info.error);
    add("More at: ", info.altUrl);
    return message;
}

}  // namespace korva
