#pragma once
// A stretch of a sequence as a sequence of its own: what "Create fragment window" and a peptide window's "as new
// protein" open in a new sequence window.
#include "core/sequence_record.h"

namespace korva {

constexpr size_t kFragmentNameLength = 80;

// Residues first..last (clamped to 1..length, swapped when reversed) of `record` with their highlight
// attributes, named "Fragment F-L of " + name with the shown numbers F and L and cut to 80 characters. The
// fragment keeps the sequence's N-terminal group only when it starts at residue 1 and its C-terminal group only
// when it ends at the last residue; the other ends get group 0 of `terminals` (free). Modifications inside
// the range and cross-links with both ends inside move along, shifted to the new start; the numbering starts at 1.
SequenceRecord SequenceFragment(const SequenceRecord& record, int first, int last, const TerminalGroupTable& terminals);

}  // namespace korva
