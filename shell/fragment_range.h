#pragma once
// A stretch of a sequence made into a sequence of its own ("Create fragment window"), and the range question
// that picks the stretch, which users answer in the numbers they see on screen (numbering offset included).
#include <string>

#include "core/sequence_record.h"

namespace korva {

struct MassTable;

// The position whose displayed number is `number`: the inverse of DisplayNumber. There is no residue 0 when the
// numbering runs through it (..., -1, 1, ...), so 0 stands for 1 there. The result may lie outside 1..length.
int PositionOfNumber(const SequenceRecord& record, int number);

// What the range dialog shows: both spinners run from the displayed number of the active start to that of the
// last residue.
struct FragmentRangeLimits {
    int lowest = 1;
    int highest = 1;
};
FragmentRangeLimits FragmentLimits(const SequenceRecord& record);

// A range the user typed, in displayed numbers, turned into positions: ends swapped when reversed, both ends
// converted the same way and clamped to the active range. `offset` is the new record's numbering offset: the
// first end's number stays its number when `retainOffset` is set, otherwise numbering starts at 1.
struct FragmentRange {
    int first = 0;   // positions, 1..length
    int last = 0;
    int offset = 0;
};
FragmentRange FragmentRangeFromNumbers(const SequenceRecord& record, int firstNumber, int lastNumber,
                                       bool retainOffset);

// The numbering offset under which position 1 is displayed as `number` (DisplayNumber skips 0).
int OffsetForFirstNumber(int number);

// Residues first..last (positions, inside 1..length) as a record of their own, named "Fragment a-b of " +
// the name (cut to 80 characters) with the displayed numbers a and b. The record's terminal groups stay at the
// ends they belong to (elsewhere the table's group 0), modifications inside the range and cross-links with
// both ends inside move with their residues, everything else (marks, highlights, underlines, cleavages) is left
// behind. Chains are assigned anew.
SequenceRecord BuildFragment(const MassTable& table, const SequenceRecord& record, const FragmentRange& range);

}  // namespace korva
