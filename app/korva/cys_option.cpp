#include "app/korva/cys_option.h"

#include <optional>
#include <string>

#include "platform/text_codec.h"

namespace korva::cli {

void applyCysOption(const Invocation& call, MassTable& table) {
    const std::optional<std::string> state = call.option("--cys");
    if (!state) return;
    const bool reduced = *state == "reduced";
    if (!reduced && *state != "oxidised" && *state != "oxidized")
        throw UsageError("--cys takes reduced or oxidised, not \"" + cp1252ToUtf8(*state) + "\"");
    const int current = CysState(table);
    if (current == 2) throw InputError("--cys: the mass file's cysteine is modified (" + CysStatusText(table) + ")");
    if (reduced && current == 0) AdjustElementCount(table, 'C', "H", +1);
    if (!reduced && current == 1) AdjustElementCount(table, 'C', "H", -1);
}

}  // namespace korva::cli
