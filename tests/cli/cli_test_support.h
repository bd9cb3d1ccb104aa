#pragma once
// What every command-line test stands on: korva run in-process over a program folder of its own, seeded with
// the shipped data files (so settings written or read never touch the build tree), and the TSV it prints cut
// into lines and cells. Header-only: tests/CMakeLists.txt builds each folder's *_test.cpp files and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/korva/cli.h"
#include "platform/message_sink.h"
#include "tests/test_support.h"

namespace korva::cli {

struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// The cells of one TSV line.
inline std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> result;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        result.push_back(line.substr(start, tab - start));
    result.push_back(line.substr(start));
    return result;
}

// Every line of a TSV table cut into its cells, the header line first.
inline std::vector<std::vector<std::string>> rowsOf(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : lines(text)) rows.push_back(fields(line));
    return rows;
}

// A sequence file of the reader tests (tests/seqio/fixtures/).
inline std::string fixture(std::string_view name) {
    return std::string(KORVA_SOURCE_DIR "/tests/seqio/fixtures/") + std::string(name);
}

class CommandLineTest : public ::testing::Test {
protected:
    // `command`, when given, goes before the arguments of every run().
    explicit CommandLineTest(std::string command = {}) : command_(std::move(command)) {}

    void SetUp() override {
        launchFolder_ = std::filesystem::current_path();
        for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
    }
    // The engine's start-up changes the current folder; the next test must not start inside a removed one.
    void TearDown() override { std::filesystem::current_path(launchFolder_); }

    Result run(std::vector<std::string> args, const std::string& input = "") {
        if (!command_.empty()) args.insert(args.begin(), command_);
        std::istringstream in(input);
        std::ostringstream out, err;
        Result result;
        result.code = cli::run(args, Environment{folder.file("korva")}, in, out, err);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    test::ScratchFolder folder;
    RecordingSink sink;
    ScopedMessageSink scoped{sink};

private:
    std::string command_;
    std::filesystem::path launchFolder_;
};

}  // namespace korva::cli
