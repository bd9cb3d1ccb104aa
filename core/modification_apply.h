#pragma once
// Putting a modification of the table on a residue of a sequence record: the entry's name, formula and masses
// are copied into a modification slot, the residue's modified bit and the record's content flag are set, so the
// record keeps its masses whatever later happens to the table.
#include <string_view>

#include "core/modification_table.h"
#include "core/sequence_record.h"

namespace korva {

enum class ApplyModificationResult {
    Applied,
    UnknownModification,   // no entry of the table carries the name
    PositionOutOfRange,    // outside 1..length
    WrongResidue,          // the entry does not sit on this residue (or not at this end of the chain)
    NoFreeSlot,            // all 20 modification slots hold other residues
};

// True when the entry may sit on the residue at `position`: a standard letter must be in its mask, any other code
// in its residues text; a first- or last-residue modification only at position 1 or length.
bool ModificationFitsResidue(const ModificationEntry& entry, const SequenceRecord& record, int position);
// The same on residues of any length (position 1 at index 0).
bool ModificationFitsResidue(const ModificationEntry& entry, std::string_view residues, int position);

// The slot a modification fills: name, formula, average and monoisotopic mass as the table holds them, the
// integer mass as the rounded monoisotopic one (as for any formula), pK and charge sign of a charged entry.
GroupSlot ModificationSlot(const ModificationEntry& entry, int position);

// Puts the entry on the residue at `position` whether or not it fits there (the caller chose). A residue that
// already carries a modification gets the new one in its place, so every residue has at most one slot; the used
// slots stay in order of position. Applied, PositionOutOfRange or NoFreeSlot (the record is then unchanged).
ApplyModificationResult ApplyModification(SequenceRecord& record, int position, const ModificationEntry& entry);

// The same for the entry named `name` (ASCII case ignored) that fits the residue; the first of several that do.
// UnknownModification when no entry has the name, WrongResidue when none of those fits.
ApplyModificationResult ApplyModificationByName(SequenceRecord& record, int position, const ModificationTable& table,
                                                std::string_view name);

}  // namespace korva
