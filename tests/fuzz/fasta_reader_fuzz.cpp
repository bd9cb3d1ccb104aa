// Feeds arbitrary bytes to the FastA reader; input starting with the gzip magic goes through the inflating
// path, so damaged compressed files are covered too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "seqio/fasta_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kLimit = 64;
    korva::FastaReader reader;
    reader.setResidueLimit(kLimit);
    reader.openBuffer(std::string_view(reinterpret_cast<const char*>(data), size));
    korva::FastaEntry entry;
    while (reader.next(entry)) {
        if (entry.residues.size() > kLimit || entry.header.size() > korva::kMaxFastaHeaderLength) __builtin_trap();
        if (entry.length < entry.residues.size()) __builtin_trap();
        for (char c : entry.residues)
            if (static_cast<unsigned char>(c) <= 32) __builtin_trap();
    }
    return 0;
}
