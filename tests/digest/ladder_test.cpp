// Ladder sequencing: rung masses against an independent calculator's full-peptide masses, termini, charges,
// the 100-rung cap, modifications at relative positions, and the lines the window lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "digest/ladder.h"

namespace korva {
namespace {

// Built once and shared, so the terminal groups read from it stay valid across the tests.
const MassTable& table() {
    static const MassTable t = defaultMassTable();
    return t;
}

// Only the peptide and the mass type are set; every other field keeps its default.
LadderInput input(std::string peptide, MassType type = kMonoMass) {
    LadderInput in;
    in.peptide = std::move(peptide);
    in.massType = type;
    return in;
}

GroupSlot group(std::string_view name, std::string_view formula, int position = 0) {
    GroupSlot slot;
    SetGroupFormula(slot, table().elements, name, formula);
    slot.position = position;
    return slot;
}

// Full monoisotopic masses of the fragments from a separate mass calculator (free termini).
TEST(Ladder, FreeTerminusRungsAreTheFragmentsFullMasses) {
    // PEPTIDE has seven residues, so each ladder has seven rungs, and the first rung is the whole
    // peptide.
    const Ladder ladder = ComputeLadder(table(), input("PEPTIDE"));
    ASSERT_EQ(ladder.nTerminal.size(), 7u);
    ASSERT_EQ(ladder.cTerminal.size(), 7u);
    EXPECT_NEAR(ladder.totalMass, 799.359970, 1e-4);
    EXPECT_NEAR(ladder.nTerminal[0].mass, 799.359970, 1e-4);
    // N-terminal rung k drops the last k residues, so rung 1 is PEPTID and rung 6 ends at residue
    // 1.
    EXPECT_NEAR(ladder.nTerminal[1].mass, 670.317375, 1e-4);   // PEPTID
    EXPECT_EQ(ladder.nTerminal[6].last, 1);
    EXPECT_EQ(ladder.cTerminal[6].first, 7);
    // C-terminal rung k starts at residue k + 1. Rung 6 is the lone E, weighed as its residue mass
    // plus the table's entry 0.
    EXPECT_NEAR(ladder.cTerminal[6].mass, ResidueMass(table(), kMonoMass, 'E') + table().entries[0].mass[kMonoMass], 1e-9);

    LadderInput oxidised = input("PEPTIDEM");
    oxidised.modifications = {group("Oxidation", "O1", 8)};
    const Ladder withOxygen = ComputeLadder(table(), oxidised);
    EXPECT_NEAR(withOxygen.totalMass, 946.395370, 1e-4);
    EXPECT_NEAR(withOxygen.nTerminal[1].mass, 799.359970, 1e-4);   // the rung without the Met has no oxygen
    // With eight residues, C-terminal rung 6 is EM and rung 7 is M, so their difference is minus
    // one E.
    EXPECT_NEAR(withOxygen.cTerminal[7].mass - withOxygen.cTerminal[6].mass,
                -ResidueMass(table(), kMonoMass, 'E'), 1e-9);
}

TEST(Ladder, ChargesAddHydrogenAtomsAndDivide) {
    struct Case {
        int charge;
        double expected;   // PEPTIDE, monoisotopic
    } cases[] = {
        {0, 799.359970},
        {1, 800.367246 + 0.000549},
        {2, 400.687261 + 0.000549},
        {-1, 799.359970 - 1.007825},
    };
    // For charge 1, 799.359970 + 1.007825 = 800.367795, which equals the listed sum. Charge 2
    // gives (799.359970 + 2 × 1.007825) / 2 = 400.687810, and charge -1 removes one 1.007825.
    for (const Case& c : cases) {
        LadderInput in = input("PEPTIDE");
        in.charge = c.charge;
        EXPECT_NEAR(ComputeLadder(table(), in).nTerminal[0].mass, c.expected, 2e-5) << c.charge;
    }
    // The charge cycles 0 → 1 → 2 → -1 → 0.
    EXPECT_EQ(NextLadderCharge(0), 1);
    EXPECT_EQ(NextLadderCharge(1), 2);
    EXPECT_EQ(NextLadderCharge(2), -1);
    EXPECT_EQ(NextLadderCharge(-1), 0);
    EXPECT_EQ(LadderChargeCaption(-1), "M-H");
    EXPECT_EQ(LadderChargeCaption(2), "MH++");
}

TEST(Ladder, ParentTerminiOnTheWholePeptideFreeGroupsOfTheTypeOnShorterRungs) {
    for (MassType type : {kAverageMass, kMonoMass}) {
        LadderInput in = input("GLYK", type);
        in.parentC = true;
        in.cTerminus = group("Amide", "N1H2");
        in.nTerminus = group("Hydrogen", "H1");
        const Ladder amidated = ComputeLadder(table(), in);
        const Ladder free = ComputeLadder(table(), input("GLYK", type));
        // The amide's shift is measured against the table's first C-terminal group, which the free
        // ladder uses.
        const double amideShift = in.cTerminus.mass[type] - table().terminals.cTerminal[0].mass[type];
        EXPECT_NEAR(amidated.totalMass - free.totalMass, amideShift, 1e-9);
        EXPECT_NEAR(amidated.nTerminal[0].mass - free.nTerminal[0].mass, amideShift, 1e-9);
        EXPECT_NEAR(amidated.cTerminal[0].mass - free.cTerminal[0].mass, amideShift, 1e-9);
        for (size_t k = 1; k < 4; ++k) {
            // Shorter N-terminal rungs end in a free acid of the chosen type, C-terminal ones keep the amide.
            EXPECT_NEAR(amidated.nTerminal[k].mass, free.nTerminal[k].mass, 1e-9) << type << k;
            EXPECT_NEAR(amidated.cTerminal[k].mass - free.cTerminal[k].mass, amideShift, 1e-9) << type << k;
        }
    }
}

TEST(Ladder, EmptyAndLongPeptides) {
    const LadderInput empty = input("");
    // An empty peptide still gives the header and both titles, but no rungs.
    EXPECT_EQ(LadderLines(ComputeLadder(table(), empty), empty),
              (std::vector<std::string>{"Masses shown are Monoiso. uncharged", "", "N-terminal ladder:", "",
                                        "C-terminal ladder:"}));

    // 101 residues would give 101 rungs per side, but the cap keeps 100 and drops the
    // single-residue rung: N rungs end no lower than residue 2, and C rungs start no later than
    // residue 100.
    const LadderInput longer = input(std::string(101, 'G'));
    const Ladder ladder = ComputeLadder(table(), longer);
    ASSERT_EQ(ladder.nTerminal.size(), 100u);
    ASSERT_EQ(ladder.cTerminal.size(), 100u);
    EXPECT_EQ(ladder.nTerminal.back().last, 2);
    EXPECT_EQ(ladder.cTerminal.back().first, 100);
}

TEST(Ladder, LinesHeaderAndCopyText) {
    LadderInput in = input("PEPTIDE", kAverageMass);
    in.charge = 2;
    const std::vector<std::string> lines = LadderLines(ComputeLadder(table(), in), in);
    // 19 lines: the header, a blank, the N title, seven rungs, a blank, the C title and seven
    // rungs.
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[0], "Masses shown are Average doubly (+2) charged");
    EXPECT_EQ(lines[3].substr(0, 2), " 1");
    EXPECT_EQ(lines[3].substr(11), " Da.  1-  7 PEPTIDE");
    EXPECT_EQ(lines[11], "C-terminal ladder:");
    EXPECT_EQ(lines[18].substr(11), " Da.  7-  7 E");

