// "&OK" of the mass file editor with 20 sequence windows of 10,000 residues and a tryptic peptide window of each
// open, up to the last window painted again: the grids read back, the tables taken, the mass file applied, every
// window told MassesChanged and redrawn. Beside it, `korva digest` of the same 20 sequences from a FastA file,
// which computes the same peptides once from scratch (goal: OK within twice that). Runs offscreen unless
// QT_QPA_PLATFORM says otherwise: build/bench/korva_mass_editor_bench [path to korva]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/mass_table.h"
#include "core/pending_sequence.h"
#include "core/sequence_record.h"
#include "core/settings.h"
#include "digest/ui/peptide_table_window.h"
#include "platform/qt/notifications.h"
#include "shell/ui/mass_file_dialog.h"
#include "shell/ui/sequence_window.h"

namespace {

constexpr int kWindows = 20;
std::string korvaPath = "build/bin/korva";
const std::string kFolder = "/tmp/korva_mass_editor_bench/";

std::string typicalResidues(uint32_t seed) {
    static const char kLetters[] = "ARNDCQEGHILKMFPSTWYV";
    static const int kWeights[] = {825, 553, 406, 545, 137, 393, 675, 707, 229, 596,
                                   966, 584, 242, 386, 470, 656, 534, 108, 292, 687};
    std::string text;
    while (static_cast<int>(text.size()) < korva::kMaxResidues) {
        seed = seed * 1103515245u + 12345u;
        int pick = static_cast<int>((seed >> 8) % 10031);
        int i = 0;
        while (i < 19 && pick >= kWeights[i]) pick -= kWeights[i++];
        text += kLetters[i];
    }
    return text;
}

korva::DigestRequest trypsin() {
    korva::DigestRequest request;
    request.enzymeName = "Trypsin";
    request.specificity = "/K/R-\\P";
    request.partials = 2;
    return request;
}

struct Workbench {
    std::vector<std::unique_ptr<korva::TSeqWindow>> sequences;
    std::vector<std::unique_ptr<korva::TPeptideForm>> peptides;
    size_t peptideRows = 0;

    Workbench() {
        std::filesystem::create_directories(kFolder);
        korva::MassTable& table = korva::globalMassTable();
        korva::SaveMassFile(table, kFolder + "AA_MASS.MSS");
        std::ofstream fasta(kFolder + "sequences.fasta");
        for (int w = 0; w < kWindows; ++w) {
            const std::string residues = typicalResidues(20240611u + static_cast<uint32_t>(w));
            fasta << ">p" << w << "\n" << residues << "\n";
            korva::ResetPendingSequence(table.terminals, "bench");
            korva::SequenceRecord& pending = korva::PendingSequence().record;
            korva::SetResidues(pending, residues);
            korva::AssignChains(pending, false);
            pending.name = "p" + std::to_string(w);
            auto window = std::make_unique<korva::TSeqWindow>(false);
            window->resize(800, 600);
            window->show();
            korva::RecordDigest digest = korva::DigestForWindow(window->record(), trypsin(), korva::GlobalDigestEnvironment());
            peptideRows += digest.peptides.peptides.size();
            korva::ScopedParentSequence parent(&window->record());
            korva::PeptideList list = std::move(digest.peptides);
            auto form = std::make_unique<korva::TPeptideForm>(std::move(list), trypsin(), std::move(digest), 1);
            form->resize(800, 600);
            form->show();
            sequences.push_back(std::move(window));
            peptides.push_back(std::move(form));
        }
        QApplication::processEvents();
    }
};

void BM_MassEditorOk(benchmark::State& state) {
    Workbench bench;
    for (auto _ : state) {
        korva::TEditMassDlg dialog(korva::globalMassTable(), "AA_MASS.MSS", kFolder);
        dialog.accept();
        korva::globalMassTable() = dialog.table();
        korva::LoadMassFile(korva::globalMassTable(), kFolder + dialog.massFileName());
        korva::qt::router().sendToAllChildren({korva::qt::Notification::MassesChanged, 0, 0, {}});
        for (auto& w : bench.sequences) benchmark::DoNotOptimize(w->grab());
        for (auto& w : bench.peptides) benchmark::DoNotOptimize(w->grab());
    }
    state.counters["peptides"] = static_cast<double>(bench.peptideRows);
}
BENCHMARK(BM_MassEditorOk)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_KorvaDigestOfTheSameSequences(benchmark::State& state) {
    Workbench bench;
    const std::string command = korvaPath + " digest --enzyme Trypsin --missed 2 --fasta " + kFolder + "sequences.fasta > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("korva digest failed");
}
BENCHMARK(BM_KorvaDigestOfTheSameSequences)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (argc > 1) korvaPath = argv[1];
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
