// The simulated chromatogram: the peak shape, the absorbance formulas, the bounds of the trace, the offset of
// the scales and the typed peptide.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "digest/hplc_trace.h"

namespace korva {
namespace {

// Turns a whole second into minutes, so peaks land on exact seconds of the trace.
double minutesOf(int second) { return second / 60.0; }

TEST(HplcTrace, PeakSpreadsOverTwelveSecondsEitherSide) {
    TraceSeries s;
    EXPECT_EQ(PlacePeak(s, {7, minutesOf(600), 100}), PeakPlacement::Placed);
    // The heights match 100 × exp(-d²/32) rounded: d = 2 gives 88.25 → 88 and d = 12 gives 1.11 →
    // 1. At d = 13 the curve would give 0.51, yet 0 is expected, so nothing is written beyond
    // kTraceSpread.
    const std::vector<int> expected = {100, 97, 88, 75, 61, 46, 32, 22, 14, 8, 4, 2, 1};
    for (int i = 0; i <= kTraceSpread; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.signal[600 + i], expected[i]);
        EXPECT_EQ(s.signal[600 - i], expected[i]);
    }
    EXPECT_EQ(s.signal[600 - 13], 0);
    EXPECT_EQ(s.signal[600 + 13], 0);
    // Only the peak's own second records the peptide number. Neighbouring seconds that hold signal
    // keep hit 0.
    EXPECT_EQ(s.hit[600], 7);
    EXPECT_EQ(s.hit[601], 0);
}

// The two peaks are two seconds apart. Second 1001 is one second from each, so its signal is the
// sum of both curves.
TEST(HplcTrace, OverlappingPeaksAdd) {
    const std::vector<TracePeak> peaks = {{1, minutesOf(1000), 100}, {2, minutesOf(1002), 50}};
    const TraceSeries s = BuildTraceSeries("A214", peaks);
    EXPECT_EQ(s.signal[1001], 97 + 48);   // 50 x exp(-1/32) = 48.46
    EXPECT_EQ(s.hit[1000], 1);
    EXPECT_EQ(s.hit[1002], 2);
    // placed counts peaks, not the seconds they cover.
    EXPECT_EQ(s.placed, 2);
}

TEST(HplcTrace, AbsorbanceFormulas) {
    struct Case { const char* peptide; int a214, a254, a280; };
    // Each A214 value is written as two per letter plus a rest, so GGGK's 8 is the per-letter part
    // alone. A254 and A280 have no per-letter part, and the X in the last case adds only its 2 at
    // A214.
    for (const Case& c : {Case{"W", 2 + 66, 10, 24}, Case{"YY", 4 + 20, 12, 12}, Case{"FA", 4 + 10, 4, 0},
                          Case{"HG", 4 + 10, 0, 0}, Case{"MC", 4 + 4, 0, 0}, Case{"GGGK", 8, 0, 0},
                          Case{"WYFHMCX", 14 + 66 + 30 + 4, 20, 30}}) {
        SCOPED_TRACE(c.peptide);
        const auto composition = LetterComposition(c.peptide);
        EXPECT_EQ(PeptideAbsorbance(composition, Absorbance::A214), c.a214);
        EXPECT_EQ(PeptideAbsorbance(composition, Absorbance::A254), c.a254);
        EXPECT_EQ(PeptideAbsorbance(composition, Absorbance::A280), c.a280);
    }
}

// Every peak near an end or without a place: nothing is written past the arrays, and each is counted.
TEST(HplcTrace, PeaksStayInsideTheTrace) {
    struct Case { double minutes; PeakPlacement placement; int first, last; };
    // NaN and infinite minutes both stand for a missing retention.
    const double nan = std::nan("");
    // Seconds 10 and below get only a hit mark. From second 11 the peak is drawn and clipped, so
    // 11 ± 12 becomes 0 to 23. Near the end, 19995 + 12 is clipped to 20000, while 20001 and
    // negative times fall outside the trace.
    for (const Case& c : {Case{minutesOf(10), PeakPlacement::HitOnly, -1, -1},
                          Case{minutesOf(0), PeakPlacement::HitOnly, -1, -1},
                          Case{minutesOf(11), PeakPlacement::Placed, 0, 23},
                          Case{minutesOf(19995), PeakPlacement::Placed, 19983, 20000},
                          Case{minutesOf(20000), PeakPlacement::Placed, 19988, 20000},
                          Case{minutesOf(20001), PeakPlacement::OutsideTrace, -1, -1},
                          Case{-1.0, PeakPlacement::OutsideTrace, -1, -1},
                          Case{nan, PeakPlacement::NoRetention, -1, -1},
                          Case{INFINITY, PeakPlacement::NoRetention, -1, -1}}) {
        SCOPED_TRACE(c.minutes * 60);
        TraceSeries s;
        EXPECT_EQ(PlacePeak(s, {3, c.minutes, 100}), c.placement);
        ASSERT_EQ(s.signal.size(), static_cast<size_t>(kTraceLastSecond + 1));
        for (int t = 0; t <= kTraceLastSecond; ++t) {
            const bool inside = c.first >= 0 && t >= c.first && t <= c.last;
            // Checks both directions: there must be signal inside the expected span and none
            // outside it, so any spread written past either clipped end fails here.
            if (inside != (s.signal[t] > 0)) ADD_FAILURE() << "second " << t << " signal " << s.signal[t];
        }
        const bool counted = c.placement == PeakPlacement::NoRetention || c.placement == PeakPlacement::OutsideTrace;
        // Only NoRetention and OutsideTrace count as skipped. A hit-only peak is not skipped.
        EXPECT_EQ(s.skipped, counted ? 1 : 0);
        // The hit lands on the rounded second, so 10/60 minutes gives second 10.
        if (c.placement == PeakPlacement::HitOnly) EXPECT_EQ(s.hit[static_cast<int>(std::lround(c.minutes * 60))], 3);
    }
}

TEST(HplcTrace, OnlyTheFirst4000PeptidesArePlaced) {
    // 4002 identical peaks at five minutes with height 2. The last two exceed the limit of 4000.
    std::vector<TracePeak> peaks(4002, TracePeak{1, 5.0, 2});
    const TraceSeries s = BuildTraceSeries("A214", peaks);
    EXPECT_EQ(s.placed, 4000);
    EXPECT_EQ(s.skipped, 2);
    EXPECT_NE(TraceInfoLine(s).find("2 skipped"), std::string::npos);
}

TEST(HplcTrace, ListPeaksUseStoredOrRecalculatedRetention) {
    PeptideList list;
    PeptideRecord p;
    p.number = 4;
    p.start = 1;
    p.end = 7;
    // The first row keeps a stored retention of 12.5 minutes. The copy pushed after it has NaN.
    p.retention = 12.5;
    p.mass[kAverageMass] = 927.07;
    p.composition = LetterComposition("YLYEIAR");
    list.peptides.push_back(p);
    p.retention = std::nan("");
    list.peptides.push_back(p);
    // Without a model each row keeps its stored retention, NaN included. YLYEIAR's A280 absorbance
    // is 12, the same as YY in the formula test.
    const std::vector<TracePeak> stored = ListPeaks(list, Absorbance::A280, nullptr, "");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].minutes, 12.5);
    EXPECT_EQ(stored[0].absorbance, 12);
    EXPECT_TRUE(std::isnan(stored[1].minutes));

    const RetentionModel model = DefaultRetentionModel();
    // With a model, the retention is predicted from the given sequence and the row's average mass.
    // Both rows therefore get the same minutes, and the stored 12.5 is not used.
    const std::vector<TracePeak> recalc = ListPeaks(list, Absorbance::A214, &model, "YLYEIAR");
    ASSERT_EQ(recalc.size(), 2u);
    for (const TracePeak& peak : recalc) EXPECT_DOUBLE_EQ(peak.minutes, *PredictRetention(model, "YLYEIAR", 927.07));
    EXPECT_EQ(recalc[0].number, 4);
}

