// Ion types, their settings values and the recent neutral losses.
#include "ms/ion_definitions.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"

namespace korva {

namespace {

struct DefaultIon {
    const char* label;
    const char* formula;
    int protons;
    bool shown;
    int kind;
};

// Slots 1..12. The proton counts of c, x, z, v and w differ from the first tables this program shipped: those put
// c two protons too high, x and z two and v and w one too low against the ions' definitions.
constexpr std::array<DefaultIon, kIonSlots> kDefaults = {{
    {"a", "-C1O2H1", 0, true, kBackboneCleavage},
    {"b", "-O1H1", 0, true, kBackboneCleavage},
    {"c", "-O1+N1H2", 0, false, kBackboneCleavage},
    {"d", "-O1+C2N1H3", 1, false, kChainLossDW},
    {"", "", 0, false, kBackboneCleavage},
    {"", "", 0, false, kBackboneCleavage},
    {"x", "-H1+C1O1", 2, true, kBackboneCleavage},
    {"y", "H1", 2, true, kBackboneCleavage},
    {"z", "-N1H2", 2, true, kBackboneCleavage},
    {"v", "C2N1H2O1", 2, true, kChainLossV},
    {"w", "C3O1H3", 2, true, kChainLossDW},
    {"", "", 0, false, kBackboneCleavage},
}};

// A formula is usable when it is empty (an unused slot, or no change of the base) or read exactly as written.
bool usableFormula(const ElementTable& elements, std::string_view formula) {
    if (formula.size() > kIonFormulaLength) return false;
    bool blank = true;
    for (char c : formula)
        if (static_cast<unsigned char>(c) > 32) blank = false;
    return blank || FormulaTextProblem(elements, formula).empty();
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

std::string_view IonKindCaption(int kind) {
    switch (kind) {
        case kBackboneCleavage: return "Backbone cleavage";
        case kChainLossDW: return "d,w type chain loss";
        case kChainLossV: return "v type chain loss";
        default: return "";
    }
}

void SetIonFormula(IonDefinition& ion, const ElementTable& elements, std::string_view formula) {
    ion.formula = std::string(formula.substr(0, kIonFormulaLength));
    ion.deltaMass = FormulaMasses(elements, ion.formula);
}

void RecomputeIonMasses(IonTable& table, const ElementTable& elements) {
    for (IonDefinition& ion : table) ion.deltaMass = FormulaMasses(elements, ion.formula);
}

IonDefinition DefaultIonDefinition(const ElementTable& elements, int slot) {
    IonDefinition ion;
    if (slot < 1 || slot > kIonSlots) return ion;
    const DefaultIon& d = kDefaults[static_cast<size_t>(slot - 1)];
    ion.label = d.label;
    ion.protons = d.protons;
    ion.shown = d.shown;
    ion.kind = d.kind;
    SetIonFormula(ion, elements, d.formula);
    return ion;
}

IonTable DefaultIonTable(const ElementTable& elements) {
    IonTable table;
    for (int slot = 1; slot <= kIonSlots; ++slot) table[static_cast<size_t>(slot - 1)] = DefaultIonDefinition(elements, slot);
    return table;
}

std::string IonLabel(const IonDefinition& ion) {
    std::string label = ion.label;
    if (ion.protons == 1) label += '\'';
    if (ion.protons == 2) label += '"';
    return label;
}

IonDefinition IonDefinitionFromValue(const ElementTable& elements, int slot, std::string_view value) {
    std::array<std::string_view, 4> field;
    size_t count = 0;
    for (size_t start = 0;;) {
        const size_t comma = value.find(',', start);
        if (count == field.size()) return DefaultIonDefinition(elements, slot);   // a fifth field
        field[count++] = value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (count != field.size()) return DefaultIonDefinition(elements, slot);
    const std::optional<long long> flags = parseInteger(field[1]);
    const std::optional<long long> kind = parseInteger(field[3]);
    const std::string_view formula = trimmed(field[2]);
    if (!flags || *flags < 0 || *flags % 16 > kMaxIonProtons || *flags / 16 > 1 || !kind || *kind < 0 ||
        *kind > kChainLossV || !usableFormula(elements, formula))
        return DefaultIonDefinition(elements, slot);
    IonDefinition ion;
    ion.label = std::string(trimmed(field[0]).substr(0, kIonLabelLength));
    ion.protons = static_cast<int>(*flags % 16);
    ion.shown = *flags / 16 == 1;
    ion.kind = static_cast<int>(*kind);
    SetIonFormula(ion, elements, formula);
    return ion;
}

std::string IonDefinitionValue(const IonDefinition& ion) {
    return ion.label + ',' + std::to_string((ion.shown ? 16 : 0) + ion.protons) + ',' + ion.formula + ',' +
           std::to_string(ion.kind);
}

IonTable ReadIonTable(const IniFile& settings, const ElementTable& elements) {
    IonTable table;
    for (int slot = 1; slot <= kIonSlots; ++slot) {
        const std::string value = settings.readString(kMsmsSection, std::to_string(slot), "");
        table[static_cast<size_t>(slot - 1)] = value.empty() ? DefaultIonDefinition(elements, slot)
                                                             : IonDefinitionFromValue(elements, slot, value);
    }
    return table;
}

void WriteIonTable(IniFile& settings, const IonTable& table) {
    for (int slot = 1; slot <= kIonSlots; ++slot)
        settings.writeString(kMsmsSection, std::to_string(slot), IonDefinitionValue(table[static_cast<size_t>(slot - 1)]));
}

std::vector<double> ReadRecentLosses(const IniFile& settings) {
    const std::string text = settings.readString(kMsmsSection, kNeutralLossKey, "");
    std::vector<double> losses;
    size_t start = 0;
    while (start < text.size() && losses.size() < static_cast<size_t>(kMaxRecentLosses)) {
        const size_t blank = text.find(' ', start);
        const std::string_view word =
            std::string_view(text).substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        if (const std::optional<double> mass = parseDouble(word); mass && std::isfinite(*mass) && *mass != 0)
            losses.push_back(std::fabs(*mass));
        if (blank == std::string::npos) break;
        start = blank + 1;
    }
    return losses;
}

void WriteRecentLosses(IniFile& settings, const std::vector<double>& losses) {
    std::string text;
    for (size_t k = 0; k < losses.size() && k < static_cast<size_t>(kMaxRecentLosses); ++k)
        text += (k ? " " : "") + formatFixed(losses[k], 4);
    settings.writeString(kMsmsSection, kNeutralLossKey, text);
}

void RememberLoss(std::vector<double>& losses, double mass) {
    mass = std::fabs(mass);
    for (double listed : losses)
        if (std::fabs(listed - mass) < 0.01) return;
    losses.insert(losses.begin(), mass);
    if (losses.size() > static_cast<size_t>(kMaxRecentLosses)) losses.resize(kMaxRecentLosses);
}

}  // namespace korva

namespace korva {

namespace {

template <typename Write>
bool updateSettingsFile(const std::string& path, Write write) {
    IniFile file;
    if (!file.load(path)) return false;
    write(file);
    const WriteResult result = file.save(path);
    if (!result.ok) showError(result.error);
    return result.ok;
}

}  // namespace

bool SaveIonTable(const std::string& path, const IonTable& table) {
    return updateSettingsFile(path, [&table](IniFile& file) { WriteIonTable(file, table); });
}

bool SaveRecentLosses(const std::string& path, const std::vector<double>& losses) {
    return updateSettingsFile(path, [&losses](IniFile& file) { WriteRecentLosses(file, losses); });
}

}  // namespace korva
