// The peptide window's texts beyond the list: the partially modified forms of a peptide, the printed cleavage
// report, the copy-special texts; and a stretch of a sequence as a sequence of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_fragment.h"
#include "core/sequence_record.h"
#include "digest/peptide_report.h"

namespace korva {
namespace {

class PeptideReport : public ::testing::Test {
protected:
    void SetUp() override {
        InitRecord(*record, table.terminals);
        SetResidues(*record, "MKSTMYMKWSMK");
        AssignChains(*record, false);
        record->name = "test protein";
    }
    void modify(int position, const char* name, const char* formula) {
        GroupSlot slot;
        SetGroupFormula(slot, table.elements, name, formula);
        slot.position = position;
        ASSERT_GT(AddModification(*record, slot), 0);
    }
    PeptideRecord peptide(int number, int start, int end, double mono) const {
        PeptideRecord p;
        p.number = number;
        p.start = start;
        p.end = end;
        p.mass = {0, std::round(mono), mono + 0.5, mono};
        FillPeptideModifications(p, *record);
        return p;
    }
    std::string residues(const PeptideRecord& p) const {
        return std::string(record->sequence().substr(static_cast<size_t>(p.start - 1), static_cast<size_t>(p.end - p.start + 1)));
    }

    MassTable table = defaultMassTable();
    std::unique_ptr<SequenceRecord> record = std::make_unique<SequenceRecord>();
    PeptideDisplay display = [] {
        PeptideDisplay d;
        d.massType = kMonoMass;
        d.proton = 1.0;
        return d;
    }();
    PeptideSequenceText sequence = [this](const PeptideRecord& p) { return residues(p); };
};

TEST_F(PeptideReport, PaneListsModificationsUnmodifiedRowAndDistinctSubsetsOfTheFirstFour) {
    // Five oxidised or phosphorylated residues in 1..12: the pane takes the first four.
    modify(1, "Oxidation", "O1");
    modify(5, "Oxidation", "O1");
    modify(3, "Phospho", "H1P1O3");
    modify(7, "Oxidation", "O1");
    modify(11, "Oxidation", "O1");
    const PeptideRecord whole = peptide(1, 1, 12, 2000.0);
    ASSERT_EQ(whole.modificationCount, 5);
    EXPECT_EQ(whole.modifications[0], 1);   // residue order, not slot order
    EXPECT_EQ(whole.modifications[1], 3);
    const auto codes = ParsePeptideColumns("C");
    const auto lines = PartialModificationPane(*record, table, whole, codes, display, sequence);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].text.substr(0, 28), "[Met1] Oxidation  15.99 Da -");
    EXPECT_NE(lines[0].text.find("[Ser3] Phospho  79.97 Da - "), std::string::npos);
    EXPECT_EQ(lines[1].text, "Unmodified peptide:");
    const double unmodified = 2000.0 - 4 * 15.994915 - 79.966331;
    char expected[64];
    std::snprintf(expected, sizeof expected, "  1   %8.2f MKSTMYMKWSMK", unmodified);
    EXPECT_EQ(lines[2].text, expected);
    EXPECT_EQ(lines[3].text, "Partially modified peptide (only first 4 modifications):");
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].blue, i == 0 || i == 1 || i == 3) << i;
    // Four modifications, three of them alike: the 15 subsets weigh only 7 distinct masses (0..3 O, with or
    // without the phosphate, less the empty one).
    EXPECT_EQ(lines.size(), 4u + 7u);

    // One modification: the unmodified row and no partial forms.
    const PeptideRecord first = peptide(2, 1, 2, 300.0);
    const auto single = PartialModificationPane(*record, table, first, codes, display, sequence);
    ASSERT_EQ(single.size(), 3u);
    EXPECT_TRUE(PartialModificationPane(*record, table, peptide(3, 9, 10, 300.0), codes, display, sequence).empty());
}

TEST_F(PeptideReport, CleavageReportPrintsHeaderRowsCompositionAndTheFootnotesOfShownColumns) {
    DigestRequest request;
    request.enzymeName = "Lys-C";
    request.specificity = "/K";
    std::vector<PeptideRecord> peptides;
    for (int i = 0; i < 12; ++i) {
        PeptideRecord p = peptide(i + 1, 1, 2, 250.0 + i);
        p.composition[12] = i;   // Met
        p.missedCleavages = i == 11 ? 1 : 0;
        peptides.push_back(p);
    }
    CleavageReportOptions options;
    options.composition = true;
    options.comment = "batch 7";
    options.chargeAtPh = 7;
    options.pkSet = 3;
    options.altMassFile = "AA_ALT";
    options.altNTerminal = "H";
    options.altCTerminal = "OH";
    const auto codes = ParsePeptideColumns("EHINM");
    const auto lines = CleavageReportLines(*record, table, request, 1, peptides, codes, display, sequence, options);
    ASSERT_GT(lines.size(), 30u);
    EXPECT_EQ(lines[0].text, "Enzyme: Lys-C           Parameters: /K");
    EXPECT_EQ(lines[0].right, "Partials: 1");
    EXPECT_EQ(lines[1].text, "Peptide mass values are: monoisotopic");
    EXPECT_EQ(lines[2].text, "Comment: batch 7");
    EXPECT_TRUE(lines[4].bold);
    EXPECT_EQ(lines[4].text.substr(0, 14), "Num   From-To ");
    EXPECT_EQ(lines[5].text.substr(0, 14), "  1     1-  2 ");
    EXPECT_EQ(lines[16].text.substr(0, 8), " 12 1   ");
    std::vector<std::string> texts;
    int headers = 0;
    for (const auto& line : lines) {
        texts.push_back(line.text);
        if (line.text == "  #  X  D  N  T  S  E  Q  P  G  A  V  C  M  I  L  Y  F  K  H  W  R") ++headers;
    }
    EXPECT_EQ(headers, 2);   // before rows 1 and 11
    EXPECT_NE(std::find(texts.begin(), texts.end(), "  3  0  0  0  0  0  0  0  0  0  0  0  0  2  0  0  0  0  0  0  0  0"), texts.end());
    const std::vector<std::string> footnotes(texts.end() - 5, texts.end());
    EXPECT_EQ(footnotes, (std::vector<std::string>{
                             "Charge is calculated at pH: 7",
                             "pI is calculated by mode: Rickard, Strohl & Nielsen",
                             "Alternate mass column is based on AA_ALT.   Charge state: 1.  N-term: H.  C-term: OH",
                             "The \"Add mass\" column shows M + 42.011 Da (not based on MH+).",
                             "Superscript shows number of partial (missed) cleavages"}));
}

