#include "ms/mass_search.h"

#include <algorithm>
#include <cmath>

#include "core/settings.h"
#include "ms/peak_enable.h"

namespace korva {

namespace {

int typeIndex(MassType type) { return type == kMonoMass ? 1 : 0; }

// How much dearer sorting one stretch (times log) is than one step of a walk, measured on the benchmark.
constexpr double kIndexCostFactor = 1.0;
// 16 bytes each: the index stays below 128 MB.
constexpr size_t kMaxIndexedStretches = 8'000'000;

}  // namespace

MassSearchRequest MassSearchRequestFromSettings(const Settings& settings) {
    MassSearchRequest request;
    const MassSearchDefaults& stored = settings.massSearch;
    request.options = stored.mode;
    request.tolerance = {Tolerance::Unit::Percent, stored.tolerancePercent > 0 ? stored.tolerancePercent : 0.1};
    request.enzyme = std::clamp(stored.enzymeIndex, 0, 15);
    request.maxModifications = std::clamp(stored.maxModifications, 0, kMaxModificationCopies);
    request.modificationFile = stored.modificationFileName;
    if (request.modificationFile.empty() && stored.modificationFileIndex > 0) {
        // Settings written before the name was kept point at the n-th file of the folder's list; that is read
        // once, and the name is what is stored from then on.
        const std::vector<std::string> files = ScreenFileChoices(settings.folders.systemFolder, "*.MOD");
        if (static_cast<size_t>(stored.modificationFileIndex) < files.size())
            request.modificationFile = files[static_cast<size_t>(stored.modificationFileIndex)];
    }
    return request;
}

void StoreMassSearchRequest(const MassSearchRequest& request, Settings& settings) {
    MassSearchDefaults& stored = settings.massSearch;
    stored.mode = request.options;
    stored.enzymeIndex = request.enzyme;
    stored.maxModifications = request.maxModifications;
    stored.modificationFileName = request.modificationFile;
    // The place in the list too, for older copies of the program reading the same settings.
    stored.modificationFileIndex = 0;
    if (!request.modificationFile.empty()) {
        const std::vector<std::string> files = ScreenFileChoices(settings.folders.systemFolder, "*.MOD");
        for (size_t i = 1; i < files.size(); ++i)
            if (files[i] == request.modificationFile) stored.modificationFileIndex = static_cast<int32_t>(i);
    }
    switch (request.tolerance.unit) {
    case Tolerance::Unit::Percent: stored.tolerancePercent = request.tolerance.value; break;
    case Tolerance::Unit::Ppm: stored.tolerancePercent = request.tolerance.value / 10000; break;
    case Tolerance::Unit::Da: break;   // the settings hold no dalton tolerance; the last relative one stays
    }
}

void PrepareMassSearchEntries(MassSearchRequest& request) {
    const int ionIndex = static_cast<int>(request.ion());
    const bool mono = request.options & kSearchMonoisotopic;
    for (Peak& entry : request.entries) {
        entry.massType = mono ? kPeakMassMono : kPeakMassAverage;
        if (mono && request.switchMass > 1000 && entry.mass > request.switchMass) entry.massType = kPeakMassAverage;
        const int wanted = ionIndex - 1;
        if (entry.ionState == wanted) continue;
        double value = entry.mass;
        if (entry.ionState == -1 || entry.ionState == -2)
            value = (value + kHydrogenAtomMass) * std::abs(entry.ionState);
        else if (entry.ionState >= 1 && entry.ionState <= 3)
            value = (value - kHydrogenAtomMass) * entry.ionState;
        entry.mass = value + (ionIndex - 1) * kHydrogenAtomMass;
        entry.ionState = wanted;
    }
}

void SortHitsByDeviation(std::vector<MassHit>& hits) {
    // Quadratic, and run for every window; equal keys are common (stretches of one composition weigh the same to
    // the last bit), so no other sort will do. The keys sit apart from the hits and the one carried at r stays in
    // a register while s runs: a pass is a scan of doubles with a rarely taken branch. The exchanges are the same.
    const size_t n = hits.size();
    std::vector<double> key(n);
    for (size_t i = 0; i < n; ++i) key[i] = std::fabs(hits[i].deviation);
    for (size_t r = n; r-- > 1;) {
        double carried = key[r];
        for (size_t s = 0; s < r; ++s)
            if (key[s] > carried) [[unlikely]] {
                std::swap(key[s], carried);
                std::swap(hits[s], hits[r]);
            }
        key[r] = carried;
    }
}

MassSearchEngine::MassSearchEngine(const DigestSequence& sequence, const MassTable& table, std::vector<int32_t> sites)
    : residues_(sequence.residues), proton_(table.elements.protonMass), sites_(std::move(sites)) {
    const int n = static_cast<int>(residues_.size());
    for (int t = 0; t < 2; ++t) {
        const MassType type = t ? kMonoMass : kAverageMass;
        termini_[t] = table.terminals.nTerminal[0].mass[type] + table.terminals.cTerminal[0].mass[type];
        std::vector<double>& prefix = prefix_[t];
        prefix.assign(n + 1, 0.0);
        for (int i = 0; i < n; ++i) {
            double mass = ResidueMass(table, type, residues_[i]);
            if (!sequence.attributes.empty() && (sequence.attributes[i] & kModifiedBit) &&
                static_cast<size_t>(i) < sequence.modificationMass.size())
                mass += sequence.modificationMass[i][type];
            // The sequence's own termini belong to the residues that carry them, so that only stretches holding
            // them weigh them.
            if (i == 0) mass += sequence.nTerminus[type] - table.terminals.nTerminal[0].mass[type];
            if (i == n - 1) mass += sequence.cTerminus[type] - table.terminals.cTerminal[0].mass[type];
            prefix[i + 1] = prefix[i] + mass;
        }
    }
    for (int i = 0; i < n;) {
        while (i < n && residues_[i] == kChainSeparator) ++i;
        int j = i;
        while (j < n && residues_[j] != kChainSeparator) ++j;
        if (j > i) chains_.push_back({i + 1, j});
        i = j;
    }
    isSite_.assign(n + 2, 0);
    for (int32_t s : sites_)
        if (s >= 1 && s <= n) isSite_[s] = 1;
    // Fragments between sites, parted at chain separators too, so that no run of fragments joins two chains.
    for (const auto& [first, last] : chains_) {
        int start = first;
        for (int r = first; r <= last; ++r)
            if (isSite_[r] || r == last) {
                fragments_.push_back({start, r});
                start = r + 1;
            }
    }
}

double MassSearchEngine::ionCorrection(SearchIon ion) const {
    switch (ion) {
    case SearchIon::MinusH: return proton_;
    case SearchIon::PlusH: return -proton_;
    case SearchIon::M: return 0;
    }
    return 0;
}

double MassSearchEngine::stretchMass(MassType type, int start, int end) const {
    const int t = typeIndex(type);
    return prefix_[t][end] - prefix_[t][start - 1] + termini_[t];
}

bool MassSearchEngine::nTermFits(int start) const {
    if (start <= 1 || residues_[start - 2] == kChainSeparator) return true;
    return isSite_[start - 1];
}

bool MassSearchEngine::cTermFits(int end) const {
    if (end >= static_cast<int>(residues_.size()) || residues_[end] == kChainSeparator) return true;
    return isSite_[end];
}

int MassSearchEngine::missedCleavages(int start, int end) const {
    int count = 0;
    for (int r = start; r < end; ++r) count += isSite_[r];
    return count;
}

// Residue masses are positive, so for each start the stretches inside the window are one run of ends: the first
// end reaching low is found with a pointer that only moves forward, and every end up to high is reported. A
// sliding window that adds or drops one residue per step misses stretches when the window is wider than a residue.
void MassSearchEngine::walkResidues(double low, double high, int charge, double target,
                                    const std::vector<double>& prefix, std::vector<MassHit>& hits) const {
    const double termini = termini_[&prefix == &prefix_[1] ? 1 : 0];
    for (const auto& [first, last] : chains_) {
        int end = first;
        for (int start = first; start <= last; ++start) {
            end = std::max(end, start);
            while (end <= last && prefix[end] - prefix[start - 1] + termini < low) ++end;
            for (int e = end; e <= last; ++e) {
                const double mass = prefix[e] - prefix[start - 1] + termini;
                if (mass > high) break;
                if (static_cast<int>(hits.size()) >= kMaxHitsPerMass) return;
                hits.push_back({start, e, charge, mass - target, mass});
            }
        }
    }
}

void MassSearchEngine::walkFragments(double low, double high, int charge, double target,
                                     const std::vector<double>& prefix, std::vector<MassHit>& hits) const {
    const double termini = termini_[&prefix == &prefix_[1] ? 1 : 0];
    const size_t count = fragments_.size();
    size_t chainStart = 0;
    while (chainStart < count) {
        size_t chainEnd = chainStart;   // one past the last fragment of this chain
        while (chainEnd < count && (chainEnd == chainStart || fragments_[chainEnd].first == fragments_[chainEnd - 1].second + 1))
            ++chainEnd;
        size_t end = chainStart;
        for (size_t a = chainStart; a < chainEnd; ++a) {
            const int start = fragments_[a].first;
            end = std::max(end, a);
            while (end < chainEnd && prefix[fragments_[end].second] - prefix[start - 1] + termini < low) ++end;
            for (size_t b = end; b < chainEnd; ++b) {
                const double mass = prefix[fragments_[b].second] - prefix[start - 1] + termini;
                if (mass > high) break;
                if (static_cast<int>(hits.size()) >= kMaxHitsPerMass) return;
                hits.push_back({start, fragments_[b].second, charge, mass - target, mass});
            }
        }
        chainStart = chainEnd;
    }
}

// The masses of all stretches up to the heaviest window of a run, put into buckets of equal mass width once
// (a counting sort: two passes, no comparisons). A run of many windows (masses x charges x modification copies)
// then reads the few buckets each window covers instead of walking the whole sequence for it; the hits it finds
// are put into the order the walk gives, so both routes report the same hits in the same order.
struct MassSearchEngine::StretchIndex {
    struct Stretch {
        double mass;
        int32_t start, end;
    };
    std::vector<Stretch> stretches;     // by bucket
    std::vector<uint32_t> bucketStart;  // stretches of bucket k: [bucketStart[k], bucketStart[k + 1])
    double bucketWidth = 1;
    bool empty() const { return stretches.empty(); }
};

namespace {

// About this many stretches to a bucket: a narrow window reads one to three buckets.
constexpr double kStretchesPerBucket = 24;
// A window covering more candidates than this is walked: a walk stops after the first 300 hits.
constexpr uint32_t kMaxLookedUp = 4096;

}  // namespace

MassSearchEngine::StretchIndex MassSearchEngine::indexStretches(int type, double high, size_t limit) const {
    StretchIndex index;
    const std::vector<double>& prefix = prefix_[type];
    const double termini = termini_[type];
    // For each start, the last end before the sum passes `high`.
    std::vector<int32_t> lastEnd(residues_.size() + 1, 0);
    size_t count = 0;
    for (const auto& [first, last] : chains_) {
        int end = first - 1;
        for (int start = first; start <= last; ++start) {
            end = std::max(end, start - 1);
            while (end < last && prefix[end + 1] - prefix[start - 1] + termini <= high) ++end;
            lastEnd[start] = end;
            count += static_cast<size_t>(end - start + 1);
        }
    }
    if (count == 0 || count > limit) return index;
    auto each = [&](auto&& take) {
        for (const auto& [first, last] : chains_)
            for (int start = first; start <= last; ++start)
                for (int e = start; e <= lastEnd[start]; ++e) take(start, e, prefix[e] - prefix[start - 1] + termini);
    };
    const size_t buckets = static_cast<size_t>(count / kStretchesPerBucket) + 1;
    index.bucketWidth = high / static_cast<double>(buckets);
    auto bucketOf = [&](double mass) {
        return std::min(buckets - 1, static_cast<size_t>(std::max(0.0, mass / index.bucketWidth)));
    };
    index.bucketStart.assign(buckets + 1, 0);
    each([&](int, int, double mass) { ++index.bucketStart[bucketOf(mass) + 1]; });
    for (size_t k = 0; k < buckets; ++k) index.bucketStart[k + 1] += index.bucketStart[k];
    std::vector<uint32_t> next(index.bucketStart.begin(), index.bucketStart.end() - 1);
    index.stretches.resize(count);
    // The same sum a walk weighs, so a window's edges fall the same way on either route.
    each([&](int start, int end, double mass) { index.stretches[next[bucketOf(mass)]++] = {mass, start, end}; });
    return index;
}

bool MassSearchEngine::lookUpResidues(const StretchIndex& index, double low, double high, int charge, double target,
                                      std::vector<MassHit>& hits) const {
    const size_t buckets = index.bucketStart.size() - 1;
    if (high < 0) return true;
    const size_t from = std::min(buckets - 1, static_cast<size_t>(std::max(0.0, low / index.bucketWidth)));
    const size_t to = std::min(buckets - 1, static_cast<size_t>(std::max(0.0, high / index.bucketWidth)));
    const uint32_t first = index.bucketStart[from], last = index.bucketStart[to + 1];
    if (last - first > kMaxLookedUp) return false;
    const size_t before = hits.size();
    for (uint32_t i = first; i < last; ++i) {
        const StretchIndex::Stretch& s = index.stretches[i];
        if (s.mass >= low && s.mass <= high) hits.push_back({s.start, s.end, charge, s.mass - target, s.mass});
    }
    std::sort(hits.begin() + static_cast<std::ptrdiff_t>(before), hits.end(),
              [](const MassHit& x, const MassHit& y) { return x.start != y.start ? x.start < y.start : x.end < y.end; });
    if (hits.size() > static_cast<size_t>(kMaxHitsPerMass)) hits.resize(kMaxHitsPerMass);
    return true;
}

std::vector<MassHit> MassSearchEngine::search(double neutral, MassType type, const Tolerance& tolerance,
                                              int maxCharge, bool exactFits, double offset) const {
    return searchWith(neutral, type, tolerance, maxCharge, exactFits, offset, nullptr);
}

std::vector<MassHit> MassSearchEngine::searchWith(double neutral, MassType type, const Tolerance& tolerance,
                                                  int maxCharge, bool exactFits, double offset,
                                                  const StretchIndex* index) const {
    std::vector<MassHit> hits;
    const std::vector<double>& prefix = prefix_[typeIndex(type)];
    const bool fragments = exactFits && !sites_.empty();
    for (int z = 1; z <= maxCharge && static_cast<int>(hits.size()) < kMaxHitsPerMass; ++z) {
        const double target = neutral * z - offset;
        const double width = tolerance.unit == Tolerance::Unit::Da ? tolerance.value : tolerance.width(neutral) * z;
        const MassWindow window{target - width, target + width};
        if (fragments)
            walkFragments(window.low, window.high, z, target, prefix, hits);
        else if (!index || index->empty() || !lookUpResidues(*index, window.low, window.high, z, target, hits))
            walkResidues(window.low, window.high, z, target, prefix, hits);
    }
    SortHitsByDeviation(hits);
    return hits;
}

namespace {

// Residues of the stretch a modification of `entry` may sit on, by its mask and terminal kind.
bool MaySitOn(const ModificationEntry& entry, char residue) {
    const int bit = static_cast<unsigned char>(residue) - 64;
    return bit >= 0 && bit < 32 && ((entry.residueMask >> bit) & 1u);
}

int Sites(const ModificationEntry& entry, std::string_view residues, int start, int end) {
    auto fits = [&](char c) { return MaySitOn(entry, c); };
    if (entry.terminalKind == 1) return fits(residues[start - 1]) ? 1 : 0;
    if (entry.terminalKind == 2) return fits(residues[end - 1]) ? 1 : 0;
    int count = 0;
    for (int r = start; r <= end; ++r) count += fits(residues[r - 1]);
    return count;
}

}  // namespace

std::vector<MassSearchResult> MassSearchEngine::run(const MassSearchRequest& request,
                                                    const ModificationTable* modifications,
                                                    const SearchProgress& progress) const {
    std::vector<MassSearchResult> results;
    const int maxCharge =
        (request.options & kSearchMultiCharged) ? std::clamp(request.maxCharge, 1, kMaxSearchCharge) : 1;
    const bool exact = request.enzyme != 0 && !(request.options & kSearchMarkFits);
    const double correction = ionCorrection(request.ion());
    const int total = static_cast<int>(request.entries.size());

    // Walks cost a pass over the sequence each; the index costs sorting the stretches once. Build it when the
    // run's walks outweigh that.
    StretchIndex indexes[2];
    if (!exact) {
        double lightest = 0;   // the most negative modification offset makes the heaviest window
        int walksPerMass = 1;
        if (modifications && request.maxModifications > 0)
            for (int e = 0; e < modifications->count && e < kMaxModificationEntries; ++e) {
                const ModificationEntry& mod = modifications->entries[e];
                if (!mod.active || mod.name.empty()) continue;
                walksPerMass += request.maxModifications;
                lightest = std::min({lightest, request.maxModifications * mod.monoMass,
                                     request.maxModifications * mod.averageMass});
            }
        double heaviest[2] = {0, 0};
        long long walks[2] = {0, 0};
        for (const Peak& entry : request.entries) {
            if (!entry.on || entry.mass <= kCompactMassFloor) continue;
            const int t = entry.massType == kPeakMassAverage ? 0 : 1;
            const double neutral = entry.mass + correction;
            const double width = request.tolerance.unit == Tolerance::Unit::Da ? request.tolerance.value
                                                                              : request.tolerance.width(neutral) * maxCharge;
            heaviest[t] = std::max(heaviest[t], neutral * maxCharge - lightest + width);
            walks[t] += static_cast<long long>(walksPerMass) * maxCharge;
        }
        for (int t = 0; t < 2; ++t) {
            const double n = static_cast<double>(residues_.size());
            // Stretches up to the heaviest window, a residue weighing 110 on average.
            const double stretches = n * std::min(n, heaviest[t] / 110.0 + 1);
            if (walks[t] * n > kIndexCostFactor * stretches * std::log2(stretches + 2))
                indexes[t] = indexStretches(t, heaviest[t], kMaxIndexedStretches);
        }
    }

    // Residues each modification may sit on, counted up to each position: a hit's sites by one subtraction.
    std::vector<std::vector<int32_t>> siteCounts(kMaxModificationEntries);
    auto sitesOf = [&](int e, int start, int end) {
        const ModificationEntry& mod = modifications->entries[e];
        if (mod.terminalKind != 0) return Sites(mod, residues_, start, end);
        std::vector<int32_t>& counts = siteCounts[static_cast<size_t>(e)];
        if (counts.empty()) {
            counts.assign(residues_.size() + 1, 0);
            for (size_t i = 0; i < residues_.size(); ++i) counts[i + 1] = counts[i] + MaySitOn(mod, residues_[i]);
        }
        return counts[end] - counts[start - 1];
    };

    for (int k = 0; k < total; ++k) {
        if (progress && !progress(k, total)) break;
        const Peak& entry = request.entries[k];
        if (!entry.on || entry.mass <= kCompactMassFloor) continue;
        const MassType type = entry.massType == kPeakMassAverage ? kAverageMass : kMonoMass;
        MassSearchResult result{k, entry.mass, entry.mass + correction, {}};
        const StretchIndex* index = &indexes[typeIndex(type)];
        result.hits = searchWith(result.neutral, type, request.tolerance, maxCharge, exact, 0, index);
        if (modifications && request.maxModifications > 0)
            for (int e = 0; e < modifications->count && e < kMaxModificationEntries; ++e) {
                const ModificationEntry& mod = modifications->entries[e];
                if (!mod.active || mod.name.empty()) continue;
                const double modMass = type == kMonoMass ? mod.monoMass : mod.averageMass;
                for (int d = 1; d <= request.maxModifications; ++d) {
                    // The copies sit on the neutral peptide whatever its charge.
                    for (MassHit& hit :
                         searchWith(result.neutral, type, request.tolerance, maxCharge, exact, d * modMass, index)) {
                        if (sitesOf(e, hit.start, hit.end) < d) continue;
                        hit.modification = e;
                        hit.copies = d;
                        result.hits.push_back(hit);
                    }
                }
            }
        results.push_back(std::move(result));
    }
    if (progress) progress(total, total);
    return results;
}

namespace {

struct Stretch {
    int start, end;
    double mass;
};

// Stretches of one chain around cysteine `c` that meet no other C and stay below `high`.
std::vector<Stretch> AroundCysteine(const MassSearchEngine& engine, MassType type, int c, double high) {
    const std::string_view r = engine.residues();
    const int n = static_cast<int>(r.size());
    auto blocked = [&](int p) { return p < 1 || p > n || r[p - 1] == kChainSeparator || (r[p - 1] == 'C' && p != c); };
    std::vector<Stretch> out;
    for (int s = c; !blocked(s); --s) {
        if (engine.stretchMass(type, s, c) >= high) break;
        for (int e = c; !blocked(e); ++e) {
            const double m = engine.stretchMass(type, s, e);
            if (m >= high) break;
            out.push_back({s, e, m});
        }
    }
    return out;
}

}  // namespace

std::vector<LinkedHit> SearchDisulfideLinked(const MassSearchEngine& engine, std::span<const std::pair<int, int>> bonds,
                                             double neutral, MassType type, const Tolerance& tolerance) {
    std::vector<LinkedHit> hits;
    const MassWindow window = tolerance.around(neutral);
    const std::string_view r = engine.residues();
    const int n = static_cast<int>(r.size());
    for (auto [a, b] : bonds) {
        if (a > b) std::swap(a, b);
        if (a < 1 || b > n || a == b) continue;
        const std::vector<Stretch> left = AroundCysteine(engine, type, a, window.high);
        const std::vector<Stretch> right = AroundCysteine(engine, type, b, window.high);
        for (const Stretch& x : left)
            for (const Stretch& y : right) {
                // Overlapping stretches would weigh shared residues twice.
                if (!(x.end < y.start || y.end < x.start)) continue;
                const double m = x.mass + y.mass;
                if (m > window.low && m < window.high)
                    hits.push_back({a, b, {x.start, x.end}, {y.start, y.end}, m, (m - neutral) / m * 1e6});
            }
        // A bond inside one peptide: a single stretch from before a to after b, no other cysteine, one chain.
        bool clean = true;
        for (int p = a + 1; p < b && clean; ++p) clean = r[p - 1] != 'C' && r[p - 1] != kChainSeparator;
        if (!clean) continue;
        for (const Stretch& x : left) {
            if (x.end != a) continue;   // every start once
            for (int e = b; e <= n && r[e - 1] != kChainSeparator && (e == b || r[e - 1] != 'C'); ++e) {
                const double m = engine.stretchMass(type, x.start, e);
                if (m >= window.high) break;
                if (m > window.low) hits.push_back({a, b, {x.start, e}, {0, 0}, m, (m - neutral) / m * 1e6});
            }
        }
    }
    return hits;
}

Coverage HitCoverage(std::string_view residues, std::span<const MassHit> hits) {
    Coverage coverage;
    std::vector<char> covered(residues.size() + 1, 0);
    for (const MassHit& hit : hits)
        for (int r = std::max(1, hit.start); r <= hit.end && r <= static_cast<int>(residues.size()); ++r) covered[r] = 1;
    for (size_t i = 0; i < residues.size(); ++i) {
        if (residues[i] == kChainSeparator) continue;
        ++coverage.length;
        coverage.covered += covered[i + 1];
    }
    return coverage;
}

bool FitLinearCalibration(std::span<const std::pair<double, double>> massPpm, CalibrationFit& fit) {
    const size_t n = massPpm.size();
    if (n < 2) return false;
    double mx = 0, my = 0;
    for (const auto& [x, y] : massPpm) mx += x, my += y;
    mx /= n;
    my /= n;
    double sxx = 0, sxy = 0;
    for (const auto& [x, y] : massPpm) sxx += (x - mx) * (x - mx), sxy += (x - mx) * (y - my);
    if (!(sxx > 1e-12 * std::max(1.0, mx * mx))) return false;
    fit.slope = sxy / sxx;
    fit.intercept = my - fit.slope * mx;
    return true;
}

double ApplyCalibration(double mass, const CalibrationFit& fit) {
    return mass + mass * (fit.slope * mass + fit.intercept) / 1e6;
}

std::vector<std::string> TrypticNotes(std::string_view peptide, double measured, std::span<const double> allMeasured,
                                      const Tolerance& tolerance) {
    std::vector<std::string> notes;
    auto present = [&](double value) {
        return std::any_of(allMeasured.begin(), allMeasured.end(),
                           [&](double m) { return tolerance.around(value).contains(m); });
    };
    if (peptide.find('M') != std::string_view::npos)
        notes.push_back(present(measured + 15.9949) ? "metOx present" : "metOx missing");
    // Pyroglutamate from an N-terminal Q loses ammonia.
    if (!peptide.empty() && peptide.front() == 'Q')
        notes.push_back(present(measured - 17.0265) ? "pQ present" : "pQ missing");
    for (size_t i = 1; i + 1 < peptide.size(); ++i) {
        const char c = peptide[i];
        if ((c == 'K' || c == 'R') && peptide[i - 1] != 'D' && peptide[i - 1] != 'E' && peptide[i + 1] != 'P' &&
            peptide[i + 1] != 'D' && peptide[i + 1] != 'E') {
            notes.push_back("Missed cleavage");
            break;
        }
    }
    return notes;
}

}  // namespace korva
