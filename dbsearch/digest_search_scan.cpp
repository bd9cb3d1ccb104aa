/*
 * Scans a ".DA2" digest database for proteins whose peptide masses match the measured masses. Each
 * record is a peptide count, the protein mass, then one average/monoisotopic pair per peptide.
 * PrepareMassRows must run first: it turns the record's rows into integer mDa targets and windows,
 * which DigestScorer indexes per value kind. The scorer then scores one record by matching runs of
 * consecutive peptides. ScanDigestProteins reads the file in blocks, cuts each block at whole
 * records and shares the scoring among a ScoringCrew. It hands candidates to the sink in file
 * order, which DigestRanking and MergeDigestRanges keep. A ".DA2B" boundary table lets
 * DigestRangeOf start a range mid-file, and FillResultTable rescores the ranked proteins to
 * collect their matches.
 */
#include "dbsearch/digest_search_scan.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "dbsearch/digest_database.h"
#include "platform/byte_io.h"
#include "platform/number_format.h"

namespace korva {

namespace fs = std::filesystem;

namespace {

constexpr double kLowestMass = 1.1;        // Da: lighter rows are no measurements
// Rows below this hold no mass; those with residues become ladder tags.
constexpr double kEmptyMassBelow = 0.1;
constexpr int32_t kIonShift = 1007;        // mDa, one proton as the measured ion forms see it
constexpr int kMaxOverlaps = 3;
// Upper bound on the bucket count of one KindWindows index.
constexpr int kBucketLimit = 16384;

int32_t clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Non-finite values give 0 instead of reaching the integer conversion.
int64_t roundedOrZero(double v) { return std::isfinite(v) ? roundHalfEven(v) : 0; }

// The half-width of a window in thousandths of a dalton. A percentage is scaled as mass x 10 x percent rather than
// through Tolerance::width: its order of operations moves an exact half (7 ppm of 500 Da is 3.5 mDa) a hair to
// either side, and the window would round otherwise than it always has. The floor rounds on its own.
int64_t milliDaltonWidth(const Tolerance& tolerance, double mass) {
    // For example, 0.1 % of 1000 Da is 1000 x 10 x 0.1 = 1000 mDa.
    const double scaled = tolerance.unit == Tolerance::Unit::Percent ? mass * 10 * tolerance.value
                                                                     : Tolerance{tolerance.unit, tolerance.value}.width(mass) * 1000;
    // The wider of the two wins. At 0.1 %, a 200 Da mass gets 200 mDa, but a 0.5 Da floor raises
    // the window to 500 mDa.
    return std::max(roundedOrZero(scaled), roundedOrZero(tolerance.floor * 1000));
}

}  // namespace

int PrepareMassRows(DigestSearchRecord& r) {
    // DigestScorer takes the first and last prepared rows as the outermost windows, so this sort
    // must come before the rows are rebuilt.
    SortMassRows(r);
    r.mode = static_cast<uint16_t>(r.mode & ~kSearchModeResidueTags);
    r.ladderCount = 0;
    r.ladderTags = {};
    std::vector<MassRow> prepared, ladders;
    for (const MassRow& row : r.rows) {
        // Only ticked rows above 1.1 Da are searched. A row below monoMassLimit is matched
        // monoisotopically: with a limit of 3000, 1500 Da is mono and 3500 Da average. A limit of
        // 0 makes every row average.
        if (row.mass > kLowestMass && row.ok != 0) {
            MassRow p = row;
            p.valueKind = row.mass < r.monoMassLimit ? kValueKindMono : kValueKindAverage;
            // Bounded before the ion shift so that an absurd mass saturates like every other value here.
            int64_t target = std::clamp<int64_t>(roundedOrZero(row.mass * 1000), -(int64_t{1} << 40), int64_t{1} << 40);
            // Targets are neutral masses. A 1000.000 Da M+H row targets 1000000 - 1007 = 998993
            // mDa, and an M-H row 1001007.
            if (r.ionType == kMassTypeMinusH) target += kIonShift;
            else if (r.ionType == kMassTypePlusH) target -= kIonShift;
            // The percentage is the user's to choose without bound, so the tolerance is clamped, never wrapped.
            int64_t tolerance = milliDaltonWidth(r.tolerance, row.mass);
            tolerance = std::clamp<int64_t>(tolerance, 0, std::numeric_limits<int32_t>::max());
            p.target = clamp32(target);
            p.tolerance = static_cast<int32_t>(tolerance);
            // Widened in 64 bits, then saturated, so a window near the int32 edge stops there
            // instead of wrapping.
            p.windowLow = clamp32(int64_t{p.target} - tolerance);
            p.windowHigh = clamp32(int64_t{p.target} + tolerance);
            // The mode bit is set only when some searched row has residues and one of the three
            // known letters.
            if (!p.residues.empty() && (p.tagLetter == 'C' || p.tagLetter == 'N' || p.tagLetter == 'S'))
                r.mode |= kSearchModeResidueTags;
            prepared.push_back(std::move(p));
        } else if (!(row.mass >= kEmptyMassBelow) && !row.residues.empty()) {
            if (r.ladderCount < kMaxLadderTags) r.ladderTags[r.ladderCount++] = row.residues.substr(0, kLadderTagLength);
            MassRow ladder;
            ladder.residues = row.residues;
            ladder.tagLetter = row.tagLetter;
            ladders.push_back(std::move(ladder));
        }
    }
    // massCount counts only searched rows, which come first. Ladder rows follow, then blank rows
    // to the end; both parts together never exceed rows.size(), since each comes from one row.
    r.massCount = static_cast<int16_t>(prepared.size());
    size_t k = 0;
    for (MassRow& row : prepared) r.rows[k++] = std::move(row);
    for (MassRow& row : ladders) r.rows[k++] = std::move(row);
    for (; k < r.rows.size(); ++k) r.rows[k] = MassRow{};
    return r.massCount;
}

int16_t MatchPpm(int64_t peptide, int32_t target) {
    if (peptide <= 0) return 0;
    // The deviation is taken relative to the peptide value and rounded by adding half a million
    // before the division. For example, a peptide of 1000000 mDa and a target of 999990 give
    // 10500000 / 1000000 = 10 ppm.
    const int64_t ppm = ((peptide - target) * 1'000'000 + 500'000) / peptide;
    return static_cast<int16_t>(std::clamp<int64_t>(ppm, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

int32_t NormalisedScore(int64_t score, int mode, int32_t peptides) {
    // Mode 1 scales by 16 over the peptide count, mode 2 by 8 over its square root. Raw 100 with
    // 16 peptides gives 100 in mode 1 and 200 in mode 2. Any other mode returns the raw score.
    if (mode == 1) return peptides > 0 ? clamp32(score * 16 / peptides) : 0;
    if (mode == 2) {
        if (peptides <= 0) return 0;
        return clamp32(roundHalfEven(static_cast<double>(score) * 8 / std::sqrt(static_cast<double>(peptides))));
    }
    return clamp32(score);
}

// ---- scorer ----

void DigestScorer::KindWindows::build() {
    // Builds a bucket index over the windows so that visit tests only the windows that can hold a
    // value. Called again, it starts from empty.
    first.clear();
    last.clear();
    top = -1;
    base = 0;
    if (windows.empty()) return;
    const size_t n = windows.size();
    std::vector<int64_t> prefixHigh(n), suffixLow(n);
    // prefixHigh[i] is the highest upper bound of windows 0..i, and suffixLow[i] the lowest lower
    // bound of windows i..n-1. Both are monotone, so the windows that may hold any value in a
    // bucket form one contiguous index range, even when windows overlap.
    for (size_t i = 0; i < n; ++i) prefixHigh[i] = std::max<int64_t>(i ? prefixHigh[i - 1] : INT64_MIN, windows[i].high);
    for (size_t i = n; i-- > 0;) suffixLow[i] = std::min<int64_t>(i + 1 < n ? suffixLow[i + 1] : INT64_MAX, windows[i].low);
    base = suffixLow[0];
    // When even the highest upper bound lies below the lowest lower bound, top stays -1 while base
    // is above it, and visit turns every value away.
    if (prefixHigh[n - 1] < base) return;   // every window empty
    top = prefixHigh[n - 1];
    // About 64 buckets a window: most values then meet an empty bucket, and the index stays small.
    const int64_t limit = std::clamp<int64_t>(64 * static_cast<int64_t>(n), 256, kBucketLimit);
    shift = 0;
    while (((top - base) >> shift) >= limit) ++shift;
    const int64_t buckets = ((top - base) >> shift) + 1;
    first.resize(static_cast<size_t>(buckets));
    last.resize(static_cast<size_t>(buckets));
    // One bit per bucket marks a non-empty window range, so visit can reject most values with one
    // bit test.
    occupied.assign(static_cast<size_t>(buckets + 63) / 64, 0);
    // Both bounds only move forward as the buckets do: one sweep finds them all.
    size_t f = 0, l = 0;
    for (int64_t b = 0; b < buckets; ++b) {
        const int64_t start = base + (b << shift);
        const int64_t end = start + (int64_t{1} << shift) - 1;
        while (f < n && prefixHigh[f] < start) ++f;
        while (l < n && suffixLow[l] <= end) ++l;
        first[b] = static_cast<uint16_t>(f);
        last[b] = static_cast<uint16_t>(l);
        if (first[b] < last[b]) occupied[static_cast<size_t>(b) / 64] |= uint64_t{1} << (b % 64);
    }
}

template <class Visit>
void DigestScorer::visit(const KindWindows& kind, int64_t value, Visit&& visitMass) const {
    // Values outside base..top are rejected, then empty buckets by their bit; the windows left are
    // tested exactly, and visitMass gets the mass index of each one holding the value.
    if (value < kind.base || value > kind.top) return;
    const auto b = static_cast<size_t>((value - kind.base) >> kind.shift);
    if ((kind.occupied[b / 64] >> (b % 64) & 1) == 0) return;
    for (size_t i = kind.first[b]; i < kind.last[b]; ++i) {
        const Window& w = kind.windows[i];
        if (w.low <= value && value <= w.high) visitMass(w.index);
    }
}

DigestScorer::DigestScorer(const DigestSearchRecord& r, int32_t water) : water_(water) {
    // Only the first massCount rows are read: the searched masses PrepareMassRows put first, in
    // ascending order. A row of another value kind gets a target but no window.
    const int count = std::clamp<int>(r.massCount, 0, kMaxSearchMasses);
    for (int j = 0; j < count; ++j) {
        const MassRow& row = r.rows[j];
        targets_.push_back(row.target);
        tolerances_.push_back(std::max(row.tolerance, 0));
        const Window w{row.windowLow, row.windowHigh, static_cast<int16_t>(j)};
        if (row.valueKind == kValueKindMono) mono_.windows.push_back(w);
        else if (row.valueKind == kValueKindAverage) average_.windows.push_back(w);
    }
    average_.build();
    mono_.build();
    if (count > 0) {
        // The outer bounds come from the ends of the sorted rows and feed score's quick reject.
        firstLow_ = r.rows[0].windowLow;
        lastHigh_ = r.rows[count - 1].windowHigh;
    }
    // Protein masses in records are mDa, so 30 kDa becomes 30000000.
    lowLimit_ = int64_t{r.lowMass} * 1'000'000;
    highLimit_ = int64_t{r.highMass} * 1'000'000;
    minHits_ = r.minHits;
    overlaps_ = std::clamp<int>(r.overlaps, 0, kMaxOverlaps);
    scoreMode_ = r.scoreMode;
    bonus2_ = r.precisionBonus2;
    bonus4_ = r.precisionBonus4;
    for (size_t k = 0; k < weights_.size(); ++k) weights_[k] = r.overlapWeights[k];
}

DigestScorer::Outcome DigestScorer::score(std::span<const int32_t> record, Workspace& work,
                                          std::vector<DigestMatch>* matches) const {
    Outcome out;
    if (matches) matches->clear();
    // A span too short for its count and protein mass scores nothing.
    if (record.size() < 2) return out;
    // The count is clamped to the pairs the span really holds.
    const int32_t n = std::clamp<int32_t>(record[0], 0, static_cast<int32_t>((record.size() - 2) / 2));
    const int64_t proteinMass = record[1];
    // Both bounds are strict, so a protein exactly at lowMass or highMass is not searched.
    out.searched = proteinMass > lowLimit_ && proteinMass < highLimit_;
    int64_t raw = 0;
    const size_t masses = targets_.size();
    if (out.searched && masses > 0 && n > 0) {
        // matchedIn holds the stamp of the protein that last matched each mass. Each mass then
        // counts once per protein without clearing the array; only when the stamp wraps to 0 is it
        // cleared.
        if (work.matchedIn.size() != masses) {
            work.matchedIn.assign(masses, 0);
            work.stamp = 0;
        }
        if (++work.stamp == 0) {
            std::fill(work.matchedIn.begin(), work.matchedIn.end(), 0);
            work.stamp = 1;
        }
        const uint32_t stamp = work.stamp;
        work.average.resize(static_cast<size_t>(n));
        work.mono.resize(static_cast<size_t>(n));
        const int32_t* pairs = record.data() + 2;
        int records = 0;
        int32_t found[2 * kMaxSearchMasses];   // mass index * 2 + 1 for a monoisotopic match
        bool full = false;
        // length is the number of consecutive peptides joined, overlaps_ + 1 at most.
        // work.average[i] and work.mono[i] hold the run starting at peptide i, so each longer
        // length adds just one peptide.
        for (int length = 1; length <= overlaps_ + 1 && !full; ++length) {
            const int64_t slotBase = int64_t{length - 1} * n;
            // Candidate slots are counted as (length - 1) x n + i, and runs past
            // kMaxCandidateSlots are not scored.
            if (slotBase >= kMaxCandidateSlots) break;
            // Each joint between peptides loses one water; a run of three subtracts 2 x water_.
            const int64_t joints = int64_t{length - 1} * water_;
            const int32_t runs = static_cast<int32_t>(std::min<int64_t>(n - length + 1, kMaxCandidateSlots - slotBase));
            for (int32_t i = 0; i < runs; ++i) {
                int64_t average, mono;
                if (length == 1) {
                    average = pairs[2 * i];
                    mono = pairs[2 * i + 1];
                    // Runs add to the single values; without runs they need not be kept.
                    if (overlaps_ > 0) {
                        work.average[i] = average;
                        work.mono[i] = mono;
                    }
                } else {
                    average = work.average[i] += pairs[2 * (i + length - 1)];
                    mono = work.mono[i] += pairs[2 * (i + length - 1) + 1];
                    // Joints come off the local copies only, since the workspace must keep the
                    // plain sums for the next length.
                    average -= joints;
                    mono -= joints;
                }
                // Quick reject: a run whose average sum is below the lowest window, or whose mono
                // sum is above the highest, cannot match.
                if (average < firstLow_ || mono > lastHigh_) continue;
                // Zero values are peptides the maker could not weigh: they explain nothing.
                if (average <= 0 || mono <= 0) continue;
                int hits = 0;
                // Each mass sits in one index only, mono or average, and is probed with the sum of
                // its kind. Masses already matched in this protein are skipped.
                visit(mono_, mono, [&](int16_t j) {
                    if (work.matchedIn[j] != stamp) found[hits++] = j * 2 + 1;
                });
                const int monoHits = hits;
                visit(average_, average, [&](int16_t j) {
                    if (work.matchedIn[j] != stamp) found[hits++] = j * 2;
                });
                if (hits == 0) continue;
                // Masses ascend, so the monoisotopic ones come first; a record put together by hand may mix them.
                if (monoHits > 0 && monoHits < hits && (found[monoHits - 1] >> 1) > (found[monoHits] >> 1))
                    std::sort(found, found + hits);
                for (int h = 0; h < hits; ++h) {
                    // Reaching kMaxMatchRecords ends scoring of this protein at every run length.
                    if (records == kMaxMatchRecords) {
                        full = true;
                        break;
                    }
                    const int j = found[h] >> 1;
                    const int64_t value = (found[h] & 1) != 0 ? mono : average;
                    work.matchedIn[j] = stamp;
                    ++records;
                    const int64_t error = value > targets_[j] ? value - targets_[j] : targets_[j] - value;
                    raw += weights_[length - 1];
                    // For example, with a tolerance of 400 mDa an error of 90 earns bonus4_, 150
                    // earns bonus2_, and 250 only the run weight.
                    if (error < tolerances_[j] / 4) raw += bonus4_;
                    else if (error < tolerances_[j] / 2) raw += bonus2_;
                    if (matches)
                        matches->push_back({static_cast<int16_t>(i + 1), static_cast<int16_t>(length),
                                            static_cast<int16_t>(j + 1), MatchPpm(value, targets_[j]), clamp32(value)});
                }
                if (full) break;
            }
        }
        out.matches = records;
    }
    out.rawScore = clamp32(raw);
    out.score = NormalisedScore(raw, scoreMode_, n);
    // out.matches keeps its default for an unsearched protein, and the candidate test compares it
    // with minHits_ all the same.
    out.candidate = out.matches >= minHits_;
    return out;
}

// ---- ranking ----

void DigestRanking::push(const DigestCandidate& c) {
    // The last slot's match count sets the bar for counting a protein as found; the score of the
    // slot before it sets the bar for a place.
    if (c.matches < slots_[kResultSlots - 1].matches) return;
    ++found_;
    if (c.score < slots_[kResultSlots - 2].score) return;
    int i = kResultSlots - 1;   // slot 399, 1-based
    while (i > 1 && slots_[i - 2].score < c.score) --i;
    std::move_backward(slots_.begin() + (i - 1), slots_.begin() + (kResultSlots - 1), slots_.end());
    slots_[i - 1] = {c.matches, c.score, c.protein, c.position, c.peptides, 0};
}

// ---- reading the ".DA2" ----

namespace {

class Da2File {
public:
    // The size is taken once at open, and every read is positioned, so one object serves
    // concurrent readers.
    explicit Da2File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ >= 0) {
            const off_t end = ::lseek(fd_, 0, SEEK_END);
            bytes_ = end > 0 ? static_cast<uint64_t>(end) : 0;
        }
    }
    ~Da2File() {
        if (fd_ >= 0) ::close(fd_);
    }
    Da2File(const Da2File&) = delete;
    Da2File& operator=(const Da2File&) = delete;
    bool ok() const { return fd_ >= 0; }
    uint64_t bytes() const { return bytes_; }
    int64_t integers() const { return static_cast<int64_t>(bytes_ / 4); }
    // `count` integers from integer `at`, in host order.
    bool read(int64_t at, size_t count, int32_t* out) const {
        auto* p = reinterpret_cast<char*>(out);
        // pread may return fewer bytes than asked, so it is called until all have arrived. End of
        // file or an error returns false with the buffer partly filled.
        size_t want = count * 4;
        auto offset = static_cast<off_t>(at * 4);
        while (want > 0) {
            const ssize_t got = ::pread(fd_, p, want, offset);
            if (got <= 0) return false;
            p += got;
            want -= static_cast<size_t>(got);
            offset += got;
        }
        swapLittleEndianInt32s(out, count);
        return true;
    }

private:
    int fd_ = -1;
    uint64_t bytes_ = 0;
};

std::string proteinAt(int64_t protein, int64_t position) {
    return "protein " + std::to_string(protein) + " (integer " + std::to_string(position) + ")";
}

// Where the records of a block end: the proteins that lie wholly in buffer[0, avail), checked.
struct BlockWalk {
    // Offsets, in integers from the buffer start, of each whole record in file order.
    std::vector<uint32_t> starts;
    size_t used = 0;   // integers taken
    std::string error;
};

// Walks records from the buffer start while remaining is not zero; a negative remaining means no
// limit and is never decremented. A record cut by the buffer's end is an error only when the
// buffer reaches the file's end. Otherwise used stops before that record, so the next block starts
// there.
void walkBlock(const int32_t* buffer, size_t avail, bool atEnd, int64_t firstProtein, int64_t firstPosition,
               int64_t& remaining, BlockWalk& walk) {
    walk.starts.clear();
    walk.error.clear();
    size_t k = 0;
    while (k < avail && remaining != 0) {
        const int64_t protein = firstProtein + static_cast<int64_t>(walk.starts.size());
        const int64_t position = firstPosition + static_cast<int64_t>(k);
        if (k + 2 > avail) {
            if (atEnd) walk.error = proteinAt(protein, position) + ": the file ends inside its record";
            break;
        }
        const int32_t n = buffer[k];
        if (n < 0 || n > kMaxDigestPeptides) {
            walk.error = proteinAt(protein, position) + ": peptide count " + std::to_string(n) + " outside 0..4000";
            break;
        }
        // A record of n peptides takes 2 + 2n integers; n = 3 gives 8.
        const size_t length = 2 + 2 * static_cast<size_t>(n);
        if (k + length > avail) {
            if (atEnd) walk.error = proteinAt(protein, position) + ": its " + std::to_string(n) +
                                    " peptides run past the end of the file";
            break;
        }
        walk.starts.push_back(static_cast<uint32_t>(k));
        k += length;
        if (remaining > 0) --remaining;
    }
    walk.used = k;
}

// Every block holds at least one record of the largest size, so each block makes progress.
constexpr size_t kLargestRecord = 2 + 2 * static_cast<size_t>(kMaxDigestPeptides);
constexpr size_t kSmallestBlock = 64000;

// The scoring threads of one scan, started once: every block hands each its share and waits for them all. A
// thread started and joined per block cost more than a block of small proteins takes to score.
class ScoringCrew {
public:
    // `helpers` threads beside the caller; `share(k)` scores share k (1..helpers) of the block at hand.
    ScoringCrew(int helpers, std::function<void(int)> share) : share_(std::move(share)) {
        // Helpers get shares 1..helpers, and share 0 stays with the calling thread.
        for (int k = 1; k <= helpers; ++k) threads_.emplace_back([this, k] { serve(k); });
    }
    ~ScoringCrew() {
        {
            // stop_ is set under the lock, so a helper cannot miss it between its check and its
            // wait.
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        start_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }
    ScoringCrew(const ScoringCrew&) = delete;
    ScoringCrew& operator=(const ScoringCrew&) = delete;

    // Shares 1..helpers on the crew and share 0 on the calling thread; returns when all are scored.
    void scoreBlock() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // A new generation tells the helpers a block is ready, and busy_ counts the helpers
            // not yet finished with it.
            ++generation_;
            busy_ = static_cast<int>(threads_.size());
        }
        start_.notify_all();
        share_(0);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return busy_ == 0; });
    }

private:
    void serve(int k) {
        // seen starts at 0, the initial generation, so a helper first waits for a scoreBlock.
        uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                start_.wait(lock, [&] { return stop_ || generation_ != seen; });
                if (stop_) return;
                seen = generation_;
            }
            share_(k);
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                // Only the helper that brings busy_ to zero wakes the caller; the others go
                // straight back to waiting.
                if (--busy_ > 0) continue;
            }
            done_.notify_one();
        }
    }

    std::function<void(int)> share_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable start_, done_;
    uint64_t generation_ = 0;
    int busy_ = 0;
    bool stop_ = false;
};

}  // namespace

