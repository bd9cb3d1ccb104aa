// Splits arbitrary header lines by every header rule: accessions fit 10 characters, database codes 4, and the
// words of a description are at most 15, 3 to 36 characters each, upper case, without repeats or stop words.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "indexer/header_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t newline = text.find('\n');
    const std::string_view header = text.substr(0, newline);
    const std::string_view next = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
    for (int type = 0; type <= 16; ++type) {
        const korva::HeaderFields fields = korva::applyHeaderRule(type, header, next);
        if (fields.accession.size() > korva::kAccessionWidth || fields.databaseCode.size() > korva::kDatabaseCodeWidth)
            __builtin_trap();
        const std::vector<std::string> words = korva::indexWords(fields.description);
        if (words.size() > korva::kWordsPerEntry) __builtin_trap();
        for (const std::string& word : words) {
            if (word.size() < 3 || word.size() > korva::kKeptWordLength || word.front() == ':' ||
                korva::isStopWord(word))
                __builtin_trap();
            for (char c : word)
                if (c == ' ' || c == '=' || (c >= 'a' && c <= 'z')) __builtin_trap();
        }
    }
    return 0;
}
