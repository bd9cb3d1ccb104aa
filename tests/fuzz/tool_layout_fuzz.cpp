// The LAYOUT value comes from a settings file that users edit and copy around. Whatever it holds, reading it
// must not fail, and every control it places must be written back to the same five characters.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/main_window_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korva;
    const std::string_view layout(reinterpret_cast<const char*>(data), size);
    for (int controls : {1, 5, kToolAreaControlCount}) {
        const auto placements = ParseToolLayout(layout, controls);
        if (placements.empty()) continue;
        if (placements.size() != static_cast<size_t>(controls)) std::abort();
        for (int i = 0; i < controls; ++i) {
            if (!placements[i]) continue;
            const ToolPlacement& place = *placements[i];
            if (place.row < 1 || place.row > kToolRows || place.left < 1 || place.left >= kMaxToolLeft) std::abort();
            if (BuildToolLayout({{ToolTop(place.row), place.left}}) != layout.substr(i * 5, 5)) std::abort();
        }
    }
    return 0;
}