DigestScanStatus ScanDigestProteins(const std::string& da2Path, const DigestScorer& scorer,
                                    const DigestScanRange& range, const DigestScanOptions& options,
                                    const std::function<void(const DigestCandidate&)>& sink,
                                    DigestSearchCounters& counters) {
    DigestScanStatus status;
    const Da2File file(da2Path);
    if (!file.ok()) {
        status.error = "cannot read " + da2Path;
        return status;
    }
    const int64_t total = file.integers();
    // A size that is not a multiple of 4 leaves a partial integer, which is reported once the scan
    // reaches the end.
    const bool ragged = file.bytes() % 4 != 0;
    // position may equal total, which the loop turns into an end-of-file error when proteins are
    // still wanted.
    if (range.position < 0 || range.position > total || range.firstProtein < 1) {
        status.error = "protein " + std::to_string(range.firstProtein) + " is not in " + da2Path;
        return status;
    }
    // Block size in integers: the requested bytes over 4, raised to kSmallestBlock and to one
    // largest record.
    const size_t blockInts = std::max({options.blockBytes / 4, kSmallestBlock, kLargestRecord});
    std::vector<int32_t> buffer(blockInts);
    // Zero or a negative count means one thread per hardware thread; the result is kept within
    // 1..64.
    int threads = options.threads > 0 ? options.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::clamp(threads, 1, 64);
    // One workspace per share, so no two threads share matchedIn stamps.
    std::vector<DigestScorer::Workspace> workspaces(static_cast<size_t>(threads));
    std::vector<DigestScorer::Outcome> outcomes;
    BlockWalk walk;
    // Outcomes are written by record index, so different shares touch disjoint entries.
    auto scoreSome = [&](size_t from, size_t to, DigestScorer::Workspace& work) {
        for (size_t i = from; i < to; ++i) {
            const int32_t* record = buffer.data() + walk.starts[i];
            outcomes[i] = scorer.score({record, 2 + 2 * static_cast<size_t>(record[0])}, work);
        }
    };
    std::vector<size_t> cut(static_cast<size_t>(threads) + 1);   // where each thread's share of a block starts
    std::optional<ScoringCrew> crew;   // started with the first block that is worth sharing

    int64_t position = range.position;
    int64_t protein = range.firstProtein;
    int64_t remaining = range.proteins;
    // A negative remaining scans to the end of the file.
    while (remaining != 0) {
        if (options.cancel && options.cancel->load(std::memory_order_relaxed)) {
            status.cancelled = true;
            break;
        }
        if (position >= total) {
            if (remaining > 0) status.error = "the file ends before " + proteinAt(protein, position);
            else if (ragged) status.error = "the file ends inside an integer after protein " + std::to_string(protein - 1);
            break;
        }
        const size_t avail = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(blockInts), total - position));
        if (!file.read(position, avail, buffer.data())) {
            status.error = "read error in " + da2Path;
            break;
        }
        // Only a block that reaches the file's end may report a record cut short.
        const bool atEnd = position + static_cast<int64_t>(avail) == total;
        walkBlock(buffer.data(), avail, atEnd, protein, position, remaining, walk);
        if (!walk.error.empty()) {
            status.error = walk.error;
            break;
        }
        const size_t count = walk.starts.size();
        outcomes.resize(count);
        // Blocks of fewer than 256 proteins are scored on the calling thread alone, and the crew
        // starts only with the first block worth sharing.
        const int parts = count < 256 ? 1 : threads;
        if (parts == 1) {
            scoreSome(0, count, workspaces[0]);
        } else {
            // Split by integers rather than proteins: one giant protein weighs as much as many small ones.
            std::fill(cut.begin(), cut.end(), count);
            cut[0] = 0;
            size_t next = 1;
            for (size_t i = 0; i < count && next < static_cast<size_t>(parts); ++i)
                if (walk.starts[i] >= walk.used * next / static_cast<size_t>(parts)) cut[next++] = i;
            // The lambda reads cut, workspaces and scoreSome by reference, so later blocks' cuts
            // reach the running crew.
            if (!crew) crew.emplace(threads - 1, [&](int k) {
                const auto part = static_cast<size_t>(k);
                scoreSome(cut[part], cut[part + 1], workspaces[part]);
            });
            crew->scoreBlock();
        }
        // The ranking sees the proteins in database order whatever thread scored them.
        for (size_t i = 0; i < count; ++i) {
            const DigestScorer::Outcome& o = outcomes[i];
            const int32_t n = buffer[walk.starts[i]];
            ++counters.proteins;
            if (o.searched) {
                ++counters.proteinsSearched;
                counters.peptides += n;
                counters.matches += o.matches;
            }
            if (o.candidate) {
                ++counters.candidates;
                // The candidate carries its 1-based protein number and its integer position in the
                // file, which FillResultTable reads again.
                sink({protein + static_cast<int64_t>(i), position + walk.starts[i], n, o.matches, o.score, 0});
            }
        }
        counters.bytes += static_cast<int64_t>(walk.used) * 4;
        // The next read starts right after the last whole record, so a record cut by this block is
        // read whole next time.
        position += static_cast<int64_t>(walk.used);
        protein += static_cast<int64_t>(count);
        if (options.progress) options.progress(counters);
        if (count == 0) {   // cannot happen with a block larger than any record; never spin on it
            status.error = proteinAt(protein, position) + ": no whole record in a block";
            break;
        }
    }
    status.ok = status.error.empty();
    return status;
}