TEST_F(PeptideReport, CopySpecialTexts) {
    PeptideRecord a = peptide(1, 1, 2, 300.0);
    a.pI = 9.5;
    PeptideRecord b = peptide(2, 3, 8, 700.0);
    b.pI = 5.25;
    const std::vector<PeptideRecord> rows = {a, b};
    const auto codes = ParsePeptideColumns("EID");
    auto text = [&](CopySpecialChoice choice) {
        return CopySpecialText(choice, rows, codes, display, sequence, true, *record, "Lys-C");
    };
    CopySpecialChoice choice;
    choice.item = CopySpecialChoice::MassList;
    choice.charges = 2;
    EXPECT_EQ(text(choice), "301.000000\r\n151.000000\r\n701.000000\r\n351.000000\r\n");
    choice.item = CopySpecialChoice::Sequences;
    EXPECT_EQ(text(choice), "MK\r\nSTMYMK\r\n");
    choice.item = CopySpecialChoice::Columns;
    choice.columns = {kColPI, kSequenceSection};
    EXPECT_EQ(text(choice), "pI\tSequence\r\n9.50\tMK\r\n5.25\tSTMYMK\r\n");
    choice.item = CopySpecialChoice::Coverage;
    EXPECT_EQ(text(choice), "COVERAGE MAP\r\ntest protein\r\nMKSTMYMKWSMK\r\nLEVEL\tLys-C\tPeptide\t255\r\n"
                            "#0\t1\t2\t 9.50\t\r\n#1\t3\t8\t 5.25\t\r\n");
    choice.columns = {kColFromTo};
    EXPECT_NE(text(choice).find("#1\t3\t8\t3-8\t\r\n"), std::string::npos);
}

TEST(SequenceFragment, KeepsOnlyWhatLiesInsideAndTheTerminiAtTheEnds) {
    const MassTable table = defaultMassTable();
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table.terminals);
    SetResidues(*record, "ACDEFGHIKLMNPQ");
    AssignChains(*record, false);
    record->name = std::string(100, 'n');
    record->numberingOffset = 10;
    SetGroupFormula(record->nTerminus, table.elements, "Acetyl", "C2H2O1");
    SetGroupFormula(record->cTerminus, table.elements, "Amide", "N1H2");
    GroupSlot oxidation;
    SetGroupFormula(oxidation, table.elements, "Oxidation", "O1");
    for (int position : {2, 11}) {
        oxidation.position = position;
        AddModification(*record, oxidation);
    }
    AddCrossLink(*record, 2, 6);
    AddCrossLink(*record, 6, 13);
    record->attributes[4] |= 2;   // highlight colour 2 on E5

    const auto fragment = std::make_unique<SequenceRecord>(SequenceFragment(*record, 12, 2, table.terminals));
    EXPECT_EQ(fragment->sequence(), "CDEFGHIKLMN");
    EXPECT_EQ(fragment->name.size(), kFragmentNameLength);
    EXPECT_EQ(fragment->name.substr(0, 22), "Fragment 12-22 of nnnn");
    EXPECT_EQ(fragment->numberingOffset, 0);
    EXPECT_EQ(fragment->nTerminus.name, table.terminals.nTerminal[0].name);
    EXPECT_EQ(fragment->cTerminus.name, table.terminals.cTerminal[0].name);
    EXPECT_EQ(FindModification(*fragment, 1)->name, "Oxidation");
    EXPECT_NE(FindModification(*fragment, 10), nullptr);
    EXPECT_EQ(CrossLinkCount(*fragment), 1);
    EXPECT_EQ(fragment->linkFirst[0], 1);
    EXPECT_EQ(fragment->linkSecond[0], 5);
    EXPECT_EQ(fragment->attributes[3] & kHighlightBits, 2);

    const auto whole = std::make_unique<SequenceRecord>(SequenceFragment(*record, 1, 14, table.terminals));
    EXPECT_EQ(whole->nTerminus.name, "Acetyl");
    EXPECT_EQ(whole->cTerminus.name, "Amide");
    EXPECT_EQ(CrossLinkCount(*whole), 2);
}

}  // namespace
}  // namespace korva
