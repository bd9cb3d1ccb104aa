/*
 * Keeps the marks as an ascending array: the first markCount slots of record.marks hold positions,
 * so a binary search finds one and a toggle either closes its gap or opens one.
 */
#include "shell/marked_residues.h"

#include <algorithm>

namespace korva {

bool ToggleMark(SequenceRecord& record, int position) {
    if (position < 1 || position > record.length) return false;
    const int count = std::clamp<int>(record.markCount, 0, kMaxMarks);
    int16_t* begin = record.marks.data();
    int16_t* end = begin + count;
    int16_t* at = std::lower_bound(begin, end, static_cast<int16_t>(position));
    if (at != end && *at == position) {
        std::copy(at + 1, end, at);
        record.marks[static_cast<size_t>(count - 1)] = 0;
        record.markCount = static_cast<int16_t>(count - 1);
        return true;
    }
    // A full list refuses a new mark, yet a marked position can still be removed.
    if (count >= kMaxMarks) return false;
    std::copy_backward(at, end, end + 1);
    *at = static_cast<int16_t>(position);
    record.markCount = static_cast<int16_t>(count + 1);
    return true;
}

bool ClearMarks(SequenceRecord& record) {
    if (record.markCount == 0) return false;
    record.marks = {};
    record.markCount = 0;
    return true;
}

}  // namespace korva
