// Arbitrary text as the annotation of a sequence: its kind, its feature table, an inserted feature line, and
// every feature put into a record, which must keep its invariants.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/mass_table.h"
#include "seqio/feature_import.h"
#include "seqio/feature_table.h"
#include "seqio/library_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const korva::MassTable table = korva::defaultMassTable();
    korva::tAnnotList list;
    list.lines = korva::SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    korva::ClassifyAnnotation(list);
    korva::InsertFeatureLine(list, korva::ModifiedResidueFeatureLine(3, "PHOSPHORYLATION"));
    if (list.featureCount < 0 || list.featureCount > korva::kMaxFeatures) __builtin_trap();
    std::vector<int> all;
    for (int k = 1; k <= list.featureCount; ++k) {
        const korva::FeatureRecord& f = list.features[k - 1];
        if (f.description.size() > korva::kFeatureDescriptionLength || f.modificationIndex < 0 ||
            f.modificationIndex > korva::kDictionaryEntries)
            __builtin_trap();
        all.push_back(k);
    }
    static korva::SequenceRecord record;
    korva::InitRecord(record, table.terminals);
    korva::SetResidues(record, std::string(120, 'C'));
    korva::ImportFeatures(record, list, all, table.elements);
    for (int k = 0; k < korva::kMaxCrossLinks; ++k)
        if (record.linkFirst[k] > record.length || record.linkSecond[k] > record.length) __builtin_trap();
    for (int p = 1; p <= record.length; ++p)
        if (((record.attributes[p - 1] & korva::kModifiedBit) != 0) != (korva::FindModification(record, p) != nullptr))
            __builtin_trap();
    return 0;
}
