#include <iterator>
#include <string>

#include "core/element_table.h"
#include "platform/number_format.h"
#include "platform/text_util.h"

namespace korva {

namespace {

struct ElementDefault {
    const char* symbol;
    const char* name;
    double average;
    double mono;
};

// The slot order is the one users know from the element editor; formulas are written in this order too
// (FormulaFromCounts), so C, H, N, O must lead. Average masses are the IUPAC standard atomic weights; H, Li, C,
// N, O, S, Cl and Br carry intervals since 2009/2011, and for them the last single values are kept, as
// mass-spectrometry software did (Se is no such element: its weight was revised to 78.971). Monoisotopic masses
// are those of each element's most abundant isotope.
constexpr ElementDefault kDefaultElements[] = {
    {"C", "Carbon", 12.0107, 12.0000000},
    {"H", "Hydrogen", 1.00794, 1.0078250319},
    {"N", "Nitrogen", 14.0067, 14.0030740052},
    {"O", "Oxygen", 15.9994, 15.9949146221},
    {"P", "Phosphorus", 30.973762, 30.97376151},
    {"S", "Sulfur", 32.065, 31.97207069},
    {"Br", "Bromine", 79.904, 78.9183376},
    {"Cl", "Chlorine", 35.453, 34.96885268},
    {"F", "Fluorine", 18.9984032, 18.99840316},
    {"I", "Iodine", 126.90447, 126.9044719},
    {"K", "Potassium", 39.0983, 38.96370649},
    {"Li", "Lithium", 6.941, 7.01600344},
    {"Na", "Sodium", 22.98976928, 22.98976928},
    {"Se", "Selenium", 78.971, 79.9165218},
    {"Zn", "Zinc", 65.38, 63.92914201},
    {"Fe", "Iron", 55.845, 55.93493633},
};
static_assert(std::size(kDefaultElements) <= kElementSlots);

void clearSlot(ElementTable& elements, int slot) {
    elements.symbol[slot].clear();
    elements.name[slot].clear();
    elements.averageMass[slot] = 0;
    elements.monoMass[slot] = 0;
}

double massOrZero(std::string_view text) { return parseDouble(text).value_or(0.0); }

}  // namespace

int ElementTable::slotOf(std::string_view wanted) const {
    if (wanted.empty()) return 0;
    for (int slot = kElementSlots; slot >= 1; --slot)
        if (symbol[slot] == wanted) return slot;
    return 0;
}

void ElementTable::rebuildSymbolLine() {
    symbolLine.clear();
    symbolLine.reserve(kElementSlots * kElementSymbolLength);
    for (int slot = 1; slot <= kElementSlots; ++slot) {
        std::string padded = symbol[slot].substr(0, kElementSymbolLength);
        padded.resize(kElementSymbolLength, ' ');
        symbolLine += padded;
    }
}

ElementTable defaultElementTable() {
    ElementTable elements;
    int slot = 1;
    for (const ElementDefault& e : kDefaultElements) {
        elements.symbol[slot] = e.symbol;
        elements.name[slot] = e.name;
        elements.averageMass[slot] = e.average;
        elements.monoMass[slot] = e.mono;
        ++slot;
    }
    elements.protonMass = kDefaultProtonMass;
    elements.rebuildSymbolLine();
    return elements;
}

void ParseElementValue(ElementTable& elements, int slot, std::string_view value) {
    if (slot < 1 || slot > kElementSlots) return;
    clearSlot(elements, slot);
    // A line pasted by hand may still carry its key ("AM1=C,Carbon,..."); the value starts after it.
    size_t equals = value.find('=');
    if (equals != std::string_view::npos && equals + 1 < value.size()) value.remove_prefix(equals + 1);
    if (value.size() <= 10) return;

    auto nextField = [&value]() {
        size_t comma = value.find(',');
        std::string_view field = value.substr(0, comma);
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
        return field;
    };
    // A blank can never be part of a symbol a formula names, so a padded symbol is taken without it.
    elements.symbol[slot] = std::string(trimBlanks(nextField()).substr(0, kElementSymbolLength));
    elements.name[slot] = std::string(nextField().substr(0, kElementNameLength));
    elements.averageMass[slot] = massOrZero(nextField());
    elements.monoMass[slot] = massOrZero(value);
}

std::string ElementValueText(const ElementTable& elements, int slot) {
    if (slot < 1 || slot > kElementSlots) return {};
    return elements.symbol[slot] + "," + elements.name[slot] + "," + formatFixed(elements.averageMass[slot], 5, 9) +
           "," + formatFixed(elements.monoMass[slot], 7, 11);
}

}  // namespace korva
