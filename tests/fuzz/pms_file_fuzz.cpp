// Result files whose table part is arbitrary: refused with a reason, or read back to the same bytes' meaning.
// The fixed blocks in front come from a valid search record so the fuzzer spends its time on the table.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dbsearch/pms_file.h"

namespace {

std::string prefix(bool wide, int masses) {
    std::string bytes(korva::kPmsHeaderSize, '\0');
    const int32_t format = wide ? korva::kPmsWideFormat : korva::kPmsFormat;
    for (int k = 0; k < 4; ++k) {
        bytes[4 + k] = static_cast<char>((format >> (8 * k)) & 0xff);
        bytes[8 + k] = static_cast<char>((masses >> (8 * k)) & 0xff);
    }
    const auto description = korva::EncodeDescriptionRecord({});
    bytes.append(reinterpret_cast<const char*>(description.data()), description.size());
    korva::DigestSearchRecord record;
    record.massCount = static_cast<int16_t>(masses);
    const auto encoded = korva::EncodeSearchRecord(record);
    bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // First byte: bit 0 wide format, bit 1 the whole input is the file; second byte: the mass count (255 stands for 300, the most a search has).
    const bool wide = data[0] & 1;
    const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::string bytes = (data[0] & 2) ? rest : prefix(wide, data[1] == 255 ? 300 : data[1]) + rest;
    const korva::PmsParse parse = korva::DecodePms(bytes);
    if (!parse.result) {
        if (parse.error == korva::PmsError::None) __builtin_trap();
        return 0;
    }
    // What was accepted writes out and reads back the same.
    const korva::PmsParse again = korva::DecodePms(korva::EncodePms(*parse.result));
    if (!again.result || !(again.result->table == parse.result->table) || !(again.result->record == parse.result->record))
        __builtin_trap();
    return 0;
}
