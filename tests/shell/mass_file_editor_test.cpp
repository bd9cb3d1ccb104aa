/*
 * Tests MassFileEditor, which shows a copy of a mass table in residue, terminal and element grids
 * plus a proton field, and turns them back into a table through readBack. Edits set the modified
 * and residue-modified flags, which drive the caption and asksBeforeClosing. refusals() and
 * cellProblem() name cells that cannot be taken, and formulaWarnings() names formulas that an
 * element change would alter. save and saveAs write one .MSS file into the folder given to the
 * constructor. MassFileFaults checks a table directly, without an editor.
 */
#include "shell/mass_file_editor.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/isoelectric_point.h"
#include "platform/number_format.h"
#include "tests/test_support.h"

namespace korva {
namespace {

// The shipped residues (with their side-chain pK values), elements and termini.
MassTable shippedTable() {
    // Starts from the default table, so anything the two files leave out keeps its default value.
    MassTable table = defaultMassTable();
    LoadMassFile(table, test::dataFolder() + "/AA_MASS.MSS");
    LoadTerminalGroups(table, test::dataFolder() + "/TERMINALS.TMS");
    return table;
}

// Returns the grid row whose one-letter code cell equals code, or -1 when no row does.
int rowOf(const MassFileEditor& editor, char code) {
    for (int row = 0; row < kResidueRows; ++row)
        if (editor.cell(MassGrid::Residues, row, kResidueCode) == std::string(1, code)) return row;
    return -1;
}

// Returns the grid row whose symbol cell equals symbol, or -1.
int elementRowOf(const MassFileEditor& editor, const std::string& symbol) {
    for (int row = 0; row < kElementRows; ++row)
        if (editor.cell(MassGrid::Elements, row, kElementSymbol) == symbol) return row;
    return -1;
}

// Members are built in declaration order, so folder and table exist before the editor takes them.
// The folder path is where saves land, and each test gets a fresh fixture.
class MassFileEditorTest : public ::testing::Test {
protected:
    test::ScratchFolder folder;
    MassTable table = shippedTable();
    MassFileEditor editor{table, "AA_MASS.MSS", folder.path()};
};

TEST_F(MassFileEditorTest, GridsShowTheCopyAndReadBackUnchanged) {
    const int a = rowOf(editor, 'A');
    ASSERT_GE(a, 0);
    // Cells hold text: compositions with explicit counts, monoisotopic masses to five decimals and
    // the proton to eight.
    EXPECT_EQ(editor.cell(MassGrid::Residues, a, kResidueComposition), "C3H5N1O1");
    EXPECT_EQ(editor.cell(MassGrid::Residues, a, kResidueMono), "71.03711");
    EXPECT_EQ(editor.cell(MassGrid::Residues, rowOf(editor, 'D'), kResidueCharge), "-1");
    EXPECT_EQ(editor.protonText(), "1.00727647");
    EXPECT_FALSE(editor.modified());
    EXPECT_EQ(editor.caption(), "Edit mass files");
    const MassTable back = editor.readBack();
    // Compared as file text, so any round trip that changes what the table writes shows up here.
    EXPECT_EQ(MassFileText(back), MassFileText(table));
    EXPECT_EQ(back.elements.symbolLine, table.elements.symbolLine);
    for (int e = 0; e < kMassEntries; ++e) EXPECT_EQ(back.entries[e].mass, table.entries[e].mass) << e;
    EXPECT_EQ(back.terminals.cTerminal[3].mass, table.terminals.cTerminal[3].mass);
    EXPECT_TRUE(editor.refusals().empty());
    EXPECT_TRUE(editor.formulaWarnings(table, ModificationTable{}).empty());
}

// Typed residue edits used to leave the flag alone, and OK then reapplied the saved file over them.
TEST_F(MassFileEditorTest, EveryTypedEditMarksTheTablesAndResidueEditsAskEvenAfterOk) {
    // residue says whether the case edits the residue grid. Only those edits make
    // asksBeforeClosing(true) ask, while asksBeforeClosing(false) asks after any edit.
    struct Case {
        MassGrid grid;
        int row, column;
        const char* text;
        bool residue;
    };
    for (const Case& k : {Case{MassGrid::Residues, 0, kResidueName, "Renamed", true},
                          Case{MassGrid::Residues, 2, kResidueComposition, "C3H7N1O2", true},
                          Case{MassGrid::Residues, 3, kResiduePK, "4.00", true},
                          Case{MassGrid::NTerminal, 2, kTerminalName, "Mine", false},
                          Case{MassGrid::Elements, 0, kElementAverage, "12.0111", false}}) {
        // load resets the grids and flags, so each case starts unmodified instead of carrying the
        // previous case's edit.
        editor.load(table);
        editor.setCell(k.grid, k.row, k.column, editor.cell(k.grid, k.row, k.column));
        EXPECT_FALSE(editor.modified()) << "the same text is no edit";
        editor.setCell(k.grid, k.row, k.column, k.text);
        EXPECT_TRUE(editor.modified()) << k.text;
        EXPECT_EQ(editor.caption(), "Edit mass files - modified");
        EXPECT_EQ(editor.asksBeforeClosing(true), k.residue) << k.text;
        EXPECT_TRUE(editor.asksBeforeClosing(false)) << k.text;
    }
    editor.load(table);
    // The proton field on its own also sets the modified flag.
    editor.setProtonText("1.0073");
    EXPECT_TRUE(editor.modified());
    // 'Monoiso.' follows the composition and takes no typing
    editor.setCell(MassGrid::Residues, 0, kResidueComposition, "C3H5N1O1");
    EXPECT_EQ(editor.cell(MassGrid::Residues, 0, kResidueMono), "71.03711");
    editor.setCell(MassGrid::Residues, 0, kResidueMono, "1");
    EXPECT_EQ(editor.cell(MassGrid::Residues, 0, kResidueMono), "71.03711");
    // cells hold what the table does
    editor.setCell(MassGrid::Residues, 0, kResidueCode3, "Alan");
    EXPECT_EQ(editor.cell(MassGrid::Residues, 0, kResidueCode3), "Ala");
}

TEST_F(MassFileEditorTest, ProtonFieldIsHeldToAProtonMass) {
    struct Case {
        const char* text;
        double mass;
    };
    // 2.0, -1.0, 0.5 and non-numeric text fall back to kDefaultProtonMass. 0.9, and 1.0073 with a
    // leading blank, are kept as typed.
    for (const Case& k : {Case{"2.0", kDefaultProtonMass}, Case{"abc", kDefaultProtonMass},
                          Case{"-1.0", kDefaultProtonMass}, Case{"0.5", kDefaultProtonMass},
                          Case{" 1.0073", 1.0073}, Case{"0.9", 0.9}}) {
        editor.setProtonText(k.text);
        EXPECT_EQ(editor.protonMass(), k.mass) << k.text;
        // readBack carries the same accepted or fallback value into the element table.
        EXPECT_EQ(editor.readBack().elements.protonMass, k.mass) << k.text;
    }
}

TEST_F(MassFileEditorTest, ClearingASymbolClosesTheSlotsAndNamesTheFormulasThatLoseIt) {
    // Rows are 0-based and element slots 1-based, so row r is slot r + 1. Fe's row + 1 is
    // therefore the number of used slots, 16 here.
    const int n = elementRowOf(editor, "N");
    const int used = elementRowOf(editor, "Fe") + 1;
    ASSERT_EQ(used, 16);
    // Clearing N closes its slot: O moves into slot n + 1, Fe moves from slot 16 to 15, and slot
    // 16 is left empty with mass 0.
    editor.setCell(MassGrid::Elements, n, kElementSymbol, "");
    const MassTable back = editor.readBack();
    EXPECT_EQ(back.elements.symbol[n + 1], "O");
    EXPECT_EQ(back.elements.symbol[used - 1], "Fe");
    EXPECT_EQ(back.elements.averageMass[used - 1], table.elements.averageMass[used]);
    EXPECT_TRUE(back.elements.symbol[used].empty());
    EXPECT_EQ(back.elements.averageMass[used], 0);
    EXPECT_EQ(back.elements.symbolLine.substr(0, 8), "C H O P ");
    // formulas are read against the new slots: oxygen is still oxygen
    EXPECT_NEAR(back.entryFor('G').mass[kMonoMass], table.entryFor('G').mass[kMonoMass] - 14.003074, 1e-6);

    // Amidation uses N and Phospho does not, so only Amidation should be named.
    ModificationTable modifications;
    modifications.entries[0].name = "Amidation";
    modifications.entries[0].formula = "-O1+N1H1";
    modifications.entries[1].name = "Phospho";
    modifications.entries[1].formula = "H1O3P1";
    modifications.count = 2;
    // Warnings compare the edited grids with the table passed in. Each warning quotes the formula
    // as written and names the element it loses.
    const std::vector<std::string> warnings = editor.formulaWarnings(table, modifications);
    auto names = [&warnings](const std::string& part) {
        return std::any_of(warnings.begin(), warnings.end(),
                           [&part](const std::string& w) { return w.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(names("Residue G (Glycine) \"C2H3N1O1\" loses N"));
    EXPECT_TRUE(names("Modification Amidation"));
    EXPECT_FALSE(names("Phospho"));
    // The shipped N-terminal group is named as well, so terminal groups are checked alongside
    // residues and modifications.
    EXPECT_TRUE(names("N-terminus Pyroglutamic acid"));
    EXPECT_TRUE(editor.refusals().empty()) << "a cleared element is allowed, only named";

    // a renamed element is the same loss
    editor.load(table);
    // Renaming S to Su leaves Methionine's S unknown, so some warning starts with its residue
    // label.
    editor.setCell(MassGrid::Elements, elementRowOf(editor, "S"), kElementSymbol, "Su");
    const std::vector<std::string> renamed = editor.formulaWarnings(table, {});
    EXPECT_TRUE(std::any_of(renamed.begin(), renamed.end(),
                            [](const std::string& w) { return w.find("Residue M (Methionine)") == 0; }));
}

TEST_F(MassFileEditorTest, TransferPkChangesOnlyTheSevenIonisableResidues) {
    // Taken before any transfer, as the reference for the entries that must not change.
    const MassTable before = editor.readBack();
    // Cancel changes nothing, not even the modified flag.
    editor.transferPk(PkTransfer::Cancel);
    EXPECT_FALSE(editor.modified());
    // Free-amino-acid values go to D, E, C, Y, R, K and H, with a negative sign for the first four
    // and a positive sign for the last three.
    editor.transferPk(PkTransfer::FreeAminoAcids);
    EXPECT_TRUE(editor.residuesModified());
    const MassTable after = editor.readBack();
    for (int e = 0; e < kMassEntries; ++e) {
        const MassEntry& entry = after.entries[e];
        const std::string_view ionisable = "DECYRKH";
        // Code 0 marks an unused entry, which falls to the unchanged branch.
        if (entry.code != 0 && ionisable.find(entry.code) != std::string_view::npos) {
            const SideChainGroup group = BuiltInSideChainGroup(kFreeAminoAcidPkSet, entry.code);
            EXPECT_EQ(entry.pK, group.pK) << entry.code;
            EXPECT_EQ(entry.chargeSign, std::string_view("DECY").find(entry.code) != std::string_view::npos ? -1 : 1);
        } else {
            EXPECT_EQ(entry.pK, before.entries[e].pK) << e;
            EXPECT_EQ(entry.chargeSign, before.entries[e].chargeSign) << e;
        }
    }
    // Spot values from the free-amino-acid set.
    EXPECT_EQ(after.entryFor('D').pK, 3.82);
    EXPECT_EQ(after.entryFor('K').pK, 10.66);

    // Clear zeroes the pK and charge sign of every entry, ionisable or not.
    editor.transferPk(PkTransfer::Clear);
    for (const MassEntry& entry : editor.readBack().entries) {
        EXPECT_EQ(entry.pK, 0);
        EXPECT_EQ(entry.chargeSign, 0);
    }
}

// The old defaults gave Zn and Fe their average mass as monoisotopic mass, and iodine a wrong one.
TEST_F(MassFileEditorTest, DefaultButtonRestoresTheShippedElementTable) {
    // Every symbol is cleared and row 20 gets a new element, so the restore must rewrite all
    // slots, not just fill gaps.
    for (int row = 0; row < kElementRows; ++row) editor.setCell(MassGrid::Elements, row, kElementSymbol, "");
    editor.setCell(MassGrid::Elements, 20, kElementSymbol, "Xe");
    editor.setCell(MassGrid::Elements, 20, kElementAverage, "131.29");
    editor.setCell(MassGrid::Elements, 20, kElementMono, "131.904");
    editor.setProtonText("1.1");
    // Kept to show that the default button touches only the elements and the proton.
    const std::string residueName = editor.cell(MassGrid::Residues, 0, kResidueName);
    editor.setDefaultElements();
    EXPECT_EQ(editor.protonText(), "1.00727647");
    const ElementTable expected = defaultElementTable();
    const ElementTable back = editor.readBack().elements;
    for (int slot = 1; slot <= kElementSlots; ++slot) {
        EXPECT_EQ(back.symbol[slot], expected.symbol[slot]) << slot;
        EXPECT_EQ(back.averageMass[slot], expected.averageMass[slot]) << slot;
        EXPECT_EQ(back.monoMass[slot], expected.monoMass[slot]) << slot;
    }
    EXPECT_NEAR(back.monoMass[back.slotOf("Zn")], 63.929142, 1e-6);
    EXPECT_NEAR(back.monoMass[back.slotOf("Fe")], 55.934936, 1e-6);
    EXPECT_NEAR(back.monoMass[back.slotOf("I")], 126.904472, 1e-6);
    EXPECT_EQ(editor.cell(MassGrid::Residues, 0, kResidueName), residueName);
    // Restoring the defaults counts as an edit.
    EXPECT_TRUE(editor.modified());
}

TEST_F(MassFileEditorTest, CompositionsReadOtherwiseThanWrittenAreNamed) {
    struct Case {
        const char* formula;
        const char* problem;
    };
    // Letters before a count read as one symbol, so CH4 yields CH. A trailing symbol without
    // digits has no count, and a repeated symbol is refused.
    for (const Case& k : {Case{"CH4", "\"CH\" is no element"}, Case{"C3H5N1O", "\"O\" has no count"},
                          Case{"C3H5Xx1", "\"Xx\" is no element"}, Case{"C2H5N1O1C1", "\"C\" is given twice"}}) {
        editor.load(table);
        editor.setCell(MassGrid::Residues, 4, kResidueComposition, k.formula);
        // cellProblem gives the text for one cell. formulaWarnings reports that cell once, with
        // 0-based row 4 shown as row 5.
        EXPECT_NE(editor.cellProblem(MassGrid::Residues, 4, kResidueComposition).find(k.problem), std::string::npos)
            << k.formula << ": " << editor.cellProblem(MassGrid::Residues, 4, kResidueComposition);
        const std::vector<std::string> warnings = editor.formulaWarnings(table, {});
        ASSERT_EQ(warnings.size(), 1u) << k.formula;
        EXPECT_EQ(warnings[0].find("Residue row 5 (Composition) \"" + std::string(k.formula) + "\""), 0u);
    }
    editor.load(table);
    // Terminal compositions are checked the same way: C-terminal row 5 shows as row 6, and its O
    // has no count.
    editor.setCell(MassGrid::CTerminal, 5, kTerminalComposition, "N1H2O");
    ASSERT_EQ(editor.formulaWarnings(table, {}).size(), 1u);
    EXPECT_EQ(editor.formulaWarnings(table, {})[0].find("C-terminus row 6 (Composition)"), 0u);
}

TEST_F(MassFileEditorTest, CellsThatCannotBeTakenAreRefusedByName) {
    const int a = rowOf(editor, 'A'), g = rowOf(editor, 'G');
    struct Case {
        MassGrid grid;
        int row, column;
        const char* text;
        const char* refusal;
    };
    // An empty refusal marks a duplicate. Giving G the code A, or element row 3 the symbol C,
    // refuses the earlier row (A's row, or element row 0) as hidden by the later one.
    for (const Case& k :
         {Case{MassGrid::Residues, g, kResidueCode, "A", ""},   // the later row wins: the earlier is named
          Case{MassGrid::Residues, a, kResidueCode, "-", "chain separator"},
          Case{MassGrid::Residues, a, kResidueCharge, "2", "-1, 0 or 1"},
          Case{MassGrid::Residues, a, kResidueCharge, "x", "-1, 0 or 1"},
          Case{MassGrid::Residues, a, kResiduePK, "4,2", "no number"},
          Case{MassGrid::Residues, a, kResiduePK, "20", "0..14"},
          Case{MassGrid::Elements, 3, kElementMono, "abc", "no number"},
          Case{MassGrid::Elements, 3, kElementAverage, "-1", "above 0"},
          Case{MassGrid::Elements, 3, kElementSymbol, "C", ""},
          Case{MassGrid::Elements, 3, kElementSymbol, "1", "letters only"}}) {
        editor.load(table);
        editor.setCell(k.grid, k.row, k.column, k.text);
        const std::vector<CellProblem> refusals = editor.refusals();
        ASSERT_EQ(refusals.size(), 1u) << k.text;
        if (std::string_view(k.refusal).empty()) {
            // two rows of one code: the first is hidden by the later one
            EXPECT_EQ(refusals[0].cell.row, k.grid == MassGrid::Residues ? a : 0) << k.text;
            EXPECT_NE(refusals[0].text.find("hides this row"), std::string::npos);
        } else {
            EXPECT_EQ(refusals[0].cell, (GridCell{k.grid, k.row, k.column}));
            EXPECT_NE(refusals[0].text.find(k.refusal), std::string::npos) << refusals[0].text;
        }
        // Every refusal text starts with the cell's name and a colon.
        EXPECT_EQ(refusals[0].text.find(CellName(refusals[0].cell) + ": "), 0u);
    }
}

TEST_F(MassFileEditorTest, SaveWritesOneMssIntoTheSystemFolderAndReloadsEqual) {
    const int a = rowOf(editor, 'A');
    // One residue edit, which goes into the file, and one element edit, which does not.
    editor.setCell(MassGrid::Residues, a, kResidueComposition, "C3H7N1O2");
    editor.setCell(MassGrid::Elements, 0, kElementAverage, "12.011");
    ASSERT_TRUE(editor.save());
    // The path is the folder plus the stored name, with no second extension added.
    EXPECT_EQ(editor.savePath(), folder.file("AA_MASS.MSS"));
    EXPECT_FALSE(std::filesystem::exists(folder.file("AA_MASS.MSS.mss")));
    EXPECT_FALSE(editor.residuesModified());
    EXPECT_TRUE(editor.modified()) << "the element edit is not in the file; OK takes it";
    EXPECT_FALSE(editor.asksBeforeClosing(true));

    // Starts as a copy of the table, so everything the mass file does not hold already matches
    // before the file is read over it.
    MassTable loaded = table;
    LoadMassFile(loaded, folder.file("AA_MASS.MSS"));
    const MassTable back = editor.readBack();
    EXPECT_EQ(MassFileText(loaded), MassFileText(back));
    for (int e = 0; e < kMassEntries; ++e) {
        EXPECT_EQ(loaded.entries[e].formula, back.entries[e].formula);
        EXPECT_EQ(loaded.entries[e].pK, back.entries[e].pK);
    }
    EXPECT_EQ(loaded.entryFor('A').formula, "C3H7N1O2");

    // a stored name in other case is the same file, not a twin
    MassFileEditor lower(table, "aa_mass", folder.path());
    // A lower-case name without an extension resolves to the same upper-case path.
    EXPECT_EQ(lower.savePath(), folder.file("AA_MASS.MSS"));
}

TEST_F(MassFileEditorTest, SaveAsCutsLongNamesAndWritesIntoTheSystemFolder) {
    // The base name, without folder or extension, is cut to 20 characters and given .MSS. A name
    // that is empty after stripping yields no file name.
    EXPECT_EQ(SavedMassFileName("/elsewhere/A very long mass file name.mss"), "A very long mass fil.MSS");
    EXPECT_EQ(SavedMassFileName("mine.mss"), "mine.MSS");
    EXPECT_EQ(SavedMassFileName("mine"), "mine.MSS");
    EXPECT_EQ(SavedMassFileName("/x/.mss"), "");
    EXPECT_EQ(SavedMassFileName("/x/"), "");
    editor.setCell(MassGrid::Residues, 0, kResidueName, "Changed");
    // The folder in the given path is dropped: the file lands in the editor's folder, and its name
    // becomes the editor's mass file.
    ASSERT_TRUE(editor.saveAs("/tmp/elsewhere/A very long mass file name.mss"));
    EXPECT_TRUE(std::filesystem::exists(folder.file("A very long mass fil.MSS")));
    EXPECT_EQ(editor.massFileName(), "A very long mass fil.MSS");
    EXPECT_EQ(editor.massFileLabel(), "Mass file: A very long mass fil.MSS");
    // A successful saveAs clears the modified flag and the caption suffix.
    EXPECT_FALSE(editor.modified());
    EXPECT_EQ(editor.caption(), "Edit mass files");
    EXPECT_FALSE(editor.saveAs("/x/"));
}

TEST_F(MassFileEditorTest, FailedWriteKeepsTheOldFileAndTheFlag) {
    // This first save makes the file whose bytes every failed save must leave untouched.
    ASSERT_TRUE(editor.save());
    const std::string old = test::readFile(folder.file("AA_MASS.MSS"));
    editor.setCell(MassGrid::Residues, 0, kResidueName, "Changed");
    for (int step : {1, 2, 3}) {
        // Steps 1 to 3 each make save fail at a different point. Each failure carries error text
        // and leaves residuesModified set.
        injectWriteFailureForTesting(step);
        const WriteResult result = editor.save();
        EXPECT_FALSE(result) << step;
        EXPECT_FALSE(result.error.empty());
        EXPECT_EQ(test::readFile(folder.file("AA_MASS.MSS")), old);
        EXPECT_TRUE(editor.residuesModified());
        EXPECT_EQ(editor.caption(), "Edit mass files - modified");
    }
    // Step 0 switches the injected failure off, so the next save succeeds.
    injectWriteFailureForTesting(0);
    EXPECT_TRUE(editor.save());
}

TEST_F(MassFileEditorTest, PrintoutListsResiduesTerminiAndElements) {
    const std::vector<std::string> lines = editor.printLines();
    // At least a heading, a column line, 33 entry lines, and the N-terminal heading, column line
    // and first group.
    ASSERT_GE(lines.size(), 36u);
    EXPECT_EQ(lines[0], "Residues:");
    EXPECT_EQ(lines[1], "1- 3-let      Name          Composition  Av. mass");
    // entries 0..32
    EXPECT_EQ(lines[2], " -  H2O   Base mass                 H2O1   18.0153");
    const auto a = std::find(lines.begin(), lines.end(), " A  Ala     Alanine             C3H5N1O1   71.0779");
    EXPECT_NE(a, lines.end());
    // Entry lines fill indexes 2 through 34, so the N-terminal section starts at 35.
    EXPECT_EQ(lines[2 + 33], "N-terminal modifications:");
    EXPECT_EQ(lines[2 + 34], "                Name         Composition");
    // Terminal lines hold the name and the composition, each right-aligned in 20 characters.
    EXPECT_EQ(lines[2 + 35], pascalFormat("%20s%20s", {table.terminals.nTerminal[0].name, "H1"}));
    const auto atoms = std::find(lines.begin(), lines.end(), "Atomic masses (part of INI-file):");
    ASSERT_NE(atoms, lines.end());
    EXPECT_EQ(*(atoms + 1), "Abbr.  Name    Ave.   Mono. Mass");
    EXPECT_EQ(*(atoms + 2), "  C       Carbon  12.01070 12.000000");
    // The element section ends the printout: a heading, a column line and one line for each of the
    // 16 used slots.
    EXPECT_EQ(lines.end() - atoms, 2 + 16);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "C-terminal modifications:"), lines.end());
}

TEST(MassFileFaults, FindsUnknownElementsMisreadFormulasAndHiddenCodes) {
    MassTable table = defaultMassTable();
    EXPECT_TRUE(MassFileFaults(table).empty());
    table.entries[3].formula = "CH4";     // 'C'
    table.entries[5].formula = "C2Xx1";   // 'E'
    table.entries[8].code = 'A';          // 'H' becomes a second A: entry 2 can never be reached
    RecomputeMassTable(table);
    // Faults come in entry order. The duplicate is reported on the earlier entry 2, naming the
    // later entry 8 that hides it.
    const std::vector<MassFileFault> faults = MassFileFaults(table);
    ASSERT_EQ(faults.size(), 3u);
    EXPECT_EQ(faults[0].entry, 2);
    EXPECT_NE(faults[0].problem.find("duplicate code: entry 8"), std::string::npos);
    EXPECT_EQ(faults[1].entry, 3);
    EXPECT_NE(faults[1].problem.find("\"CH\" is no element"), std::string::npos);
    EXPECT_EQ(faults[2].entry, 5);
    EXPECT_EQ(faults[2].code, 'E');
    EXPECT_NE(faults[2].problem.find("\"Xx\""), std::string::npos);
}

}  // namespace
}  // namespace korva
