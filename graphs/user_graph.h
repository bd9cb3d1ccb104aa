#pragma once
// The user graph: up to four residue scales of the user's own, kept in one definition record and in ".ugf" files,
// and the window-sum curves they give for a sequence.
//
// The ".ugf" file is plain text, one value per line (CR LF written, any line end read):
//   KORVA USER GRAPH V. 1
//   graph name / comment / number of graphs / scaling factor / initial scale / smoothing window
//   then per graph: its ID, then 23 parameters (row 1 = N-terminus, row 2 = C-terminus, rows 3..23 = mass-table
//   entries 1..21, which with the shipped mass file are X and the twenty standard residues A, C, D ... Y).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "platform/file_util.h"

namespace korva {

constexpr std::string_view kUserGraphMagic = "KORVA USER GRAPH V. 1";
constexpr int kUserGraphSlots = 4;
constexpr int kUserGraphRows = 23;
constexpr int kUserGraphResidueEntries = 21;   // rows 3..23 hold mass-table entries 1..21
constexpr size_t kUserGraphNameLength = 20;
constexpr size_t kUserGraphCommentLength = 40;
constexpr size_t kUserGraphFileNameLength = 32;
constexpr size_t kUserGraphIdLength = 10;
constexpr int kMaxScalingFactor = 100;
constexpr int kMinInitialScale = 10;
constexpr int kMaxSmoothing = 15;
// The grid takes five digits; beyond that a parameter times the factor times the window would overflow a curve.
constexpr int kMaxUserParameter = 99999;

// Invariant after ClampUserGraph (and after every read): 1 <= graphCount <= 4, 1 <= scalingFactor <= 100,
// initialScale >= 10, smoothing odd in 1..15, texts within their lengths, parameters within +/-99999.
struct UserGraphDefinition {
    std::string name;
    std::string comment;
    std::string fileName;   // of the file it was last loaded from or saved to, without the folder
    int graphCount = 1;
    int scalingFactor = 1;
    int initialScale = 50;
    int smoothing = 7;
    std::array<std::string, kUserGraphSlots> ids{};
    std::array<std::array<int, kUserGraphRows>, kUserGraphSlots> parameters{};   // [graph][row - 1]
    bool operator==(const UserGraphDefinition&) const = default;
};

// The one definition the user graph command edits; kept between openings for the whole run.
UserGraphDefinition& globalUserGraph();

void ClampUserGraph(UserGraphDefinition& graph);
// "&Reset": parameters, IDs and texts emptied; the numbers stay.
void ResetUserGraph(UserGraphDefinition& graph);

struct UserGraphReadResult {
    std::optional<UserGraphDefinition> graph;
    std::string error;   // why nothing was read, for the user
};
// Reads a ".ugf" text. A number outside what the dialog allows (graphs 1..4, factor 1..100, initial scale
// 10..999999, window 1..15, parameters within +-99999) is an error naming its line, as are a missing line and a
// number that is none; an even smoothing window is lowered by one, as the writer does.
UserGraphReadResult ParseUserGraph(std::string_view text);
// Reads a file; the definition's fileName becomes the file's name without its folder.
UserGraphReadResult ReadUserGraphFile(const std::string& path);

// The file text of a definition, clamped first (the definition is changed in place).
std::string UserGraphText(UserGraphDefinition& graph);
// Writes the file atomically; on success fileName becomes the file's name without its folder.
WriteResult WriteUserGraphFile(const std::string& path, UserGraphDefinition& graph);

// The label of parameter row 1..23 in the grid: "N-term", "C-term", then the three-letter codes of entries 1..21.
std::string UserGraphRowLabel(const MassTable& table, int row);

// The y axis of the user graph: 0..initialScale titled "Positive" while every parameter of the shown graphs is
// at least 0, otherwise symmetric and titled "Positive Negative".
struct UserGraphAxis {
    int low = 0;
    int high = 0;
    std::string title;
};
UserGraphAxis UserGraphYAxis(const UserGraphDefinition& graph);

struct UserGraphCurves {
    std::array<std::vector<int64_t>, kUserGraphSlots> curves{};   // [graph - 1][residue], 0..length
    int unknownResidues = 0;   // residues outside mass-table entries 1..21, which count 0
};
// Graph g's value of residue p is its row's parameter x scalingFactor, plus the unscaled row-1 parameter on the
// first residue and the row-2 parameter on the last; each curve holds the window sums over `smoothing`. Curves
// beyond graphCount stay empty.
UserGraphCurves ComputeUserGraph(const UserGraphDefinition& graph, std::string_view residues, const MassTable& table);

}  // namespace korva
