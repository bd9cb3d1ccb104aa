// The MS/MS window recomputes every page on each keystroke, and batch runs fragment whole peptide lists, so
// both the full recompute of the longest peptide the window takes and the plain ion walk over many tryptic-size
// peptides are measured.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ms/fragment_session.h"

namespace {

std::string randomPeptide(uint32_t& state, int length) {
    static const char kResidues[] = "ACDEFGHIKLMNPQRSTVWY";
    std::string text(static_cast<size_t>(length), 'A');
    for (char& c : text) {
        state = state * 1103515245u + 12345u;
        c = kResidues[(state >> 16) % 20];
    }
    return text;
}

// What the window does after a keystroke on a 400-residue peptide with multiple charges up to 9 (limited to
// what the peptide allows, as the charge choice is): fragments, table text, mass list, immonium, losses,
// internal fragments, simple view and copy text.
void BM_FullRecompute400(benchmark::State& state) {
    const korva::MassTable table = korva::defaultMassTable();
    korva::IonTable ions = korva::DefaultIonTable(table.elements);
    korva::FragmentSession session(table, ions, korva::kDefaultProtonMass, korva::kMonoMass);
    uint32_t seed = 7;
    const std::string peptide = randomPeptide(seed, korva::kMaxPeptideLength);
    session.setMultipleCharges(true);
    session.setHighestCharge(9);
    for (auto _ : state) {
        session.setPeptide(peptide);
        benchmark::DoNotOptimize(session.tableLines());
        benchmark::DoNotOptimize(session.massList());
        benchmark::DoNotOptimize(korva::LossPageLines(session.fragments(), korva::LossPage(session.fragments())));
        benchmark::DoNotOptimize(korva::InternalFragmentLines(session.internalFragments()));
        benchmark::DoNotOptimize(korva::ExpectedIonMarks(session.peptide()));
        for (int series = 0; series < korva::kSimpleSeriesCount; ++series)
            for (int i = 1; i <= korva::kMaxPeptideLength; ++i)
                benchmark::DoNotOptimize(korva::SimpleViewValue(session.fragments(), series, i, 1));
        benchmark::DoNotOptimize(session.copyText(false));
    }
}
BENCHMARK(BM_FullRecompute400)->Unit(benchmark::kMillisecond);

// All twelve ion types of 10,000 peptides of 7..30 residues.
void BM_Fragments10000Peptides(benchmark::State& state) {
    const korva::MassTable table = korva::defaultMassTable();
    const korva::IonTable ions = korva::DefaultIonTable(table.elements);
    std::vector<korva::FragmentInput> inputs(10000);
    uint32_t seed = 11;
    for (korva::FragmentInput& input : inputs) {
        input.peptide = randomPeptide(seed, 7 + static_cast<int>(seed % 24));
        korva::SetTerminalGroup(input.nTerminus, table.terminals.nTerminal[0]);
        korva::SetTerminalGroup(input.cTerminus, table.terminals.cTerminal[0]);
    }
    for (auto _ : state)
        for (const korva::FragmentInput& input : inputs)
            benchmark::DoNotOptimize(korva::ComputeFragments(table, ions, input, korva::kDefaultProtonMass));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(inputs.size()));
}
BENCHMARK(BM_Fragments10000Peptides)->Unit(benchmark::kMillisecond);

}  // namespace
