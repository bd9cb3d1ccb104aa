/*
 * Checks that BuildSequenceInfo turns a sequence record into residue, chain, modification and
 * cross-link counts, masses, extinction and pI values, and that SequenceInfoText lays each page
 * out as CRLF-ended lines. The helpers build every record in one order: InitRecord with the
 * table's terminals, then SetResidues, then AssignChains. infoOf then passes one fixed origin and
 * the shared isotope tables into BuildSequenceInfo. Later tests cover "n.d." wherever a value
 * needs a division by zero, amount and concentration conversions, the limits of the isotope list,
 * and residue groups that must add up to the whole sequence.
 */
#include "shell/sequence_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/isoelectric_point.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "core/standard_residues.h"
#include "platform/number_format.h"
#include "tests/test_support.h"

namespace korva {
namespace {

// A function-local static, so the default table is built on first use and every test reads the
// same instance.
const MassTable& table() {
    static const MassTable t = defaultMassTable();
    return t;
}

// Both tables are loaded once, from the test data folder; the lambda runs only on the first call,
// and the -> dereferences expect each load to yield a result.
const IsotopeTables& isotopeTables() {
    static const IsotopeTables tables = [] {
        IsotopeTables t;
        t.nominal = LoadIsotopeTable(test::dataFolder())->table;
        t.isotopes = LoadStableIsotopes(test::dataFolder())->table;
        return t;
    }();
    return tables;
}

std::unique_ptr<SequenceRecord> recordOf(std::string_view residues) {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table().terminals);
    SetResidues(*record, residues);
    AssignChains(*record, false);
    return record;
}

// The origin is fixed, so every info built here reports "/data/x.seq   Pos: 3"; counts defaults to
// all zero.
SequenceInfo infoOf(const SequenceRecord& record, HighlightCounts counts = {}) {
    SequenceOrigin origin;
    origin.text = "/data/x.seq";
    origin.recordNumber = 3;
    return BuildSequenceInfo(table(), record, origin, {counts, true, &isotopeTables()});
}

// Counts CRLF pairs, not lines, resuming two characters past each hit so that no pair is counted
// twice: "a\r\nb\r\n" gives 2, while a last line without CRLF adds nothing.
size_t lineCount(const std::string& text) {
    size_t n = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
    return n;
}

TEST(SequenceInfo, TwoChainRecordOnEveryPage) {
    // chainA has 60 residues and chainB 8 + 31 = 39; the "-" separator makes 100 characters but
    // only 99 residues.
    const std::string chainA(60, 'A'), chainB = "WYCKDEHR" + std::string(31, 'G');
    auto record = recordOf(chainA + "-" + chainB);   // 100 characters
    ASSERT_EQ(record->length, 100);
    GroupSlot phospho;
    SetGroupFormula(phospho, table().elements, "Phosphoryl", "P1O3H1");
    phospho.position = 70;
    AddModification(*record, phospho);
    AddCrossLink(*record, 63, 64);
    // 33 underlined of 99 residues is printed below as 33.3%.
    const SequenceInfo info = infoOf(*record, {10, 33});
    EXPECT_EQ(info.residues, 99);
    EXPECT_EQ(info.chains, 2);
    EXPECT_EQ(info.modifications, 1);
    EXPECT_EQ(info.crossLinks, 1);
    EXPECT_EQ(info.classes[StandardResidueIndex('A')], 60);
    EXPECT_EQ(info.origin, "/data/x.seq   Pos: 3");
    // One tryptophan (5690) and one tyrosine (1280) make up the value.
    EXPECT_EQ(info.extinction, 5690 + 1280);   // one cysteine is no cystine
    EXPECT_DOUBLE_EQ(info.averageMass, ProteinMass(table(), *record, kAverageMass));
    // Each pK set passed as such, cystine and thiol alike.
    for (int set = 1; set <= 3; ++set)
        EXPECT_DOUBLE_EQ(info.pI[set - 1][1],
                         IsoelectricPoint(table(), *record, 1, 100, set, true, false, 0, 0, kSummaryPITolerance));
    // pK sets 1 and 2 must give different first-column pI values, so the set index really reaches
    // the calculation.
    EXPECT_NE(info.pI[0][0], info.pI[1][0]);

    const std::string sequence = SequenceInfoText(info, SequenceInfoPage::Sequence, false);
    EXPECT_EQ(sequence.rfind("Sequence information\r\nName: ", 0), 0u) << sequence;
    EXPECT_NE(sequence.find("\r\nUnderlined residues: 33 [33.3%]\r\n"), std::string::npos) << sequence;
    EXPECT_NE(sequence.find("\r\nNumber of residues: 99\r\n"), std::string::npos);
    EXPECT_NE(sequence.find("\r\nSequence (99 residues): " + chainA + "-" + chainB + "\r\n"), std::string::npos);

    const std::string composition = SequenceInfoText(info, SequenceInfoPage::Composition, false);
    // Percentages are taken of the 99 residues, not the 100 characters: 60 alanines are 60/99 =
    // 60.61%.
    EXPECT_EQ(composition.rfind("Amino acid composition:\r\n\r\nRes   #   %\r\nXxx   0  0.00\r\n", 0), 0u) << composition;
    EXPECT_NE(composition.find("\r\nAla  60 60.61\r\n"), std::string::npos) << composition;
    EXPECT_NE(composition.find("\r\n\r\nElemental composition:\r\n\r\nAtom   #   %\r\n C  "), std::string::npos);

    const std::string masses = SequenceInfoText(info, SequenceInfoPage::MassValues, true);
    EXPECT_EQ(lineCount(masses), 31u);
    // 1.00727647 is the proton mass: MH3- takes three protons off the neutral mass and divides by
    // the charge, for both average and monoisotopic columns.
    EXPECT_NE(masses.find(pascalFormat("MH3- %11.4f %11.4f", {(info.averageMass - 3 * 1.00727647) / 3,
                                                             (info.monoMass - 3 * 1.00727647) / 3})),
              std::string::npos) << masses;
    EXPECT_TRUE(SequenceInfoText(info, SequenceInfoPage::Calculations, false).empty());

    // A phosphopeptide of C, H, N, O, P, S: the lightest molecule is the monoisotopic one.
    const std::vector<IsotopeLine> lines = IsotopeLines(info);
    // The list length follows the monoisotopic mass: a mass of 7245 Da, for example, rounds to 7
    // and gives 7 + 12 = 19 lines.
    ASSERT_EQ(lines.size(), static_cast<size_t>(std::lround(info.monoMass / 1000)) + 12);
    EXPECT_NEAR(lines[0].mass, info.monoMass, 1e-6);
    const std::string isotopes = SequenceInfoText(info, SequenceInfoPage::Isotope, false);
    // One header line plus one CRLF-ended line per isotope entry.
    EXPECT_EQ(lineCount(isotopes), lines.size() + 1);
    EXPECT_EQ(isotopes.rfind("Mass\tAbund.\tRelative(%)\r\n", 0), 0u);
    // The most abundant peak is scaled to exactly 100% relative abundance.
    EXPECT_NE(isotopes.find("\t100.0000\r\n"), std::string::npos) << isotopes;
}

TEST(SequenceInfo, WhatCannotBeComputedIsNotDetermined) {
    // Both an empty string and separators alone leave zero residues.
    for (const char* residues : {"", "--"}) {
        const SequenceInfo info = infoOf(*recordOf(residues), {0, 0});
        EXPECT_EQ(info.residues, 0) << residues;
        // A zero denominator yields "n.d." rather than a divided number.
        EXPECT_EQ(PercentText("%2.1f", 5, info.residues), "n.d.");
        const std::string sequence = SequenceInfoText(info, SequenceInfoPage::Sequence, false);
        EXPECT_EQ(sequence.find("INF"), std::string::npos) << sequence;
        EXPECT_EQ(sequence.find("NAN"), std::string::npos) << sequence;
        EXPECT_NE(SequenceInfoText(info, SequenceInfoPage::Composition, false).find("Asp   0 n.d."), std::string::npos);
    }
    // With zero mass there is no amount to convert and no absorbance to report.
    SequenceInfo info = infoOf(*recordOf(""));
    EXPECT_EQ(AbsorbanceText(info), "n.d.");
    EXPECT_EQ(ConvertAmount(info, 3, 1).result, "n.d.");
    // No tryptophan or tyrosine: no extinction to divide by.
    info = infoOf(*recordOf("ACDEK"));
    EXPECT_EQ(info.extinction, 0);
    // Concentration needs a division by the extinction, so it is "n.d."; absorbance multiplies
    // instead, so it is a plain zero.
    EXPECT_EQ(ConcentrationText(info, 0.5), "n.d.");
    EXPECT_EQ(AbsorbanceText(info), "0.000");
}

TEST(SequenceInfo, Conversions) {
    SequenceInfo info;
    info.averageMass = 10000;
    const Conversion toAmount = ConvertAmount(info, 3, 1);
    // 1 ng of a 10000 Da protein is 1e-9 / 1e4 = 1e-13 mol, 100 fmol; likewise 2 pmol is 2e-12 ×
    // 1e4 g = 20 ng.
    EXPECT_EQ(toAmount.result, " 100.000 fmol");
    EXPECT_EQ(toAmount.reference[2], "5 ng =  500.000 fmol");
    EXPECT_EQ(ConvertAmount(info, 0, 2).result, "  20.000 ng");
    EXPECT_EQ(ConvertAmount(info, 0, 150).result, " 1500.00 ng");   // "%8.2f " above 1000
    EXPECT_EQ(ConvertAmount(info, 4, 1).result, " 100.000 pmol");
    EXPECT_EQ(ConvertAmount(info, 5, 200).result, " 20000.0 nmol");
    info.extinction = 20000;
    // Concentration is absorbance × mass / extinction: 1 × 10000 / 20000 = 0.5 mg/ml.
    EXPECT_EQ(ConcentrationText(info, 1), "   0.500 mg/ml");
}

TEST(SequenceInfo, IsotopePageLimitsAndLightestMass) {
    // A selenocysteine: the lightest molecule carries 74Se, six daltons below the monoisotopic mass.
    auto seleno = recordOf("GGCGG");
    GroupSlot se;
    // The formula takes one sulfur off the cysteine at position 3 and puts one selenium on.
    SetGroupFormula(se, table().elements, "Seleno", "-S1+Se1");
    se.position = 3;
    AddModification(*seleno, se);
    const SequenceInfo withSe = infoOf(*seleno);
    ASSERT_EQ(withSe.isotopeState, IsotopeListState::Listed) << withSe.isotopeProblem;
    // 79.9165218 and 73.9224759 are the masses of 80Se and 74Se; the monoisotopic mass uses 80Se,
    // while the first listed line uses the lighter 74Se.
    EXPECT_NEAR(IsotopeLines(withSe)[0].mass, withSe.monoMass - (79.9165218 - 73.9224759), 1e-5);

    // Exactly 70 kDa is refused.
    auto big = recordOf(std::string(1000, 'G'));
    const double plain = ProteinMass(table(), *big, kMonoMass);
    GroupSlot weight;
    weight.name = "Weight";
    weight.position = 1;
    // The modification is sized to bring the monoisotopic mass of 1000 glycines up to 70000.
    weight.mass[kMonoMass] = weight.mass[kAverageMass] = 70000 - plain;
    AddModification(*big, weight);
    // Floating-point sums can miss 70000 by a rounding step, so the gap is closed again, at most
    // eight times, until the mass is exact.
    for (int k = 0; k < 8 && ProteinMass(table(), *big, kMonoMass) != 70000; ++k) {
        const double gap = 70000 - ProteinMass(table(), *big, kMonoMass);
        big->modifications[0].mass[kMonoMass] += gap;
    }
    const SequenceInfo at70 = infoOf(*big);
    // Exact equality is asserted so that the boundary itself, and not a value just above it, is
    // the one refused.
    ASSERT_EQ(at70.monoMass, 70000.0);
    EXPECT_EQ(at70.isotopeState, IsotopeListState::TooBig);
    EXPECT_TRUE(IsotopeLines(at70).empty());
    EXPECT_EQ(IsotopeListMessage(at70), "Sorry\rProtein is too big (> 70 kDa)");

    // Without tables, no list and a line that says so.
    SequenceOrigin origin;
    // A null isotope-table pointer leaves BuildSequenceInfo nothing to list isotopes from.
    const SequenceInfo noTables = BuildSequenceInfo(table(), *recordOf("PEPTIDE"), origin, {{}, true, nullptr});
    EXPECT_TRUE(IsotopeLines(noTables).empty());
    EXPECT_NE(SequenceInfoText(noTables, SequenceInfoPage::Isotope, false).find("ATOMDIST.TXT"), std::string::npos);
}

TEST(SequenceInfo, ResidueGroupsCoverEveryResidue) {
    const SequenceInfo info = infoOf(*recordOf("DEHRKNQSTMCPGAVILFYWXB"));
    int total = 0;
    // Each of the 22 letters appears once, so the group counts must add up to 22 for no residue to
    // be left out.
    for (const ResidueGroup& group : ResidueGroups(info)) total += group.count;
    EXPECT_EQ(total, 22);
    EXPECT_EQ(ResidueGroups(info)[3].count, 5);   // M, C, P and the two others
}

}  // namespace
}  // namespace korva
