#include "ms/fragment_texts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "core/sequence_record.h"
#include "platform/number_format.h"

namespace korva {
namespace {

struct Peptide {
    MassTable table = defaultMassTable();
    IonTable ions = DefaultIonTable(table.elements);
    FragmentInput input;
    explicit Peptide(std::string_view residues) {
        input.peptide = residues;
        SetTerminalGroup(input.nTerminus, table.terminals.nTerminal[0]);
        SetTerminalGroup(input.cTerminus, table.terminals.cTerminal[0]);
    }
    FragmentIons compute() const { return ComputeFragments(table, ions, input, kDefaultProtonMass); }
};

TEST(FragmentTexts, TableRowsAndTitles) {
    Peptide p("GK");
    const FragmentIons f = p.compute();
    EXPECT_EQ(FragmentTitleLine(p.ions), "      a          b        Res:        x\"         y\"         z\"         v\"         w\"    ");
    EXPECT_EQ(FragmentRow(f, p.ions, 1, 1, 3),
              "    30.034     58.029   1 G  2          -          -          -          -          - ");
    // Four decimals everywhere a value stands.
    const std::string row = FragmentRow(f, p.ions, 2, 2, 4);
    EXPECT_TRUE(std::regex_search(row, std::regex(R"(^\s+- \s+- \s+2 K  1\s+\d+\.\d{4} \s+\d+\.\d{4} \s+\d+\.\d{4} )"))) << row;
}

TEST(FragmentTexts, TableBlocksPerChargeThenImmoniumIons) {
    Peptide p("SAMPLER");
    const FragmentIons f = p.compute();
    const std::vector<std::string> lines = FragmentTableLines(f, p.ions, ImmoniumIons(p.table, p.input.peptide), {3, 3});
    ASSERT_EQ(lines.size(), 7u + 1 + 7 + 1 + 7 + 1 + 1);
    EXPECT_EQ(lines[7], "- Ion charge state: 2");
    EXPECT_EQ(lines[15], "- Ion charge state: 3");
    EXPECT_EQ(lines[23], "- Related immonium ions:");
    EXPECT_THAT(lines[24], testing::StartsWith("-  60.045[S]"));
}

TEST(FragmentTexts, CopyAndCopySpecial) {
    Peptide p("GAK");
    const FragmentIons f = p.compute();
    const std::string plain = FragmentCopyText(f, p.ions, ImmoniumIons(p.table, "GAK"), {3, 1}, false);
    EXPECT_THAT(plain, testing::StartsWith("MS/MS fragmentation of peptide:\r\nGAK\r\n\r\n      a          b        Res:   "));
    EXPECT_THAT(plain, testing::HasSubstr("\r\n    30.034     58.029   1 G  3 "));
    const std::string tabbed = FragmentCopyText(f, p.ions, ImmoniumIons(p.table, "GAK"), {3, 1}, true);
    EXPECT_THAT(tabbed, testing::HasSubstr("\r\na\tb\tRes:\tx\"\ty\"\tz\"\tv\"\tw\"\r\n30.034\t58.029\t1\tG\t3\t"));

    EXPECT_EQ(FragmentCopySpecialText(f, p.ions, 'b', false),
              pascalFormat("%8.3f %8.3f \r\n", {f.value(2, 1), f.value(2, 2)}));
    EXPECT_EQ(FragmentCopySpecialText(f, p.ions, 'Y', true),
              pascalFormat("%8.3f %8.3f \r\n%8.3f %8.3f \r\n", {f.value(8, 2), f.value(8, 3), f.mz(8, 2, 2), f.mz(8, 3, 2)}));
    EXPECT_EQ(FragmentCopySpecialText(f, p.ions, 'q', false), "");
}

TEST(FragmentTexts, PanelsLabelsAndCaption) {
    Peptide p("GK");
    p.input.massType = kMonoMass;
    const FragmentIons f = p.compute();
    EXPECT_EQ(MassPanelText(f, 1), pascalFormat(" MH+%11.4f", {f.peptideMass + kDefaultProtonMass}));
    EXPECT_EQ(MassPanelText(f, 3), pascalFormat(" M3H+%11.4f", {(f.peptideMass + 3 * kDefaultProtonMass) / 3}));
    EXPECT_EQ(TerminiLabel(p.input.nTerminus, p.input.cTerminus), " N: Hydrogen -  C: Free acid");
    EXPECT_FALSE(TerminiUnusual(p.input.nTerminus, p.input.cTerminus, kMonoMass));
    GroupSlot acetyl;
    SetTerminalGroup(acetyl, p.table.terminals.nTerminal[6]);
    EXPECT_TRUE(TerminiUnusual(acetyl, p.input.cTerminus, kMonoMass));
    PeptideModification oxidation;
    SetGroupFormula(oxidation.slot, p.table.elements, "Oxidation", "O1");
    oxidation.slot.position = 2;
    p.input.modifications.push_back(oxidation);
    EXPECT_EQ(FragmentCaption(p.table, p.input), "MS/MS fragmentation - C8H17N3O4");
    EXPECT_EQ(ModificationChoiceLine(oxidation, 'K', kMonoMass), "  2  Oxidation   15.99 Da. [K]");
}

TEST(FragmentTexts, PrintedPageChoosesItsParts) {
    Peptide p("PEPTIDEK");
    const FragmentIons f = p.compute();
    FragmentPrintParts parts;
    parts.sideChainLoss = false;
    parts.internal = true;
    parts.massList = true;
    const std::vector<std::string> lines = FragmentPrintLines(p.table, p.input, f, p.ions, {3, 1}, "AA_MASS", parts);
    EXPECT_EQ(lines[0], "MS/MS fragmentation of peptide: PEPTIDEK");
    EXPECT_THAT(lines[1], testing::StartsWith("Mass: [Mono] "));
    EXPECT_THAT(lines[6], testing::Not(testing::HasSubstr("w")));
    EXPECT_THAT(lines, testing::Contains("Sorted mass list:"));
    EXPECT_THAT(lines, testing::Contains("Most common internal fragment ions (P, H, K, D, E directed)"));
}

}  // namespace
}  // namespace korva
