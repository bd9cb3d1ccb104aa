/*
 * Three tools over a residue mass table: the table of mass differences between residues, the
 * search for single residue exchanges matching a mass difference, and the fit of residue
 * compositions to a measured mass. The fit works in integer thousandths of a dalton: planFit turns
 * the request into a target, a tolerance and the usable residue masses, PrunedFit walks the
 * multisets of those residues with pruning and precomputed pair and triple sums, and HitKeeper
 * counts every hit while keeping only the closest kMaxFitHits. FitCompositionPlainly enumerates
 * every multiset into the same keeper; ranking by distance and then by findingKey keeps the result
 * independent of the walking order. The copy and print functions format a finished fit.
 */
#include "ms/residue_differences.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/standard_residues.h"
#include "platform/number_format.h"

namespace korva {

namespace {

constexpr int kUnknownResidueEntry = 1;
constexpr int kChainSeparator = 33;

int entryOf(const MassTable& table, char code) {
    // Only entries 1 up to kChainSeparator - 1 are searched; 0 means the code is not there, and
    // callers skip such letters.
    for (int e = 1; e < kChainSeparator; ++e)
        if (table.entries[e].code == code) return e;
    return 0;
}

// Rounds to the nearest thousandth: 57.02146 becomes 57021.
int64_t toMilli(double mass) { return static_cast<int64_t>(std::llround(mass * 1000)); }

// Multisets of k out of n: C(n + k - 1, k), saturating rather than wrapping.
int64_t multisets(int n, int k) {
    // Choosing nothing is one way, even out of no residues.
    if (k == 0) return 1;
    if (n <= 0) return 0;
    // C(n+k-1, k) computed incrementally stays exact: each partial product is itself a binomial coefficient.
    __int128 value = 1;
    for (int i = 1; i <= k; ++i) {
        // Example n = 3, k = 2: 1 * 3 / 1 = 3, then 3 * 4 / 2 = 6 = C(4, 2).
        value = value * (n - 1 + i) / i;
        // Saturating keeps later sums and progress totals from wrapping negative.
        if (value > INT64_MAX) return INT64_MAX;
    }
    return static_cast<int64_t>(value);
}

struct FitPlan {
    bool ok = false;
    std::vector<int64_t> milli;   // the compositional residues' masses in field order
    std::string letters;
    std::string known;
    // `target` is what the variable residues must add up to, once the terminal mass and the known
    // residues are taken off.
    int64_t target = 0, tolerance = 0;
    int maxLength = 0;
};

FitPlan planFit(const CompositionFitRequest& request, const MassTable& table) {
    FitPlan plan;
    // The tests are written so that a NaN mass or precision also fails, leaving ok false.
    if (!(request.mass >= kMinFitMass) || !(request.precision >= kMinFitPrecision) || !std::isfinite(request.mass))
        return plan;
    const int type = request.type == kMonoMass ? 3 : 2;
    for (char c : NormalizeCompositionResidues(request.residues)) {
        const int e = entryOf(table, c);
        // Letters missing from the table or without a mass of this type are dropped, keeping
        // letters and milli parallel.
        if (e == 0 || table.entries[e].milliMass[type] <= 0) continue;
        plan.letters += c;
        plan.milli.push_back(table.entries[e].milliMass[type]);
    }
    plan.target = toMilli(request.mass);
    // Unless a fragment is searched, entry 0's mass is taken off the target.
    if (!request.fragment) plan.target -= table.entries[0].milliMass[type];
    for (char c : request.known)
        if (const int e = entryOf(table, c)) {
            plan.known += c;
            // Known letters missing from the table are neither kept nor subtracted.
            plan.target -= table.entries[e].milliMass[type];
        }
    plan.tolerance = toMilli(request.precision);
    // Known residues use up places: a maximum of 10 with two known leaves 8. Below 2 both walks
    // find nothing and an ok fit with no hits results.
    plan.maxLength = std::clamp(request.maxResidues, 1, kMaxFitResidues) - static_cast<int>(plan.known.size());
    plan.ok = !plan.letters.empty();
    return plan;
}

// The finding order of a hit, whatever order the multisets are visited in: longer compositions first, then the
// field indices of the letters, ascending, compared as a word. It is the order the plain enumeration finds them
// in, so the 200 kept never depend on how the search walked.
std::string findingKey(const std::vector<int>& fieldIndices) {
    // Example: indices {0, 2, 2} give the character kMaxFitResidues - 3 followed by 0, 2, 2; a
    // four-residue hit starts with a smaller character and so ranks first at equal distance.
    std::string key(1, static_cast<char>(kMaxFitResidues - static_cast<int>(fieldIndices.size())));
    for (int i : fieldIndices) key += static_cast<char>(i);
    return key;
}

// Keeps the closest hits, ties in finding order.
class HitKeeper {
public:
    void add(int64_t delta, const std::vector<int>& fieldIndices, const FitPlan& plan) {
        ++found_;
        // Farther than the 200th kept can never be kept: counted, not stored.
        if (std::llabs(delta) > cutoff_) return;
        std::string letters;
        for (int i : fieldIndices) letters += plan.letters[i];
        entries_.push_back({std::llabs(delta), findingKey(fieldIndices), delta, std::move(letters)});
        // Trimming only every 4 * kMaxFitHits entries keeps the sorting cost per hit small.
        if (entries_.size() >= 4 * static_cast<size_t>(kMaxFitHits)) trim();
    }
    // A hit this far off may still be among the kept; else countOnly() is all it takes.
    bool mayKeep(int64_t delta) const { return std::llabs(delta) <= cutoff_; }
    void countOnly() { ++found_; }
    CompositionFit finish(const FitPlan& plan) {
        trim();
        CompositionFit fit;
        fit.ok = true;
        fit.found = found_;
        for (Entry& e : entries_) {
            // Known residues follow the variable letters, and the text is cut to kMaxFitText
            // characters.
            std::string text = std::move(e.letters) + plan.known;
            if (text.size() > kMaxFitText) text.resize(kMaxFitText);
            // delta is target minus composition, so a positive difference means the composition is
            // lighter than the target.
            fit.hits.push_back({std::move(text), static_cast<double>(e.delta) / 1000});
        }
        return fit;
    }

private:
    struct Entry {
        int64_t distance;
        std::string order;
        int64_t delta;
        std::string letters;
    };
    void trim() {
        auto before = [](const Entry& a, const Entry& b) {
            return a.distance != b.distance ? a.distance < b.distance : a.order < b.order;
        };
        if (entries_.size() > static_cast<size_t>(kMaxFitHits)) {
            // nth_element puts the closest kMaxFitHits first, unsorted, so the rest can be cut
            // before sorting.
            std::nth_element(entries_.begin(), entries_.begin() + kMaxFitHits, entries_.end(), before);
            entries_.resize(kMaxFitHits);
        }
        std::sort(entries_.begin(), entries_.end(), before);
        // A later hit exactly at the cutoff is still stored, since its finding key may rank it
        // above the current last.
        if (entries_.size() == static_cast<size_t>(kMaxFitHits)) cutoff_ = entries_.back().distance;
    }
    std::vector<Entry> entries_;
    int64_t found_ = 0;
    int64_t cutoff_ = INT64_MAX;
};

// Walks the multisets with the residues in mass order, so that a branch stops at the first residue too heavy for
// what is left, and the last residue of a composition is looked up rather than tried.
class PrunedFit {
public:
    PrunedFit(const FitPlan& plan, const ProgressFn& progress, int64_t total)
        : plan_(plan), progress_(progress), total_(total) {
        for (size_t i = 0; i < plan.milli.size(); ++i) order_.push_back(static_cast<int>(i));
        // The stable sort keeps residues of equal mass in field order.
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) { return plan.milli[a] < plan.milli[b]; });
        for (int i : order_) mass_.push_back(plan.milli[i]);
        // The last two or three residues of a composition come from tables of their sums: for each first position,
        // every pair (triple) from there on, by sum.
        const int n = static_cast<int>(mass_.size());
        for (int from = 0; from < n; ++from) {
            // For a first position `from`, every pair j <= k and triple j <= k <= l from there on,
            // so a tail never picks a position before the one chosen last and each multiset occurs
            // once.
            std::vector<Tail>& pairs = tails_[0].emplace_back();
            std::vector<Tail>& triples = tails_[1].emplace_back();
            for (int j = from; j < n; ++j)
                for (int k = j; k < n; ++k) {
                    pairs.push_back({mass_[j] + mass_[k], {j, k, 0}});
                    for (int l = k; l < n; ++l) triples.push_back({mass_[j] + mass_[k] + mass_[l], {j, k, l}});
                }
        }
        for (auto& table : tails_)
            for (auto& list : table)
                std::stable_sort(list.begin(), list.end(), [](const Tail& x, const Tail& y) { return x.sum < y.sum; });
        // A hit lies strictly inside these bounds, the same test as |delta| < tolerance in the
        // plain walk.
        low_ = plan.target - plan.tolerance;
        high_ = plan.target + plan.tolerance;
    }
    bool run(HitKeeper& keeper) {
        keeper_ = &keeper;
        // Longest compositions first, as findingKey ranks them; a single residue is never tried.
        for (int length = plan_.maxLength; length >= 2; --length) {
            chosen_.assign(length, 0);
            // A false return means the progress callback asked to stop, and the whole run ends.
            if (!choose(0, 0, length, 0)) return false;
        }
        return true;
    }

private:
    // Chooses position `depth` of `length` from sorted index `from` on, the sum so far being `sum`; a hit lies
    // strictly between low_ and high_.
    bool choose(int depth, size_t from, int length, int64_t sum) {
        const size_t n = mass_.size();
        const int left = length - depth;
        if (left == 2 || left == 3) {
            const std::vector<Tail>& tails = tails_[left - 2][from];
            // The first tail whose sum exceeds low_ - sum; the tails are sorted by sum, so the
            // loop stops at the first one reaching high_ - sum.
            auto first = std::partition_point(tails.begin(), tails.end(), [&](const Tail& t) { return t.sum <= low_ - sum; });
            for (auto it = first; it != tails.end() && it->sum < high_ - sum; ++it) {
                for (int k = 0; k < left; ++k) chosen_[depth + k] = it->positions[k];
                addHit(length, sum + it->sum);
            }
            // The whole table counts as visited for progress, hits or not.
            return count(static_cast<int64_t>(tails.size()));
        }
        if (left == 1) {
            const auto first = std::upper_bound(mass_.begin() + static_cast<std::ptrdiff_t>(from), mass_.end(), low_ - sum);
            const auto last = std::lower_bound(first, mass_.end(), high_ - sum);
            for (auto it = first; it != last; ++it) {
                chosen_[depth] = static_cast<int>(it - mass_.begin());
                addHit(length, sum + *it);
            }
            return count(static_cast<int64_t>(n - from));
        }
        const int64_t heaviest = mass_.back();
        for (size_t i = from; i < n; ++i) {
            // Every position from i on weighs at least mass_[i], so left copies of it are the
            // lightest completion; if even that reaches high_, so does every later i, and all
            // multisets of the remaining n - i positions are counted as done.
            if (sum + left * mass_[i] >= high_) return count(multisets(static_cast<int>(n - i), left));
            // Even filled with the heaviest residue this start stays at or below low_, so only the
            // multisets starting with i are skipped: n = 5, i = 2, left = 4 skips multisets(3, 3)
            // = 10.
            if (sum + mass_[i] + (left - 1) * heaviest <= low_) {
                if (!count(multisets(static_cast<int>(n - i), left - 1))) return false;
                continue;
            }
            chosen_[depth] = static_cast<int>(i);
            // Recursing from i rather than i + 1 allows repeats while keeping positions
            // nondecreasing.
            if (!choose(depth + 1, i, length, sum + mass_[i])) return false;
        }
        return true;
    }
    void addHit(int length, int64_t composition) {
        if (!keeper_->mayKeep(plan_.target - composition)) return keeper_->countOnly();
        fieldIndices_.clear();
        // Sorted positions map to field indices and are sorted again, giving the same index list,
        // letters and key the plain enumeration would.
        for (int k = 0; k < length; ++k) fieldIndices_.push_back(order_[chosen_[k]]);
        std::sort(fieldIndices_.begin(), fieldIndices_.end());
        keeper_->add(plan_.target - composition, fieldIndices_, plan_);
    }
    bool count(int64_t combinations) {
        done_ += combinations;
        // Progress is reported once per kFitProgressStep combinations; reportProgress's result
        // decides whether the walk goes on.
        if (done_ - reported_ < kFitProgressStep) return true;
        reported_ = done_;
        return reportProgress(progress_, done_, total_);
    }

