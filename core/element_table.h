#pragma once
// The element table every mass is computed from (read from the settings file, edited in the element editor): 32
// slots of symbol, name and two masses, plus the proton mass. Also the mass kinds every mass triple is indexed by.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korva {

// Every mass triple is indexed by MassType: [1] integer, [2] average, [3] monoisotopic; [0] is unused.
enum MassType : int { kIntegerMass = 1, kAverageMass = 2, kMonoMass = 3 };
using MassTriple = std::array<double, 4>;

constexpr int kElementSlots = 32;     // element slots 1..32
constexpr size_t kElementSymbolLength = 2;
constexpr size_t kElementNameLength = 12;
constexpr double kDefaultProtonMass = 1.00727647;

// Invariant: slot s is free when symbol[s] is empty; index 0 is unused.
struct ElementTable {
    std::array<std::string, kElementSlots + 1> symbol;   // at most 2 characters, case-sensitive
    std::array<std::string, kElementSlots + 1> name;     // at most 12 characters
    std::array<double, kElementSlots + 1> averageMass{};
    std::array<double, kElementSlots + 1> monoMass{};
    std::string symbolLine;   // 64 characters: each symbol padded to 2, in slot order
    double protonMass = kDefaultProtonMass;

    // The slot carrying `symbol` exactly (the highest when several do), 0 when none.
    int slotOf(std::string_view symbol) const;
    void rebuildSymbolLine();
};

// The shipped element table (H, C, N, O, S, P and the other elements of the default set, standard atomic
// weights and monoisotopic masses) and proton mass: the fallback when no settings file can be read.
ElementTable defaultElementTable();
// Fills slot 1..32 from a settings value "symbol,name,average,mono" (an "AM<slot>" key of "ATOM MASS"): text up
// to a first "=" is dropped, a value of 10 characters or fewer empties the slot, a mass that is no number is 0.
// Does not rebuild symbolLine. A slot outside 1..32 is ignored.
void ParseElementValue(ElementTable& elements, int slot, std::string_view value);
// The settings value of slot 1..32: "C,Carbon, 12.01070, 12.0000000" (5 decimals in 9, 7 decimals in 11).
std::string ElementValueText(const ElementTable& elements, int slot);

}  // namespace korva
