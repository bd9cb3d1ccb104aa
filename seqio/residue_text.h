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
