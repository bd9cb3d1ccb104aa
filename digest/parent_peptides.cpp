/*
 * Two file-scope pointers hold the peptide list and the selected peptide that a creating window
 * names. ScopedParentPeptides sets them, and its destructor restores the previous pair, so nested
 * scopes unwind in reverse order.
 */
#include "digest/parent_peptides.h"

namespace korva {

namespace {

const std::vector<PeptideRecord>* parentPeptides = nullptr;
const PeptideRecord* parentSelected = nullptr;

}  // namespace

const std::vector<PeptideRecord>* ParentPeptides() { return parentPeptides; }

const PeptideRecord* ParentSelectedPeptide() { return parentSelected; }

ScopedParentPeptides::ScopedParentPeptides(const std::vector<PeptideRecord>* peptides, const PeptideRecord* selected)
    : previousPeptides_(parentPeptides), previousSelected_(parentSelected) {
    parentPeptides = peptides;
    parentSelected = selected;
}

ScopedParentPeptides::~ScopedParentPeptides() {
    parentPeptides = previousPeptides_;
    parentSelected = previousSelected_;
}

}  // namespace korva
