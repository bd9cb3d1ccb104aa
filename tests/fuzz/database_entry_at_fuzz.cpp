// Reads an entry and its listed header at an offset of arbitrary database bytes: either refused as no entry
// start, or read within the record's capacity.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "dbsearch/fasta_database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int64_t offset = data[0] % 64;
    const int textFormat = 1 + data[1] % 4;
    const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::unique_ptr<korva::ByteSource> source = korva::memorySource(bytes);
    static auto record = std::make_unique<korva::SequenceRecord>();
    std::string error, notice;
    if (korva::ReadEntryAtSource(*source, offset, *record, error, &notice)) {
        if (record->length < 0 || record->length > korva::kMaxResidues || record->name.size() > 255) __builtin_trap();
        if (static_cast<size_t>(offset) >= bytes.size() || bytes[static_cast<size_t>(offset)] != '>') __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }
    error.clear();
    if (!korva::ReadHitRow(*source, textFormat, offset, error) && error.empty()) __builtin_trap();
    return 0;
}
