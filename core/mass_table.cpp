#include "core/mass_table.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/number_format.h"

namespace korva {

namespace {

struct BuiltInResidue {
    char code;
    const char* code3;
    const char* name;
    const char* formula;
};

// Entries 25..30 carry single code page 1252 bytes (AE, O slash, A ring, currency sign, U circumflex, sharp s)
// so that users have spare one-letter codes no sequence format uses.
const BuiltInResidue kBuiltInResidues[kMassEntries] = {
    {'-', "H2O", "Base mass", "H2O1"},
    {'X', "Xxx", "Unknown", "C6H8N1O1"},
    {'A', "Ala", "Alanine", "C3H5N1O1"},
    // The half-cystine of a disulfide: the Cys button adds the hydrogen of the reduced form.
    {'C', "Cys", "Cysteine", "C3H4N1O1S1"},
    {'D', "Asp", "Asp. acid", "C4H5N1O3"},
    {'E', "Glu", "Glu. acid", "C5H7N1O3"},
    {'F', "Phe", "Phenylala.", "C9H9N1O1"},
    {'G', "Gly", "Glycine", "C2H3N1O1"},
    {'H', "His", "Histidine", "C6H7N3O1"},
    {'I', "Ile", "Isoleu.", "C6H11N1O1"},
    {'K', "Lys", "Lysine", "C6H12N2O1"},
    {'L', "Leu", "Leucine", "C6H11N1O1"},
    {'M', "Met", "Methionine", "C5H9N1O1S1"},
    {'N', "Asn", "Asparagine", "C4H6N2O2"},
    {'P', "Pro", "Proline", "C5H7N1O1"},
    {'Q', "Gln", "Glutamine", "C5H8N2O2"},
    {'R', "Arg", "Arginine", "C6H12N4O1"},
    {'S', "Ser", "Serine", "C3H5N1O2"},
    {'T', "Thr", "Threonine", "C4H7N1O2"},
    {'V', "Val", "Valine", "C5H9N1O1"},
    {'W', "Trp", "Tryptopha.", "C11H10N2O1"},
    {'Y', "Tyr", "Tyrosine", "C9H9N1O2"},
    {'B', "Bbb", "Unknown", ""},
    {'U', "Uuu", "Unknown", ""},
    {'Z', "Zzz", "Unknown", ""},
    {'\xC6', "\xC6\xE6\xE6", "Unknown", ""},
    {'\xD8', "\xD8\xF8\xF8", "Unknown", ""},
    {'\xC5', "\xC5\xE5\xE5", "Unknown", ""},
    {'\xA4', "\xA4\xA4\xA4", "Unknown", ""},
    {'\xDB', "\xDB\xFC\xFC", "Unknown", ""},
    {'\xDF', "\xDF\xDF\xDF", "Unknown", ""},
    {'1', "111", "Unknown", ""},
    {'2', "222", "Unknown", ""},
    {'-', "---", "Split", "H2O1"},
};

constexpr char kWaterFormula[] = "H2O1";
constexpr int kOxidisedCysMass = 102;
constexpr int kReducedCysMass = 103;
constexpr int kMaxElementCount = 1'000'000;   // far beyond any residue; keeps repeated edits from overflowing

// Average, monoisotopic, nominal and milli masses from the entry's counts, as after a load.
void computeEntryMasses(const ElementTable& elements, MassEntry& entry) {
    entry.mass = CountsMasses(elements, entry.counts);
    // Residues take their nominal mass from the average mass (formulas and terminal groups from the mono mass).
    entry.mass[kIntegerMass] = NominalMass(entry.mass[kAverageMass]);
    entry.milliMass = {};
    entry.milliMass[kAverageMass] = MilliMass(entry.mass[kAverageMass]);
    entry.milliMass[kMonoMass] = MilliMass(entry.mass[kMonoMass]);
}

void rebuildLookup(MassTable& table) {
    table.lookup.fill(0);
    for (int e = 0; e < kMassEntries; ++e) {
        auto code = static_cast<uint8_t>(table.entries[e].code);
        if (code >= 33) table.lookup[code] = static_cast<uint8_t>(e);   // the later entry wins
    }
    table.codeLine.clear();
    table.code3Line.clear();
    for (int e = 0; e < kChainSeparatorEntry; ++e) {
        const MassEntry& entry = table.entries[e];
        // An empty entry keeps its column as a blank, so positions in the line stay entry numbers.
        table.codeLine += static_cast<uint8_t>(entry.code) >= 33 ? entry.code : ' ';
        std::string code3 = entry.code3.substr(0, kResidueCode3Length);
        code3.resize(kResidueCode3Length, ' ');
        table.code3Line += code3;
    }
}

int roundedCysMass(const MassTable& table) {
    double mass = NominalMass(table.entryFor('C').mass[kAverageMass]);
    return mass >= INT_MIN && mass <= INT_MAX ? static_cast<int>(mass) : INT_MIN;
}

}  // namespace

bool MassTable::isResidueCode(char code) const {
    return static_cast<uint8_t>(code) >= 33 && codeLine.find(code) != std::string::npos;
}

bool MassTable::hasFormula(char code) const {
    const uint8_t entry = lookup[static_cast<uint8_t>(code)];
    if (entry == 0) return false;
    const ElementCounts& counts = entries[entry].counts;
    return std::any_of(counts.begin() + 1, counts.end(), [](int32_t count) { return count != 0; });
}

std::string MassTable::codesWithoutFormula(std::string_view residues) const {
    std::array<bool, 256> seen{};
    std::string missing;
    for (char c : residues) {
        const auto code = static_cast<uint8_t>(c);
        if (seen[code]) continue;
        seen[code] = true;
        if (hasFormula(c)) continue;
        missing += missing.empty() ? "" : ", ";
        missing += c;
    }
    return missing;
}

std::string ImpossibleMassText(const MassTable& table) {
    auto formatGeneral = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return std::string(text);
    };
    auto possible = [](double mass, double highest) { return std::isfinite(mass) && mass >= 0 && mass <= highest; };
    const ElementTable& elements = table.elements;
    for (int slot = 1; slot <= kElementSlots; ++slot) {
        if (elements.symbol[slot].empty()) continue;
        if (!possible(elements.averageMass[slot], kMaxElementMass))
            return "element " + elements.symbol[slot] + ": average mass " + formatGeneral(elements.averageMass[slot]);
        if (!possible(elements.monoMass[slot], kMaxElementMass))
            return "element " + elements.symbol[slot] + ": monoisotopic mass " + formatGeneral(elements.monoMass[slot]);
    }
    for (const MassEntry& entry : table.entries) {
        if (entry.code == 0) continue;
        for (int type = kAverageMass; type <= kMonoMass; ++type)
            if (!std::isfinite(entry.mass[type]) || std::fabs(entry.mass[type]) > kMaxResidueMass)
                return std::string("residue ") + entry.code + ": mass " + formatGeneral(entry.mass[type]);
    }
    return {};
}

