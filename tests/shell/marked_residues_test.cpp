/*
 * Checks that ToggleMark keeps a record's marked positions sorted and adds or removes one position
 * per click. It also refuses positions outside the residues and stops adding at kMaxMarks.
 */
#include "shell/marked_residues.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/mass_table.h"

namespace korva {
namespace {

// Only the first markCount slots of marks belong to the list.
std::vector<int> marksOf(const SequenceRecord& record) {
    return {record.marks.begin(), record.marks.begin() + record.markCount};
}

TEST(MarkedResidues, ClicksToggleInOrderAndTheListHoldsAHundred) {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, defaultMassTable().terminals);
    SetResidues(*record, std::string(300, 'A'));
    // 30, 10 and 20 are added, then the second 10 removes the first, which leaves 20 and 30 in
    // order.
    for (int p : {30, 10, 20, 10}) EXPECT_TRUE(ToggleMark(*record, p));
    EXPECT_EQ(marksOf(*record), (std::vector<int>{20, 30}));
    // Positions run from 1 to the 300 residues.
    EXPECT_FALSE(ToggleMark(*record, 0));
    EXPECT_FALSE(ToggleMark(*record, 301));

    ClearMarks(*record);
    for (int p = 1; p <= kMaxMarks; ++p) ASSERT_TRUE(ToggleMark(*record, 2 * p));
    EXPECT_FALSE(ToggleMark(*record, 1));   // the 101st is refused, the list unchanged
    EXPECT_EQ(record->markCount, kMaxMarks);
    EXPECT_EQ(record->marks[0], 2);
    EXPECT_TRUE(ToggleMark(*record, 2));    // unmarking still works on a full list
    // With 2 gone, 1 goes to the front and 200 stays last.
    EXPECT_TRUE(ToggleMark(*record, 1));
    EXPECT_EQ(record->marks[0], 1);
    EXPECT_EQ(record->marks[kMaxMarks - 1], 200);
}

}  // namespace
}  // namespace korva
