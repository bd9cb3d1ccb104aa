#include "shell/fragment_range.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/mass_table.h"
#include "core/residue_labels.h"
#include "core/sequence_mass.h"

namespace korva {
namespace {

const MassTable& table() {
    static const MassTable t = defaultMassTable();
    return t;
}

std::unique_ptr<SequenceRecord> recordOf(std::string_view residues, int offset) {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table().terminals);
    SetResidues(*record, residues);
    AssignChains(*record, false);
    record->numberingOffset = offset;
    return record;
}

TEST(FragmentRange, NumbersTurnIntoPositionsByTheInverseOfTheDisplay) {
    for (int offset : {0, -5, 100, -1, 3}) {
        auto record = recordOf("ACDEFGHIKLMNPQRSTVWY", offset);
        for (int p = 1; p <= record->length; ++p)
            EXPECT_EQ(PositionOfNumber(*record, DisplayNumber(*record, p)), p) << offset << " " << p;
        const FragmentRangeLimits limits = FragmentLimits(*record);
        EXPECT_EQ(limits.lowest, DisplayNumber(*record, 1));
        EXPECT_EQ(limits.highest, DisplayNumber(*record, record->length)) << offset;
    }
}

TEST(FragmentRange, DialogAnswers) {
    struct Case {
        int offset, firstNumber, lastNumber;
        bool retain;
        int first, last, newOffset;
    };
    const Case cases[] = {
        {0, 3, 7, false, 3, 7, 0},
        {0, 7, 3, true, 3, 7, 2},          // reversed: swapped; numbering kept
        {-5, -2, 3, true, 4, 8, -2},       // -2 is position 4; the fragment's first residue shows -2 again
        {-5, 0, 0, false, 6, 6, 0},        // no residue 0 on screen: both ends take 1
        {-5, -1, -1, true, 5, 5, -1},
        {100, 101, 120, false, 1, 20, 0},  // the last number, not the length, is the upper end
        {100, 110, 120, true, 10, 20, 109},
        {100, 1, 500, false, 1, 20, 0},    // outside the sequence: clamped
    };
    for (const Case& c : cases) {
        auto record = recordOf("ACDEFGHIKLMNPQRSTVWY", c.offset);
        const FragmentRange range = FragmentRangeFromNumbers(*record, c.firstNumber, c.lastNumber, c.retain);
        EXPECT_EQ(range.first, c.first) << c.offset << " " << c.firstNumber;
        EXPECT_EQ(range.last, c.last) << c.offset << " " << c.lastNumber;
        EXPECT_EQ(range.offset, c.newOffset) << c.offset << " " << c.firstNumber;
        if (c.retain) {
            // What the user sees as the first number stays the first number of the fragment.
            const SequenceRecord fragment = BuildFragment(table(), *record, range);
            EXPECT_EQ(DisplayNumber(fragment, 1), DisplayNumber(*record, range.first));
        }
    }
}

TEST(Fragment, CarriesWhatLiesInsideShifted) {
    auto record = recordOf("MKSCAYCTKCLE", 0);
    record->name = std::string(100, 'n');
    SetTerminalGroup(record->nTerminus, table().terminals.nTerminal[1]);
    SetTerminalGroup(record->cTerminus, table().terminals.cTerminal[1]);
    GroupSlot phospho;
    SetGroupFormula(phospho, table().elements, "Phosphoryl", "P1O3H1");
    for (int p : {3, 6, 12}) {
        phospho.position = p;
        AddModification(*record, phospho);
    }
    AddCrossLink(*record, 4, 7);    // both ends in 3..12
    AddCrossLink(*record, 1, 10);   // one end outside
    record->attributes[4] |= kUnderlineBit | 1;
    record->marks[0] = 5;
    record->markCount = 1;

    const SequenceRecord tail = BuildFragment(table(), *record, {3, 12, 0});
    EXPECT_EQ(tail.sequence(), "SCAYCTKCLE");
    EXPECT_EQ(tail.name, "Fragment 3-12 of " + std::string(80, 'n'));
    EXPECT_EQ(tail.nTerminus.name, table().terminals.nTerminal[0].name);   // not the protein's own end
    EXPECT_EQ(tail.cTerminus.name, record->cTerminus.name);
    std::vector<int> modified;
    for (const GroupSlot& slot : tail.modifications)
        if (slot.position) modified.push_back(slot.position);
    EXPECT_EQ(modified, (std::vector<int>{1, 4, 10}));
    EXPECT_TRUE(tail.attributes[3] & kModifiedBit);
    EXPECT_EQ(CrossLinkCount(tail), 1);
    EXPECT_EQ(tail.linkFirst[0], 2);
    EXPECT_EQ(tail.linkSecond[0], 5);
    EXPECT_EQ(tail.attributes[2] & (kUnderlineBit | kHighlightBits), 0);   // highlights stay with the window
    EXPECT_EQ(tail.markCount, 0);

    const SequenceRecord head = BuildFragment(table(), *record, {1, 5, 0});
    EXPECT_EQ(head.nTerminus.name, record->nTerminus.name);
    EXPECT_EQ(head.cTerminus.name, table().terminals.cTerminal[0].name);
    EXPECT_EQ(CrossLinkCount(head), 0);
    // The fragment weighs what the same stretch weighs inside the protein with these termini.
    EXPECT_NEAR(ProteinMass(table(), head, kMonoMass), PeptideMass(table(), *record, 1, 5, kMonoMass), 1e-9);
}

}  // namespace
}  // namespace korva