// Visits every whole record from the file's start with no scoring and no protein limit. The view's
// span points into the reused buffer, so it holds only during the call.
DigestScanStatus WalkDigestProteins(const std::string& da2Path, const std::atomic<bool>* cancel,
                                    const std::function<void(const DigestProteinView&)>& visit) {
    DigestScanStatus status;
    const Da2File file(da2Path);
    if (!file.ok()) {
        status.error = "cannot read " + da2Path;
        return status;
    }
    const int64_t total = file.integers();
    // 2^18 integers (1 MiB) a block, and at least one largest record.
    const size_t blockInts = std::max(size_t{1} << 18, kLargestRecord);
    std::vector<int32_t> buffer(blockInts);
    BlockWalk walk;
    int64_t position = 0;
    int64_t protein = 1;
    int64_t remaining = -1;
    while (position < total) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            status.cancelled = true;
            break;
        }
        const size_t avail = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(blockInts), total - position));
        if (!file.read(position, avail, buffer.data())) {
            status.error = "read error in " + da2Path;
            break;
        }
        walkBlock(buffer.data(), avail, position + static_cast<int64_t>(avail) == total, protein, position, remaining,
                  walk);
        if (!walk.error.empty()) {
            status.error = walk.error;
            break;
        }
        for (const uint32_t start : walk.starts) {
            const int32_t* record = buffer.data() + start;
            visit({protein++, position + start, {record, 2 + 2 * static_cast<size_t>(record[0])}});
        }
        position += static_cast<int64_t>(walk.used);
        if (walk.starts.empty()) {
            status.error = proteinAt(protein, position) + ": no whole record in a block";
            break;
        }
    }
    // A partial trailing integer is reported only after a walk that was neither stopped by an
    // error nor cancelled.
    if (status.error.empty() && !status.cancelled && file.bytes() % 4 != 0)
        status.error = "the file ends inside an integer after protein " + std::to_string(protein - 1);
    status.ok = status.error.empty();
    return status;
}

