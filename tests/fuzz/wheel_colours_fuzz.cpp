// Residue colour tables come from other users' folders: any bytes must read without failing, every colour read is
// one (at most 0xFFFFFF), index 0 is never touched, and what is written reads back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "graphs/helical_wheel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const korva::WheelColours defaults = korva::DefaultWheelColours();
    const korva::WheelColours read = korva::ReadWheelColours(text, defaults);
    for (korva::WheelColour colour : read)
        if (colour > korva::kWheelColourLimit) __builtin_trap();
    if (read[0] != defaults[0]) __builtin_trap();
    if (korva::ReadWheelColours(korva::WriteWheelColours(read), defaults) != read) __builtin_trap();
    return 0;
}
