// The pI of whole proteins is computed for every entry of a database search result and for the simulated
// gel; the tabulated charge runs for every peptide of every digest. Both must stay cheap per item.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/isoelectric_point.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"

namespace {

constexpr int kProteins = 100000;

// Residue frequencies of a typical protein database and log-normal lengths (median about 330), seeded so
// every run computes the same proteins.
std::vector<std::string> makeProteins(int count) {
    static const char kLetters[] = "ARNDCQEGHILKMFPSTWYV";
    const double kWeights[] = {8.25, 5.53, 4.06, 5.45, 1.37, 3.93, 6.75, 7.07, 2.27, 5.96,
                               9.66, 5.84, 2.42, 3.86, 4.70, 6.56, 5.34, 1.08, 2.92, 6.87};
    std::mt19937 random(1234);
    std::discrete_distribution<int> residue(std::begin(kWeights), std::end(kWeights));
    std::lognormal_distribution<double> length(5.8, 0.75);
    std::vector<std::string> proteins(count);
    for (std::string& protein : proteins) {
        const int n = std::clamp(static_cast<int>(length(random)), 8, 9000);
        protein.reserve(n);
        protein += 'M';
        while (static_cast<int>(protein.size()) < n) protein += kLetters[residue(random)];
    }
    return proteins;
}

const std::vector<std::string>& proteins() {
    static const std::vector<std::string> all = makeProteins(kProteins);
    return all;
}

void BM_IsoelectricPointOfProteins(benchmark::State& state) {
    const korva::MassTable table = korva::defaultMassTable();
    auto record = std::make_unique<korva::SequenceRecord>();
    korva::InitRecord(*record, table.terminals);
    const auto& all = proteins();
    int64_t residues = 0;
    for (auto _ : state) {
        double sum = 0;
        for (const std::string& protein : all) {
            korva::SetResidues(*record, protein);
            sum += korva::IsoelectricPoint(table, *record, 1, record->length, korva::kStandardPkSet, false, false, 0, 0,
                                           korva::kSummaryPITolerance);
            residues += record->length;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
    state.counters["residues/s"] = benchmark::Counter(static_cast<double>(residues), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IsoelectricPointOfProteins)->Unit(benchmark::kMillisecond);

// The tryptic peptides (after K or R) of a 10,000-residue record, as first/last pairs.
struct Digest {
    std::unique_ptr<korva::SequenceRecord> record = std::make_unique<korva::SequenceRecord>();
    std::vector<std::pair<int, int>> peptides;
};

Digest trypticDigest(const korva::MassTable& table) {
    Digest digest;
    korva::InitRecord(*digest.record, table.terminals);
    std::string text;
    for (const std::string& protein : proteins()) {
        if (text.size() + protein.size() > static_cast<size_t>(korva::kMaxResidues)) break;
        text += protein;
    }
    korva::SetResidues(*digest.record, text);
    int first = 1;
    for (int p = 1; p <= digest.record->length; ++p) {
        const char c = digest.record->residueAt(p);
        if (c == 'K' || c == 'R' || p == digest.record->length) {
            digest.peptides.emplace_back(first, p);
            first = p + 1;
        }
    }
    return digest;
}

void BM_ChargeAtSettingsPHPerPeptide(benchmark::State& state) {
    const korva::MassTable table = korva::defaultMassTable();
    const Digest digest = trypticDigest(table);
    for (auto _ : state) {
        double sum = 0;
        for (const auto& [first, last] : digest.peptides)
            sum += korva::ChargeAtSettingsPH(table, *digest.record, first, last, false, korva::kStandardPkSet, 5);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(digest.peptides.size()));
}
BENCHMARK(BM_ChargeAtSettingsPHPerPeptide)->Unit(benchmark::kMicrosecond);

// The exact model on the same peptides, for comparison: what the table lookup saves.
void BM_ChargeAtPHExactPerPeptide(benchmark::State& state) {
    const korva::MassTable table = korva::defaultMassTable();
    const Digest digest = trypticDigest(table);
    for (auto _ : state) {
        double sum = 0;
        for (const auto& [first, last] : digest.peptides)
            sum += korva::ChargeAtPH(table, *digest.record, first, last, 5.0, korva::kStandardPkSet).charge;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(digest.peptides.size()));
}
BENCHMARK(BM_ChargeAtPHExactPerPeptide)->Unit(benchmark::kMicrosecond);

// The pI of every peptide row of a digest (titrated cysteines, 0.0001).
void BM_IsoelectricPointPerPeptide(benchmark::State& state) {
    const korva::MassTable table = korva::defaultMassTable();
    const Digest digest = trypticDigest(table);
    for (auto _ : state) {
        double sum = 0;
        for (const auto& [first, last] : digest.peptides)
            sum += korva::IsoelectricPoint(table, *digest.record, first, last, korva::kStandardPkSet, true, false);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(digest.peptides.size()));
}
BENCHMARK(BM_IsoelectricPointPerPeptide)->Unit(benchmark::kMicrosecond);

}  // namespace
