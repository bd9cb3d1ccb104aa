// Protein cross-linking of two 2,000-residue proteins (trypsin, 8 missed cleavages, DSS, 4000 Da) against 300
// measured masses: the engine (partners by mass, stop at the upper limit, bisection of the masses) beside a naive
// scan that formats every pair as a text line and compares every entry with every mass. Both must find the
// same hits; the run stops with an error otherwise.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/chains.h"
#include "core/formula.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "digest/digest_request.h"
#include "ms/cross_link_session.h"

namespace korva {
namespace {

const MassTable& table() {
    static const MassTable t = defaultMassTable();
    return t;
}

struct Case {
    std::unique_ptr<SequenceRecord> a, b;
    XLinkRequest request;
    std::vector<double> masses;
    XLinkView view;
};

std::unique_ptr<SequenceRecord> protein(std::mt19937& random) {
    const std::string letters = "ACDEFGHIKLMNPQRSTVWYKLAEG";
    std::string s;
    for (int i = 0; i < 2000; ++i) s += letters[random() % letters.size()];
    auto r = std::make_unique<SequenceRecord>();
    InitRecord(*r, table().terminals);
    SetResidues(*r, s);
    AssignChains(*r, false);
    return r;
}

Case& largest() {
    static Case c = [] {
        Case c;
        std::mt19937 random(48);
        c.a = protein(random);
        c.b = protein(random);
        c.request.enzymeName = "Trypsin";
        c.request.specificity = "/K/R-\\P";
        c.request.groupA = c.request.groupB = 1;
        c.request.linked = FormulaMasses(table().elements, "C8H10O2");
        c.request.deadEnd = FormulaMasses(table().elements, "C8H12O3");
        c.request.upperLimit = 4000;
        c.request.missed = 8;
        // Half the masses are entries of the run, half anywhere.
        DigestEnvironment environment;
        environment.table = &table();
        XLinkExperiment x(BuildXLinkPeptides(*c.a, c.request, environment),
                          BuildXLinkPeptides(*c.b, c.request, environment), false, c.request);
        x.build(c.view);
        for (int i = 0; i < 150; ++i) c.masses.push_back(x.entries()[random() % x.entries().size()].mass + 0.01);
        while (c.masses.size() < 300) c.masses.push_back(std::uniform_real_distribution<>(500, 4000)(random));
        return c;
    }();
    return c;
}

size_t engine(Case& c) {
    DigestEnvironment environment;
    environment.table = &table();
    XLinkExperiment x(BuildXLinkPeptides(*c.a, c.request, environment),
                      BuildXLinkPeptides(*c.b, c.request, environment), false, c.request);
    x.build(c.view);
    return x.match(c.masses, 10).size();
}

// The plain way: every pair (and single) as a text line in list order, the upper limit read off each, and each
// kept line's mass against every measured one.
size_t naive(Case& c) {
    DigestEnvironment environment;
    environment.table = &table();
    const XLinkSide a = BuildXLinkPeptides(*c.a, c.request, environment);
    const XLinkSide b = BuildXLinkPeptides(*c.b, c.request, environment);
    const int t = c.view.type;
    const double h = c.view.protonMass, x = c.request.linked[t], f = c.request.deadEnd[t];
    std::vector<std::string> lines;
    std::vector<double> masses;
    char text[96];
    auto keep = [&](double m, int as, int ae, int bs, int be, const char* kind) {
        std::snprintf(text, sizeof text, "%8.3f%5d-%3d  %3d-%3d   %s", m, as, ae, bs, be, kind);
        if (m > c.request.upperLimit) return;
        lines.emplace_back(text);
        masses.push_back(m);
    };
    auto singles = [&](const XLinkSide& s) {
        for (const XLinkPeptide& p : s.peptides) {
            keep(p.mass[t] + h, p.start, p.end, 0, 0, "Peptide");
            for (int i = 1; i <= p.countA; ++i) keep(p.mass[t] + h + i * f, p.start, p.end, 0, 0, "Peptide + linker");
        }
    };
    singles(a);
    for (const XLinkPeptide& p : a.peptides) {
        if (p.countA <= 0) continue;
        for (const XLinkPeptide& q : b.peptides) {
            if (q.countB <= 0) continue;
            const double m = p.mass[t] + q.mass[t] + x + h;
            keep(m, p.start, p.end, q.start, q.end, "X-link");
            if (p.countA + q.countB >= 3) keep(m + f, p.start, p.end, q.start, q.end, "X-link + linker");
        }
    }
    singles(b);
    size_t hits = 0;
    for (double m : masses)
        for (double y : c.masses)
            if (std::abs(m - y) < m * 10 / 1e6) ++hits;
    return hits;
}

void BM_XLinkEngine(benchmark::State& state) {
    Case& c = largest();
    const size_t expected = naive(c);
    size_t hits = 0;
    for (auto _ : state) benchmark::DoNotOptimize(hits = engine(c));
    if (hits != expected) state.SkipWithError("the engine and the naive scan find different hits");
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_XLinkEngine)->Unit(benchmark::kMillisecond);

void BM_XLinkNaiveScan(benchmark::State& state) {
    Case& c = largest();
    size_t hits = 0;
    for (auto _ : state) benchmark::DoNotOptimize(hits = naive(c));
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_XLinkNaiveScan)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace korva
