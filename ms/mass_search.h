#pragma once
// Measured masses matched against the stretches of one sequence: every stretch (or every run of whole enzyme
// fragments) whose computed mass lies within the tolerance of a measured value, at charges 1..7, with up to four
// copies of a modification from a modification table, and the report built from the accepted hits.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "core/modification_table.h"
#include "core/tolerance.h"
#include "digest/peptide_list.h"
#include "seqio/peak_list.h"

namespace korva {

constexpr int kMaxHitsPerMass = 300;
constexpr int kMaxSearchCharge = 7;
constexpr int kMaxModificationCopies = 4;
constexpr double kHydrogenAtomMass = 1.007825;

// Option bits of a request (settings key MODE of section PEPTIDE).
enum MassSearchOption : uint16_t {
    kSearchIonMinusH = 1,
    kSearchIonPlusH = 2,
    kSearchMonoisotopic = 4,
    kSearchMultiCharged = 8,
    kSearchMarkFits = 16,
};

// The ion a measured value stands for: [M-H]-, M or [M+H]+ (the index the ion-state conversion adds H by).
enum class SearchIon { MinusH = 0, M = 1, PlusH = 2 };

struct MassSearchRequest {
    std::vector<Peak> entries;   // at most kMaxPeaks
    uint16_t options = kSearchIonPlusH | kSearchMonoisotopic;
    Tolerance tolerance{Tolerance::Unit::Percent, 0.1};
    int enzyme = 0;              // 0 none, 1..15 a slot of the enzyme list
    std::string modificationFile;   // by name, so that a new file in the folder never switches the search to another
    int maxModifications = 0;    // 0..4
    int switchMass = 0;          // Da; above 1000 entries heavier than this are searched with average masses
    std::string info;            // at most 40 characters
    int maxCharge = kMaxSearchCharge;   // the last charge pass of a multiply charged search

    SearchIon ion() const {
        return (options & kSearchIonMinusH) ? SearchIon::MinusH : (options & kSearchIonPlusH) ? SearchIon::PlusH : SearchIon::M;
    }
};

// Settings of the request (section PEPTIDE). The tolerance is kept in percent x 10000; a Da tolerance, which
// the settings cannot hold, is stored as the default.
struct Settings;
MassSearchRequest MassSearchRequestFromSettings(const Settings& settings);
void StoreMassSearchRequest(const MassSearchRequest& request, Settings& settings);

// Brings every entry to the request's ion type (with H = 1.007825) and its mass type (mono, or average above the
// switch mass), as the dialog does on OK.
void PrepareMassSearchEntries(MassSearchRequest& request);

struct MassHit {
    int32_t start = 0;   // residue numbers, inclusive
    int32_t end = 0;
    int32_t charge = 1;
    double deviation = 0;   // computed - charge x measured neutral value, Da
    double computed = 0;
    int32_t modification = -1;   // entry of the modification table, -1 for none
    int32_t copies = 0;
    bool operator==(const MassHit&) const = default;
};

// Orders hits by ascending absolute deviation with the exchange sort the result lists have always shown: hits of
// equal absolute deviation keep the order this sort leaves them in, which is not the order they came in.
void SortHitsByDeviation(std::vector<MassHit>& hits);

// What one measured mass found.
struct MassSearchResult {
    int entry = 0;           // index into the request's entries
    double measured = 0;     // the value as entered
    double neutral = 0;      // after the ion correction
    std::vector<MassHit> hits;   // unmodified first, then each modification, each block sorted
};

// Progress (done, total); returning false cancels the search, which then returns the masses searched so far.
using SearchProgress = std::function<bool(int done, int total)>;

class MassSearchEngine {
public:
    // `sites`: the enzyme's cut sites (ascending, closed with the length), empty for no enzyme.
    MassSearchEngine(const DigestSequence& sequence, const MassTable& table, std::vector<int32_t> sites);

