// One MGF spectrum: "KEY=value" lines, then one peak per line ("m/z intensity").
#include <algorithm>

#include "platform/number_format.h"
#include "seqio/ascii_buffer.h"
#include "seqio/spectrum_readers.h"

namespace korva {

bool ReadMgfSpectrum(std::string_view text, Spectrum& s, bool withPeaks, std::string& error) {
    (void)error;
    s.info.msLevel = 2;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trimText(text.substr(start, end - start));
        start = end + 1;
        if (line.empty()) continue;
        if (line[0] >= '0' && line[0] <= '9') {
            ++s.info.peakCount;
            if (!withPeaks) continue;
            size_t i = 0;
            auto word = [&]() {
                while (i < line.size() && isBlankOrTab(line[i])) ++i;
                const size_t from = i;
                while (i < line.size() && !isBlankOrTab(line[i])) ++i;
                return line.substr(from, i - from);
            };
            const std::string_view mz = word();
            const std::string_view intensity = word();
            s.mz.push_back(parseDouble(mz).value_or(0));
            s.intensity.push_back(parseDouble(intensity).value_or(0));
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = trimText(line.substr(eq + 1));
        if (key == "TITLE") {
            s.info.id = std::string(value);
        } else if (key == "PEPMASS") {
            const size_t blank = value.find_first_of(" \t");
            s.info.precursorMz = parseDouble(value.substr(0, blank)).value_or(0);
            if (blank != std::string_view::npos) s.info.precursorIntensity = parseDouble(value.substr(blank)).value_or(0);
        } else if (key == "CHARGE") {
            const long long z = LeadingWholeNumber(value);
            const size_t digits = value.find_first_not_of("0123456789");
            const bool negative = digits != std::string_view::npos && value[digits] == '-';
            s.info.charge = static_cast<int>(std::min<long long>(z, 1000)) * (negative ? -1 : 1);
        } else if (key == "SCANS") {
            s.info.scan = LeadingWholeNumber(value);
        } else if (key == "RTINSECONDS") {
            const size_t dash = value.find('-', 1);
            s.info.retentionSeconds = parseDouble(value.substr(0, dash)).value_or(-1);
        }
    }
    return true;
}

}  // namespace korva
