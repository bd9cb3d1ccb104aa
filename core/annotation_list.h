#pragma once
// The free-text annotation lines of a sequence, kept apart from the SequenceRecord, and the feature table
// read from a Swiss-Prot/EMBL entry's "FT" lines.
#include <array>
#include <string>
#include <vector>

namespace korva {

constexpr int kMaxFeatures = 50;
constexpr size_t kFeatureKeyLength = 8;
constexpr size_t kFeatureDescriptionLength = 80;

enum AnnotationKind : int {
    kAnnotationEmpty = -1,
    kAnnotationFreeText = 0,
    kAnnotationSwissProt = 1,   // one of the first five lines begins "ID   "
    kAnnotationGenBank = 2,     // one of the first five lines begins "LOCUS  "
};

struct FeatureRecord {
    std::string key;           // columns 6..13 of the "FT" line, at most 8 characters
    int keyIndex = -1;         // 1..14 in the feature key list, -1 for other keys
    int from = 0;              // residue positions
    int to = 0;
    std::string description;   // at most 80 characters
    int modificationIndex = 0; // 1..14 into the modification dictionary, 0 when none
};

// Invariant: featureCount <= kMaxFeatures and features[0..featureCount-1] are the features in entry order.
struct tAnnotList {
    std::vector<std::string> lines;
    int kind = kAnnotationEmpty;
    int featureCount = 0;
    std::array<FeatureRecord, kMaxFeatures> features{};

    // Only the features in use hold anything: rebuilding all 50 would be most of the cost of reading a large
    // FastA file, which clears the list once per entry.
    void clear() {
        lines.clear();
        kind = kAnnotationEmpty;
        for (int i = 0; i < featureCount; ++i) features[static_cast<size_t>(i)] = FeatureRecord{};
        featureCount = 0;
    }
    bool empty() const { return lines.empty(); }
};

}  // namespace korva
