#pragma once
// What a sequence window does with its record, without the window: the information line and the residue
// block it shows, and where a save goes (in place into the library record it came from, or to a file the user
// names, appending to a library or replacing another file after asking).
#include <cstdint>
#include <string>

#include "core/annotation_list.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "seqio/library_file.h"

namespace korva {

// "Length: 129   Protein mass (Av): 14313.00 Da   N-/C-terminus: H / OH", with " [2 chains]" after the length
// of a record of several chains; the mass type follows the display word's monoisotopic bit.
std::string SequenceSummaryText(const MassTable& table, const SequenceRecord& record, uint16_t displayFlags);

// Residues in groups of ten, sixty to a line, each line led by the number of its first residue in a field of
// six; lines end in LF. Empty for an empty record.
std::string ResidueBlockText(const SequenceRecord& record);

// The sequence's name as a window shows it: leading blanks and ">" of a FastA header dropped.
std::string ShownSequenceName(std::string name);

// Whether the record can be saved where it came from: a library record with a number. New sequences, clipboard
// imports and entries of FastA, Swiss-Prot/EMBL or plain files have none, because library text written over
// them would spoil the user's file.
bool HasLibraryPlace(const SequenceOrigin& origin);

// Writes the record back into its library record. Returns the file's new size, or -1 when it has no place or
// the write failed; after a failed write the user has been told that Save as follows ("Cannot save to previous
// position").
int64_t SaveInPlace(const SequenceOrigin& origin, const SequenceRecord& record, const tAnnotList& annotations,
                    bool withHighlights, const MassTable& table);

struct SaveAsResult {
    bool ok = false;
    std::string path;          // the file written (".SEQ" added to a name without extension)
    std::string name;          // the name the record was stored under
    int recordNumber = 0;
    int64_t fileSize = -1;
};

// Saves the record to `chosenPath`: appended to a library (a name already there gets " ver.N"); written over a
// FastA, Swiss-Prot/EMBL, plain or binary file only when the user confirms the question naming its format
// (otherwise "Sequence not saved!!" and nothing written); a new or empty file is simply written.
SaveAsResult SaveSequenceAs(const std::string& chosenPath, const SequenceRecord& record, const tAnnotList& annotations,
                            const MassTable& table);

}  // namespace korva
