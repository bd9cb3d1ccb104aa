#pragma once
// How a peptide window's peptides reach a window it opens. As with the parent sequence (core/pending_sequence.h),
// the peptide window names its list, and the peptide it has selected, only while the new window is created; the
// new window copies what it needs. Windows of libraries that may not link the peptide window read them here.
#include <vector>

#include "digest/peptide_list.h"

namespace korva {

// The peptides of the window that is creating a child; null at any other time.
const std::vector<PeptideRecord>* ParentPeptides();
// The peptide selected there; null when none is (or at any other time).
const PeptideRecord* ParentSelectedPeptide();

// Names the list and the selected peptide for the lifetime of the object; the previous ones come back after it.
class ScopedParentPeptides {
public:
    ScopedParentPeptides(const std::vector<PeptideRecord>* peptides, const PeptideRecord* selected);
    ~ScopedParentPeptides();
    ScopedParentPeptides(const ScopedParentPeptides&) = delete;
    ScopedParentPeptides& operator=(const ScopedParentPeptides&) = delete;

private:
    const std::vector<PeptideRecord>* previousPeptides_;
    const PeptideRecord* previousSelected_;
};

}  // namespace korva
