#include "core/ui/window_factory.h"

namespace korva {

int SequenceWindowSlot(WindowKind kind) {
    switch (kind) {
        case WindowKind::Peptides: return 1;
        case WindowKind::MassSearch: return 4;
        case WindowKind::Annotation: return 5;
        case WindowKind::ChargeVersusPh: return 7;
        case WindowKind::Fragments: return 8;
        case WindowKind::Ladder: return 9;
        case WindowKind::CompositionSearch: return 10;
        case WindowKind::Hydrophobicity: return 11;
        case WindowKind::SecondaryStructure: return 12;
        case WindowKind::PrimerMultiplicity: return 13;
        case WindowKind::UserGraph: return 15;
        case WindowKind::CleavageAnalysis: return 17;
        case WindowKind::BlastResults: return 18;
        case WindowKind::HelicalWheel: return 19;
        case WindowKind::AntigenicSites: return 20;
        default: return 0;
    }
}

WindowFactory& WindowFactory::instance() {
    static WindowFactory factory;
    return factory;
}

void WindowFactory::add(WindowKind kind, Maker make) {
    if (make)
        makers_[kind] = std::move(make);
    else
        makers_.erase(kind);
}

void WindowFactory::remove(WindowKind kind) { makers_.erase(kind); }

bool WindowFactory::has(WindowKind kind) const { return makers_.count(kind) != 0; }

qt::ChildWindow* WindowFactory::make(WindowKind kind, tBaseSeq* opener) const {
    const auto found = makers_.find(kind);
    if (found == makers_.end()) return nullptr;
    // A copy: a maker may register further kinds while it runs.
    const Maker make = found->second;
    return make(opener);
}

}  // namespace korva
