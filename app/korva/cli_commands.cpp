// The commands of korva, in the order "korva --help" lists them. Each command's file defines its CommandSpec
// (name, arguments, options, help) next to its code; adding a command is one declaration and one entry here.
#include "app/korva/cli.h"

namespace korva::cli {

// Each of these returns the finished CommandSpec of one command. Declaring them here lets the
// table below call them without including the commands' headers.
CommandSpec formulaCommand();
CommandSpec residuesCommand();
CommandSpec massFileCommand();
CommandSpec elementsCommand();
CommandSpec massCommand();
CommandSpec piCommand();
CommandSpec chargeCommand();
CommandSpec infoCommand();
CommandSpec isotopesCommand();
CommandSpec digestCommand();
CommandSpec exclusionCommand();
CommandSpec retentionCommand();
CommandSpec hplcCommand();
CommandSpec coverageCommand();
CommandSpec cleavageCommand();
CommandSpec modsCommand();
CommandSpec translateCommand();
CommandSpec listCommand();
CommandSpec convertCommand();
CommandSpec indexCommand();
CommandSpec digestDbCommand();
CommandSpec dbConvertCommand();
CommandSpec dbFilterCommand();
CommandSpec dbAppendCommand();
CommandSpec dbPeekCommand();
// This findCommand() takes no arguments and returns the spec of the find command. It is a
// different function from cli.h's findCommand(std::string_view name), which looks a command up by
// name; C++ tells the two apart by their parameter lists.
CommandSpec findCommand();
CommandSpec peaksCommand();
CommandSpec fragmentsCommand();
CommandSpec msmsCommand();
CommandSpec profileCommand();
CommandSpec dotPlotCommand();
CommandSpec structureCommand();
CommandSpec antigenicCommand();
CommandSpec wheelCommand();
CommandSpec gelCommand();
CommandSpec matchCommand();
CommandSpec motifCommand();
CommandSpec pmfCommand();
CommandSpec protmassCommand();
CommandSpec peplistCommand();
CommandSpec pmlCommand();
CommandSpec pmsCommand();
CommandSpec fetchCommand();
CommandSpec entrezCommand();
CommandSpec tagsCommand();
CommandSpec massDiffCommand();
CommandSpec ladderCommand();
CommandSpec glycoformsCommand();
CommandSpec compareCommand();
CommandSpec whatIfCommand();
CommandSpec compositionCommand();
CommandSpec simspecCommand();
CommandSpec peptideCommand();
CommandSpec xlinkCommand();

// The function-local static is built on the first call, and C++ makes that start-up happen once
// even across threads. Every later call returns the same vector, so references to its specs stay
// valid for the rest of the program.
const std::vector<CommandSpec>& commands() {
    // Every factory runs exactly once, during that first call. A factory declared above but left
    // out of this list is never reachable from the command line, however its file defines it.
    static const std::vector<CommandSpec> all = {
        formulaCommand(),
        residuesCommand(),
        massFileCommand(),
        elementsCommand(),
        massCommand(),
        piCommand(),
        chargeCommand(),
        infoCommand(),
        isotopesCommand(),
        digestCommand(),
        exclusionCommand(),
        retentionCommand(),
        hplcCommand(),
        coverageCommand(),
        cleavageCommand(),
        modsCommand(),
        translateCommand(),
        listCommand(),
        convertCommand(),
        indexCommand(),
        digestDbCommand(),
        dbConvertCommand(),
        dbFilterCommand(),
        dbAppendCommand(),
        dbPeekCommand(),
        findCommand(),
        peaksCommand(),
        fragmentsCommand(),
        msmsCommand(),
        profileCommand(),
        dotPlotCommand(),
        structureCommand(),
        antigenicCommand(),
        wheelCommand(),
        gelCommand(),
        matchCommand(),
        motifCommand(),
        pmfCommand(),
        protmassCommand(),
        peplistCommand(),
        pmlCommand(),
        pmsCommand(),
        fetchCommand(),
        entrezCommand(),
        tagsCommand(),
        massDiffCommand(),
        ladderCommand(),
        glycoformsCommand(),
        compareCommand(),
        whatIfCommand(),
        compositionCommand(),
        simspecCommand(),
        peptideCommand(),
        xlinkCommand(),
    };
    // The vector is returned by const reference, so callers read the one shared table and never
    // copy or change it.
    return all;
}

}  // namespace korva::cli
