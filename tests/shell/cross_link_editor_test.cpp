#include "shell/cross_link_editor.h"

#include <gtest/gtest.h>

#include "platform/message_sink.h"

namespace korva {
namespace {

SequenceRecord makeRecord(const MassTable& table, std::string residues) {
    SequenceRecord record;
    InitRecord(record, table.terminals);
    SetResidues(record, residues);
    return record;
}

TEST(CrossLinkEditor, ListsValidPairsAndWritesThemBack) {
    const MassTable table = defaultMassTable();
    SequenceRecord record = makeRecord(table, "ACDCKC");
    record.linkFirst[0] = 2;
    record.linkSecond[0] = 4;
    record.linkFirst[1] = 4;
    record.linkSecond[1] = 9;   // outside the sequence: dropped
    CrossLinkEditor editor(record);
    ASSERT_EQ(editor.links().size(), 1u);
    EXPECT_EQ(editor.linkText(table, 0), "Cys2-Cys4");
    EXPECT_EQ(editor.positionsOf('C'), (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(editor.positionLabel(table, 5), table.entryFor('K').name);
    EXPECT_EQ(editor.positionLabel(table, 7), "Error");

    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    EXPECT_EQ(editor.add(4, 6), CrossLinkEditResult::Done);
    ASSERT_EQ(sink.entries.size(), 1u);   // 4 is used twice
    EXPECT_EQ(sink.entries[0].text, "Multiple occurrence of sequence position");
    EXPECT_TRUE(editor.applyTo(record));
    EXPECT_EQ(record.changed, 1);
    EXPECT_EQ(record.linkFirst[1], 4);
    EXPECT_EQ(record.linkSecond[1], 6);
    EXPECT_EQ(record.linkFirst[2], 0);
    EXPECT_TRUE(record.contentFlags & kHasCrossLinks);

    record.changed = 0;
    EXPECT_FALSE(CrossLinkEditor(record).applyTo(record));
    EXPECT_EQ(record.changed, 0);

    CrossLinkEditor emptied(record);
    emptied.remove(0);
    emptied.remove(0);
    emptied.applyTo(record);
    EXPECT_FALSE(record.contentFlags & kHasCrossLinks);
}

TEST(CrossLinkEditor, SelfLinkIsWarnedAndKept) {
    const MassTable table = defaultMassTable();
    std::string residues(40, 'A');
    residues[33] = 'C';
    SequenceRecord record = makeRecord(table, residues);
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    CrossLinkEditor editor(record);
    EXPECT_EQ(editor.add(34, 34), CrossLinkEditResult::Done);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, MessageKind::Warning);
    EXPECT_EQ(sink.entries[0].text, "Multiple occurrence of sequence position");
    EXPECT_EQ(editor.linkText(table, 0), "Cys34-Cys34");
}

TEST(CrossLinkEditor, FiveDigitPositionsSurviveTheList) {
    const MassTable table = defaultMassTable();
    std::string residues(kMaxResidues, 'A');
    residues[9998] = 'C';
    residues[9999] = 'C';
    SequenceRecord record = makeRecord(table, residues);
    CrossLinkEditor editor(record);
    editor.add(10000, 9999);
    EXPECT_EQ(editor.linkText(table, 0), "Cys10000-Cys9999");
    editor.applyTo(record);
    EXPECT_EQ(record.linkFirst[0], 10000);
    EXPECT_EQ(record.linkSecond[0], 9999);
}

TEST(CrossLinkEditor, RefusalsSayWhyAndLeaveTheListAsItWas) {
    const MassTable table = defaultMassTable();
    SequenceRecord record = makeRecord(table, std::string(100, 'C'));
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    CrossLinkEditor editor(record);
    struct Case { int first, second; CrossLinkEditResult result; const char* says; };
    for (const Case& c : {Case{0, 5, CrossLinkEditResult::OutOfRange, "within the sequence (1 to 100)"},
                          Case{5, 101, CrossLinkEditResult::OutOfRange, "within the sequence"}}) {
        sink.entries.clear();
        EXPECT_EQ(editor.add(c.first, c.second), c.result);
        ASSERT_EQ(sink.entries.size(), 1u);
        EXPECT_NE(sink.entries[0].text.find(c.says), std::string::npos) << sink.entries[0].text;
    }
    for (int i = 0; i < kMaxCrossLinks; ++i) editor.add(2 * i + 1, 2 * i + 2);
    sink.entries.clear();
    EXPECT_EQ(editor.add(90, 91), CrossLinkEditResult::Full);
    EXPECT_NE(sink.entries.at(0).text.find("at most 30"), std::string::npos);
    EXPECT_EQ(editor.links().size(), 30u);

    sink.entries.clear();
    EXPECT_EQ(editor.remove(-1), CrossLinkEditResult::NoSelection);
    EXPECT_EQ(editor.replace(-1, 1, 2), CrossLinkEditResult::NoSelection);
    EXPECT_EQ(sink.entries.at(0).text, "No cross-link selected!");
    EXPECT_EQ(sink.entries.at(1).text, "No cross-link selected to replace.");

    // Replace keeps the link's place; a refused replacement keeps the old link.
    EXPECT_EQ(editor.replace(1, 95, 96), CrossLinkEditResult::Done);
    EXPECT_EQ(editor.links()[1], (CrossLink{95, 96}));
    EXPECT_EQ(editor.replace(1, 95, 200), CrossLinkEditResult::OutOfRange);
    EXPECT_EQ(editor.links()[1], (CrossLink{95, 96}));
    EXPECT_EQ(editor.links().size(), 30u);
}

}  // namespace
}  // namespace korva
