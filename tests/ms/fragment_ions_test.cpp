#include "ms/fragment_ions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "ms/fragment_texts.h"
#include "platform/number_format.h"

namespace korva {
namespace {

constexpr double kElectron = 0.00054858;

struct Fixture {
    MassTable table = defaultMassTable();
    IonTable ions = DefaultIonTable(table.elements);
    FragmentInput input;
    Fixture(std::string_view peptide, MassType type = kMonoMass) {
        input.peptide = peptide;
        input.massType = type;
        SetTerminalGroup(input.nTerminus, table.terminals.nTerminal[0]);
        SetTerminalGroup(input.cTerminus, table.terminals.cTerminal[0]);
    }
    FragmentIons compute() const { return ComputeFragments(table, ions, input, kDefaultProtonMass); }
    double mono(std::string_view formula) const { return FormulaMasses(table.elements, formula)[kMonoMass]; }
};

// Slots of the shipped table.
enum { A = 1, B = 2, C = 3, D = 4, X = 7, Y = 8, Z = 9, V = 10, W = 11 };

TEST(FragmentIons, DefaultsGiveTheBackboneIonsOfGK) {
    Fixture fx("GK");
    const FragmentIons f = fx.compute();
    const double g = ResidueMass(fx.table, kMonoMass, 'G');
    const double k = ResidueMass(fx.table, kMonoMass, 'K');
    EXPECT_NEAR(f.value(B, 1), g + 1.007825, 1e-6);
    EXPECT_NEAR(f.value(Y, 2), k + 18.010565 + 1.007825, 1e-6);
    // Proton-based values of the ions' definitions (c = b + NH3, x = y + CO - H2, z = y - NH3), one electron
    // below the table's, which adds hydrogen atoms.
    struct Case { int slot; int position; double protonBased; };
    for (const Case& c : {Case{A, 1, 30.033826}, Case{B, 1, 58.028741}, Case{C, 1, 75.055290}, Case{X, 2, 173.092070},
                          Case{Y, 2, 147.112805}, Case{Z, 2, 130.086256}}) {
        SCOPED_TRACE(c.slot);
        EXPECT_NEAR(f.value(c.slot, c.position) - c.protonBased, kElectron, 2e-5);
    }
}

TEST(FragmentIons, BackboneSeriesKeepTheirDefiningRelationsOverRandomModifiedPeptides) {
    std::mt19937 random(20);
    const std::string residues = "ACDEFGHIKLMNPQRSTVWY";
    for (int round = 0; round < 200; ++round) {
        std::string peptide;
        const int n = 2 + static_cast<int>(random() % 30);
        for (int k = 0; k < n; ++k) peptide += residues[random() % residues.size()];
        Fixture fx(peptide, round % 2 ? kMonoMass : kAverageMass);
        SetTerminalGroup(fx.input.nTerminus, fx.table.terminals.nTerminal[6]);   // N-acetylation
        for (int k = 0; k < n; ++k)
            if (peptide[static_cast<size_t>(k)] == 'M') {
                PeptideModification m;
                SetGroupFormula(m.slot, fx.table.elements, "Oxidation", "O1");
                m.slot.position = k + 1;
                fx.input.modifications.push_back(m);
            }
        const FragmentIons f = fx.compute();
        const GroupMasses g = f.groups;
        const double p = kDefaultProtonMass;
        for (int i = 1; i < n; ++i) {
            SCOPED_TRACE(peptide + " " + std::to_string(i));
            // b(i) and y of the rest make the whole peptide with two hydrogens.
            EXPECT_NEAR(f.value(B, i) + f.value(Y, i + 1), f.peptideMass + 2 * g.hydrogen, 1e-9);
            EXPECT_NEAR(f.value(A, i), f.value(B, i) - g.carbonyl, 1e-9);
            EXPECT_NEAR(f.value(C, i), f.value(B, i) + g.ammonia, 1e-9);
            EXPECT_NEAR(f.value(X, i + 1), f.value(Y, i + 1) + g.carbonyl - 2 * g.hydrogen, 1e-9);
            EXPECT_NEAR(f.value(Z, i + 1), f.value(Y, i + 1) - g.ammonia, 1e-9);
            EXPECT_NEAR(f.mz(Y, i + 1, 3), (f.value(Y, i + 1) + 2 * p) / 3, 1e-9);
        }
        EXPECT_TRUE(std::isnan(f.value(B, n)));
        EXPECT_TRUE(std::isnan(f.value(Y, 1)));
    }
}

TEST(FragmentIons, SideChainIonsFollowTheirResidues) {
    Fixture fx("KLAGPIV");
    const FragmentIons f = fx.compute();
    const double a2 = f.value(A, 2);
    const double h = fx.mono("H1");
    // d: a less the side chain beyond the beta carbon (Leu loses C3H7 and gains the proton's place), none at A, G, P.
    EXPECT_NEAR(f.value(D, 2), a2 - fx.mono("C3H6") + (kDefaultProtonMass - h), 1e-6);
    for (int position : {3, 4, 5}) EXPECT_TRUE(std::isnan(f.value(D, position))) << position;
    EXPECT_FALSE(std::isnan(f.value(D, 6)));   // Ile keeps its beta methyl
    EXPECT_NEAR(f.value(D, 6), f.value(A, 6) - fx.mono("C2H4") + (kDefaultProtonMass - h), 1e-6);
    // v: y less the whole side chain and a hydrogen (an imine), one electron above like y; none at G and P.
    EXPECT_NEAR(f.value(V, 3), f.value(Y, 3) - fx.mono("C1H4"), 1e-6);
    EXPECT_TRUE(std::isnan(f.value(V, 4)));
    EXPECT_TRUE(std::isnan(f.value(V, 5)));
    // w: z + H less the side chain beyond the beta carbon, one electron above like the backbone ions.
    EXPECT_NEAR(f.value(W, 2), f.value(Z, 2) + h - fx.mono("C3H7"), 1e-6);
}

TEST(FragmentIons, DashesForValuesAtOrAboveTheIntactPeptide) {
    Fixture fx("PEPTIDE");
    SetIonFormula(fx.ions[B - 1], fx.table.elements, "C40");
    const FragmentIons f = fx.compute();
    EXPECT_TRUE(std::isnan(f.value(B, 6)));     // b6 + 480 Da is heavier than the peptide
    EXPECT_FALSE(std::isnan(f.value(B, 1)));
    const std::string row = FragmentRow(f, fx.ions, 6, 1, 3);
    EXPECT_THAT(row, testing::HasSubstr("         - "));
}

TEST(FragmentIons, CyclingTheProtonsOfYMovesEveryValueByTwoProtons) {
    Fixture fx("SAMPLER");
    const FragmentIons before = fx.compute();
    fx.ions[Y - 1].protons = 0;
    const FragmentIons after = fx.compute();
    for (int i = 2; i <= 7; ++i) EXPECT_NEAR(before.value(Y, i) - after.value(Y, i), 2 * kDefaultProtonMass, 1e-9);
    EXPECT_EQ(IonLabel(fx.ions[Y - 1]), "y");
    EXPECT_EQ(IonLabel(before.peptide.empty() ? fx.ions[0] : DefaultIonTable(fx.table.elements)[Y - 1]), "y\"");
}

TEST(FragmentIons, NeutralLossLeavesTheFragmentsThatHoldItsPosition) {
    Fixture fx("PEPSTIDEK");
    const FragmentIons plain = fx.compute();
    fx.input.losses[0] = {4, -97.977, true};   // phosphoric acid off the serine; the sign does not matter
    fx.input.losses[1] = {2, 50, false};       // not ticked
    const FragmentIons lost = fx.compute();
    for (int i = 1; i <= 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(plain.nBase[i - 1] - lost.nBase[i - 1], i >= 4 ? 97.977 : 0.0, 1e-9);
        EXPECT_NEAR(plain.cBase[i - 1] - lost.cBase[i - 1], i <= 4 ? 97.977 : 0.0, 1e-9);
    }
    EXPECT_EQ(NeutralLossLabel(lost, 2), pascalFormat("m/z %8.3f", {(lost.peptideMass - 97.977 + 2 * kDefaultProtonMass) / 2}));
}

TEST(FragmentIons, ChargeChoicesShrinkWithLongPeptidesAndNeverDivideByZero) {
    struct Case { int length; int shown; int highest; };
    for (const Case& c : {Case{0, 7, 9}, Case{10, 0, 9}, Case{10, 7, 9}, Case{115, 7, 10 - 1}, Case{400, 7, 3},
                          Case{400, 12, 2}, Case{150, 7, 7}}) {
        EXPECT_EQ(HighestChargeOffered(c.length, c.shown), c.highest) << c.length << " x " << c.shown;
    }
}

TEST(FragmentIons, SortedMassListIsLabelledAndCapped) {
    Fixture fx("GK");
    const FragmentIons f = fx.compute();
    const std::vector<LabelledMass> list = SortedMassList(f, fx.ions, 2);
    ASSERT_FALSE(list.empty());
    for (size_t k = 1; k < list.size(); ++k) EXPECT_LE(list[k - 1].mz, list[k].mz);
    const auto y1 = std::find_if(list.begin(), list.end(), [](const LabelledMass& m) { return m.slot == Y && m.charge == 2; });
    ASSERT_NE(y1, list.end());
    EXPECT_EQ(y1->label, "  y\"  1 ++");

    std::string peptide(400, 'A');
    Fixture big(peptide);
    for (IonDefinition& ion : big.ions) ion.shown = !ion.label.empty();
    EXPECT_EQ(SortedMassList(big.compute(), big.ions, 9).size(), static_cast<size_t>(kMaxFragmentValues));
}

TEST(FragmentIons, ExpectedIonMarksFollowSerineThreonineAndArginine) {
    const std::vector<uint16_t> marks = ExpectedIonMarks("GASKRLG");
    auto has = [&](int position, int series) { return (marks[static_cast<size_t>(position - 1)] >> series) & 1; };
    EXPECT_TRUE(has(1, kSeriesB));
    EXPECT_FALSE(has(1, kSeriesY));
    EXPECT_FALSE(has(7, kSeriesB));
    EXPECT_FALSE(has(2, kSeriesBWater));   // no S or T yet
    EXPECT_TRUE(has(3, kSeriesBWater));
    EXPECT_TRUE(has(3, kSeriesYWater));
    EXPECT_FALSE(has(4, kSeriesYWater));   // after the last S
    EXPECT_TRUE(has(5, kSeriesYAmmonia));
    EXPECT_FALSE(has(6, kSeriesYAmmonia));  // after the last R
}

TEST(FragmentIons, LossPageNeedsSerineThreonineOrArginine) {
    Fixture fx("ASGRK");
    const FragmentIons f = fx.compute();
    const std::vector<LossRow> rows = LossPage(f);
    EXPECT_TRUE(std::isnan(rows[0].bWater));
    EXPECT_NEAR(rows[1].bWater, f.value(B, 2) - f.groups.water, 1e-9);
    EXPECT_NEAR(rows[3].yAmmonia, f.value(Y, 4) - f.groups.ammonia, 1e-9);
    EXPECT_TRUE(std::isnan(rows[4].yAmmonia));
    EXPECT_TRUE(std::isnan(rows[2].yWater));
    const std::vector<std::string> lines = LossPageLines(f, rows);
    EXPECT_EQ(lines[0], "   b-H2O       Res.      y-NH3      y-H2O");
    EXPECT_EQ(lines.size(), 6u);
}

TEST(FragmentIons, InternalFragmentsAreDirectedAndDeduplicated) {
    Fixture fx("GPAPAK");
    const FragmentIons f = fx.compute();
    const std::vector<InternalFragment> list = InternalFragments(f, fx.input, fx.table);
    std::vector<std::string> texts;
    for (const InternalFragment& i : list) texts.push_back(i.residues);
    // From P2: PA PAP PAPA PAPAK; from P4: PA PAK; ending before K6: PA APA PAPA GPAPA. Nothing starts at K6.
    EXPECT_THAT(texts, testing::UnorderedElementsAre("PA", "PAP", "PAPA", "PAPAK", "PAK", "APA", "GPAPA"));
    for (size_t k = 1; k < list.size(); ++k) EXPECT_LE(std::llround(list[k - 1].mass * 1000), std::llround(list[k].mass * 1000));
    const InternalFragment& pa = *std::find_if(list.begin(), list.end(), [](auto& i) { return i.residues == "PA"; });
    EXPECT_NEAR(pa.mass, ResidueMass(fx.table, kMonoMass, 'P') + ResidueMass(fx.table, kMonoMass, 'A') + kDefaultProtonMass, 1e-9);
    EXPECT_NEAR(pa.mass - pa.massLessCO, fx.mono("C1O1"), 1e-9);
}

TEST(FragmentIons, ImmoniumIonsInStandardOrderBrokenIntoLines) {
    Fixture fx("WRYKAGDN");
    const std::vector<ImmoniumIon> ions = ImmoniumIons(fx.table, fx.input.peptide);
    ASSERT_EQ(ions.size(), 8u);
    EXPECT_EQ(ions[0].residue, 'D');
    EXPECT_EQ(ions[7].residue, 'R');
    EXPECT_NEAR(ions[0].mass, ResidueMass(fx.table, kMonoMass, 'D') - 26.9871, 1e-4);
    const std::vector<std::string> lines = ImmoniumLines(ImmoniumIons(fx.table, "DNTSEQPGAVCMILYFKHWR"), 3);
    ASSERT_GT(lines.size(), 1u);
    for (const std::string& line : lines) {
        EXPECT_EQ(line[0], '-');
        EXPECT_LE(line.size(), 68u + 11u);
    }
    EXPECT_THAT(lines[0], testing::StartsWith("-  88.040[D]  87.056[N]"));
}

}  // namespace
}  // namespace korva
