#include "indexer/indexer_settings.h"

#include "core/program_folders.h"
#include "platform/ini_file.h"

namespace korva {

namespace {
constexpr const char* kSection = "DIRECTORIES";
}

std::string indexerSettingsPath(const std::string& programFolder) {
    if (const auto found = findFileNoCase(programFolder, kIndexerSettingsName)) return *found;
    return joinPath(programFolder, kIndexerSettingsName);
}

IndexerSettings readIndexerSettings(const std::string& path, const std::string& programFolder) {
    IniFile ini;
    ini.load(path);
    IndexerSettings settings;
    auto folder = [&](const char* key, std::string fallback) {
        const std::string value = ini.readString(kSection, key, "");
        return value.empty() ? fallback : withTrailingSlash(value);
    };
    settings.blastFolder = folder("BLAST", "");
    settings.korvaFolder = folder("KORVA", "");
    settings.databaseFolder = folder("DBDEFAULT", withTrailingSlash(programFolder));
    return settings;
}

WriteResult writeIndexerSettings(const std::string& path, const IndexerSettings& settings) {
    IniFile ini;
    ini.load(path);
    ini.writeString(kSection, "BLAST", settings.blastFolder);
    ini.writeString(kSection, "KORVA", settings.korvaFolder);
    ini.writeString(kSection, "DBDEFAULT", settings.databaseFolder);
    return ini.save(path);
}

}  // namespace korva
