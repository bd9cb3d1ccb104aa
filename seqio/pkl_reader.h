#pragma once
// MS/MS peak lists in the PKL layout: a line of three words (precursor m/z, intensity, charge) starts a spectrum,
// the lines of two words after it (m/z, intensity) are its fragment peaks, an empty line ends it. Blanks or tabs
// separate the words. Every spectrum and every peak is kept; peaks come back sorted by m/z.
//
//   1021.52 45000 2        <- precursor: m/z, intensity, charge ("?" or 0 or 100: charge unknown)
//   175.119 1200           <- peaks
//   262.151 300
//                          <- end of the spectrum
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korva {

constexpr int kMaxPklCharge = 99;

struct MsmsSpectrum {
    double precursorMz = 0;
    double precursorIntensity = 0;
    int charge = 0;   // 1..99; 0 when the file gives none that is usable
    std::vector<std::pair<double, double>> peaks;   // (m/z, intensity), m/z ascending
};

// The spectra of PKL text, in file order. Lines of any other word count are passed over.
std::vector<MsmsSpectrum> ReadPklText(std::string_view text);

// The PKL text of spectra: precursor lines "%.6f\t%.4f\t%d" (charge 0 when unknown), peak lines "%.6f\t%.4f",
// an empty line after each spectrum.
std::string PklText(const std::vector<MsmsSpectrum>& spectra);

}  // namespace korva
