// korva pml: the blocks of a mass list file (line, name, masses), and --delete to cut one out of it.
#include <algorithm>
#include <string>

#include "app/korva/cli.h"
#include "dbsearch/pml_file.h"

namespace korva::cli {

namespace {

int runPml(Invocation& call) {
    const std::string name = call.rawArguments().at(0);
    const std::string path = call.inputPath(name);
    std::string error;
    auto file = ReadPmlFile(path, &error);
    if (!file) throw InputError(error);
    if (const auto doomed = call.option("--delete")) {
        const auto found = std::find_if(file->blocks.begin(), file->blocks.end(),
                                        [&](const PmlBlock& block) { return block.name == *doomed; });
        if (found == file->blocks.end()) throw InputError(name + " holds no block named \"" + *doomed + "\"");
        // The first block of that name only: names repeat when the same sample was kept twice.
        if (const WriteResult result = DeletePmlBlocks(path, {*found}); !result) throw InputError(result.error);
        file = ReadPmlFile(path, &error);
        if (!file) throw InputError(error);
    }
    Table table({"line", "name", "masses"});
    for (const PmlBlock& block : file->blocks)
        table.addRow({static_cast<long long>(block.firstLine), block.name, static_cast<long long>(block.masses.size())});
    call.print(table);
    return kExitOk;
}

}  // namespace

CommandSpec pmlCommand() {
    return {
        .name = "pml",
        .arguments = "FILE",
        .summary = "the blocks of a mass list file (.pml): first line, name, number of masses",
        .description =
            "A mass list file holds blocks of measured masses, each begun by a \">name\" line, that \"korva pmf --pml\"\n"
            "and the multiple digest mass search run one by one. --delete NAME removes the first block of that name\n"
            "with its masses (the old file is kept as FILE.BAK) and lists the blocks left.",
        .minArguments = 1,
        .maxArguments = 1,
        .options = {{"--delete", "NAME", "remove the first block named NAME"}},
        .run = runPml,
    };
}

}  // namespace korva::cli
