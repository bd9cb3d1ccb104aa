/*
 * Randomised equivalence tests between the engine's scan and the literal reference search. Random
 * databases, serialised as little-endian .DA2 files in a scratch folder, are searched by
 * ScanDigestProteins feeding a DigestRanking and then FillResultTable, with 1, 2 and 8 threads.
 * The same database is also split into random protein ranges whose candidates, merged in shuffled
 * order by MergeDigestRanges, must give the same table, found count and counters. A second test
 * checks that LoadDigestBoundaries writes a .DA2B file beside the database, that DigestRangeOf
 * agrees with a walk through the data, and that the file is rebuilt when it goes stale or is
 * corrupt.
 */
#include "dbsearch/digest_search_scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "tests/test_support.h"
#include "tests/dbsearch/digest_search_reference.h"

namespace korva {
namespace {

// The per-join water subtracted by both the engine's scorer and the reference.
constexpr int32_t kWater = 18015;

struct Protein {
    int32_t mass = 0;
    // Each pair holds the (average, mono) values that are written into the .DA2 record.
    std::vector<std::array<int32_t, 2>> peptides;
};

std::string Da2Bytes(const std::vector<Protein>& proteins) {
    std::string out;
    // Each value is written as four bytes, least significant byte first.
    auto put = [&](int32_t v) {
        for (int k = 0; k < 4; ++k) out += static_cast<char>(static_cast<uint32_t>(v) >> (8 * k));
    };
    for (const Protein& p : proteins) {
        put(static_cast<int32_t>(p.peptides.size()));
        put(p.mass);
        for (const auto& pep : p.peptides) put(pep[0]), put(pep[1]);
    }
    return out;
}

// A random database with what trips a scan: empty proteins, zero-mass peptides, giants past the candidate cap.
std::vector<Protein> RandomProteins(std::mt19937& rng, int count) {
    std::vector<Protein> proteins(static_cast<size_t>(count));
    std::uniform_int_distribution<int32_t> pepMass(300'000, 4'000'000);
    for (Protein& p : proteins) {
        // About 1 % of proteins are empty, about 1 % have 2,000–4,000 peptides (enough to hit the
        // 4,000-slot candidate cap once overlaps are added), and the rest have 1–60.
        const int kind = static_cast<int>(rng() % 100);
        const int n = kind == 0 ? 0 : kind == 1 ? 2000 + static_cast<int>(rng() % 2001) : 1 + static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i) {
            // About one peptide in 200 has zero mass, with zero mono as well. Otherwise the mono
            // value is the average less 1/1600 of it.
            const int32_t avg = rng() % 200 == 0 ? 0 : pepMass(rng);
            p.peptides.push_back({avg, avg == 0 ? 0 : avg - avg / 1600});
        }
        // Protein masses go up to 120,000,000, so the protein range limits drawn below cut some of
        // them out.
        p.mass = static_cast<int32_t>(rng() % 120'000'000);
    }
    return proteins;
}

DigestSearchRecord RandomRecord(std::mt19937& rng, const std::vector<Protein>& proteins) {
    DigestSearchRecord r;
    // Low mass is 0–19 and high mass is 10–109 above it. Both are scaled by a million before they
    // are compared with protein masses.
    r.lowMass = static_cast<int32_t>(rng() % 20);
    r.highMass = r.lowMass + 10 + static_cast<int32_t>(rng() % 100);
    r.minHits = static_cast<int16_t>(rng() % 5);
    r.overlaps = static_cast<int16_t>(rng() % 4);
    r.scoreMode = static_cast<uint8_t>(rng() % 3);
    r.ionType = static_cast<uint8_t>(rng() % 3);
    r.monoMassLimit = std::array<int32_t, 3>{0, 2000, 100000}[rng() % 3];
    r.tolerance.value = std::array<double, 4>{0.0005, 0.002, 0.01, 0.2}[rng() % 4];
    r.tolerance.floor = std::array<double, 4>{0, 0.005, 0.1, 1.0}[rng() % 4];
    r.precisionBonus2 = static_cast<int32_t>(rng() % 7);
    r.precisionBonus4 = static_cast<int32_t>(rng() % 9);
    for (int32_t& w : r.overlapWeights) w = static_cast<int32_t>(rng() % 12);
    const int masses = 1 + static_cast<int>(rng() % kMaxSearchMasses);
    for (int j = 0; j < masses; ++j) {
        MassRow& row = r.rows[static_cast<size_t>(j)];
        // About one mass in 20 is left unticked.
        row.ok = rng() % 20 != 0;
        // Most masses from the database's own peptides (singles and pairs), so that proteins do match.
        const Protein& p = proteins[rng() % proteins.size()];
        // The fallback mass lies in 300–4,300.
        double mass = 300 + static_cast<double>(rng() % 4'000'000) / 1000;
        if (!p.peptides.empty() && rng() % 4 != 0) {
            const size_t i = rng() % p.peptides.size();
            int64_t v = p.peptides[i][rng() % 2];
            // Adding the next peptide and subtracting one water aims the mass at a length-2
            // candidate. A jitter of up to ±0.1 then tests the windows' edges.
            if (i + 1 < p.peptides.size() && rng() % 3 == 0) v += p.peptides[i + 1][0] - kWater;
            mass = static_cast<double>(v) / 1000 + static_cast<double>(static_cast<int>(rng() % 200) - 100) / 1000;
        }
        row.mass = mass;
    }
    return r;
}

struct Database {
    // The folder member keeps the scratch files alive for as long as the Database exists.
    test::ScratchFolder folder;
    std::string base;
    std::string da2;
    std::vector<int32_t> ints;
    explicit Database(const std::vector<Protein>& proteins) {
        base = folder.file("DB");
        const std::string bytes = Da2Bytes(proteins);
        da2 = folder.write("DB.DA2", bytes);
        ints = test::Da2Integers(bytes);
    }
};

// The empty range scans the whole file. Candidates go into the ranking, and then FillResultTable
// builds the table from it.
DigestResultTable FastSearch(const Database& db, const DigestScorer& scorer, int threads, DigestSearchCounters& counters,
                             int64_t& found) {
    DigestRanking ranking;
    DigestScanOptions options;
    options.threads = threads;
    const DigestScanStatus status = ScanDigestProteins(db.da2, scorer, {}, options,
                                                       [&](const DigestCandidate& c) { ranking.push(c); }, counters);
    EXPECT_TRUE(status.ok) << status.error;
    DigestResultTable table;
    std::string error;
    EXPECT_TRUE(FillResultTable(db.da2, scorer, ranking, table, &error)) << error;
    found = ranking.found();
    return table;
}

void ExpectSameTable(const DigestResultTable& a, const DigestResultTable& b, const std::string& what) {
    ASSERT_EQ(a.filled, b.filled) << what;
    // Slots are compared one by one, so a failure names the first slot that differs.
    for (int s = 0; s < kResultSlots; ++s) ASSERT_EQ(a.slots[s], b.slots[s]) << what << " slot " << s + 1;
}

TEST(DigestScan, FastPathEqualsTheLiteralScanForAnyThreadCountAndRangeSplit) {
    // A fixed seed makes every round reproducible.
    std::mt19937 rng(20261213);
    int filledTables = 0;
    int64_t matchedMasses = 0;
    for (int round = 0; round < 24; ++round) {
        const std::vector<Protein> proteins = RandomProteins(rng, 200 + static_cast<int>(rng() % 2500));
        const Database db(proteins);
        DigestSearchRecord record = RandomRecord(rng, proteins);
        // Both searches read the windows that this prepares.
        PrepareMassRows(record);
        const test::ReferenceOutcome expected = test::ReferenceDigestSearch(db.ints, record, kWater);
        const DigestScorer scorer(record, kWater);
        filledTables += expected.table.filled > 0;
        matchedMasses += expected.counters.matches;
        const std::string what = "round " + std::to_string(round);
        for (int threads : {1, 2, 8}) {
            DigestSearchCounters counters;
            int64_t found = 0;
            const DigestResultTable table = FastSearch(db, scorer, threads, counters, found);
            ExpectSameTable(table, expected.table, what + ", threads " + std::to_string(threads));
            EXPECT_EQ(found, expected.found) << what;
            EXPECT_EQ(counters, expected.counters) << what;
        }
        // Random splits into ranges, each scanned apart, merged in a shuffled order.
        const std::optional<DigestBoundaries> bounds = LoadDigestBoundaries(db.base);
        ASSERT_TRUE(bounds);
        ASSERT_EQ(bounds->proteins, static_cast<int64_t>(proteins.size()));
        // Cuts are 1-based protein numbers from 1 to N + 1. After sorting and de-duplicating, each
        // pair of neighbours is a non-empty range of proteins.
        std::vector<int64_t> cuts{1};
        for (int k = 0; k < 4; ++k) cuts.push_back(1 + static_cast<int64_t>(rng() % proteins.size()));
        cuts.push_back(static_cast<int64_t>(proteins.size()) + 1);
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        std::vector<DigestRangeResult> parts;
        for (size_t k = 0; k + 1 < cuts.size(); ++k) {
            std::string error;
            const auto range = DigestRangeOf(db.da2, *bounds, cuts[k], cuts[k + 1] - cuts[k], &error);
            ASSERT_TRUE(range) << error;
            DigestRangeResult part;
            part.firstProtein = cuts[k];
            DigestScanOptions options;
            options.threads = 2;
            ScanDigestProteins(db.da2, scorer, *range, options,
                               [&](const DigestCandidate& c) { part.candidates.push_back(c); }, part.counters);
            parts.push_back(std::move(part));
        }
        // Shuffling checks that the merge result does not depend on the order the parts arrive in.
        std::shuffle(parts.begin(), parts.end(), rng);
        DigestSearchCounters counters;
        const DigestRanking merged = MergeDigestRanges(std::move(parts), counters);
        DigestResultTable table;
        ASSERT_TRUE(FillResultTable(db.da2, scorer, merged, table));
        ExpectSameTable(table, expected.table, what + ", ranges");
        EXPECT_EQ(merged.found(), expected.found);
        EXPECT_EQ(counters, expected.counters);
    }
    // The rounds must exercise the ranking, not compare empty tables.
    EXPECT_GE(filledTables, 18);
    EXPECT_GT(matchedMasses, 10000);
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

TEST(DigestBoundaries, KeptBesideTheFileAndMadeAgainWhenItChanges) {
    std::mt19937 rng(3);
    // Proteins of 0–2 identical peptides keep the file small, while still giving empty records and
    // varied record lengths.
    std::vector<Protein> proteins(10000);
    for (Protein& p : proteins)
        for (int i = static_cast<int>(rng() % 3); i > 0; --i) p.peptides.push_back({1000, 999});
    Database db(proteins);
    const std::optional<DigestBoundaries> built = LoadDigestBoundaries(db.base);
    ASSERT_TRUE(built);
    ASSERT_TRUE(std::filesystem::exists(db.base + ".DA2B"));
    // Positions are kept every 4,096 proteins, so 10,000 proteins give three.
    ASSERT_EQ(built->positions.size(), 3u);
    // Positions of proteins 1, 4097 and 8193, and every range start agrees with a walk from the beginning.
    std::vector<int64_t> starts;
    // Each step skips a record's two header integers and its 2n peptide integers.
    for (size_t k = 0; k < db.ints.size(); k += 2 + 2 * static_cast<size_t>(db.ints[k])) starts.push_back(static_cast<int64_t>(k));
    EXPECT_EQ(built->positions, (std::vector<int64_t>{0, starts[4096], starts[8192]}));
    for (int64_t first : {1, 2, 4096, 4097, 4098, 8193, 10000}) {
        const auto range = DigestRangeOf(db.da2, *built, first, 5);
        ASSERT_TRUE(range) << first;
        EXPECT_EQ(range->position, starts[static_cast<size_t>(first - 1)]);
        // A range is cut short at the last protein. For example, a start of 10,000 gives 1.
        EXPECT_EQ(range->proteins, std::min<int64_t>(5, 10001 - first));
    }
    // A start past the last protein gives no range.
    EXPECT_FALSE(DigestRangeOf(db.da2, *built, 10001, 1));
    EXPECT_EQ(LoadDigestBoundaries(db.base), built);   // read back as written

    // A rebuilt database gets new boundaries, not the stale ones.
    proteins.resize(5000);
    const std::string bytes = Da2Bytes(proteins);
    // Overwriting the .DA2 file must invalidate the stored boundaries.
    db.folder.write("DB.DA2", bytes);
    const std::optional<DigestBoundaries> again = LoadDigestBoundaries(db.base);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->proteins, 5000);
    // 5,000 proteins need only positions for proteins 1 and 4,097.
    EXPECT_EQ(again->positions.size(), 2u);
    // A boundary file that is not one is made again too.
    db.folder.write("DB.DA2B", "KORVADA2B garbage");
    EXPECT_EQ(LoadDigestBoundaries(db.base), again);
}

}  // namespace
}  // namespace korva
