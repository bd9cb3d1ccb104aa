// The sequence window does this work on every mouse move and keystroke over a 10,000-residue protein with its
// cross-links and marks; each step has to fit well inside a 60 Hz frame (1 ms is 1/16 of one).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "shell/quick_highlight.h"
#include "shell/sequence_view.h"

namespace {

using namespace korva;

constexpr int kResidues = 10000;

std::unique_ptr<SequenceRecord> bigRecord() {
    static const char kLetters[] = "ARNDCQEGHILKMFPSTWYV";
    std::mt19937 random(77);
    std::string residues(kResidues, 'A');
    for (char& c : residues) c = kLetters[random() % 20];
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, defaultMassTable().terminals);
    SetResidues(*record, residues);
    AssignChains(*record, false);
    for (int k = 0; k < kMaxCrossLinks; ++k) {
        record->linkFirst[k] = static_cast<uint16_t>(1 + k * 300);
        record->linkSecond[k] = static_cast<uint16_t>(40 + k * 300);
    }
    for (int k = 0; k < kMaxMarks; ++k) record->marks[k] = static_cast<int16_t>(1 + k * 97);
    record->markCount = kMaxMarks;
    for (int p = 1; p <= kResidues; p += 13) record->attributes[p - 1] |= kUnderlineBit;
    return record;
}

const ViewMetrics kMetrics{.charWidth = 8, .lineHeight = 16, .paintWidth = 900, .paintHeight = 600};

void BM_Layout(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LayoutSequence(kResidues, kMetrics));
}
BENCHMARK(BM_Layout);

void BM_HitTestEveryPixelRow(benchmark::State& state) {
    const SequenceLayout layout = LayoutSequence(kResidues, kMetrics);
    for (auto _ : state)
        for (int y = 0; y < kMetrics.paintHeight; y += 4)
            benchmark::DoNotOptimize(HitTest(layout, kMetrics, kResidues, 100, y * 2, y));
}
BENCHMARK(BM_HitTestEveryPixelRow);

void BM_ApplyTwelvePatterns(benchmark::State& state) {
    auto record = bigRecord();
    PatternTable table{{{"R", "K", "N?T", "?C"}, {"W", "F", "Y", "LL"}, {"E", "D", "RGD", "N?S"}}};
    for (auto _ : state)
        benchmark::DoNotOptimize(ApplyHighlights(*record, table, {.invert = true, .isobaricLI = true}, 0));
}
BENCHMARK(BM_ApplyTwelvePatterns);

// A mouse move with the button held: the selection grows, the panels are recomputed, the visible lines rebuilt.
void BM_DragStep(benchmark::State& state) {
    auto record = bigRecord();
    const MassTable& table = defaultMassTable();
    const SequenceLayout layout = LayoutSequence(kResidues, kMetrics);
    SelectionSet selections;
    selections.press(5000, false);
    int n = 5001;
    for (auto _ : state) {
        selections.drag(n);
        n = n < 6000 ? n + 1 : 5001;
        benchmark::DoNotOptimize(ComputePanels(table, *record, selections, n, false));
        for (int line = 0; line < layout.visibleLines; ++line)
            benchmark::DoNotOptimize(BuildLine(table, *record, layout, 50 + line, {.threeLetter = false}));
    }
}
BENCHMARK(BM_DragStep);

void BM_CrossLinkBrackets(benchmark::State& state) {
    auto record = bigRecord();
    for (auto _ : state) benchmark::DoNotOptimize(CrossLinkBrackets(*record, false));
}
BENCHMARK(BM_CrossLinkBrackets);

}  // namespace
