#pragma once
// What the dialog "Enable/disable peptide masses" does with a peak list: the two lists of enabled and disabled
// masses, the moves between them, the pre-screens against a background peptide list and an adduct (modification)
// file, and what OK hands back.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "core/tolerance.h"
#include "seqio/peak_list.h"

namespace korva {

// A tolerance never narrower than this many daltons, however small the mass.
constexpr double kScreenMinTolerance = 0.5;
// The screens' tolerance: `percent` of the mass compared, never below kScreenMinTolerance.
Tolerance ScreeningTolerance(double percent);
constexpr double kMaxBackgroundMass = 500000;
// Adducts and losses beyond this many daltons are no adducts.
constexpr double kMaxAdductMass = 1000;
constexpr std::string_view kNoScreenFile = "None";
constexpr std::string_view kDefaultBackgroundFile = "BACKGRND.PEP";
constexpr std::string_view kDefaultAdductFile = "ADDUCTS.MOD";
constexpr std::string_view kNoScreenFileMessage = "No file selected or file not found";
constexpr std::string_view kDualListCaption = "Enable/disable peptide masses";

// "None" followed by the files of the folder matching the pattern ("*.PEP", "*.MOD"), found without regard to case.
std::vector<std::string> ScreenFileChoices(const std::string& folder, std::string_view pattern);
// The index of `preferred` among the choices (compared without regard to case), 0 ("None") when it is not there.
int PreselectedScreenFile(const std::vector<std::string>& choices, std::string_view preferred);

class PeakEnableModel {
public:
    // Every entry with a mass above 0 goes to the enabled or the disabled list by its on flag.
    explicit PeakEnableModel(const PeakList& list);

    // The lines of the two lists, in entry order: the entry number right-aligned in 2, two blanks, the mass "%10.4f".
    const std::vector<std::string>& enabledLines() const { return enabled_; }
    const std::vector<std::string>& disabledLines() const { return disabled_; }
    static std::string LineText(int entry, double mass);
    // The entry number (1..300) a line starts with; 0 when it starts with none.
    static int EntryOfLine(std::string_view line);

    // ">" and "<": moves the lines at these rows of the source list to the other list. Returns the row to select in
    // the source list afterwards (where the first moved line was, or its last row), -1 when it is empty.
    int disable(const std::vector<int>& rows);
    int enable(const std::vector<int>& rows);
    // ">>" and "<<".
    void disableAll();
    void enableAll();

    // Disables every entry within the tolerance (percent of its mass, at least 0.5 Da) of a mass of a background
    // peptide list or TOF catalogue. False after the message when the file is missing or of another type.
    bool screenBackground(const std::string& path, double tolerancePercent);
    // Disables the adduct peak (a > 0) or the loss peak (a < 0) of every pair of entries whose mass difference
    // matches a modification of the file, never the parent; the first modification of a file screens only when
    // its mass is positive. False after the message when the file is missing or no modification file.
    bool screenAdducts(const std::string& path, double tolerancePercent, PeakMassType massType,
                       const ElementTable& elements);

    // OK: each line's entry gets the flag of its list; with deleteDisabled the disabled entries are cleared and
    // the list is compacted, so that no caller stops at a hole.
    void apply(PeakList& list, bool deleteDisabled) const;
    // Why an entry (1-based) was disabled by a pre-screen; empty otherwise.
    const std::string& reason(int entry) const { return reasons_[static_cast<size_t>(entry - 1)]; }

private:
    void rebuild();
    int move(std::vector<std::string>& from, const std::vector<int>& rows, bool enable);

    PeakList list_;
    std::array<bool, kMaxPeaks> on_{};
    std::array<std::string, kMaxPeaks> reasons_;
    std::vector<std::string> enabled_;
    std::vector<std::string> disabled_;
};

}  // namespace korva
