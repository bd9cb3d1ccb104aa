/*
 * Reads sequence tags out of a peak list and turns them into the text the tag report shows.
 * FindSequenceTags filters and sorts the peaks, then pairs each still-free peak with every later
 * peak whose difference TagResidues::step accepts as a residue; each pair starts a tag.
 * TagBuilder::extend then grows that tag depth first, pushing a copy for each alternative
 * continuation. The two share the `free` vector: a peak linked into any tag no longer starts a tag
 * of its own. They also share the cap of kMaxSequenceTags, after which `exceeded` is set and the
 * search stops. The settings word codec and the report builders only read the finished
 * TagAnalysis.
 */
#include "ms/sequence_tags.h"

#include <algorithm>
#include <cmath>

#include "core/standard_residues.h"
#include "platform/number_format.h"

namespace korva {

namespace {

// The hydrogen atom, not the proton: the y1 anchors have always been computed with it.
constexpr double kHydrogenMono = 1.007825;
constexpr double kHydrogenAverage = 1.00794;
// Guanidination turns lysine into homoarginine for chemically assisted fragmentation.
constexpr double kHomoArginineMono = 42.0218;
constexpr double kHomoArginineAverage = 42.0403;
// Entries 1..33 are the ones scanned for residues; entry 1 is kept out of linking below.
constexpr int kUnknownResidueEntry = 1;
constexpr int kLastResidueEntry = 33;

bool isLinkableEntry(const MassEntry& entry, int e, MassType type) {
    // Leu and Ile weigh the same and only Leu is reported; the unknown residue would stand for every gap of its
    // nominal mass.
    return e != kUnknownResidueEntry && entry.code != 0 && entry.code != 'I' && entry.mass[type] > 20;
}

// The first entry 1..33 carrying `code`; 0 means absent, and callers test it that way (g, p,
// entryK_, entryR_).
int entryOf(const MassTable& table, char code) {
    for (int e = 1; e <= kLastResidueEntry; ++e)
        if (table.entries[e].code == code) return e;
    return 0;
}

// Masks off both CAF flags: kFollowedByG - 1 is 63, so 5 + 128 = 133 and 5 + 64 = 69 both give
// entry 5. This works because entries stay below 64.
int baseEntry(int code) { return code & (kFollowedByG - 1); }

// A CAF code carries only one flag, as the constructor builds it, so at most one letter is added.
std::string letters(const MassTable& table, int code) {
    std::string text(1, table.entries[baseEntry(code)].code);
    if (code & kFollowedByP) text += 'P';
    else if (code & kFollowedByG) text += 'G';
    return text;
}

// Holds references to the sorted peaks, the residue test and the analysis under construction;
// room() both tests the cap and records that it was hit.
struct TagBuilder {
    std::span<const double> peaks;
    const TagResidues& residues;
    TagAnalysis& analysis;

    bool room() {
        if (static_cast<int>(analysis.tags.size()) < kMaxSequenceTags) return true;
        analysis.exceeded = true;
        return false;
    }

