#include "graphs/residue_profiles.h"

#include <algorithm>
#include <cstdlib>

namespace korva {

namespace {

// Indexed by letter - 'A'; B takes the value of D and N, which it stands for.
constexpr std::array<int, 26> kKyteDoolittle = {
    18,  -35, 25, -35, -35, 28, -4, -32, 45, 0,  -39, 38, 19,   // A B C D E F G H I J K L M
    -35, 0,   -16, -35, -45, -8, -7, 0,   42, -9, 0,   -13, 0,   // N O P Q R S T U V W X Y Z
};

constexpr std::array<int, 26> kCodons = {
    4, 4, 2, 2, 2, 2, 4, 2, 3, 4, 2, 6, 1,   // A B C D E F G H I J K L M
    2, 4, 4, 2, 6, 6, 4, 4, 4, 1, 4, 2, 4,   // N O P Q R S T U V W X Y Z
};

}  // namespace

int HydrophobicityValue(char residue) {
    return residue >= 'A' && residue <= 'Z' ? kKyteDoolittle[static_cast<size_t>(residue - 'A')] : 0;
}

int CodonCount(char residue) {
    return residue >= 'A' && residue <= 'Z' ? kCodons[static_cast<size_t>(residue - 'A')] : 4;
}

int OddWindow(int window) {
    if (window < 1) return 1;
    return window % 2 == 0 ? window - 1 : window;
}

std::vector<int64_t> WindowSums(const std::vector<int64_t>& values, int window) {
    const int64_t length = values.empty() ? 0 : static_cast<int64_t>(values.size()) - 1;
    std::vector<int64_t> sums(static_cast<size_t>(length + 1), 0);
    const int64_t n = OddWindow(window);
    const int64_t half = n / 2;
    if (length < n) return sums;
    // One full sum for the first window, then each step adds the residue entering and drops the one leaving.
    int64_t sum = 0;
    for (int64_t p = 1; p <= n; ++p) sum += values[static_cast<size_t>(p)];
    for (int64_t centre = half + 1;; ++centre) {
        sums[static_cast<size_t>(centre)] = sum;
        if (centre + half + 1 > length) break;
        sum += values[static_cast<size_t>(centre + half + 1)] - values[static_cast<size_t>(centre - half)];
    }
    return sums;
}

std::vector<int64_t> ResidueValues(std::string_view residues, int (*scale)(char)) {
    std::vector<int64_t> values(residues.size() + 1, 0);
    for (size_t i = 0; i < residues.size(); ++i) values[i + 1] = scale(residues[i]);
    return values;
}

std::vector<int64_t> HydrophobicityProfile(std::string_view residues, int window) {
    return WindowSums(ResidueValues(residues, HydrophobicityValue), window);
}

int64_t HydrophobicityAxisLimit(const std::vector<int64_t>& profile) {
    int64_t limit = kMinHydrophobicityAxis;
    for (int64_t value : profile) limit = std::max(limit, value < 0 ? -value : value);
    return limit;
}

std::array<std::vector<int64_t>, 4> PrimerMultiplicity(std::string_view residues) {
    const std::vector<int64_t> codons = ResidueValues(residues, CodonCount);
    std::array<std::vector<int64_t>, 4> curves;
    for (size_t c = 0; c < kPrimerWindows.size(); ++c) curves[c] = WindowSums(codons, kPrimerWindows[c]);
    return curves;
}

}  // namespace korva