DigestRanking MergeDigestRanges(std::vector<DigestRangeResult> ranges, DigestSearchCounters& counters) {
    // Ranges are fed in protein order whatever order they finished in, so ties rank as they would
    // in one scan.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const DigestRangeResult& a, const DigestRangeResult& b) { return a.firstProtein < b.firstProtein; });
    DigestRanking ranking;
    for (const DigestRangeResult& r : ranges) {
        for (const DigestCandidate& c : r.candidates) ranking.push(c);
        counters += r.counters;
    }
    return ranking;
}

// ---- boundaries ----

namespace {

constexpr std::string_view kBoundaryMagic = "KORVADA2B";
// The header is the magic padded with zeros to this size; the writer sets byte 10 to 1 and the
// reader asks for that and a zero byte 11.
constexpr size_t kBoundaryHead = 16;

// Gives 0 when the time cannot be read; the raw tick count is only compared for equality.
int64_t fileTime(const std::string& path) {
    std::error_code ec;
    const auto t = fs::last_write_time(path, ec);
    return ec ? 0 : static_cast<int64_t>(t.time_since_epoch().count());
}

}  // namespace

std::optional<DigestBoundaries> BuildDigestBoundaries(const std::string& da2Path, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<DigestBoundaries> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    const Da2File file(da2Path);
    if (!file.ok()) return fail("cannot read " + da2Path);
    if (file.bytes() % 4 != 0) return fail(da2Path + " ends inside an integer");
    DigestBoundaries b;
    b.da2Bytes = file.bytes();
    b.da2Time = fileTime(da2Path);
    const int64_t total = file.integers();
    std::vector<int32_t> buffer(size_t{1} << 20);
    BlockWalk walk;
    int64_t position = 0, remaining = -1;
    while (position < total) {
        const size_t avail = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(buffer.size()), total - position));
        if (!file.read(position, avail, buffer.data())) return fail("read error in " + da2Path);
        // b.proteins + 1 is the number of the block's first protein, used in messages.
        walkBlock(buffer.data(), avail, position + static_cast<int64_t>(avail) == total, b.proteins + 1, position,
                  remaining, walk);
        if (!walk.error.empty()) return fail(walk.error);
        if (walk.starts.empty()) return fail(proteinAt(b.proteins + 1, position) + ": no whole record in a block");
        for (uint32_t s : walk.starts) {
            // positions[k] is where protein k x kBoundaryStride + 1 begins, so protein 1 is always
            // at position 0.
            if (b.proteins % kBoundaryStride == 0) b.positions.push_back(position + s);
            ++b.proteins;
        }
        position += static_cast<int64_t>(walk.used);
    }
    return b;
}

