// Text pasted into a window arrives as UTF-8 of any quality: decoding must never read past the input or give more
// bytes than it got, and every engine byte must survive the trip to a window and back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/text_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string bytes = korva::utf8ToCp1252(input);
    if (bytes.size() > input.size()) std::abort();
    if (korva::utf8ToCp1252(korva::cp1252ToUtf8(input)) != input) std::abort();
    // Without a "?" on either side every character was valid and has a byte, so the way back gives the input.
    if (bytes.find('?') == std::string::npos && input.find('?') == std::string_view::npos &&
        korva::cp1252ToUtf8(bytes) != input)
        std::abort();
    return 0;
}
