/*
 * These tests check MassSearchEngine and the helpers around it by setting each result against an
 * independent recount. The Protein helper builds a DigestSequence and its cleavage sites, then
 * weighs stretches itself and lists every qualifying stretch by brute force; the tests compare the
 * engine's hits with these as sets of HitKey. Other tests pin down the deviation sort, the hit
 * cap, ion-state conversion and the modification copies in run(). They also check that a batched
 * run() agrees with single search() calls, and cover coverage, tryptic notes, linear calibration,
 * disulfide-linked search and keeping the modification file by name.
 */
#include "ms/mass_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <tuple>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "core/settings.h"
#include "digest/cleavage_rules.h"
#include "tests/test_support.h"

namespace korva {
namespace {

using HitKey = std::tuple<int, int, int, int, int>;   // start, end, charge, modification, copies

// Reduces hits to the fields that identify a match, dropping computed mass and deviation, so hit
// order and duplicates do not affect the comparison with the oracle.
std::set<HitKey> Keys(const std::vector<MassHit>& hits) {
    std::set<HitKey> keys;
    for (const MassHit& h : hits) keys.insert({h.start, h.end, h.charge, h.modification, h.copies});
    return keys;
}

// Test protein whose weigh() and oracle() recompute masses without the engine, using the same mass
// table and termini that the engine is given.
struct Protein {
    MassTable table = defaultMassTable();
    std::string residues;
    std::vector<uint8_t> attributes;
    std::vector<MassTriple> modMass;
    DigestSequence sequence;
    std::vector<int32_t> sites;

    // The sequence starts with the table's first terminal entries; a test may change them later,
    // and weigh() then applies the difference only at the real sequence ends.
    explicit Protein(std::string text, std::string_view rule = "") : residues(std::move(text)) {
        sequence.residues = residues;
        sequence.nTerminus = table.terminals.nTerminal[0].mass;
        sequence.cTerminus = table.terminals.cTerminal[0].mass;
        // Sites are filled only when a rule is given, so an empty rule leaves sites empty and
        // every exact fit then needs a sequence end or a separator.
        if (!rule.empty()) CleavageSpecificity(rule, AllResidues(table)).findSites(residues, sites);
    }
    // Builds a fresh engine from the current sequence and sites, so changes made to the fields
    // after construction are seen only by engines built afterwards.
    MassSearchEngine engine() const { return MassSearchEngine(sequence, table, sites); }

    // Every stretch of one chain weighed residue by residue, the sequence's termini on its ends.
    double weigh(MassType type, int start, int end) const {
        // Positions are 1-based and inclusive: the loop reads residues[r − 1], and start 1 with
        // end 0 leaves only the two table termini, with no residue.
        double mass = table.terminals.nTerminal[0].mass[type] + table.terminals.cTerminal[0].mass[type];
        for (int r = start; r <= end; ++r) {
            mass += ResidueMass(table, type, residues[r - 1]);
            if (!attributes.empty() && attributes[r - 1]) mass += modMass[r - 1][type];
        }
        // Only a stretch that touches position 1 or the last position carries the sequence's own
        // termini; the table's first entries are swapped out for them.
        if (start == 1) mass += sequence.nTerminus[type] - table.terminals.nTerminal[0].mass[type];
        if (end == static_cast<int>(residues.size()))
            mass += sequence.cTerminus[type] - table.terminals.cTerminal[0].mass[type];
        return mass;
    }
    // A site r means the chain may be cut after residue r, so the oracle tests s − 1 for a start
    // and e for an end.
    bool isSite(int r) const { return std::find(sites.begin(), sites.end(), r) != sites.end(); }

