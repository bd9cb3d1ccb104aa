// The charge window's multiple graphs of a 4,000-peptide digest up to their first painted frame: every
// peptide's curve computed, the check list filled, and one paint. Each part is timed on its own as well.
// Runs offscreen unless QT_QPA_PLATFORM says otherwise: build/bench/korva_charge_window_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include <memory>
#include <string>
#include <vector>

#include "core/mass_table.h"
#include "core/pending_sequence.h"
#include "core/sequence_record.h"
#include "digest/parent_peptides.h"
#include "graphs/charge_curve.h"
#include "graphs/ui/charge_windows.h"

namespace {

constexpr int kPeptides = 4000;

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

// Peptides of 4 to 40 residues spread over the protein, as a digest with missed cleavages makes them.
std::vector<korva::PeptideRecord> peptidesOf(const korva::SequenceRecord& record) {
    std::vector<korva::PeptideRecord> peptides;
    uint32_t seed = 39;
    for (int n = 1; n <= kPeptides; ++n) {
        seed = seed * 1103515245u + 12345u;
        korva::PeptideRecord p;
        p.number = n;
        p.start = 1 + static_cast<int>((seed >> 8) % static_cast<uint32_t>(record.length - 40));
        p.end = p.start + 3 + static_cast<int>((seed >> 4) % 37);
        p.pI = 7.0;
        peptides.push_back(p);
    }
    return peptides;
}

// part 0: window with multiple graphs, painted once; 1: the curves alone; 2: one paint of a ready window.
void BM_ChargeWindowMultipleGraphs(benchmark::State& state) {
    const int part = static_cast<int>(state.range(0));
    auto record = typicalProtein();
    const std::vector<korva::PeptideRecord> peptides = peptidesOf(*record);
    std::unique_ptr<korva::TChargeWin> ready;
    if (part == 2) {
        korva::ScopedParentSequence parent(record.get());
        korva::ScopedParentPeptides list(&peptides, nullptr);
        ready = std::make_unique<korva::TChargeWin>();
        ready->resize(900, 600);
        ready->setMultiple(true);
        ready->show();
    }
    for (auto _ : state) {
        if (part == 1) {
            for (const korva::PeptideRecord& p : peptides)
                benchmark::DoNotOptimize(korva::ComputeChargeCurves(korva::globalMassTable(), *record, p.start, p.end, 1));
            continue;
        }
        if (part == 2) {
            benchmark::DoNotOptimize(ready->grab());
            continue;
        }
        korva::ScopedParentSequence parent(record.get());
        korva::ScopedParentPeptides list(&peptides, nullptr);
        korva::TChargeWin window;
        window.resize(900, 600);
        window.setMultiple(true);
        window.show();
        benchmark::DoNotOptimize(window.grab());
    }
    state.counters["peptides"] = kPeptides;
}
BENCHMARK(BM_ChargeWindowMultipleGraphs)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
