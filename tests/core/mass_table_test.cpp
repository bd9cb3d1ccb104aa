#include <gtest/gtest.h>

#include <string>

#include "core/mass_table.h"

namespace korva {
namespace {

TEST(MassTable, BuiltInTableHasRealResidueMasses) {
    const MassTable table = defaultMassTable();
    const MassEntry& ala = table.entryFor('A');
    EXPECT_EQ(ala.formula, "C3H5N1O1");
    EXPECT_NEAR(ala.mass[kMonoMass], 71.037114, 0.0000005);
    EXPECT_NEAR(ala.mass[kAverageMass], 71.0779, 0.0001);
    EXPECT_EQ(ala.mass[kIntegerMass], 71);
    EXPECT_EQ(ala.milliMass[kMonoMass], 71037);
    EXPECT_EQ(ala.milliMass[kAverageMass], 71078);
    // Residues round the average mass: Trp 186.21 -> 186, and the table's nominal masses are the familiar ones.
    EXPECT_EQ(ResidueMass(table, kIntegerMass, 'W'), 186);
    EXPECT_EQ(ResidueMass(table, kIntegerMass, 'K'), 128);
    EXPECT_NEAR(ResidueMass(table, kMonoMass, 'K'), 128.094963, 0.000001);
    // Empty entries weigh nothing; they still look themselves up.
    EXPECT_EQ(table.lookup[static_cast<uint8_t>('B')], 22);
    EXPECT_EQ(ResidueMass(table, kAverageMass, 'B'), 0);
    EXPECT_EQ(table.entries[28].code, '\xA4');
    EXPECT_EQ(table.lookup[0xA4], 28);
}

TEST(MassTable, ChainSeparatorWeighsOneWaterAndUnknownCodesWeighWater) {
    MassTable table = defaultMassTable();
    const double water = FormulaMasses(table.elements, "H2O1")[kMonoMass];
    // Entry 33 wins the "-" over entry 0; make entry 0 distinguishable to see which one is used.
    table.entries[0].formula = "H4O2";
    RecomputeMassTable(table);
    EXPECT_EQ(table.lookup[static_cast<uint8_t>('-')], kChainSeparatorEntry);
    EXPECT_DOUBLE_EQ(ResidueMass(table, kMonoMass, '-'), water);
    // A code no entry carries looks up entry 0.
    EXPECT_DOUBLE_EQ(ResidueMass(table, kMonoMass, 'j'), 2 * water);
    // Blanks and control characters weigh nothing.
    EXPECT_EQ(ResidueMass(table, kMonoMass, ' '), 0);
    EXPECT_EQ(ResidueMass(table, kMonoMass, '\n'), 0);
    EXPECT_EQ(ResidueMass(table, kMonoMass, '\0'), 0);
}

TEST(MassTable, EntryThirtyThreeIsForcedWhateverTheFileSays) {
    MassTable table = defaultMassTable();
    table.entries[33].code = 'Q';
    table.entries[33].code3 = "Qqq";
    table.entries[33].name = "Chain";
    table.entries[33].formula = "C9";
    RecomputeMassTable(table);
    EXPECT_EQ(table.entries[33].code, '-');
    EXPECT_EQ(table.entries[33].code3, "---");
    EXPECT_EQ(table.entries[33].formula, "H2O1");
    EXPECT_EQ(table.entries[33].name, "Chain");
    EXPECT_EQ(table.lookup[static_cast<uint8_t>('Q')], 15);   // glutamine keeps its code
}

TEST(MassTable, StringMassAddsResiduesAboveBlank) {
    const MassTable table = defaultMassTable();
    const double water = ResidueMass(table, kMonoMass, '-');
    // GAK-R as a two-chain peptide: residues, one water for the separator, plus the start the caller passes.
    double expected = water + ResidueMass(table, kMonoMass, 'G') + ResidueMass(table, kMonoMass, 'A') +
                      ResidueMass(table, kMonoMass, 'K') + water + ResidueMass(table, kMonoMass, 'R');
    EXPECT_DOUBLE_EQ(StringMass(table, kMonoMass, "GAK -R\r\n", water), expected);
    EXPECT_EQ(StringMass(table, kAverageMass, "", 5.0), 5.0);
    // Angiotensin II, DRVYIHPF: [M+H]+ monoisotopic 1046.5418.
    double mh = StringMass(table, kMonoMass, "DRVYIHPF", water) + table.elements.protonMass;
    EXPECT_NEAR(mh, 1046.5418, 0.0001);
}

TEST(MassTable, CodeLinesAndResidueTest) {
    MassTable table = defaultMassTable();
    ASSERT_EQ(table.codeLine.size(), 33u);
    ASSERT_EQ(table.code3Line.size(), 99u);
    EXPECT_EQ(table.codeLine.substr(0, 22), "-XACDEFGHIKLMNPQRSTVWY");
    EXPECT_EQ(table.code3Line.substr(0, 9), "H2OXxxAla");
    EXPECT_TRUE(table.isResidueCode('W'));
    EXPECT_TRUE(table.isResidueCode('\xDF'));
    EXPECT_FALSE(table.isResidueCode('O'));
    EXPECT_FALSE(table.isResidueCode(' '));
    // An emptied entry keeps its place in the lines as blanks and is no residue code.
    table.entries[2] = MassEntry{};
    RecomputeMassTable(table);
    EXPECT_EQ(table.codeLine.size(), 33u);
    EXPECT_EQ(table.codeLine[2], ' ');
    EXPECT_EQ(table.code3Line.substr(6, 3), "   ");
    EXPECT_FALSE(table.isResidueCode('A'));
    EXPECT_FALSE(table.isResidueCode('\0'));
}

TEST(MassTable, CysToggleAddsAndRemovesOneHydrogen) {
    MassTable table = defaultMassTable();
    EXPECT_EQ(CysState(table), 0);
    EXPECT_EQ(CysStatusText(table), "Cys is oxidized (SS) - 102 Da.");

    ASSERT_TRUE(AdjustElementCount(table, 'C', "H", +1));
    EXPECT_EQ(table.entryFor('C').formula, "C3H5N1O1S1");
    EXPECT_EQ(CysState(table), 1);
    EXPECT_EQ(CysStatusText(table), "Cys is reduced (SH) - 103 Da.");
    EXPECT_NEAR(ResidueMass(table, kMonoMass, 'C'), 103.009185, 0.000001);
    EXPECT_EQ(table.entryFor('C').milliMass[kMonoMass], 103009);
    EXPECT_EQ(table.entryFor('C').mass[kIntegerMass], 103);

    ASSERT_TRUE(AdjustElementCount(table, 'C', "H", -1));
    EXPECT_EQ(table.entryFor('C').formula, "C3H4N1O1S1");
    EXPECT_EQ(CysState(table), 0);

    // Any other mass is "modified".
    ASSERT_TRUE(AdjustElementCount(table, 'C', "C", +2));
    EXPECT_EQ(CysState(table), 2);
    EXPECT_EQ(CysStatusText(table), "Cys is modified - 126 Da.");
}

TEST(MassTable, AdjustElementCountRefusesWithoutEntryOrElement) {
    MassTable table = defaultMassTable();
    const MassTable before = table;
    EXPECT_FALSE(AdjustElementCount(table, 'j', "H", 1));    // no entry: lookup gives 0
    EXPECT_FALSE(AdjustElementCount(table, ' ', "H", 1));
    EXPECT_FALSE(AdjustElementCount(table, 'C', "Xe", 1));   // no such element
    EXPECT_FALSE(AdjustElementCount(table, 'C', "", 1));
    EXPECT_EQ(table.entryFor('C').formula, before.entryFor('C').formula);
    EXPECT_EQ(table.entryFor('C').mass, before.entryFor('C').mass);
    // The chain separator is entry 33 and may be adjusted; entry 0 never is.
    EXPECT_TRUE(AdjustElementCount(table, '-', "O", 1));
    EXPECT_EQ(table.entries[33].formula, "H2O2");
    EXPECT_EQ(table.entries[0].formula, "H2O1");
}

TEST(MassTable, AdjustedFormulaTextStaysWithinTwentyCharacters) {
    MassTable table = defaultMassTable();
    // Tryptophan with bromine, chlorine and fluorine: the text no longer fits, the masses still count it all.
    ASSERT_TRUE(AdjustElementCount(table, 'W', "Br", 1));
    ASSERT_TRUE(AdjustElementCount(table, 'W', "Cl", 1));
    ASSERT_TRUE(AdjustElementCount(table, 'W', "F", 1));
    const MassEntry& trp = table.entryFor('W');
    EXPECT_EQ(trp.formula, "C11H10N2O1Br1Cl1F1");
    ASSERT_TRUE(AdjustElementCount(table, 'W', "I", 100));
    EXPECT_EQ(trp.formula.size(), kFormulaLength);
    EXPECT_NEAR(trp.mass[kMonoMass],
                FormulaMasses(table.elements, "C11H10N2O1")[kMonoMass] + 78.9183376 + 34.96885268 + 18.99840316 +
                    100 * 126.9044719,
                0.00001);
}

TEST(MassTable, EmptyElementTableGivesZeroMasses) {
    MassTable table;
    SetBuiltInResidues(table);
    RecomputeMassTable(table);
    EXPECT_EQ(ResidueMass(table, kAverageMass, 'A'), 0);
    EXPECT_EQ(CysState(table), 2);
    EXPECT_EQ(CysStatusText(table), "Cys is modified - 0 Da.");
}

TEST(MassTable, GlobalTableStartsUsable) {
    EXPECT_EQ(globalMassTable().entryFor('G').formula, "C2H3N1O1");
    EXPECT_GT(ResidueMass(globalMassTable(), kMonoMass, 'G'), 57.02);
}

}  // namespace
}  // namespace korva
