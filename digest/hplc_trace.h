#pragma once
// The simulated reversed-phase chromatogram of a peptide list: every peptide a peak at its retention time, its
// height the UV absorbance of its residues at 214, 254 or 280 nm, spread over 12 seconds on either side.
//
// A series holds one value per second from 0 to 20,000. A peak is only ever added inside that range: a peptide
// whose second falls outside it, or that has no retention at all, is skipped and counted, never written past
// the arrays.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "digest/peptide_list.h"
#include "digest/retention_model.h"

namespace korva {

constexpr int kTraceLastSecond = 20000;   // arrays run 0..20000
constexpr int kTracePoints = 4900;        // seconds 1..4900 are drawn
constexpr int kTraceSpread = 12;          // seconds on either side of a peak
constexpr int kTraceFirstPeakSecond = 11; // at or before 10 s a peptide keeps its hit mark only
constexpr double kTypedPeptideMinMinutes = 10;
constexpr int kMaxTracePeptides = 4000;
constexpr int kMaxTraceSeries = 4;        // imported lists drawn at most
constexpr double kTraceAxisMinutes = 40;  // the bottom axis at first
constexpr int kWaterMassForTrace = 18;    // the typed peptide's mass is its residues plus this

enum class Absorbance { A214 = 0, A254 = 1, A280 = 2 };
constexpr std::array<Absorbance, 3> kAllAbsorbances = {Absorbance::A214, Absorbance::A254, Absorbance::A280};

// "A214", "A254", "A280".
std::string_view AbsorbanceTitle(Absorbance kind);
// Parses "214", "254", "280" (with or without the "A").
std::optional<Absorbance> AbsorbanceOf(std::string_view text);

// The absorbance of a peptide from its residue counts (composition slots in standard residue order).
int PeptideAbsorbance(const std::array<int32_t, kCompositionSlots>& composition, Absorbance kind);
// Residue counts of a peptide typed as letters (upper case counted; other bytes in slot 0 when letters).
std::array<int32_t, kCompositionSlots> LetterComposition(std::string_view letters);

// One peak to place: its peptide number (0 for the typed peptide), its retention in minutes (NaN for none)
// and its absorbance.
struct TracePeak {
    int number = 0;
    double minutes = 0;
    int absorbance = 0;
};

enum class PeakPlacement { Placed, HitOnly, NoRetention, OutsideTrace, OverLimit };
std::string_view PlacementText(PeakPlacement placement);

// The second a retention falls on, nullopt where it has none or it lies outside 0..20,000.
std::optional<int> TraceSecond(double minutes);

struct TraceSeries {
    std::string title;
    std::vector<int32_t> signal = std::vector<int32_t>(kTraceLastSecond + 1, 0);
    std::vector<int32_t> hit = std::vector<int32_t>(kTraceLastSecond + 1, 0);
    int placed = 0;    // peaks drawn
    int hitOnly = 0;   // at or before 10 s: a hit mark, no peak
    int skipped = 0;   // no retention, outside the trace or past the 4000th peptide
};

// Adds one peak (the spread exp(-i^2/32) rounded per second) and returns where it went.
PeakPlacement PlacePeak(TraceSeries& series, const TracePeak& peak);
// A series of peaks in order: at most 4000 are placed, the rest are counted as skipped.
TraceSeries BuildTraceSeries(std::string title, std::span<const TracePeak> peaks);

// The peaks of a list: stored retentions, or with `recalc` the model's prediction from the peptide's letters in
// `residues` (the digested sequence, chains joined by "-") and its average mass.
std::vector<TracePeak> ListPeaks(const PeptideList& list, Absorbance kind, const RetentionModel* recalc,
                                 std::string_view residues);

// The extra peptide typed into the trace: its letters upper case, its mass the sum of the average residue masses
// plus 18, its retention from that mass.
struct TypedPeptide {
    std::string letters;
    double mass = 0;
    std::optional<double> retention;
    std::array<int32_t, kCompositionSlots> composition{};
    // Drawn only when it elutes after 10 minutes.
    bool drawn() const { return retention && *retention > kTypedPeptideMinMinutes; }
};
TypedPeptide MakeTypedPeptide(std::string_view text, const MassTable& table, const RetentionModel& model);
// Adds the typed peptide as number 0 when it is drawn.
void PlaceTypedPeptide(TraceSeries& series, const TypedPeptide& typed, Absorbance kind);

// The offset of series `index` when the scales are offset: 30 for the first, 15 for the third. It is added
// when drawing, never stored, so a redraw keeps it and switching it off cannot go below the signal.
int TraceOffset(int index, bool offset);

struct TracePoint {
    int second = 0;
    double minutes = 0;
    int64_t value = 0;
    int hit = 0;   // the peptide number at that second, 0 for none
};
// The drawn points t = 1..4900.
std::vector<TracePoint> TracePoints(const TraceSeries& series, int index, bool offset);
// "hit n" for a point with a peptide, "" otherwise; the mark shows the number after the blank.
std::string HitLabel(int number);
std::string HitMarkText(std::string_view label);

// The numbered peptide whose peak top is nearest second t, within the spread of a peak; nullopt for none
// (the typed peptide carries no number to name).
std::optional<int> PeptideNear(const TraceSeries& series, int second);

// The trace as tab-separated text: "series\tsecond\tminutes\tsignal\tpeptide" and a line for each second
// 1..4900 with a drawn value, LF line ends.
std::string TraceTable(const std::vector<TraceSeries>& series, bool offset);

// The info line of a trace: peaks placed, hit marks only, skipped.
std::string TraceInfoLine(const TraceSeries& series);

}  // namespace korva
