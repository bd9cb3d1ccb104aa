// The spectrum viewer on a long run: opening lists every spectrum once, and each step reads one spectrum through
// the index, so stepping through 1,000 spectra of a 50,000-spectrum file must cost the list plus 1,000 reads, not
// 1,000 scans. The file is bench/make_mzml.py's, named by KORVA_MSMS_BENCH_FILE (bench/msms_step_bench.sh makes it
// and times pymzml on the same steps); without it the benchmark is skipped.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "ms/msms_viewer.h"

namespace {

constexpr size_t kSteps = 1000;

void BM_MsmsViewerOpenAndStep(benchmark::State& state) {
    const char* path = std::getenv("KORVA_MSMS_BENCH_FILE");
    if (!path) {
        state.SkipWithError("KORVA_MSMS_BENCH_FILE is not set (bench/msms_step_bench.sh sets it)");
        return;
    }
    for (auto _ : state) {
        korva::MsmsSpectrumFile file;
        if (!file.open(path)) {
            state.SkipWithError(file.error().c_str());
            return;
        }
        size_t peaks = 0;
        for (size_t k = 1; k <= kSteps && k <= file.count(); ++k) peaks += file.spectrum(k)->peaks.size();
        benchmark::DoNotOptimize(peaks);
    }
}
BENCHMARK(BM_MsmsViewerOpenAndStep)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
