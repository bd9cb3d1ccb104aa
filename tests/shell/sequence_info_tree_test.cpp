/*
 * Checks BuildInfoTree, which turns a record and InfoTreeInputs (highlight counts, selection
 * state, selected MH values, an extra pH) into a tree of InfoNode texts, and InfoTreeText, which
 * flattens that tree into CRLF lines with children indented. A vector of flags, one per child of
 * the root, limits the text to the flagged nodes and their children. CountHighlights reads a
 * SelectionSet against the record, and a test confirms it leaves the record's attributes as they
 * were. Empty records must print zero percentages and absorbance, never NaN or infinity.
 */
#include "shell/sequence_info_tree.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/isoelectric_point.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "platform/number_format.h"
#include "shell/sequence_view.h"

namespace korva {
namespace {

const MassTable& table() {
    static const MassTable t = defaultMassTable();
    return t;
}

// Two chains with a phosphoserine, a disulfide across the chains and numbering from -2.
std::unique_ptr<SequenceRecord> twoChains() {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table().terminals);
    SetResidues(*record, "ACSWK-YCDER");
    AssignChains(*record, false);
    // Numbers at or below zero drop by one so that zero is never used: position 3 gives 3 - 3 = 0
    // and is shown as -1, position 2 as -2.
    record->numberingOffset = -3;
    GroupSlot phospho;
    SetGroupFormula(phospho, table().elements, "Phosphoryl", "P1O3H1");
    phospho.position = 3;
    AddModification(*record, phospho);
    AddCrossLink(*record, 2, 8);
    return record;
}

TEST(InfoTree, LinesAndCopyTextsOfATwoChainRecord) {
    auto record = twoChains();
    // Positions 1 and 10 (A and E) are underlined.
    record->attributes[0] |= kUnderlineBit;
    record->attributes[9] |= kUnderlineBit;
    SelectionSet selections;
    // Press at 2 and drag to 4 selects residues 2 to 4, the three inverted residues.
    selections.press(2, false);
    selections.drag(4);
    selections.release();
    InfoTreeInputs inputs;
    inputs.counts = CountHighlights(*record, selections);
    inputs.hasSelection = true;
    // The MH values go in ready-made; the tree only formats them, so 401.1234 prints as 401.123.
    inputs.selectedMH = {401.1234, 201.0, 134.5};
    // A pH other than 7 adds an extra charge line, checked as " at pH 5.0" below.
    inputs.chargeAtPH = 5;
    const InfoNode root = BuildInfoTree(table(), *record, inputs);

    const int extinction = ExtinctionCoefficient(*record, 1, record->length, true);
    const std::string text = InfoTreeText(root);
    const std::string expected =
        "Protein\r\n"
        "Termini:\r\n  [N] Hydrogen\r\n  [C] Free acid\r\n"
        // Offset -3 with no residue 0: Ser3 is -1 of chain a, Cys8 the second residue of chain b.
        "Modified residues\r\n   Ser-1a Phosphoryl [P1O3H1]\r\n"
        "Cross-linked residues\r\n  Cys-2a-Cys-2b\r\n"
        "2 chains\r\n";
    // Only the leading lines are compared exactly; the remaining nodes are searched for one by
    // one.
    EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
    EXPECT_NE(text.find("Molar Ext./Abs. @280\r\n  [Ext.]  " + std::to_string(extinction) + "\r\n  [Abs.] "),
              std::string::npos);
    // Ten residues without the separator: three selected are 30 %, two underlined 20 %.
    EXPECT_NE(text.find("Highlights\r\n  Inverted: 3 [30.0%]\r\n  Underlined: 2 [20.0%]\r\n"), std::string::npos);
    EXPECT_NE(text.find("Sel. mass\r\n  MH1+ :   401.123\r\n  MH2+ :   201.000\r\n  MH3+ :   134.500\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("at pH 2.0\r\n"), std::string::npos);
    EXPECT_NE(text.find(" at pH 5.0\r\n"), std::string::npos);

    // Expanded only: the second-level nodes flagged, with their children, under the root.
    std::vector<bool> expanded(root.children.size(), false);
    expanded[0] = true;
    EXPECT_EQ(InfoTreeText(root, &expanded), "Protein\r\nTermini:\r\n  [N] Hydrogen\r\n  [C] Free acid\r\n");
}

TEST(InfoTree, NetChargeSumsTheChains) {
    auto record = twoChains();
    InfoTreeInputs inputs;
    const InfoNode root = BuildInfoTree(table(), *record, inputs);
    const InfoNode* charge = nullptr;
    for (const InfoNode& node : root.children)
        if (node.text == "Net charge") charge = &node;
    ASSERT_NE(charge, nullptr);
    ASSERT_EQ(charge->children.size(), 2u);   // CHARGEATPH 7 adds no third line
    // Chain a is positions 1 to 5 and chain b 7 to 11; the separator at 6 belongs to neither, and
    // the node must show the two charges added together.
    const double first = ChargeAtPH(table(), *record, 1, 5, 7.0, 1).charge;
    const double second = ChargeAtPH(table(), *record, 7, 11, 7.0, 1).charge;
    EXPECT_EQ(charge->children[1].text, pascalFormat("%4.1f at pH 7.0", {first + second}));
}

TEST(InfoTree, CountingLeavesTheRecordAlone) {
    auto record = twoChains();
    record->attributes[4] |= 2;   // a quick-highlight colour
    // A full copy is kept to prove afterwards that counting changed no attribute.
    const SequenceRecord before = *record;
    SelectionSet selections;
    selections.press(1, false);
    selections.drag(3);
    selections.release();
    const HighlightCounts counts = CountHighlights(*record, selections);
    // Residues 1 to 3 are selected, whatever colour residue 5 carries.
    EXPECT_EQ(counts.inverted, 3);
    EXPECT_EQ(record->attributes, before.attributes);
}

TEST(InfoTree, EmptyRecordsShowZeroPercentAndAbsorbance) {
    // No residues at all, one separator and two separators: every percentage here divides by zero.
    for (const char* residues : {"", "-", "--"}) {
        SequenceRecord record;
        InitRecord(record, table().terminals);
        SetResidues(record, residues);
        AssignChains(record, false);
        record.attributes[0] |= kUnderlineBit;
        InfoTreeInputs inputs;
        // The counts equal the record's length, not a residue count, so the percentages still
        // divide by zero residues.
        inputs.counts = {record.length, record.length};
        const std::string text = InfoTreeText(BuildInfoTree(table(), record, inputs));
        // With no residues the tree prints 0.00 and [0.0%], unlike SequenceInfo, which prints
        // "n.d.".
        EXPECT_NE(text.find("[Abs.] 0.00"), std::string::npos) << residues;
        EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        EXPECT_EQ(text.find("NAN"), std::string::npos) << text;
        EXPECT_EQ(text.find("INF"), std::string::npos) << text;
        EXPECT_NE(text.find("[0.0%]"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace korva
