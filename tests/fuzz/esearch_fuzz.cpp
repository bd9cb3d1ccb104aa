// Arbitrary bytes as an esearch answer: every id kept must be digits, since it goes into the next request.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "external/entrez.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const korva::EsearchResult result = korva::ReadEsearch(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!result.ok && (!result.ids.empty() || result.error.empty())) __builtin_trap();
    if (result.count < 0) __builtin_trap();
    for (const std::string& id : result.ids)
        for (const char c : id)
            if (c < '0' || c > '9') __builtin_trap();
    const korva::HttpRequest request =
        korva::EfetchRequest(korva::EntrezDatabase::Protein, korva::EntrezDisplay::Fasta, result.ids, korva::WebServices{});
    if (request.url.find_first_of("#& ", request.url.find("id=")) < request.url.find("&rettype")) __builtin_trap();
    return 0;
}
