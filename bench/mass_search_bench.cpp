// The mass search against a naive scan that weighs every stretch from every start until it passes the window:
// one walk per mass, charge, modification and copy count, no enzyme. A protein of 10,000 residues, charges 1-7.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "core/mass_table.h"
#include "ms/mass_search.h"

namespace korva {
namespace {

struct Setup {
    MassTable table = defaultMassTable();
    std::string residues;
    DigestSequence sequence;
    ModificationTable mods;
    MassSearchRequest request;

    Setup(int masses, int modifications) {
        std::mt19937 rng(3);
        const std::string letters = "ACDEFGHIKLMNPQRSTVWY";
        for (int i = 0; i < 10000; ++i) residues += letters[rng() % letters.size()];
        sequence.residues = residues;
        sequence.nTerminus = table.terminals.nTerminal[0].mass;
        sequence.cTerminus = table.terminals.cTerminal[0].mass;
        mods.count = modifications;
        for (int e = 0; e < modifications; ++e)
            mods.entries[e] = {.name = "M" + std::to_string(e), .residues = "STY", .active = 1,
                               .averageMass = 10.0 + e * 7.3, .monoMass = 10.0 + e * 7.3,
                               .residueMask = ResidueMaskFromText("STYK")};
        request.options = kSearchMonoisotopic | kSearchMultiCharged;
        request.maxModifications = modifications ? 4 : 0;
        request.tolerance = {Tolerance::Unit::Ppm, 50};
        for (int k = 0; k < masses; ++k) request.entries.push_back({800.0 + 2500.0 * k / masses, 0, 1, kPeakMassMono, 0});
    }
};

// Every stretch from every start until it passes high: the obvious search.
long NaiveScan(const Setup& s) {
    std::vector<double> mass(s.residues.size());
    for (size_t i = 0; i < s.residues.size(); ++i) mass[i] = ResidueMass(s.table, kMonoMass, s.residues[i]);
    const double water = s.table.terminals.nTerminal[0].mass[kMonoMass] + s.table.terminals.cTerminal[0].mass[kMonoMass];
    long hits = 0;
    auto walk = [&](double target, double width) {
        long found = 0;
        for (size_t a = 0; a < mass.size(); ++a) {
            double m = water;
            for (size_t b = a; b < mass.size(); ++b) {
                m += mass[b];
                if (m > target + width) break;
                if (m >= target - width) ++found;
            }
        }
        return std::min<long>(found, kMaxHitsPerMass);
    };
    for (const Peak& p : s.request.entries)
        for (int z = 1; z <= kMaxSearchCharge; ++z) {
            const double width = s.request.tolerance.width(p.mass) * z;
            hits += walk(p.mass * z, width);
            for (int e = 0; e < s.mods.count; ++e)
                for (int d = 1; d <= s.request.maxModifications; ++d)
                    hits += walk(p.mass * z - d * s.mods.entries[e].monoMass, width);
        }
    return hits;
}

void BM_MassSearch(benchmark::State& state) {
    const Setup s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const MassSearchEngine engine(s.sequence, s.table, {});
    for (auto _ : state) benchmark::DoNotOptimize(engine.run(s.request, &s.mods));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// {300, 30}: the worst case a user can ask for (300 masses, 30 modifications x 4 copies); the naive scan would take
// hours there, so the ratio is taken at 30 masses.
BENCHMARK(BM_MassSearch)->Args({30, 0})->Args({30, 10})->Args({300, 30})->Unit(benchmark::kMillisecond);

void BM_NaiveScan(benchmark::State& state) {
    const Setup s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) benchmark::DoNotOptimize(NaiveScan(s));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NaiveScan)->Args({30, 0})->Args({30, 10})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korva
