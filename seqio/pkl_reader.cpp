#include "seqio/pkl_reader.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/number_format.h"
#include "platform/text_util.h"

namespace korva {

namespace {

// Up to four words of a line, separated by blanks or tabs; the count says whether there were more.
struct Words {
    std::string_view word[4];
    int count = 0;
};

Words splitLine(std::string_view line) {
    Words words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i == line.size()) break;
        const size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        if (words.count < 4) words.word[words.count] = line.substr(start, i - start);
        ++words.count;
        if (words.count > 3) break;
    }
    return words;
}

std::optional<double> finite(std::string_view word) {
    const std::optional<double> value = parseDouble(word);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

int chargeOf(std::string_view word) {
    const std::optional<long long> z = parseInteger(word);
    if (z && *z >= 1 && *z <= kMaxPklCharge) return static_cast<int>(*z);
    // "2.0" is written by some converters.
    const std::optional<double> d = finite(word);
    if (d && *d == std::floor(*d) && *d >= 1 && *d <= kMaxPklCharge) return static_cast<int>(*d);
    return 0;
}

}  // namespace

std::vector<MsmsSpectrum> ReadPklText(std::string_view text) {
    std::vector<MsmsSpectrum> spectra;
    bool inSpectrum = false;
    size_t at = 0;
    auto sortLast = [&] {
        if (!spectra.empty())
            std::stable_sort(spectra.back().peaks.begin(), spectra.back().peaks.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
    };
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        const Words words = splitLine(line);
        if (words.count == 0) {
            inSpectrum = false;
            continue;
        }
        if (words.count == 3) {
            const std::optional<double> mz = finite(words.word[0]);
            const std::optional<double> intensity = finite(words.word[1]);
            if (!mz || !intensity) continue;
            sortLast();
            spectra.push_back({*mz, *intensity, chargeOf(words.word[2]), {}});
            inSpectrum = true;
        } else if (words.count == 2 && inSpectrum) {
            const std::optional<double> mz = finite(words.word[0]);
            const std::optional<double> intensity = finite(words.word[1]);
            if (mz && intensity) spectra.back().peaks.emplace_back(*mz, *intensity);
        }
    }
    sortLast();
    return spectra;
}

std::string PklText(const std::vector<MsmsSpectrum>& spectra) {
    std::string text;
    for (const MsmsSpectrum& s : spectra) {
        text += formatFixed(s.precursorMz, 6) + '\t' + formatFixed(s.precursorIntensity, 4) + '\t' + std::to_string(s.charge) + '\n';
        for (const auto& [mz, intensity] : s.peaks) text += formatFixed(mz, 6) + '\t' + formatFixed(intensity, 4) + '\n';
        text += '\n';
    }
    return text;
}

}  // namespace korva
