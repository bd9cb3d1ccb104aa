#pragma once
// Isotope patterns of a molecule from its elemental composition: the nominal pattern (abundance of the molecules
// 0, 1, 2, ... Da heavier than the all-lightest-isotope one), the aggregated pattern (the same peaks with their
// abundance-weighted mean mass) and the fine structure (every isotopologue above a share of the most abundant).
//
// Each element's pattern is raised to its count by repeated squaring, dropping the tails that lie below
// kNegligibleShare of the pattern's maximum after every step, and the elements are then convolved into one
// another. That is the atom-by-atom convolution up to the dropped tails (far below what a double shows next to the
// maximum), and its size follows the molecule, not a fixed array: a hydrogen-rich 70 kDa molecule spans more
// than 12,000 nominal peaks.
#include <string>
#include <vector>

#include "core/formula.h"
#include "core/isotope_table.h"

namespace korva {

// What the computations read: ATOMDIST.TXT for the nominal pattern, ISOTOPES.TXT for exact masses. Both are
// passed in; nothing here reads a file or a global.
struct IsotopeTables {
    IsotopeTable nominal;
    StableIsotopeTable isotopes;
};

// Atoms of one element a pattern is computed for: a protein of 10 MDa has fewer, and the work grows with the
// square of the pattern's width beyond.
constexpr long long kMaxIsotopeAtoms = 1'000'000;

// Peaks below this share of the maximum are taken as 0.
constexpr double kNegligibleShare = 1e-40;

// One element of a molecule by its symbol. Counts are 64-bit: a formula typed on the command line may be long.
struct AtomCount {
    std::string symbol;
    long long count = 0;
};
using AtomCounts = std::vector<AtomCount>;

// The element table's symbols with their counts (slots with a count of 0 left out).
AtomCounts AtomCountsOf(const ElementTable& elements, const ElementCounts& counts);

// A nominal or aggregated pattern. Peak k lies k Da above lightestMass.
// Invariant: abundance.size() == meanMass.size() for an aggregated pattern, meanMass is empty for a nominal one;
// maxAbundance == abundance[maxPeak] is the global maximum; everything empty and 0 when problem is set.
struct IsotopeDistribution {
    double lightestMass = 0;          // every atom its lightest isotope
    std::vector<double> abundance;    // fractions of all molecules; peaks past the end are negligible (0)
    std::vector<double> meanMass;     // aggregated only
    double maxAbundance = 0;
    int maxPeak = 0;
    // Why there is no pattern: an element no table knows ("no isotope table knows Xx"), a count below 0 or above
    // kMaxIsotopeAtoms.
    std::string problem;

    double peak(size_t k) const { return k < abundance.size() ? abundance[k] : 0.0; }
    // Peak k in percent of the maximum; 0 when there is no maximum.
    double relative(size_t k) const { return maxAbundance > 0 ? peak(k) * 100 / maxAbundance : 0.0; }
};

// The nominal pattern. An element of ATOMDIST.TXT takes its abundances at +0, +1, +2 from there; any other element
// all its isotopes from ISOTOPES.TXT, by mass number (sulfur's 36S lies at +4). The lightest mass sums each
// element's lightest isotope (ISOTOPES.TXT, else the mass of ATOMDIST.TXT). A molecule of no atoms is the single
// peak 1.0 at mass 0.
IsotopeDistribution CalculateIsotopeDistribution(const AtomCounts& atoms, const IsotopeTables& tables);
// The aggregated pattern: every element from ISOTOPES.TXT, each peak with its mean mass.
IsotopeDistribution AggregatedIsotopeDistribution(const AtomCounts& atoms, const StableIsotopeTable& isotopes);

// One isotopologue (the molecules of one isotope composition).
struct Isotopologue {
    double mass = 0;
    double abundance = 0;
};

// The fine structure is held in memory whole: beyond this many isotopologues (80 MB) it is refused.
constexpr size_t kMaxIsotopologues = 5'000'000;

// The isotopologues whose abundance is at least `threshold` times that of the most abundant one, in no
// particular order; `problem` as in IsotopeDistribution, and set when more than kMaxIsotopologues reach the
// threshold.
struct FineIsotopeStructure {
    double lightestMass = 0;
    double maxAbundance = 0;   // the most abundant isotopologue's
    std::vector<Isotopologue> peaks;
    std::string problem;
};
// threshold is taken within 1e-300..1; outside that, the nearer end.
FineIsotopeStructure CalculateFineStructure(const AtomCounts& atoms, const StableIsotopeTable& isotopes,
                                            double threshold);

// m/z of an ion of `mass` carrying `charge` protons (negative: that many removed); the mass itself at charge 0.
double IonMz(double mass, int charge, double protonMass);

}  // namespace korva