    // The oracle: every stretch without a separator at every charge, optionally only runs of whole fragments.
    std::set<HitKey> oracle(double neutral, MassType type, const Tolerance& tol, int maxCharge, bool exact,
                            double offset = 0, int mod = -1, int copies = 0) const {
        // Scans every start s and every end e ≥ s; the inner loop stops at the first separator, so
        // no stretch spans two chains.
        std::set<HitKey> keys;
        const int n = static_cast<int>(residues.size());
        for (int z = 1; z <= maxCharge; ++z) {
            // Each charge z has its own target at neutral × z minus offset, so the modified
            // searches use an offset of copies × modification mass.
            const double target = neutral * z - offset;
            // A Da tolerance keeps the same width at every charge, while percent or ppm widths
            // come from the neutral mass and are multiplied by z, as the first test asserts: 1.0
            // at 1000 Da becomes 2.0 at charge 2.
            const double width = tol.unit == Tolerance::Unit::Da ? tol.value : tol.width(neutral) * z;
            for (int s = 1; s <= n; ++s)
                for (int e = s; e <= n && residues[e - 1] != kChainSeparator; ++e) {
                    // A start that falls on a separator ends the inner loop at once, so no stretch
                    // begins on a separator.
                    if (residues[s - 1] == kChainSeparator) break;
                    if (exact) {
                        // In exact mode both ends must lie on a chain boundary, on a sequence end
                        // or on a cleavage site, so only runs of whole fragments pass.
                        const bool startFits = s == 1 || residues[s - 2] == kChainSeparator || isSite(s - 1);
                        const bool endFits = e == n || residues[e] == kChainSeparator || isSite(e);
                        if (!startFits || !endFits) continue;
                    }
                    const double m = weigh(type, s, e);
                    // The window is closed at both ends; hits keep the mod and copies passed in,
                    // which default to −1 and 0 for the plain search.
                    if (m >= target - width && m <= target + width) keys.insert({s, e, z, mod, copies});
                }
        }
        return keys;
    }
};

// Builds a reproducible random sequence from the given generator; with chains set it adds chain
// separators.
std::string RandomSequence(std::mt19937& rng, int length, bool chains) {
    // G, K and R appear twice in this alphabet, so they are drawn more often than the other
    // letters.
    static const std::string letters = "ACDEFGHIKLMNPQRSTVWYGGKKR";
    std::string s;
    std::uniform_int_distribution<size_t> pick(0, letters.size() - 1);
    std::uniform_int_distribution<int> sep(0, 25);
    // A separator is placed about once in 26 draws, never in the first three or last two positions
    // and never right after another separator, so every chain keeps at least one residue.
    for (int i = 0; i < length; ++i)
        s += (chains && i > 2 && i < length - 2 && s.back() != '-' && sep(rng) == 0) ? '-' : letters[pick(rng)];
    return s;
}

TEST(MassSearch, WindowsAt0_1PercentScaleWithTheChargePass) {
    // Glycines and one alanine: G = 57.02, a stretch of n G weighs 57.02 n + 18.01.
    Protein p("GGGGGGGGGGGGGGGGA");
    const MassSearchEngine engine = p.engine();
    // The 10-glycine stretch 1–10 weighs about 57.02 × 10 + 18.01 ≈ 588.2, and every other run of
    // ten glycines weighs the same.
    const double m = p.weigh(kMonoMass, 1, 10);
    const Tolerance tol{Tolerance::Unit::Percent, 0.1};
    // Searches up to charge 2 without exact fits; the oracle is asked the same question with the
    // same tolerance.
    const auto hits = engine.search(m, kMonoMass, tol, 2, false);
    // Charge 1: exactly the 10-residue G stretches; charge 2: 2m lies within 0.2 % of the 20-residue stretches? None
    // are that long without A, and 17 residues fall short, so only charge-1 hits are found.
    EXPECT_EQ(Keys(hits), p.oracle(m, kMonoMass, tol, 2, false));
    // Every hit is a 10-residue stretch (end − start = 9) at charge 1, and its deviation is its
    // computed mass minus the searched mass.
    for (const MassHit& h : hits) {
        EXPECT_EQ(h.charge, 1);
        EXPECT_EQ(h.end - h.start, 9);
        EXPECT_NEAR(h.deviation, h.computed - m, 1e-9);
    }
    // The window at 1000 Da and 0.1 %: 999..1001 at charge 1, 1998..2002 at charge 2.
    EXPECT_NEAR(tol.width(1000.0), 1.0, 1e-12);
    EXPECT_NEAR(tol.width(1000.0) * 2, 2.0, 1e-12);
}

// The sliding window of old added and dropped one residue a step and lost stretches when the window was wider than
// a residue; here every stretch inside a wide window is found.
TEST(MassSearch, ReportsEveryStretchInsideAWideWindow) {
    Protein p("GGGGGGGGGGGGGGGGGGGG");
    const double m = p.weigh(kMonoMass, 1, 8);
    const Tolerance tol{Tolerance::Unit::Da, 120};   // 8 +- 2 glycines
    // With a window this wide the expected hits overlap and nest, so the exact set comparison
    // catches any stretch the engine misses.
    const auto hits = p.engine().search(m, kMonoMass, tol, 1, false);
    EXPECT_EQ(Keys(hits), p.oracle(m, kMonoMass, tol, 1, false));
    // A stretch of L glycines fits 20 − L + 1 places: 15 for L = 6 down to 11 for L = 10. The 120
    // Da window is just over two glycines of 57.02 each, so 5 and 11 residues fall outside it.
    EXPECT_EQ(hits.size(), 15u + 14u + 13u + 12u + 11u);   // every stretch of 6..10 glycines
}

TEST(MassSearch, MatchesABruteForceOracleOnRandomProteins) {
    std::mt19937 rng(7);
    for (int round = 0; round < 60; ++round) {
        // Lengths grow from 20 to 197 residues; odd rounds use the K/R rule and even rounds the
        // D/E rule, so the exact mode sees both kinds of site.
        Protein p(RandomSequence(rng, 20 + round * 3, true), round % 2 ? "/K/R-\\P" : "/D/E-");
        // Modified residues and other termini on some of them.
        if (round % 3 == 0) {
            // Every fifth residue, counting from the first, gets kModifiedBit and a modification
            // mass, and the engine is given the same arrays through sequence.
            p.attributes.assign(p.residues.size(), 0);
            p.modMass.assign(p.residues.size(), MassTriple{});
            for (size_t i = 0; i < p.residues.size(); i += 5) {
                p.attributes[i] = kModifiedBit;
                p.modMass[i] = {0, 80, 79.966, 79.96633};
            }
            p.sequence.attributes = p.attributes;
            p.sequence.modificationMass = p.modMass;
            // Using the second N-terminal entry makes the termini correction in weigh() matter for
            // any stretch that starts at residue 1.
            p.sequence.nTerminus = p.table.terminals.nTerminal[1].mass;
        }
        const MassSearchEngine engine = p.engine();
        // Picks a random stretch, swapping the ends if needed; it may cross a separator, and then
        // the target matches no single stretch exactly but still gives a realistic mass.
        std::uniform_int_distribution<int> any(1, static_cast<int>(p.residues.size()));
        int s = any(rng), e = any(rng);
        if (s > e) std::swap(s, e);
        const MassType type = round % 4 == 1 ? kAverageMass : kMonoMass;
        // Moves the target by up to ±0.1 % of its mass, so at the 0.1 % tolerance the picked
        // stretch may fall just outside the window.
        const double m = p.weigh(type, s, e) * (1 + 0.001 * std::uniform_real_distribution<double>(-1, 1)(rng));
        const double percent = std::vector<double>{0.1, 0.5, 1, 5}[round % 4];
        const Tolerance tol{Tolerance::Unit::Percent, percent};
        for (bool exact : {false, true}) {
            // Every fifth round searches charges 1 to 7, the rest charge 1 only, in both exact and
            // non-exact mode.
            const auto hits = engine.search(m, type, tol, round % 5 == 0 ? 7 : 1, exact);
            const auto expected = p.oracle(m, type, tol, round % 5 == 0 ? 7 : 1, exact);
            // When the oracle finds kMaxHitsPerMass or more matches, the test checks only that the
            // engine stops at the cap and not which hits it kept.
            if (expected.size() < kMaxHitsPerMass)
                EXPECT_EQ(Keys(hits), expected) << p.residues << " round " << round << (exact ? " exact" : " any");
            else
                EXPECT_EQ(hits.size(), static_cast<size_t>(kMaxHitsPerMass));
            for (const MassHit& h : hits) {
                // Each reported computed mass matches the independent weighing to 1e-6, and no hit
                // spans a chain separator, even when the set comparison was skipped.
                EXPECT_NEAR(h.computed, p.weigh(type, h.start, h.end), 1e-6);
                for (int r = h.start; r <= h.end; ++r) EXPECT_NE(p.residues[r - 1], kChainSeparator);
            }
        }
    }
}

TEST(MassSearch, ExactFitsAreRunsOfFragmentsAndMarkFitsFlagTheirEnds) {
    Protein p("AAAKGGGRSSSKLLL", "/K/R-\\P");
    const MassSearchEngine engine = p.engine();
    const double m = p.weigh(kMonoMass, 5, 12);   // GGGRSSSK: two fragments
    const Tolerance tol{Tolerance::Unit::Percent, 0.5};
    const auto exact = engine.search(m, kMonoMass, tol, 1, true);
    // With K and R as cut sites (not before P), sites fall after K4, R8 and K12, so 5–12 runs from
    // one site to the next with R8 inside.
    for (const MassHit& h : exact) EXPECT_TRUE(engine.nTermFits(h.start) && engine.cTermFits(h.end));
    EXPECT_TRUE(Keys(exact).count({5, 12, 1, -1, 0}));
    // R8 lies inside 5–12, so one cleavage is missed.
    EXPECT_EQ(engine.missedCleavages(5, 12), 1);
    const auto all = engine.search(m, kMonoMass, tol, 1, false);
    // The non-exact search also returns stretches that do not start on a site, so it finds
    // strictly more hits.
    EXPECT_GT(all.size(), exact.size());
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const MassHit& h) { return !engine.nTermFits(h.start); }));
}

