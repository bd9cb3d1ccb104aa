#include "dbsearch/hit_list.h"

#include <algorithm>
#include <iterator>

namespace korva {

void NormalizeHits(HitList& hits) {
    if (std::adjacent_find(hits.begin(), hits.end(), std::greater_equal<>()) == hits.end()) return;
    std::sort(hits.begin(), hits.end());
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
}

HitList CombineHits(HitList first, HitList second, HitCombination how) {
    NormalizeHits(first);
    NormalizeHits(second);
    HitList result;
    if (how == HitCombination::And) {
        result.reserve(std::min(first.size(), second.size()));
        std::set_intersection(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(result));
    } else {
        result.reserve(first.size() + second.size());
        std::set_union(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(result));
    }
    return result;
}

}  // namespace korva
