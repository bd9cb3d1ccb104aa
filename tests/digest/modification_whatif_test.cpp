// The what-if list: the residue set, the refused inputs, sites up to four, the columns of a peptide without a
// site, a deamidation, and the copy texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/formula.h"
#include "core/mass_table.h"
#include "digest/modification_whatif.h"

namespace korva {
namespace {

PeptideRecord peptide(int number, int start, int end, double mono) {
    PeptideRecord p;
    p.number = number;
    p.start = start;
    p.end = end;
    p.mass[kMonoMass] = mono;
    p.mass[kAverageMass] = mono + 1;
    return p;
}

class WhatIf : public ::testing::Test {
protected:
    MassTable table = defaultMassTable();
    WhatIfEnvironment environment{kMonoMass, 4, 1.00727};
    // AAK: no site; SSTSSTK: six; PEPTIDEK: one.
    WhatIfSession session{table, environment, "AAKSSTSSTKPEPTIDEK",
                          {peptide(1, 1, 3, 300.0), peptide(2, 4, 10, 700.0), peptide(3, 11, 18, 900.0)}};
};

TEST_F(WhatIf, ResidueSetIsUpperCasedAndKeepsOnlyCodes) {
    EXPECT_EQ(WhatIfResidueSet(table, "sty"), "STY");
    EXPECT_EQ(WhatIfResidueSet(table, "S; T#S"), "ST");
    EXPECT_EQ(WhatIfResidueSet(table, "#;9"), "");
}

TEST_F(WhatIf, SitesGiveUpToFourMassesAndBlanksOtherwise) {
    const WhatIfResult r = session.calculate({"Phosphoryl", "st", "H1P1O3"});
    ASSERT_TRUE(r.valid);
    const double phospho = FormulaMasses(table.elements, "H1P1O3")[kMonoMass];
    EXPECT_EQ(r.status, "Modified residues: ST   Mass: " + std::string(std::to_string(phospho)).substr(0, 7) + " [Monoiso.]");
    EXPECT_EQ(r.header, "Num From- To     Mass       mod.x1      mod.x2      mod.x3      mod.x4    Sequence");
    ASSERT_EQ(r.values.size(), 3u);
    EXPECT_EQ(r.values[0].size(), 1u);
    EXPECT_EQ(r.values[1].size(), 5u);
    EXPECT_EQ(r.values[2].size(), 2u);
    EXPECT_DOUBLE_EQ(r.values[1][4], 700.0 + 1.00727 + 4 * phospho);
    EXPECT_EQ(r.lines[0], "  1    1-  3    301.0073" + std::string(4 * 12, ' ') + "  AAK");
    EXPECT_EQ(r.lines[2].substr(0, 36), "  3   11- 18    901.0073    980.9736");
    ASSERT_EQ(r.masses.size(), 1u + 5u + 2u);
    EXPECT_EQ(r.masses[5].row, 1);
    EXPECT_EQ(r.masses[5].modifications, 4);
    EXPECT_EQ(WhatIfMassListText(r, 4).substr(0, 46), "   # mod  mass\r\n   0  0  301.0073\r\n   1  0  70");
    EXPECT_EQ(WhatIfListText(r).substr(0, r.header.size() + 2), r.header + "\r\n");
}

TEST_F(WhatIf, DeamidationIsASmallModificationLikeAnyOther) {
    const WhatIfResult r = session.calculate({"Deamidated", "nq", "-H1N1+O1"});
    ASSERT_TRUE(r.valid);
    EXPECT_NEAR(r.modificationMass, 0.984016, 1e-5);
    EXPECT_EQ(r.values[0].size(), 1u);   // AAK has no N or Q
}

TEST_F(WhatIf, RefusedInputs) {
    for (const WhatIfModification& m : std::vector<WhatIfModification>{
             {"", "ST", ""}, {"", "ST", "Zz9"}, {"", "#;9", "P1O3"}, {"", "", "P1O3"}}) {
        SCOPED_TRACE(m.residues + "|" + m.formula);
        const WhatIfResult r = session.calculate(m);
        EXPECT_FALSE(r.valid);
        EXPECT_TRUE(r.lines.empty());
        EXPECT_TRUE(WhatIfListText(r).empty());
    }
}

TEST_F(WhatIf, OpeningLinesAndLongSequences) {
    EXPECT_EQ(session.openingLines()[1], "  1    1-  3    301.0073");
    WhatIfSession longOne{table, {kAverageMass, 2, 1.00727}, std::string(30, 'S'), {peptide(1, 1, 30, 2000)}};
    const WhatIfResult r = longOne.calculate({"", "S", "H1P1O3"});
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.status.substr(r.status.size() - 9), "[Average]");
    EXPECT_EQ(r.lines[0].substr(r.lines[0].size() - 29), "  " + std::string(25, 'S') + "..");
}

}  // namespace
}  // namespace korva
