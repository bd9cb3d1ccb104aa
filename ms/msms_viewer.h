#pragma once
// What the MS/MS spectrum viewer computes, without the window: the file of measured spectra (PKL, MGF, mzML,
// mzXML; one spectrum's peaks at a time), the caption with MH+, the y scale, the peak labels, the tolerance and
// its unit switching, the residue steps between neighbouring peaks, and the a..z ladders of a typed peptide with
// the grid cells a peak matches.
//
//   a, b, c (k = 1..n):  R(1..k)   + N-group 0 + OH + delta + h x p      ladder from 0
//   x, y, z (k = 1..n):  R(k+1..n) + C-group 0 - p  + delta + h x p      ladder from M
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "ms/ion_definitions.h"
#include "seqio/pkl_reader.h"
#include "seqio/spectrum_file.h"

namespace korva {

constexpr std::string_view kMsmsViewerCaption = "Ms/ms fragmentation";
constexpr std::string_view kClickOnMassMessage = "Click on mass to see differences";
constexpr int kDefaultLabelPercent = 5;
constexpr double kDefaultPpmTolerance = 50;
constexpr double kMaxPpmTolerance = 500;
// Neighbours this far apart can be one residue (G 57.02 .. W 186.08).
constexpr double kLowestStep = 56;
constexpr double kHighestStep = 187;
constexpr int kStepResidues = 20;   // mass-table entries 1..20

// One spectrum of the file, without its peaks.
struct MsmsListEntry {
    double precursorMz = 0;
    double precursorIntensity = 0;
    int charge = 0;   // 0 unknown
    long long scan = 0;
    int msLevel = 0;
    double retentionSeconds = -1;
    long long peakCount = 0;
};

// An open file of spectra: PKL is read whole; a spectrum file is counted through its index, listed only when the
// list is asked for, and each spectrum read when shown.
class MsmsSpectrumFile {
public:
    MsmsSpectrumFile();
    ~MsmsSpectrumFile();
    // False, with error(), when the file cannot be read or is no text (PKL) or no spectrum file.
    bool open(const std::string& path);
    void openPklText(std::string_view text);
    bool openSpectrumBytes(std::string_view bytes, SpectrumFormat format);
    // Every spectrum without its peaks; a spectrum file is read once for it, on the first call.
    const std::vector<MsmsListEntry>& list();
    size_t count() const { return count_; }
    // Spectrum k (1-based), peaks sorted by m/z; empty after setting error() when it cannot be read.
    std::optional<MsmsSpectrum> spectrum(size_t k);
    const std::string& error() const { return error_; }
    bool isPkl() const { return !spectra_ || pkl_; }

private:
    bool countSpectra();
    std::vector<MsmsListEntry> list_;
    bool listed_ = false;
    size_t count_ = 0;
    std::string path_;
    SpectrumFormat format_ = SpectrumFormat::Mgf;
    std::vector<MsmsSpectrum> pklSpectra_;
    std::unique_ptr<SpectrumFile> spectra_;
    std::string bytes_;
    bool pkl_ = true;
    std::string error_;
};

// "%3d %7.2f %3.0f": number, precursor m/z and intensity.
std::string SpectrumListLine(size_t number, const MsmsListEntry& entry);

// z x m/z - (z - 1) x p; empty for a charge outside 1..99.
std::optional<double> SpectrumMhPlus(double mz, int charge, double proton);
// "Ms/ms fragmentation - " + "%8.3f [%8.3f]" (m/z and MH+; "?" in place of an unknown MH+).
std::string SpectrumCaption(const MsmsSpectrum& spectrum, double proton);
// "Spectrum %d of %d [%d]": the word in full, the status panel has room for it.
std::string SpectrumStatus(size_t k, size_t count, size_t peaks);

struct MsmsTolerance {
    double value = kDefaultPpmTolerance;
    bool ppm = true;
    // The width at mass m.
    double at(double m) const { return ppm ? value * m / 1e6 : value; }
};
// The unit changes, with the text the field then shows: to Da a value above 10 is read as ppm of 1000 ("%4.2f"),
// else 0.5; to ppm 50 for values of 2 or more, else value x 1000 ("%3.0f").
MsmsTolerance ToleranceInDa(double value, std::string& text);
MsmsTolerance ToleranceInPpm(double value, std::string& text);

// The top of the y axis: 1.1 x the highest peak in low..high, peaks within the tolerance of the precursor m/z or
// MH+ left out, 0.1 when none remains (or 1.1 x the highest of all without auto-scale); halved by x2.
double SpectrumYMaximum(const MsmsSpectrum& spectrum, double low, double high, const MsmsTolerance& tolerance, double proton,
                        bool autoScale, bool doubled);

struct PeakLabel {
    size_t peak = 0;
    std::string text;
};
// Peaks reaching `percent` of yMax: their m/z ("%.2f"), or m/z - reference ("%7.3f", trimmed) with one.
std::vector<PeakLabel> SpectrumLabels(const MsmsSpectrum& spectrum, double yMax, int percent, std::optional<double> reference);

struct ResidueStep {
    char letter = 0;
    double mz1 = 0;   // the hovered peak
    double mz2 = 0;   // its neighbour
    double residueMass = 0;
    int row = 0;
    long long ppm = 0;   // round((|m2 - m1| - residue) / mean x 1e6)
};
struct StepResidue {
    char letter = 0;
    double mass = 0;
};
// The monoisotopic masses of mass-table entries 1..20.
std::vector<StepResidue> StepResidues(const MassTable& table);
// The peaks one residue away from peak `index`: below it nearest first, then above it nearest first; the
// tolerance is taken at the mean of the two m/z.
std::vector<ResidueStep> FindResidueSteps(const MsmsSpectrum& spectrum, size_t index, const MsmsTolerance& tolerance,
                                          const std::vector<StepResidue>& residues);
// "\"G\" 3 -" for each step.
std::string ResidueStepsText(const std::vector<ResidueStep>& steps);
// The peak nearest to m/z within `width`, if any.
std::optional<size_t> PeakNear(const MsmsSpectrum& spectrum, double mz, double width);

// The six ladder types in drawing order and their ion slots.
constexpr std::array<char, 6> kLadderTypes = {'a', 'b', 'c', 'x', 'y', 'z'};
constexpr std::array<int, 6> kLadderSlots = {1, 2, 3, 7, 8, 9};

struct IonLadders {
    std::string peptide;
    double peptideMass = 0;   // M = R(1..n) + both groups 0
    std::array<std::vector<double>, 6> values;   // [type][k - 1]
    // Where the bracket of position k starts: 0 or M before the first value.
    double from(size_t type, size_t k) const;
};
// The residues of `text` the table knows (others dropped, letters upper-cased).
std::string LadderPeptide(const MassTable& table, std::string_view text);
IonLadders ComputeIonLadders(std::string_view peptide, const MassTable& table, const IonTable& ions, double proton, MassType type);
// A cell is red when a peak lies strictly within the tolerance of its value.
bool IonValueMatched(const MsmsSpectrum& spectrum, double value, const MsmsTolerance& tolerance);
// The peak that matches a value best, if any does.
std::optional<size_t> MatchingPeak(const MsmsSpectrum& spectrum, double value, const MsmsTolerance& tolerance);

}  // namespace korva
