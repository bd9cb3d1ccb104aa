#include "seqio/binary_array.h"

#include <zlib.h>

#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

namespace korva {

namespace {

constexpr std::array<int8_t, 256> base64Values() {
    std::array<int8_t, 256> values{};
    values.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
    return values;
}
constexpr std::array<int8_t, 256> kBase64 = base64Values();

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

template <typename Unsigned>
Unsigned loadUnsigned(const unsigned char* p, ByteOrder order) {
    Unsigned value = 0;
    constexpr size_t n = sizeof(Unsigned);
    for (size_t i = 0; i < n; ++i) {
        const size_t k = order == ByteOrder::Little ? n - 1 - i : i;
        value = static_cast<Unsigned>((value << 8) | p[k]);
    }
    return value;
}

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    uint32_t group = 0;
    int bits = 0;
    size_t padding = 0;
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int v = kBase64[static_cast<unsigned char>(c)];
        if (v < 0 || padding > 0) return std::nullopt;   // a stray byte, or data after the padding
        group = (group << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((group >> bits) & 0xFF));
        }
    }
    // Six leftover bits can never hold a byte: the text was cut.
    if (bits >= 6 || padding > 2) return std::nullopt;
    return out;
}

std::optional<std::string> InflateZlib(std::string_view data, size_t maxBytes, bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return std::nullopt;
    std::string out;
    // Arrays of numbers compress by two to four; start there and grow.
    out.resize(std::min(maxBytes, std::max<size_t>(data.size() * 4, 1024)));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    size_t inLeft = data.size();
    size_t written = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        if (written == out.size()) {
            if (out.size() >= maxBytes) {
                if (tooLarge) *tooLarge = true;
                break;
            }
            out.resize(std::min(maxBytes, out.size() * 2));
        }
        const uInt inChunk = static_cast<uInt>(std::min<size_t>(inLeft, UINT_MAX));
        stream.avail_in = inChunk;
        const uInt outChunk = static_cast<uInt>(std::min<size_t>(out.size() - written, UINT_MAX));
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + written);
        stream.avail_out = outChunk;
        status = inflate(&stream, Z_NO_FLUSH);
        inLeft -= inChunk - stream.avail_in;
        written += outChunk - stream.avail_out;
        if (status == Z_BUF_ERROR && stream.avail_out > 0) break;   // the input ended before the stream did
        if (status == Z_BUF_ERROR) status = Z_OK;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) return std::nullopt;
    out.resize(written);
    return out;
}

size_t ArrayNumberSize(ArrayNumber number) {
    return (number == ArrayNumber::Float32 || number == ArrayNumber::Int32) ? 4 : 8;
}

bool DecodeNumbers(std::string_view bytes, ArrayNumber number, ByteOrder order, std::vector<double>& out) {
    const size_t size = ArrayNumberSize(number);
    if (bytes.size() % size != 0) return false;
    const size_t n = bytes.size() / size;
    out.resize(n);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < n; ++i, p += size) {
        switch (number) {
        case ArrayNumber::Float32: out[i] = std::bit_cast<float>(loadUnsigned<uint32_t>(p, order)); break;
        case ArrayNumber::Float64: out[i] = std::bit_cast<double>(loadUnsigned<uint64_t>(p, order)); break;
        case ArrayNumber::Int32: out[i] = static_cast<int32_t>(loadUnsigned<uint32_t>(p, order)); break;
        case ArrayNumber::Int64: out[i] = static_cast<double>(static_cast<int64_t>(loadUnsigned<uint64_t>(p, order))); break;
        }
    }
    return true;
}

}  // namespace korva
