#pragma once
// What the mass file editor (TEditMassDlg) does with its working copy of the mass table: the residue, terminal and
// element grids as typed, the pK transfers and the standard elements, reading the grids back into a table, the
// checks before a table is taken, saving mass files, and the printout. Also the checks `korva massfile` runs on a
// mass file.
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "core/modification_table.h"
#include "platform/file_util.h"

namespace korva {

constexpr std::string_view kMassEditorCaption = "Edit mass files";
constexpr std::string_view kTablesChangedQuestion = "Tables have changed\rSave before closing?";
constexpr int kResidueRows = 32;                 // entries 1..32; 0 (water) and 33 (chain separator) stay as they are
constexpr int kTerminalRows = kTerminalGroups;   // groups 0..10
constexpr int kElementRows = kElementSlots;
// A mass file saved under a new name keeps at most this much of it, then ".MSS".
constexpr size_t kSavedMassFileNameLength = 20;

enum class MassGrid { Residues, NTerminal, CTerminal, Elements };
enum ResidueColumn : int {
    kResidueCode, kResidueCode3, kResidueName, kResidueComposition, kResidueMono, kResiduePK, kResidueCharge,
    kResidueColumns
};
enum TerminalColumn : int { kTerminalName, kTerminalComposition, kTerminalColumns };
enum ElementColumn : int { kElementSymbol, kElementName, kElementAverage, kElementMono, kElementColumns };

// "&Transfer pKa": the built-in sets of the isoelectric point, or all pK values cleared.
enum class PkTransfer { Cancel, Standard, FreeAminoAcids, Third, Clear };

struct GridCell {
    MassGrid grid = MassGrid::Residues;
    int row = 0;   // 0-based
    int column = 0;
    bool operator==(const GridCell&) const = default;
};

// A cell whose text the editor will not take, or takes otherwise than it reads.
struct CellProblem {
    GridCell cell;
    std::string text;   // "Residue row 3 (Ch.): ..." names the cell, for the user
};

// The column headers of a grid.
std::vector<std::string> MassGridHeaders(MassGrid grid);
// "Residue row 3 (Ch.)", "N-terminus row 2 (Composition)", "Element row 5 (Ave. mass)".
std::string CellName(const GridCell& cell);

class MassFileEditor {
public:
    // The working copy: `table` with its elements and terminal groups; `massFileName` the current mass file of the
    // system folder ("AA_MASS.MSS"), where the editor saves.
    MassFileEditor(const MassTable& table, std::string massFileName, std::string systemFolder);
    // A fresh copy (the dialog opens again): the grids show `table`, nothing is modified.
    void load(const MassTable& table);

    static int rows(MassGrid grid);
    static int columns(MassGrid grid);
    // Every column takes typing but 'Monoiso.', which follows the composition.
    static bool editable(MassGrid grid, int column);
    const std::string& cell(MassGrid grid, int row, int column) const;
    // A typed edit, cut to what the column holds (code 1, three-letter code 3, name 10 or 12, symbol 2,
    // compositions 20). Any change marks the tables modified; a composition refreshes 'Monoiso.'.
    void setCell(MassGrid grid, int row, int column, std::string_view text);
    // Why the cell's text is refused or read otherwise than written; empty when it is taken as it reads.
    std::string cellProblem(MassGrid grid, int row, int column) const;

    const std::string& protonText() const { return protonText_; }
    void setProtonText(std::string_view text);

    // Any edit not yet saved or taken: residue edits until saved, element, proton and terminal edits until OK
    // (they are not in a mass file).
    bool modified() const { return residuesModified_ || otherModified_; }
    // An edit of what a mass file holds (the residue grid): OK reapplies the saved file, so these are lost unsaved.
    bool residuesModified() const { return residuesModified_; }
    // "Edit mass files", with " - modified" once while modified.
    std::string caption() const;
    const std::string& massFileName() const { return massFileName_; }
    std::string massFileLabel() const { return "Mass file: " + massFileName_; }
    const std::string& systemFolder() const { return systemFolder_; }

    void transferPk(PkTransfer transfer);
    // "&D": the shipped element table in slots 1..16, the rest emptied, and the standard proton mass.
    void setDefaultElements();

    // The grids read back into the copy: residue rows into entries 1..32, element rows with a symbol compacted
    // into slots from 1 (the rest emptied, the symbol line rebuilt), terminal rows with their masses, every
    // formula parsed against the new elements and every mass recomputed; the proton mass by proton rule.
    MassTable readBack() const;
    // The proton field: 1.00727647 when it is no number or its magnitude lies outside 0.9..1.1.
    double protonMass() const;

    // What keeps the grids from being taken: a code given to two rows (the later row could never be reached), a
    // charge other than -1, 0 or 1, a pK or an element mass that is no number, an element symbol given twice.
    std::vector<CellProblem> refusals() const;
    // What would be taken otherwise than it reads: compositions the formula rules read otherwise than written
    // (the editor's cells), and formulas of `current` and of `modifications` that the edited element table reads
    // otherwise than the one in use (an element cleared or renamed makes them lighter without a word).
    std::vector<std::string> formulaWarnings(const MassTable& current, const ModificationTable& modifications) const;

    // Whether closing should ask kTablesChangedQuestion: after OK only residue edits are at stake (the elements
    // and termini are taken), after any other close every edit.
    bool asksBeforeClosing(bool ok) const { return ok ? residuesModified_ : modified(); }

    // "&Save": the system folder's file of the current name with one ".MSS" (an existing file of that name in any
    // case is replaced). Clears the residues' modified flag only when the write succeeded.
    std::string savePath() const;
    WriteResult save();
    // "Save &as": the chosen name without folder and extension, cut to 20 characters, with ".MSS", in the system
    // folder; on success it is the current mass file.
    WriteResult saveAs(std::string_view chosenPath);

    // The lines under the printout's title block.
    std::vector<std::string> printLines() const;

private:
    std::string& cellRef(MassGrid grid, int row, int column);
    void fillGrids(const MassTable& table);
    void refreshMono(int row);
    WriteResult writeTo(const std::string& path);
    ElementTable gridElements() const;

    MassTable copy_;
    std::string massFileName_;
    std::string systemFolder_;
    std::vector<std::vector<std::string>> residues_;
    std::vector<std::vector<std::string>> nTerminal_;
    std::vector<std::vector<std::string>> cTerminal_;
    std::vector<std::vector<std::string>> elements_;
    std::string protonText_;
    bool residuesModified_ = false;
    bool otherModified_ = false;
};

// "Save &as": the name a chosen path is saved under ("/x/A very long mass file name.mss" -> "A very long mass
// fil.MSS").
std::string SavedMassFileName(std::string_view chosenPath);

// The lines of a printout of `table`: residues 0..32, the terminal groups with a formula, the named elements.
std::vector<std::string> MassTablePrintLines(const MassTable& table);

// One fault a mass file holds, for `korva massfile --check`.
struct MassFileFault {
    int entry = 0;   // 0..33
    char code = 0;
    std::string problem;
};
// Formulas naming an element the table lacks, formulas read otherwise than written, and codes given to two entries
// (the later one is never reached); entries 0 and 33 share their code by design.
std::vector<MassFileFault> MassFileFaults(const MassTable& table);

// The element symbols a formula text names (its tokens' first two letters), in order.
std::vector<std::string> FormulaSymbols(std::string_view formula);

}  // namespace korva