    // Held by reference: the plan and the callback must outlive this object, as they do within
    // FitComposition.
    const FitPlan& plan_;
    const ProgressFn& progress_;
    int64_t total_ = 0, done_ = 0, reported_ = 0;
    int64_t low_ = 0, high_ = 0;
    struct Tail {
        int64_t sum;
        std::array<int, 3> positions;   // sorted positions, nondecreasing
    };
    std::array<std::vector<std::vector<Tail>>, 2> tails_;   // [0] pairs, [1] triples, by first position
    std::vector<int> order_;        // field index of each sorted position
    std::vector<int64_t> mass_;     // ascending
    std::vector<int> chosen_;       // sorted positions, nondecreasing
    std::vector<int> fieldIndices_;
    HitKeeper* keeper_ = nullptr;
};

}  // namespace

std::vector<std::vector<double>> ResidueDifferenceMatrix(const MassTable& table, MassType type) {
    std::vector<std::vector<double>> matrix(kMatrixEntries, std::vector<double>(kMatrixEntries));
    // Entries 1..kMatrixEntries map to indices 0..kMatrixEntries - 1, and each cell is the row
    // residue's mass minus the column residue's.
    for (int r = 1; r <= kMatrixEntries; ++r)
        for (int c = 1; c <= kMatrixEntries; ++c)
            matrix[r - 1][c - 1] = table.entries[r].mass[type] - table.entries[c].mass[type];
    return matrix;
}

