#include "ms/peak_enable.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/modification_table.h"
#include "platform/message_sink.h"
#include "tests/test_support.h"

namespace korva {
namespace {

std::unique_ptr<PeakList> listOf(const std::vector<double>& masses) {
    auto list = std::make_unique<PeakList>();
    for (size_t i = 0; i < masses.size(); ++i) (*list)[i].mass = masses[i];
    SwitchOnPeaks(*list);
    return list;
}

std::vector<int> entriesOf(const std::vector<std::string>& lines) {
    std::vector<int> entries;
    for (const std::string& line : lines) entries.push_back(PeakEnableModel::EntryOfLine(line));
    return entries;
}

std::string adductFile(const test::ScratchFolder& folder, const std::string& name, const std::vector<double>& masses) {
    auto table = std::make_unique<ModificationTable>();
    for (size_t k = 0; k < masses.size(); ++k) {
        ModificationEntry& e = table->entries[k];
        e.name = "mod" + std::to_string(k + 1);
        e.formula = std::string(kMassOnlyFormula);
        e.massOnly = 1;
        e.active = 1;
        e.averageMass = masses[k];
        e.monoMass = masses[k];
        e.residues = "ACDEFGHIKLMNPQRSTVWY";
        e.residueMask = ResidueMaskFromText(e.residues);
    }
    table->count = static_cast<int>(masses.size());
    return folder.write(name, ModificationFileText(*table));
}

TEST(PeakEnable, LinesAndMoves) {
    auto list = listOf({1000, 1100, 1200, 1300});
    (*list)[2].on = 0;
    PeakEnableModel model(*list);
    EXPECT_EQ(model.enabledLines(), (std::vector<std::string>{" 1   1000.0000", " 2   1100.0000", " 4   1300.0000"}));
    EXPECT_EQ(entriesOf(model.disabledLines()), std::vector<int>{3});

    struct Move {
        bool toDisabled;
        std::vector<int> rows;
        int selected;
        std::vector<int> enabled;
    };
    // After a move the row of the first moved line is selected, or the last row when the list got shorter.
    for (const Move& m : {Move{true, {1}, 1, {1, 4}}, Move{true, {1}, 0, {1}}, Move{false, {0, 2}, 0, {1, 2, 4}},
                          Move{true, {0, 1, 2}, -1, {}}}) {
        EXPECT_EQ(m.toDisabled ? model.disable(m.rows) : model.enable(m.rows), m.selected);
        EXPECT_EQ(entriesOf(model.enabledLines()), m.enabled);
    }
    model.enableAll();
    EXPECT_EQ(entriesOf(model.enabledLines()), (std::vector<int>{1, 2, 3, 4}));
    model.disableAll();
    EXPECT_TRUE(model.enabledLines().empty());

    EXPECT_EQ(PeakEnableModel::EntryOfLine("150   1000.0000"), 150);
    EXPECT_EQ(PeakEnableModel::EntryOfLine(" 7   1000.0000"), 7);
    EXPECT_EQ(PeakEnableModel::EntryOfLine("301   1.0000"), 0);
}

TEST(PeakEnable, OkWithAndWithoutDelete) {
    std::vector<double> masses(160);
    for (size_t i = 0; i < masses.size(); ++i) masses[i] = 500.0 + static_cast<double>(i);
    auto list = listOf(masses);
    PeakEnableModel model(*list);
    // Entry 150 sits at row 149; it must come back as 150, not 15.
    model.disable({149, 2});
    auto kept = std::make_unique<PeakList>(*list);
    model.apply(*kept, false);
    EXPECT_EQ((*kept)[149].on, 0);
    EXPECT_EQ((*kept)[14].on, 1);
    EXPECT_EQ((*kept)[2].on, 0);
    EXPECT_EQ((*kept)[149].mass, 649);

    // With delete the disabled entries go and the rest close up, so no caller stops at a hole.
    model.apply(*list, true);
    EXPECT_EQ(PeakCount(*list), 158);
    EXPECT_EQ((*list)[2].mass, 503);
    EXPECT_EQ((*list)[148].mass, 650);
    EXPECT_EQ((*list)[158], Peak{});
}

TEST(PeakEnable, BackgroundScreen) {
    test::ScratchFolder folder;
    auto background = listOf({1001.9, 200.45, 3000});
    ASSERT_TRUE(WritePeptideList(folder.file("BACKGRND.PEP"), *background, 0.1));
    // At 0.1 % a 1000 Da entry is screened within 1 Da, a 200 Da one within the 0.5 Da floor.
    auto list = listOf({1000, 1001, 200, 199.9, 2999.5, 3003.5});
    PeakEnableModel model(*list);
    ASSERT_TRUE(model.screenBackground(folder.file("BACKGRND.PEP"), 0.1));
    EXPECT_EQ(entriesOf(model.disabledLines()), (std::vector<int>{2, 3, 5}));
    EXPECT_EQ(model.reason(2), "background 1001.9000");
    EXPECT_EQ(model.reason(1), "");

    // An empty background disables nothing; a missing file or "None" says so; a plain list is the wrong type.
    ASSERT_TRUE(WritePeptideList(folder.file("EMPTY.PEP"), PeakList{}, 0.1));
    PeakEnableModel fresh(*list);
    EXPECT_TRUE(fresh.screenBackground(folder.file("EMPTY.PEP"), 0.1));
    EXPECT_TRUE(fresh.disabledLines().empty());
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    EXPECT_FALSE(fresh.screenBackground(folder.file("None"), 0.1));
    EXPECT_FALSE(fresh.screenAdducts(folder.file("None"), 0.1, kPeakMassAverage, defaultElementTable()));
    EXPECT_FALSE(fresh.screenBackground(folder.write("plain.txt", "1000\n"), 0.1));
    ASSERT_EQ(sink.entries.size(), 3u);
    EXPECT_EQ(sink.entries[0].text, "No file selected or file not found");
    EXPECT_EQ(sink.entries[1].text, "No file selected or file not found");
    EXPECT_EQ(sink.entries[2].text, "Error reading file: plain.txt");
}

TEST(PeakEnable, AdductScreenDisablesTheAdductNeverItsParent) {
    test::ScratchFolder folder;
    const std::string lossFirst = adductFile(folder, "ADDUCTS.MOD", {-18, 22});
    const std::string losses = adductFile(folder, "LOSS.MOD", {42, -18});
    struct Case {
        std::string file;
        std::vector<double> masses;
        std::vector<int> disabled;
    };
    const std::vector<Case> cases = {
        // A negative first modification screens nothing; +22 takes the sodium adduct, in either order.
        {lossFirst, {1000, 1022, 982}, {2}},
        {lossFirst, {1022, 1000, 982}, {1}},
        // A loss (second modification) takes the lighter peak of its pair, whichever comes first.
        {losses, {1000, 982}, {2}},
        {losses, {982, 1000}, {1}},
    };
    for (const Case& c : cases) {
        auto list = listOf(c.masses);
        PeakEnableModel model(*list);
        ASSERT_TRUE(model.screenAdducts(c.file, 0.1, kPeakMassAverage, defaultElementTable()));
        EXPECT_EQ(entriesOf(model.disabledLines()), c.disabled) << c.file << " " << c.masses[0];
    }
}

TEST(PeakEnable, ScreenFileChoices) {
    test::ScratchFolder folder;
    for (const char* name : {"zeta.pep", "BACKGRND.PEP", "adducts.mod", "other.txt"}) folder.write(name, "x");
    const auto peps = ScreenFileChoices(folder.path(), "*.PEP");
    EXPECT_EQ(peps, (std::vector<std::string>{"None", "BACKGRND.PEP", "zeta.pep"}));
    EXPECT_EQ(PreselectedScreenFile(peps, kDefaultBackgroundFile), 1);
    const auto mods = ScreenFileChoices(folder.path(), "*.MOD");
    EXPECT_EQ(PreselectedScreenFile(mods, kDefaultAdductFile), 1);
    EXPECT_EQ(PreselectedScreenFile(ScreenFileChoices(folder.file("none/"), "*.MOD"), kDefaultAdductFile), 0);
}

}  // namespace
}  // namespace korva
