#pragma once
// The 12 editable fragment-ion types of the MS/MS table (slots 1..6 cleave towards the N-terminus, 7..12 towards
// the C-terminus), how the settings file keeps them, and the recently used neutral-loss masses kept beside them.
//
// Value of key "1".."12" of section MSMS: "label,shown*16+protons,formula,kind". A missing, empty or unusable
// value (protons outside 0..2, kind outside 0..2, a formula the formula rules would not read as written) gives
// that slot's default, so a damaged file can never put a wrong ion into the table unnoticed.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"

namespace korva {

class IniFile;

constexpr int kIonSlots = 12;
constexpr int kFirstCTerminalSlot = 7;
constexpr size_t kIonLabelLength = 3;
constexpr size_t kIonFormulaLength = 12;
constexpr int kMaxIonProtons = 2;
constexpr int kMaxRecentLosses = 8;
constexpr std::string_view kMsmsSection = "MSMS";
constexpr std::string_view kNeutralLossKey = "NEUTRAL";

enum IonKind : int {
    kBackboneCleavage = 0,
    kChainLossDW = 1,   // d and w: the side chain beyond the beta carbon leaves
    kChainLossV = 2,    // v: the whole side chain leaves
};
// "Backbone cleavage", "d,w type chain loss", "v type chain loss"; "" outside 0..2.
std::string_view IonKindCaption(int kind);

struct IonDefinition {
    std::string label;     // at most 3 characters; empty = unused slot
    std::string formula;   // at most 12 characters, added to the fragment's base mass
    MassTriple deltaMass{};   // of the formula, by MassType
    int protons = 0;       // 0..2 proton masses added
    bool shown = false;
    int kind = kBackboneCleavage;
    bool operator==(const IonDefinition&) const = default;
};

// Slot s is at index s - 1.
using IonTable = std::array<IonDefinition, kIonSlots>;

inline bool IsNTerminalSlot(int slot) { return slot < kFirstCTerminalSlot; }

// The shipped ion types: a, b, c, d (N-terminal), x, y, z, v, w (C-terminal); a, b, x, y, z, v, w shown.
// Every backbone ion lies one electron mass above its value computed with a proton (the hydrogen atom the
// formulas add carries it): c has no proton of its own (c = b + NH3), x and z two like y (x = y + CO - 2H,
// z = y - NH3), v and w two (v = y less the side chain and a hydrogen, an imine; w = z + H less the side chain
// beyond the beta carbon). d keeps one: it is a less the side chain beyond the beta carbon plus a hydrogen.
IonDefinition DefaultIonDefinition(const ElementTable& elements, int slot);
IonTable DefaultIonTable(const ElementTable& elements);

// Sets the formula (cut to 12 characters) and its masses.
void SetIonFormula(IonDefinition& ion, const ElementTable& elements, std::string_view formula);
// Masses of every slot from its formula again (after an element-table change).
void RecomputeIonMasses(IonTable& table, const ElementTable& elements);

// The label followed by its proton marks: nothing, "'" or "\"" for 0, 1, 2 protons ("y\"").
std::string IonLabel(const IonDefinition& ion);

// One settings value, as described above; the slot's default when the value is unusable.
IonDefinition IonDefinitionFromValue(const ElementTable& elements, int slot, std::string_view value);
std::string IonDefinitionValue(const IonDefinition& ion);
// All 12 slots from the section MSMS of a settings document.
IonTable ReadIonTable(const IniFile& settings, const ElementTable& elements);
// Writes keys "1".."12" into the document (other keys of the section are kept).
void WriteIonTable(IniFile& settings, const IonTable& table);

// The recent neutral losses, most recent first: at most 8 positive masses, blanks between them in the file.
std::vector<double> ReadRecentLosses(const IniFile& settings);
void WriteRecentLosses(IniFile& settings, const std::vector<double>& losses);
// Puts |mass| at the front unless a listed value lies within 0.01 Da of it; keeps at most 8.
void RememberLoss(std::vector<double>& losses, double mass);

}  // namespace korva

namespace korva {

// Writes keys "1".."12" into the settings file at `path`, keeping everything else, when that file exists. False
// when it does not or cannot be written (told to the user then).
bool SaveIonTable(const std::string& path, const IonTable& table);
// The same for the recent neutral losses.
bool SaveRecentLosses(const std::string& path, const std::vector<double>& losses);

}  // namespace korva
