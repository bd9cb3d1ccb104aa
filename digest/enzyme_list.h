#pragma once
// The fifteen enzyme definitions the user keeps in the settings (section ENZYMES), and the rows the cleavage
// dialog lists them in.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings.h"

namespace korva {

constexpr int kEnzymeSlots = kEnzymePresets;   // numbered 1..15
constexpr size_t kEnzymeNameTyped = 18;        // what the editor lets a person type into a name
constexpr size_t kEnzymeRowNameWidth = 14;

// One enzyme definition: a name and a specificity, each at most 32 characters, the specificity upper case.
struct CleavageRule {
    std::string name;
    std::string specificity;
    bool operator==(const CleavageRule&) const = default;
};

// Invariant: exactly 15 slots; texts within 32 characters.
class EnzymeList {
public:
    EnzymeList() = default;
    static EnzymeList fromSettings(const Settings& settings);
    void storeIn(Settings& settings) const;

    // Slot 1..15; a number outside gives an empty rule.
    const CleavageRule& slot(int number) const;
    // Stores name and specificity (cut to 32 characters, the specificity upper-cased). False for a number outside 1..15.
    bool setSlot(int number, std::string_view name, std::string_view specificity);
    // The row of the dialog's list: the name padded or cut to 14 characters, then the specificity.
    std::string rowText(int number) const;
    // The slot whose name is `name` (ASCII case ignored, surrounding blanks too), or whose number it is ("3").
    std::optional<int> find(std::string_view nameOrNumber) const;
    // Slot 1..15 holds trypsin (IsTrypsin); false for a number outside.
    bool isTrypsin(int number) const;

    bool operator==(const EnzymeList&) const = default;

private:
    std::array<CleavageRule, kEnzymeSlots> slots_{};
};

// A specificity as the editors keep it: cut to 32 characters, ASCII letters upper case.
std::string NormalizedSpecificity(std::string_view text);

// --- What the program knows of particular cleavages -------------------------------------------------------------

// The cyanogen bromide products: a cut methionine becomes homoserine or its lactone.
enum class CnbrProduct { None, Homoserine, Lactone };

// The chemical cleavages offered beside the fifteen enzymes. Their names are what a digest's enzyme name is set
// to, padded as the old program padded them, and the only thing a finished digest keeps that says which it was.
struct ChemicalCleavage {
    std::string_view name;
    std::string_view specificity;
    CnbrProduct product;
};
constexpr ChemicalCleavage kCnbrHomoserineCleavage{"CNBr homoserine -", "/M", CnbrProduct::Homoserine};
constexpr ChemicalCleavage kCnbrLactoneCleavage{"CNBr lactone    -", "/M", CnbrProduct::Lactone};
constexpr std::string_view kHomoserineEnzymeName = kCnbrHomoserineCleavage.name;
constexpr std::string_view kLactoneEnzymeName = kCnbrLactoneCleavage.name;

// The product a digest's enzyme name stands for: one of the chemical cleavages' names, exactly; None otherwise.
CnbrProduct CnbrProductOf(std::string_view enzymeName);

// Whether an enzyme is trypsin, which the tryptic notes of a report and the missed-cleavage rules below are
// about: its name, blanks around it and case ignored. The user names the enzymes; the rule "/K/R-\P" may be
// written in several ways, the name is what a person recognises.
bool IsTrypsin(const CleavageRule& enzyme);

// How many of a run's missed cleavages trypsin's own habits explain: a K or R it is known to skip (at the run's
// start before anything but P, second-to-last, or inside next to D or E). 0 for a single peptide (runLength 1)
// or a sequence too short to judge.
int ExplainedMissedCleavages(std::string_view runSequence, int runLength);

}  // namespace korva
