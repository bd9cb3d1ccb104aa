#include "seqio/feature_import.h"

#include <optional>

#include "seqio/feature_table.h"

namespace korva {

namespace {

std::optional<FeatureImportError> placeModification(SequenceRecord& record, const FeatureRecord& feature,
                                                    const ElementTable& elements) {
    if (feature.modificationIndex < 1 || feature.modificationIndex > kDictionaryEntries)
        return FeatureImportError::NotIdentified;
    if (feature.from < 1 || feature.from > record.length) return FeatureImportError::ResidueError;
    const DictionaryEntry& entry = ModificationDictionary()[static_cast<size_t>(feature.modificationIndex - 1)];
    GroupSlot slot;
    SetGroupFormula(slot, elements, entry.name, entry.formula);
    slot.position = feature.from;
    if (FindModification(record, feature.from)) {
        // The residue already carries a modification: the feature's takes its place.
        for (GroupSlot& used : record.modifications) {
            if (used.position == feature.from) {
                used = slot;
                return std::nullopt;
            }
        }
    }
    if (AddModification(record, slot) == 0) return FeatureImportError::Overflow;
    return std::nullopt;
}

std::optional<FeatureImportError> placeBond(SequenceRecord& record, const FeatureRecord& feature) {
    if (CrossLinkCount(record) >= kMaxCrossLinks) return FeatureImportError::Overflow;
    // A bond to another chain names one residue only; it links nothing within this sequence.
    if (feature.from < 1 || feature.to < 1 || feature.from > record.length || feature.to > record.length ||
        feature.from == feature.to)
        return FeatureImportError::ResidueError;
    if (InCrossLink(record, feature.from) || InCrossLink(record, feature.to)) return FeatureImportError::ResidueError;
    AddCrossLink(record, feature.from, feature.to);
    record.changed = 1;
    return std::nullopt;
}

}  // namespace

std::string FeatureImportErrorCode(FeatureImportError error) {
    switch (error) {
        case FeatureImportError::NotIdentified: return "NI";
        case FeatureImportError::Overflow: return "OF";
        case FeatureImportError::ResidueError: return "RO";
    }
    return "NI";
}

std::vector<FeatureImportFailure> ImportFeatures(SequenceRecord& record, const tAnnotList& list,
                                                 const std::vector<int>& chosen, const ElementTable& elements) {
    std::vector<FeatureImportFailure> failures;
    std::vector<bool> remove(static_cast<size_t>(record.length) + 1, false);
    for (int index : chosen) {
        if (index < 1 || index > list.featureCount) continue;
        const FeatureRecord& feature = list.features[static_cast<size_t>(index - 1)];
        std::optional<FeatureImportError> error;
        switch (feature.keyIndex) {
            case kFeatureModifiedResidue: error = placeModification(record, feature, elements); break;
            case kFeatureDisulfide: error = placeBond(record, feature); break;
            case kFeatureSignal:
            case kFeaturePropeptide:
                if (feature.from < 1 || feature.to < feature.from || feature.to > record.length) {
                    error = FeatureImportError::ResidueError;
                } else {
                    for (int p = feature.from; p <= feature.to; ++p) remove[static_cast<size_t>(p)] = true;
                }
                break;
            default: error = FeatureImportError::NotIdentified;
        }
        if (error) failures.push_back({index, *error});
    }
    int links = CrossLinkCount(record);
    for (int p = record.length; p >= 1; --p) {
        if (!remove[static_cast<size_t>(p)]) continue;
        // A residue may carry a modification and be the end of a link; both go with it.
        while (FindModification(record, p) || InCrossLink(record, p)) {
            const int before = links;
            const bool modified = FindModification(record, p) != nullptr;
            RemoveModificationAt(record, p, links);
            if (!modified && links == before) break;
        }
        DeleteResidue(record, p);
    }
    CompactModifications(record);
    return failures;
}

std::vector<FeatureImportFailure> ImportModificationsAndBonds(SequenceRecord& record, const tAnnotList& list,
                                                              const ElementTable& elements) {
    std::vector<int> chosen;
    for (int k = 1; k <= list.featureCount; ++k) {
        const FeatureRecord& feature = list.features[static_cast<size_t>(k - 1)];
        if (feature.keyIndex == kFeatureDisulfide ||
            (feature.keyIndex == kFeatureModifiedResidue && feature.modificationIndex > 0))
            chosen.push_back(k);
    }
    return ImportFeatures(record, list, chosen, elements);
}

}  // namespace korva
