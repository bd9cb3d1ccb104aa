#pragma once
// The three tables every mass is computed from: elements (from the settings file), the 34 residue entries
// (from a mass file such as "AA_MASS.MSS") and the N-/C-terminal groups (from "TERMINALS.TMS").
// A MassTable carries all three, so a copied table is all a mass computation needs. It is a plain value. The
// element table, the formulas, the mass file and the terminal groups each have a header of their own.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/element_table.h"
#include "core/formula.h"
#include "core/mass_file.h"
#include "core/terminal_groups.h"

namespace korva {

constexpr int kMassEntries = 34;      // residue entries 0..33
constexpr int kChainSeparatorEntry = 33;
constexpr size_t kResidueCode3Length = 3;
constexpr size_t kResidueNameLength = 10;

struct MassEntry {
    char code = 0;            // one-letter code as written in sequences (a CP1252 byte); 0 = empty entry
    std::string code3;        // at most 3 characters
    std::string name;         // at most 10 characters
    std::string formula;      // at most 20 characters; the residue in a chain (amino acid minus water)
    ElementCounts counts{};
    MassTriple mass{};
    std::array<int32_t, 4> milliMass{};   // [2] average, [3] monoisotopic, in thousandths of a dalton
    double pK = 0;            // 0 when the side chain has none
    int32_t chargeSign = 0;   // +1 basic, -1 acidic, 0 none
};

struct MassTable {
    std::array<MassEntry, kMassEntries> entries;
    // For each byte 33..255 the entry number carrying that code (the higher number wins), 0 when none.
    std::array<uint8_t, 256> lookup{};
    std::string codeLine;    // codes of entries 0..32 in entry order (33 characters)
    std::string code3Line;   // three-letter codes of entries 0..32 concatenated (99 characters)
    ElementTable elements;
    TerminalGroupTable terminals;

    // The entry that carries `code`; entry 0 (one water) for a code no entry carries.
    const MassEntry& entryFor(char code) const { return entries[lookup[static_cast<uint8_t>(code)]]; }
    // A character is a valid sequence residue when it occurs in codeLine.
    bool isResidueCode(char code) const;
    // The code has an entry of its own whose formula names an element. Any other code weighs as one water or
    // nothing, which is no mass of that residue: commands that print a mass refuse it.
    bool hasFormula(char code) const;
    // The distinct codes of `residues` without a formula, in order of first appearance, joined by ", " ("1, B");
    // empty when every code weighs what it should.
    std::string codesWithoutFormula(std::string_view residues) const;
};

// Heavier than any element or residue can be: an element of the settings or a residue of a mass file beyond
// these (1e308 typed into a settings file, a binary file read as a mass file) gives masses that are no masses.
constexpr double kMaxElementMass = 1000;
constexpr double kMaxResidueMass = 100000;

// What in the table no mass can be, as "element Xx: average mass 1e+308" or "residue Q: ...", naming the first
// such value; empty when every element of a formula in use and every residue entry weighs something possible.
std::string ImpossibleMassText(const MassTable& table);

// The one table the whole program computes with; changed only through its editors, the mass-file box and the
// Cys button, after which every window gets MassesChanged. Holds defaultMassTable() until start-up loads files.
MassTable& globalMassTable();

// --- Residue table -----------------------------------------------------------------------------------------
// A complete table for a fresh installation: default elements, built-in residues and terminal groups, all
// masses computed.
MassTable defaultMassTable();
// The built-in residue table of 34 entries (no masses yet: call RecomputeMassTable).
void SetBuiltInResidues(MassTable& table);
// The steps after every load: forces entry 33, parses formulas, computes masses, rebuilds lookup and lines.
void RecomputeMassTable(MassTable& table);
// mass[type] of the entry `code` looks up; a code no entry carries weighs one water (entry 0); a code below
// 33 (blank, control) weighs 0.
inline double ResidueMass(const MassTable& table, MassType type, char code) {
    if (static_cast<uint8_t>(code) < 33) return 0.0;
    return table.entryFor(code).mass[type];
}
// start plus ResidueMass of every character of text above 32.
double StringMass(const MassTable& table, MassType type, std::string_view text, double start = 0.0);
// Adds delta to the count of `symbol` in the entry of `code` and recomputes that entry completely.
// False, table unchanged, when the code has no entry 1..33 or no element slot carries the symbol.
bool AdjustElementCount(MassTable& table, char code, std::string_view symbol, int delta);

// 0 oxidised (C average mass rounds to 102), 1 reduced (103), 2 modified (anything else).
int CysState(const MassTable& table);
// "Cys is oxidized (SS) - 102 Da." and its siblings.
std::string CysStatusText(const MassTable& table);

}  // namespace korva
