/*
 * Builds two kinds of cross-link tables: sets of Cys-containing peptides from one digest whose
 * summed masses fall inside a window, and entries for peptides of two digested proteins joined or
 * capped by a reagent. For Cys, CollectCysPeptides picks the candidates and PredictCysCrossLinks
 * enumerates non-overlapping sets depth-first, sorts them by average mass and caps the rows. For
 * reagents, BuildXLinkPeptides digests each protein and counts reactive residues per peptide with
 * ReactiveCount. An XLinkExperiment then holds both sides: build fills compact entries for one
 * view, sort reorders them, match pairs them with measured masses, and the text methods format
 * only what is shown. build must run before match or the text methods, because they read the view
 * and entries it stores.
 */
#include "ms/cross_link_session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "core/cross_linker_table.h"
#include "digest/digest_request.h"

namespace korva {

namespace {

// Formats into a fixed 128-byte buffer; snprintf returns the length it would have written, so the
// clamp keeps only what fits: a 200-character result is cut to 127 characters, and a negative
// return gives an empty string.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, pattern, args...);
    return std::string(buffer, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
}

// Counts `letter` in the 1-based inclusive range start..end, stopping at the end of `residues`;
// e.g. start 3, end 5 reads residues[2] to residues[4].
int countLetter(std::string_view residues, int32_t start, int32_t end, char letter) {
    int n = 0;
    for (int32_t i = start; i <= end && i <= static_cast<int32_t>(residues.size()); ++i)
        if (residues[i - 1] == letter) ++n;
    return n;
}

}  // namespace

// ---- Cys combinations -------------------------------------------------------------------------------------

std::vector<CysPeptide> CollectCysPeptides(std::string_view residues, const PeptideList& list, int* found) {
    std::vector<CysPeptide> out;
    int total = 0;
    for (const PeptideRecord& p : list.peptides) {
        const int cys = countLetter(residues, p.start, p.end, 'C');
        if (cys == 0) continue;
        ++total;
        // Only the first 50 Cys peptides in list order are stored, while total still counts every
        // one, so the caller can report how many there were.
        if (out.size() < static_cast<size_t>(kMaxCysPeptides))
            out.push_back({p.start, p.end, p.mass[kAverageMass], p.mass[kMonoMass], cys});
    }
    // `found` is optional; a null pointer skips the count.
    if (found) *found = total;
    return out;
}

CysPrediction PredictCysCrossLinks(std::vector<CysPeptide> peptides, const CysQuery& query) {
    CysPrediction result;
    // The cap is applied again because any vector may be passed in; members are stored as uint8_t,
    // so indices must stay below 256.
    if (peptides.size() > static_cast<size_t>(kMaxCysPeptides)) peptides.resize(kMaxCysPeptides);
    result.peptides = std::move(peptides);
    const auto& pep = result.peptides;
    const int n = static_cast<int>(pep.size());
    // The set size is forced into 2..4: a request of 1 still allows pairs and 7 is cut to 4,
    // matching the four slots of chosen and members.
    const int most = std::clamp(query.maxPeptides, 2, 4);
    const double low = query.low;
    // A high limit below 100 Da, or below low, means no upper bound: low 500 with high 0 gives the
    // 10,000,000 Da ceiling.
    const double high = query.high < 100 || query.high < low ? kNoCysUpperLimit : query.high;
    // Two peptides are apart only if one ends before the other starts, so a peptide and its
    // missed-cleavage extension never combine.
    auto apart = [&](int i, int j) { return pep[i].end < pep[j].start || pep[j].end < pep[i].start; };

    std::vector<CysCombination> kept;
    // chosen[d] holds the peptide index picked at depth d on the current path; the recursion
    // shares it and copies it into each recorded row.
    std::array<int, 4> chosen{};
    // Depth-first in the order single, pair, triple, quadruple of each first peptide; the order matters not, as
    // the rows are sorted, but limits act here so the cap only ever cuts rows that would be shown.
    std::function<void(int, int, double, double, int)> extend = [&](int depth, int from, double average, double mono,
                                                                    int cys) {
        // Starting at the previous index plus one lists each set once with ascending members, e.g.
        // {0,2} but never {2,0}.
        for (int i = from; i < n; ++i) {
            bool ok = true;
            for (int d = 0; d < depth && ok; ++d) ok = apart(chosen[d], i);
            if (!ok) continue;
            chosen[depth] = i;
            const double av = average + pep[i].average;
            const double mo = mono + pep[i].mono;
            const int c = cys + pep[i].cys;
            // A row is kept only when its Cys total passes the even filter and its average mass
            // lies strictly inside the window; the recursion below runs even for a rejected set,
            // since a too-light set can reach the window once another peptide is added.
            if ((!query.evenOnly || c % 2 == 0) && av > low && av < high) {
                CysCombination row;
                row.average = av;
                row.mono = mo;
                row.peptides = static_cast<uint8_t>(depth + 1);
                row.cys = static_cast<uint8_t>(std::min(c, 255));
                for (int d = 0; d <= depth; ++d) row.members[d] = static_cast<uint8_t>(chosen[d]);
                kept.push_back(row);
            }
            // Recurse only while the set is smaller than `most`: with most 3, depths 0 and 1
            // extend and depth-2 rows are leaves.
            if (depth + 1 < most) extend(depth + 1, i + 1, av, mo, c);
        }
    };
    extend(0, 0, 0, 0, 0);
    // stable_sort keeps depth-first order among equal average masses, so the cut below is
    // deterministic.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const CysCombination& x, const CysCombination& y) { return x.average < y.average; });
    // Only the lightest 1,800 rows survive; 2,000 kept rows give notShown 200.
    if (kept.size() > static_cast<size_t>(kMaxCysCombinations)) {
        result.notShown = static_cast<int64_t>(kept.size()) - kMaxCysCombinations;
        kept.resize(kMaxCysCombinations);
    }
    result.rows = std::move(kept);
    return result;
}

std::string CysLabel(const CysCombination& row) {
    std::string label;
    // Members are 0-based and the label 1-based: members {2,6} give "#3#7".
    for (int d = 0; d < row.peptides; ++d) label += "#" + std::to_string(row.members[d] + 1);
    return label;
}

std::string CysEntriesText(size_t rows) { return std::to_string(rows) + " entries"; }

std::string CysOverflowText(const CysPrediction& prediction) {
    if (!prediction.overflow()) return "";
    std::string text(kTableOverflow);
    // The count is added only when rows were actually cut; exactly 1,800 rows give the bare
    // overflow text.
    if (prediction.notShown > 0) text += " " + std::to_string(prediction.notShown) + " heavier combinations not shown";
    return text;
}

// ---- Protein cross-linking ------------------------------------------------------------------------------

int16_t ReactiveCount(std::string_view residues, std::span<const uint8_t> attributes, int32_t start, int32_t end,
                      int32_t group, std::string_view specificity, bool noLinkModified) {
    const int32_t length = static_cast<int32_t>(residues.size());
    // Ranges outside 1..length, or reversed, count zero rather than read past the sequence.
    if (start < 1 || end > length || start > end) return 0;
    const auto has = [&](char c) { return specificity.find(c) != std::string_view::npos; };
    std::string_view letters;
    int count = 0;
    int32_t takenOff = 0;   // a residue the rule already did not count
    switch (group) {
    case kCarboxylicAcid:
        letters = "DE";
        // The protein's C-terminal carboxyl adds one when the peptide ends the protein.
        if (end == length) ++count;
        // Under the specificity "-/D", a D starting the peptide is left out of the count below
        // through takenOff.
        if (residues[start - 1] == 'D' && (has('D') || has('E')) && specificity == "-/D") takenOff = start;
        break;
    case kAmine:
        letters = "K";
        // The protein's N-terminal amine adds one for a peptide starting at residue 1.
        if (start == 1) ++count;
        // When the specificity names K, a K ending the peptide is left out of the count below.
        if (has('K') && residues[end - 1] == 'K') takenOff = end;
        break;
    case kSulfhydryl: letters = "C"; break;
    case kTyrosineGroup: letters = "Y"; break;
    case kAmide: letters = "NQ"; break;
    // An unknown group has no reactive residues.
    default: return 0;
    }
    for (int32_t i = start; i <= end; ++i) {
        if (letters.find(residues[i - 1]) == std::string_view::npos) continue;
        if (i == takenOff) continue;
        // With noLinkModified, residues whose attribute has kModifiedBit are skipped; an empty
        // attributes span turns this check off.
        if (noLinkModified && !attributes.empty() && (attributes[i - 1] & kModifiedBit)) continue;
        ++count;
    }
    // Clamped so the count fits int16_t.
    return static_cast<int16_t>(std::min(count, 32767));
}

XLinkSide BuildXLinkPeptides(SequenceRecord& record, const XLinkRequest& request, const DigestEnvironment& environment) {
    XLinkSide side;
    DigestRequest digest;
    digest.enzymeName = request.enzymeName;
    digest.specificity = request.specificity;
    // Missed cleavages are clamped to 0..8 before the digest.
    digest.partials = static_cast<int16_t>(std::clamp(request.missed, 0, kMaxXLinkMissed));
    digest.noCleaveIfModified = request.noCleaveModified;
    digest.options = request.noCleaveModified ? kNoCleaveIfModified : 0;
    RecordDigest result = DigestRecord(record, digest, environment, 0);
    side.errors = std::move(result.errors);
    side.partialsUsed = result.partialsUsed;
    const std::string_view residues = record.sequence();
    // One attribute byte per residue, taken from the record's length.
    const std::span<const uint8_t> attributes(record.attributes.data(), static_cast<size_t>(record.length));
    side.peptides.reserve(result.peptides.peptides.size());
    for (const PeptideRecord& p : result.peptides.peptides) {
        XLinkPeptide x;
        x.start = p.start;
        x.end = p.end;
        x.mass = p.mass;
        x.countA = ReactiveCount(residues, attributes, p.start, p.end, request.groupA, request.specificity,
                                 request.noLinkModified);
        x.countB = ReactiveCount(residues, attributes, p.start, p.end, request.groupB, request.specificity,
                                 request.noLinkModified);
        side.peptides.push_back(x);
    }
    // A peptide held to another by the protein's own disulfide weighs both; only single-Cys peptides are copied,
    // as one with two Cys cannot say which one is bonded.
    const size_t original = side.peptides.size();
    // Each of the record's link slots is tried; a zero at either end marks an empty slot.
    for (int k = 0; k < kMaxCrossLinks; ++k) {
        const int32_t a = record.linkFirst[k];
        const int32_t b = record.linkSecond[k];
        if (a == 0 || b == 0) continue;
        for (size_t i = 0; i < original; ++i) {
            const XLinkPeptide& p = side.peptides[i];
            // Peptide i must contain the first linked residue and hold exactly one Cys; j, later
            // in the list, must contain the second. Only the original peptides are scanned, so
            // copies are never copied again.
            if (p.start > a || p.end < a || countLetter(residues, p.start, p.end, 'C') != 1) continue;
            for (size_t j = i + 1; j < original; ++j) {
                const XLinkPeptide& q = side.peptides[j];
                if (q.start > b || q.end < b || countLetter(residues, q.start, q.end, 'C') != 1) continue;
                // Indices must stay below kNoXLinkPeptide, which marks "no peptide" in entries;
                // the break ends the copies for this i.
                if (side.peptides.size() + 1 >= kNoXLinkPeptide) break;
                XLinkPeptide copy = side.peptides[i];
                // partner makes peptideMass add peptide j's mass to this copy.
                copy.partner = static_cast<int32_t>(j);
                side.peptides.push_back(copy);
            }
        }
    }
    // Trims the list so every index fits a uint16_t below the 0xFFFF marker.
    if (side.peptides.size() >= kNoXLinkPeptide) side.peptides.resize(kNoXLinkPeptide - 1);
    return side;
}

std::string_view XLinkKindName(XLinkKind kind) {
    switch (kind) {
    case kXLinkPeptide: return "Peptide";
    case kXLinkPeptideLinker: return "Peptide + linker";
    case kXLinkPair: return "X-link";
    case kXLinkPairLinker: return "X-link + linker";
    }
    // Values outside the enum give an empty name.
    return "";
}

XLinkExperiment::XLinkExperiment(XLinkSide a, XLinkSide b, bool sameProtein, XLinkRequest request)
    : a_(std::move(a)), b_(std::move(b)), same_(sameProtein), request_(std::move(request)) {}

// Reads the dead-end mass for the current view's mass type; below 1 Da no free linker is offered.
bool XLinkExperiment::freeLinkerPossible() const { return request_.deadEnd[view_.type] >= 1; }

// A linked copy weighs itself plus its partner: a 1,000 Da copy whose partner weighs 800 Da counts
// 1,800 Da.
double XLinkExperiment::peptideMass(const XLinkSide& side, int index) const {
    const XLinkPeptide& p = side.peptides[index];
    double m = p.mass[view_.type];
    if (p.partner >= 0) m += side.peptides[p.partner].mass[view_.type];
    return m;
}

// `mass` already holds both peptides, the reagent and any proton; `counts` adds p's initiating and
// q's acceptor residues.
void XLinkExperiment::addPair(std::vector<XLinkEntry>& out, int p, int q, int counts, double mass) const {
    if (same_) {
        const XLinkPeptide& x = a_.peptides[p];
        const XLinkPeptide& y = b_.peptides[q];
        // Each pair once, and never a peptide with itself or its own extension: they share residues.
        if (x.start < y.start || x.start <= y.end) return;
    }
    const double free = request_.deadEnd[view_.type];
    if ((view_.show & kShowPair) && mass <= request_.upperLimit)
        out.push_back({mass, static_cast<uint16_t>(p), static_cast<uint16_t>(q), kXLinkPair, 0});
    // The pair plus a dead-end linker needs at least three reactive residues between the two
    // peptides: two for the cross-link and a third for the extra reagent.
    if ((view_.show & kShowPairLinker) && counts >= 3 && free >= 1 && mass + free <= request_.upperLimit)
        out.push_back({mass + free, static_cast<uint16_t>(p), static_cast<uint16_t>(q), kXLinkPairLinker, 1});
}

// Rebuilds from scratch: old entries are cleared first, so a cancelled build leaves them empty.
bool XLinkExperiment::build(const XLinkView& view, const std::function<bool()>& cancelled) {
    view_ = view;
    entries_.clear();
    // In MH+ mode each entry carries one proton: a single peptide gets it in singles, a pair once
    // through base, not once per peptide.
    const double h = view.mhPlus ? view.protonMass : 0;
    const double x = request_.linked[view.type];
    const double free = request_.deadEnd[view.type];
    const double upper = request_.upperLimit;
    // Free linkers are listed only when asked for and the dead-end mass is at least 1 Da.
    const bool linkers = (view.show & kShowFreeLinker) && free >= 1;
    std::vector<XLinkEntry> out;
    const int na = static_cast<int>(a_.peptides.size());
    const int nb = static_cast<int>(b_.peptides.size());
    // Masses are computed once per peptide, partner included, and reused across all pairs.
    std::vector<double> ma(na), mb(nb);
    for (int i = 0; i < na; ++i) ma[i] = peptideMass(a_, i);
    for (int i = 0; i < nb; ++i) mb[i] = peptideMass(b_, i);

    // Adds the bare peptide, then the peptide with 1..countA dead-end linkers until one passes the
    // limit: a 1,500 Da peptide with 200 Da linkers under 2,000 gives k = 1 and 2.
    auto singles = [&](const XLinkSide& side, const std::vector<double>& m, int i, bool isA) {
        const uint16_t index = static_cast<uint16_t>(i);
        const uint16_t none = kNoXLinkPeptide;
        const double mass = m[i] + h;
        if ((view.show & kShowPeptide) && mass <= upper)
            out.push_back({mass, isA ? index : none, isA ? none : index, kXLinkPeptide, 0});
        if (!linkers) return;
        for (int k = 1; k <= side.peptides[i].countA; ++k) {
            const double withLinkers = mass + k * free;
            if (withLinkers > upper) break;
            out.push_back({withLinkers, isA ? index : none, isA ? none : index, kXLinkPeptideLinker,
                           static_cast<uint8_t>(std::min(k, 255))});
        }
    };
    // Partners by mass, so that the scan of each peptide stops at the upper limit.
    auto byMass = [&](const XLinkSide& side, const std::vector<double>& m, bool acceptor) {
        std::vector<int> order;
        for (int i = 0; i < static_cast<int>(side.peptides.size()); ++i)
            if ((acceptor ? side.peptides[i].countB : side.peptides[i].countA) > 0) order.push_back(i);
        std::sort(order.begin(), order.end(), [&](int i, int j) { return m[i] < m[j]; });
        return order;
    };
    const bool pairs = view.show & (kShowPair | kShowPairLinker);
    const std::vector<int> acceptorsB = pairs ? byMass(b_, mb, true) : std::vector<int>{};
    int tick = 0;
    // The cancel callback is polled only every 256 outer steps; an empty function never cancels.
    auto stop = [&] { return cancelled && (++tick & 0xFF) == 0 && cancelled(); };

    for (int p = 0; p < na; ++p) {
        singles(a_, ma, p, true);
        const XLinkPeptide& pp = a_.peptides[p];
        // A peptide without an initiating residue cannot start a cross-link.
        if (!pairs || pp.countA <= 0) continue;
        const double base = ma[p] + x + h;
        for (int q : acceptorsB) {
            const double mass = base + mb[q];
            // acceptorsB rises in mass, so the first partner past the limit ends this peptide's
            // scan.
            if (mass > upper) break;
            addPair(out, p, q, pp.countA + b_.peptides[q].countB, mass);
        }
        // Returning here leaves entries_ empty, because it was cleared above and `out` is dropped.
        if (stop()) return false;
    }
    // For one protein, B's singles would repeat A's, so they are added only for two proteins.
    if (!same_)
        for (int q = 0; q < nb; ++q) singles(b_, mb, q, false);
    // When the groups differ, B's peptides may also initiate and A's accept; with equal groups the
    // first pass already covers both directions.
    if (pairs && request_.groupA != request_.groupB) {
        const std::vector<int> acceptorsA = byMass(a_, ma, true);
        for (int q = 0; q < nb; ++q) {
            const XLinkPeptide& qq = b_.peptides[q];
            if (qq.countA <= 0) continue;
            const double base = mb[q] + x + h;
            for (int p : acceptorsA) {
                const double mass = base + ma[p];
                if (mass > upper) break;
                // Pairs made already with B as acceptor and A as initiator.
                if (qq.countB > 0 && a_.peptides[p].countA > 0) continue;
                addPair(out, p, q, qq.countA + a_.peptides[p].countB, mass);
            }
            if (stop()) return false;
        }
    }
    entries_ = std::move(out);
    // The entries are sorted by mass just below, so the recorded order is Mass.
    order_ = XLinkOrder::Mass;
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const XLinkEntry& l, const XLinkEntry& r) { return l.mass < r.mass; });
    return true;
}

