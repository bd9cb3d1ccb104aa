#pragma once
// The small rules a digest search result is re-scored by: the least-squares mass calibration, the missed
// cleavages a run's own residues explain, the residue range of a run and the coverage of a protein.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "dbsearch/digest_database.h"
#include "dbsearch/digest_search_types.h"
#include "digest/enzyme_list.h"

namespace korva {

// T ~ slope x m + intercept over matched peptide masses m and measured targets T (both mDa).
// skipped: the points give no line (fewer than two distinct masses, so the normal equations' denominator
// N Σm² − (Σm)² is 0); the fit is then the identity, and callers say so instead of dividing by zero.
struct LinearFit {
    double slope = 1;
    double intercept = 0;
    bool skipped = false;
    // round(value x slope + intercept); the identity when skipped.
    int64_t apply(int64_t value) const;
};

struct FitPoint {
    int64_t mass = 0;     // the peptide value matched, mDa
    int64_t target = 0;   // the measured mass's target, mDa
};

// Sums in 128-bit integers: a run of large peptides can reach 2^31 mDa, whose squares summed over 150 matches
// pass 64 bits.
LinearFit FitMatches(std::span<const FitPoint> points);

// ExplainedMissedCleavages, trypsin's habits, is enzyme knowledge and lives in digest/enzyme_list.h.

// Residues first..last (1-based, inclusive) of the run of `runLength` peptides starting at peptide `startPeptide`
// (1-based), over cleavage sites ascending and closed with the sequence length. Empty when the run reaches past
// the last peptide or the sites are unusable.
std::optional<std::pair<int, int>> RunResidueRange(std::span<const int32_t> sites, int startPeptide, int runLength);

// round(matched peptide mass / protein mass x 100) in percent; 0 for a protein mass of 0 or below.
int32_t CoveragePercent(int64_t matchedPeptideMass, int64_t proteinMass);

// One candidate of a protein: a run of runLength consecutive peptides from startPeptide, its two values the
// sums of its peptides' masses less one water per joint (mDa). Empty slots have both values 0.
struct RunCandidate {
    int32_t average = 0;
    int32_t mono = 0;
    int32_t startPeptide = 0;
    int32_t runLength = 0;
};

// The candidate slots in search order (at most kMaxCandidateSlots): the n single peptides, then for each run length 2..overlaps + 1 a block
// of n slots whose first n - L + 1 hold the runs (the rest empty).
std::vector<RunCandidate> FormRunCandidates(std::span<const std::array<int32_t, 2>> peptides, int overlaps,
                                                  int32_t water);

// The protein whose record starts at integer `position` of a ".DA2": n, mass and its n
// pairs, each count checked against the file. Empty with `error` when the position or the record is not
// inside the file.
std::optional<DigestProtein> ReadDa2ProteinAt(const std::string& da2Path, int64_t position, std::string* error);

}  // namespace korva
