/*
 * Numeric rules for re-scoring a result: a least-squares mass calibration applied with half-even
 * rounding, the residue span of a run of consecutive peptides, the coverage percentage, the
 * candidate runs of joined peptides, and reading one protein record from a ".DA2" file. The
 * functions share no state. FitMatches produces the LinearFit whose apply maps values, and
 * ReadDa2ProteinAt yields the peptide pairs that FormRunCandidates joins.
 */
#include "dbsearch/digest_result_rules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>

#include "platform/number_format.h"

namespace korva {

int64_t LinearFit::apply(int64_t value) const {
    // A skipped fit leaves values unchanged, so callers need not test for it.
    if (skipped) return value;
    return roundHalfEven(static_cast<double>(value) * slope + intercept);
}

LinearFit FitMatches(std::span<const FitPoint> points) {
    LinearFit fit;
    const auto n = static_cast<__int128>(points.size());
    // 128-bit sums keep the squared and cross products of 32-bit masses from overflowing over many
    // points.
    __int128 sumM = 0, sumT = 0, sumMM = 0, sumMT = 0;
    for (const FitPoint& p : points) {
        sumM += p.mass;
        sumT += p.target;
        sumMM += static_cast<__int128>(p.mass) * p.mass;
        sumMT += static_cast<__int128>(p.mass) * p.target;
    }
    const __int128 denominator = n * sumMM - sumM * sumM;
    // The denominator is zero when all masses are equal, and no line can be fitted then. For
    // example, (1000,1001) and (2000,2002) give a denominator of 1000000, a slope of 1.001 and an
    // intercept of 0.
    if (n == 0 || denominator == 0) {
        fit.skipped = true;
        return fit;
    }
    fit.slope = static_cast<double>(n * sumMT - sumM * sumT) / static_cast<double>(denominator);
    fit.intercept = static_cast<double>(sumT) / static_cast<double>(n) -
                    fit.slope * static_cast<double>(sumM) / static_cast<double>(n);
    return fit;
}

std::optional<std::pair<int, int>> RunResidueRange(std::span<const int32_t> sites, int startPeptide, int runLength) {
    if (startPeptide < 1 || runLength < 1) return std::nullopt;
    // Peptides are 1-based and sites[i] is the last residue of peptide i+1. With sites {5,12,20},
    // start 2 and length 2, last is 2, so the span is residues 6 to 20.
    const size_t last = static_cast<size_t>(startPeptide) + static_cast<size_t>(runLength) - 2;   // index of its end
    if (last >= sites.size()) return std::nullopt;
    const int first = startPeptide == 1 ? 1 : sites[static_cast<size_t>(startPeptide) - 2] + 1;
    const int end = sites[last];
    if (first < 1 || end < first) return std::nullopt;
    return std::pair{first, end};
}

int32_t CoveragePercent(int64_t matchedPeptideMass, int64_t proteinMass) {
    if (proteinMass <= 0) return 0;
    return static_cast<int32_t>(
        roundHalfEven(static_cast<double>(matchedPeptideMass) / static_cast<double>(proteinMass) * 100.0));
}

}  // namespace korva

namespace korva {

std::vector<RunCandidate> FormRunCandidates(std::span<const std::array<int32_t, 2>> peptides, int overlaps,
                                                  int32_t water) {
    const size_t n = peptides.size();
    std::vector<RunCandidate> slots;
    if (n == 0) return slots;
    // A negative overlap count still allows runs of one peptide.
    const int longest = std::max(1, overlaps + 1);
    slots.reserve(std::min(static_cast<size_t>(kMaxCandidateSlots), n * static_cast<size_t>(longest)));
    for (int length = 1; length <= longest; ++length) {
        for (size_t start = 0; start < n; ++start) {
            if (slots.size() >= static_cast<size_t>(kMaxCandidateSlots)) return slots;
            RunCandidate c;
            // A run that would pass the last peptide still takes its slot as a default candidate,
            // so slot (length−1)·n + start always stays that run's position.
            if (start + static_cast<size_t>(length) <= n) {
                int64_t average = 0, mono = 0;
                for (size_t k = start; k < start + static_cast<size_t>(length); ++k) {
                    average += peptides[k][0];
                    mono += peptides[k][1];
                }
                // One water is lost per joint: two peptides of 1000000 and 1500000 with water
                // 18015 give 2481985.
                const int64_t joints = static_cast<int64_t>(length - 1) * water;
                // The ".DA2" keeps 32-bit values; a run past them is no mass anybody measured.
                c.average = static_cast<int32_t>(std::clamp<int64_t>(average - joints, 0, INT32_MAX));
                c.mono = static_cast<int32_t>(std::clamp<int64_t>(mono - joints, 0, INT32_MAX));
                c.startPeptide = static_cast<int32_t>(start + 1);
                c.runLength = length;
            }
            slots.push_back(c);
        }
    }
    return slots;
}

std::optional<DigestProtein> ReadDa2ProteinAt(const std::string& da2Path, int64_t position, std::string* error) {
    auto fail = [&](std::string text) -> std::optional<DigestProtein> {
        if (error) *error = std::move(text);
        return std::nullopt;
    };
    std::ifstream in(da2Path, std::ios::binary);
    if (!in) return fail("cannot read " + da2Path);
    in.seekg(0, std::ios::end);
    // Positions and counts are in 4-byte integers, not bytes.
    const int64_t integers = static_cast<int64_t>(in.tellg()) / 4;
    // A record needs at least its two head integers: the peptide count and the protein mass.
    if (position < 0 || position + 2 > integers) return fail("protein position outside the digest database");
    auto readInts = [&](int64_t at, int32_t* out, size_t count) {
        std::vector<uint8_t> bytes(count * 4);
        in.seekg(at * 4);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (static_cast<size_t>(in.gcount()) != bytes.size()) return false;
        for (size_t k = 0; k < count; ++k)
            out[k] = static_cast<int32_t>(bytes[4 * k] | (bytes[4 * k + 1] << 8) | (bytes[4 * k + 2] << 16) |
                                          (static_cast<uint32_t>(bytes[4 * k + 3]) << 24));
        return true;
    };
    int32_t head[2] = {};
    if (!readInts(position, head, 2)) return fail("cannot read the digest database");
    const int32_t n = head[0];
    // The count is checked against both the limit and the file's end before any peptide is read.
    if (n < 0 || n > kMaxDigestPeptides || position + 2 + 2 * static_cast<int64_t>(n) > integers)
        return fail("damaged protein record in the digest database");
    DigestProtein protein;
    protein.position = position;
    protein.proteinMass = head[1];
    protein.peptides.resize(static_cast<size_t>(n));
    // The peptide pairs are stored contiguously, so all 2·n integers are read into them in one
    // pass.
    if (n > 0 && !readInts(position + 2, protein.peptides.front().data(), 2 * static_cast<size_t>(n)))
        return fail("cannot read the digest database");
    return protein;
}

}  // namespace korva
