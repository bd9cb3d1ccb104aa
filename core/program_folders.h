#pragma once
// The folders korva works with on Linux. The program folder is where the program keeps its own files (the
// settings file, profiles, DBSEARCH.INI, KVBLAST.INI and, by default, the system folder's mass, terminal and
// modification files). It is the executable's folder when the program may write there; a system install
// cannot, so the per-user settings folder $XDG_CONFIG_HOME/korva3/ (default ~/.config/korva3/) takes its role,
// seeded on first start with copies of the shipped files.
#include <string>
#include <string_view>

namespace korva {

struct ProgramFolders {
    std::string executableFolder;  // folder of the running executable; Sorvik and outside programs are looked up here
    std::string programFolder;     // the folder of the program's own files (see above)
    std::string installFolder;     // the executable folder without a last "bin/", else empty
    std::string shippedFolder;     // where the shipped data files were found (KORVA.INI and the tables), or empty
    bool settingsFolderInUse = false;
    bool operator==(const ProgramFolders&) const = default;
};

// `folder` with exactly one trailing "/" (an empty text stays empty).
std::string withTrailingSlash(std::string folder);

// The install folder of an executable folder: when its last five characters, in upper case, are "/BIN/", the
// folder without its last four characters ("/opt/korva/bin/" -> "/opt/korva/"); otherwise empty.
std::string InstallFolderOf(std::string_view executableFolder);

// $XDG_CONFIG_HOME/korva3/ when that variable holds an absolute path, else $HOME/.config/korva3/; empty when
// neither can be found. Not created here.
std::string SettingsFolderPath();

// Where the shipped data files are: the executable folder when it holds KORVA.INI, else
// <install folder>share/korva3/ when that does; empty when neither does.
std::string ShippedDataFolder(const std::string& executableFolder, const std::string& installFolder);

// Decides the folders for an executable folder: `programFolderWritable` tells whether the program may write
// its files there; when not, `settingsFolder` is created and takes the program folder's role, and it is seeded
// from the shipped data folder when it holds no KORVA.INI yet.
ProgramFolders ResolveProgramFolders(const std::string& executableFolder, bool programFolderWritable,
                                     const std::string& settingsFolder);

// The folders of the running program: the executable's real folder (symbolic links resolved), its
// writability (the folder, and KORVA.INI in it when present), and SettingsFolderPath().
ProgramFolders DetermineProgramFolders(const std::string& executablePath);

// The path of the running executable (/proc/self/exe), empty when it cannot be read.
std::string RunningExecutablePath();

// Copies every regular, non-executable file below `from` that `to` does not hold yet (names compared without
// regard to case) into `to`, keeping sub-folders. Returns the number of files copied.
int SeedFolder(const std::string& from, const std::string& to);

// Makes `folder` the current folder (a trailing "/" is fine). When that fails: "Cannot find directory\r" +
// folder (information) and false; the current folder stays.
bool ChangeToFolder(const std::string& folder);

// The current folder with a trailing "/", empty when it cannot be read.
std::string CurrentFolder();

}  // namespace korva
