// "TERMINALS.TMS" may be edited by hand: any bytes must load, and a file without free termini must fall back to
// the built-in groups.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/mass_table.h"
#include "platform/message_sink.h"

namespace {

class CountingSink : public korva::MessageSink {
public:
    korva::MessageAnswer show(korva::MessageKind, std::string_view, korva::MessageButtons) override {
        ++shown;
        return korva::MessageAnswer::Ok;
    }
    void showTransient(std::string_view, int) override {}
    int shown = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CountingSink sink;
    static korva::ScopedMessageSink scope(sink);
    static const korva::MassTable defaults = korva::defaultMassTable();
    std::string_view text(reinterpret_cast<const char*>(data), size);

    korva::MassTable table = defaults;
    sink.shown = 0;
    korva::ReadTerminalGroupsText(table, text);
    for (const auto* list : {&table.terminals.nTerminal, &table.terminals.cTerminal})
        for (const korva::TerminalGroup& group : *list)
            if (group.name.size() > korva::kTerminalNameLength || group.formula.size() > korva::kFormulaLength)
                std::abort();
    // Whatever the file held, group 0 of both lists has a formula afterwards.
    if (table.terminals.nTerminal[0].formula.empty() || table.terminals.cTerminal[0].formula.empty()) std::abort();
    if (sink.shown > 1) std::abort();
    return 0;
}
