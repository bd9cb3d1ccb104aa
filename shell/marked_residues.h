#pragma once
// The marked residues of a sequence window ("Marked residues"): a short list of positions, framed on screen,
// that the user clicks on and off.
#include "core/sequence_record.h"

namespace korva {

// Marks `position` when it is not marked, unmarks it when it is; the list stays in ascending order. False, and
// nothing changed, for a position outside the sequence or a mark beyond the kMaxMarks the record holds.
bool ToggleMark(SequenceRecord& record, int position);
// Empties the list. False when it was empty already.
bool ClearMarks(SequenceRecord& record);

}  // namespace korva
