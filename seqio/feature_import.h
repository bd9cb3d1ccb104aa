#pragma once
// Puts features of an entry's feature table into its sequence record: modified residues the dictionary knows
// become modification slots, disulfide bonds cross-links, and signal peptides and propeptides are cut off.
#include <string>
#include <vector>

#include "core/annotation_list.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"

namespace korva {

enum class FeatureImportError {
    NotIdentified,   // "NI": a key or modification the import cannot place
    Overflow,        // "OF": no free modification slot or cross-link left
    ResidueError,    // "RO": a position outside the sequence, or a cysteine already linked
};

// "NI", "OF" or "RO".
std::string FeatureImportErrorCode(FeatureImportError error);

struct FeatureImportFailure {
    int feature = 0;   // 1-based index into the list's features
    FeatureImportError error = FeatureImportError::NotIdentified;
};

// Imports the features `chosen` (1-based indexes into list.features), in that order: MOD_RES with a dictionary
// entry goes into a modification slot at its first position (name and formula of the entry, masses from
// `elements`); DISULFID becomes the next cross-link; SIGNAL and PROPEP mark their residues, which are removed
// (with any modification or cross-link on them) after all features are placed, from the last to the first, so
// later positions move down. Modification slots end in position order. Returns the features that failed.
std::vector<FeatureImportFailure> ImportFeatures(SequenceRecord& record, const tAnnotList& list,
                                                 const std::vector<int>& chosen, const ElementTable& elements);

// Every MOD_RES and DISULFID feature of the list: what a reader puts into a record it reads, so that the
// modified residues and disulfide bonds of an entry come with it. Nothing is removed.
std::vector<FeatureImportFailure> ImportModificationsAndBonds(SequenceRecord& record, const tAnnotList& list,
                                                              const ElementTable& elements);

}  // namespace korva
