#pragma once
// The command line of korva3: "/D:folder" (working folder), "/U:profile" (settings file or profile) and the
// names of files to open. Only these exact upper-case prefixes are options; every other argument is a file
// name, since absolute Linux paths start with "/" too.
#include <string>
#include <string_view>
#include <vector>

namespace korva {

struct CommandLineFile {
    int argumentIndex = 0;  // position of the argument in the list given to ParseCommandLine
    std::string path;       // absolute
};

struct CommandLine {
    // The folder of the last "/D:" that names an existing folder, absolute, "/"-ended; empty when none did.
    // Other options in between do not cancel it.
    std::string workingFolder;
    // The settings file of the last "/U:" that names a settings file; empty keeps the default.
    std::string settingsFile;
    // Arguments that name existing files, in command-line order; they are opened after the start-up.
    std::vector<CommandLineFile> files;
};

// Parses the arguments after the program name. Relative names are taken from `launchFolder` (the current
// folder when the program started, "/"-ended); "/U:" names without a folder are looked up in `programFolder`.
CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& programFolder,
                             const std::string& launchFolder);

// The settings file a "/U:" value names: ".ini" is appended when the file name has no extension; a name with a
// folder is taken when that file exists, else the program folder's file of that name (found without regard
// to case). Empty when nothing exists, or when the file found is no settings file: a file that does not
// begin with a section header would be overwritten with settings at exit.
std::string ResolveUserSettingsFile(std::string_view value, const std::string& programFolder,
                                    const std::string& launchFolder);

// True when the first line of the file, after leading blanks, is a section header "[...]".
bool LooksLikeSettingsFile(const std::string& path);

}  // namespace korva
