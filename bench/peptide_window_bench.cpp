// What a peptide window does before its first frame, without Qt: a 10,000-residue protein of typical
// composition is digested (masses, pI, charge, retention, hydrophobicity) and every row's value columns are
// written as the list shows them. Lys-C with 3 missed cleavages, trypsin with 2 (3 would pass the peptide limit).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "digest/peptide_view.h"
#include "digest/retention_model.h"

namespace {

constexpr int kResidues = 10000;

std::unique_ptr<korva::SequenceRecord> typicalProtein(const korva::MassTable& table) {
    // Residues drawn with natural frequencies (percent x 100).
    static const char kLetters[] = "ARNDCQEGHILKMFPSTWYV";
    static const int kWeights[] = {825, 553, 406, 545, 137, 393, 675, 707, 227, 596,
                                   966, 584, 242, 386, 470, 656, 534, 108, 292, 687};
    std::string text;
    uint32_t seed = 20240611;
    while (static_cast<int>(text.size()) < kResidues) {
        seed = seed * 1103515245u + 12345u;
        int pick = static_cast<int>((seed >> 8) % 10029);
        int i = 0;
        while (pick >= kWeights[i]) pick -= kWeights[i++];
        text += kLetters[i];
    }
    auto record = std::make_unique<korva::SequenceRecord>();
    korva::InitRecord(*record, table.terminals);
    korva::SetResidues(*record, text);
    korva::AssignChains(*record, false);
    return record;
}

void fillWindow(benchmark::State& state, const char* enzyme, const char* rule, int partials) {
    const korva::MassTable table = korva::defaultMassTable();
    const korva::RetentionModel model = korva::DefaultRetentionModel();
    korva::DigestEnvironment environment;
    environment.table = &table;
    environment.retention = &model;
    auto record = typicalProtein(table);
    korva::DigestRequest request;
    request.enzymeName = enzyme;
    request.specificity = rule;
    request.partials = static_cast<int16_t>(partials);
    const auto codes = korva::ParsePeptideColumns("EAFIHG");
    korva::PeptideDisplay display;
    size_t rows = 0;
    for (auto _ : state) {
        korva::RecordDigest digest = korva::DigestForWindow(*record, request, environment);
        korva::SortPeptides(digest.peptides.peptides, korva::kSortMass, record->sequence());
        size_t characters = 0;
        for (const korva::PeptideRecord& p : digest.peptides.peptides) {
            characters += korva::PeptideNumberField(p).size();
            for (int code : codes) characters += korva::PeptideColumnValue(code, p, display).size();
        }
        rows = digest.peptides.peptides.size();
        benchmark::DoNotOptimize(characters);
    }
    state.counters["peptides"] = static_cast<double>(rows);
}

void BM_PeptideWindowLysC3(benchmark::State& state) { fillWindow(state, "Lys-C", "/K", 3); }
void BM_PeptideWindowTrypsin2(benchmark::State& state) { fillWindow(state, "Trypsin", "/K/R-\\P", 2); }
BENCHMARK(BM_PeptideWindowLysC3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeptideWindowTrypsin2)->Unit(benchmark::kMillisecond);

}  // namespace