    in.decimals = 4;
    in.charge = 0;
    const LadderRung rung{3, 1, 5, 563.2707};
    // The mass field widens with the decimals while its leading spaces stay the same.
    EXPECT_EQ(LadderLine(rung, "PEPTIDE", 4), " 3   563.2707 Da.  1-  5 PEPTI");
    EXPECT_EQ(LadderLine(rung, "PEPTIDE", 2), " 3   563.27 Da.  1-  5 PEPTI");
    // The title, the peptide, a blank line and then each line, each ending in CRLF, the empty line
    // included.
    EXPECT_EQ(LadderCopyText("PE", {"a", ""}), "Ladder sequencing on peptide:\r\nPE\r\n\r\na\r\n\r\n");
}

TEST(Ladder, SelectionModificationsBecomeRelative) {
    SequenceRecord record;
    InitRecord(record, table().terminals);
    SetResidues(record, "AAMKPEPTIDEMK");
    AddModification(record, group("Oxidation", "O1", 3));
    AddModification(record, group("Oxidation", "O1", 12));
    // Residues 5 to 13 are selected. The oxidation at 3 falls outside, and the one at 12 becomes
    // 12 - 5 + 1 = 8.
    const std::vector<GroupSlot> inside = LadderModifications(record, 5, 13);
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0].position, 8);
}

}  // namespace
}  // namespace korva
