#pragma once
// The scan of a digest mass search: preparing the mass rows, scoring one protein of a ".DA2", the ranking of the
// result table, and the scan of a range of proteins on several threads with the ranking replayed in order.
//
// Why the ranking is a fold and not a top-k: a protein enters only with at least as many matches as the record
// that slot 400 holds, and slot 400 holds whatever was last pushed out of slot 399, so the outcome for a protein
// depends on the whole history before it:
//
//   proteins in database order --> score (pure, any thread) --> candidates --> ranking (one thread, in order)
//                                                                                 slots 1..399 by score
//                                                                                 slot 400 = last pushed out
//
// Ranges of proteins can therefore be scored anywhere (threads, processes), but their candidates must be replayed
// through one ranking in database order. Ranges start at protein positions found through a boundary table
// (every 4,096th protein's position) kept beside the ".DA2" as BASE.DA2B:
//
//   BASE.DA2B  "KORVADA2B" + zero, u16 version 1, 4 zero bytes | u64 .DA2 bytes | i64 .DA2 time (ns) |
//              i64 proteins | u64 k | k x u64 positions (protein 1, 4097, 8193, ...), little-endian
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dbsearch/digest_search_types.h"

// Qt defines "slots" as a macro; these records are read by windows too, so the name is shielded here. Code that
// includes Qt headers reaches the result slots through DigestResultTable::slot(n).
#pragma push_macro("slots")
#undef slots

namespace korva {

// Step one of a search: sorts the rows (SortMassRows), turns every row above 1.1 Da with the OK flag into a
// prepared mass (target, tolerance, window, value kind), collects up to four ladder tags from empty rows with a
// residues text, and sets mode bit 1 when a prepared mass carries a residue tag. The prepared masses fill rows
// 1..count in ascending mass order; ladder rows (mass 0, residues kept) follow them, so preparing twice changes
// nothing. Returns the number of prepared masses.
int PrepareMassRows(DigestSearchRecord& record);

// The peptide values of one protein record matched against the prepared masses. Built once per search; score()
// is a pure function and may run on any number of threads at once, each with its own Workspace.
class DigestScorer {
public:
    // `prepared` has been through PrepareMassRows; `water` is the water mass (mDa) taken off at every joint of a
    // run of peptides.
    DigestScorer(const DigestSearchRecord& prepared, int32_t water);

    struct Workspace {
        std::vector<int64_t> average;   // run values of the current run length
        std::vector<int64_t> mono;
        std::vector<uint32_t> matchedIn;   // per mass: the protein stamp it was last matched in
        uint32_t stamp = 0;
    };
    struct Outcome {
        int32_t matches = 0;
        int32_t rawScore = 0;
        int32_t score = 0;       // normalised by the score mode
        bool searched = false;   // protein mass strictly inside the limits
        bool candidate = false;  // at least the min. hits: handed to the ranking
    };
    // `record` is one validated protein record: n, protein mass, n (average, monoisotopic) pairs. Match records go
    // to `matches` when it is given.
    Outcome score(std::span<const int32_t> record, Workspace& work, std::vector<DigestMatch>* matches = nullptr) const;

    int massCount() const { return static_cast<int>(targets_.size()); }
    int32_t water() const { return water_; }
    int overlaps() const { return overlaps_; }

private:
    struct Window {
        int32_t low = 0;
        int32_t high = 0;
        int16_t index = 0;   // 0-based prepared mass
    };
    // The windows of one value kind in mass order, with a bucket index over values: a value v can only fall into
    // the windows first[b]..last[b] - 1 of its bucket b = (v - base) >> shift.
    struct KindWindows {
        std::vector<Window> windows;
        int64_t base = 0;
        int64_t top = -1;   // highest window high
        int shift = 0;
        std::vector<uint16_t> first;
        std::vector<uint16_t> last;
        std::vector<uint64_t> occupied;   // bit b: bucket b has a window; small enough for the first-level cache
        void build();
    };
    template <class Visit>
    void visit(const KindWindows& kind, int64_t value, Visit&& visitMass) const;

