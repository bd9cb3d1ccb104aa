#pragma once
// Sequences made from text a user hands over whole: a file of bare residue letters, and the FastA entries of
// the clipboard. Both keep only letters the current mass table knows, and both say when a sequence had to be
// cut to fit a record, as every other reader does.
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_record.h"

namespace korva {

// How a reader takes digits in sequence text: as the numbering of sequence lines (every other program's format),
// or as the spare residue codes "1" and "2" where the table has them (a sequence library, korva's own format,
// writes them as such; other digits there are numbering still).
enum class DigitsIn { Numbering, Codes };

// The one rule of what sequence text holds of residues: an ASCII letter (lower case raised) or a byte above 127
// that `table` has as a residue code, and "-" chain breaks. Blanks and control bytes, "*" (a stop codon ends many
// entries) and digits read as numbering are no residues and go without a word. Every other byte is dropped and
// added once to `dropped` (at most 40 of them), for a warning that names the entry.
std::string SequenceResidues(std::string_view text, const MassTable& table, std::string* dropped = nullptr,
                             DigitsIn digits = DigitsIn::Numbering);
// The warning for what SequenceResidues dropped: "O, J dropped: no residue code of the mass table".
std::string DroppedResiduesText(std::string_view dropped);

// The residue codes of `text` in order: every byte above blank that is a residue code of `table`, lower-case
// letters read as their upper-case codes; everything else is skipped.
std::string PlainTextResidues(std::string_view text, const MassTable& table);

// Sets the record's residues; when they were more than a record holds, says kSequenceCutMessage (a warning).
// Returns false then.
bool SetResiduesOrSayCut(SequenceRecord& record, std::string_view residues);

// Residues in groups of `group` separated by one blank ("ACDEFGHIKL MNPQ"), as previews show them.
std::string GroupedResidues(std::string_view residues, size_t group);

struct ClipboardFastaEntry {
    std::string header;     // the header line without its ">"
    std::string residues;   // the entry's letters, upper-cased, that `table` knows as residue codes
    bool cut = false;       // the entry had more residues than a record holds; residues keeps the first ones
};

// The FastA entries of clipboard text, read in one pass: at most kMaxFastaTextEntries; an entry without any
// residue the table knows (a header straight after a header, say) is left out, since there would be nothing
// to open.
std::vector<ClipboardFastaEntry> ClipboardFastaEntries(std::string_view text, const MassTable& table);

}  // namespace korva
