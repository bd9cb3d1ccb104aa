// Sticks of the simulated spectrum and the labels of a measured one.
#include "ms/fragment_spectrum.h"

#include <algorithm>
#include <cmath>

namespace korva {

namespace {

// Relative abundance of each series in its group of three: the b and y type first.
constexpr double kSeriesWeight[3] = {60, 100, 35};

}  // namespace

std::vector<StickSeries> SimulatedSpectrum(const FragmentIons& f, const IonTable& ions, int highestCharge) {
    std::vector<int> nSlots, cSlots;
    for (int s = 1; s <= kIonSlots; ++s) {
        const IonDefinition& ion = ions[static_cast<size_t>(s - 1)];
        if (!ion.shown || ion.label.empty()) continue;
        std::vector<int>& group = IsNTerminalSlot(s) ? nSlots : cSlots;
        if (group.size() < 3) group.push_back(s);
    }
    // The b and y types (second slot of each end) are the strongest; the order of the slots decides the rest.
    double topMz = 1;
    for (int s = 1; s <= kIonSlots; ++s)
        for (int i = 1; i <= f.length(); ++i)
            if (const double v = f.value(s, i); !std::isnan(v)) topMz = std::max(topMz, v);
    std::vector<StickSeries> out;
    for (const std::vector<int>* group : {&nSlots, &cSlots}) {
        for (size_t k = 0; k < group->size(); ++k) {
            const int s = (*group)[k];
            StickSeries series;
            series.slot = s;
            series.name = IonLabel(ions[static_cast<size_t>(s - 1)]);
            const double weight = kSeriesWeight[std::min<size_t>(k, 2)] * (IsNTerminalSlot(s) ? 0.8 : 1.0);
            for (int z = 1; z <= std::max(1, highestCharge); ++z) {
                for (int i = 1; i <= f.length(); ++i) {
                    const double mz = f.mz(s, i, z);
                    if (std::isnan(mz)) continue;
                    const double height = weight * (0.3 + 0.7 * f.value(s, i) / topMz) / z;
                    std::string label = ions[static_cast<size_t>(s - 1)].label + std::to_string(f.ionNumber(s, i));
                    if (z > 1) label += z == 2 ? "++" : std::to_string(z) + "+";
                    series.sticks.push_back({mz, height, std::move(label)});
                }
            }
            out.push_back(std::move(series));
        }
    }
    return out;
}

std::vector<MeasuredPeak> MatchMeasuredPeaks(const std::vector<double>& mz, const std::vector<double>& intensity,
                                             const std::vector<StickSeries>& series, const Tolerance& tolerance) {
    double top = 0;
    for (size_t k = 0; k < mz.size() && k < intensity.size(); ++k)
        if (std::isfinite(intensity[k])) top = std::max(top, intensity[k]);
    std::vector<const Stick*> sticks;
    for (const StickSeries& s : series)
        for (const Stick& stick : s.sticks) sticks.push_back(&stick);
    std::sort(sticks.begin(), sticks.end(), [](const Stick* a, const Stick* b) { return a->mz < b->mz; });
    std::vector<MeasuredPeak> out;
    out.reserve(mz.size());
    for (size_t k = 0; k < mz.size(); ++k) {
        MeasuredPeak peak;
        peak.mz = mz[k];
        const double value = k < intensity.size() && std::isfinite(intensity[k]) ? intensity[k] : 0.0;
        peak.intensity = top > 0 ? std::max(0.0, value) / top * kMeasuredFullScale : 0.0;
        // The window is taken around each candidate ion, whose m/z is the expected one; the nearest inside wins.
        const auto first = std::lower_bound(sticks.begin(), sticks.end(), peak.mz - tolerance.width(peak.mz) * 1.01 - 1e-9,
                                            [](const Stick* s, double m) { return s->mz < m; });
        double best = INFINITY;
        for (auto it = first; it != sticks.end() && (*it)->mz <= peak.mz + tolerance.width(peak.mz) * 1.01 + 1e-9; ++it) {
            const double distance = std::fabs((*it)->mz - peak.mz);
            if (tolerance.contains((*it)->mz, peak.mz) && distance < best) {
                best = distance;
                peak.label = (*it)->label;
            }
        }
        out.push_back(std::move(peak));
    }
    return out;
}

}  // namespace korva

#include <memory>

#include "seqio/peak_file.h"

namespace korva {

bool LoadMeasuredSpectrum(const std::string& path, std::vector<double>& mz, std::vector<double>& intensity,
                          std::string& error) {
    mz.clear();
    intensity.clear();
    error.clear();
    const PeakFileType type = TestPeakFile(path);
    if (type == PeakFileType::Mgf || type == PeakFileType::MzMl || type == PeakFileType::MzXml) {
        SpectrumFile file;
        if (!file.open(path, SpectrumFormatOf(type))) {
            error = file.error();
            return false;
        }
        Spectrum spectrum;
        bool found = false;
        std::optional<Spectrum> first;
        while (file.next(spectrum, true)) {
            if (!first) first = spectrum;
            if (spectrum.info.msLevel != 1) {
                found = true;
                break;
            }
        }
        if (!found && first) spectrum = *first;
        if (!found && !first) {
            error = file.failed() ? file.error() : "No spectrum in " + path;
            return false;
        }
        mz = spectrum.mz;
        intensity = spectrum.intensity;
        intensity.resize(mz.size(), 0.0);
        return !mz.empty();
    }
    auto list = std::make_unique<PeakList>();
    const int count = ReadPeakFile(path, *list, type, true);
    for (int k = 0; k < count; ++k) {
        mz.push_back((*list)[static_cast<size_t>(k)].mass);
        intensity.push_back((*list)[static_cast<size_t>(k)].intensity);
    }
    return count > 0;
}

}  // namespace korva
