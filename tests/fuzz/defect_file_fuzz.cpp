// Peptide mass lists for the mass-defect study come from anywhere: any bytes must read without failing, the
// block reader must agree with the text reader, and every bin must hold only what was let in.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "digest/mass_defect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    korva::DefectOptions options;
    options.peptidesToRead = 1000;
    options.low = 0;
    korva::DefectStudy fromText(options);
    fromText.addText(text);
    std::istringstream in{std::string(text)};
    korva::DefectStudy fromStream(options);
    fromStream.addStream(in);
    if (fromText.used() != fromStream.used()) __builtin_trap();
    int64_t counted = 0;
    for (int bin = fromText.firstDrawnBin(); bin <= fromText.lastDrawnBin(); ++bin) {
        const korva::DefectBin& b = fromText.bins()[static_cast<size_t>(bin)];
        if (b.inside + b.outside != b.count || !std::isfinite(b.sumDeviation)) __builtin_trap();
        counted += b.count;
    }
    for (int bin = 0; bin < fromText.firstDrawnBin(); ++bin) counted += fromText.bins()[static_cast<size_t>(bin)].count;
    if (counted != fromText.used()) __builtin_trap();
    return 0;
}
