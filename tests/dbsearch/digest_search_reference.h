/*
 * The integer image of a .DA2 file is a sequence of protein records. Each record is a peptide
 * count n, the protein mass, then n (average, mono) integer pairs, and these are read in the
 * milli-dalton scale of the prepared windows. ReferenceDigestSearch walks those records block by
 * block, builds each protein's candidate sums, tries every prepared mass, scores the matches, and
 * folds the proteins into a 1-based table. The caller must run PrepareMassRows first, because the
 * windows, targets and tolerances it reads are filled in by that step.
 */
#pragma once
// A literal digest mass search for the tests: the ".DA2" in blocks of 64,000 integers of which proteins starting
// in the first 60,000 are taken, every candidate slot formed (empty ones as zeros), every prepared mass tried for
// every candidate, and the table kept as a plain array of 401 slots. Slow and obvious on purpose: the engine's
// sorted windows, threads and ranges must give exactly this.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dbsearch/digest_search_types.h"

namespace korva::test {

// `found` counts the proteins that reach the table's insertion test. The counters mirror those the
// engine reports, so the two searches can be compared field by field.
struct ReferenceOutcome {
    DigestResultTable table;
    int64_t found = 0;
    DigestSearchCounters counters;
};

// Whole 4-byte groups are copied in host byte order. A trailing 1–3 bytes are dropped.
inline std::vector<int32_t> Da2Integers(const std::string& bytes) {
    std::vector<int32_t> ints(bytes.size() / 4);
    std::memcpy(ints.data(), bytes.data(), ints.size() * 4);
    return ints;
}

// `prepared` has been through PrepareMassRows; `da2` holds whole, valid records.
inline ReferenceOutcome ReferenceDigestSearch(const std::vector<int32_t>& da2, const DigestSearchRecord& prepared,
                                              int32_t water) {
    ReferenceOutcome out;
    // Index 0 is unused. Slots 1..kResultSlots hold the ranking.
    std::array<ProteinScore, kResultSlots + 1> slot{};   // 1-based
    const int count = prepared.massCount;
    // The overlap count is clamped, so candidates have at most four peptide lengths and
    // overlapWeights is never indexed past 3.
    const int overlaps = std::clamp<int>(prepared.overlaps, 0, 3);
    const auto& rows = prepared.rows;
    const int64_t size = static_cast<int64_t>(da2.size());
    int64_t next = 0, protein = 0;
    while (next < size) {
        // When a block reaches the end of the data, it is the last one, and every record in it is
        // taken.
        const int64_t blockEnd = std::min<int64_t>(next + 64000, size);
        const bool last = blockEnd == size;
        int64_t k = next;
        while (k < blockEnd) {
            const int32_t n = da2[k];
            // In an earlier block, a protein is taken only if it starts in the first 60,000
            // integers and ends inside the block. Otherwise the next block starts at it. For
            // example, n = 10 at offset 59,990 ends at 60,012 and is taken, while the same protein
            // at 60,000 is deferred.
            if (!last && (k - next >= 60000 || k + 2 + 2 * n > blockEnd)) break;
            ++protein;
            ++out.counters.proteins;
            const int32_t mass = da2[k + 1];
            std::vector<DigestMatch> matches;
            int64_t score = 0;
            // The bounds are strict and scaled by a million. A protein outside them is still
            // counted and can still reach the fold, but with zero hits.
            const bool searched = mass > int64_t{prepared.lowMass} * 1000000 && mass < int64_t{prepared.highMass} * 1000000;
            if (searched) {
                ++out.counters.proteinsSearched;
                out.counters.peptides += n;
                std::vector<int64_t> avg(4000, 0), mono(4000, 0);
                // Candidate slot c stands for the run of length c / n + 1 starting at peptide c %
                // n + 1. For example, with n = 5, c = 7 is peptides 3–4, and c = 9 would run past
                // peptide 5, so it stays zero.
                const int used = static_cast<int>(std::min<int64_t>(4000, int64_t{overlaps + 1} * n));
                for (int c = 0; c < used; ++c) {
                    const int length = c / n + 1, start = c % n + 1;
                    if (start + length - 1 > n) continue;   // an empty slot stays zero
                    for (int p = start; p < start + length; ++p) {
                        avg[c] += da2[k + 2 * p];
                        mono[c] += da2[k + 2 * p + 1];
                    }
                    // Each join between adjacent peptides removes one water, so a run of three
                    // loses two.
                    avg[c] -= int64_t{length - 1} * water;
                    mono[c] -= int64_t{length - 1} * water;
                }
                std::vector<bool> matched(static_cast<size_t>(count), false);
                bool full = false;
                for (int c = 0; c < used && !full; ++c) {
                    // A quick reject uses the span of all windows: below the first window's low
                    // end or above the last window's high end.
                    if (count == 0 || avg[c] < rows[0].windowLow || mono[c] > rows[count - 1].windowHigh) continue;
                    // Empty slots and zero-mass peptides give non-positive sums, and these never
                    // match.
                    if (avg[c] <= 0 || mono[c] <= 0) continue;
                    for (int j = 0; j < count && !full; ++j) {
                        // Each mass is matched at most once per protein, by the first candidate
                        // slot that hits it.
                        if (matched[j]) continue;
                        int64_t value;
                        if (rows[j].valueKind == kValueKindMono) value = mono[c];
                        else if (rows[j].valueKind == kValueKindAverage) value = avg[c];
                        else continue;
                        if (value < rows[j].windowLow || value > rows[j].windowHigh) continue;
                        // When a match arrives after kMaxMatchRecords matches are already held, it
                        // is not recorded or scored, and the search stops for this whole protein.
                        if (matches.size() == kMaxMatchRecords) {
                            full = true;
                            break;
                        }
                        matched[j] = true;
                        const int length = c / n + 1;
                        score += prepared.overlapWeights[length - 1];
                        const int64_t error = std::llabs(value - rows[j].target);
                        // A negative tolerance counts as 0, which rules out both bonuses. With t =
                        // 100, an error of 20 (below 25) earns bonus4, and an error of 40 (below
                        // 50) earns bonus2.
                        const int64_t t = std::max(rows[j].tolerance, 0);
                        if (error < t / 4) score += prepared.precisionBonus4;
                        else if (error < t / 2) score += prepared.precisionBonus2;
                        // The +500,000 rounds half up for positive differences, because the
                        // division truncates toward zero. The result is then clamped to fit int16.
                        int64_t ppm = ((value - rows[j].target) * 1000000 + 500000) / value;
                        ppm = std::clamp<int64_t>(ppm, -32768, 32767);
                        matches.push_back({static_cast<int16_t>(c % n + 1), static_cast<int16_t>(length),
                                           static_cast<int16_t>(j + 1), static_cast<int16_t>(ppm),
                                           static_cast<int32_t>(value)});
                    }
                }
                out.counters.matches += static_cast<int64_t>(matches.size());
            }
            const auto hits = static_cast<int32_t>(matches.size());
            const int64_t position = k;
            // The position advances before the fold, so each `continue` below already points at
            // the next record.
            k += 2 + 2 * int64_t{n};
            // The fold as the table keeps it.
            if (hits < prepared.minHits) continue;
            ++out.counters.candidates;
            // A protein with fewer hits than the entry in slot 400 is dropped.
            if (hits < slot[400].matchCount) continue;
            ++out.found;
            int64_t s = score;
            // For s = 30 and n = 9, mode 1 gives 480 / 9 = 53 and mode 2 gives round(240 / 3) =
            // 80.
            if (prepared.scoreMode == 1) s = n > 0 ? s * 16 / n : 0;
            else if (prepared.scoreMode == 2) s = n > 0 ? std::llrint(static_cast<double>(s) * 8 / std::sqrt(double(n))) : 0;
            const auto normalised = static_cast<int32_t>(std::clamp<int64_t>(s, INT32_MIN, INT32_MAX));
            // A protein must score at least as high as slot 399 to enter the table.
            if (normalised < slot[399].score) continue;
            int i = 399;
            while (i > 1 && slot[i - 1].score < normalised) --i;
            // Everything from slot i down shifts by one, and slot 400's previous entry is lost.
            for (int m = 400; m > i; --m) slot[m] = slot[m - 1];
            ProteinScore entry;
            entry.matchCount = hits;
            entry.score = normalised;
            entry.proteinMass = mass;
            entry.proteinNumber = protein;
            entry.position = position;
            entry.peptides = n;
            entry.matches = matches;
            slot[i] = entry;
        }
        // The byte count covers only consumed integers. A deferred tail is counted again by the
        // next block.
        out.counters.bytes += (k - next) * 4;
        next = k;
    }
    for (int i = 1; i <= kResultSlots; ++i) out.table.slots[i - 1] = slot[i];
    while (out.table.filled < kResultSlots && slot[out.table.filled + 1].score >= 1) ++out.table.filled;
    return out;
}

}  // namespace korva::test
