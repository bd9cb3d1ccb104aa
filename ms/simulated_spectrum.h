#pragma once
// The simulated mass spectrum of a digest: one stick per peptide at its singly protonated mass, a measured peak
// list laid over it, and the table that pairs measured with theoretical peaks.
//
// A stick carries a hydrogen atom (1.007825 monoisotopic, 1.00794 average), not a bare proton: the peptide
// tables of the program have always shown MH+ so, and measured lists are compared against that.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/element_table.h"
#include "digest/peptide_list.h"
#include "seqio/peak_list.h"

namespace korva {

constexpr double kHydrogenMono = 1.007825;
constexpr double kHydrogenAverage = 1.00794;
// The range the window opens with.
constexpr double kSpectrumLowMz = 500;
constexpr double kSpectrumHighMz = 4500;
constexpr double kSpectrumHighAbundance = 5000;

// One stick. source: the peptide's index in its PeptideList (theoretical) or the entry's in the PeakList
// (measured).
struct SpectrumPeak {
    double mz = 0;
    double height = 0;
    double width = 0;   // the matching window either side (theoretical peaks only)
    int32_t source = -1;
    bool operator==(const SpectrumPeak&) const = default;
};

struct SpectrumEnvironment {
    MassType massType = kMonoMass;   // kMonoMass or kAverageMass, from the display word's bit 2
    double tolerancePercent = 0.1;   // SEARCH TOLERANCE
};
// The environment of the program's settings.
SpectrumEnvironment GlobalSpectrumEnvironment();

// A stick for every peptide, whatever their number, sorted by m/z (peptides of equal m/z in list order). Heights
// are 0: the window sets them from its range.
std::vector<SpectrumPeak> TheoreticalPeaks(const PeptideList& list, const SpectrumEnvironment& environment);
// The height of the theoretical sticks in an abundance range: a quarter of it.
double TheoreticalHeight(double lowAbundance, double highAbundance);

// The measured sticks of a peak list (the entries that are on): intensities are divided by
// round(max(100, largest)) / 10,000 + 1, so that a list never reaches far past 10,000 and small ones stay as they
// are. Sorted by m/z.
std::vector<SpectrumPeak> MeasuredPeaks(const PeakList& list);

// The x tick step for an m/z span: 50 above 2000, 20 above 1000, 10 above 500, 5 above 250, else 1.
int SpectrumTickStep(double span);

// One row of the comparison: a measured peak, a theoretical one, or a pair (the measured within c +- w of the
// theoretical). Indices into the sorted lists given to MergePeaks.
struct MergeRow {
    std::optional<size_t> measured;
    std::optional<size_t> theoretical;
    bool operator==(const MergeRow&) const = default;
};
// The two lists (each sorted by m/z) merged: every peak in exactly one row, each list's order kept.
std::vector<MergeRow> MergePeaks(const std::vector<SpectrumPeak>& measured, const std::vector<SpectrumPeak>& theoretical);
// The number of rows that pair two peaks.
size_t MatchedCount(const std::vector<MergeRow>& rows);
// "n of m theoretical peaks matched".
std::string MatchSummary(const std::vector<MergeRow>& rows, size_t theoreticalCount);

// The printed table: a header of "Measured", "Theoretical" and "Difference", then one line per row with the numbers
// in four decimals, each right-aligned in 10 characters (blank where the row has no such peak).
std::vector<std::string> MergeTableLines(const std::vector<MergeRow>& rows, const std::vector<SpectrumPeak>& measured,
                                         const std::vector<SpectrumPeak>& theoretical);

// "Simulated peptide mass spectrum".
std::string SpectrumCaption();
// "X=%d  Y=%d" when the m/z span is above 199, else "X=%6.1f  Y=%d".
std::string SpectrumMouseText(double mz, double abundance, double span);

}  // namespace korva
