#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "core/mass_table.h"
#include "core/modification_table.h"
#include "ms/mass_difference_table.h"
#include "ms/residue_differences.h"
#include "ms/sequence_tags.h"
#include "tests/test_support.h"

namespace korva {
namespace {

const MassTable& table() {
    static const MassTable t = defaultMassTable();
    return t;
}

double mono(char code) { return table().entryFor(code).mass[kMonoMass]; }

// --- Difference table ------------------------------------------------------------------------------------------

ModificationTable sugars() {
    ModificationTable t;
    EXPECT_TRUE(LoadModificationFile(t, table().elements, test::dataFolder() + "SUGARS.MOD"));
    return t;
}

TEST(DifferenceTable, SortsItsCopyAndMarksEachKind) {
    const ModificationTable sugarTable = sugars();
    ModificationTable mods;
    mods.count = 1;
    mods.entries[0] = {.name = "Phospho", .active = 1, .averageMass = 79.97, .monoMass = 79.966331, .residueMask = 1};
    // Out of order, as a mass search hands its list over, with a value too small to be a peak.
    const std::vector<double> masses = {1000 + mono('A') + 162.052824, 1000, 5, 1000 + mono('A'),
                                        1000 + mono('A') + 79.966331};
    DifferenceOptions options{.precision = 0.01, .aminoAcids = true, .sugars = true, .modifications = true,
                              .single = mono('A') + 162.052824};
    const DifferenceTable t(masses, MakeDifferenceReferences(table(), kMonoMass, &sugarTable, &mods), options);
    ASSERT_EQ(t.size(), 4);
    EXPECT_TRUE(std::is_sorted(t.masses().begin(), t.masses().end()));
    EXPECT_EQ(t.marks(1, 0), kMarkAminoAcid);      // A
    EXPECT_EQ(t.marks(2, 1), kMarkModification);   // phosphate
    EXPECT_EQ(t.marks(3, 1), kMarkSugar);          // Hex
    EXPECT_EQ(t.marks(3, 0), kMarkSingle);         // the difference asked for
    EXPECT_EQ(t.marks(3, 2), 0);
    EXPECT_EQ(t.residueText(1, 0), "A ");
    EXPECT_EQ(t.cellText(1, 0, true), "A ");
    EXPECT_EQ(t.cellText(1, 0, false), "   71.04");
    EXPECT_EQ(t.hint(3, 1), "Hex");
    EXPECT_EQ(t.hint(1, 0), "Alanine");

    // Buttons up: no marks, though the hints stay.
    options.aminoAcids = options.sugars = options.modifications = false;
    options.single = 0.4;   // at or below 0.5 no request
    const DifferenceTable off(masses, MakeDifferenceReferences(table(), kMonoMass, &sugarTable, &mods), options);
    for (int i = 1; i < off.size(); ++i)
        for (int j = 0; j < i; ++j) EXPECT_EQ(off.marks(i, j), 0);
    EXPECT_EQ(off.hint(2, 1), "Phospho");
}

TEST(DifferenceTable, EdgesOfTheList) {
    const DifferenceReferences refs = MakeDifferenceReferences(table(), kMonoMass, nullptr, nullptr);
    // One mass: a column header and no cells.
    const double one[] = {1000};
    EXPECT_EQ(DifferenceTable(one, refs, {}).size(), 1);
    EXPECT_TRUE(DifferenceTable(one, refs, {}).links().empty());
    // The unknown residue (110.06) is no amino acid of the table; Leu and Ile both are.
    const double gap[] = {1000, 1000 + table().entryFor('X').mass[kMonoMass], 1000 + 110.06 + mono('L')};
    const DifferenceTable t(gap, refs, {.precision = 0.02});
    EXPECT_EQ(t.marks(1, 0), 0);
    EXPECT_EQ(t.residueText(2, 1), "I L ");
    // The precision never falls below 0.01.
    EXPECT_DOUBLE_EQ(DifferenceTable(gap, refs, {.precision = 0}).options().precision, kMinDifferencePrecision);
}

TEST(DifferenceTable, LinksFollowALadder) {
    // A ladder 500 -G-> -S-> -A-> and a peak no residue away from any.
    const double g = mono('G'), a = mono('A'), s = mono('S');
    const double masses[] = {500, 500 + g, 500 + g + s, 500 + g + s + a, 800};
    const DifferenceTable t(masses, MakeDifferenceReferences(table(), kMonoMass, nullptr, nullptr), {.precision = 0.02});
    EXPECT_EQ(t.nextLink(1, 0), 2);    // G then S: the cell (2, 1) continues (1, 0)
    EXPECT_EQ(t.nextLink(2, 1), 3);    // then A
    EXPECT_EQ(t.nextLink(3, 2), -1);   // the ladder's end
    EXPECT_EQ(t.nextLink(2, 0), -1);   // G + S is no residue cell
    std::vector<std::tuple<int, int, int>> links;
    for (const auto& l : t.links()) links.emplace_back(l.row, l.column, l.nextRow);
    EXPECT_EQ(links, (std::vector<std::tuple<int, int, int>>{{1, 0, 2}, {2, 1, 3}}));
}

TEST(DifferenceTable, SettingsWordsAndTheSugarFile) {
    EXPECT_EQ(DecodeDifferenceTableMode(500).precision, 0.5);
    EXPECT_EQ(DecodeDifferenceTableMode(500).type, kAverageMass);
    EXPECT_EQ(DecodeDifferenceTableMode(20 | (1 << 15)).type, kMonoMass);
    EXPECT_EQ(DecodeDifferenceTableMode(0).precision, kDefaultDifferencePrecision);
    EXPECT_EQ(EncodeDifferenceTableMode({0.25, kMonoMass}), 250 | (1 << 15));
    const TagWindowMode tag = DecodeTagWindowMode(EncodeTagWindowMode({0.05, kAverageMass, true, true}));
    EXPECT_EQ(tag.precision, 0.05);
    EXPECT_EQ(tag.type, kAverageMass);
    EXPECT_TRUE(tag.compact && tag.sync);
    EXPECT_EQ(DecodeTagWindowMode(100).type, kMonoMass);
    EXPECT_EQ(DecodeTagWindowMode(5000).precision, kDefaultTagPrecision);   // 5 Da is no tag precision

    // The shipped file is found whatever the case of its name; without it there are no sugars.
    const auto shipped = LoadSugarTable(test::dataFolder());
    ASSERT_TRUE(shipped.has_value());
    EXPECT_EQ(shipped->count, 7);
    test::ScratchFolder empty;
    EXPECT_FALSE(LoadSugarTable(empty.path()).has_value());
}

// --- Sequence tags -----------------------------------------------------------------------------------------------

std::vector<std::string> texts(const TagAnalysis& a) {
    std::vector<std::string> out;
    for (const SequenceTag& tag : a.tags) out.push_back(TagText(tag, table()));
    return out;
}

TEST(SequenceTags, YOneAnchorLeucineAndCafSteps) {
    const double kea[] = {276.16, 147.11, 347.19};   // any order
    const TagAnalysis a = FindSequenceTags(kea, table(), {});
    ASSERT_EQ(a.tags.size(), 1u);
    EXPECT_EQ(TagText(a.tags[0], table()), "KEA");
    EXPECT_EQ(TagText(a.tags[0], table(), true), "AEK");
    EXPECT_EQ(a.tags[0].y1, table().lookup['K']);

    const double leucine[] = {500, 613.08};
    EXPECT_EQ(texts(FindSequenceTags(leucine, table(), {})), std::vector<std::string>{"L"});

    const double gp[] = {500, 500 + mono('G') + mono('P')};
    EXPECT_TRUE(FindSequenceTags(gp, table(), {}).tags.empty());
    const TagAnalysis caf = FindSequenceTags(gp, table(), {.caf = true});
    ASSERT_EQ(caf.tags.size(), 1u);
    const std::string text = TagText(caf.tags[0], table());
    EXPECT_TRUE(text == "PG" || text == "GP") << text;   // both letters of the step, for a query and for sync
    EXPECT_GE(caf.tags[0].elements[1].code, kFollowedByG);
    // With CAF, the y1 ion of lysine carries its guanidination.
    const double homoArg[] = {147.11 + 42.02, 147.11 + 42.02 + mono('E')};
    EXPECT_EQ(texts(FindSequenceTags(homoArg, table(), {.caf = true})), std::vector<std::string>{"KE"});
    EXPECT_EQ(texts(FindSequenceTags(homoArg, table(), {})), std::vector<std::string>{"E"});
}

TEST(SequenceTags, BranchesDepthFirstAndCaps) {
    const double g = mono('G'), a = mono('A');
    const double branched[] = {300, 300 + g, 300 + g + g, 300 + g + a};
    EXPECT_EQ(texts(FindSequenceTags(branched, table(), {.precision = 0.005})),
              (std::vector<std::string>{"GG", "GA", "N", "Q"}));

    // Equal steps of G (and G + G = N) branch at every peak: far more than 100 chains.
    std::vector<double> grid;
    for (int k = 0; k < 30; ++k) grid.push_back(400 + k * g);
    const TagAnalysis many = FindSequenceTags(grid, table(), {.precision = 0.005});
    EXPECT_TRUE(many.exceeded);
    EXPECT_EQ(many.tags.size(), static_cast<size_t>(kMaxSequenceTags));
    EXPECT_EQ(TagReportHeader(many), "Maximum number of sequence tags exceeded");

    // A ladder of 120 leucines: a tag ends at 100 elements and the rest start one of their own.
    std::vector<double> ladder;
    for (int k = 0; k < 120; ++k) ladder.push_back(1000 + k * mono('L'));
    const TagAnalysis long_ = FindSequenceTags(ladder, table(), {.precision = 0.005});
    ASSERT_EQ(long_.tags.size(), 2u);
    EXPECT_EQ(long_.tags[0].elements.size(), static_cast<size_t>(kMaxTagElements));
    EXPECT_EQ(long_.tags[1].elements.size(), 20u);
    EXPECT_EQ(TagSyncPattern(long_.tags[0], table()), std::string(kMaxSyncLetters, 'L'));
}

TEST(SequenceTags, ReportForms) {
    const double kea[] = {147.11, 276.16, 347.19};
    const TagAnalysis a = FindSequenceTags(kea, table(), {});
    const auto full = TagReport(a, table(), {});
    ASSERT_EQ(full.size(), 10u);
    EXPECT_EQ(full[0], "1 extracted sequence tags at a precision of 0.100 Da");
    EXPECT_EQ(full[1], " 1     Lys     Glu     Ala  ");
    EXPECT_EQ(full[2], "  147.11  276.16  347.19");
    EXPECT_EQ(full[3], "      0.007  -0.007");
    EXPECT_EQ(full[5], "Leu and Ile are isobaric. Only Leu reported.");
    EXPECT_EQ(TagReportLines(a.tags[0], 0, table(), {.massDeltas = true})[2], "    129.050  71.030");
    const auto compact = TagReportLines(a.tags[0], 0, table(), {.form = TagReportForm::Compact});
    EXPECT_EQ(compact, (std::vector<std::string>{"Sequence [1]  K E A ", "Mass range        147.11 -   347.19 Da.",
                                                 "Av. precision          0.007 Da."}));
}

// Every maximal chain of residue steps from a peak no step reaches: what the tags must be, found by brute force.
std::multiset<std::vector<double>> chainOracle(const std::vector<double>& peaks, const TagResidues& residues) {
    const size_t n = peaks.size();
    std::vector<std::vector<size_t>> next(n);
    std::vector<bool> reached(n);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (residues.step(peaks[j] - peaks[i]).code) {
                next[i].push_back(j);
                reached[j] = true;
            }
    std::multiset<std::vector<double>> chains;
    std::function<void(std::vector<double>&, size_t)> walk = [&](std::vector<double>& path, size_t at) {
        if (next[at].empty()) {
            if (path.size() > 1) chains.insert(path);
            return;
        }
        for (size_t k : next[at]) {
            path.push_back(peaks[k]);
            walk(path, k);
            path.pop_back();
        }
    };
    for (size_t i = 0; i < n; ++i)
        if (!reached[i]) {
            std::vector<double> path{peaks[i]};
            walk(path, i);
        }
    return chains;
}

TEST(SequenceTags, EveryChainOfRandomPeaksOnce) {
    std::mt19937 random(42);
    const std::string residues = "ACDEFGHKLMNPQRSTVWY";
    int compared = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<double> peaks;
        double m = 150 + std::uniform_real_distribution<>(0, 300)(random);
        for (int k = 0, len = 3 + static_cast<int>(random() % 6); k < len; ++k) {
            peaks.push_back(m);
            m += mono(residues[random() % residues.size()]) + std::uniform_real_distribution<>(-0.05, 0.05)(random);
        }
        for (int k = 0, noise = static_cast<int>(random() % 8); k < noise; ++k)
            peaks.push_back(std::uniform_real_distribution<>(150, m)(random));
        std::sort(peaks.begin(), peaks.end());
        const TagOptions options{.precision = std::uniform_real_distribution<>(0.02, 0.4)(random),
                                 .caf = random() % 2 == 0};
        const TagAnalysis a = FindSequenceTags(peaks, table(), options);
        if (a.exceeded) continue;
        std::multiset<std::vector<double>> found;
        for (const SequenceTag& tag : a.tags) {
            std::vector<double> path;
            for (const TagElement& e : tag.elements) path.push_back(e.mass);
            found.insert(path);
        }
        ASSERT_EQ(found, chainOracle(peaks, TagResidues(table(), options))) << "round " << round;
        ++compared;
    }
    EXPECT_GT(compared, 300);
}

// --- Residue exchanges and compositions ------------------------------------------------------------------------

TEST(ResidueExchanges, ClosestFirstAndOnlyRealDifferences) {
    const auto found = FindResidueExchanges(table(), kMonoMass, 14.0);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(ExchangeText(table(), found[0]), "Gly -> Ala");
    EXPECT_NEAR(found[0].difference, 14.01565, 1e-4);
    EXPECT_LE(found.size(), static_cast<size_t>(kMaxExchanges));
    for (const ResidueExchange& e : found) EXPECT_LE(std::fabs(e.difference - 14.0), kExchangeWindow);
    EXPECT_TRUE(FindResidueExchanges(table(), kMonoMass, 0.05).empty());
    // Glu - Asp, Gln - Asn and Thr - Ser are CH2 as well: the pair to the first entry goes first.
    EXPECT_EQ(ExchangeText(table(), found[1]), "Asp -> Glu");
    const auto inverted = FindResidueExchanges(table(), kMonoMass, -14.0);
    EXPECT_NEAR(inverted[0].difference, -14.01565, 1e-4);
    const std::string matrix = ResidueMatrixText(table(), kAverageMass);
    EXPECT_EQ(matrix.substr(0, 18), "        Ala    Cys");
    EXPECT_EQ(std::count(matrix.begin(), matrix.end(), '\n'), 21);
}

TEST(CompositionFit, FieldEstimateAndInputErrors) {
    EXPECT_EQ(NormalizeCompositionResidues("gaXxiLg1"), "GAL");
    EXPECT_EQ(NormalizeCompositionResidues("GAI"), "GAI");
    // Multisets of 2..10 out of 19: C(29, 10) - 1 - 19; the old product overflowed 32 bits and counted orders.
    EXPECT_EQ(CompositionCount({.maxResidues = 10}), 20029990);
    EXPECT_EQ(CompositionCount({.known = "KK", .maxResidues = 4}), 190);   // only pairs are left to choose
    EXPECT_FALSE(FitComposition({.mass = 99}, table()).ok);
    EXPECT_FALSE(FitComposition({.precision = 0.005, .mass = 500}, table()).ok);
}

TEST(CompositionFit, KnownResiduesFragmentAndCancel) {
    // GGAK as a peptide: water on top of the residues.
    const double ggak = 2 * mono('G') + mono('A') + mono('K');
    const double water = table().entries[0].mass[kMonoMass];
    CompositionFitRequest request{.residues = "GA", .known = "K", .maxResidues = 4, .precision = 0.01,
                               .mass = ggak + water};
    CompositionFit fit = FitComposition(request, table());
    ASSERT_TRUE(fit.ok);
    ASSERT_EQ(fit.hits.size(), 1u);
    EXPECT_EQ(fit.hits[0].residues, "GGAK");
    EXPECT_EQ(fit.counterText(), "1 hits");
    request.fragment = true;   // no water to take off: nothing fits
    EXPECT_TRUE(FitComposition(request, table()).hits.empty());
    request.mass = ggak;
    EXPECT_EQ(FitComposition(request, table()).hits.size(), 1u);

    int calls = 0;
    const CompositionFit cancelled = FitComposition({.maxResidues = 10, .precision = 0.01, .mass = 1200}, table(),
                                                    [&](int64_t, int64_t) { return ++calls < 3; });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(calls, 3);
}

TEST(CompositionFit, SameHitsAsEveryMultisetSummed) {
    std::mt19937 random(7);
    const std::string all(kDefaultCompositionResidues);
    for (int round = 0; round < 150; ++round) {
        std::string residues = all;
        std::shuffle(residues.begin(), residues.end(), random);
        residues.resize(3 + random() % 17);
        std::string known;
        for (int k = 0, nk = static_cast<int>(random() % 3); k < nk; ++k) known += all[random() % all.size()];
        const CompositionFitRequest request{
            .residues = residues, .known = known, .maxResidues = 2 + static_cast<int>(random() % 5),
            .type = random() % 2 ? kMonoMass : kAverageMass, .fragment = random() % 2 == 0,
            .precision = std::uniform_real_distribution<>(0.01, 1.5)(random),
            .mass = std::uniform_real_distribution<>(150, 900)(random)};
        const CompositionFit fast = FitComposition(request, table());
        const CompositionFit plain = FitCompositionPlainly(request, table());
        ASSERT_EQ(fast.found, plain.found) << round;
        ASSERT_EQ(fast.hits.size(), plain.hits.size()) << round;
        for (size_t k = 0; k < fast.hits.size(); ++k) {
            EXPECT_EQ(fast.hits[k].residues, plain.hits[k].residues) << round;
            EXPECT_EQ(fast.hits[k].difference, plain.hits[k].difference) << round;
        }
    }
}

TEST(CompositionFit, PastTwoHundredTheClosestStay) {
    const CompositionFitRequest request{.maxResidues = 3, .precision = 40, .mass = 350};
    const CompositionFit fit = FitComposition(request, table());
    ASSERT_GT(fit.found, kMaxFitHits);
    EXPECT_EQ(fit.counterText(), "Overload! >200 hits");
    ASSERT_EQ(fit.hits.size(), static_cast<size_t>(kMaxFitHits));
    // Every distance of every pair and triple, summed here: the kept ones are the 200 smallest.
    const std::string r(kDefaultCompositionResidues);
    const int64_t target = std::llround(350 * 1000.0) - table().entries[0].milliMass[kMonoMass];
    std::vector<int64_t> distances;
    auto milli = [&](char c) { return static_cast<int64_t>(table().entryFor(c).milliMass[kMonoMass]); };
    for (size_t i = 0; i < r.size(); ++i)
        for (size_t j = i; j < r.size(); ++j) {
            if (const int64_t d = std::llabs(target - milli(r[i]) - milli(r[j])); d < 40000) distances.push_back(d);
            for (size_t k = j; k < r.size(); ++k)
                if (const int64_t d = std::llabs(target - milli(r[i]) - milli(r[j]) - milli(r[k])); d < 40000)
                    distances.push_back(d);
        }
    std::sort(distances.begin(), distances.end());
    EXPECT_EQ(static_cast<int64_t>(distances.size()), fit.found);
    for (size_t k = 0; k < fit.hits.size(); ++k)
        EXPECT_EQ(std::llround(std::fabs(fit.hits[k].difference) * 1000), distances[k]) << k;
    const auto copy = CompositionCopyText(request, fit);
    EXPECT_EQ(copy[0], "Search mass: 350.000");
    EXPECT_EQ(copy[2], "Overload! >200 hits");
    EXPECT_EQ(copy.size(), 203u);
}

}  // namespace
}  // namespace korva