// An entry without a peptide on the chosen side sorts as start 0 and comes first; ties go by mass,
// and stable_sort keeps earlier order for full ties.
void XLinkExperiment::sort(XLinkOrder order) {
    order_ = order;
    auto startA = [&](const XLinkEntry& e) { return e.a == kNoXLinkPeptide ? 0 : a_.peptides[e.a].start; };
    auto startB = [&](const XLinkEntry& e) { return e.b == kNoXLinkPeptide ? 0 : b_.peptides[e.b].start; };
    switch (order) {
    case XLinkOrder::Mass:
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const XLinkEntry& l, const XLinkEntry& r) { return l.mass < r.mass; });
        break;
    case XLinkOrder::ProteinA:
        std::stable_sort(entries_.begin(), entries_.end(), [&](const XLinkEntry& l, const XLinkEntry& r) {
            return std::make_pair(startA(l), l.mass) < std::make_pair(startA(r), r.mass);
        });
        break;
    case XLinkOrder::ProteinB:
        std::stable_sort(entries_.begin(), entries_.end(), [&](const XLinkEntry& l, const XLinkEntry& r) {
            return std::make_pair(startB(l), l.mass) < std::make_pair(startB(r), r.mass);
        });
        break;
    }
}

std::vector<XLinkHit> XLinkExperiment::match(std::span<const double> measured, double ppm) const {
    std::vector<XLinkHit> hits;
    if (measured.empty() || entries_.empty()) return hits;
    const double r = ppm / 1e6;
    // Entries by mass (their display order may be another); each measured mass finds its window by bisection.
    std::vector<uint32_t> order(entries_.size());
    std::iota(order.begin(), order.end(), 0u);
    // When the entries already sit in mass order, the identity permutation serves as is.
    if (order_ != XLinkOrder::Mass)
        std::sort(order.begin(), order.end(),
                  [&](uint32_t i, uint32_t j) { return entries_[i].mass < entries_[j].mass; });
    for (size_t k = 0; k < measured.size(); ++k) {
        const double y = measured[k];
        // |x - y| < x r  <=>  y / (1 + r) < x < y / (1 - r); the bounds are widened a little and checked exactly.
        const double lo = y / (1 + r) * (1 - 1e-12);
        // With r of 1 or more there is no upper bound. E.g. y 1,000 at 10 ppm gives r 1e-5 and a
        // window of about 999.990 to 1,000.010.
        const double hi = r < 1 ? y / (1 - r) * (1 + 1e-12) : INFINITY;
        auto it = std::lower_bound(order.begin(), order.end(), lo,
                                   [&](uint32_t i, double v) { return entries_[i].mass < v; });
        for (; it != order.end() && entries_[*it].mass <= hi; ++it) {
            const double x = entries_[*it].mass;
            if (std::abs(x - y) < x * r)
                hits.push_back({*it, static_cast<uint16_t>(k), x - y, (x - y) / x * 1e6});
        }
    }
    // Hits are ordered by entry index and then by measured index.
    std::sort(hits.begin(), hits.end(), [](const XLinkHit& l, const XLinkHit& r) {
        return l.entry != r.entry ? l.entry < r.entry : l.measured < r.measured;
    });
    return hits;
}

