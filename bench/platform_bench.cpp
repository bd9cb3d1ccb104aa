// The line reader carries every database scan, and number formatting every table row and written file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/file_util.h"
#include "platform/number_format.h"

namespace {

// A FastA-like file: a header line and 60-residue lines, CR LF ended, about 16 MB.
const std::string& fastaLikeFile() {
    static const std::string path = [] {
        std::string text;
        const std::string residues = "MKWVTFISLLLLFSSAYSRGVFRRDTHKSEIAHRFKDLGEEHFKGLVLIAFSQYLQQCPF";
        for (int entry = 0; text.size() < 16'000'000; ++entry) {
            text += ">sp|P" + std::to_string(10000 + entry) + "| Serum albumin OS=Homo sapiens\r\n";
            for (int line = 0; line < 10; ++line) text += residues + "\r\n";
        }
        char name[] = "/tmp/korva-bench-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
        close(fd);
        std::atexit([] { std::remove(fastaLikeFile().c_str()); });
        return std::string(name);
    }();
    return path;
}

void BM_LineReaderFile(benchmark::State& state) {
    const std::string& path = fastaLikeFile();
    int64_t bytes = 0;
    for (auto _ : state) {
        korva::LineReader reader;
        reader.open(path);
        std::string line;
        size_t lines = 0;
        while (reader.next(line)) ++lines;
        benchmark::DoNotOptimize(lines);
        bytes += static_cast<int64_t>(reader.offset());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_LineReaderFile)->Unit(benchmark::kMillisecond);

void BM_PascalFormatRow(benchmark::State& state) {
    double mass = 1234.56789;
    for (auto _ : state) {
        mass += 0.001;
        benchmark::DoNotOptimize(
            korva::pascalFormat("%3d %1d %10.4f %8.2f %5.2f %s", {42LL, 1LL, mass, mass / 2, 6.5, "PEPTIDEK"}));
    }
}
BENCHMARK(BM_PascalFormatRow);

void BM_FormatFixed(benchmark::State& state) {
    double value = 0.1;
    for (auto _ : state) {
        value += 1.37;
        benchmark::DoNotOptimize(korva::formatFixed(value, 4, 10));
    }
}
BENCHMARK(BM_FormatFixed);

void BM_ParseDouble(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(korva::parseDouble(" 1234.5678 "));
}
BENCHMARK(BM_ParseDouble);

}  // namespace
