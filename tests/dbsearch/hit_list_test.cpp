#include "dbsearch/hit_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace korva {
namespace {

TEST(HitList, AndOrMergeOnce) {
    struct Case {
        HitList first, second;
        HitCombination how;
        HitList expected;
    };
    const Case cases[] = {
        {{0, 40, 999999999}, {40, 999999999, 2000000000}, HitCombination::And, {40, 999999999}},
        // Common offsets are listed once.
        {{0, 40, 80}, {40, 120}, HitCombination::Or, {0, 40, 80, 120}},
        {{}, {5}, HitCombination::And, {}},
        {{}, {5}, HitCombination::Or, {5}},
        // Several ascending runs with repeats, as an older index lists a key: put in order first.
        {{80, 120, 0, 80}, {120, 0}, HitCombination::And, {0, 120}},
        {{80, 120, 0, 80}, {}, HitCombination::Or, {0, 80, 120}},
    };
    for (const Case& c : cases) EXPECT_EQ(CombineHits(c.first, c.second, c.how), c.expected);
}

TEST(HitList, MatchesSetAlgebraOverRandomLists) {
    std::mt19937 random(3);
    for (int round = 0; round < 200; ++round) {
        HitList a, b;
        for (int i = static_cast<int>(random() % 300); i > 0; --i) a.push_back(random() % 500);
        for (int i = static_cast<int>(random() % 300); i > 0; --i) b.push_back(random() % 500);
        const std::set<int64_t> sa(a.begin(), a.end()), sb(b.begin(), b.end());
        HitList both, either;
        std::set_intersection(sa.begin(), sa.end(), sb.begin(), sb.end(), std::back_inserter(both));
        std::set_union(sa.begin(), sa.end(), sb.begin(), sb.end(), std::back_inserter(either));
        EXPECT_EQ(CombineHits(a, b, HitCombination::And), both);
        EXPECT_EQ(CombineHits(a, b, HitCombination::Or), either);
        EXPECT_EQ(CountHits(CombineHits(a, b, HitCombination::Or)), static_cast<int64_t>(either.size()));
    }
}

}  // namespace
}  // namespace korva
