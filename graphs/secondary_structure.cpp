#include "graphs/secondary_structure.h"

#include <algorithm>

namespace korva {

namespace {

// Residue indices, by name, for the rows below.
enum : int { kD = 1, kN, kT, kS, kE, kQ, kP, kG, kA, kV, kC, kM, kI, kL, kY, kF, kK, kH, kW, kR };

struct TypedRow {
    GorState state;
    int residue;
    std::array<int16_t, kGorWidth> values;
};

// The rows typed in so far from the published GOR I tables (information in hundredths, offsets -8..+8). The
// coil row of D is all zeros in the tables themselves. Every other row stays zero until it is typed, and
// GorRowTyped reports it.
constexpr std::array<TypedRow, 7> kTypedRows = {{
    {GorState::Helix, kA, {5, 10, 15, 20, 30, 40, 50, 60, 65, 60, 50, 40, 30, 20, 15, 10, 5}},
    {GorState::Helix, kP, {-10, -20, -40, -60, -80, -100, -120, -140, -77, -60, -30, -20, -10, 0, 0, 0, 0}},
    {GorState::Helix, kE, {0, 0, 0, 0, 10, 20, 60, 70, 78, 78, 78, 78, 78, 70, 60, 40, 20}},
    {GorState::Sheet, kV, {0, 0, -10, -20, 0, 20, 40, 60, 68, 60, 40, 20, 0, -20, -10, 0, 0}},
    {GorState::Turn, kP, {10, 20, 30, 40, 50, 70, 10, -90, 36, 90, 10, 0, 0, 0, 0, 0, 0}},
    {GorState::Turn, kG, {0, 0, 0, 0, 10, 30, 55, 55, 57, 40, 0, 0, 0, 0, 0, 0, 0}},
    {GorState::Coil, kD, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
}};

struct Tables {
    std::array<GorTable, kGorStates> values{};
    std::array<std::array<bool, 21>, kGorStates> typed{};
    Tables() {
        for (auto& rows : typed) rows[0] = true;   // index 0 (X, Z, anything unknown) contributes nothing
        for (const TypedRow& row : kTypedRows) {
            values[static_cast<size_t>(row.state)][static_cast<size_t>(row.residue)] = row.values;
            typed[static_cast<size_t>(row.state)][static_cast<size_t>(row.residue)] = true;
        }
    }
};

const Tables& tables() {
    static const Tables instance;
    return instance;
}

constexpr std::array<int8_t, 256> makeIndex() {
    std::array<int8_t, 256> index{};
    for (size_t i = 0; i < kStructureResidueOrder.size(); ++i)
        index[static_cast<unsigned char>(kStructureResidueOrder[i])] = static_cast<int8_t>(i + 1);
    return index;
}
constexpr std::array<int8_t, 256> kIndex = makeIndex();

}  // namespace

int StructureResidueIndex(char residue) { return kIndex[static_cast<unsigned char>(residue)]; }

int GorResidueIndex(char residue) { return residue == 'B' ? kD : StructureResidueIndex(residue); }

const GorTable& GorTableOf(GorState state) { return tables().values[static_cast<size_t>(state)]; }

bool GorRowTyped(GorState state, int residueIndex) {
    if (residueIndex < 0 || residueIndex > 20) return false;
    return tables().typed[static_cast<size_t>(state)][static_cast<size_t>(residueIndex)];
}

int GorSum(const GorTable& table, std::string_view residues, int position) {
    int sum = 0;
    for (int k = -kGorReach; k <= kGorReach; ++k)
        sum += table[static_cast<size_t>(GorResidueIndex(residues[static_cast<size_t>(position + k - 1)]))]
                    [static_cast<size_t>(k + kGorReach)];
    return sum;
}

GorState GorPrediction::stateAt(size_t point) const {
    int best = 0;
    for (int s = 1; s < kGorStates; ++s)
        if (sums[static_cast<size_t>(s)][point] > sums[static_cast<size_t>(best)][point]) best = s;
    return static_cast<GorState>(best);
}

bool GorPrediction::tiedAt(size_t point) const {
    const int top = sums[static_cast<size_t>(stateAt(point))][point];
    int count = 0;
    for (const auto& curve : sums) count += curve[point] == top;
    return count > 1;
}

GorPrediction PredictGor(std::string_view residues, int firstActive) {
    GorPrediction result;
    const int length = static_cast<int>(residues.size());
    const int first = std::max(firstActive, 1) + kGorReach;
    const int last = length - kGorReach;
    if (first > last) return result;
    result.positions.reserve(static_cast<size_t>(last - first + 1));
    for (auto& curve : result.sums) curve.reserve(static_cast<size_t>(last - first + 1));
    // The residue indices once, not once per state and offset.
    std::vector<uint8_t> index(residues.size());
    for (size_t i = 0; i < residues.size(); ++i) index[i] = static_cast<uint8_t>(GorResidueIndex(residues[i]));
    for (int j = first; j <= last; ++j) {
        result.positions.push_back(j);
        const uint8_t* window = index.data() + (j - kGorReach - 1);
        for (int s = 0; s < kGorStates; ++s) {
            const GorTable& table = tables().values[static_cast<size_t>(s)];
            int sum = 0;
            for (int k = 0; k < kGorWidth; ++k) sum += table[window[k]][static_cast<size_t>(k)];
            result.sums[static_cast<size_t>(s)].push_back(sum);
        }
    }
    const auto& typed = tables().typed;
    for (int p = first - kGorReach; p <= last + kGorReach && !result.incomplete; ++p) {
        const int index = GorResidueIndex(residues[static_cast<size_t>(p - 1)]);
        for (const auto& rows : typed) result.incomplete |= !rows[static_cast<size_t>(index)];
    }
    return result;
}

}  // namespace korva
