#pragma once
// Elemental formulas: counts of the element table's slots, the arithmetic on them, and the text users type.
//
// Text grammar (ParseFormula): at most 20 characters, trimmed of characters below 33, then one of
//   "-" removed "+" added   the added part minus the removed part (a substitution)
//   "-" removed             minus the removed part
//   ["+"] part              the part
// A part is a run of tokens. A token is a run of characters "A".."z" whose first two form the symbol, then
// anything but digits is skipped, then up to three digits give the count (more digits are dropped; no digits
// means 0). Every element therefore carries its count: "CH4" names the symbol "CH" and "H2O" is two hydrogens
// and no oxygen; water is "H2O1". A later count of the same element in one part replaces the earlier one.
// Unknown symbols contribute nothing.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/element_table.h"

namespace korva {

constexpr size_t kFormulaLength = 20;

// Signed counts of a formula's elements, one per element slot 1..32 (index 0 unused); negative counts occur for
// groups that remove atoms. Slots mean nothing without the element table they were counted against: counts from
// two tables never mix. A plain value that adds, subtracts, scales and compares slot by slot.
struct ElementCounts : std::array<int32_t, kElementSlots + 1> {
    ElementCounts& operator+=(const ElementCounts& other);
    ElementCounts& operator-=(const ElementCounts& other);
    ElementCounts& operator*=(int32_t factor);
    friend ElementCounts operator+(ElementCounts a, const ElementCounts& b) { return a += b; }
    friend ElementCounts operator-(ElementCounts a, const ElementCounts& b) { return a -= b; }
    friend ElementCounts operator*(ElementCounts a, int32_t factor) { return a *= factor; }
    friend ElementCounts operator*(int32_t factor, ElementCounts a) { return a *= factor; }
    friend bool operator==(const ElementCounts& a, const ElementCounts& b) = default;
    // Every count is 0: the formula of nothing (also what a formula of unknown symbols parses to).
    bool none() const;
};

// The common members, counted against `elements`. A table without an "H", "O" or "N" slot leaves that element
// out, as ParseFormula would.
ElementCounts WaterCounts(const ElementTable& elements);      // H2O1: what a peptide bond releases
ElementCounts HydrogenCounts(const ElementTable& elements);   // H1: a hydrogen atom
// H1 as well: a proton's formula is a hydrogen's, but its mass is ElementTable::protonMass (no electron), never
// CountsMasses of these counts.
ElementCounts ProtonCounts(const ElementTable& elements);
ElementCounts AmmoniaCounts(const ElementTable& elements);    // H3N1

// Parses a formula text by the grammar above.
ElementCounts ParseFormula(const ElementTable& elements, std::string_view text);
// Empty when ParseFormula reads `text` exactly as written; otherwise what it would cut, drop or replace without
// a word (text beyond 20 characters, a count of more than three digits, an element without its count, a
// symbol of more than two letters, an element given twice in one part, no known element at all). Symbols no slot
// carries are passed over as the element table decides. Tables live with those rules; a person typing one
// formula wants to hear about them.
std::string FormulaTextProblem(const ElementTable& elements, std::string_view text);
// Integer (monoisotopic rounded half-to-even), average and monoisotopic mass of a formula text.
MassTriple FormulaMasses(const ElementTable& elements, std::string_view text);
// Average [2] and monoisotopic [3] mass of counts; [1] is left 0 (residues and formulas round differently).
MassTriple CountsMasses(const ElementTable& elements, const ElementCounts& counts);
// The mass rounded to the nearest integer, halves to the even neighbour; values no integer holds (huge, infinite,
// NaN from a broken element table) pass through unchanged.
double NominalMass(double mass);
// The mass in thousandths of a dalton, rounded half-to-even and held within the 32-bit range (NaN gives 0).
int32_t MilliMass(double mass);
// "C3H5N1O1S1": every slot with a positive count, in slot order.
std::string FormulaFromCounts(const ElementTable& elements, const ElementCounts& counts);

}  // namespace korva
