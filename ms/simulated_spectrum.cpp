/*
 * Compares a simulated spectrum with a measured one. TheoreticalPeaks turns each peptide mass into
 * a singly protonated m/z with a tolerance window, and MeasuredPeaks takes the enabled peaks and
 * scales their heights. Both lists are sorted by m/z, which MergePeaks needs, since it walks them
 * once in step. The merge rows, which hold indices into both lists, feed the match count, the
 * summary and the table text; the caption and mouse text serve the plot.
 */
#include "ms/simulated_spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/settings.h"

namespace korva {

namespace {

// Used with stable_sort, so peaks of equal m/z keep their input order and indices.
bool byMz(const SpectrumPeak& a, const SpectrumPeak& b) { return a.mz < b.mz; }

std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%10.4f", value);
    return text;
}

}  // namespace

SpectrumEnvironment GlobalSpectrumEnvironment() {
    const GlobalDefRec& global = globalSettings().defaults;
    return {ProteinMassType(global.displayFlags), global.searchTolerance};
}

std::vector<SpectrumPeak> TheoreticalPeaks(const PeptideList& list, const SpectrumEnvironment& environment) {
    const bool mono = environment.massType == kMonoMass;
    const double hydrogen = mono ? kHydrogenMono : kHydrogenAverage;
    std::vector<SpectrumPeak> peaks;
    peaks.reserve(list.peptides.size());
    for (size_t i = 0; i < list.peptides.size(); ++i) {
        const double mz = list.peptides[i].mass[mono ? kMonoMass : kAverageMass] + hydrogen;
        // The window is a percentage of m/z: 1000 at 0.01% gives a half-width of 0.1.
        peaks.push_back({mz, 0, mz * environment.tolerancePercent / 100, static_cast<int32_t>(i)});
    }
    std::stable_sort(peaks.begin(), peaks.end(), byMz);
    return peaks;
}

double TheoreticalHeight(double lowAbundance, double highAbundance) {
    // A quarter of the abundance range, truncated: 0..1000 gives 250.
    return std::trunc((highAbundance - lowAbundance) / 4);
}

std::vector<SpectrumPeak> MeasuredPeaks(const PeakList& list) {
    std::vector<SpectrumPeak> peaks;
    // Starting at 100 keeps small spectra at divisor 1.
    double largest = 100;
    for (size_t i = 0; i < list.entries.size(); ++i) {
        const Peak& peak = list.entries[i];
        if (!peak.on || !(peak.mass > 0)) continue;
        largest = std::max(largest, peak.intensity);
        peaks.push_back({peak.mass, peak.intensity, 0, static_cast<int32_t>(i)});
    }
    // 64-bit: a spectrum's intensities pass 2^31 easily. Beyond 2^62 nobody measures.
    const auto whole = [](double value) { return std::llround(std::clamp(value, 0.0, 4.0e18)); };
    // Integer division brings heights to about 10000 at most: a largest of 250000 gives divisor
    // 26, and that peak becomes 9615.
    const long long divisor = whole(largest) / 10000 + 1;
    // `height` still holds the raw intensity here and is replaced by its scaled whole value.
    for (SpectrumPeak& peak : peaks) peak.height = static_cast<double>(whole(peak.height) / divisor);
    std::stable_sort(peaks.begin(), peaks.end(), byMz);
    return peaks;
}

int SpectrumTickStep(double span) {
    if (span > 2000) return 50;
    if (span > 1000) return 20;
    if (span > 500) return 10;
    if (span > 250) return 5;
    return 1;
}

std::vector<MergeRow> MergePeaks(const std::vector<SpectrumPeak>& measured, const std::vector<SpectrumPeak>& theoretical) {
    std::vector<MergeRow> rows;
    rows.reserve(measured.size() + theoretical.size());
    size_t m = 0;
    size_t t = 0;
    while (m < measured.size() && t < theoretical.size()) {
        const double d = measured[m].mz;
        const double c = theoretical[t].mz;
        const double w = theoretical[t].width;
        // A measured peak below the window is unmatched, one inside [c - w, c + w] matches and
        // consumes both, and one beyond leaves the theoretical peak unmatched. Each peak appears
        // in exactly one row, and a match is one-to-one.
        if (d < c - w) {
            rows.push_back({m++, std::nullopt});
        } else if (d <= c + w) {
            rows.push_back({m++, t++});
        } else {
            rows.push_back({std::nullopt, t++});
        }
    }
    // Whichever list is left over after the other runs out becomes unmatched rows.
    for (; m < measured.size(); ++m) rows.push_back({m, std::nullopt});
    for (; t < theoretical.size(); ++t) rows.push_back({std::nullopt, t});
    return rows;
}

size_t MatchedCount(const std::vector<MergeRow>& rows) {
    return static_cast<size_t>(
        std::count_if(rows.begin(), rows.end(), [](const MergeRow& row) { return row.measured && row.theoretical; }));
}

std::string MatchSummary(const std::vector<MergeRow>& rows, size_t theoreticalCount) {
    return std::to_string(MatchedCount(rows)) + " of " + std::to_string(theoreticalCount) +
           " theoretical peaks matched";
}

std::vector<std::string> MergeTableLines(const std::vector<MergeRow>& rows, const std::vector<SpectrumPeak>& measured,
                                         const std::vector<SpectrumPeak>& theoretical) {
    std::vector<std::string> lines;
    char header[64];
    std::snprintf(header, sizeof header, "%10s  %11s  %10s", "Measured", "Theoretical", "Difference");
    lines.push_back(header);
    const std::string blank(10, ' ');
    for (const MergeRow& row : rows) {
        std::string line = row.measured ? number(measured[*row.measured].mz) : blank;
        line += "   ";
        line += row.theoretical ? number(theoretical[*row.theoretical].mz) : blank;
        if (row.measured && row.theoretical) {
            line += "  ";
            line += number(measured[*row.measured].mz - theoretical[*row.theoretical].mz);
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string SpectrumCaption() { return "Simulated peptide mass spectrum"; }

std::string SpectrumMouseText(double mz, double abundance, double span) {
    char text[64];
    // Spans over 199 show m/z as a whole number; narrower ones show one decimal.
    if (span > 199)
        std::snprintf(text, sizeof text, "X=%d  Y=%d", static_cast<int>(mz), static_cast<int>(abundance));
    else
        std::snprintf(text, sizeof text, "X=%6.1f  Y=%d", mz, static_cast<int>(abundance));
    return text;
}

}  // namespace korva