double XLinkExperiment::doublyCharged(double mass) const {
    // E.g. MH+ 1,001 with a proton of 1.007 gives (1,001 + 1.007) / 2 = 501.0035.
    return view_.mhPlus ? (mass + view_.protonMass) / 2 : (mass + 2 * view_.protonMass) / 2;
}

std::string XLinkExperiment::header() const {
    std::string text = view_.mhPlus ? "     MH+ " : " Mass(Da)";
    if (view_.mh2) text += "    MH2+ ";
    return text + "   A seq.   B seq.   Type          ";
}

// The entry header is cut to 42 characters before the hit columns are appended.
std::string XLinkExperiment::hitHeader() const { return header().substr(0, 42) + " Deviation  ppm   Mass"; }

// The layout follows which sides the entry has: A only leaves B's columns blank, B only is shifted
// right under B's column.
std::string XLinkExperiment::entryText(const XLinkEntry& e) const {
    std::string text =
        view_.mh2 ? format("%8.3f%9.3f", e.mass, doublyCharged(e.mass)) : format("%8.3f", e.mass);
    const std::string type(XLinkKindName(static_cast<XLinkKind>(e.kind)));
    const XLinkPeptide* pa = e.a == kNoXLinkPeptide ? nullptr : &a_.peptides[e.a];
    const XLinkPeptide* pb = e.b == kNoXLinkPeptide ? nullptr : &b_.peptides[e.b];
    if (pa && pb)
        text += format("%5d-%3d  %3d-%3d   ", pa->start, pa->end, pb->start, pb->end) + type;
    else if (pa)
        text += format("%5d-%3d            ", pa->start, pa->end) + type;
    else if (pb)
        text += format("%14d-%3d   ", pb->start, pb->end) + type;
    // "[n]" gives the number of dead-end linkers.
    if (e.linkers > 0) text += format("[%d]", e.linkers);
    // A linked copy also shows its partner's range, tagged with its side.
    if (pa && pa->partner >= 0)
        text += format(" + %3d-%3d(A)", a_.peptides[pa->partner].start, a_.peptides[pa->partner].end);
    if (pb && pb->partner >= 0)
        text += format(" + %3d-%3d(B)", b_.peptides[pb->partner].start, b_.peptides[pb->partner].end);
    return text;
}

std::string XLinkExperiment::hitText(const XLinkHit& hit, std::span<const double> measured) const {
    std::string text = entryText(entries_[hit.entry]);
    // Short entry texts are padded to 45 characters so the hit columns line up.
    if (text.size() < 45) text.resize(45, ' ');
    return text + format("%7.3f %4d %9.3f", hit.deviation, static_cast<int>(std::lround(hit.ppm)),
                         measured[hit.measured]);
}

std::string XLinkClosingLine() { return std::string(1, '\xAA'); }
std::string XLinkEntriesText(size_t entries) { return std::to_string(entries) + " entries"; }

}  // namespace korva
