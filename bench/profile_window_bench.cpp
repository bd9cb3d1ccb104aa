// Window sums of the graph windows: a hydrophobicity profile of a sequence at the record's limit (what a window
// recomputes when the window size changes) and the four primer multiplicity curves.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "graphs/residue_profiles.h"

namespace {

std::string randomProtein(size_t length) {
    std::mt19937 random(42);
    const std::string alphabet = "ACDEFGHIKLMNPQRSTVWY";
    std::string residues(length, 'A');
    for (char& c : residues) c = alphabet[random() % alphabet.size()];
    return residues;
}

void HydrophobicityProfile(benchmark::State& state) {
    const std::string residues = randomProtein(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(korva::HydrophobicityProfile(residues, 23));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(HydrophobicityProfile)->Arg(300)->Arg(10000);

void PrimerMultiplicity(benchmark::State& state) {
    const std::string residues = randomProtein(10000);
    for (auto _ : state) benchmark::DoNotOptimize(korva::PrimerMultiplicity(residues));
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(PrimerMultiplicity);

}  // namespace
