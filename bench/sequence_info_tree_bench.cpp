// The information tree is rebuilt on every mouse move over the residues (its highlight counts and selected masses
// follow the mouse), and a report job is built when printing starts: both over a 10,000-residue protein of seven
// chains with modifications and cross-links. A mouse move has to fit well inside a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "shell/sequence_info_tree.h"
#include "shell/sequence_report.h"
#include "shell/sequence_view.h"

namespace {

using namespace korva;

std::unique_ptr<SequenceRecord> bigRecord(const MassTable& table) {
    static const char kLetters[] = "ARNDCQEGHILKMFPSTWYV";
    std::mt19937 random(78);
    std::string residues(kMaxResidues, 'A');
    for (char& c : residues) c = kLetters[random() % 20];
    for (int chain = 1; chain < kMaxChains; ++chain) residues[static_cast<size_t>(chain * 1400)] = '-';
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table.terminals);
    SetResidues(*record, residues);
    AssignChains(*record, false);
    GroupSlot phospho;
    SetGroupFormula(phospho, table.elements, "Phosphoryl", "P1O3H1");
    for (int k = 0; k < kMaxModifications; ++k) {
        phospho.position = 3 + k * 450;
        AddModification(*record, phospho);
    }
    for (int k = 0; k < kMaxCrossLinks; ++k) AddCrossLink(*record, 1 + k * 300, 40 + k * 300);
    return record;
}

void BM_InfoTreeOnMouseMove(benchmark::State& state) {
    const MassTable table = defaultMassTable();
    auto record = bigRecord(table);
    SelectionSet selections;
    selections.press(100, false);
    selections.drag(900);
    selections.release();
    for (auto _ : state) {
        InfoTreeInputs inputs;
        inputs.counts = CountHighlights(*record, selections);
        inputs.hasSelection = true;
        inputs.chargeAtPH = 5;
        benchmark::DoNotOptimize(InfoTreeText(BuildInfoTree(table, *record, inputs)));
    }
}
BENCHMARK(BM_InfoTreeOnMouseMove)->Unit(benchmark::kMicrosecond);

void BM_ReportJob(benchmark::State& state) {
    const MassTable table = defaultMassTable();
    auto record = bigRecord(table);
    const SequenceOrigin origin;
    ReportOptions options;
    options.threeLetter = true;
    options.mark10 = true;
    for (auto _ : state) {
        const SequenceReportJob job =
            BuildSequenceReport(table, *record, origin, {}, "AA_MASS", {}, "big", options);
        benchmark::DoNotOptimize(ReportSequenceLines(job, 15));
    }
}
BENCHMARK(BM_ReportJob)->Unit(benchmark::kMillisecond);

}  // namespace
