#include "app/korva/terminal_option.h"

#include "core/formula.h"
#include "platform/text_case.h"
#include "platform/text_codec.h"

namespace korva::cli {

std::optional<GroupSlot> terminalOption(const Invocation& call, std::string_view option, const MassTable& table,
                                        const std::array<TerminalGroup, kTerminalGroups>& groups) {
    GroupSlot slot;
    const std::optional<std::string> text = call.option(option);
    if (!text) return std::nullopt;
    for (const TerminalGroup& group : groups) {
        if (!group.name.empty() && equalsNoCase(group.name, *text)) {
            SetTerminalGroup(slot, group);
            return slot;
        }
    }
    if (text->size() > kGroupFormulaLength)
        throw InputError(std::string(option) + ": a terminal formula has at most 20 characters");
    // A formula the rules would read otherwise than written ("H2O" without its oxygen count) would weigh
    // every row wrong without a word.
    const std::string problem = FormulaTextProblem(table.elements, *text);
    if (!problem.empty() && !ParseFormula(table.elements, *text).none())
        throw InputError(std::string(option) + " \"" + cp1252ToUtf8(*text) + "\": " + cp1252ToUtf8(problem) +
                         " (write every element once with its count: C2H3O1)");
    if (!problem.empty()) {
        std::string names;
        for (const TerminalGroup& group : groups)
            if (!group.name.empty()) names += (names.empty() ? "" : ", ") + group.name;
        throw InputError(std::string(option) + " \"" + cp1252ToUtf8(*text) +
                         "\" is neither a terminal group (" + cp1252ToUtf8(names) + ") nor a formula");
    }
    SetGroupFormula(slot, table.elements, *text, *text);
    return slot;
}

}  // namespace korva::cli