TEST(MassSearch, NoStretchOrRunCrossesAChainSeparator) {
    Protein p("GGGK-GGGK", "/K-");
    // weigh(1, 0) is the bare termini, so subtracting it leaves one set of termini on the sum of
    // GK (3–4) and GG (6–7), a mass that only a stretch crossing the separator at 5 could match.
    const double m = p.weigh(kMonoMass, 3, 4) + p.weigh(kMonoMass, 6, 7) - p.weigh(kMonoMass, 1, 0);   // "GK"+"GG"
    for (bool exact : {false, true})
        for (const MassHit& h : p.engine().search(m, kMonoMass, {Tolerance::Unit::Percent, 1}, 1, exact))
            EXPECT_TRUE(h.end < 5 || h.start > 5) << h.start << "-" << h.end;
}

TEST(MassSearch, ExchangeSortOrdersByAbsoluteDeviationAndReversesTies) {
    // The aggregate fields are start, end, charge and deviation; absolute deviation 0.1 comes
    // before 0.3, whatever the sign.
    std::vector<MassHit> hits = {{1, 1, 1, -0.3}, {2, 2, 1, 0.1}};
    SortHitsByDeviation(hits);
    EXPECT_EQ(hits[0].start, 2);
    // [2a, 2b, 1] becomes [1, 2b, 2a].
    hits = {{1, 1, 1, 2}, {2, 2, 1, -2}, {3, 3, 1, 1}};
    SortHitsByDeviation(hits);
    EXPECT_EQ(hits[0].start, 3);
    EXPECT_EQ(hits[1].start, 2);
    EXPECT_EQ(hits[2].start, 1);

    // The exchanges as written, against the sort on lists full of equal keys, of every length up to the cap.
    auto exchange = [](std::vector<MassHit> h) {
        // For each r from the back, any earlier element with a strictly larger absolute deviation
        // swaps into r, so position r ends up holding a maximum; equal keys never swap, which is
        // what reverses ties.
        for (size_t r = h.size(); r-- > 1;)
            for (size_t s = 0; s < r; ++s)
                if (std::fabs(h[s].deviation) > std::fabs(h[r].deviation)) std::swap(h[s], h[r]);
        return h;
    };
    std::mt19937 rng(5);
    for (int round = 0; round < 200; ++round) {
        // The first 100 rounds cover every length from 0 to 99, then random lengths up to 300.
        const int n = round < 100 ? round : static_cast<int>(rng() % 301);
        // Between 1 and 12 distinct deviations, spaced 0.25 apart around zero, give many equal
        // absolute values of both signs.
        const int values = 1 + static_cast<int>(rng() % 12);
        std::vector<MassHit> random;
        for (int i = 0; i < n; ++i)
            random.push_back({i + 1, i + 1, 1, (static_cast<int>(rng() % values) - values / 2) * 0.25});
        std::vector<MassHit> sorted = random;
        SortHitsByDeviation(sorted);
        // The whole vector must match the reference element by element, which needs an equality
        // operator on MassHit.
        ASSERT_EQ(sorted, exchange(random)) << "round " << round;
    }
}

