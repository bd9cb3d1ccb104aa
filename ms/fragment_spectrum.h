#pragma once
// The simulated MS/MS spectrum: sticks for the ion series of the fragment table (the table's own values, so the
// picture and the table always agree) and a measured spectrum laid over it, each measured peak within the
// tolerance of an ion carrying that ion's label.
#include <string>
#include <vector>

#include "core/tolerance.h"
#include "ms/fragment_ions.h"
#include "ms/ion_definitions.h"

namespace korva {

constexpr int kSpectrumSeries = 6;            // three N-terminal and three C-terminal ion types
constexpr double kMeasuredFullScale = 10000;  // measured intensities are scaled to this maximum

struct Stick {
    double mz = 0;
    double height = 0;
    std::string label;   // letter and ion number, with a charge mark above 1+: "b3", "y5++"
};

struct StickSeries {
    int slot = 0;
    std::string name;    // the slot's label with proton marks
    std::vector<Stick> sticks;
};

// The first three shown N-terminal and the first three shown C-terminal slots, each a series of its values at
// charges 1..highestCharge. Heights follow the ion type (y and b highest) and grow with m/z, as fragments of
// tryptic peptides tend to, so that labels of neighbouring series do not sit on one another.
std::vector<StickSeries> SimulatedSpectrum(const FragmentIons& fragments, const IonTable& ions, int highestCharge);

struct MeasuredPeak {
    double mz = 0;
    double intensity = 0;   // scaled to a maximum of 10,000
    std::string label;      // the nearest ion within the tolerance, "" when none
};

// The peaks with their intensities scaled to 10,000 (all 0 stay 0) and labelled by the nearest stick of the
// series within `tolerance` (ppm or Da around the ion's m/z). Peaks keep their order.
std::vector<MeasuredPeak> MatchMeasuredPeaks(const std::vector<double>& mz, const std::vector<double>& intensity,
                                             const std::vector<StickSeries>& series, const Tolerance& tolerance);

}  // namespace korva

namespace korva {

// The measured spectrum a file gives for the graph: of a spectrum file (MGF, mzML, mzXML, gzipped or not) the
// first MS/MS spectrum (the first spectrum when none says its level) with all its peaks; of any other peak-list
// format its masses with their intensities. False when nothing could be read; `error` then says why, or is empty
// when the reader has told the user already.
bool LoadMeasuredSpectrum(const std::string& path, std::vector<double>& mz, std::vector<double>& intensity,
                          std::string& error);

}  // namespace korva