// Uses the ".DA2B" table when it matches the ".DA2" size and modification time; otherwise builds a
// new table and tries to store it. The built table is returned even when storing fails.
std::optional<DigestBoundaries> LoadDigestBoundaries(const std::string& base, std::string* error) {
    const std::string da2Path = base + ".DA2";
    const std::string path = base + ".DA2B";
    std::error_code ec;
    const uint64_t da2Bytes = fs::file_size(da2Path, ec);
    if (ec) {
        if (error) *error = "cannot read " + da2Path;
        return std::nullopt;
    }
    const int64_t da2Time = fileTime(da2Path);
    {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // After the header come four 8-byte fields (file bytes, file time, protein count, entry
        // count), then one 8-byte position per entry.
        if (bytes.size() >= kBoundaryHead + 32 && bytes.compare(0, kBoundaryMagic.size(), kBoundaryMagic) == 0 &&
            bytes[10] == 1 && bytes[11] == 0) {
            DigestBoundaries b;
            const ByteReader p(std::string_view(bytes).substr(kBoundaryHead));
            b.da2Bytes = p.u64(0);
            b.da2Time = p.i64(8);
            b.proteins = p.i64(16);
            const uint64_t k = p.u64(24);
            // With stride s, p proteins need (p - 1) / s + 1 entries, and 0 proteins need none.
            const uint64_t expected = b.proteins > 0 ? static_cast<uint64_t>((b.proteins - 1) / kBoundaryStride + 1) : 0;
            bool good = b.da2Bytes == da2Bytes && b.da2Time == da2Time && b.proteins >= 0 && k == expected &&
                        bytes.size() == kBoundaryHead + 32 + 8 * k;
            for (uint64_t i = 0; good && i < k; ++i) {
                const int64_t at = p.i64(32 + 8 * i);
                // Positions must start at 0, strictly ascend and lie inside the file; any failure
                // falls through to a rebuild.
                good = at >= 0 && at < static_cast<int64_t>(da2Bytes / 4) && (i == 0 ? at == 0 : at > b.positions.back());
                b.positions.push_back(at);
            }
            if (good) return b;
        }
    }
    std::optional<DigestBoundaries> built = BuildDigestBoundaries(da2Path, error);
    if (!built) return built;
    std::string out(kBoundaryMagic);
    out.resize(kBoundaryHead, '\0');
    out[10] = 1;
    appendLe64(out, built->da2Bytes);
    appendLe64(out, static_cast<uint64_t>(built->da2Time));
    appendLe64(out, static_cast<uint64_t>(built->proteins));
    appendLe64(out, built->positions.size());
    for (int64_t at : built->positions) appendLe64(out, static_cast<uint64_t>(at));
    // Writing to ".part" and renaming keeps a partly written table from appearing under the final
    // name; write failures are not reported.
    const std::string part = path + ".part";
    {
        std::ofstream o(part, std::ios::binary | std::ios::trunc);
        o.write(out.data(), static_cast<std::streamsize>(out.size()));
        if (!o.flush()) {
            o.close();
            fs::remove(part, ec);
            return built;
        }
    }
    fs::rename(part, path, ec);
    if (ec) fs::remove(part, ec);
    return built;
}

