#pragma once
// Precursor in-/exclusion lists from the peptides of a digest: full and partial forms of modified peptides, one
// variable modification, charge states 1..4, sorted and thinned to a minimum difference, written as lines a
// mass spectrometer's method editor takes. Also the four-page wizard that asks for all this, as a model.
//
//   peptides -> entries (all / modified only) -> + bare and partial forms -> + variable form
//            -> charge-1 entries copied to z = 2, 3, 4 (never copies of copies) -> + proton on z = 1
//            -> sorted by the mass written (stable) -> thinned -> lines
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/element_table.h"
#include "digest/peptide_list.h"
#include "platform/message.h"

namespace korva {

struct SequenceRecord;

constexpr std::string_view kExclusionCaption = "Create exclusion list";
constexpr std::string_view kModifiedOnlyRefusedMessage = "Cannot select \"Modified peptides only\"\rNo modifications present!";
constexpr std::string_view kNoChargeMessage = "No charge state selected!";
constexpr std::string_view kNoFileNameMessage = "No filename entered!";
constexpr std::string_view kExclusionCopiedMessage = "Exclusion list copied to clipboard";
constexpr std::string_view kExclusionHint1 =
    "If the list is not correct, use the 'Previous' button to step backwards and enter correct parameters.";
constexpr std::string_view kExclusionHint2 =
    "Review mass list at left. If satisfied, press the 'Finish' button and enter a filename in the 'Save' dialog.";
constexpr int kExclusionPages = 4;
constexpr int kMaxExclusionCharge = 4;
// Partial forms are made from this many of a peptide's modifications at most (30 subsets).
constexpr int kMaxPartialModifications = 5;
constexpr double kDefaultMinDifference = 0.01;
constexpr double kSmallestMinDifference = 0.001;
constexpr double kDefaultRetentionWindow = 2.0;   // minutes either side, of the fifth format

enum class VariableModification { None, Oxidation, PyroGlu };

// The line layouts; the fifth adds a retention window to each precursor.
enum class ExclusionFormat : int {
    Mass = 1,               // "%7.2f"
    MassCharge = 2,         // "%7.2f,%d"
    MassLong = 3,           // "%11.6f,-1.000000,-1.000000,%d,0.000000,-1.000000,-1.000000,8"
    MassMinusOneCharge = 4, // "%11.6f,-1.000000,%d"
    MassChargeWindow = 5,   // "%11.6f,%d,%.2f,%.2f": retention - window, retention + window (empty without one)
};
constexpr int kExclusionFormats = 5;
// The format choice's captions ("mass", "mass,charge"...), 1-based.
std::string_view ExclusionFormatCaption(ExclusionFormat format);

// How an entry came to be, for listings: its base form and whether the variable modification was added.
enum class ExclusionForm : uint8_t { Full, Bare, Partial };

// A peptide as the list takes it: its record, residues and the masses of the modifications inside it, in
// residue order.
struct ExclusionPeptide {
    PeptideRecord peptide;
    std::string residues;
    std::vector<MassTriple> modifications;
    int32_t source = 0;   // the caller's tag (the protein of a multi-protein run)
};

struct ExclusionEntry {
    const ExclusionPeptide* peptide = nullptr;   // into the computation's input
    MassTriple mass{};    // neutral until the charge step, then m/z
    int16_t charge = 1;
    ExclusionForm form = ExclusionForm::Full;
    uint8_t subset = 0;   // of a partial form: bit k = modification k + 1 kept
    bool variable = false;
};

struct ExclusionOptions {
    bool partial = false;        // "Calculate also as partial modifications"
    bool modifiedOnly = false;   // "Modified peptides only"
    VariableModification variable = VariableModification::None;
    std::array<bool, kMaxExclusionCharge + 1> charges{false, true, false, false, false};   // [z], z = 1..4
    MassType massType = kMonoMass;
    double minDifference = kDefaultMinDifference;
    ExclusionFormat format = ExclusionFormat::Mass;
    double retentionWindow = kDefaultRetentionWindow;
};

// What the computation reads besides the peptides.
struct ExclusionEnvironment {
    double proton = kDefaultProtonMass;
    MassTriple oxidation{};   // O1
    MassTriple pyroGlu{};     // -N1H3: N-terminal Q closing to pyroglutamate loses ammonia
};
ExclusionEnvironment MakeExclusionEnvironment(const ElementTable& elements);

// The peptides of a digest of `record` with their modification masses from the record's slots.
std::vector<ExclusionPeptide> ExclusionPeptides(const std::vector<PeptideRecord>& peptides, const SequenceRecord& record);

// The minimum difference the thinning uses: values below 0.001 (and NaN) become 0.01.
double EffectiveMinDifference(double value);

// Every step up to the thinning; `options.minDifference` should be effective already. Entries point into `input`.
std::vector<ExclusionEntry> ComputeExclusionList(const std::vector<ExclusionPeptide>& input, const ExclusionOptions& options,
                                                 const ExclusionEnvironment& environment);

// One line of the format, blanks trimmed.
std::string ExclusionLine(const ExclusionEntry& entry, const ExclusionOptions& options);
void AppendExclusionLine(std::string& out, const ExclusionEntry& entry, const ExclusionOptions& options);
// "full", "bare", "partial 1+3", with " ox" or " pyro" after a variable form ("ox", "pyro" alone after a full one).
std::string ExclusionFormText(const ExclusionEntry& entry, VariableModification variable);

// The wizard's pages and what its buttons do, without the dialog.
class ExclusionWizard {
public:
    ExclusionWizard(std::vector<ExclusionPeptide> input, const ExclusionEnvironment& environment);

    int page() const { return page_; }   // 1..4
    std::string pageCaption() const;     // "Page 1/4"
    bool previousVisible() const { return page_ > 1; }
    // "&Next", or "&Finish" on pages 3 and 4.
    std::string nextCaption() const;
    ExclusionOptions& options() { return options_; }
    const ExclusionOptions& options() const { return options_; }
    bool anyModified() const;

    enum class Step { Stay, Moved, Save };
    // "&Next"/"&Finish": on a refusal `message` holds the error and the page stays; on page 3 the list is computed
    // and page 4 shows; on page 4 the list is computed again and the caller saves.
    Step next(std::optional<Message>& message);
    void previous();

    const std::vector<ExclusionEntry>& entries() const { return entries_; }
    const std::vector<std::string>& lines() const { return lines_; }
    std::string reviewCaption() const;   // "Review (n):"
    std::string clipboardText() const;   // each line ended by CR LF
    std::string fileText() const;        // the same

private:
    void compute();
    std::vector<ExclusionPeptide> input_;
    ExclusionEnvironment environment_;
    ExclusionOptions options_;
    std::vector<ExclusionEntry> entries_;
    std::vector<std::string> lines_;
    int page_ = 1;
};

}  // namespace korva
