#pragma once
// The twenty standard residues in the one order every residue-indexed table uses: composition counts, pK tables,
// retention coefficients, the exchange table of the settings. A table indexed 0..20 keeps index 0 for every
// residue outside the twenty.
#include <array>
#include <cstdint>
#include <string_view>

namespace korva {

constexpr std::string_view kStandardResidues = "DNTSEQPGAVCMILYFKHWR";
constexpr int kStandardResidueCount = 20;
static_assert(kStandardResidues.size() == kStandardResidueCount);

namespace detail {
constexpr std::array<uint8_t, 256> kStandardResidueIndex = [] {
    std::array<uint8_t, 256> table{};
    for (size_t i = 0; i < kStandardResidues.size(); ++i)
        table[static_cast<uint8_t>(kStandardResidues[i])] = static_cast<uint8_t>(i + 1);
    return table;
}();
}  // namespace detail

// The position 1..20 of `code` in kStandardResidues, 0 for any other character (case-sensitive: a lower-case
// letter is no standard residue).
constexpr int StandardResidueIndex(char code) { return detail::kStandardResidueIndex[static_cast<uint8_t>(code)]; }

}  // namespace korva
