// Mass files come from users and other installations: any bytes must load without reading or writing outside
// the table, and the loaded table must keep its invariants.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/mass_table.h"
#include "platform/message_sink.h"

namespace {

class QuietSink : public korva::MessageSink {
public:
    korva::MessageAnswer show(korva::MessageKind, std::string_view, korva::MessageButtons) override {
        return korva::MessageAnswer::Ok;
    }
    void showTransient(std::string_view, int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietSink sink;
    static korva::ScopedMessageSink scope(sink);
    static const korva::MassTable defaults = korva::defaultMassTable();
    std::string_view text(reinterpret_cast<const char*>(data), size);

    korva::MassTable table = defaults;
    korva::ReadMassFileText(table, text);
    if (table.entries[korva::kChainSeparatorEntry].formula != "H2O1") std::abort();
    if (table.codeLine.size() != 33 || table.code3Line.size() != 99) std::abort();
    for (const korva::MassEntry& entry : table.entries) {
        if (entry.code3.size() > korva::kResidueCode3Length || entry.name.size() > korva::kResidueNameLength ||
            entry.formula.size() > korva::kFormulaLength)
            std::abort();
        if (entry.pK != 0 && (entry.pK < 0.1 || entry.pK > 14.1)) std::abort();
    }
    for (int c = 0; c < 256; ++c)
        if (table.lookup[c] >= korva::kMassEntries) std::abort();
    (void)korva::StringMass(table, korva::kMonoMass, text);
    korva::AdjustElementCount(table, text.empty() ? 'C' : text[0], "H", 1);

    // The same bytes as one formula, and the file written back and read again must give the same entries
    // (entry 33 excepted: every load forces its formula).
    (void)korva::FormulaMasses(table.elements, text);
    korva::MassTable again = defaults;
    korva::ReadMassFileText(again, korva::MassFileText(table));
    for (int e = 0; e < korva::kChainSeparatorEntry; ++e)
        if (again.entries[e].formula != table.entries[e].formula.substr(0, korva::kFormulaLength)) std::abort();
    return 0;
}