    // Every continuation after the last element: the first extends the tag itself, each other one a copy of the
    // tag as it is here, which is extended in turn before the next alternative (depth first).
    void extend(size_t t, std::vector<char>& free) {
        while (analysis.tags[t].elements.size() < static_cast<size_t>(kMaxTagElements)) {
            const double last = analysis.tags[t].elements.back().mass;
            // Continuations start at the first peak strictly heavier than the tag's last mass.
            const size_t from = static_cast<size_t>(
                std::upper_bound(peaks.begin(), peaks.end(), last) - peaks.begin());
            std::vector<std::pair<size_t, TagStep>> next;
            // The scan may run 2 Da past kMaxTagStep, but step() still rejects any difference
            // above kMaxTagStep.
            for (size_t k = from; k < peaks.size() && peaks[k] - last <= kMaxTagStep + 2; ++k)
                if (const TagStep s = residues.step(peaks[k] - last); s.code) next.push_back({k, s});
            if (next.empty()) return;
            // A copy by value is needed: the recursive extend below pushes onto analysis.tags,
            // which can reallocate it and would leave a reference dangling. The copy also keeps
            // tag t as it was before any alternative.
            const SequenceTag stem = analysis.tags[t];
            // Alternatives 1.. each become a new tag that is extended fully before the next one;
            // alternative 0 goes onto tag t itself afterwards. When the cap is hit, the loop
            // breaks but tag t still takes alternative 0.
            for (size_t a = 1; a < next.size(); ++a) {
                if (!room()) break;
                SequenceTag copy = stem;
                copy.elements.push_back({peaks[next[a].first], next[a].second.code, next[a].second.deviation});
                // A peak used as a later element can no longer start a tag in FindSequenceTags.
                free[next[a].first] = 0;
                analysis.tags.push_back(std::move(copy));
                extend(analysis.tags.size() - 1, free);
            }
            analysis.tags[t].elements.push_back({peaks[next[0].first], next[0].second.code, next[0].second.deviation});
            free[next[0].first] = 0;
        }
    }
};

}  // namespace

// The precision is clamped to 0.001..2, whatever the caller passed.
TagResidues::TagResidues(const MassTable& table, const TagOptions& options)
    : precision_(std::clamp(options.precision, kMinTagPrecision, kMaxTagPrecision)) {
    const MassType type = options.type;
    double smallest = 0;
    for (int e = 1; e <= kLastResidueEntry; ++e) {
        const MassEntry& entry = table.entries[e];
        if (entry.code != 0 && entry.mass[kAverageMass] > 20 && (smallest == 0 || entry.mass[kAverageMass] < smallest))
            smallest = entry.mass[kAverageMass];
        if (isLinkableEntry(entry, e, type)) singles_.push_back({entry.mass[type], e});
    }
    minStep_ = smallest - 2;
    if (options.caf) {
        const int g = entryOf(table, 'G'), p = entryOf(table, 'P');
        for (char c : kStandardResidues) {
            const int e = entryOf(table, c);
            if (c == 'I' || e == 0 || table.entries[e].mass[type] <= 0) continue;
            if (g) pairs_.push_back({table.entries[e].mass[type] + table.entries[g].mass[type], e + kFollowedByG});
            if (p) pairs_.push_back({table.entries[e].mass[type] + table.entries[p].mass[type], e + kFollowedByP});
        }
    }
    entryK_ = entryOf(table, 'K');
    entryR_ = entryOf(table, 'R');
    // Entry 0 supplies the water mass here.
    const double water = table.entries[0].mass[type];
    const double h = type == kMonoMass ? kHydrogenMono : kHydrogenAverage;
    if (entryK_) {
        // y1 = residue + water + H; under CAF, lysine is guanidinated, so its y1 also carries the
        // homoarginine shift.
        y1K_ = table.entries[entryK_].mass[type] + water + h;
        if (options.caf) y1K_ += type == kMonoMass ? kHomoArginineMono : kHomoArginineAverage;
    }
    if (entryR_) y1R_ = table.entries[entryR_].mass[type] + water + h;
}

TagStep TagResidues::step(double d) const {
    // Written negated so that a NaN difference is rejected too.
    if (!(d >= minStep_ && d <= kMaxTagStep)) return {};
    // Takes the candidate with the smallest error strictly below the precision; on equal errors
    // the earlier one stays. With precision 0.1 and d = 57.03, a candidate of 57.02 gives a
    // deviation of +0.01.
    auto best = [&](const std::vector<Candidate>& list) {
        TagStep found;
        double bestError = precision_;
        for (const Candidate& c : list)
            if (const double error = std::fabs(d - c.mass); error < bestError) {
                bestError = error;
                found = {c.code, d - c.mass};
            }
        return found;
    };
    const TagStep single = best(singles_);
    // Pairs are consulted only when no single residue fits.
    return single.code ? single : best(pairs_);
}

int TagResidues::y1Anchor(double mass) const {
    if (!(mass < kMaxY1Mass)) return 0;
    // K is tried before R, so when both lie within the precision K wins.
    if (entryK_ && std::fabs(mass - y1K_) < precision_) return entryK_;
    if (entryR_ && std::fabs(mass - y1R_) < precision_) return entryR_;
    return 0;
}

TagAnalysis FindSequenceTags(std::span<const double> peaks, const MassTable& table, const TagOptions& options) {
    TagAnalysis analysis;
    analysis.precision = std::clamp(options.precision, kMinTagPrecision, kMaxTagPrecision);
    const TagResidues residues(table, options);
    std::vector<double> sorted(peaks.begin(), peaks.end());
    // Non-finite and non-positive masses are dropped before sorting, so `free` indexes the cleaned
    // list.
    std::erase_if(sorted, [](double m) { return !std::isfinite(m) || m <= 0; });
    std::sort(sorted.begin(), sorted.end());
    TagBuilder builder{sorted, residues, analysis};
    std::vector<char> free(sorted.size(), 1);
    for (size_t i = 0; i < sorted.size(); ++i) {
        // Only the starting peak must be free; a used peak can still be the second element of a
        // new pair.
        if (!free[i]) continue;
        for (size_t j = i + 1; j < sorted.size() && sorted[j] - sorted[i] <= kMaxTagStep; ++j) {
            const TagStep s = residues.step(sorted[j] - sorted[i]);
            if (!s.code) continue;
            // Returns at once when the cap is reached, leaving `exceeded` set by room().
            if (!builder.room()) return analysis;
            SequenceTag tag;
            tag.elements = {{sorted[i], 0, 0}, {sorted[j], s.code, s.deviation}};
            // Only the first element can be a y1 ion.
            tag.y1 = residues.y1Anchor(sorted[i]);
            free[j] = 0;
            analysis.tags.push_back(std::move(tag));
            builder.extend(analysis.tags.size() - 1, free);
        }
    }
    return analysis;
}

TagWindowMode DecodeTagWindowMode(int32_t word) {
    TagWindowMode mode;
    // Bits 0..14 hold milli-daltons; an out-of-range value keeps the default 0.1. For example,
    // 0x18064 decodes to 0x64 = 0.1 Da, with average masses and the compact report.
    const double precision = (word & 0x7FFF) / 1000.0;
    if (IsTagPrecision(precision)) mode.precision = precision;
    mode.type = (word & (1 << 15)) ? kAverageMass : kMonoMass;
    mode.compact = (word & (1 << 16)) != 0;
    mode.sync = (word & (1 << 17)) != 0;
    return mode;
}

int32_t EncodeTagWindowMode(const TagWindowMode& mode) {
    // Rounding to milli-daltons and clamping to 1..2000 keeps the value within the 15 precision
    // bits; 0.0004 is stored as 1.
    const auto milli = std::clamp<long long>(std::llround(mode.precision * 1000), 1, 2000);
    return static_cast<int32_t>(milli) | (mode.type == kAverageMass ? 1 << 15 : 0) | (mode.compact ? 1 << 16 : 0) |
           (mode.sync ? 1 << 17 : 0);
}

std::string TagText(const SequenceTag& tag, const MassTable& table, bool asBIons) {
    std::string text;
    if (tag.y1) text += table.entries[tag.y1].code;
    for (size_t k = 1; k < tag.elements.size(); ++k) text += letters(table, tag.elements[k].code);
    // Reversal covers the whole string, so a CAF pair "KG" reads "GK".
    if (asBIons) std::reverse(text.begin(), text.end());
    return text;
}

std::string TagSyncPattern(const SequenceTag& tag, const MassTable& table) {
    // substr copes with tags shorter than the limit.
    return TagText(tag, table).substr(0, kMaxSyncLetters);
}

double TagMeanDeviation(const SequenceTag& tag) {
    // The first element has no link, so the mean runs over elements 1.. only; fewer than two
    // elements give 0.
    if (tag.elements.size() < 2) return 0;
    double sum = 0;
    for (size_t k = 1; k < tag.elements.size(); ++k) sum += std::fabs(tag.elements[k].deviation);
    return sum / static_cast<double>(tag.elements.size() - 1);
}

std::string TagReportHeader(const TagAnalysis& analysis) {
    if (analysis.exceeded) return "Maximum number of sequence tags exceeded";
    return pascalFormat("%d extracted sequence tags at a precision of %5.3f Da",
                        {static_cast<long long>(analysis.tags.size()), analysis.precision});
}

std::vector<std::string> TagReportLines(const SequenceTag& tag, int index, const MassTable& table,
                                        const TagReportOptions& options) {
    std::vector<std::string> lines(3);
    if (options.form == TagReportForm::Compact) {
        lines[0] = "Sequence [" + std::to_string(index + 1) + "]  ";
        if (tag.y1) lines[0] += std::string(1, table.entries[tag.y1].code) + " ";
        for (size_t k = 1; k < tag.elements.size(); ++k) {
            const int code = tag.elements[k].code;
            lines[0] += letters(table, code);
            // Only a single residue is followed by a space, so a CAF pair's letters run straight
            // into the next step.
            if (code < kFollowedByG) lines[0] += ' ';
        }
        lines[1] = pascalFormat("Mass range      %8.2f - %8.2f Da.", {tag.elements.front().mass, tag.elements.back().mass});
        lines[2] = pascalFormat("Av. precision       %8.3f Da.", {TagMeanDeviation(tag)});
        return lines;
    }
    lines[0] = pascalFormat("%2d", {static_cast<long long>(index + 1)}) + "  ";
    if (tag.y1) lines[0] += "   " + table.entries[tag.y1].code3 + "  ";
    for (size_t k = 1; k < tag.elements.size(); ++k) {
        const int code = tag.elements[k].code;
        const std::string& code3 = table.entries[baseEntry(code)].code3;
        if (code & kFollowedByP) lines[0] += "   " + code3 + "P   ";
        else if (code & kFollowedByG) lines[0] += "   " + code3 + "G   ";
        else lines[0] += "   " + code3 + "  ";
    }
    // One 8-wide mass column per element; the deviation line starts 3 spaces in so its values sit
    // between the masses.
    for (const TagElement& element : tag.elements) lines[1] += formatFixed(element.mass, 2, 8);
    lines[2] = "   ";
    for (size_t k = 1; k < tag.elements.size(); ++k) {
        // massDeltas shows each raw step difference; otherwise it shows the deviation from the
        // residue mass.
        const double value = options.massDeltas ? tag.elements[k].mass - tag.elements[k - 1].mass
                                                : tag.elements[k].deviation;
        lines[2] += formatFixed(value, 3, 8);
    }
    return lines;
}

std::vector<std::string> TagReport(const TagAnalysis& analysis, const MassTable& table,
                                   const TagReportOptions& options) {
    std::vector<std::string> lines{TagReportHeader(analysis)};
    for (size_t t = 0; t < analysis.tags.size(); ++t)
        for (std::string& line : TagReportLines(analysis.tags[t], static_cast<int>(t), table, options))
            lines.push_back(std::move(line));
    for (const char* line : {"", "Leu and Ile are isobaric. Only Leu reported.", "Legend:", "- Sequence tag",
                             "- Mass values", "- Mass deviations (in Da)"})
        lines.emplace_back(line);
    return lines;
}

}  // namespace korva
