/*
 * Turns peptide lists into simulated chromatogram series and reads them back. ListPeaks makes each
 * peptide a TracePeak with a retention and an absorbance. BuildTraceSeries and PlaceTypedPeptide
 * add peaks to a TraceSeries through PlacePeak, which updates the signal, the hit number per
 * second and the placement counts. TracePoints, TraceTable, PeptideNear and TraceInfoLine only
 * read a series. Absorbance weights come from residue counts in composition slots, where slot 0
 * takes letters outside the standard residues.
 */
#include "digest/hplc_trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/standard_residues.h"

namespace korva {

namespace {

// The residue at position k of kStandardResidues maps to slot k+1; any other character maps to
// slot 0.
int slotOf(char letter) {
    const size_t at = kStandardResidues.find(letter);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int count(const std::array<int32_t, kCompositionSlots>& composition, char letter) {
    return composition[slotOf(letter)];
}

// The spread of a peak of absorbance a at i seconds from its top, to the nearest integer.
int32_t spread(int absorbance, int i) {
    // For absorbance 100, i = 4 gives 100·e^-0.5 ≈ 61 and i = 12 gives about 1, so the tail is
    // near zero at the edge of the spread.
    return static_cast<int32_t>(std::lround(absorbance * std::exp(-static_cast<double>(i * i) / 32.0)));
}

}  // namespace

// A value outside the three enumerators gives an empty view.
std::string_view AbsorbanceTitle(Absorbance kind) {
    switch (kind) {
    case Absorbance::A214: return "A214";
    case Absorbance::A254: return "A254";
    case Absorbance::A280: return "A280";
    }
    return "";
}

// Only one leading A or a is dropped, and blanks are not trimmed, so " 214" and "A 214" give
// nullopt.
std::optional<Absorbance> AbsorbanceOf(std::string_view text) {
    if (!text.empty() && (text.front() == 'A' || text.front() == 'a')) text.remove_prefix(1);
    if (text == "214") return Absorbance::A214;
    if (text == "254") return Absorbance::A254;
    if (text == "280") return Absorbance::A280;
    return std::nullopt;
}

// At 214 nm every slot counts two per residue, slot 0 included, plus the W, Y, F, H, M and C
// weights. "WAY" gives 2·3 + 66 + 10 = 82 at 214 nm, 16 at 254 nm and 30 at 280 nm.
int PeptideAbsorbance(const std::array<int32_t, kCompositionSlots>& composition, Absorbance kind) {
    const int w = count(composition, 'W'), y = count(composition, 'Y'), f = count(composition, 'F');
    switch (kind) {
    case Absorbance::A214: {
        int residues = 0;
        for (int i = 0; i <= kStandardResidueCount; ++i) residues += composition[i];
        return 2 * residues + 66 * w + 10 * (y + f + count(composition, 'H')) +
               2 * (count(composition, 'M') + count(composition, 'C'));
    }
    case Absorbance::A254: return 10 * w + 6 * y + 4 * f;
    case Absorbance::A280: return 24 * w + 6 * y;
    }
    return 0;
}

// Only the bytes A..Z are counted, so lower case is ignored. Upper-case letters outside the
// standard residues land in slot 0.
std::array<int32_t, kCompositionSlots> LetterComposition(std::string_view letters) {
    std::array<int32_t, kCompositionSlots> composition{};
    for (char c : letters)
        if (c >= 'A' && c <= 'Z') ++composition[slotOf(c)];
    return composition;
}

std::string_view PlacementText(PeakPlacement placement) {
    switch (placement) {
    case PeakPlacement::Placed: return "yes";
    case PeakPlacement::HitOnly: return "hit only";
    case PeakPlacement::NoRetention: return "no retention";
    case PeakPlacement::OutsideTrace: return "outside";
    case PeakPlacement::OverLimit: return "over 4000";
    }
    return "";
}

// Rounds to the nearest second: 12.34 min is 740.4 s, giving 740. NaN, infinity, negative times
// and times past 20,000 s give nullopt.
std::optional<int> TraceSecond(double minutes) {
    if (!std::isfinite(minutes)) return std::nullopt;
    const double t = std::round(60.0 * minutes);
    if (t < 0 || t > kTraceLastSecond) return std::nullopt;
    return static_cast<int>(t);
}

PeakPlacement PlacePeak(TraceSeries& series, const TracePeak& peak) {
    // Tested before TraceSecond, which would also reject NaN, so a missing retention is reported
    // as NoRetention rather than OutsideTrace.
    if (!std::isfinite(peak.minutes)) {
        ++series.skipped;
        return PeakPlacement::NoRetention;
    }
    const std::optional<int> second = TraceSecond(peak.minutes);
    if (!second) {
        ++series.skipped;
        return PeakPlacement::OutsideTrace;
    }
    const int t = *second;
    // The hit mark is written for hit-only peaks as well. A later peak on the same second replaces
    // the number, and the typed peptide's number 0 clears it.
    series.hit[t] = peak.number;
    if (t < kTraceFirstPeakSecond) {
        ++series.hitOnly;
        return PeakPlacement::HitOnly;
    }
    series.signal[t] += peak.absorbance;
    // The top gets the full absorbance and each of the twelve seconds on either side gets
    // spread(). Placed peaks sit at 11 s or later, so only the left tail of a peak at 11 s reaches
    // below 0.
    for (int i = 1; i <= kTraceSpread; ++i) {
        const int32_t add = spread(peak.absorbance, i);
        // The tails of a peak near either end are cut off there.
        if (t - i >= 0) series.signal[t - i] += add;
        if (t + i <= kTraceLastSecond) series.signal[t + i] += add;
    }
    ++series.placed;
    return PeakPlacement::Placed;
}

TraceSeries BuildTraceSeries(std::string title, std::span<const TracePeak> peaks) {
    TraceSeries series;
    series.title = std::move(title);
    for (size_t k = 0; k < peaks.size(); ++k) {
        // Once 4000 peaks have gone to PlacePeak, all the remaining ones are counted as skipped at
        // once. Peaks that PlacePeak itself skips still count toward the 4000.
        if (k >= static_cast<size_t>(kMaxTracePeptides)) {
            series.skipped += static_cast<int>(peaks.size() - k);
            break;
        }
        PlacePeak(series, peaks[k]);
    }
    return series;
}

std::vector<TracePeak> ListPeaks(const PeptideList& list, Absorbance kind, const RetentionModel* recalc,
                                 std::string_view residues) {
    std::vector<TracePeak> peaks;
    peaks.reserve(list.peptides.size());
    for (const PeptideRecord& p : list.peptides) {
        // Without recalc the stored retention is used as it is.
        double minutes = p.retention;
        if (recalc) {
            // Starts are 1-based, and a start of 0 or less is read as 1. An end before the start
            // gives no letters, and substr shortens a length that runs past the end of residues.
            const auto first = static_cast<size_t>(std::max(p.start, 1) - 1);
            const std::string_view letters =
                first < residues.size() ? residues.substr(first, static_cast<size_t>(std::max(0, p.end - p.start + 1)))
                                        : std::string_view();
            // A peptide outside the residues handed in has no letters and so no prediction.
            minutes = letters.empty() ? std::nan("") : PredictRetention(*recalc, letters, p.mass[kAverageMass]).value_or(std::nan(""));
        }
        peaks.push_back({p.number, minutes, PeptideAbsorbance(p.composition, kind)});
    }
    return peaks;
}

TypedPeptide MakeTypedPeptide(std::string_view text, const MassTable& table, const RetentionModel& model) {
    TypedPeptide typed;
    // Only ASCII lower case is raised. Other bytes are kept, then weighed and counted as they are.
    for (char c : text) typed.letters += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    // Empty text leaves mass 0 and no retention, so the peptide is never drawn.
    if (typed.letters.empty()) return typed;
    double mass = kWaterMassForTrace;
    for (char c : typed.letters) mass += table.entryFor(c).mass[kAverageMass];
    typed.mass = mass;
    typed.retention = PredictRetention(model, typed.letters, mass);
    typed.composition = LetterComposition(typed.letters);
    return typed;
}

void PlaceTypedPeptide(TraceSeries& series, const TypedPeptide& typed, Absorbance kind) {
    if (!typed.drawn()) return;
    // Number 0 gives no hit label, and PeptideNear never returns it.
    PlacePeak(series, {0, *typed.retention, PeptideAbsorbance(typed.composition, kind)});
}

// Series 0 is lifted by 30 and series 2 by 15; series 1 and 3 are not lifted.
int TraceOffset(int index, bool offset) {
    if (!offset) return 0;
    if (index == 0) return 30;
    if (index == 2) return 15;
    return 0;
}

// Second 0 and seconds after 4900 are never returned. Each value is the signal plus the offset,
// widened to 64 bits.
std::vector<TracePoint> TracePoints(const TraceSeries& series, int index, bool offset) {
    const int shift = TraceOffset(index, offset);
    std::vector<TracePoint> points;
    points.reserve(kTracePoints);
    for (int t = 1; t <= kTracePoints; ++t)
        points.push_back({t, t / 60.0, static_cast<int64_t>(series.signal[t]) + shift, series.hit[t]});
    return points;
}

// 7 gives "hit 7"; 0 or below gives an empty string.
std::string HitLabel(int number) { return number >= 1 ? "hit " + std::to_string(number) : std::string(); }

// Returns the text after the first blank: "hit 7" gives "7". Labels shorter than five characters,
// or with no blank, give an empty string.
std::string HitMarkText(std::string_view label) {
    if (label.size() < 5) return {};
    const size_t blank = label.find(' ');
    return blank == std::string_view::npos ? std::string() : std::string(label.substr(blank + 1));
}

// Searches outward for d = 0..12, trying second−d before second+d, so a tie goes to the earlier
// second. A match needs a hit number above 0 and a signal above 0 at that second. Out-of-range
// seconds are bounds-checked, so any second may be passed.
std::optional<int> PeptideNear(const TraceSeries& series, int second) {
    for (int d = 0; d <= kTraceSpread; ++d)
        for (int t : {second - d, second + d})
            if (t >= 0 && t <= kTraceLastSecond && series.hit[t] > 0 && series.signal[t] > 0) return series.hit[t];
    return std::nullopt;
}

// Points with value 0 are left out. With offset on, series 0 and 2 never reach 0, so all 4900 of
// their seconds are listed. Minutes have four decimals: 90 s gives 1.5000.
std::string TraceTable(const std::vector<TraceSeries>& series, bool offset) {
    std::string text = "series\tsecond\tminutes\tsignal\tpeptide\n";
    char minutes[32];
    for (size_t k = 0; k < series.size(); ++k)
        for (const TracePoint& p : TracePoints(series[k], static_cast<int>(k), offset)) {
            if (p.value == 0) continue;
            std::snprintf(minutes, sizeof minutes, "%.4f", p.minutes);
            text += series[k].title + '\t' + std::to_string(p.second) + '\t' + minutes + '\t' + std::to_string(p.value) +
                    '\t' + (p.hit ? std::to_string(p.hit) : std::string()) + '\n';
        }
    return text;
}

// For example "A214: 120 peaks, 3 before 11 s (marked only), 2 skipped (…)". Each added clause
// appears only when its count is not zero.
std::string TraceInfoLine(const TraceSeries& series) {
    std::string line = series.title + ": " + std::to_string(series.placed) + " peaks";
    if (series.hitOnly) line += ", " + std::to_string(series.hitOnly) + " before 11 s (marked only)";
    if (series.skipped)
        line += ", " + std::to_string(series.skipped) + " skipped (no retention or outside 0..20,000 s)";
    return line;
}

}  // namespace korva
