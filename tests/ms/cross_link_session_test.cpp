// Cross-linked peptides: Cys combinations (disjoint peptides, limits before the cap), reactive counts, linked
// copies, entries and their texts against a brute-force enumeration, and the mass comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/chains.h"
#include "core/cross_linker_table.h"
#include "core/formula.h"
#include "core/mass_table.h"
#include "core/sequence_mass.h"
#include "core/sequence_record.h"
#include "digest/digest_request.h"
#include "ms/cross_link_session.h"

namespace korva {
namespace {

const MassTable& table() {
    static const MassTable t = defaultMassTable();
    return t;
}

DigestEnvironment environment() {
    DigestEnvironment e;
    e.table = &table();
    return e;
}

std::unique_ptr<SequenceRecord> recordOf(std::string_view residues) {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table().terminals);
    SetResidues(*record, residues);
    AssignChains(*record, false);
    return record;
}

constexpr std::string_view kTrypsin = "/K/R-\\P";

CysPeptide cys(int start, int end, double average, int n = 1) { return {start, end, average, average - 0.5, n}; }

TEST(CysCrossLinks, CombinesOnlyDisjointPeptidesWithinLimitsAndEvenRule) {
    // 1-5 and its extension 1-9 overlap: never summed.
    const std::vector<CysPeptide> peptides = {cys(1, 5, 500), cys(6, 9, 400, 2), cys(1, 9, 900, 3), cys(10, 14, 300)};
    CysPrediction all = PredictCysCrossLinks(peptides, {.maxPeptides = 4});
    std::vector<std::string> labels;
    for (const auto& row : all.rows) labels.push_back(CysLabel(row));
    EXPECT_EQ(labels, (std::vector<std::string>{"#4", "#2", "#1", "#2#4", "#1#4", "#1#2", "#3", "#1#2#4", "#3#4"}));
    EXPECT_DOUBLE_EQ(all.rows.back().average, 1200);
    EXPECT_DOUBLE_EQ(all.rows.back().mono, 1199);
    EXPECT_EQ(all.rows.back().cys, 4);

    const CysPrediction even = PredictCysCrossLinks(peptides, {.maxPeptides = 4, .evenOnly = true});
    for (const auto& row : even.rows) EXPECT_EQ(row.cys % 2, 0) << CysLabel(row);
    EXPECT_EQ(even.rows.size(), 4u);   // #2, #1#4, #1#2#4, #3#4

    // Limits are strict; an upper limit below 100 (or below the lower one) means none.
    const struct { double low, high; size_t rows; } limits[] = {{400, 900, 3}, {0, 50, 9}, {1000, 500, 2}, {300, 0, 8}};
    for (const auto& l : limits)
        EXPECT_EQ(PredictCysCrossLinks(peptides, {.maxPeptides = 4, .low = l.low, .high = l.high}).rows.size(), l.rows)
            << l.low << "-" << l.high;
    EXPECT_TRUE(PredictCysCrossLinks({}, {}).rows.empty());
    EXPECT_EQ(CysEntriesText(0), "0 entries");
}

TEST(CysCrossLinks, CapsAfterSortingAndTellsWhatWasLeftOut) {
    std::vector<CysPeptide> many;
    for (int i = 0; i < 60; ++i) many.push_back(cys(10 * i + 1, 10 * i + 5, 2000 - 10 * i));
    int found = 0;
    PeptideList list;   // CollectCysPeptides keeps 50
    EXPECT_EQ(CollectCysPeptides("", list, &found).size(), 0u);
    const CysPrediction p = PredictCysCrossLinks(many, {.maxPeptides = 3});
    ASSERT_TRUE(p.overflow());
    EXPECT_EQ(p.peptides.size(), 50u);
    const int64_t total = 50 + 50 * 49 / 2 + 50 * 49 * 48 / 6;
    EXPECT_EQ(p.notShown, total - kMaxCysCombinations);
    // The lightest rows are the singles of the last peptides, whatever the enumeration order.
    EXPECT_DOUBLE_EQ(p.rows.front().average, 2000 - 490);
    EXPECT_TRUE(std::is_sorted(p.rows.begin(), p.rows.end(),
                               [](const auto& a, const auto& b) { return a.average < b.average; }));
    EXPECT_NE(CysOverflowText(p).find("Table overflow!"), std::string::npos);
}

TEST(XLinkCounts, FiveGroupsWithTerminiRuleAndModifiedResidues) {
    //                       1234567890123
    const std::string_view s = "DKCEYNQKDEGCK";
    std::vector<uint8_t> attr(s.size(), 0);
    attr[1] = kModifiedBit;    // K2
    attr[12] = kModifiedBit;   // K13, the last one, already off with trypsin
    const struct { int group; std::string_view rule; int start, end; bool noMod; int count; } cases[] = {
        {kAmine, kTrypsin, 1, 13, false, 3 + 1 - 1},   // three K, the N-terminal amine, the last K cut
        {kAmine, "/D", 1, 13, false, 4},
        {kAmine, kTrypsin, 3, 8, false, 0},             // K8 ends it
        {kAmine, kTrypsin, 1, 13, true, 2},             // K2 modified; K13 not taken twice
        {kAmine, "/D", 1, 13, true, 2},                 // without the rule the modified last K counts off
        {kCarboxylicAcid, "-/D", 1, 13, false, 4 + 1 - 1},   // D1 E4 D9 E10, C-terminus, a leading D off
        {kCarboxylicAcid, kTrypsin, 1, 13, false, 5},
        {kCarboxylicAcid, "-/D", 9, 12, false, 1},      // D9 off, E10 counts, not the C-terminal peptide
        {kSulfhydryl, kTrypsin, 1, 13, false, 2},
        {kTyrosineGroup, kTrypsin, 1, 13, false, 1},
        {kAmide, kTrypsin, 1, 13, false, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReactiveCount(s, attr, c.start, c.end, c.group, c.rule, c.noMod), c.count)
            << ReactiveGroupName(c.group) << " " << c.rule << " " << c.start << "-" << c.end << " " << c.noMod;
}

XLinkRequest dss() {
    XLinkRequest r;
    r.enzymeName = "Trypsin";
    r.specificity = std::string(kTrypsin);
    r.reagent = "DSS";
    r.groupA = r.groupB = kAmine;
    r.linked = FormulaMasses(table().elements, "C8H10O2");
    r.deadEnd = FormulaMasses(table().elements, "C8H12O3");
    r.upperLimit = 4000;
    r.missed = 2;
    return r;
}

TEST(XLinkExperimentTest, LinkedCopiesTextsAndBothDoublyChargedForms) {
    auto record = recordOf("ACKWCRPEKCGR");
    record->linkFirst[0] = 2;
    record->linkSecond[0] = 10;
    XLinkRequest request = dss();
    request.missed = 0;
    XLinkSide side = BuildXLinkPeptides(*record, request, environment());
    // ACK, WCRPEK, CGR and the copy of ACK carrying CGR.
    ASSERT_EQ(side.peptides.size(), 4u);
    EXPECT_EQ(side.peptides[3].start, 1);
    EXPECT_EQ(side.peptides[3].partner, 2);
    XLinkExperiment x(side, side, true, request);
    XLinkView view{.type = kMonoMass, .mhPlus = true, .mh2 = true, .show = kShowPeptide};
    x.build(view);
    const double p = table().elements.protonMass;
    const double copy = PeptideMass(table(), *record, 1, 3, kMonoMass) + PeptideMass(table(), *record, 10, 12, kMonoMass);
    const auto it = std::find_if(x.entries().begin(), x.entries().end(), [](const XLinkEntry& e) { return e.a == 3; });
    ASSERT_NE(it, x.entries().end());
    EXPECT_NEAR(it->mass, copy + p, 1e-9);
    EXPECT_NEAR(x.doublyCharged(it->mass), (copy + 2 * p) / 2, 1e-9);
    char expected[80];
    std::snprintf(expected, sizeof expected, "%8.3f%9.3f    1-  3            Peptide +  10- 12(A)", copy + p,
                  (copy + 2 * p) / 2);
    EXPECT_EQ(x.entryText(*it), expected);
    view.mhPlus = false;
    x.build(view);
    EXPECT_NEAR(x.doublyCharged(copy), (copy + 2 * p) / 2, 1e-9);
    EXPECT_EQ(x.header(), " Mass(Da)    MH2+    A seq.   B seq.   Type          ");
    EXPECT_EQ(x.hitHeader(), " Mass(Da)    MH2+    A seq.   B seq.   Typ Deviation  ppm   Mass");
}

TEST(XLinkExperimentTest, ZeroLengthReagentHasNoFreeLinkerAndHitsListEveryMass) {
    auto a = recordOf("GKAKR");
    auto b = recordOf("LEK");
    XLinkRequest request = dss();
    request.linked = FormulaMasses(table().elements, "H-2O-1");
    request.deadEnd = {};
    request.missed = 0;
    XLinkExperiment x(BuildXLinkPeptides(*a, request, environment()), BuildXLinkPeptides(*b, request, environment()),
                      false, request);
    EXPECT_FALSE(x.freeLinkerPossible());
    x.build({.type = kMonoMass, .mhPlus = true});
    for (const XLinkEntry& e : x.entries())
        EXPECT_TRUE(e.kind == kXLinkPeptide || e.kind == kXLinkPair) << x.entryText(e);
    // GK (N-terminal amine; its K is cut) with LEK; AK has no amine left once its K is cut.
    EXPECT_EQ(x.entries().size(), 5u);
    EXPECT_EQ(x.entries().back().kind, kXLinkPair);
    const double m = x.entries().back().mass;
    const std::vector<double> measured = {m + m * 5e-6, m - m * 2e-6, m + m * 50e-6};
    const auto hits = x.match(measured, 10);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].measured, 0);
    EXPECT_EQ(hits[1].measured, 1);
    EXPECT_NEAR(hits[0].ppm, -5, 1e-3);
    const std::string line = x.hitText(hits[1], measured);
    char tail[40];
    std::snprintf(tail, sizeof tail, "%7.3f %4d %9.3f", m * 2e-6, 2, measured[1]);
    EXPECT_EQ(line.substr(45), tail);
}