std::optional<DigestScanRange> DigestRangeOf(const std::string& da2Path, const DigestBoundaries& boundaries,
                                             int64_t first, int64_t count, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<DigestScanRange> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // A count of -1 means every protein from first on; 0 and counts below -1 are refused.
    if (first < 1 || first > boundaries.proteins || count == 0 || count < -1)
        return fail("proteins " + std::to_string(first) + ".. are not in " + da2Path);
    const Da2File file(da2Path);
    // Only the size is checked again here, not the time.
    if (!file.ok() || file.bytes() != boundaries.da2Bytes) return fail(da2Path + " changed since its boundaries were made");
    // Starts at the nearest boundary at or before first, then steps record by record, reading only
    // each count. first = k x stride + 4 takes three steps.
    const auto k = static_cast<size_t>((first - 1) / kBoundaryStride);
    if (k >= boundaries.positions.size()) return fail("the boundary table of " + da2Path + " is short");
    int64_t position = boundaries.positions[k];
    for (int64_t p = static_cast<int64_t>(k) * kBoundaryStride + 1; p < first; ++p) {
        int32_t n = 0;
        if (position >= file.integers() || !file.read(position, 1, &n) || n < 0 || n > kMaxDigestPeptides)
            return fail(proteinAt(p, position) + ": bad peptide count");
        position += 2 + 2 * int64_t{n};
    }
    DigestScanRange range;
    range.firstProtein = first;
    range.position = position;
    const int64_t left = boundaries.proteins - first + 1;
    // A count larger than what is left is cut to the proteins left.
    range.proteins = count < 0 ? left : std::min(count, left);
    return range;
}

