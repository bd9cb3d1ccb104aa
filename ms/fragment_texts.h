#pragma once
// The texts of the MS/MS fragmentation window: the ion table as shown, copied and printed, the pages beside it
// and the small labels (mass panel, termini, caption, neutral-loss mass). Lines carry no line ends; the callers
// join them with the line end of their medium.
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "ms/fragment_ions.h"
#include "ms/ion_definitions.h"

namespace korva {

// How the table is laid out.
struct FragmentTableOptions {
    int decimals = 3;          // 3 or 4
    int highestCharge = 1;     // 1 = singly charged only; else the blocks for 2..highestCharge follow
};

// One value cell, "%10.*f ", or a dash in the same width.
std::string FragmentCell(double value, int decimals);
// The title of a shown slot, its label with proton marks right-aligned in 7 and padded to 11 ("%7s    ").
std::string IonColumnTitle(const IonDefinition& ion);
// The title line: the shown N-terminal titles, "    Res:   ", the shown C-terminal titles.
std::string FragmentTitleLine(const IonTable& ions);
// Row i at charge z: the shown N-terminal cells, "%3d %s%3d " (i, residue, n - i + 1), the C-terminal cells.
std::string FragmentRow(const FragmentIons& fragments, const IonTable& ions, int position, int charge, int decimals);
// The singly charged rows, then for each further charge "- Ion charge state: z" and its rows, then
// "- Related immonium ions:" and the immonium lines.
std::vector<std::string> FragmentTableLines(const FragmentIons& fragments, const IonTable& ions,
                                            const std::vector<ImmoniumIon>& immonium,
                                            const FragmentTableOptions& options);
// "%8.*f[%s]" per ion, lines starting with "-" and broken once longer than 68 characters.
std::vector<std::string> ImmoniumLines(const std::vector<ImmoniumIon>& immonium, int decimals);

// "MS/MS fragmentation of peptide:", the peptide, an empty line, the title line and every table line; with
// `tabs` each line's fields are split at blanks and "/" and joined by tabs. CR LF line ends.
std::string FragmentCopyText(const FragmentIons& fragments, const IonTable& ions,
                             const std::vector<ImmoniumIon>& immonium, const FragmentTableOptions& options, bool tabs);
// The series whose slot carries `letter` (A, B, C, X, Y or Z, any case) as one line "%8.3f " per value at
// charge 1, positions 1..n-1 (N-terminal) or 2..n (C-terminal); with multiple charges a second line at
// charge 2. Empty when no slot carries the letter.
std::string FragmentCopySpecialText(const FragmentIons& fragments, const IonTable& ions, char letter,
                                    bool multipleCharges);

// " MH+%11.4f", " M2H+%11.4f", " M3H+%11.4f" for charge 1, 2, 3.
std::string MassPanelText(const FragmentIons& fragments, int charge);
// " N: " name " -  C: " name.
std::string TerminiLabel(const GroupSlot& nTerminus, const GroupSlot& cTerminus);
// True when the two groups do not add up to a water (18 after rounding): the label is then highlighted.
bool TerminiUnusual(const GroupSlot& nTerminus, const GroupSlot& cTerminus, MassType type);
// "MS/MS fragmentation - " and the peptide's formula.
std::string FragmentCaption(const MassTable& table, const FragmentInput& input);
// "m/z %8.3f": the intact peptide less the counted neutral losses at charge z.
std::string NeutralLossLabel(const FragmentIons& fragments, int charge);

// The sorted mass list, "%10.3f" and the label.
std::vector<std::string> SortedMassListLines(const std::vector<LabelledMass>& list);
// The title "   b-H2O       Res.      y-NH3      y-H2O" and one line per position.
std::vector<std::string> LossPageLines(const FragmentIons& fragments, const std::vector<LossRow>& rows);
// The title, the column line and "%7s  %10.3f %10.3f" per fragment.
std::vector<std::string> InternalFragmentLines(const std::vector<InternalFragment>& fragments);
// A cell of the simple view: "%0.2f" .. "%0.4f", "" for NaN.
std::string SimpleViewCell(double value, int decimals);
// A line of the modification chooser: "%3d  %s %7.2f Da. [%s]" (position, name, mass, residue).
std::string ModificationChoiceLine(const PeptideModification& modification, char residue, MassType type);

// The printed page: heading, masses, mass file, termini, composition, the table, optionally the sorted list.
struct FragmentPrintParts {
    bool backbone = true;       // a, b, c, x, y, z
    bool sideChainLoss = true;  // d, v, w
    bool internal = false;
    bool massList = false;
};
std::vector<std::string> FragmentPrintLines(const MassTable& table, const FragmentInput& input,
                                            const FragmentIons& fragments, const IonTable& ions,
                                            const FragmentTableOptions& options, std::string_view massFileName,
                                            const FragmentPrintParts& parts);

}  // namespace korva
