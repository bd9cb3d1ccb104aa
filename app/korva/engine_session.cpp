// Loading the engine for a command: the same program folder, settings file, mass file and terminal groups as
// the workbench uses at its start, so a script and the window compute with the same tables.
#include "app/korva/cli.h"
#include "core/command_line.h"
#include "core/mass_table.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "core/startup.h"
#include "platform/file_util.h"

namespace korva::cli {

void Invocation::loadEngine() {
    if (engineLoaded_) return;
    const ProgramFolders folders = DetermineProgramFolders(environment_.executablePath);

    std::vector<std::string> startArgs;
    if (settingsFile_) {
        // The same rule as "/U:" of korva3 (".ini" added to a name without extension), but a name that finds
        // nothing is an error here instead of a silent fall-back to the default settings. Like every other file
        // argument, the name is first taken from the folder the command was started in; a bare name found only
        // in the program folder is a profile there.
        std::string file = ResolveUserSettingsFile(inputPath(*settingsFile_), folders.programFolder, launchFolder_);
        if (file.empty()) file = ResolveUserSettingsFile(*settingsFile_, folders.programFolder, launchFolder_);
        if (file.empty())
            throw InputError("cannot read settings file " + *settingsFile_ +
                             " (missing, or not beginning with a [SECTION] line)");
        startArgs.push_back("/U:" + file);
    }
    std::string massPath;
    if (massFile_) {
        massPath = inputPath(*massFile_);
        requireInputFile(massPath, "mass file " + *massFile_);
        const auto text = readWholeFile(massPath);
        if (!text) throw InputError("cannot read mass file " + *massFile_);
        // A mass file is four text lines per residue; a NUL byte means a binary file, whose bytes would make
        // residue codes and formulas of junk.
        if (text->find('\0') != std::string::npos)
            throw InputError("mass file " + *massFile_ + " is a binary file, not a mass file");
    }

    StartUp(folders, startArgs);
    if (massFile_) {
        LoadMassFile(globalMassTable(), massPath);
        globalSettings().massFile = fileNameOf(massPath).substr(0, kMassFileNameLength);
    }
    // A table that weighs a residue at 1e308 would print "inf" as a result: refuse it before anything is computed.
    if (const std::string impossible = ImpossibleMassText(globalMassTable()); !impossible.empty())
        throw InputError((massFile_ ? "mass file " + *massFile_ : std::string("the settings' tables")) + ": " +
                         impossible + " is no mass");
    engineLoaded_ = true;
}

}  // namespace korva::cli