TEST(MassSearch, HitsStopAt300PerMass) {
    // 2000 glycines at up to charge 7 give far more matching stretches than the cap allows.
    Protein p(std::string(2000, 'G'));
    const auto hits = p.engine().search(p.weigh(kMonoMass, 1, 10), kMonoMass, {Tolerance::Unit::Percent, 1}, 7, false);
    EXPECT_EQ(hits.size(), static_cast<size_t>(kMaxHitsPerMass));
}

TEST(MassSearch, IonStatesAreConvertedToTheRequestedIon) {
    MassSearchRequest request;
    request.options = kSearchIonPlusH | kSearchMonoisotopic;
    request.switchMass = 2000;
    // The fifth field of each entry is the ion state the search converts from; only the first
    // entry is at 1000 with state 1.
    request.entries = {{1000, 0, 1, 0, 1}, {1000, 0, 1, 0, 0}, {1000, 0, 1, 0, 2}, {1000, 0, 1, 0, -1},
                       {2500, 0, 1, 0, 1}};
    // Converts every entry to the requested +H ion: state 1 stays 1000, 0 adds one hydrogen, 2
    // becomes (1000 − h) × 2 + h, and −1 adds two hydrogens.
    PrepareMassSearchEntries(request);
    const double h = kHydrogenAtomMass;
    EXPECT_DOUBLE_EQ(request.entries[0].mass, 1000);
    EXPECT_DOUBLE_EQ(request.entries[1].mass, 1000 + h);
    EXPECT_DOUBLE_EQ(request.entries[2].mass, (1000 - h) * 2 + h);
    EXPECT_DOUBLE_EQ(request.entries[3].mass, 1000 + h + h);
    EXPECT_EQ(request.entries[0].massType, kPeakMassMono);
    // Entries above switchMass (2000) get the average mass type; the 1000 entries get
    // monoisotopic.
    EXPECT_EQ(request.entries[4].massType, kPeakMassAverage);
}

