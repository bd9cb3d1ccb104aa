#include "dbsearch/digest_result_rules.h"

#include <cmath>

#include "platform/number_format.h"

namespace korva {

int64_t LinearFit::apply(int64_t value) const {
    if (skipped) return value;
    return roundHalfEven(static_cast<double>(value) * slope + intercept);
}

LinearFit FitMatches(std::span<const FitPoint> points) {
    LinearFit fit;
    const auto n = static_cast<__int128>(points.size());
    __int128 sumM = 0, sumT = 0, sumMM = 0, sumMT = 0;
    for (const FitPoint& p : points) {
        sumM += p.mass;
        sumT += p.target;
        sumMM += static_cast<__int128>(p.mass) * p.mass;
        sumMT += static_cast<__int128>(p.mass) * p.target;
    }
    const __int128 denominator = n * sumMM - sumM * sumM;
    if (n == 0 || denominator == 0) {
        fit.skipped = true;
        return fit;
    }
    fit.slope = static_cast<double>(n * sumMT - sumM * sumT) / static_cast<double>(denominator);
    fit.intercept = static_cast<double>(sumT) / static_cast<double>(n) -
                    fit.slope * static_cast<double>(sumM) / static_cast<double>(n);
    return fit;
}

namespace {
bool isKR(char c) { return c == 'K' || c == 'R'; }
bool isDE(char c) { return c == 'D' || c == 'E'; }
}  // namespace

int ExplainedMissedCleavages(std::string_view s, int runLength) {
    if (runLength <= 1 || s.size() < 2) return 0;
    const size_t len = s.size();
    int explained = 0;
    const bool startSkipped = isKR(s[0]) && s[1] != 'P';
    if (startSkipped) explained = 1;
    if (len > 3 && isKR(s[len - 2])) explained = startSkipped ? 2 : 1;
    // Inner sites: trypsin is slow to cut a K or R with an acidic neighbour.
    for (size_t k = 1; k + 2 < len; ++k) {
        if (isKR(s[k]) && s[k + 1] != 'P' && (isDE(s[k + 1]) || isDE(s[k - 1]))) ++explained;
    }
    return explained;
}

std::optional<std::pair<int, int>> RunResidueRange(std::span<const int32_t> sites, int startPeptide, int runLength) {
    if (startPeptide < 1 || runLength < 1) return std::nullopt;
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
