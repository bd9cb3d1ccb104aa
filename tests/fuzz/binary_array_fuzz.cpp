// The array decoder of the spectrum files: base64, then zlib when the first byte says so, then numbers of the
// kind and byte order the first byte picks.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "seqio/binary_array.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    auto bytes = korva::DecodeBase64(text);
    if (!bytes) return 0;
    if (bytes->size() > text.size()) __builtin_trap();
    if (data[0] & 1) {
        bytes = korva::InflateZlib(*bytes, 1 << 20);
        if (!bytes) return 0;
        if (bytes->size() > (1u << 20)) __builtin_trap();
    }
    const auto number = static_cast<korva::ArrayNumber>((data[0] >> 1) & 3);
    const auto order = (data[0] & 8) ? korva::ByteOrder::Big : korva::ByteOrder::Little;
    std::vector<double> values;
    const bool ok = korva::DecodeNumbers(*bytes, number, order, values);
    if (ok != (bytes->size() % korva::ArrayNumberSize(number) == 0)) __builtin_trap();
    if (ok && values.size() * korva::ArrayNumberSize(number) != bytes->size()) __builtin_trap();
    return 0;
}