    // Every stretch (exactFits false) or every run of whole fragments (true; needs sites) inside the window of
    // `neutral` at each charge, at most kMaxHitsPerMass, sorted.
    // `offset` (modifications) is taken off the charge-multiplied value; the window keeps the width of the value.
    std::vector<MassHit> search(double neutral, MassType type, const Tolerance& tolerance, int maxCharge,
                                bool exactFits, double offset = 0) const;
    // The whole request; `modifications` may be null.
    std::vector<MassSearchResult> run(const MassSearchRequest& request, const ModificationTable* modifications,
                                      const SearchProgress& progress = {}) const;

    // The correction from a measured value to the neutral M: +proton for M-H, -proton for M+H.
    double ionCorrection(SearchIon ion) const;

    // An end fits when the cut before the stretch is a site (or it starts the sequence or a chain); likewise its end.
    bool nTermFits(int start) const;
    bool cTermFits(int end) const;
    // Sites strictly inside the stretch.
    int missedCleavages(int start, int end) const;
    std::string_view residues() const { return residues_; }
    double stretchMass(MassType type, int start, int end) const;

private:
    struct StretchIndex;
    // search() with the sorted stretch masses of its mass type when a run built them.
    std::vector<MassHit> searchWith(double neutral, MassType type, const Tolerance& tolerance, int maxCharge,
                                    bool exactFits, double offset, const StretchIndex* index) const;
    // Every stretch of one mass type no heavier than `high`, sorted by mass; empty when there would be more than
    // `limit` of them.
    StretchIndex indexStretches(int type, double high, size_t limit) const;
    void walkResidues(double low, double high, int charge, double target, const std::vector<double>& prefix,
                      std::vector<MassHit>& hits) const;
    // False when the window holds too many stretches for the index to pay; the caller walks instead.
    bool lookUpResidues(const StretchIndex& index, double low, double high, int charge, double target,
                        std::vector<MassHit>& hits) const;
    void walkFragments(double low, double high, int charge, double target, const std::vector<double>& prefix,
                       std::vector<MassHit>& hits) const;

    std::string residues_;
    std::vector<double> prefix_[2];   // [0] average, [1] mono: residue masses summed up to residue i
    double termini_[2] = {0, 0};      // N- and C-terminal group 0
    double proton_ = 0;
    std::vector<int32_t> sites_;
    std::vector<char> isSite_;        // by residue number
    std::vector<std::pair<int32_t, int32_t>> chains_;   // start, end of each chain
    std::vector<std::pair<int32_t, int32_t>> fragments_;
};

// A pair of peptides joined by a disulfide bond (or one peptide holding both cysteines: then second is {0, 0}).
struct LinkedHit {
    int32_t cysA = 0, cysB = 0;
    std::pair<int32_t, int32_t> first, second;
    double computed = 0;
    double ppm = 0;   // (computed - neutral) / computed x 10^6
};
// For each bond (a, b), every stretch around a and every stretch around b that holds no other cysteine, summed
// (each weighed as a peptide of its own) when they do not overlap; a stretch holding both is one peptide.
// No charge passes.
std::vector<LinkedHit> SearchDisulfideLinked(const MassSearchEngine& engine, std::span<const std::pair<int, int>> bonds,
                                             double neutral, MassType type, const Tolerance& tolerance);

// Residues covered by at least one of `hits` (by start and end), and the sequence length without separators.
struct Coverage {
    int covered = 0;
    int length = 0;
    int percent() const { return length ? covered * 100 / length : 0; }
};
Coverage HitCoverage(std::string_view residues, std::span<const MassHit> hits);

// The straight line deviation (ppm) = slope x mass + intercept by least squares; false for fewer than two points or
// a single mass.
struct CalibrationFit {
    double slope = 0;
    double intercept = 0;
};
bool FitLinearCalibration(std::span<const std::pair<double, double>> massPpm, CalibrationFit& fit);
// x + x (slope x + intercept) / 10^6.
double ApplyCalibration(double mass, const CalibrationFit& fit);

// The "pmf" notes of a tryptic report line: "metOx missing|present", "pQ missing|present", "Missed cleavage".
std::vector<std::string> TrypticNotes(std::string_view peptide, double measured, std::span<const double> allMeasured,
                                      const Tolerance& tolerance);

}  // namespace korva
