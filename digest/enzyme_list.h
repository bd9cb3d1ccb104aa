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

    bool operator==(const EnzymeList&) const = default;

private:
    std::array<CleavageRule, kEnzymeSlots> slots_{};
};

// A specificity as the editors keep it: cut to 32 characters, ASCII letters upper case.
std::string NormalizedSpecificity(std::string_view text);

}  // namespace korva