// ---- brute force ----

struct Oracle {
    const SequenceRecord& ra;
    const SequenceRecord& rb;
    std::vector<std::pair<int, int>> pa, pb;   // ranges as the digest made them
    XLinkRequest request;
    bool same;

    int count(const SequenceRecord& r, int s, int e, int group) const {
        const std::string_view q = r.sequence();
        const auto has = [&](char c) { return request.specificity.find(c) != std::string::npos; };
        int n = 0, off = 0;
        std::string letters;
        if (group == kCarboxylicAcid) {
            letters = "DE";
            n += e == r.length;
            if (q[s - 1] == 'D' && (has('D') || has('E')) && request.specificity == "-/D") off = s;
        } else if (group == kAmine) {
            letters = "K";
            n += s == 1;
            if (has('K') && q[e - 1] == 'K') off = e;
        } else if (group == kSulfhydryl) letters = "C";
        else if (group == kTyrosineGroup) letters = "Y";
        else letters = "NQ";
        for (int i = s; i <= e; ++i)
            if (letters.find(q[i - 1]) != std::string::npos && i != off &&
                !(request.noLinkModified && (r.attributes[i - 1] & kModifiedBit)))
                ++n;
        return n;
    }
    struct P { int s, e; double m; int ca, cb; int ps = 0, pe = 0; };
    std::vector<P> side(const SequenceRecord& r, const std::vector<std::pair<int, int>>& ranges, MassType t) const {
        std::vector<P> out;
        auto cysCount = [&](int s, int e) { return (int)std::count(r.residues.begin() + s - 1, r.residues.begin() + e, 'C'); };
        for (auto [s, e] : ranges)
            out.push_back({s, e, PeptideMass(table(), r, s, e, t), count(r, s, e, request.groupA), count(r, s, e, request.groupB)});
        const size_t n = out.size();
        for (int k = 0; k < kMaxCrossLinks; ++k) {
            const int a = r.linkFirst[k], b = r.linkSecond[k];
            if (!a || !b) continue;
            for (size_t i = 0; i < n; ++i)
                for (size_t j = i + 1; j < n; ++j)
                    if (out[i].s <= a && a <= out[i].e && cysCount(out[i].s, out[i].e) == 1 && out[j].s <= b &&
                        b <= out[j].e && cysCount(out[j].s, out[j].e) == 1) {
                        P c = out[i];
                        c.m += out[j].m;
                        c.ps = out[j].s;
                        c.pe = out[j].e;
                        out.push_back(c);
                    }
        }
        return out;
    }
    // Lines as "mass|kind|as-ae|bs-be|linkers|partner".
    std::vector<std::string> entries(const XLinkView& v) const {
        const MassType t = v.type;
        const auto A = side(ra, pa, t), B = side(rb, pb, t);
        const double h = v.mhPlus ? v.protonMass : 0, X = request.linked[t], F = request.deadEnd[t];
        std::vector<std::pair<double, std::string>> out;
        auto add = [&](double m, const char* kind, const P* a, const P* b, int linkers) {
            if (m > request.upperLimit) return;
            if (same && a && b && (a->s < b->s || a->s <= b->e)) return;
            char text[160];
            std::snprintf(text, sizeof text, "%.6f|%s|%d-%d|%d-%d|%d|%d-%d", m, kind, a ? a->s : 0, a ? a->e : 0,
                          b ? b->s : 0, b ? b->e : 0, linkers, a ? a->ps : b->ps, a ? a->pe : b->pe);
            out.push_back({m, text});
        };
        auto single = [&](const P& p, bool isA) {
            if (v.show & kShowPeptide) add(p.m + h, "Peptide", isA ? &p : nullptr, isA ? nullptr : &p, 0);
            if ((v.show & kShowFreeLinker) && F >= 1)
                for (int i = 1; i <= p.ca; ++i) add(p.m + h + i * F, "Peptide + linker", isA ? &p : nullptr, isA ? nullptr : &p, i);
        };
        auto pair = [&](const P& p, const P& q, int counts) {
            const double m = p.m + q.m + X + h;
            if (v.show & kShowPair) add(m, "X-link", &p, &q, 0);
            if (counts >= 3 && (v.show & kShowPairLinker) && F >= 1) add(m + F, "X-link + linker", &p, &q, 1);
        };
        for (const P& p : A) {
            single(p, true);
            if (p.ca > 0)
                for (const P& q : B)
                    if (q.cb > 0) pair(p, q, p.ca + q.cb);
        }
        if (!same)
            for (const P& q : B) single(q, false);
        if (request.groupA != request.groupB)
            for (const P& q : B)
                for (const P& p : A)
                    if (q.ca > 0 && p.cb > 0 && (q.cb == 0 || p.ca == 0)) pair(p, q, q.ca + p.cb);
        std::vector<std::string> lines;
        for (auto& [m, text] : out) lines.push_back(text);
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

std::vector<std::string> engineLines(const XLinkExperiment& x) {
    std::vector<std::string> lines;
    for (const XLinkEntry& e : x.entries()) {
        const XLinkPeptide* a = e.a == kNoXLinkPeptide ? nullptr : &x.sideA().peptides[e.a];
        const XLinkPeptide* b = e.b == kNoXLinkPeptide ? nullptr : &x.sideB().peptides[e.b];
        const XLinkSide& own = a ? x.sideA() : x.sideB();
        const XLinkPeptide* one = a ? a : b;
        const int ps = one->partner >= 0 ? own.peptides[one->partner].start : 0;
        const int pe = one->partner >= 0 ? own.peptides[one->partner].end : 0;
        char text[160];
        std::snprintf(text, sizeof text, "%.6f|%s|%d-%d|%d-%d|%d|%d-%d", e.mass,
                      std::string(XLinkKindName(static_cast<XLinkKind>(e.kind))).c_str(), a ? a->start : 0,
                      a ? a->end : 0, b ? b->start : 0, b ? b->end : 0, e.linkers, ps, pe);
        lines.push_back(text);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::pair<int, int>> ranges(SequenceRecord& r, const XLinkRequest& request) {
    DigestRequest d;
    d.enzymeName = request.enzymeName;
    d.specificity = request.specificity;
    d.partials = static_cast<int16_t>(request.missed);
    d.noCleaveIfModified = request.noCleaveModified;
    d.options = request.noCleaveModified ? kNoCleaveIfModified : 0;
    std::vector<std::pair<int, int>> out;
    for (const PeptideRecord& p : DigestRecord(r, d, environment(), 0).peptides.peptides) out.push_back({p.start, p.end});
    return out;
}

std::unique_ptr<SequenceRecord> randomRecord(std::mt19937& rng, int length) {
    static const std::string letters = "ACDEFGHIKLMNPQRSTVWYKKCD";
    std::string s;
    for (int i = 0; i < length; ++i) s += letters[rng() % letters.size()];
    if (rng() % 3 == 0) s[length / 2] = '-';   // two chains
    auto r = recordOf(s);
    for (int i = 0; i < length; ++i)
        if (rng() % 7 == 0 && s[i] != '-') r->attributes[i] |= kModifiedBit;
    std::vector<int> cysteines;
    for (int i = 0; i < length; ++i)
        if (s[i] == 'C') cysteines.push_back(i + 1);
    for (size_t k = 0; k + 1 < cysteines.size() && k < 6; k += 2) {
        r->linkFirst[k / 2] = static_cast<uint16_t>(cysteines[k]);
        r->linkSecond[k / 2] = static_cast<uint16_t>(cysteines[k + 1]);
    }
    return r;
}

TEST(XLinkExperimentTest, EntriesEqualBruteForceForEveryOptionSet) {
    std::mt19937 rng(48);
    const struct { int a, b; const char* rule; } reagents[] = {
        {kAmine, kAmine, "/K/R-\\P"}, {kAmine, kSulfhydryl, "/K/R-\\P"}, {kCarboxylicAcid, kAmine, "-/D"},
        {kTyrosineGroup, kAmide, "/K/R-\\P"}};
    for (int round = 0; round < 12; ++round) {
        auto ra = randomRecord(rng, 40 + static_cast<int>(rng() % 40));
        auto rb = randomRecord(rng, 30 + static_cast<int>(rng() % 40));
        const bool same = round % 4 == 3;
        const auto& g = reagents[round % 4];
        XLinkRequest request = dss();
        request.groupA = g.a;
        request.groupB = g.b;
        request.specificity = g.rule;
        request.missed = 2 + round % 3;
        request.noLinkModified = round % 2;
        request.upperLimit = round % 5 == 0 ? 2500 : 6000;
        if (round % 6 == 5) request.deadEnd = {};
        SequenceRecord& other = same ? *ra : *rb;
        XLinkExperiment x(BuildXLinkPeptides(*ra, request, environment()),
                          BuildXLinkPeptides(other, request, environment()), same, request);
        Oracle oracle{*ra, other, ranges(*ra, request), ranges(other, request), request, same};
        for (unsigned show : {unsigned(kShowAll), unsigned(kShowPeptide | kShowPair), unsigned(kShowFreeLinker | kShowPairLinker)})
            for (MassType type : {kAverageMass, kMonoMass})
                for (bool mh : {true, false}) {
                    const XLinkView view{.type = type, .mhPlus = mh, .show = show};
                    ASSERT_TRUE(x.build(view));
                    EXPECT_EQ(engineLines(x), oracle.entries(view))
                        << "round " << round << " show " << show << " type " << type << " mh " << mh;
                }
    }
}

TEST(XLinkExperimentTest, SortsOnValuesAndCancels) {
    auto a = recordOf("MKWVTFISLLLLFSSAYSRGVFRRDTHKSEIAHRFKDLGEEHFKGLVLIAFSQYLQQCPFDEHVK");
    XLinkRequest request = dss();
    XLinkExperiment x(BuildXLinkPeptides(*a, request, environment()), BuildXLinkPeptides(*a, request, environment()),
                      true, request);
    ASSERT_TRUE(x.build({}));
    ASSERT_GT(x.entries().size(), 20u);
    x.sort(XLinkOrder::ProteinA);
    auto startA = [&](const XLinkEntry& e) { return e.a == kNoXLinkPeptide ? 0 : x.sideA().peptides[e.a].start; };
    for (size_t i = 1; i < x.entries().size(); ++i) EXPECT_LE(startA(x.entries()[i - 1]), startA(x.entries()[i]));
    // Matching does not depend on the display order.
    const std::vector<double> measured = {x.entries()[5].mass, x.entries()[9].mass};
    const size_t hits = x.match(measured, 5).size();
    x.sort(XLinkOrder::Mass);
    EXPECT_EQ(x.match(measured, 5).size(), hits);
    EXPECT_GE(hits, 2u);
    int calls = 0;
    EXPECT_FALSE(x.build({}, [&] { return ++calls > 0; }) && calls > 0 && x.entries().empty());
}

}  // namespace
}  // namespace korva
