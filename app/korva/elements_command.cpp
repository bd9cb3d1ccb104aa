// korva elements: the element table every mass is computed from.
#include "app/korva/cli.h"
#include "core/mass_table.h"

namespace korva::cli {

namespace {

// Eight decimals for both the average and monoisotopic columns.
constexpr int kMassDecimals = 8;

// Loads the engine even with --defaults, so a bad settings or mass file fails this command too.
int runElements(Invocation& call) {
    call.loadEngine();
    const ElementTable elements = call.flag("--defaults") ? defaultElementTable() : globalMassTable().elements;
    Table table({"slot", "symbol", "name", "average", "monoisotopic"});
    // Slots run from 1 to kElementSlots inclusive. An empty symbol marks an unused slot, which is
    // skipped, so slot numbers may have gaps.
    for (int slot = 1; slot <= kElementSlots; ++slot) {
        if (elements.symbol[slot].empty()) continue;
        table.addRow({static_cast<long long>(slot), elements.symbol[slot], elements.name[slot],
                      Fixed{elements.averageMass[slot], kMassDecimals}, Fixed{elements.monoMass[slot], kMassDecimals}});
    }
    call.print(table);
    return kExitOk;
}

}  // namespace

// No arguments; the only choice is the settings' table or the defaults.
CommandSpec elementsCommand() {
    return {
        .name = "elements",
        .arguments = "",
        .summary = "the element table of the settings",
        .description = "One row per used slot of the settings' element table (ATOM MASS of the settings file), in\n"
                       "slot order; --defaults gives the standard table that the mass file editor's \"D\" button\nrestores.",
        .maxArguments = 0,
        .options = {{"--defaults", "", "the standard element table instead of the settings' one"}},
        .run = runElements,
    };
}

}  // namespace korva::cli
