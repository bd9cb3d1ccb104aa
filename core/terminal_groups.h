#pragma once
// The N- and C-terminal groups (from "TERMINALS.TMS"): eleven of each, group 0 the free terminus. Part of every
// MassTable; read, written and recomputed here.
#include <array>
#include <string>
#include <string_view>

#include "core/element_table.h"

namespace korva {

struct MassTable;

constexpr int kTerminalGroups = 11;   // groups 0..10 in each list
constexpr size_t kTerminalNameLength = 20;

struct TerminalGroup {
    std::string name;     // at most 20 characters
    std::string formula;  // at most 20 characters
    MassTriple mass{};
};

// Group 0 of each list is the free terminus (H and OH) that applies wherever a peptide does not end at a
// terminus of the sequence.
struct TerminalGroupTable {
    std::array<TerminalGroup, kTerminalGroups> nTerminal;
    std::array<TerminalGroup, kTerminalGroups> cTerminal;
};

// Reads "TERMINALS.TMS" (found without regard to case); on an unreadable file or an empty (or blank) group-0
// formula shows "N- and C-terminals not found. Resetting!" and takes the built-in groups. Masses are computed
// from the table's elements.
void LoadTerminalGroups(MassTable& table, const std::string& path);
// The same from content already in memory (the reset rule for an empty group-0 formula still applies).
void ReadTerminalGroupsText(MassTable& table, std::string_view text);
// Writes all 11 groups, four CR LF lines each; false (after telling the user) when the write fails.
bool SaveTerminalGroups(const MassTable& table, const std::string& path);
// Recomputes every group's masses from its formula and the table's elements (after an element-table edit).
void RecomputeTerminalGroups(MassTable& table);
// The built-in groups (Hydrogen/Free acid and the others), masses computed.
void ResetTerminalGroups(MassTable& table);

}  // namespace korva
