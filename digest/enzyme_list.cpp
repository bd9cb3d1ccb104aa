/*
 * Keeps the enzyme list's numbered slots and reads or writes them in the settings, finds a slot by
 * name or number, and holds small helpers for cleavage names: upper-casing specificities,
 * recognising the cyanogen bromide cleavages and trypsin. ExplainedMissedCleavages counts, in a
 * peptide's letters, the trypsin sites that are often left uncut.
 */
#include "digest/enzyme_list.h"

#include <algorithm>

#include "platform/text_case.h"
#include "platform/text_util.h"

namespace korva {

namespace {

// Keeps at most kEnzymeTextLength characters; shorter text comes back whole.
std::string cut(std::string_view text) { return std::string(text.substr(0, std::min(text.size(), kEnzymeTextLength))); }

// Strips only blanks at either end; tabs stay.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

std::string NormalizedSpecificity(std::string_view text) {
    std::string result = cut(text);
    for (char& c : result) c = asciiUpper(c);
    return result;
}

EnzymeList EnzymeList::fromSettings(const Settings& settings) {
    EnzymeList list;
    for (int k = 0; k < kEnzymeSlots; ++k) {
        // Specificities from the settings are cut but not upper-cased, unlike those stored through
        // setSlot.
        list.slots_[k].name = cut(settings.enzymes[k].name);
        list.slots_[k].specificity = cut(settings.enzymes[k].condition);
    }
    return list;
}

void EnzymeList::storeIn(Settings& settings) const {
    for (int k = 0; k < kEnzymeSlots; ++k) {
        settings.enzymes[k].name = slots_[k].name;
        settings.enzymes[k].condition = slots_[k].specificity;
    }
}

const CleavageRule& EnzymeList::slot(int number) const {
    static const CleavageRule none;
    // Out-of-range numbers get a shared empty rule instead of an error.
    if (number < 1 || number > kEnzymeSlots) return none;
    return slots_[number - 1];
}

bool EnzymeList::setSlot(int number, std::string_view name, std::string_view specificity) {
    if (number < 1 || number > kEnzymeSlots) return false;
    slots_[number - 1] = {cut(name), NormalizedSpecificity(specificity)};
    return true;
}

std::string EnzymeList::rowText(int number) const {
    const CleavageRule& rule = slot(number);
    std::string row = rule.name.substr(0, std::min(rule.name.size(), kEnzymeRowNameWidth));
    // The name is cut or padded with blanks to kEnzymeRowNameWidth so the specificities line up in
    // a column.
    row.resize(kEnzymeRowNameWidth, ' ');
    return row + rule.specificity;
}

std::optional<int> EnzymeList::find(std::string_view nameOrNumber) const {
    const std::string_view wanted = trimmed(nameOrNumber);
    if (wanted.empty()) return std::nullopt;
    for (int k = 0; k < kEnzymeSlots; ++k)
        if (!slots_[k].name.empty() && equalsNoCase(trimmed(slots_[k].name), wanted)) return k + 1;
    // A name match wins over a number: " 7 " and "07" give slot 7 unless a slot is named so; "123"
    // gives nothing.
    if (std::all_of(wanted.begin(), wanted.end(), [](char c) { return c >= '0' && c <= '9'; }) && wanted.size() <= 2) {
        int number = 0;
        for (char c : wanted) number = number * 10 + (c - '0');
        if (number >= 1 && number <= kEnzymeSlots) return number;
    }
    return std::nullopt;
}

CnbrProduct CnbrProductOf(std::string_view enzymeName) {
    for (const ChemicalCleavage& cleavage : {kCnbrHomoserineCleavage, kCnbrLactoneCleavage})
        if (enzymeName == cleavage.name) return cleavage.product;
    return CnbrProduct::None;
}

bool EnzymeList::isTrypsin(int number) const { return number >= 1 && number <= kEnzymeSlots && IsTrypsin(slot(number)); }

bool IsTrypsin(const CleavageRule& enzyme) { return equalsNoCase(trimBlanks(enzyme.name), "Trypsin"); }

namespace {
bool isKR(char c) { return c == 'K' || c == 'R'; }
bool isDE(char c) { return c == 'D' || c == 'E'; }
}  // namespace

int ExplainedMissedCleavages(std::string_view s, int runLength) {
    // A run of one fragment or fewer than two letters has no missed cleavage to explain.
    if (runLength <= 1 || s.size() < 2) return 0;
    const size_t len = s.size();
    int explained = 0;
    const bool startSkipped = isKR(s[0]) && s[1] != 'P';
    if (startSkipped) explained = 1;
    // Sets the count rather than adding to it. Example "KAEKR": the leading K (not before P) gives
    // 1, the K before the last letter makes it 2.
    if (len > 3 && isKR(s[len - 2])) explained = startSkipped ? 2 : 1;
    // Inner sites: trypsin is slow to cut a K or R with an acidic neighbour.
    for (size_t k = 1; k + 2 < len; ++k) {
        if (isKR(s[k]) && s[k + 1] != 'P' && (isDE(s[k + 1]) || isDE(s[k - 1]))) ++explained;
    }
    return explained;
}

}  // namespace korva
