#pragma once
// The two isotope tables: "ATOMDIST.TXT", the abundances at nominal mass +0, +1 and +2 of up to 32 elements (what
// the nominal isotope pattern needs), and "ISOTOPES.TXT", every stable isotope of every element with its exact
// mass (what the aggregated pattern and the fine structure need, and the lightest mass of every element).
//
// ATOMDIST.TXT is five lines per element, read to the end of the file:
//   symbol (its first two characters), mass of the lightest isotope, abundance at +0, at +1, at +2
// ISOTOPES.TXT is one line per isotope, "#" starting a comment line:
//   symbol  mass-number  mass  abundance
// with the isotopes of one element on consecutive lines in ascending mass number.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

// Only the first 32 elements of ATOMDIST.TXT are used; the nominal pattern needs no more.
constexpr int kMaxIsotopeTableElements = 32;
// Tin has the most stable isotopes, ten; an element of more is a broken table, and would make the fine structure
// of a few atoms of it explode.
constexpr size_t kMaxIsotopesPerElement = 12;
// An element's abundances may miss 1 by this much (rounding in the file) before the element is refused.
constexpr double kAbundanceSumTolerance = 1e-3;

// One element of ATOMDIST.TXT. Invariant (after ReadIsotopeTable): mass > 0, abundances in 0..1 summing to 1
// within kAbundanceSumTolerance, isotopeCount 3 when abundance[2] > 0, else 2.
struct IsotopeElement {
    std::string symbol;        // at most 2 characters, matched against the element table's symbols
    double mass = 0;           // of the lightest isotope
    int nominalMass = 0;       // mass rounded to the nearest integer
    std::array<double, 3> abundance{};
    int isotopeCount = 2;
};

struct IsotopeTable {
    std::vector<IsotopeElement> elements;   // file order, at most kMaxIsotopeTableElements
    // The element carrying `symbol` exactly, null when none does.
    const IsotopeElement* find(std::string_view symbol) const;
};

// One isotope of ISOTOPES.TXT.
struct Isotope {
    int massNumber = 0;
    double mass = 0;
    double abundance = 0;
};

// Invariant (after ReadStableIsotopes): 1..kMaxIsotopesPerElement isotopes, mass numbers strictly ascending, masses > 0,
// abundances above 0 summing to 1 (scaled to it when the file missed it within kAbundanceSumTolerance).
struct ElementIsotopes {
    std::string symbol;
    std::vector<Isotope> isotopes;
};

struct StableIsotopeTable {
    std::vector<ElementIsotopes> elements;
    const ElementIsotopes* find(std::string_view symbol) const;
};

// What a table file gave: the table, and one line per element that was refused or part of the file that was
// passed over (an element given twice keeps its first entry).
template <class Table>
struct TableRead {
    Table table;
    std::vector<std::string> problems;
};

TableRead<IsotopeTable> ReadIsotopeTable(std::string_view text);
TableRead<StableIsotopeTable> ReadStableIsotopes(std::string_view text);

constexpr std::string_view kIsotopeTableFile = "ATOMDIST.TXT";
constexpr std::string_view kStableIsotopesFile = "ISOTOPES.TXT";

// The file of `name` in `folder` (looked up without regard to case), read; empty when the file does not exist or
// cannot be read.
std::optional<TableRead<IsotopeTable>> LoadIsotopeTable(const std::string& folder);
std::optional<TableRead<StableIsotopeTable>> LoadStableIsotopes(const std::string& folder);

}  // namespace korva
