#pragma once
// What the elemental composition editor (TedComposDlg) does: a signed count per element of the element table,
// turned into a formula text ("C2H2O1", "-H2+O1", "-H2") and its masses.
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"

namespace korva {

// Counters hold what a formula can say: counts are read to three digits.
constexpr int kMaxCompositionCount = 999;

class CompositionEditor {
public:
    explicit CompositionEditor(const ElementTable& elements);

    // Every element slot of the table that is in use, in slot order: one counter each.
    const std::vector<int>& elementSlots() const { return slots_; }
    // "Carbon C": the counter's label.
    std::string label(int slot) const;

    // Takes the counts of a formula (every element of the table, not only the first few).
    void preset(std::string_view formula);
    int count(int slot) const { return counts_[slot]; }
    // Held within -999..999.
    void setCount(int slot, int count);
    // "Cle&ar".
    void clear() { counts_ = {}; }

    // Added elements alone, "-removed+added", or "-removed"; empty when every count is 0.
    std::string text() const;
    std::string caption() const { return "Elemental composition " + text(); }
    // [2] average and [3] monoisotopic mass of the counts.
    MassTriple masses() const { return CountsMasses(elements_, counts_); }
    // "Mass average/monoiso." as "%9.4f /%9.4f".
    std::string massText() const;

private:
    const ElementTable& elements_;
    std::vector<int> slots_;
    ElementCounts counts_{};
};

}  // namespace korva
