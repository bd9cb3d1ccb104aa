// Reads arbitrary bytes as a highlight profile: refused, or a table of short patterns of residue codes and "?"
// that writes back to a profile reading as the same table.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/mass_table.h"
#include "shell/highlight_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const korva::MassTable table = korva::defaultMassTable();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto patterns = korva::ParseHighlightProfile(table, text);
    if (!patterns) return 0;
    for (const auto& colour : *patterns)
        for (const std::string& pattern : colour) {
            if (pattern.size() > korva::kMaxPatternLength) __builtin_trap();
            for (char c : pattern)
                if (c != korva::kPatternWildcard && !table.isResidueCode(c)) __builtin_trap();
        }
    const auto again = korva::ParseHighlightProfile(table, korva::HighlightProfileText(*patterns));
    if (!again || *again != *patterns) __builtin_trap();
    return 0;
}