TEST(MassSearch, ModificationCopiesNeedResiduesToSitOnAndTerminalKindOneTheFirstResidue) {
    Protein p("AAQSTASSKAGSA");
    ModificationTable mods;
    mods.count = 2;
    // Phospho may sit on any S or T, while Pyro is restricted to Q and carries terminalKind 1.
    mods.entries[0] = {.name = "Phospho", .residues = "ST", .active = 1, .averageMass = 79.98, .monoMass = 79.96633,
                       .residueMask = ResidueMaskFromText("ST")};
    mods.entries[1] = {.name = "Pyro", .residues = "Q", .active = 1, .averageMass = -17.03, .monoMass = -17.02655,
                       .residueMask = ResidueMaskFromText("Q"), .terminalKind = 1};
    MassSearchRequest request;
    request.options = kSearchIonMinusH | kSearchMonoisotopic;   // nothing but M below
    request.options = kSearchMonoisotopic;
    request.maxModifications = 2;
    request.tolerance = {Tolerance::Unit::Ppm, 5};
    // STASSK (4–9) holds four S/T residues, so two copies of phospho have room.
    const double twoPhospho = p.weigh(kMonoMass, 4, 9) + 2 * 79.96633;   // STASSK: four sites
    const double pyro = p.weigh(kMonoMass, 3, 6) - 17.02655;             // QSTA
    request.entries = {{twoPhospho, 0, 1, kPeakMassMono, 0}, {pyro, 0, 1, kPeakMassMono, 0}, {5000.123, 0, 1, kPeakMassMono, 0}};
    const MassSearchEngine engine = p.engine();
    // run() returns one result per entry, in entry order, here three.
    const auto results = engine.run(request, &mods);
    ASSERT_EQ(results.size(), 3u);
    const auto keys0 = Keys(results[0].hits);
    // The key reads stretch 4–9, charge 1, modification 0 and two copies.
    EXPECT_TRUE(keys0.count({4, 9, 1, 0, 2}));
    for (const MassHit& h : results[0].hits)
        if (h.modification == 0) {
            int sites = 0;
            for (int r = h.start; r <= h.end; ++r) sites += p.residues[r - 1] == 'S' || p.residues[r - 1] == 'T';
            // No modified hit claims more copies than its stretch has S or T residues.
            EXPECT_GE(sites, h.copies);
        }
    const auto keys1 = Keys(results[1].hits);
    // QSTA (3–6) at modification 1 with one copy; every Pyro hit must start on Q, since
    // terminalKind 1 ties the loss to the first residue.
    EXPECT_TRUE(keys1.count({3, 6, 1, 1, 1}));
    for (const MassHit& h : results[1].hits)
        if (h.modification == 1) { EXPECT_EQ(p.residues[h.start - 1], 'Q'); }
    // 5000.123 Da is heavier than all 13 residues of the protein, so nothing matches it.
    EXPECT_TRUE(results[2].hits.empty());   // listed as not identified
    // A cancelled search returns what was searched before.
    int calls = 0;
    // The callback returns true on its first call and false afterwards, so run() stops after the
    // first entry and returns only that result.
    EXPECT_EQ(engine.run(request, &mods, [&](int, int) { return ++calls < 2; }).size(), 1u);
}

