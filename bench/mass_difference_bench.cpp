// The composition fit against the plain enumeration of every multiset (same hits: 19 residues, up to 10), the
// tags of a 300-peak spectrum, and the difference table of 300 peaks.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/mass_table.h"
#include "ms/mass_difference_table.h"
#include "ms/residue_differences.h"
#include "ms/sequence_tags.h"

namespace korva {
namespace {

const MassTable& table() {
    static const MassTable t = defaultMassTable();
    return t;
}

const CompositionFitRequest kFit{.maxResidues = 10, .type = kMonoMass, .precision = 0.2, .mass = 1045.53};

void BM_CompositionFitPruned(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(FitComposition(kFit, table()));
    state.counters["hits"] = static_cast<double>(FitComposition(kFit, table()).found);
}
BENCHMARK(BM_CompositionFitPruned)->Unit(benchmark::kMillisecond);

void BM_CompositionFitEveryMultiset(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(FitCompositionPlainly(kFit, table()));
    state.counters["hits"] = static_cast<double>(FitCompositionPlainly(kFit, table()).found);
}
BENCHMARK(BM_CompositionFitEveryMultiset)->Unit(benchmark::kMillisecond);

// A y ladder of a 40-residue peptide among noise: 300 peaks.
std::vector<double> spectrum() {
    std::mt19937 random(5);
    const std::string residues = "ACDEFGHKLMNPQRSTVWY";
    std::vector<double> peaks;
    double m = 147.1128;
    for (int k = 0; k < 40; ++k) {
        peaks.push_back(m);
        m += table().entryFor(residues[random() % residues.size()]).mass[kMonoMass];
    }
    while (peaks.size() < 300) peaks.push_back(std::uniform_real_distribution<>(100, m)(random));
    return peaks;
}

void BM_SequenceTags300Peaks(benchmark::State& state) {
    const std::vector<double> peaks = spectrum();
    for (auto _ : state) benchmark::DoNotOptimize(FindSequenceTags(peaks, table(), {.precision = 0.02}));
    state.counters["tags"] = static_cast<double>(FindSequenceTags(peaks, table(), {.precision = 0.02}).tags.size());
}
BENCHMARK(BM_SequenceTags300Peaks)->Unit(benchmark::kMillisecond);

void BM_DifferenceTable300Peaks(benchmark::State& state) {
    const std::vector<double> peaks = spectrum();
    const DifferenceReferences references = MakeDifferenceReferences(table(), kMonoMass, nullptr, nullptr);
    for (auto _ : state) {
        const DifferenceTable t(peaks, references, {.precision = 0.02});
        benchmark::DoNotOptimize(t.links());
    }
}
BENCHMARK(BM_DifferenceTable300Peaks)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korva