    std::vector<int32_t> targets_;
    std::vector<int32_t> tolerances_;
    KindWindows average_;
    KindWindows mono_;
    int64_t firstLow_ = 0;
    int64_t lastHigh_ = 0;
    int64_t lowLimit_ = 0;    // protein mass limits, mDa
    int64_t highLimit_ = 0;
    int32_t minHits_ = 0;
    int overlaps_ = 0;
    int scoreMode_ = 0;
    int64_t bonus2_ = 0;
    int64_t bonus4_ = 0;
    std::array<int64_t, kOverlapWeights> weights_{};
    int32_t water_ = 0;
};

// The ppm error of a match: ((peptide - target) * 10^6 + 500,000) div peptide, in 64 bits, clamped to 16 bits.
int16_t MatchPpm(int64_t peptide, int32_t target);
// The score normalised by the score mode: 1 score * 16 div n, 2 round(score * 8 / sqrt(n)); 0 for n = 0.
int32_t NormalisedScore(int64_t score, int mode, int32_t peptides);

// One slot of the ranking.
struct RankSlot {
    int32_t matches = 0;
    int32_t score = 0;
    int64_t protein = 0;    // 0: empty
    int64_t position = 0;
    int32_t peptides = 0;
    int32_t reserved = 0;
    bool operator==(const RankSlot&) const = default;
};

// The result table as the scan builds it, without match records.
class DigestRanking {
public:
    // A candidate in database order: dropped with fewer matches than slot 400; otherwise counted as found, and
    // placed when its score reaches the score in slot 399 (below every slot with a higher score; ties keep
    // database order).
    void push(const DigestCandidate& candidate);
    const std::array<RankSlot, kResultSlots>& slots() const { return slots_; }
    int64_t found() const { return found_; }
    int32_t maxScore() const { return slots_[0].score; }

private:
    std::array<RankSlot, kResultSlots> slots_{};
    int64_t found_ = 0;
};

// Where a range of proteins starts in the ".DA2" and how many it takes.
struct DigestScanRange {
    int64_t firstProtein = 1;   // global number of the protein at `position`
    int64_t position = 0;       // integer index of its n
    int64_t proteins = -1;      // how many; -1 to the end of the file
};

struct DigestScanOptions {
    int threads = 1;                           // 0: one per core
    const std::atomic<bool>* cancel = nullptr; // tested before each block: a block begun is finished
    // After each block, on the calling thread, with the counters so far.
    std::function<void(const DigestSearchCounters&)> progress;
    size_t blockBytes = size_t{1} << 20;       // raised to hold the largest protein record; small enough to stay in cache
};

struct DigestScanStatus {
    bool ok = false;
    bool cancelled = false;
    std::string error;   // a damaged file names the protein
};

// Scores the proteins of `range` and hands every candidate to `sink` in database order, on the calling thread.
// Every count, position and record length is checked against the file: a damaged ".DA2" gives an error naming
// the protein, never a read outside it or an endless loop.
DigestScanStatus ScanDigestProteins(const std::string& da2Path, const DigestScorer& scorer,
                                    const DigestScanRange& range, const DigestScanOptions& options,
                                    const std::function<void(const DigestCandidate&)>& sink,
                                    DigestSearchCounters& counters);

// One protein record as a walk of the whole file hands it over: only valid during the call.
struct DigestProteinView {
    int64_t protein = 0;    // 1-based
    int64_t position = 0;   // integer index of its n
    std::span<const int32_t> record;   // n, protein mass, n (average, monoisotopic) pairs
};
// Every protein of a ".DA2" in database order, on the calling thread, checked as ScanDigestProteins checks them.
// For searches that read no more than the protein masses.
DigestScanStatus WalkDigestProteins(const std::string& da2Path, const std::atomic<bool>* cancel,
                                    const std::function<void(const DigestProteinView&)>& visit);

// What one range hands back to be merged.
struct DigestRangeResult {
    int64_t firstProtein = 1;
    std::vector<DigestCandidate> candidates;   // in database order
    DigestSearchCounters counters;
    bool cancelled = false;
};
// The ranking of several ranges: candidates replayed range by range in database order, counters added.
DigestRanking MergeDigestRanges(std::vector<DigestRangeResult> ranges, DigestSearchCounters& counters);

// Every 4,096th protein's position.
constexpr int64_t kBoundaryStride = 4096;
struct DigestBoundaries {
    uint64_t da2Bytes = 0;
    int64_t da2Time = 0;
    int64_t proteins = 0;
    std::vector<int64_t> positions;   // positions[k]: protein k * 4096 + 1
    bool operator==(const DigestBoundaries&) const = default;
};
// Walks the counts of a ".DA2" (checked as a scan checks them).
std::optional<DigestBoundaries> BuildDigestBoundaries(const std::string& da2Path, std::string* error = nullptr);
// BASE.DA2B when it describes the ".DA2" as it is now; otherwise built and written beside it (a folder that
// cannot be written only costs the next search the walk again).
std::optional<DigestBoundaries> LoadDigestBoundaries(const std::string& base, std::string* error = nullptr);
// The range of proteins first..first + count - 1 (global numbers, 1-based), found from the boundaries with a walk
// of at most 4,095 counts. Nothing when the proteins are not in the file.
std::optional<DigestScanRange> DigestRangeOf(const std::string& da2Path, const DigestBoundaries& boundaries,
                                             int64_t first, int64_t count, std::string* error = nullptr);

// The result table from a ranking: every occupied slot scored again from the ".DA2" for its match records,
// the filled count taken from slot 1 while the score is at least 1.
bool FillResultTable(const std::string& da2Path, const DigestScorer& scorer, const DigestRanking& ranking,
                     DigestResultTable& table, std::string* error = nullptr);

}  // namespace korva

#pragma pop_macro("slots")
