#include "shell/composition_editor.h"

#include <algorithm>

#include "platform/number_format.h"

namespace korva {

CompositionEditor::CompositionEditor(const ElementTable& elements) : elements_(elements) {
    for (int slot = 1; slot <= kElementSlots; ++slot)
        if (!elements.symbol[slot].empty()) slots_.push_back(slot);
}

std::string CompositionEditor::label(int slot) const { return elements_.name[slot] + " " + elements_.symbol[slot]; }

void CompositionEditor::preset(std::string_view formula) {
    const ElementCounts counts = ParseFormula(elements_, formula);
    counts_ = {};
    for (int slot : slots_) setCount(slot, counts[slot]);
}

void CompositionEditor::setCount(int slot, int count) {
    if (slot < 1 || slot > kElementSlots) return;
    counts_[slot] = std::clamp(count, -kMaxCompositionCount, kMaxCompositionCount);
}

std::string CompositionEditor::text() const {
    std::string added, removed;
    for (int slot : slots_) {
        const int n = counts_[slot];
        if (n > 0) added += elements_.symbol[slot] + std::to_string(n);
        if (n < 0) removed += elements_.symbol[slot] + std::to_string(-n);
    }
    if (removed.empty()) return added;
    if (added.empty()) return "-" + removed;
    return "-" + removed + "+" + added;
}

std::string CompositionEditor::massText() const {
    const MassTriple mass = masses();
    return formatFixed(mass[kAverageMass], 4, 9) + " /" + formatFixed(mass[kMonoMass], 4, 9);
}

}  // namespace korva
