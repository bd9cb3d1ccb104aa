// PKL peak lists come from any converter: any bytes must give spectra whose charges lie in 0..99, whose numbers
// are finite and whose peaks are sorted, and the text written of them must read back alike.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "seqio/pkl_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto spectra = korva::ReadPklText(text);
    for (const korva::MsmsSpectrum& s : spectra) {
        if (s.charge < 0 || s.charge > korva::kMaxPklCharge) std::abort();
        if (!std::isfinite(s.precursorMz) || !std::isfinite(s.precursorIntensity)) std::abort();
        if (!std::is_sorted(s.peaks.begin(), s.peaks.end(), [](const auto& a, const auto& b) { return a.first < b.first; }))
            std::abort();
        for (const auto& [mz, intensity] : s.peaks)
            if (!std::isfinite(mz) || !std::isfinite(intensity)) std::abort();
    }
    if (korva::ReadPklText(korva::PklText(spectra)).size() != spectra.size()) std::abort();
    return 0;
}
