// Reads arbitrary bytes as the index, target and accession files of a database (both layouts) and searches
// them: every value read is checked before use, so nothing may crash or read outside the files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "indexer/index_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 3, size - 3);
    const korva::IndexLayout layout = data[0] & 1 ? korva::IndexLayout::Wide : korva::IndexLayout::Classic;
    // The first bytes say where the index file ends and the target file begins.
    const size_t indexEnd = std::min<size_t>(bytes.size(), static_cast<size_t>(data[1]) * 4);
    const size_t targetEnd = std::min<size_t>(bytes.size(), indexEnd + static_cast<size_t>(data[2]) * 8);
    std::string error;
    std::optional<korva::WordIndex> index = korva::WordIndex::fromSources(
        korva::memorySource(std::string(bytes.substr(0, indexEnd))),
        korva::memorySource(std::string(bytes.substr(indexEnd, targetEnd - indexEnd))),
        korva::memorySource(std::string(bytes.substr(targetEnd))), layout, error);
    if (!index) return 0;
    (void)index->verify();
    for (uint64_t i = 0; i < index->targetEntries() && i < 64; ++i) {
        if (std::optional<korva::TargetEntry> entry = index->targetEntry(i)) {
            const std::vector<int64_t> offsets = index->findWord(std::string(entry->word.data(), 16));
            if (offsets.size() > index->indexEntries()) __builtin_trap();
            for (size_t k = 1; k < offsets.size(); ++k)
                if (offsets[k] <= offsets[k - 1]) __builtin_trap();
        }
    }
    for (uint64_t i = 0; i < index->accessionRecords() && i < 64; ++i)
        if (std::optional<korva::AccessionRecord> record = index->accessionRecord(i))
            (void)index->findAccession(std::string(record->accession.data(), record->accession.size()));
    (void)index->findWord("KINASE");
    (void)index->findAccession("P12345");
    return 0;
}
