#pragma once
// The entries a database search found: byte offsets of their ">" in the database, ascending, each once.
// Hit k (counted from 1) is element k - 1. No end mark is kept among the offsets: any number may be a real
// offset in a large database.
#include <cstdint>
#include <vector>

namespace korva {

using HitList = std::vector<int64_t>;

enum class HitCombination { And, Or };

// The merge of two hit lists, position by position: "and" keeps the offsets in both, "or" every offset of
// either once. Inputs that are not ascending once each (lists of an index written by an older indexer) are put
// in order first, so the result is always ascending once each.
HitList CombineHits(HitList first, HitList second, HitCombination how);

// Sorts the offsets and drops repeats.
void NormalizeHits(HitList& hits);

inline int64_t CountHits(const HitList& hits) { return static_cast<int64_t>(hits.size()); }

}  // namespace korva
