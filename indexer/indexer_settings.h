#pragma once
// The indexer's own settings file, "sorvik.ini", in the program folder (where KORVA.INI is kept): section
// "DIRECTORIES" with the folders of the BLAST programs ("BLAST"), of the workbench ("KORVA") and of the database
// loaded last ("DBDEFAULT", where the open dialog starts).
#include <string>

#include "platform/file_util.h"

namespace korva {

constexpr const char* kIndexerSettingsName = "sorvik.ini";

struct IndexerSettings {
    std::string blastFolder;      // with a trailing "/", or empty
    std::string korvaFolder;
    std::string databaseFolder;   // the program folder when the file names none
};

// The settings file in `programFolder` (an existing one matched without regard to case).
std::string indexerSettingsPath(const std::string& programFolder);
// Missing file or keys give the defaults.
IndexerSettings readIndexerSettings(const std::string& path, const std::string& programFolder);
// Rewrites the three keys, keeping whatever else the file holds.
WriteResult writeIndexerSettings(const std::string& path, const IndexerSettings& settings);

}  // namespace korva