MassTable& globalMassTable() {
    static MassTable table = defaultMassTable();
    return table;
}

MassTable defaultMassTable() {
    MassTable table;
    table.elements = defaultElementTable();
    SetBuiltInResidues(table);
    RecomputeMassTable(table);
    ResetTerminalGroups(table);
    return table;
}

void SetBuiltInResidues(MassTable& table) {
    for (int e = 0; e < kMassEntries; ++e) {
        const BuiltInResidue& r = kBuiltInResidues[e];
        table.entries[e] = MassEntry{};
        table.entries[e].code = r.code;
        table.entries[e].code3 = r.code3;
        table.entries[e].name = r.name;
        table.entries[e].formula = r.formula;
    }
}

void RecomputeMassTable(MassTable& table) {
    MassEntry& separator = table.entries[kChainSeparatorEntry];
    separator.code = '-';
    separator.code3 = "---";
    separator.formula = kWaterFormula;
    for (MassEntry& entry : table.entries) {
        entry.counts = entry.formula.size() > 1 ? ParseFormula(table.elements, entry.formula) : ElementCounts{};
        computeEntryMasses(table.elements, entry);
    }
    rebuildLookup(table);
}

double StringMass(const MassTable& table, MassType type, std::string_view text, double start) {
    double mass = start;
    for (char c : text) mass += ResidueMass(table, type, c);
    return mass;
}

bool AdjustElementCount(MassTable& table, char code, std::string_view symbol, int delta) {
    if (static_cast<uint8_t>(code) < 33) return false;
    int e = table.lookup[static_cast<uint8_t>(code)];
    if (e < 1 || e >= kMassEntries) return false;
    int slot = table.elements.slotOf(symbol);
    if (slot == 0) return false;
    MassEntry& entry = table.entries[e];
    long long count = static_cast<long long>(entry.counts[slot]) + delta;
    if (count > kMaxElementCount || count < -kMaxElementCount) return false;
    entry.counts[slot] = static_cast<int32_t>(count);
    entry.formula = FormulaFromCounts(table.elements, entry.counts).substr(0, kFormulaLength);
    computeEntryMasses(table.elements, entry);
    return true;
}

int CysState(const MassTable& table) {
    switch (roundedCysMass(table)) {
        case kOxidisedCysMass: return 0;
        case kReducedCysMass: return 1;
        default: return 2;
    }
}

std::string CysStatusText(const MassTable& table) {
    std::string text;
    switch (CysState(table)) {
        case 0: text = "Cys is oxidized (SS)"; break;
        case 1: text = "Cys is reduced (SH)"; break;
        default: text = "Cys is modified"; break;
    }
    double mass = NominalMass(table.entryFor('C').mass[kAverageMass]);
    return text + " - " + formatFixed(mass, 0) + " Da.";
}

}  // namespace korva
