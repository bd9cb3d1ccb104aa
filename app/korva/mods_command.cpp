// korva mods: the modification table the settings load (MODIFFILE), or the file --mod-file names.
#include "app/korva/cli.h"
#include "app/korva/modification_options.h"
#include "core/modification_table.h"

namespace korva::cli {

namespace {

// Both mass columns are printed with six decimals.
constexpr int kMassDecimals = 6;

// The options are read before loadEngine(), and load() runs after it, because without --mod-file
// load() falls back to the table the settings loaded.
int runMods(Invocation& call) {
    ModificationOptions options(call);
    call.loadEngine();
    const ModificationTable& modifications = options.load();
    // An empty path only prints a warning. The table is still printed and the exit code is
    // kExitOk.
    if (modifications.path.empty())
        call.err() << "korva mods: no modification file loaded (MODIFFILE of the settings is empty); "
                      "name one with --mod-file\n";
    // The header order must match the cell order in addRow below.
    Table table({"name", "formula", "residues", "average", "monoisotopic", "charge"});
    for (int e = 0; e < modifications.count; ++e) {
        const ModificationEntry& entry = modifications.entries[e];
        table.addRow({ModificationNameLine(entry), entry.formula, ModificationResiduesLine(entry),
                      Fixed{entry.averageMass, kMassDecimals}, Fixed{entry.monoMass, kMassDecimals},
                      std::string(ChargeText(entry.chargeCode))});
    }
    call.print(table);
    return kExitOk;
}

}  // namespace

// Describes the command: it takes no positional arguments, and --mod-file is its only declared
// option.
CommandSpec modsCommand() {
    return {
        .name = "mods",
        .arguments = "",
        .summary = "the modification table (MODIFFILE of the settings, or --mod-file)",
        .description =
            "One row per modification, in file order. A name marked \">\" sits only on the first residue of a\n"
            "sequence, one marked \"<\" only on the last; \"mass only\" entries were given as two masses. charge is\n"
            "-1, 0 or +1. The names are those \"korva mass --mod POSITION:NAME\" takes.",
        .maxArguments = 0,
        .options = {{"--mod-file", "FILE", "list this modification file instead of the settings' one"}},
        .run = runMods,
    };
}

}  // namespace korva::cli
