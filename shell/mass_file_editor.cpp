/*
 * Edits a mass table as text. The editor keeps a copy of the table, four grids of cell strings
 * (residues, N- and C-terminal groups, elements) and the proton mass as typed. setCell cuts and
 * stores text, flags the edit and recomputes the shown monoisotopic masses from the element grid.
 * readBack parses all grids over the kept copy and recomputes every mass. cellProblem, refusals
 * and formulaWarnings judge the typed text, saving writes readBack's table into the system folder,
 * and free functions split formulas, print a table and list a loaded table's faults.
 */
#include "shell/mass_file_editor.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/isoelectric_point.h"
#include "core/table_file_path.h"
#include "platform/number_format.h"
#include "platform/text_case.h"
#include "platform/text_util.h"

namespace korva {

namespace {

// protonMass accepts a typed value only inside these bounds; any other text gives
// kDefaultProtonMass.
constexpr double kMinProtonMass = 0.9;
constexpr double kMaxProtonMass = 1.1;
// A mass file keeps a side-chain pK only within this range (and drops it silently outside).
constexpr double kMaxSideChainPK = 14.1;
// Decimals shown for a pK and for the computed monoisotopic mass of a residue row.
constexpr int kPkDecimals = 2;
constexpr int kMonoDecimals = 5;
constexpr std::string_view kMassFileExtension = ".MSS";
constexpr std::string_view kModifiedSuffix = " - modified";

using Grid = std::vector<std::vector<std::string>>;

// Every grid is rebuilt at full size before it is filled, so no cell of an earlier table survives
// a reload.
Grid emptyGrid(int rows, int columns) {
    return Grid(static_cast<size_t>(rows), std::vector<std::string>(static_cast<size_t>(columns)));
}

// The most characters a cell keeps, since setCell cuts typed text to it. Columns without a named
// limit take 12 in the residue grid (pK, charge, mono) and 20 in the element grid (the two
// masses).
size_t columnLength(MassGrid grid, int column) {
    switch (grid) {
        case MassGrid::Residues:
            switch (column) {
                case kResidueCode: return 1;
                case kResidueCode3: return kResidueCode3Length;
                case kResidueName: return kResidueNameLength;
                case kResidueComposition: return kFormulaLength;
                default: return 12;
            }
        case MassGrid::NTerminal:
        case MassGrid::CTerminal: return column == kTerminalName ? kTerminalNameLength : kFormulaLength;
        case MassGrid::Elements:
            switch (column) {
                case kElementSymbol: return kElementSymbolLength;
                case kElementName: return kElementNameLength;
                default: return 20;
            }
    }
    return 0;
}

// Masses typed in the element grid come back as they were shown, so they are shown with every digit they have.
std::string massText(double mass) { return pascalFormat("%g", {mass}); }

std::string trimmed(std::string_view text) { return std::string(trimBlanks(text)); }

// The range 'A'..'z' also holds the six ASCII characters between 'Z' and 'a', so these count as
// letters of a symbol too.
bool isSymbolLetter(char c) { return c >= 'A' && c <= 'z'; }

// The element counts a formula means, by symbol, so that readings against two element tables compare.
std::map<std::string, int> readingOf(const ElementTable& elements, std::string_view formula) {
    std::map<std::string, int> reading;
    // Keyed by symbol rather than slot, so one formula read against two tables whose slots are
    // ordered differently still compares equal when the counts agree.
    const ElementCounts counts = ParseFormula(elements, formula);
    for (int slot = 1; slot <= kElementSlots; ++slot)
        if (counts[slot] != 0) reading[elements.symbol[slot]] += counts[slot];
    return reading;
}

// Why a formula would weigh otherwise than it reads: an element the table lacks, or the formula rules.
std::string compositionProblem(const ElementTable& elements, std::string_view formula) {
    // A blank formula raises no problem; otherwise every symbol must name a slot before the
    // formula rules are asked.
    if (trimBlanks(formula).empty()) return {};
    for (const std::string& symbol : FormulaSymbols(formula))
        if (elements.slotOf(symbol) == 0) return "\"" + symbol + "\" is no element of the element table";
    return FormulaTextProblem(elements, formula);
}

// What changed in the reading of `formula` when `before` became `after`; empty when it reads the same.
std::string readingChange(const ElementTable& before, const ElementTable& after, std::string_view formula) {
    const auto was = readingOf(before, formula);
    const auto now = readingOf(after, formula);
    // Example: if the after table no longer has "Se", the formula "C5H9NOSe" gives "loses Se"; if
    // all its symbols remain but a count reads differently, "reads otherwise".
    if (was == now) return {};
    std::string lost;
    for (const auto& [symbol, count] : was)
        if (now.find(symbol) == now.end()) lost += (lost.empty() ? "" : ", ") + symbol;
    return lost.empty() ? "reads otherwise" : "loses " + lost;
}

std::string withoutMassExtension(std::string name) {
    // The extension is compared in upper case, so "lys.mss" becomes "lys" while "lys.txt" is kept
    // whole.
    if (name.size() >= kMassFileExtension.size() &&
        asciiUpperText(name.substr(name.size() - kMassFileExtension.size())) == kMassFileExtension)
        name.resize(name.size() - kMassFileExtension.size());
    return name;
}

// The system folder's file of `name`: an existing one whose name differs only in case is replaced, not doubled.
std::string fileInSystemFolder(const std::string& folder, const std::string& name) {
    const std::string path = joinPath(folder, name);
    return existingTableFile(path).value_or(path);
}

const char* gridName(MassGrid grid) {
    switch (grid) {
        case MassGrid::Residues: return "Residue";
        case MassGrid::NTerminal: return "N-terminus";
        case MassGrid::CTerminal: return "C-terminus";
        case MassGrid::Elements: return "Element";
    }
    return "";
}

}  // namespace

// Only the first kFormulaLength characters are read. Each run of symbol letters is one symbol, cut
// to kElementSymbolLength, and any other character only separates runs: "C6H12O6" gives C, H, O.
std::vector<std::string> FormulaSymbols(std::string_view formula) {
    std::vector<std::string> symbols;
    formula = formula.substr(0, kFormulaLength);
    for (size_t i = 0; i < formula.size();) {
        if (!isSymbolLetter(formula[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < formula.size() && isSymbolLetter(formula[i])) ++i;
        symbols.emplace_back(formula.substr(start, std::min(i - start, kElementSymbolLength)));
    }
    return symbols;
}

std::vector<std::string> MassGridHeaders(MassGrid grid) {
    switch (grid) {
        case MassGrid::Residues: return {"1-lett", "3-lett", "Name", "Composition", "Monoiso.", "pKa", "Ch."};
        case MassGrid::NTerminal:
        case MassGrid::CTerminal: return {"Name", "Composition"};
        case MassGrid::Elements: return {"Atom", "Name", "Ave. mass", "Mono mass"};
    }
    return {};
}

// Names a cell for messages with a one-based row and the column's header, "?" outside the headers:
// row index 4 of the element grid, column 2, gives "Element row 5 (Ave. mass)".
std::string CellName(const GridCell& cell) {
    const std::vector<std::string> headers = MassGridHeaders(cell.grid);
    const std::string column =
        cell.column >= 0 && cell.column < static_cast<int>(headers.size()) ? headers[cell.column] : "?";
    return std::string(gridName(cell.grid)) + " row " + std::to_string(cell.row + 1) + " (" + column + ")";
}

// --- The grids ---------------------------------------------------------------------------------------------------

MassFileEditor::MassFileEditor(const MassTable& table, std::string massFileName, std::string systemFolder)
    : massFileName_(std::move(massFileName)), systemFolder_(std::move(systemFolder)) {
    load(table);
}

// copy_ keeps the whole table, including entries with no grid row, for readBack to start from;
// both modified flags are cleared.
void MassFileEditor::load(const MassTable& table) {
    copy_ = table;
    fillGrids(table);
    residuesModified_ = otherModified_ = false;
}

int MassFileEditor::rows(MassGrid grid) {
    switch (grid) {
        case MassGrid::Residues: return kResidueRows;
        case MassGrid::NTerminal:
        case MassGrid::CTerminal: return kTerminalRows;
        case MassGrid::Elements: return kElementRows;
    }
    return 0;
}

int MassFileEditor::columns(MassGrid grid) { return static_cast<int>(MassGridHeaders(grid).size()); }

// The residues' monoisotopic column is computed by refreshMono and never typed.
bool MassFileEditor::editable(MassGrid grid, int column) {
    return !(grid == MassGrid::Residues && column == kResidueMono);
}

// Residue row r shows entry r + 1, so entry 0 and the entries past the last row have no row; a
// code of 0 shows as an empty cell.
void MassFileEditor::fillGrids(const MassTable& table) {
    residues_ = emptyGrid(kResidueRows, kResidueColumns);
    for (int row = 0; row < kResidueRows; ++row) {
        const MassEntry& entry = table.entries[row + 1];
        auto& cells = residues_[row];
        cells[kResidueCode] = entry.code == 0 ? std::string() : std::string(1, entry.code);
        cells[kResidueCode3] = entry.code3;
        cells[kResidueName] = entry.name;
        cells[kResidueComposition] = entry.formula;
        cells[kResiduePK] = formatFixed(entry.pK, kPkDecimals);
        cells[kResidueCharge] = std::to_string(entry.chargeSign);
    }
    auto fillTerminals = [](Grid& grid, const std::array<TerminalGroup, kTerminalGroups>& groups) {
        grid = emptyGrid(kTerminalRows, kTerminalColumns);
        for (int row = 0; row < kTerminalRows; ++row) {
            grid[row][kTerminalName] = groups[row].name;
            grid[row][kTerminalComposition] = groups[row].formula;
        }
    };
    fillTerminals(nTerminal_, table.terminals.nTerminal);
    fillTerminals(cTerminal_, table.terminals.cTerminal);
    elements_ = emptyGrid(kElementRows, kElementColumns);
    int row = 0;
    // One row per used slot: a table with gaps (a hand-edited settings file) shows them closed up.
    for (int slot = 1; slot <= kElementSlots; ++slot) {
        if (table.elements.symbol[slot].empty()) continue;
        auto& cells = elements_[row++];
        cells[kElementSymbol] = table.elements.symbol[slot];
        cells[kElementName] = table.elements.name[slot];
        cells[kElementAverage] = massText(table.elements.averageMass[slot]);
        cells[kElementMono] = massText(table.elements.monoMass[slot]);
    }
    protonText_ = pascalFormat("%10.8f", {table.elements.protonMass});
    // The mono column is computed last, because refreshMono reads the element rows and proton text
    // written just above.
    for (int r = 0; r < kResidueRows; ++r) refreshMono(r);
}

// at() throws std::out_of_range for a row or column outside the grid.
std::string& MassFileEditor::cellRef(MassGrid grid, int row, int column) {
    switch (grid) {
        case MassGrid::Residues: return residues_.at(row).at(column);
        case MassGrid::NTerminal: return nTerminal_.at(row).at(column);
        case MassGrid::CTerminal: return cTerminal_.at(row).at(column);
        case MassGrid::Elements: return elements_.at(row).at(column);
    }
    return residues_.at(row).at(column);
}

const std::string& MassFileEditor::cell(MassGrid grid, int row, int column) const {
    return const_cast<MassFileEditor*>(this)->cellRef(grid, row, column);
}

// Text is cut to the column's length before comparing, and unchanged text sets no flag, so
// retyping the same value leaves the caption as it is.
void MassFileEditor::setCell(MassGrid grid, int row, int column, std::string_view text) {
    if (!editable(grid, column)) return;
    std::string& target = cellRef(grid, row, column);
    const std::string value(text.substr(0, columnLength(grid, column)));
    if (value == target) return;
    // Residue edits and all other edits are flagged apart, because a successful write clears only
    // the residue flag.
    target = value;
    (grid == MassGrid::Residues ? residuesModified_ : otherModified_) = true;
    // A new composition changes only its own row's mono mass, while any element cell can change
    // every row's, so then all rows are recomputed.
    if (grid == MassGrid::Residues && column == kResidueComposition) refreshMono(row);
    if (grid == MassGrid::Elements)
        for (int r = 0; r < kResidueRows; ++r) refreshMono(r);
}

// Kept as typed; it is parsed and range-checked only when read through protonMass.
void MassFileEditor::setProtonText(std::string_view text) {
    if (text == protonText_) return;
    protonText_ = std::string(text);
    otherModified_ = true;
}

void MassFileEditor::refreshMono(int row) {
    const std::string& formula = residues_[row][kResidueComposition];
    // The element table is rebuilt from the grids on every call, so the mono mass follows the
    // element page as it stands, not copy_.
    const ElementTable elements = gridElements();
    residues_[row][kResidueMono] =
        trimBlanks(formula).empty() ? std::string() : formatFixed(FormulaMasses(elements, formula)[kMonoMass], kMonoDecimals);
}

std::string MassFileEditor::caption() const {
    return std::string(kMassEditorCaption) + (modified() ? std::string(kModifiedSuffix) : std::string());
}

// --- Commands ----------------------------------------------------------------------------------------------------

void MassFileEditor::transferPk(PkTransfer transfer) {
    // Cancel changes nothing and leaves the flags as they were.
    if (transfer == PkTransfer::Cancel) return;
    if (transfer == PkTransfer::Clear) {
        for (auto& cells : residues_) {
            cells[kResiduePK] = formatFixed(0, kPkDecimals);
            cells[kResidueCharge] = "0";
        }
        // Entries 0 and 33 have no row, but the file carries their pK too.
        for (int entry : {0, kChainSeparatorEntry}) {
            copy_.entries[entry].pK = 0;
            copy_.entries[entry].chargeSign = 0;
        }
    } else {
        const int set = transfer == PkTransfer::Standard         ? kStandardPkSet
                        : transfer == PkTransfer::FreeAminoAcids ? kFreeAminoAcidPkSet
                                                                 : kThirdPkSet;
        for (auto& cells : residues_) {
            // Rows whose code is not a single character are skipped, and so are codes for which
            // the chosen set gives sign 0; those rows keep their pK and charge.
            if (cells[kResidueCode].size() != 1) continue;
            const SideChainGroup group = BuiltInSideChainGroup(set, cells[kResidueCode][0]);
            if (group.sign == 0) continue;
            cells[kResiduePK] = formatFixed(group.pK, kPkDecimals);
            cells[kResidueCharge] = std::to_string(group.sign);
        }
    }
    residuesModified_ = true;
}

void MassFileEditor::setDefaultElements() {
    const ElementTable defaults = defaultElementTable();
    MassTable shown = copy_;
    shown.elements = defaults;
    // fillGrids rebuilds every grid from the table it gets, so the residue and terminal grids are
    // saved here and put back afterwards: their unsaved edits survive and only the element grid
    // takes the defaults.
    const Grid residues = residues_, nTerminal = nTerminal_, cTerminal = cTerminal_;
    fillGrids(shown);
    // Only the element page and the proton field change.
    residues_ = residues;
    nTerminal_ = nTerminal;
    cTerminal_ = cTerminal;
    // The proton field takes kDefaultProtonMass, whatever fillGrids wrote from the default table.
    protonText_ = pascalFormat("%10.8f", {kDefaultProtonMass});
    // The restored residue rows still carry mono masses of the old elements, so they are
    // recomputed.
    for (int r = 0; r < kResidueRows; ++r) refreshMono(r);
    otherModified_ = true;
}

// --- Reading back ------------------------------------------------------------------------------------------------

double MassFileEditor::protonMass() const {
    // The range check below is negated so that a NaN, which fails every comparison, also falls
    // back to the default.
    const std::optional<double> typed = parseDouble(protonText_);
    // Every m/z would be wrong with anything else; a negative "proton" too, so the range is of the value itself.
    if (!typed || !(*typed >= kMinProtonMass && *typed <= kMaxProtonMass)) return kDefaultProtonMass;
    return *typed;
}

// Starts from copy_'s elements so members without a cell keep their values. Rows with a blank
// symbol are skipped and the rest packed from slot 1: symbols in rows 0 and 2 fill slots 1 and 2.
// Leftover slots are cleared, and a mass that does not parse becomes 0.
ElementTable MassFileEditor::gridElements() const {
    ElementTable elements = copy_.elements;
    int slot = 1;
    for (const auto& cells : elements_) {
        const std::string symbol = trimmed(cells[kElementSymbol]).substr(0, kElementSymbolLength);
        if (symbol.empty()) continue;
        elements.symbol[slot] = symbol;
        elements.name[slot] = cells[kElementName].substr(0, kElementNameLength);
        elements.averageMass[slot] = parseDouble(cells[kElementAverage]).value_or(0.0);
        elements.monoMass[slot] = parseDouble(cells[kElementMono]).value_or(0.0);
        ++slot;
    }
    for (; slot <= kElementSlots; ++slot) {
        elements.symbol[slot].clear();
        elements.name[slot].clear();
        elements.averageMass[slot] = elements.monoMass[slot] = 0;
    }
    elements.rebuildSymbolLine();
    elements.protonMass = protonMass();
    return elements;
}

// Starts from copy_, so entries without a grid row come back unchanged; each residue row
// overwrites entry row + 1.
MassTable MassFileEditor::readBack() const {
    MassTable table = copy_;
    table.elements = gridElements();

    for (int row = 0; row < kResidueRows; ++row) {
        const auto& cells = residues_[row];
        MassEntry& entry = table.entries[row + 1];
        entry.code = cells[kResidueCode].empty() ? 0 : cells[kResidueCode][0];
        entry.code3 = cells[kResidueCode3].substr(0, kResidueCode3Length);
        entry.name = cells[kResidueName].substr(0, kResidueNameLength);
        entry.formula = cells[kResidueComposition].substr(0, kFormulaLength);
        const double pK = parseDouble(cells[kResiduePK]).value_or(0.0);
        // A pK outside 0..kMaxSideChainPK or not a number is stored as 0, as is a charge sign
        // outside -1..1; cellProblem reports exactly these cases.
        entry.pK = pK >= 0 && pK <= kMaxSideChainPK ? pK : 0.0;
        const std::optional<long long> sign = parseInteger(cells[kResidueCharge]);
        entry.chargeSign = sign && *sign >= -1 && *sign <= 1 ? static_cast<int32_t>(*sign) : 0;
    }
    auto readTerminals = [](const Grid& grid, std::array<TerminalGroup, kTerminalGroups>& groups) {
        for (int row = 0; row < kTerminalRows; ++row) {
            groups[row].name = grid[row][kTerminalName].substr(0, kTerminalNameLength);
            groups[row].formula = grid[row][kTerminalComposition].substr(0, kFormulaLength);
        }
    };
    readTerminals(nTerminal_, table.terminals.nTerminal);
    readTerminals(cTerminal_, table.terminals.cTerminal);
    // Both recomputations run once elements, formulas and terminal groups are in place, so every
    // mass follows the edited text.
    RecomputeTerminalGroups(table);
    RecomputeMassTable(table);
    return table;
}

// An empty string means the cell is acceptable; otherwise the text is the reason, without the
// cell's name.
std::string MassFileEditor::cellProblem(MassGrid grid, int row, int column) const {
    const std::string& text = cell(grid, row, column);
    switch (grid) {
        case MassGrid::Residues:
            switch (column) {
                case kResidueCode: {
                    if (text.empty()) return {};
                    // The lookup takes the later entry of a code, so an earlier row with it is never reached.
                    for (int later = row + 1; later < kResidueRows; ++later)
                        if (residues_[later][kResidueCode] == text)
                            return "\"" + text + "\" is also the code of row " + std::to_string(later + 1) +
                                   ", which hides this row";
                    if (copy_.entries[kChainSeparatorEntry].code == text[0])
                        return "\"" + text + "\" is the chain separator's code";
                    return {};
                }
                // Checked against the element grid as edited, so a newly typed element already
                // counts.
                case kResidueComposition: return compositionProblem(gridElements(), text);
                case kResiduePK: {
                    const std::optional<double> pK = parseDouble(text);
                    if (!pK) return "\"" + text + "\" is no number";
                    if (*pK < 0 || *pK > kMaxSideChainPK) return "a pK lies within 0..14.1";
                    return {};
                }
                case kResidueCharge: {
                    const std::optional<long long> sign = parseInteger(text);
                    if (!sign || *sign < -1 || *sign > 1) return "the charge is -1, 0 or 1";
                    return {};
                }
                default: return {};
            }
        case MassGrid::NTerminal:
        case MassGrid::CTerminal:
            if (column != kTerminalComposition) return {};
            return compositionProblem(gridElements(), text);
        case MassGrid::Elements: {
            // A row whose symbol is blank is dropped by gridElements, so none of its cells is
            // judged.
            const std::string symbol = trimmed(elements_[row][kElementSymbol]);
            if (symbol.empty()) return {};
            if (column == kElementSymbol) {
                if (!std::all_of(symbol.begin(), symbol.end(), isSymbolLetter))
                    return "a symbol is letters only: formulas could never name \"" + symbol + "\"";
                for (int later = row + 1; later < kElementRows; ++later)
                    if (trimmed(elements_[later][kElementSymbol]) == symbol)
                        return "\"" + symbol + "\" is also the symbol of row " + std::to_string(later + 1) +
                               ", which hides this row";
                return {};
            }
            if (column == kElementAverage || column == kElementMono) {
                const std::optional<double> mass = parseDouble(text);
                if (!mass) return "\"" + text + "\" is no number";
                if (!(*mass > 0 && *mass <= kMaxElementMass)) return "an atomic mass lies above 0 and up to 1000";
            }
            return {};
        }
    }
    return {};
}

// Only the residue code, pK and charge columns and the element symbol and mass columns are checked
// here; compositions are left to formulaWarnings. Each reason gets its cell's CellName and a colon
// in front.
std::vector<CellProblem> MassFileEditor::refusals() const {
    std::vector<CellProblem> problems;
    auto check = [&](MassGrid grid, int column) {
        for (int row = 0; row < rows(grid); ++row) {
            std::string problem = cellProblem(grid, row, column);
            if (!problem.empty()) problems.push_back({{grid, row, column}, std::move(problem)});
        }
    };
    for (int column : {kResidueCode, kResiduePK, kResidueCharge}) check(MassGrid::Residues, column);
    for (int column : {kElementSymbol, kElementAverage, kElementMono}) check(MassGrid::Elements, column);
    for (CellProblem& problem : problems) problem.text = CellName(problem.cell) + ": " + problem.text;
    return problems;
}

std::vector<std::string> MassFileEditor::formulaWarnings(const MassTable& current,
                                                         const ModificationTable& modifications) const {
    std::vector<std::string> warnings;
    // The edited table is judged against `current`, the table in use, so a formula passes unless
    // its reading changes between the two or its own text breaks the rules.
    const MassTable edited = readBack();
    // A formula the new element table reads otherwise than the one in use is named as such (an element cleared
    // or renamed); one that reads the same but otherwise than written is named by its cell.
    auto check = [&](const std::string& what, const std::string& formula, const GridCell* cell) {
        // Blank formulas are skipped; a change of reading takes precedence, and the formula rules
        // are asked only for formulas that have a grid cell.
        if (trimBlanks(formula).empty()) return;
        if (const std::string change = readingChange(current.elements, edited.elements, formula); !change.empty())
            warnings.push_back(what + " \"" + formula + "\" " + change);
        else if (const std::string problem = cell ? compositionProblem(edited.elements, formula) : ""; !problem.empty())
            warnings.push_back(CellName(*cell) + " \"" + formula + "\": " + problem);
    };
    // Every entry is read, also those without a row. Only entries 1..kResidueRows get a cell (row
    // e - 1), so the others and the modifications are warned of only when their reading changes.
    for (int e = 0; e < kMassEntries; ++e) {
        const MassEntry& entry = edited.entries[e];
        const bool row = e >= 1 && e <= kResidueRows;
        const GridCell cell{MassGrid::Residues, e - 1, kResidueComposition};
        // An entry with code 0 is named by its index, e.g. "Residue row 7 (name)".
        const std::string code = entry.code == 0 ? std::string("row ") + std::to_string(e) : std::string(1, entry.code);
        check("Residue " + code + " (" + entry.name + ")", entry.formula, row ? &cell : nullptr);
    }
    for (MassGrid grid : {MassGrid::NTerminal, MassGrid::CTerminal}) {
        const auto& groups = grid == MassGrid::NTerminal ? edited.terminals.nTerminal : edited.terminals.cTerminal;
        for (int row = 0; row < kTerminalRows; ++row) {
            const GridCell cell{grid, row, kTerminalComposition};
            check(std::string(gridName(grid)) + " " + groups[row].name, groups[row].formula, &cell);
        }
    }
    // The count is also held to kMaxModificationEntries; nameless and mass-only entries are
    // skipped.
    for (int m = 0; m < modifications.count && m < kMaxModificationEntries; ++m) {
        const ModificationEntry& entry = modifications.entries[m];
        if (entry.name.empty() || entry.massOnly) continue;
        check("Modification " + entry.name, entry.formula, nullptr);
    }
    return warnings;
}

// --- Saving ------------------------------------------------------------------------------------------------------

std::string SavedMassFileName(std::string_view chosenPath) {
    // Drops the chosen file's last extension, cuts to kSavedMassFileNameLength and trailing
    // blanks, then adds ".MSS": "dir/My Lys.txt" gives "My Lys.MSS" when the length allows. An
    // empty result is refused by saveAs.
    std::string name = fileNameOf(chosenPath);
    if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    name = std::string(trimTrailingBlanks(std::string_view(name).substr(0, kSavedMassFileNameLength)));
    if (name.empty()) return {};
    return name + std::string(kMassFileExtension);
}

std::string MassFileEditor::savePath() const {
    // Any ".MSS" in the current name, in any case, is removed before ".MSS" is added, so the
    // extension never doubles.
    return fileInSystemFolder(systemFolder_, withoutMassExtension(massFileName_) + std::string(kMassFileExtension));
}

WriteResult MassFileEditor::writeTo(const std::string& path) {
    // The file is built from readBack, so it holds the table exactly as the grids parse.
    WriteResult result = writeFileAtomically(path, MassFileText(readBack()));
    // The element table and termini are not in the file: their edits stay marked until OK takes them.
    if (result) residuesModified_ = false;
    return result;
}

WriteResult MassFileEditor::save() { return writeTo(savePath()); }

WriteResult MassFileEditor::saveAs(std::string_view chosenPath) {
    const std::string name = SavedMassFileName(chosenPath);
    if (name.empty()) return {false, "No name for the mass file"};
    const std::string path = fileInSystemFolder(systemFolder_, name);
    WriteResult result = writeTo(path);
    // The editor takes the new name only after a successful write, so a later save writes there
    // too.
    if (result) massFileName_ = fileNameOf(path);
    return result;
}

// --- Printout ----------------------------------------------------------------------------------------------------

std::vector<std::string> MassTablePrintLines(const MassTable& table) {
    // Entries from 0 up to, but not including, the chain separator are printed, each with its
    // average mass to four decimals.
    std::vector<std::string> lines;
    lines.push_back("Residues:");
    lines.push_back("1- 3-let      Name          Composition  Av. mass");
    for (int e = 0; e < kChainSeparatorEntry; ++e) {
        const MassEntry& entry = table.entries[e];
        const std::string code = entry.code == 0 ? std::string() : std::string(1, entry.code);
        lines.push_back(pascalFormat("%2s  %3s %11s %20s %9.4f",
                                     {code, entry.code3, entry.name, entry.formula, entry.mass[kAverageMass]}));
    }
    auto terminals = [&lines](const char* title, const std::array<TerminalGroup, kTerminalGroups>& groups) {
        lines.push_back(title);
        lines.push_back("                Name         Composition");
        // Only groups whose formula is longer than one character are printed; element slots
        // likewise need a name longer than one character.
        for (const TerminalGroup& group : groups)
            if (group.formula.size() > 1) lines.push_back(pascalFormat("%20s%20s", {group.name, group.formula}));
    };
    terminals("N-terminal modifications:", table.terminals.nTerminal);
    terminals("C-terminal modifications:", table.terminals.cTerminal);
    lines.push_back("Atomic masses (part of INI-file):");
    lines.push_back("Abbr.  Name    Ave.   Mono. Mass");
    const ElementTable& elements = table.elements;
    for (int slot = 1; slot <= kElementSlots; ++slot)
        if (elements.name[slot].size() > 1)
            lines.push_back(pascalFormat("%3s%13s%10.5f%10.6f", {elements.symbol[slot], elements.name[slot],
                                                                 elements.averageMass[slot], elements.monoMass[slot]}));
    return lines;
}

// Prints the table as readBack parses the grids, not copy_.
std::vector<std::string> MassFileEditor::printLines() const { return MassTablePrintLines(readBack()); }

// --- Checking a file ---------------------------------------------------------------------------------------------

std::vector<MassFileFault> MassFileFaults(const MassTable& table) {
    // Entries with neither code nor formula are skipped, and each other formula is checked against
    // the table's own elements. Apart from entries 0 and the chain separator and codes below 33,
    // the first later entry with the same code is reported once, since it hides this one.
    std::vector<MassFileFault> faults;
    for (int e = 0; e < kMassEntries; ++e) {
        const MassEntry& entry = table.entries[e];
        if (entry.code == 0 && entry.formula.empty()) continue;
        if (const std::string problem = compositionProblem(table.elements, entry.formula); !problem.empty())
            faults.push_back({e, entry.code, "formula \"" + entry.formula + "\": " + problem});
        // Entry 0 (water) and 33 (the chain separator) share their code on purpose.
        if (e == 0 || e == kChainSeparatorEntry || static_cast<uint8_t>(entry.code) < 33) continue;
        for (int later = e + 1; later < kMassEntries; ++later)
            if (table.entries[later].code == entry.code) {
                faults.push_back({e, entry.code,
                                  "duplicate code: entry " + std::to_string(later) + " has it too and hides this one"});
                break;
            }
    }
    return faults;
}

}  // namespace korva
