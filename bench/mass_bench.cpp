// Masses are summed in every repaint and every digest, so the per-residue lookup must stay a few cycles; formulas
// are parsed only when tables load or change, but editors parse them on every keystroke.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "core/mass_table.h"

namespace {

// A protein-like text of `length` residues with the occasional chain break, the same on every run.
std::string proteinText(size_t length) {
    static const char kResidues[] = "ACDEFGHIKLMNPQRSTVWYAGLSEVKLA";
    std::string text;
    text.reserve(length);
    uint32_t state = 12345;
    for (size_t i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        text += (i % 997 == 996) ? '-' : kResidues[(state >> 16) % (sizeof kResidues - 1)];
    }
    return text;
}

void BM_ParseFormula(benchmark::State& state) {
    const korva::ElementTable elements = korva::defaultElementTable();
    const char* formulas[] = {"C11H10N2O1", "-H2O1+C2H2O1", "C14H27O1", "C3H5N1O1S1", "H1O3P1"};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(korva::ParseFormula(elements, formulas[i++ % 5]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseFormula);

void BM_FormulaMasses(benchmark::State& state) {
    const korva::ElementTable elements = korva::defaultElementTable();
    for (auto _ : state) benchmark::DoNotOptimize(korva::FormulaMasses(elements, "C10H15N2O2S1"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormulaMasses);

void BM_ResidueMass(benchmark::State& state) {
    const korva::MassTable table = korva::defaultMassTable();
    const std::string text = proteinText(4096);
    for (auto _ : state) {
        double sum = 0;
        for (char c : text) sum += korva::ResidueMass(table, korva::kMonoMass, c);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ResidueMass);

void BM_StringMass(benchmark::State& state) {
    const korva::MassTable table = korva::defaultMassTable();
    const std::string text = proteinText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(korva::StringMass(table, korva::kAverageMass, text, 18.0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_StringMass)->Arg(10'000)->Arg(1'000'000);

void BM_LoadTableFromText(benchmark::State& state) {
    const korva::MassTable defaults = korva::defaultMassTable();
    const std::string text = korva::MassFileText(defaults);
    korva::MassTable table = defaults;
    for (auto _ : state) {
        korva::ReadMassFileText(table, text);
        benchmark::DoNotOptimize(table.lookup);
    }
}
BENCHMARK(BM_LoadTableFromText);

}  // namespace
