// A peptide window filled from a 10,000-residue protein of typical composition, up to its first painted frame:
// the digest (masses, pI, charge, retention, hydrophobicity), the window with its rows, and one paint of it.
// Lys-C with 3 missed cleavages, trypsin with 2 (3 would pass the peptide limit). Each part is timed on its
// own as well, to show where the time goes. Runs offscreen unless QT_QPA_PLATFORM says otherwise:
// build/bench/korva_peptide_form_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include <memory>
#include <string>

#include "core/mass_table.h"
#include "core/pending_sequence.h"
#include "core/sequence_record.h"
#include "digest/ui/peptide_table_window.h"

namespace {

std::unique_ptr<korva::SequenceRecord> typicalProtein() {
    // Residues drawn with natural frequencies (percent x 100).
    static const char kLetters[] = "ARNDCQEGHILKMFPSTWYV";
    static const int kWeights[] = {825, 553, 406, 545, 137, 393, 675, 707, 227, 596,
                                   966, 584, 242, 386, 470, 656, 534, 108, 292, 687};
    std::string text;
    uint32_t seed = 20240611;
    while (static_cast<int>(text.size()) < korva::kMaxResidues) {
        seed = seed * 1103515245u + 12345u;
        int pick = static_cast<int>((seed >> 8) % 10029);
        int i = 0;
        while (pick >= kWeights[i]) pick -= kWeights[i++];
        text += kLetters[i];
    }
    auto record = std::make_unique<korva::SequenceRecord>();
    korva::InitRecord(*record, korva::globalMassTable().terminals);
    korva::SetResidues(*record, text);
    korva::AssignChains(*record, false);
    record->name = "typical protein";
    return record;
}

korva::DigestRequest requestOf(const char* enzyme, const char* rule, int partials) {
    korva::DigestRequest request;
    request.enzymeName = enzyme;
    request.specificity = rule;
    request.partials = static_cast<int16_t>(partials);
    return request;
}

// part 0: everything; 1: the digest alone; 2: the window over a ready digest, painted once.
void fillWindow(benchmark::State& state, const char* enzyme, const char* rule, int partials) {
    const int part = static_cast<int>(state.range(0));
    auto record = typicalProtein();
    const korva::DigestRequest request = requestOf(enzyme, rule, partials);
    const korva::RecordDigest ready = korva::DigestForWindow(*record, request, korva::GlobalDigestEnvironment());
    size_t rows = 0;
    for (auto _ : state) {
        korva::RecordDigest digest = part == 2 ? ready : korva::DigestForWindow(*record, request, korva::GlobalDigestEnvironment());
        rows = digest.peptides.peptides.size();
        if (part == 1) continue;
        korva::ScopedParentSequence parent(record.get());
        korva::PeptideList peptides = std::move(digest.peptides);
        korva::TPeptideForm form(std::move(peptides), request, std::move(digest), 1);
        form.resize(800, 600);
        form.show();
        benchmark::DoNotOptimize(form.grab());
    }
    state.counters["peptides"] = static_cast<double>(rows);
}

void BM_PeptideFormLysC3(benchmark::State& state) { fillWindow(state, "Lys-C", "/K", 3); }
void BM_PeptideFormTrypsin2(benchmark::State& state) { fillWindow(state, "Trypsin", "/K/R-\\P", 2); }
BENCHMARK(BM_PeptideFormLysC3)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeptideFormTrypsin2)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