std::string ResidueMatrixText(const MassTable& table, MassType type) {
    std::string text = "    ";
    // Entries 2..21 only, each column seven wide; lines end in "\r\n".
    for (int c = 2; c <= 21; ++c) text += pascalFormat("%7s", {std::string_view(table.entries[c].code3)});
    text += "\r\n";
    for (int r = 2; r <= 21; ++r) {
        text += pascalFormat("%4s", {std::string_view(table.entries[r].code3)});
        for (int c = 2; c <= 21; ++c) text += formatFixed(table.entries[r].mass[type] - table.entries[c].mass[type], 2, 7);
        text += "\r\n";
    }
    return text;
}

std::vector<ResidueExchange> FindResidueExchanges(const MassTable& table, MassType type, double d) {
    std::vector<ResidueExchange> found;
    // A difference at or below kMinExchangeDifference, or NaN, finds nothing.
    if (!(std::fabs(d) > kMinExchangeDifference)) return found;
    // Pairs in the order of the residue they change to: of the exchanges that are all CH2 (Gly -> Ala,
    // Asp -> Glu...), the one to Ala comes first.
    for (int k = 2; k < kChainSeparator; ++k)
        for (int j = 2; j < kChainSeparator; ++j) {
            const double mj = table.entries[j].mass[type], mk = table.entries[k].mass[type];
            // Skipped: a residue with itself, a non-positive mass, an entry without a code.
            if (j == k || !(mj > 0) || !(mk > 0) || table.entries[j].code == 0 || table.entries[k].code == 0) continue;
            // The stored difference is the table's own, not the requested d.
            if (std::fabs(mk - mj - d) <= kExchangeWindow) found.push_back({j, k, mk - mj});
        }
    // The sort is stable, so exchanges equally close keep the loop order, by the residue changed
    // to.
    std::stable_sort(found.begin(), found.end(), [d](const ResidueExchange& a, const ResidueExchange& b) {
        // Compared in micro-daltons: equal compositions differ in the last bits of their doubles.
        return std::llround(std::fabs(d - a.difference) * 1e6) < std::llround(std::fabs(d - b.difference) * 1e6);
    });
    // Only the closest kMaxExchanges are returned.
    if (found.size() > static_cast<size_t>(kMaxExchanges)) found.resize(kMaxExchanges);
    return found;
}