// A run of many windows looks them up in the sorted stretch masses instead of walking for each; it must report
// what the walks report, in their order, up to the cap, on narrow and on wide windows (which fall back to walking).
TEST(MassSearch, RunsOfManyWindowsReportWhatSingleWalksReport) {
    std::mt19937 rng(11);
    // 400 random residues with separators; every 12-residue window starting at 1..300 stays inside
    // the sequence.
    Protein p(RandomSequence(rng, 400, true));
    ModificationTable mods;
    mods.count = 3;
    mods.entries[0] = {.name = "Ox", .residues = "M", .active = 1, .averageMass = 16.0, .monoMass = 15.9949,
                       .residueMask = ResidueMaskFromText("M")};
    mods.entries[1] = {.name = "Phospho", .residues = "STY", .active = 1, .averageMass = 79.98, .monoMass = 79.96633,
                       .residueMask = ResidueMaskFromText("STY")};
    mods.entries[2] = {.name = "Loss", .residues = "Q", .active = 1, .averageMass = -17.03, .monoMass = -17.02655,
                       .residueMask = ResidueMaskFromText("Q"), .terminalKind = 1};
    const MassSearchEngine engine = p.engine();
    // 30 ppm is a narrow window, 2 % is wide and 0.5 Da lies in between; the same protein and
    // modification table serve all three.
    for (const Tolerance tol : {Tolerance{Tolerance::Unit::Ppm, 30}, Tolerance{Tolerance::Unit::Percent, 2},
                                Tolerance{Tolerance::Unit::Da, 0.5}}) {
        MassSearchRequest request;
        request.options = kSearchMonoisotopic | kSearchMultiCharged;
        request.maxModifications = 4;
        request.tolerance = tol;
        std::uniform_real_distribution<double> mass(400, 3000);
        for (int k = 0; k < 60; ++k) {
            // Half of them weigh a stretch exactly, so the narrow windows find something.
            const int s = 1 + static_cast<int>(rng() % 300);
            // Only even entries whose 12 residues hold no separator weigh a real stretch; the rest
            // are random masses from 400 to 3000. Every seventh entry is marked as an average mass
            // while its value is still monoisotopic.
            const bool real = k % 2 == 0 && p.residues.substr(s - 1, 12).find('-') == std::string::npos;
            request.entries.push_back({real ? p.weigh(kMonoMass, s, s + 11) : mass(rng), 0, 1,
                                       k % 7 == 0 ? kPeakMassAverage : kPeakMassMono, 0});
        }
        const auto results = engine.run(request, &mods);
        ASSERT_EQ(results.size(), request.entries.size());
        size_t hits = 0;
        for (const MassSearchResult& result : results) {
            const MassType type = request.entries[result.entry].massType == kPeakMassAverage ? kAverageMass : kMonoMass;
            // The reference for each entry is a plain non-exact search over kMaxSearchCharge
            // charges at the neutral mass the result reports.
            const std::vector<MassHit> expectedPlain = engine.search(result.neutral, type, tol, kMaxSearchCharge, false);
            std::vector<MassHit> expected = expectedPlain;
            for (int e = 0; e < mods.count; ++e)
                for (int d = 1; d <= 4; ++d) {
                    const ModificationEntry& mod = mods.entries[e];
                    // Then one search for each modification and each copy count from 1 to 4, with
                    // offset copies × mass in the entry's mass type; the order of these loops
                    // gives the order run() is expected to follow.
                    for (MassHit& hit : engine.search(result.neutral, type, tol, kMaxSearchCharge, false,
                                                      d * (type == kMonoMass ? mod.monoMass : mod.averageMass))) {
                        hit.modification = e;
                        hit.copies = d;
                        expected.push_back(hit);
                    }
                }
            // run() keeps only the modified hits with room for their copies; compare the plain hits whole and the
            // modified ones as a subset in order.
            std::vector<MassHit> plain, modified;
            for (const MassHit& h : result.hits) (h.modification < 0 ? plain : modified).push_back(h);
            EXPECT_EQ(plain, expectedPlain) << ToleranceText(tol) << " entry " << result.entry;
            // Modified hits must appear, in order, as a subsequence of the reference that follows
            // the plain block.
            size_t at = plain.size();
            for (const MassHit& h : modified) {
                while (at < expected.size() && !(expected[at] == h)) ++at;
                EXPECT_LT(at, expected.size()) << ToleranceText(tol) << " entry " << result.entry;
            }
            hits += result.hits.size();
        }
        // At least 30 hits over the 60 entries shows the real masses were found at each tolerance.
        EXPECT_GT(hits, 30u) << ToleranceText(tol);
    }
}