TEST(HplcTrace, OffsetIsAppliedWhenDrawingAndSurvivesRedraws) {
    std::vector<TracePeak> peaks = {{1, minutesOf(600), 100}};
    TraceSeries s = BuildTraceSeries("A214", peaks);
    // The offset depends on the series index: 30 for index 0, 0 for index 1 and 15 for index 2.
    // The third argument switches it on.
    const auto on = TracePoints(s, 0, true);
    EXPECT_EQ(on[0].value, 30);              // second 1: nothing but the offset
    EXPECT_EQ(on[599].value, 130);           // point t sits at index t - 1
    EXPECT_EQ(on[599].hit, 1);
    EXPECT_EQ(TracePoints(s, 1, true)[0].value, 0);
    EXPECT_EQ(TracePoints(s, 2, true)[0].value, 15);
    // A redraw builds the series afresh; the offset comes with it, and switching it off never drops below 0.
    s = BuildTraceSeries("A214", peaks);
    EXPECT_EQ(TracePoints(s, 0, true)[599].value, 130);
    const auto off = TracePoints(s, 0, false);
    EXPECT_EQ(off[0].value, 0);
    EXPECT_EQ(off[599].value, 100);
    // There is one point per second starting at second 1, so the last point sits at kTracePoints /
    // 60 minutes.
    EXPECT_EQ(on.size(), static_cast<size_t>(kTracePoints));
    EXPECT_DOUBLE_EQ(on.back().minutes, kTracePoints / 60.0);
}