std::string ExchangeText(const MassTable& table, const ResidueExchange& exchange) {
    return table.entries[exchange.from].code3 + " -> " + table.entries[exchange.to].code3;
}

std::string NormalizeCompositionResidues(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // Letters StandardResidueIndex rejects are dropped, and repeats keep only their first
        // place: "lIal" becomes "LIA", then "LA".
        if (StandardResidueIndex(c) && out.find(c) == std::string::npos) out += c;
    }
    // Leu and Ile have the same mass, so with L present the search tries only L.
    if (out.find('L') != std::string::npos) std::erase(out, 'I');
    return out;
}

std::string CompositionFit::counterText() const {
    // found counts every hit, so it can exceed the kMaxFitHits kept.
    if (found > kMaxFitHits) return "Overload! >" + std::to_string(kMaxFitHits) + " hits";
    return std::to_string(found) + " hits";
}

int64_t CompositionCount(const CompositionFitRequest& request) {
    const int n = static_cast<int>(NormalizeCompositionResidues(request.residues).size());
    int known = 0;
    for (char c : request.known) known += StandardResidueIndex(c) ? 1 : 0;
    const int m = std::clamp(request.maxResidues, 1, kMaxFitResidues) - known;
    int64_t total = 0;
    // Example: three residues and a maximum of 3 give C(4, 2) + C(5, 3) = 6 + 10 = 16, the
    // progress total FitComposition reports against.
    for (int k = 2; k <= m; ++k) total = std::min<int64_t>(INT64_MAX / 2, total + multisets(n, k));
    return total;
}

