// korva formula: integer, average and monoisotopic mass of elemental formulas.
#include <string>

#include "app/korva/cli.h"
#include "core/mass_table.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

constexpr int kMassDecimals = 6;

int runFormula(Invocation& call) {
    call.loadEngine();
    const ElementTable& elements = globalMassTable().elements;
    Table table({"formula", "integer", "average", "monoisotopic"});
    for (const std::string& text : call.inputItems()) {
        // The grammar passes over missing counts, long counts, repeated elements and texts with no known
        // element, which is right for a table file but would print a wrong mass as a result here ("CH4" names
        // the symbol CH; "C4806" counts 480 carbons).
        if (std::string problem = FormulaTextProblem(elements, text); !problem.empty())
            throw InputError("\"" + cp1252ToUtf8(text) + "\": " + cp1252ToUtf8(problem) +
                             " (write every element once with its count: C1H4)");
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
