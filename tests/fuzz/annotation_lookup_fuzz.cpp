// Looks an entry up in an arbitrary annotation index and flat file: found with lines up to "//", or refused.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dbsearch/fasta_database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const size_t split = data[0] % (size - 1) + 1;
    const int64_t wanted = data[1];
    const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::string index = bytes.substr(0, std::min(split, bytes.size()));
    const std::string flat = bytes.substr(std::min(split, bytes.size()));
    for (korva::IndexLayout layout : {korva::IndexLayout::Classic, korva::IndexLayout::Wide}) {
        std::string error;
        const auto lines = korva::ReadAnnotation(*korva::memorySource(index), layout, *korva::memorySource(flat),
                                                 wanted, error);
        if (!lines && error.empty()) __builtin_trap();
        if (lines && lines->size() > flat.size() + 1) __builtin_trap();
    }
    return 0;
}
