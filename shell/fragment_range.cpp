#include "shell/fragment_range.h"

#include <algorithm>

#include "core/mass_table.h"
#include "core/residue_labels.h"

namespace korva {
namespace {

constexpr size_t kFragmentSourceNameLength = 80;

}  // namespace

int PositionOfNumber(const SequenceRecord& record, int number) {
    const int offset = record.numberingOffset;
    if (offset == 0) return number;
    if (number == 0) number = 1;
    // DisplayNumber subtracts one more where position + offset would be 0 or below.
    return number > 0 ? number - offset : number - offset + 1;
}

int OffsetForFirstNumber(int number) {
    if (number == 0) number = 1;
    return number > 0 ? number - 1 : number;
}

FragmentRangeLimits FragmentLimits(const SequenceRecord& record) {
    if (record.length < 1) return {};
    const int start = std::clamp(record.activeStart, 1, record.length);
    return {DisplayNumber(record, start), DisplayNumber(record, record.length)};
}

FragmentRange FragmentRangeFromNumbers(const SequenceRecord& record, int firstNumber, int lastNumber,
                                       bool retainOffset) {
    if (record.length < 1) return {};
    if (firstNumber > lastNumber) std::swap(firstNumber, lastNumber);
    const int low = std::clamp(record.activeStart, 1, record.length);
    FragmentRange range;
    range.first = std::clamp(PositionOfNumber(record, firstNumber), low, record.length);
    range.last = std::clamp(PositionOfNumber(record, lastNumber), low, record.length);
    range.offset = retainOffset ? OffsetForFirstNumber(DisplayNumber(record, range.first)) : 0;
    return range;
}

SequenceRecord BuildFragment(const MassTable& table, const SequenceRecord& record, const FragmentRange& range) {
    SequenceRecord fragment;
    InitRecord(fragment, table.terminals);
    if (range.first < 1 || range.last > record.length || range.first > range.last) return fragment;
    const int shift = range.first - 1;
    SetResidues(fragment, record.sequence().substr(static_cast<size_t>(shift),
                                                    static_cast<size_t>(range.last - range.first + 1)));
    std::string source = record.name.substr(0, kFragmentSourceNameLength);
    fragment.name = "Fragment " + std::to_string(DisplayNumber(record, range.first)) + "-" +
                    std::to_string(DisplayNumber(record, range.last)) + " of " + source;
    if (fragment.name.size() > kSequenceNameLength) fragment.name.resize(kSequenceNameLength);
    fragment.chainLetters = record.chainLetters;
    fragment.numberingOffset = range.offset;
    if (range.first == 1) fragment.nTerminus = record.nTerminus;
    if (range.last == record.length) fragment.cTerminus = record.cTerminus;
    for (const GroupSlot& slot : record.modifications) {
        if (slot.position < range.first || slot.position > range.last) continue;
        GroupSlot moved = slot;
        moved.position -= shift;
        AddModification(fragment, moved);
    }
    for (int k = 0; k < kMaxCrossLinks; ++k) {
        const int a = record.linkFirst[k], b = record.linkSecond[k];
        if (a == 0) continue;
        if (a < range.first || a > range.last || b < range.first || b > range.last) continue;
        AddCrossLink(fragment, a - shift, b - shift);
    }
    AssignChains(fragment, false);
    return fragment;
}

}  // namespace korva
