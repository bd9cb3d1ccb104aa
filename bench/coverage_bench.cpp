// The coverage map of eight levels of 4,000 elements on 10,000 residues: read from its file and counted, and the
// display list of one screen (about 700 x 600 pixels) built, which a paint draws.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "digest/coverage_drawing.h"
#include "digest/coverage_map.h"

namespace korva {
namespace {

std::string bigMap() {
    std::mt19937 rng(44);
    std::string text = "COVERAGE MAP\r\nbench\r\n";
    const char letters[] = "ACDEFGHIKLMNPQRSTVWY";
    for (int i = 0; i < 10000; ++i) text += letters[rng() % 20];
    text += "\r\n";
    for (int l = 0; l < kCoverageLevels; ++l) {
        text += "LEVEL\tlevel " + std::to_string(l) + "\tDigest\t255\r\n";
        for (int k = 0; k < kMaxCoverageElements; ++k) {
            const int first = 1 + static_cast<int>(rng() % 9960);
            text += "#0\t" + std::to_string(first) + "\t" + std::to_string(first + static_cast<int>(rng() % 40)) +
                    "\t" + std::to_string(k) + "\t\r\n";
        }
    }
    return text;
}

void BM_CoverageReadAndCount(benchmark::State& state) {
    const std::string text = bigMap();
    const CoverageEnvironment environment;
    for (auto _ : state) {
        auto map = std::make_unique<tCovSeq>(environment);
        map->read(text, true);
        benchmark::DoNotOptimize(map->countCoverage());
    }
}
BENCHMARK(BM_CoverageReadAndCount)->Unit(benchmark::kMillisecond);

void BM_CoverageScreenItems(benchmark::State& state) {
    const CoverageEnvironment environment;
    auto map = std::make_unique<tCovSeq>(environment);
    map->read(bigMap(), true);
    map->labelMode = CoverageLabelMode::Label;
    const CoverageFontMetrics metrics{11, 8, 15};
    const int screenLines = 600 / MeasureCoverage(*map, metrics).block + 2;
    for (auto _ : state) benchmark::DoNotOptimize(BuildCoverageDrawing(*map, metrics, 80, 80, screenLines));
}
BENCHMARK(BM_CoverageScreenItems)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korva
