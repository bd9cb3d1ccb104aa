// What `korva mass --fasta` does for every entry of a database, without the reading: a protein of median length
// (about 330 residues) goes through the tally, the three masses, the composition and the formula text, and its
// masses are formatted. At this length the fixed cost per call, not the cost per residue, decides the speed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/mass_table.h"
#include "core/sequence_mass.h"
#include "core/sequence_record.h"
#include "platform/number_format.h"

namespace {

constexpr int kMedianProteinLength = 330;

void BM_ProteinTableRow(benchmark::State& state) {
    const korva::MassTable table = korva::defaultMassTable();
    static const char kResidues[] = "ACDEFGHIKLMNPQRSTVWYAGLSEVKLA";
    std::string text(kMedianProteinLength, 'A');
    uint32_t seed = 4321;
    for (char& c : text) {
        seed = seed * 1103515245u + 12345u;
        c = kResidues[(seed >> 16) % (sizeof kResidues - 1)];
    }
    auto record = std::make_unique<korva::SequenceRecord>();   // 40 KB: not on the stack
    korva::InitRecord(*record, table.terminals);
    korva::SetResidues(*record, text);
    korva::AssignChains(*record, false);
    for (auto _ : state) {
        const korva::ResidueTally tally = korva::TallyResidues(*record, 1, record->length);
        const korva::MassTriple mass = korva::PeptideMasses(table, *record, 1, record->length, tally);
        const korva::ElementCounts counts = korva::ElementComposition(table, *record, 1, record->length, tally);
        benchmark::DoNotOptimize(korva::formatFixed(mass[korva::kAverageMass], 5));
        benchmark::DoNotOptimize(korva::formatFixed(mass[korva::kMonoMass], 5));
        benchmark::DoNotOptimize(korva::FormulaFromCounts(table.elements, counts));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProteinTableRow);

}  // namespace