TEST(MassSearch, CoverageNotesAndCalibration) {
    const std::vector<MassHit> hits = {{1, 4}, {3, 6}};
    // The separator is not counted in the length: 11 characters give 10 residues. Hits 1–4 and 3–6
    // overlap and cover residues 1..6 once each.
    const Coverage c = HitCoverage("ABCDEFGH-IJ", hits);
    EXPECT_EQ(c.covered, 6);
    EXPECT_EQ(c.length, 10);
    EXPECT_EQ(c.percent(), 60);

    const Tolerance tol{Tolerance::Unit::Ppm, 20};
    const std::vector<double> measured = {1000.0, 1015.9949, 982.9735};
    // QAMKLR begins with Q and holds M, and 1015.9949 (1000 + 15.9949) and 982.9735 (1000 −
    // 17.0265) are both measured; the K before L counts as a missed cleavage.
    EXPECT_EQ(TrypticNotes("QAMKLR", 1000.0, measured, tol),
              (std::vector<std::string>{"metOx present", "pQ present", "Missed cleavage"}));
    // At 1200 no value 15.9949 higher is measured, so oxidation is noted missing; the K here is
    // followed by P and gives no missed-cleavage note.
    EXPECT_EQ(TrypticNotes("AMKPR", 1200.0, measured, tol), (std::vector<std::string>{"metOx missing"}));

    // A known linear error: ppm = 0.01 x mass - 5, recovered from the points and taken out again.
    std::vector<std::pair<double, double>> points;
    for (double x : {800.0, 1200.0, 1900.0, 2600.0}) points.push_back({x, 0.01 * x - 5});
    CalibrationFit fit;
    // The fit treats each pair as (mass, ppm error); four exact points on the line give back the
    // slope and intercept.
    ASSERT_TRUE(FitLinearCalibration(points, fit));
    EXPECT_NEAR(fit.slope, 0.01, 1e-12);
    EXPECT_NEAR(fit.intercept, -5, 1e-9);
    // At 1000 Da the fitted error is 0.01 × 1000 − 5 = 5 ppm, and the calibrated value is 1000 +
    // 1000 × 5 / 1e6 = 1000.005.
    EXPECT_DOUBLE_EQ(ApplyCalibration(1000, fit), 1000 + 1000 * 5 / 1e6);
    const std::vector<std::pair<double, double>> single = {{1000, 3}, {1000, 5}};
    // Two points at the same mass give no slope, so the fit reports failure.
    EXPECT_FALSE(FitLinearCalibration(single, fit));
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

TEST(MassSearch, DisulfideLinkedPairsNeverOverlapAndABondInsideOnePeptideIsFound) {
    MassTable table = defaultMassTable();
    const std::string residues = "GKCAGR-AACKR";
    DigestSequence seq;
    seq.residues = residues;
    seq.nTerminus = table.terminals.nTerminal[0].mass;
    seq.cTerminus = table.terminals.cTerminal[0].mass;
    // No cleavage sites are given; the linked search depends only on the bond positions and
    // stretch masses.
    const MassSearchEngine engine(seq, table, {});
    const std::vector<std::pair<int, int>> bonds = {{3, 10}};
    // The bond joins C3 in GKCAGR and C10 in AACKR; KCA (2–4) and ACK (9–11) each hold one of the
    // bonded cysteines.
    const double pair = engine.stretchMass(kMonoMass, 2, 4) + engine.stretchMass(kMonoMass, 9, 11);   // KCA + ACK
    // At 1 ppm the KCA/ACK pair must be found, and every hit reported must lie within that window.
    const auto hits = SearchDisulfideLinked(engine, bonds, pair, kMonoMass, {Tolerance::Unit::Ppm, 1});
    ASSERT_FALSE(hits.empty());
    EXPECT_TRUE(std::any_of(hits.begin(), hits.end(), [](const LinkedHit& h) {
        return h.first == std::pair<int32_t, int32_t>{2, 4} && h.second == std::pair<int32_t, int32_t>{9, 11};
    }));
    for (const LinkedHit& h : hits) EXPECT_LT(std::fabs(h.ppm), 1.0);

    // Two cysteines of one chain: the stretch holding both is one peptide, and no pair of overlapping stretches.
    const std::string one = "GGCAAACGG";
    seq.residues = one;
    // Same table and termini, new residues and a new engine; here both bonded cysteines, 3 and 7,
    // lie in one chain.
    const MassSearchEngine inside(seq, table, {});
    const std::vector<std::pair<int, int>> bond = {{3, 7}};
    const double whole = inside.stretchMass(kMonoMass, 2, 8);
    const auto found = SearchDisulfideLinked(inside, bond, whole, kMonoMass, {Tolerance::Unit::Ppm, 1});
    // GCAAACG, and GGCAAAC and CAAACGG of the same composition.
    std::set<std::pair<int32_t, int32_t>> single;
    for (const LinkedHit& h : found) {
        // A second stretch of {0, 0} marks a hit where one peptide holds both cysteines.
        EXPECT_EQ(h.second, (std::pair<int32_t, int32_t>{0, 0}));
        single.insert(h.first);
    }
    // GGCAAAC, GCAAACG and CAAACGG have the same residues, and each contains both cysteines, so
    // all three single stretches are reported.
    EXPECT_EQ(single, (std::set<std::pair<int32_t, int32_t>>{{1, 7}, {2, 8}, {3, 9}}));
    // CAA (3–5) and AAC (5–7) share residue 5; every pair reported must have its first stretch end
    // before its second begins.
    for (const LinkedHit& h : SearchDisulfideLinked(inside, bond, inside.stretchMass(kMonoMass, 3, 5) +
                                                        inside.stretchMass(kMonoMass, 5, 7), kMonoMass, {Tolerance::Unit::Ppm, 1}))
        EXPECT_TRUE(h.second.first == 0 || h.first.second < h.second.first);
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

// The modification file is kept by name: a file added to the folder later never switches the search to another.
// Settings that only hold the old place in the list are read once by it.
TEST(MassSearch, ModificationFileIsKeptByName) {
    test::ScratchFolder folder;
    folder.write("COMMON.MOD", "");
    folder.write("GLYCANS.MOD", "");
    Settings settings;
    settings.folders.systemFolder = folder.path();
    // The index counts files in the folder's order from 1; here COMMON.MOD is 1 and GLYCANS.MOD is
    // 2.
    settings.massSearch.modificationFileIndex = 2;   // GLYCANS.MOD, by place
    MassSearchRequest request = MassSearchRequestFromSettings(settings);
    EXPECT_EQ(request.modificationFile, "GLYCANS.MOD");
    StoreMassSearchRequest(request, settings);
    EXPECT_EQ(settings.massSearch.modificationFileName, "GLYCANS.MOD");
    // ARTEFACTS.MOD comes before the other two in the folder's order, which pushes GLYCANS.MOD to
    // 3; once the name is stored, reading the settings still gives GLYCANS.MOD.
    folder.write("ARTEFACTS.MOD", "");   // now first in the list: GLYCANS.MOD moves to place 3
    EXPECT_EQ(MassSearchRequestFromSettings(settings).modificationFile, "GLYCANS.MOD");
    StoreMassSearchRequest(request, settings);
    // Storing writes both the name and the file's current place in the list.
    EXPECT_EQ(settings.massSearch.modificationFileIndex, 3);
    request.modificationFile.clear();
    StoreMassSearchRequest(request, settings);
    // An empty file name stores index 0, and reading it back gives no file.
    EXPECT_EQ(settings.massSearch.modificationFileIndex, 0);
    EXPECT_TRUE(MassSearchRequestFromSettings(settings).modificationFile.empty());
}

}  // namespace
}  // namespace korva
