// Word and accession lookups over arbitrary target, index and accession files: an error or hits that ascend
// once each and stay within the index.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dbsearch/fasta_database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    const size_t a = std::min<size_t>(bytes.size(), data[0] * 8u), b = std::min<size_t>(bytes.size(), a + data[1] * 4u);
    const std::string trg = bytes.substr(0, a), ndx = bytes.substr(a, b - a), acc = bytes.substr(b);
    for (korva::IndexLayout layout : {korva::IndexLayout::Classic, korva::IndexLayout::Wide}) {
        std::string error;
        auto target = korva::RecordFile::open(korva::memorySource(trg), korva::IndexFileKind::Target, layout, error);
        auto index = korva::RecordFile::open(korva::memorySource(ndx), korva::IndexFileKind::Index, layout, error);
        if (target && index) {
            for (const char* word : {"ALPHA", "", "ZZZZZZZZZZZZZZZZ", "\x01"}) {
                error.clear();
                const auto hits = korva::FindWordIn(*target, *index, word, error);
                if (!hits && error.empty()) __builtin_trap();
                if (hits) {
                    if (hits->size() > index->count()) __builtin_trap();
                    for (size_t i = 1; i < hits->size(); ++i)
                        if ((*hits)[i] <= (*hits)[i - 1]) __builtin_trap();
                }
            }
        }
        auto accessions = korva::RecordFile::open(korva::memorySource(acc), korva::IndexFileKind::Accession, layout, error);
        if (accessions) {
            error.clear();
            const auto offset = korva::FindAccessionIn(*accessions, "p12345", error);
            if (offset && *offset < 0) __builtin_trap();
        }
    }
    return 0;
}
