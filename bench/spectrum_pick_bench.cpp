// Taking one spectrum out of a large file is what korva peaks and the peak input do with a run of 20,000
// spectra: through the index it must cost the same for the first and the last spectrum; without one (or
// gzipped) it is a scan that grows with the position, and its cost per spectrum passed is what to watch.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "seqio/peak_file.h"
#include "tests/seqio/spectrum_fixtures.h"

namespace {

constexpr int kSpectra = 20000;
constexpr int kPeaks = 100;

struct Files {
    std::string indexed, plain, gzipped;
    Files() {
        std::mt19937 rng(2026);
        std::uniform_real_distribution<double> mz(100, 2000), intensity(1, 1e6);
        std::vector<korva::test::FixtureSpectrum> spectra(kSpectra);
        for (int k = 0; k < kSpectra; ++k) {
            auto& s = spectra[static_cast<size_t>(k)];
            s.scan = k + 1;
            s.msLevel = k % 5 == 0 ? 1 : 2;
            s.precursorMz = s.msLevel == 2 ? mz(rng) : 0;
            s.charge = 2;
            s.rtSeconds = k * 0.2;
            for (int i = 0; i < kPeaks; ++i) {
                s.mz.push_back(mz(rng));
                s.intensity.push_back(intensity(rng));
            }
        }
        const std::string folder = std::filesystem::temp_directory_path() / "korva-spectrum-bench-";
        korva::test::MzmlOptions options;
        options.encoding.zlib = true;
        const std::string text = korva::test::mzml(spectra, options);
        indexed = folder + "indexed.mzML";
        std::ofstream(indexed, std::ios::binary) << text;
        options.indexed = false;
        plain = folder + "plain.mzML";
        std::ofstream(plain, std::ios::binary) << korva::test::mzml(spectra, options);
        gzipped = folder + "indexed.mzML.gz";
        gzFile out = gzopen(gzipped.c_str(), "wb6");
        gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
        gzclose(out);
    }
    ~Files() {
        std::remove(indexed.c_str());
        std::remove(plain.c_str());
        std::remove(gzipped.c_str());
    }
};

const Files& files() {
    static Files f;
    return f;
}

void pick(benchmark::State& state, const std::string& path, korva::SpectrumChoice::By by) {
    const long long value = state.range(0);
    for (auto _ : state) {
        korva::SpectrumFile file;
        file.open(path, korva::SpectrumFormat::MzMl);
        auto spectrum = file.find(by, value);
        if (!spectrum || spectrum->mz.size() != kPeaks) state.SkipWithError("spectrum not found");
        benchmark::DoNotOptimize(spectrum);
    }
}

void BM_SpectrumByIndex(benchmark::State& state) { pick(state, files().indexed, korva::SpectrumChoice::By::Position); }
void BM_SpectrumByScanViaIndex(benchmark::State& state) { pick(state, files().indexed, korva::SpectrumChoice::By::Scan); }
void BM_SpectrumByStreamScan(benchmark::State& state) { pick(state, files().plain, korva::SpectrumChoice::By::Position); }
void BM_SpectrumByScanNumberStream(benchmark::State& state) { pick(state, files().plain, korva::SpectrumChoice::By::Scan); }
void BM_SpectrumGzipped(benchmark::State& state) { pick(state, files().gzipped, korva::SpectrumChoice::By::Position); }

BENCHMARK(BM_SpectrumByIndex)->Arg(1)->Arg(10000)->Arg(kSpectra)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectrumByScanViaIndex)->Arg(1)->Arg(kSpectra)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectrumByStreamScan)->Arg(1)->Arg(10000)->Arg(kSpectra)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectrumByScanNumberStream)->Arg(kSpectra)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectrumGzipped)->Arg(1)->Arg(kSpectra)->Unit(benchmark::kMillisecond);

}  // namespace