bool FillResultTable(const std::string& da2Path, const DigestScorer& scorer, const DigestRanking& ranking,
                     DigestResultTable& table, std::string* error) {
    const Da2File file(da2Path);
    DigestScorer::Workspace work;
    std::vector<int32_t> record;
    for (int s = 0; s < kResultSlots; ++s) {
        const RankSlot& slot = ranking.slots()[s];
        ProteinScore& out = table.slots[s];
        out = ProteinScore{};
        // A slot with no protein keeps only its match count and score.
        if (slot.protein == 0) {
            out.matchCount = slot.matches;
            out.score = slot.score;
            continue;
        }
        const size_t length = 2 + 2 * static_cast<size_t>(std::clamp(slot.peptides, 0, kMaxDigestPeptides));
        record.resize(length);
        // The record is read again at the ranked position and must still have the ranked peptide
        // count.
        if (!file.ok() || slot.position < 0 || slot.position + static_cast<int64_t>(length) > file.integers() ||
            !file.read(slot.position, length, record.data()) || record[0] != slot.peptides) {
            if (error) *error = proteinAt(slot.protein, slot.position) + " cannot be read again from " + da2Path;
            return false;
        }
        const DigestScorer::Outcome o = scorer.score(record, work, &out.matches);
        out.matchCount = o.matches;
        out.score = o.score;
        out.proteinMass = record[1];
        out.proteinNumber = slot.protein;
        out.position = slot.position;
        out.peptides = slot.peptides;
        // A rescore that differs from the ranking means the file changed; false is returned with
        // the table filled up to this slot.
        if (o.matches != slot.matches || o.score != slot.score) {
            if (error) *error = proteinAt(slot.protein, slot.position) + " changed in " + da2Path + " during the search";
            return false;
        }
    }
    // filled counts the leading slots scoring at least 1 and stops at the first one below.
    table.filled = 0;
    while (table.filled < kResultSlots && table.slots[static_cast<size_t>(table.filled)].score >= 1) ++table.filled;
    return true;
}

}  // namespace korva
