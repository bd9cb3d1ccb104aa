// korva pml: the blocks of a mass list file (line, name, masses), and --delete to cut one out of it.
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
        // Found and cut under one lock: a change made meanwhile by another run is neither lost nor undone.
        if (const WriteResult result = DeletePmlBlockNamed(path, *doomed); !result) throw InputError(result.error);
        file = ReadPmlFile(path, &error);
        if (!file) throw InputError(error);
    }
    Table table({"line", "name", "masses"});
    for (const PmlBlock& block : file->blocks)
        table.addRow({static_cast<long long>(block.firstLine), block.fullName, static_cast<long long>(block.masses.size())});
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
            "and the multiple digest mass search run one by one. A name is listed whole as the file holds it;\n"
            "searches use its first 40 characters. --delete NAME removes the first block of that full name (or,\n"
            "failing that, of those 40 characters) with its masses and lists the blocks left. The old file is kept\n"
            "beside it with the extension .BAK (list.pml -> list.BAK) and the list's permissions; the list is\n"
            "locked meanwhile, so deletes run at once never lose one another.",
        .minArguments = 1,
        .maxArguments = 1,
        .options = {{"--delete", "NAME", "remove the first block named NAME"}},
        .run = runPml,
    };
}

}  // namespace korva::cli
