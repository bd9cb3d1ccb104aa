#pragma once
// Residue profiles along a sequence: the hydropathy and codon-count scales and the sliding-window sums the
// hydrophobicity and primer multiplicity graphs draw.
//
// A profile is indexed by residue number: profile[p] belongs to residue p (1..length) and profile[0] is 0, so the
// curve's x is the residue itself and a marker or selection read off the axis names the right residue.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

// Kyte-Doolittle hydropathy x 10 for A..Y (B counts as D and N do); every other byte, and J, O, U, X, is 0.
int HydrophobicityValue(char residue);
// How many codons of the standard genetic code give the residue; 4 for anything else (B, X, ...).
int CodonCount(char residue);

// The windows the hydrophobicity graph offers: odd sizes 1..23.
constexpr int kMinHydrophobicityWindow = 1;
constexpr int kMaxHydrophobicityWindow = 23;
constexpr int kDefaultHydrophobicityWindow = 7;
// The hydrophobicity axis reaches at least this far either side of 0, so a short peptide's small sums do not
// fill the chart.
constexpr int kMinHydrophobicityAxis = 250;

// An odd window: an even size is lowered by one, anything below 1 is 1.
int OddWindow(int window);

// The sliding-window sums of per-residue values: values[p] for residue p (values[0] ignored). With window
// n = 2k + 1 (made odd by OddWindow) the result at p is values[p - k] + ... + values[p + k] for k < p <= length - k,
// and 0 elsewhere, including everywhere when the sequence is shorter than the window. Sums are not divided by n.
std::vector<int64_t> WindowSums(const std::vector<int64_t>& values, int window);

// Residue values of a sequence by a per-byte scale, indexed by residue number (entry 0 is 0).
std::vector<int64_t> ResidueValues(std::string_view residues, int (*scale)(char));

// The hydrophobicity profile: window sums of HydrophobicityValue.
std::vector<int64_t> HydrophobicityProfile(std::string_view residues, int window);
// The half-height of the hydrophobicity axis: the largest absolute sum, at least kMinHydrophobicityAxis.
int64_t HydrophobicityAxisLimit(const std::vector<int64_t>& profile);

// The four primer multiplicity curves: windows of 3, 5, 7 and 9 residues (primers of 9 to 27 bases) over the
// codon counts.
constexpr std::array<int, 4> kPrimerWindows = {3, 5, 7, 9};
constexpr std::array<std::string_view, 4> kPrimerLegends = {"9mer", "15mer", "21mer", "27mer"};
std::array<std::vector<int64_t>, 4> PrimerMultiplicity(std::string_view residues);

}  // namespace korva
