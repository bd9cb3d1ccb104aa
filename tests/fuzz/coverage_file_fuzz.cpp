// Coverage files come from other users and other programs: any bytes must read without failing, as a new map and
// as levels added to a map; every element kept lies inside the sequence on its level's lanes, and what the map
// writes reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "digest/coverage_drawing.h"
#include "digest/coverage_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korva;
    static const CoverageEnvironment environment;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto map = std::make_unique<tCovSeq>(environment);
    map->read(text, true);
    map->read(text, false);
    for (int l = 0; l < kCoverageLevels; ++l) {
        const CoverageLevel& level = map->level(l);
        if (level.elements.size() > static_cast<size_t>(kMaxCoverageElements)) __builtin_trap();
        for (const CoverageElement& e : level.elements) {
            if (e.first < 1 || e.last < e.first || e.last > map->length()) __builtin_trap();
            if (e.lane / kCoverageLanes != l) __builtin_trap();
            if (!(map->laneMask(e.first) & (1u << e.lane))) __builtin_trap();
        }
    }
    const CoverageCounts counts = map->countCoverage();
    if (counts.uncovered + counts.covered() != map->length()) __builtin_trap();
    map->labelMode = CoverageLabelMode::FirstLast;
    map->residuesPerLine = 7;
    BuildCoverageDrawing(*map, {11, 9, 15});
    const std::string written = map->fileText();
    auto back = std::make_unique<tCovSeq>(environment);
    back->read(written, true);
    if (back->fileText() != written) __builtin_trap();
    return 0;
}
