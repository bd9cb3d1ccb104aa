// The level editor pastes whatever the clipboard holds: any text must paste without failing, and the level it
// gives fits back into a map, element for element where they lie inside the sequence.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "digest/coverage_level_editor.h"
#include "digest/coverage_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korva;
    static const CoverageEnvironment environment;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CoverageLevel level{"t", "Digest", 255, {}};
    CoverageLevelEditor editor(level);
    const int taken = editor.paste(text);
    if (taken < 0 || editor.rows.size() < static_cast<size_t>(taken)) __builtin_trap();
    const CoverageLevel result = editor.result();
    if (result.kind != "Digest") __builtin_trap();
    auto map = std::make_unique<tCovSeq>(environment);
    map->read("COVERAGE MAP\r\nx\r\n" + std::string(300, 'A') + "\r\n", true);
    const int refused = ReplaceCoverageLevel(*map, 0, result);
    if (map->level(0).elements.size() + static_cast<size_t>(refused) != result.elements.size()) __builtin_trap();
    return 0;
}
