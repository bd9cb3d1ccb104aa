// Indexes arbitrary bytes as a database (the first byte picks the database type) and checks that what was
// written reads back sound: every key's offsets ascend once each, starts follow counts, and every offset found
// is the ">" of an entry.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "indexer/database_format.h"
#include "indexer/index_builder.h"
#include "indexer/index_files.h"

namespace {

std::string scratchFolder() {
    static const std::string folder = [] {
        std::string name = (std::filesystem::temp_directory_path() / "korva-indexer-fuzz-XXXXXX").string();
        if (!::mkdtemp(name.data())) std::abort();
        return name;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string folder = scratchFolder();
    const std::string path = folder + "/db.fasta";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    korva::IndexOptions options;
    options.databaseType = data[0] % korva::kDatabaseTypeCount;
    options.memoryBudget = 512;   // spill to sorted runs even for small inputs
    options.maxMergeFanIn = 2;
    const korva::IndexResult result = korva::buildWordIndex(path, options);
    if (result.status == korva::IndexStatus::Done) {
        std::string error;
        std::optional<korva::WordIndex> index = korva::WordIndex::open(korva::databaseBase(path), error);
        if (!index || !index->verify().empty()) __builtin_trap();
        for (uint64_t i = 0; i < index->targetEntries(); ++i) {
            const std::optional<korva::TargetEntry> entry = index->targetEntry(i);
            if (!entry) __builtin_trap();
            for (int64_t offset : index->findWord(std::string(entry->word.data(), entry->word.size()))) {
                if (offset < 0 || static_cast<size_t>(offset) >= bytes.size() || bytes[offset] != '>') __builtin_trap();
                if (offset > 0 && bytes[offset - 1] != '\n' && bytes[offset - 1] != '\r') __builtin_trap();
            }
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename() != "db.fasta") {
            // A finished run leaves its four files; anything else is a temporary file left behind.
            const std::string ext = entry.path().extension().string();
            if (result.status != korva::IndexStatus::Done ||
                (ext != ".NDX" && ext != ".TRG" && ext != ".ACC" && ext != ".FAC"))
                __builtin_trap();
            std::filesystem::remove(entry.path());
        }
    return 0;
}
