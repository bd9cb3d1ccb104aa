// Two result tables of arbitrary bytes combined: at most 400 proteins.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dbsearch/digest_result.h"

namespace {

std::string file(const std::string& table, int masses) {
    std::string bytes(korva::kPmsHeaderSize, '\0');
    for (int k = 0; k < 4; ++k) {
        bytes[4 + k] = static_cast<char>((korva::kPmsFormat >> (8 * k)) & 0xff);
        bytes[8 + k] = static_cast<char>((masses >> (8 * k)) & 0xff);
    }
    const auto description = korva::EncodeDescriptionRecord({});
    bytes.append(reinterpret_cast<const char*>(description.data()), description.size());
    korva::DigestSearchRecord record;
    record.massCount = static_cast<int16_t>(masses);
    const auto encoded = korva::EncodeSearchRecord(record);
    bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
    return bytes + table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const size_t split = data[0] % (size - 1) + 1;
    const int masses = data[1] == 255 ? 300 : data[1];
    const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    const auto a = korva::DecodePms(file(bytes.substr(0, std::min(split, bytes.size())), masses));
    const auto b = korva::DecodePms(file(bytes.substr(std::min(split, bytes.size())), masses));
    if (!a.result || !b.result) return 0;
    const auto combined = korva::CombineLists(korva::CombinedList(*a.result), korva::CombinedList(*b.result));
    if (combined.size() > 400) __builtin_trap();
    return 0;
}
