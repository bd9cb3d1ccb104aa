#pragma once
// Everything the peptide information shows of one peptide on one page: where it lies in its sequence (labels with
// chain letters and the numbering offset), its length and share of the sequence, its elemental formula, masses,
// net charge, pI with cysteines as cystines and as thiols, predicted retention, Bull-Breese sum, its residues in
// lines of ten, and its isotope pattern as a list and as sticks. The dialog, "korva peptide", the copied text
// and the printed page all read the same values from here.
#include <optional>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/isotope_distribution.h"
#include "core/mass_table.h"
#include "core/sequence_mass.h"
#include "core/sequence_record.h"
#include "digest/peptide_list.h"

namespace korva {

struct PrintPage;
struct RetentionModel;

constexpr int kInfoResiduesPerLine = 10;
constexpr int kInfoIsotopeLines = 20;    // peaks k = 0..19 listed
constexpr int kInfoIsotopeSticks = 15;   // peaks k = 0..14 drawn
constexpr int kInfoCopiedIsotopeLines = 16;   // the list's header and its first 15 peaks are copied and printed

// What the information reads besides the record and the peptide; nothing here reads a setting or a file.
struct PeptideInfoEnvironment {
    const MassTable* table = nullptr;
    const RetentionModel* retention = nullptr;   // null: a highlighted range gets no retention
    const IsotopeTables* isotopes = nullptr;     // null: the isotope table file could not be read
    int pkSet = 1;
    int chargeAtPH = 5;
    bool titrateCys = false;                     // for the charge: the cysteine state is reduced
    bool threeLetter = false;
};

// The peptide of residues first..last of a record, worked out as a digest works out its peptides (the masses of
// PeptideMass, the charge at the settings' pH, the pI with the environment's cysteine state, the retention from
// the residues and the average mass, the Bull-Breese sum), also across chains. Number 0.
PeptideRecord RangePeptide(const SequenceRecord& record, int first, int last, const PeptideInfoEnvironment& environment);

// The values of a plain chain of residues between the terminal groups of `plan`, without a record and at any
// length: what RangePeptide and BuildPeptideInformation give for the whole of a one-chain record with those
// groups. A run over many peptides takes this path.
struct PlainPeptideValues {
    MassTriple mass{};
    ElementCounts composition{};
    double charge = 0;
    double piCystine = 0;   // 0 where no pI is found
    double piThiol = 0;
    double retention = 0;   // NaN where the model predicts none
    int32_t hydrophobicity = 0;
};
// Under a built-in pK set a plain peptide's pI follows from its end residues and the counts of the ionisable ones:
// a run over many peptides keeps the pIs found by that key (one cache for one environment).
using PlainPICache = std::unordered_map<uint64_t, double>;
PlainPeptideValues PlainPeptideInformation(std::string_view residues, const GroupSlot& n, const GroupSlot& c,
                                           const CompositionPlan& plan, const PeptideInfoEnvironment& environment,
                                           PlainPICache* cache = nullptr);

// Why the isotope list is empty.
enum class PeptideIsotopeState { Listed, NoTable, NoPattern };

struct PeptideIsotopeStick {
    double mass = 0;     // the label's mass, first mass + k
    double height = 0;   // abundance / maximum, 0..1
};

struct PeptideInformation {
    int first = 0;
    int last = 0;
    int number = 0;        // the peptide's number in its digest; 0 for a highlighted range
    int length = 0;
    int sequenceLength = 0;
    double percent = 0;    // of the sequence length; 0 for an empty sequence
    std::string rangeText;         // "Residues: 12b-20b"
    std::string lengthText;        // "Length: 9 ( 12.5%)"
    std::string formula;           // empty when a modification given by masses alone hides the atoms
    std::string compositionText;   // "Elemental composition: " + formula
    double mono = 0;
    double average = 0;
    std::string monoText;          // "%12.6f"
    std::string averageText;
    std::string chargeText;        // "Charge: " + "%5.2f"
    std::string chargeHint;        // "Net charge at pH:%3d"
    std::string retentionText;     // "HPLC: " + "%6.2f" (or " n.d.")
    std::string bbText;            // "B & B: %d"
    double piCystine = 0;
    double piThiol = 0;
    std::string piText;            // "pI: " + "%5.2f(SS) /%5.2f(SH)"
    std::string piHint;            // "Theoretical pI - method: " + the pK set's name
    std::vector<std::string> sequenceLines;   // "%4d " + ten residues (forty characters in three-letter code)
    PeptideIsotopeState isotopeState = PeptideIsotopeState::NoTable;
    IsotopeDistribution isotopes;
    std::vector<std::string> isotopeLines;    // header and 20 lines, or empty
    std::vector<std::string> isotopeNotice;   // what the picture says in place of the pattern
    std::vector<PeptideIsotopeStick> sticks;  // 15, or none
};

// The information of `peptide` (its start and end in `record`); its masses, charge, retention and Bull-Breese
// sum are the peptide's own, everything else is worked out for its range.
PeptideInformation BuildPeptideInformation(const SequenceRecord& record, const PeptideRecord& peptide,
                                           const PeptideInfoEnvironment& environment);

// The residues first..last in lines of ten, each led by "%4d " and the number of its first residue.
std::vector<std::string> PeptideSequenceLines(const MassTable& table, const SequenceRecord& record, int first,
                                              int last, bool threeLetter);

// The span of the peptide on a location bar `width` pixels wide: from (first - 1) * width / n to last * width / n.
struct LocationSpan {
    int from = 0;
    int to = 0;
};
LocationSpan PeptideLocationSpan(const PeptideInformation& info, int width);

// The text the copy button puts on the clipboard (LF line ends).
std::string PeptideInformationText(const PeptideInformation& info);

// The printed page: the title block naming the sequence, the range, formula and sequence lines, the masses right
// aligned, charge, retention, Bull-Breese sum and pI, then the first 16 lines of the isotope list in three right
// aligned columns with the pattern's sticks beside them. The caller ends the document.
void PrintPeptideInformation(PrintPage& page, const PeptideInformation& info, const std::string& sequenceName);

// The caption of the dialog: "Peptide info - #%d/%d" for a digest peptide, else the highlighted range's.
std::string PeptideInformationCaption(const PeptideInformation& info, int lastNumber);

// Where "Previous" and "Next" go in a list of `count` peptides from `index`: the neighbour, or nullopt at an end
// (the caller beeps and stays).
std::optional<int> StepPeptide(int index, int count, int step);

}  // namespace korva
