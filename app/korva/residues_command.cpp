// korva residues: the residue entries of the current mass table.
#include "app/korva/cli.h"
#include "core/mass_table.h"

namespace korva::cli {

namespace {

// Average and monoisotopic masses are printed to six decimals; the integer mass column uses 0
// decimals, so it prints as a whole number.
constexpr int kMassDecimals = 6;
constexpr int kPkDecimals = 2;

// Loads the engine before reading globalMassTable(), so the table is the one from the current mass
// file. Prints one row per filled entry, in the table's own entry order. No arguments are read.
int runResidues(Invocation& call) {
    call.loadEngine();
    const MassTable& masses = globalMassTable();
    Table table({"code", "code3", "name", "formula", "integer", "average", "monoisotopic", "pK", "sign"});
    for (const MassEntry& entry : masses.entries) {
        if (entry.code == 0) continue;   // an entry the mass file left empty
        // The charge sign is cast to long long so its cell holds an integer. The mass array is
        // indexed by mass type (integer, average, monoisotopic).
        table.addRow({std::string(1, entry.code), entry.code3, entry.name, entry.formula,
                      Fixed{entry.mass[kIntegerMass], 0}, Fixed{entry.mass[kAverageMass], kMassDecimals},
                      Fixed{entry.mass[kMonoMass], kMassDecimals}, Fixed{entry.pK, kPkDecimals},
                      static_cast<long long>(entry.chargeSign)});
    }
    call.print(table);
    return kExitOk;
}

}  // namespace

CommandSpec residuesCommand() {
    return {
        .name = "residues",
        .arguments = "",
        .summary = "the residue table of the current mass file",
        .description = "One row per entry of the mass file (AA_MASS.MSS of the system folder unless --mass-file\n"
                       "names another), in entry order; entry 0 is the water of a free peptide and the last \"-\"\n"
                       "the chain separator.",
        .maxArguments = 0,
        .run = runResidues,
    };
}

}  // namespace korva::cli
