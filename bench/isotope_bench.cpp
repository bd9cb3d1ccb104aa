// Isotope patterns of a 65.5 kDa protein (C2988H4674N766O828S29), the three kinds korva computes. The same
// molecule and tables in IsoSpecPy: bench/isotope_isospec_bench.py, whose timings these are held against
// (nominal and aggregated against IsoBinned(1.0), fine structure against IsoThreshold(1e-6, absolute=False)).
#include <benchmark/benchmark.h>

#include "core/isotope_distribution.h"

namespace {

const korva::IsotopeTables& tables() {
    static const korva::IsotopeTables loaded = [] {
        korva::IsotopeTables t;
        t.nominal = korva::LoadIsotopeTable(KORVA_DATA_FOLDER)->table;
        t.isotopes = korva::LoadStableIsotopes(KORVA_DATA_FOLDER)->table;
        return t;
    }();
    return loaded;
}

const korva::AtomCounts kProtein{{"C", 2988}, {"H", 4674}, {"N", 766}, {"O", 828}, {"S", 29}};

void IsotopesNominal(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(korva::CalculateIsotopeDistribution(kProtein, tables()));
}
BENCHMARK(IsotopesNominal)->Unit(benchmark::kMillisecond);

void IsotopesAggregated(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(korva::AggregatedIsotopeDistribution(kProtein, tables().isotopes));
}
BENCHMARK(IsotopesAggregated)->Unit(benchmark::kMillisecond);

void IsotopesFine(benchmark::State& state) {
    size_t peaks = 0;
    for (auto _ : state) {
        const korva::FineIsotopeStructure fine = korva::CalculateFineStructure(kProtein, tables().isotopes, 1e-6);
        peaks = fine.peaks.size();
        benchmark::DoNotOptimize(fine.peaks.data());
    }
    state.counters["isotopologues"] = static_cast<double>(peaks);
}
BENCHMARK(IsotopesFine)->Unit(benchmark::kMillisecond);

}  // namespace
