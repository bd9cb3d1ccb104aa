#pragma once
// Secondary structure from the GOR I information tables: the residue index the structure, antigenicity and
// helical wheel graphs share, the four tables, the propensity curves along a sequence and the state each
// position is predicted in.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace korva {

// Residues in the order the structure tables and the wheel's colours use; index 1..20, anything else 0.
inline constexpr std::string_view kStructureResidueOrder = "DNTSEQPGAVCMILYFKHWR";
int StructureResidueIndex(char residue);
// The index in the GOR sums: B stands for D or N and counts as D there.
int GorResidueIndex(char residue);

enum class GorState { Helix = 0, Sheet = 1, Turn = 2, Coil = 3 };
inline constexpr int kGorStates = 4;
inline constexpr std::array<std::string_view, kGorStates> kGorStateTitles = {"Alpha-helix", "Beta-Sheet", "Beta-turn",
                                                                              "Random coil"};
// The one-letter state names of the structure table.
inline constexpr std::string_view kGorStateLetters = "HETC";

// Offsets -8..+8 of a residue from the position it votes for.
inline constexpr int kGorReach = 8;
inline constexpr int kGorWidth = 2 * kGorReach + 1;
// Information values in hundredths: row = residue index (row 0 all zeros), column = offset + 8.
using GorTable = std::array<std::array<int16_t, kGorWidth>, 21>;
const GorTable& GorTableOf(GorState state);
// Whether the row of a residue has been typed in from the published tables; rows that have not are all zeros, and
// a prediction that reads them says so (GorPrediction::incomplete).
bool GorRowTyped(GorState state, int residueIndex);

// The sum at position j (1-based) over the residues j - 8 .. j + 8, which must all lie inside the sequence.
int GorSum(const GorTable& table, std::string_view residues, int position);

// The four curves: for each position from firstActive + 8 to length - 8 the sum of every state. Empty for a
// sequence shorter than 17 residues.
struct GorPrediction {
    std::vector<int> positions;
    std::array<std::vector<int>, kGorStates> sums;
    bool incomplete = false;   // a residue read a table row not typed in yet
    // The state with the largest sum at point p (the first of H, E, T, C on a tie).
    GorState stateAt(size_t point) const;
    bool tiedAt(size_t point) const;
};
GorPrediction PredictGor(std::string_view residues, int firstActive = 1);

}  // namespace korva
