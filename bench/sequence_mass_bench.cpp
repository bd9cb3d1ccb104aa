// PeptideMass runs for every peptide of every digest and on every repaint of a selection, so the cost per
// residue must stay a table lookup, modified records included.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/sequence_mass.h"
#include "core/sequence_record.h"

namespace {

constexpr int kMaxRange = 50;

// A full record of protein-like residues, the same on every run; with `modified`, a handful of
// modification slots spread over it.
korva::SequenceRecord fullRecord(const korva::MassTable& table, bool modified) {
    static const char kResidues[] = "ACDEFGHIKLMNPQRSTVWYAGLSEVKLA";
    std::string text(korva::kMaxResidues, 'A');
    uint32_t state = 12345;
    for (char& c : text) {
        state = state * 1103515245u + 12345u;
        c = kResidues[(state >> 16) % (sizeof kResidues - 1)];
    }
    korva::SequenceRecord record;
    korva::InitRecord(record, table.terminals);
    korva::SetResidues(record, text);
    korva::AssignChains(record, false);
    if (modified) {
        for (int k = 1; k <= korva::kMaxModifications; ++k) {
            korva::GroupSlot slot;
            korva::SetGroupFormula(slot, table.elements, "Phospho", "H1O3P1");
            slot.position = k * 487;
            korva::AddModification(record, slot);
        }
    }
    return record;
}

// Every range of 1..50 residues of a 10,000-residue record.
void BM_PeptideMassAllShortRanges(benchmark::State& state) {
    const korva::MassTable table = korva::defaultMassTable();
    const korva::SequenceRecord record = fullRecord(table, state.range(0) != 0);
    int64_t ranges = 0;
    int64_t residues = 0;
    for (auto _ : state) {
        double sum = 0;
        for (int first = 1; first <= record.length; ++first) {
            const int end = std::min(record.length, first + kMaxRange - 1);
            for (int last = first; last <= end; ++last) sum += korva::PeptideMass(table, record, first, last, korva::kMonoMass);
            ranges += end - first + 1;
            residues += static_cast<int64_t>(end - first + 1) * (end - first + 2) / 2;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(ranges);
    state.counters["residues/s"] = benchmark::Counter(static_cast<double>(residues), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PeptideMassAllShortRanges)->Arg(0)->Arg(1)->ArgNames({"modified"})->Unit(benchmark::kMillisecond);

void BM_ElementCompositionWholeRecord(benchmark::State& state) {
    const korva::MassTable table = korva::defaultMassTable();
    const korva::SequenceRecord record = fullRecord(table, true);
    for (auto _ : state) benchmark::DoNotOptimize(korva::ElementComposition(table, record, 1, record.length));
    state.SetItemsProcessed(state.iterations() * record.length);
}
BENCHMARK(BM_ElementCompositionWholeRecord);

}  // namespace
