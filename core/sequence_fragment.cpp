#include "core/sequence_fragment.h"

#include <algorithm>
#include <utility>

#include "core/chains.h"

namespace korva {

SequenceRecord SequenceFragment(const SequenceRecord& record, int first, int last, const TerminalGroupTable& terminals) {
    if (first > last) std::swap(first, last);
    first = std::max(first, 1);
    last = std::min(last, record.length);
    SequenceRecord fragment;
    InitRecord(fragment, terminals);
    if (first > last) return fragment;
    fragment.name = "Fragment " + std::to_string(DisplayNumber(record, first)) + "-" +
                    std::to_string(DisplayNumber(record, last)) + " of " + record.name;
    if (fragment.name.size() > kFragmentNameLength) fragment.name.resize(kFragmentNameLength);
    fragment.id = record.id;
    SetResidues(fragment, record.sequence().substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1)));
    const int shift = first - 1;
    for (int p = first; p <= last; ++p)
        fragment.attributes[static_cast<size_t>(p - 1 - shift)] = record.attributes[static_cast<size_t>(p - 1)] & kHighlightBits;
    if (first == 1) fragment.nTerminus = record.nTerminus;
    if (last == record.length) fragment.cTerminus = record.cTerminus;
    for (const GroupSlot& slot : record.modifications) {
        if (slot.position < first || slot.position > last) continue;
        GroupSlot moved = slot;
        moved.position -= shift;
        AddModification(fragment, moved);
    }
    for (size_t k = 0; k < record.linkFirst.size(); ++k) {
        const int a = record.linkFirst[k], b = record.linkSecond[k];
        if (a >= first && a <= last && b >= first && b <= last) AddCrossLink(fragment, a - shift, b - shift);
    }
    fragment.chainLetters = record.chainLetters;
    AssignChains(fragment, false);
    return fragment;
}

}  // namespace korva
