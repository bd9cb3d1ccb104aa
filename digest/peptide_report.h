#pragma once
// The texts a peptide window writes beyond its list: a peptide's row as text, the pane of its partially modified
// forms and the printed cleavage report, each as lines with their look, so that screen, printer and tests share
// one source.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "digest/digest_request.h"
#include "digest/peptide_list.h"
#include "digest/peptide_view.h"

namespace korva {

struct PeptideTextLine {
    std::string text;
    std::string right;   // text at the right margin (printing)
    bool bold = false;
    bool blue = false;
    bool operator==(const PeptideTextLine&) const = default;
};

// The residues of one peptide as the list shows them (one- or three-letter codes).
using PeptideSequenceText = std::function<std::string(const PeptideRecord&)>;

// The number field and the value columns of a row, as the list and the report write them (no sequence).
std::string PeptideRowText(const PeptideRecord& peptide, const std::array<int, kPeptideColumnSlots>& codes,
                           const PeptideDisplay& display);

// Fills the peptide's modification list: the slot numbers (1..20) of the modified residues inside it, at most
// kMaxPeptideModifications, in residue order.
void FillPeptideModifications(PeptideRecord& peptide, const SequenceRecord& record);

// The non-empty subsets of the first four modifications (bit masks in increasing order) whose mass in `type`
// lies at least 0.01 Da from every mass listed before it.
std::vector<unsigned> PartialModificationSubsets(double unmodified, const std::vector<MassTriple>& modifications,
                                                 MassType type);

// The modification pane of one peptide: the modified residues, the unmodified peptide's row and sequence and,
// with two or more modifications, one row per distinct partially modified form. Blue: lines 1, 2 and 4. Empty
// for a peptide without modifications.
std::vector<PeptideTextLine> PartialModificationPane(const SequenceRecord& record, const MassTable& table,
                                                     const PeptideRecord& peptide,
                                                     const std::array<int, kPeptideColumnSlots>& codes,
                                                     const PeptideDisplay& display, const PeptideSequenceText& sequence);

// The settings' pI method by pK set 1..4.
std::string PkSetName(int pkSet);

// What the cleavage report prints besides the list.
struct CleavageReportOptions {
    bool composition = false;
    bool partialModifications = false;
    std::string comment;
    // Footnote values.
    int chargeAtPh = 5;
    int pkSet = 1;
    std::string altMassFile;
    int altMassState = 1;
    std::string altNTerminal;
    std::string altCTerminal;
};

// The report under the printed title block: enzyme and parameters, partials, mass type, comment, the column
// header (bold), every row with its sequence, optionally the modification panes and the composition table,
// and the footnotes of the columns shown.
std::vector<PeptideTextLine> CleavageReportLines(const SequenceRecord& record, const MassTable& table,
                                                 const DigestRequest& request, int partials,
                                                 const std::vector<PeptideRecord>& peptides,
                                                 const std::array<int, kPeptideColumnSlots>& codes,
                                                 const PeptideDisplay& display, const PeptideSequenceText& sequence,
                                                 const CleavageReportOptions& options);

// "Copy special": what the copy dialog hands back.
struct CopySpecialChoice {
    enum Item { Peptides = 0, Columns, MassList, Sequences, Coverage };
    Item item = Peptides;
    std::vector<int> columns;   // ticked column codes, kSequenceSection for the sequence
    int charges = 1;            // mass list: 1, 2 or 3 charge states
    bool selectedOnly = false;
};

// The text of a copy-special choice over `peptides` (the rows it covers). `codes` are the window's columns (for
// "Copy peptide(s)"); the record and enzyme name serve the coverage file.
std::string CopySpecialText(const CopySpecialChoice& choice, const std::vector<PeptideRecord>& peptides,
                            const std::array<int, kPeptideColumnSlots>& codes, const PeptideDisplay& display,
                            const PeptideSequenceText& sequence, bool tabs, const SequenceRecord& record,
                            const std::string& enzymeName);

}  // namespace korva