CompositionFit FitComposition(const CompositionFitRequest& request, const MassTable& table, const ProgressFn& progress) {
    const FitPlan plan = planFit(request, table);
    // A request planFit rejects gives a default-constructed fit.
    if (!plan.ok) return {};
    HitKeeper keeper;
    PrunedFit fit(plan, progress, CompositionCount(request));
    const bool complete = fit.run(keeper);
    CompositionFit result = keeper.finish(plan);
    // Cancelled fits still return the hits kept until the stop.
    result.cancelled = !complete;
    return result;
}

CompositionFit FitCompositionPlainly(const CompositionFitRequest& request, const MassTable& table) {
    const FitPlan plan = planFit(request, table);
    if (!plan.ok) return {};
    HitKeeper keeper;
    const int n = static_cast<int>(plan.milli.size());
    for (int length = plan.maxLength; length >= 2; --length) {
        // index holds nondecreasing field indices, one multiset of `length` residues at a time.
        std::vector<int> index(length, 0);
        while (true) {
            int64_t sum = 0;
            for (int i : index) sum += plan.milli[i];
            if (const int64_t delta = plan.target - sum; std::llabs(delta) < plan.tolerance) keeper.add(delta, index, plan);
            int p = length - 1;
            while (p >= 0 && index[p] == n - 1) --p;
            if (p < 0) break;
            ++index[p];
            for (int q = p + 1; q < length; ++q) index[q] = index[p];
        }
    }
    return keeper.finish(plan);
}

std::vector<std::string> CompositionCopyText(const CompositionFitRequest& request, const CompositionFit& fit) {
    std::vector<std::string> lines{pascalFormat("Search mass: %6.3f", {request.mass}),
                                   pascalFormat("Precision  : %6.3f", {request.precision}), fit.counterText()};
    for (size_t k = 0; k < fit.hits.size(); ++k)
        lines.push_back(pascalFormat("%2d%6.3f %s", {static_cast<long long>(k + 1), fit.hits[k].difference,
                                                    std::string_view(fit.hits[k].residues)}));
    return lines;
}

std::vector<std::string> CompositionPrintText(const CompositionFitRequest& request, const CompositionFit& fit,
                                              const MassTable& table, std::string_view massFile) {
    const std::string_view typeName = request.type == kMonoMass ? "monoisotopic" : "average";
    std::vector<std::string> lines{pascalFormat("Search mass: %6.3f  [%s]", {request.mass, typeName}),
                                   pascalFormat("Precision  : %6.3f", {request.precision}), fit.counterText(), ""};
    // Three columns filled top to bottom: seven hits give three rows, row 0 holding hits 1, 4 and
    // 7, row 2 hits 3 and 6.
    const size_t rows = (fit.hits.size() + 2) / 3;
    for (size_t r = 0; r < rows; ++r) {
        std::string line;
        for (size_t c = 0; c < 3; ++c) {
            const size_t k = c * rows + r;
            if (k >= fit.hits.size()) break;
            std::string cell = pascalFormat("%2d%8.3f %s", {static_cast<long long>(k + 1), fit.hits[k].difference,
                                                           std::string_view(fit.hits[k].residues)});
            // The first two columns are padded to at least 25 characters so that the next column
            // starts at a fixed place.
            if (c < 2) cell.resize(std::max<size_t>(cell.size(), 25), ' ');
            line += cell;
        }
        lines.push_back(line);
    }
    lines.emplace_back("");
    lines.push_back(pascalFormat("Mass file (%s residue masses):", {massFile}));
    std::string line;
    int inLine = 0;
    // Entries with a code and a positive mass of the requested type, eight to a line, the last
    // line shorter.
    for (int e = 1; e < kChainSeparator; ++e) {
        const MassEntry& entry = table.entries[e];
        if (entry.code == 0 || entry.mass[request.type] <= 0) continue;
        line += pascalFormat("%s:%9.4f  ", {std::string_view(entry.code3), entry.mass[request.type]});
        if (++inLine == 8) {
            lines.push_back(line);
            line.clear();
            inLine = 0;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace korva