TEST(HplcTrace, TableAndHoverNameThePeaks) {
    // Peptide 7 at second 5 gets only a hit mark, just as seconds up to 10 do in the bounds test.
    const std::vector<TracePeak> peaks = {{5, minutesOf(100), 100}, {6, minutesOf(110), 10}, {7, minutesOf(5), 10}};
    std::vector<TraceSeries> series = {BuildTraceSeries("A214", peaks)};
    EXPECT_EQ(PeptideNear(series[0], 100), 5);
    EXPECT_EQ(PeptideNear(series[0], 97), 5);
    // Second 108 lies two seconds from peptide 6's hit and eight from peptide 5's, and 6 is
    // expected.
    EXPECT_EQ(PeptideNear(series[0], 108), 6);
    EXPECT_FALSE(PeptideNear(series[0], 5).has_value());   // a hit mark without a peak
    EXPECT_FALSE(PeptideNear(series[0], 400).has_value());
    // Rows carry the drawn value: at second 100 the 100-high peak plus the first series' offset of
    // 30 gives 130, and 100 / 60 = 1.6667 minutes.
    const std::string table = TraceTable(series, true);
    EXPECT_EQ(table.rfind("series\tsecond\tminutes\tsignal\tpeptide\n", 0), 0u);
    EXPECT_NE(table.find("A214\t100\t1.6667\t130\t5\n"), std::string::npos) << table;
    // A second with no peak is still listed, because the offset gives it a signal; its peptide
    // column stays empty.
    EXPECT_NE(table.find("A214\t1\t0.0167\t30\t\n"), std::string::npos);   // the offset draws every second
    // The table uses bare newlines only.
    EXPECT_EQ(table.find('\r'), std::string::npos);
}

TEST(HplcTrace, HitLabelsAndMarks) {
    // A zero number gives an empty label. HitMarkText returns the text after "hit ", or an empty
    // string when there is none.
    EXPECT_EQ(HitLabel(12), "hit 12");
    EXPECT_EQ(HitLabel(0), "");
    EXPECT_EQ(HitMarkText("hit 12"), "12");
    EXPECT_EQ(HitMarkText("hit"), "");
    EXPECT_EQ(HitMarkText(""), "");
}

TEST(HplcTrace, TypedPeptideDrawnOnlyAfterTenMinutes) {
    // A hand-built table holding only the seven letters used, in entries 1 to 7. lookup maps each
    // letter's code to its entry.
    MassTable table;
    // Average residue masses of the letters used (Da).
    auto set = [&](int entry, char code, double average) {
        table.entries[entry].code = code;
        table.entries[entry].mass[kAverageMass] = average;
        table.lookup[static_cast<uint8_t>(code)] = static_cast<uint8_t>(entry);
    };
    set(1, 'Y', 163.18);
    set(2, 'L', 113.16);
    set(3, 'E', 129.12);
    set(4, 'I', 113.16);
    set(5, 'A', 71.08);
    set(6, 'R', 156.19);
    set(7, 'K', 128.17);
    const RetentionModel model = DefaultRetentionModel();
    // Lower-case input is upper-cased, and the mass is the sum of the residues' average masses
    // plus 18.
    const TypedPeptide late = MakeTypedPeptide("ylyeiar", table, model);
    EXPECT_EQ(late.letters, "YLYEIAR");
    EXPECT_NEAR(late.mass, 163.18 * 2 + 113.16 * 2 + 129.12 + 71.08 + 156.19 + 18, 1e-9);
    ASSERT_TRUE(late.retention.has_value());
    EXPECT_EQ(*late.retention, *PredictRetention(model, "YLYEIAR", late.mass));
    EXPECT_TRUE(late.drawn());
    TraceSeries s;
    PlaceTypedPeptide(s, late, Absorbance::A280);
    const int t = *TraceSecond(*late.retention);
    // Two tyrosines give 12 at A280, as in the formula test. The typed peptide leaves no hit mark.
    EXPECT_EQ(s.signal[t], 12);
    EXPECT_EQ(s.hit[t], 0);

    // Below the ten-minute limit, PlaceTypedPeptide adds nothing, so none of the three counters
    // moves.
    const TypedPeptide early = MakeTypedPeptide("K", table, model);   // about a minute
    ASSERT_TRUE(early.retention.has_value());
    EXPECT_FALSE(early.drawn());
    TraceSeries none;
    PlaceTypedPeptide(none, early, Absorbance::A214);
    EXPECT_EQ(none.placed + none.hitOnly + none.skipped, 0);
    // Empty input is never drawn.
    EXPECT_FALSE(MakeTypedPeptide("", table, model).drawn());
}

TEST(HplcTrace, SeriesNamesAndChoices) {
    EXPECT_EQ(AbsorbanceTitle(Absorbance::A254), "A254");
    // The wavelength is accepted with or without the leading A. An unknown wavelength gives no
    // value.
    EXPECT_EQ(AbsorbanceOf("280"), Absorbance::A280);
    EXPECT_EQ(AbsorbanceOf("A214"), Absorbance::A214);
    EXPECT_FALSE(AbsorbanceOf("300").has_value());
}

}  // namespace
}  // namespace korva
