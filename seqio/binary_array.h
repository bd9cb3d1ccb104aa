#pragma once
// The number arrays of spectrum files: base64 text, optionally zlib-compressed, holding 32- or 64-bit floats or
// integers in either byte order. Every step checks its input, so a damaged array is refused, never half-read.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

// An inflated array larger than this (8 million 64-bit values) is refused: no real spectrum comes near it, a zip
// bomb does.
constexpr size_t kMaxDecodedArrayBytes = 64u * 1024 * 1024;

enum class ArrayNumber { Float32, Float64, Int32, Int64 };
enum class ByteOrder { Little, Big };

// The bytes of base64 text; blanks and line ends inside are skipped, "=" padding may be missing. Empty optional
// for any other character, a "=" before the end or a length that cannot be base64.
std::optional<std::string> DecodeBase64(std::string_view text);
// The bytes a zlib stream (with its header) inflates to; empty optional when the stream is damaged, ends early or
// would grow beyond maxBytes (then *tooLarge is set, when given).
std::optional<std::string> InflateZlib(std::string_view data, size_t maxBytes = kMaxDecodedArrayBytes,
                                       bool* tooLarge = nullptr);
// The numbers of a byte array; false when its length is not a whole number of values.
bool DecodeNumbers(std::string_view bytes, ArrayNumber number, ByteOrder order, std::vector<double>& out);
size_t ArrayNumberSize(ArrayNumber number);

}  // namespace korva
