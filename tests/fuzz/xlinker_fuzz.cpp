// The cross-linker file indexes the search dialog's choice lists with its numbers: any bytes must read into
// a table whose numbers lie within those lists, and what is written must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/cross_linker_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korva;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    CrossLinkerTable table;
    if (!ReadCrossLinkersText(table, text)) {
        if (table.count != 0) std::abort();
        return 0;
    }
    if (table.count < 0 || table.count > kMaxCrossLinkers) std::abort();
    for (int e = 0; e < table.count; ++e) {
        const CrossLinkerEntry& entry = table.entries[e];
        if (ReactiveGroupName(entry.residueA).empty() || ReactiveGroupName(entry.residueB).empty() ||
            LinkerTypeName(entry.linkerType).empty())
            std::abort();
        if (entry.name.empty() || entry.name.size() > kCrossLinkerTextLength) std::abort();
    }

    CrossLinkerTable again;
    if (!ReadCrossLinkersText(again, CrossLinkersText(table)) || again.count != table.count) std::abort();
    for (int e = 0; e < table.count; ++e)
        if (!(again.entries[e] == table.entries[e])) std::abort();
    return 0;
}
