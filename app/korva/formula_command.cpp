// korva formula: integer, average and monoisotopic mass of elemental formulas.
#include "app/korva/cli.h"
#include "core/mass_table.h"
#include "platform/number_format.h"

namespace korva::cli {

namespace {

constexpr int kMassDecimals = 6;

bool allZero(const ElementCounts& counts) {
    for (int slot = 1; slot <= kElementSlots; ++slot)
        if (counts[slot] != 0) return false;
    return true;
}

int runFormula(Invocation& call) {
    call.loadEngine();
    const ElementTable& elements = globalMassTable().elements;
    Table table({"formula", "integer", "average", "monoisotopic"});
    for (const std::string& text : call.inputItems()) {
        // The engine ignores symbols it does not know, which is right for a table file but would print a
        // silent 0 for a typing error here ("CH4" names the symbol CH; every element needs its count).
        if (allZero(ParseFormula(elements, text)))
            throw InputError("\"" + text + "\" has no element this program knows (write every count: C1H4)");
        const MassTriple mass = FormulaMasses(elements, text);
        table.addRow({text, Fixed{mass[kIntegerMass], 0}, Fixed{mass[kAverageMass], kMassDecimals},
                      Fixed{mass[kMonoMass], kMassDecimals}});
    }
    call.print(table);
    return kExitOk;
}

}  // namespace

CommandSpec formulaCommand() {
    return {
        .name = "formula",
        .arguments = "FORMULA...",
        .summary = "masses of elemental formulas",
        .description =
            "Each FORMULA is written with an explicit count for every element (C3H5N1O1). A leading \"-\"\n"
            "removes atoms and \"+\" adds them (-H2O1+C2H2O1). \"-\" alone reads formulas from standard\n"
            "input, one per line. Prints the integer (monoisotopic, rounded), average and monoisotopic mass.",
        .minArguments = 1,
        .run = runFormula,
    };
}

}  // namespace korva::cli
