// Arbitrary text as fetched Entrez records: the hit list in both displays and every hit's record.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "external/entrez.h"
#include "external/web_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines =
        korva::SplitAnswerLines(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const korva::EntrezDisplay display : {korva::EntrezDisplay::Fasta, korva::EntrezDisplay::GenPept}) {
        const std::vector<korva::EntrezHit> hits = korva::BuildHitList(lines, display);
        for (size_t k = 0; k < hits.size(); ++k) {
            if (hits[k].line >= lines.size()) __builtin_trap();
            if (k > 0 && hits[k].line <= hits[k - 1].line) __builtin_trap();
            const auto record = korva::HitRecord(lines, hits, k);
            if (!record) __builtin_trap();
            korva::HitRecordText(*record, display);
        }
        korva::EntrezReportLines(korva::EntrezQuery{}, hits, {0, 5}, true);
    }
    return 0;
}
