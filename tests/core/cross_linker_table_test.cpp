#include <gtest/gtest.h>

#include <string>

#include "core/cross_linker_table.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "tests/test_support.h"

namespace korva {
namespace {

std::string entryLines(const std::string& name, const std::string& a, const std::string& b, const std::string& type) {
    return name + "\r\n" + a + "\r\n" + b + "\r\n" + type + "\r\nC1\r\nC2\r\n\r\n";
}

TEST(CrossLinkers, MissingFileBringsBackTheBuiltInReagentsAndWritesThem) {
    test::ScratchFolder folder;
    RecordingSink sink;
    ScopedMessageSink scope(sink);
    CrossLinkerTable table;
    ASSERT_TRUE(LoadCrossLinkers(table, folder.path()));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, MessageKind::Information);
    EXPECT_EQ(sink.entries[0].text, "Cannot find cross-linking agents, resetting to defaults");
    ASSERT_EQ(table.count, 5);
    EXPECT_EQ(table.entries[0], (CrossLinkerEntry{"EDC/EDAC", kCarboxylicAcid, kAmine, kZeroLengthLinker, "-H2O1", "", ""}));
    // DSP bridges two amines with a C6H6O2S2 spacer (+173.98): two sulfurs, the disulfide it is cleaved at.
    EXPECT_EQ(table.entries[1].linkedFormula, "C6O2S2H6");
    EXPECT_EQ(table.entries[4], (CrossLinkerEntry{"DSP/DTSSP", kAmine, kAmine, kHomobifunctionalLinker, "C6O2S2H6",
                                                  "C6O3S2H8", "C3O1S1H4"}));

    ASSERT_TRUE(fileExists(folder.file("XLINKER.REA")));
    EXPECT_EQ(test::readFile(folder.file("XLINKER.REA")), CrossLinkersText(table));
    sink.entries.clear();
    CrossLinkerTable again;
    ASSERT_TRUE(LoadCrossLinkers(again, folder.path()));
    EXPECT_TRUE(sink.entries.empty());
    ASSERT_EQ(again.count, table.count);
    for (int e = 0; e < table.count; ++e) EXPECT_EQ(again.entries[e], table.entries[e]);
}

TEST(CrossLinkers, ShippedFileRoundTripsByteForByte) {
    const std::string bytes = test::readFile(test::dataFolder() + "XLINKER.REA");
    CrossLinkerTable table;
    ASSERT_TRUE(ReadCrossLinkersText(table, bytes));
    EXPECT_GE(table.count, 5);
    EXPECT_EQ(CrossLinkersText(table), bytes);
}

TEST(CrossLinkers, FileIsFoundUnderAnyCaseAndAWrongFirstLineLeavesTheTableEmpty) {
    test::ScratchFolder folder;
    folder.write("xlinker.rea", "XLINK2\r\n" + entryLines("A", "1", "1", "2"));
    CrossLinkerTable table;
    SetBuiltInCrossLinkers(table);
    EXPECT_FALSE(LoadCrossLinkers(table, folder.path()));
    EXPECT_EQ(table.count, 0);
    EXPECT_FALSE(fileExists(folder.file("XLINKER.REA")));   // no reset: the user's file stays as it is
}

TEST(CrossLinkers, AtMostTwentyEntriesAreRead) {
    std::string text = "XLINK1\r\n";
    for (int e = 1; e <= 25; ++e) text += entryLines("R" + std::to_string(e), "1", "2", "3");
    CrossLinkerTable table;
    ASSERT_TRUE(ReadCrossLinkersText(table, text));
    EXPECT_EQ(table.count, kMaxCrossLinkers);
    EXPECT_EQ(table.entries[19].name, "R20");
}

// The numbers index the choice lists of the search dialog: a number outside them must never reach one.
TEST(CrossLinkers, ReagentsWithNumbersOutsideTheChoicesAreDropped) {
    std::string text = "XLINK1\r\n" + entryLines("Good", "0", "4", "1") + entryLines("GroupFive", "5", "1", "2") +
                       entryLines("Negative", "-1", "1", "2") + entryLines("TypeZero", "1", "1", "0") +
                       entryLines("TypeFour", "1", "1", "4") + entryLines("NotANumber", "one", "1", "2") +
                       entryLines("Huge", "1", "4294967297", "2") + entryLines("", "1", "1", "2") +
                       entryLines("AlsoGood", "3", "2", "3");
    CrossLinkerTable table;
    ASSERT_TRUE(ReadCrossLinkersText(table, text));
    ASSERT_EQ(table.count, 2);
    EXPECT_EQ(table.entries[0].name, "Good");
    EXPECT_EQ(table.entries[1].name, "AlsoGood");
    EXPECT_EQ(ReactiveGroupName(table.entries[0].residueB), "Amide");
    EXPECT_EQ(LinkerTypeName(table.entries[1].linkerType), "Heterobifunctional linker");
    EXPECT_EQ(ReactiveGroupName(5), "");
    EXPECT_EQ(LinkerTypeName(0), "");
}

}  // namespace
}  // namespace korva
