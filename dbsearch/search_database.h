#pragma once
// Which database a digest mass search runs on, as the input dialogs decide it: the file the user picked (a digest
// database, a raw FastA file to digest first, or neither), the path a dialog opens with, and whether a digest
// database is on line and its ".NAM" still agrees with the FastA files it was made from.
#include <cstdint>
#include <string>
#include <vector>

#include "dbsearch/digest_database.h"

namespace korva {

constexpr std::string_view kNotFastaMessage = "File selected is not in FastA format\rPrevious file retained";
constexpr std::string_view kNamWarningMessage = "Warning: Error checking sequence database!";
constexpr std::string_view kNamNotSynchronisedMessage =
    "Your digest database may not be synchronized with the sequence database. You should recompile the digest "
    "database! [Setup | Make digest database]";
// Records of a large ".NAM" drawn for the synchronisation test, and how many of them may fail before the user is
// warned (an entry rewritten in place by a database update moves a few offsets without harm).
constexpr int kNamDraws = 10;
constexpr int kNamFailuresAllowed = 8;
constexpr uint32_t kNamCheckSeed = 20061;

enum class DatabaseFileKind { DigestDatabase, FastA, Neither };

// What a file chosen with "Data&base" is. A digest database is any file whose ".INF" (same folder and name, any
// case of the extension) can be read; its folder becomes the digest folder. Otherwise a FastA file (format code
// 1..6 of its first bytes, or an undetermined one with a header line); else neither, and the caller keeps the previous database (error kNotFastaMessage).
struct DatabaseChoice {
    DatabaseFileKind kind = DatabaseFileKind::Neither;
    std::string path;           // the file chosen
    std::string base;           // digest database: folder + name, without extension
    std::string digestFolder;   // digest database: its folder, with "/"
    int formatCode = 0;         // FastA: 1..6
};
DatabaseChoice ClassifyDatabaseFile(const std::string& path);

// The database a dialog opens with: the record's path when that file exists, else the settings' path when that
// exists, else "" (the dialog asks for one at once).
std::string OpeningDatabasePath(const std::string& recordPath, const std::string& settingsPath);

// The base path of the digest database `databasePath` names: its name in the digest folder when its ".INF" is
// there, else beside the file itself.
std::string DigestBaseOf(const std::string& databasePath, const std::string& digestFolder);

// The ".NAM" synchronisation test. A ".NAM" of n records has records drawn (ten from 1 .. n - 10 when n >= 11,
// every record otherwise); a record passes when its data file exists, holds ">" at the stored offset, and the
// entry there carries the record's accession. The database is out of step when a ".NAM" is empty or unreadable,
// when its record count differs from the ".INF"'s, or when more than 8 of 10 draws (the same share of a small
// file) fail. The draw comes from `seed`, so a test repeats.
struct NamCheck {
    bool synchronised = false;
    int records = 0;
    int tested = 0;
    int failures = 0;
    std::string reason;   // for a log or a test; the user sees kNamNotSynchronisedMessage
};
NamCheck CheckDigestNames(const std::string& namPath, const DigestInfo& info, uint32_t seed = kNamCheckSeed);

// What the single-search dialog learns about its database when it opens or the database changes.
struct SearchDatabaseState {
    DatabaseFileKind kind = DatabaseFileKind::Neither;
    std::string path;
    bool exists = false;        // the dialog greys a path whose file is gone
    std::string base;
    bool onLine = false;        // search option bit 4; the "Residues" column shows only when on line
    DigestInfo info;            // read from ".INF" when on line
    NamCheck names;             // when on line
    std::vector<std::string> warnings;   // the two texts of a failed ".NAM" test, for the sink
};
// The selection dialog's list: "None", then the "*.DA2" files of the folder (any case), sorted.
constexpr std::string_view kNoDatabaseChoice = "None";
constexpr std::string_view kNoDatabasesMessage = "No databases found. Form not active!";
std::vector<std::string> DigestDatabaseChoices(const std::string& digestFolder);
// What the selection dialog says about one of them: type, number of data files, up to four data file paths,
// enzyme + " [" + condition + "]", mass type, entries, then whether every data file is there; or
// "No information file present!" without a readable ".INF".
std::vector<std::string> DescribeDigestDatabase(const std::string& digestFolder, const std::string& da2Name);

SearchDatabaseState InspectSearchDatabase(const std::string& databasePath, const std::string& digestFolder,
                                          uint32_t seed = kNamCheckSeed);

}  // namespace korva
