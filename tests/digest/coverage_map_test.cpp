// The coverage map: lanes, counts, level moves, the coverage file both ways, the level editor and the drawing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/chains.h"
#include "core/sequence_mass.h"
#include "digest/coverage_drawing.h"
#include "digest/coverage_level_editor.h"
#include "digest/coverage_map.h"

namespace korva {
namespace {

// Builds a map the same way the cleavage tests build a record: init with the default terminals,
// set the residues, assign chains, then name it. An empty residue string gives a map whose
// sequence a later read(…, true) supplies.
std::unique_ptr<tCovSeq> mapOf(std::string_view residues, std::string_view name = "P1") {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, defaultMassTable().terminals);
    SetResidues(*record, residues);
    AssignChains(*record, false);
    record->name = name;
    return std::make_unique<tCovSeq>(*record);
}

// Only number, range, label and comment are set. addElement assigns lane and mass, as the tests
// below show. shown keeps its default, which counts as visible.
CoverageElement element(int first, int last, std::string label = {}, std::string comment = {}, int number = 0) {
    CoverageElement e;
    e.number = number;
    e.first = first;
    e.last = last;
    e.label = std::move(label);
    e.comment = std::move(comment);
    return e;
}

// Lanes come in the level's element order, so each expectation follows the order in which the
// elements were added.
std::vector<int> lanesOf(const CoverageLevel& level) {
    std::vector<int> lanes;
    for (const CoverageElement& e : level.elements) lanes.push_back(e.lane);
    return lanes;
}

// Every coverage file starts with three CR LF lines: the marker, the protein name and the
// residues. These are the same 16 residues mapOf uses, so element ranges stay valid after read(…,
// true).
std::string file(std::string_view body) { return "COVERAGE MAP\r\nP1\r\nGASKLMPERQAVKKPA\r\n" + std::string(body); }

// Each level owns four lanes starting at 4 × level, so level 1 uses lanes 4..7, and laneMask holds
// one bit per lane. Traced: 1..4 takes lane 4; 3..6 overlaps it and takes 5; 7..9 is free in 4;
// 3..4 meets 4 and 5 and takes 6; 2..5 meets 4..6 and takes 7; 4..4 finds all four lanes taken and
// shares lane 7, which makes laneMask(4) 0xF0.
TEST(CoverageMap, OverlapsTakeFreeLanesAndAFifthSharesTheLast) {
    auto map = mapOf("GASKLMPERQAVKKPA");
    // Level 1: two overlapping elements, then a third that fits lane 0 again, then three more over 3..4.
    for (auto [f, l] : {std::pair{1, 4}, {3, 6}, {7, 9}, {3, 4}, {2, 5}, {4, 4}}) ASSERT_TRUE(map->addElement(1, element(f, l)));
    EXPECT_EQ(lanesOf(map->level(1)), (std::vector<int>{4, 5, 4, 6, 7, 7}));
    EXPECT_EQ(map->usedLevels(), 2u);
    EXPECT_EQ(map->laneMask(4), 0xF0u);
    const CoverageCounts counts = map->countCoverage();
    EXPECT_EQ(counts.uncovered, 7);   // 10..16
    EXPECT_EQ(counts.single, 5);      // 1, 6..9
    EXPECT_EQ(counts.multiple, 4);    // 2..5
    // Residue 3 is covered by 1..4, 3..6, 3..4 and 2..5, giving 4. Index 4 would also count 4..4
    // and give 5, so the counts are indexed from residue 1.
    EXPECT_EQ(map->residueCounts()[3], 4);
    // Counted only over the range asked for; an invalid range counts the whole sequence.
    EXPECT_EQ(map->countCoverage(7, 12).covered(), 3);
    EXPECT_EQ(map->countCoverage(12, 7).uncovered, 7);
    // Mass and retention come from the map's own sequence.
    EXPECT_NEAR(map->level(1).elements[0].mass, PeptideMass(defaultMassTable(), map->record(), 1, 4, kMonoMass),
                1e-9);
}

TEST(CoverageMap, HiddenLevelsAreNotCountedAndClearingRemovesLanes) {
    auto map = mapOf("GASKLMPERQAVKKPA");
    map->addElement(0, element(1, 8));
    CoverageElement hidden = element(5, 12);
    hidden.shown = false;
    map->addElement(2, hidden);
    // Level 0 covers 1..8. The hidden element 5..12 on level 2 adds nothing until setShown(level
    // 2, element 0) makes it count, which raises coverage to 12 through residues 9..12.
    EXPECT_EQ(map->countCoverage().covered(), 8);
    EXPECT_EQ(map->shownLevels(), 1u);
    map->setShown(2, 0, true);
    EXPECT_EQ(map->countCoverage().covered(), 12);
    map->setShown(2, 0, false);
    map->clearLevel(0);
    // Once level 0 is cleared, residue 3 has no lane left. Residue 6 keeps bit 8, the first lane
    // of level 2, because hiding an element does not free its lane.
    EXPECT_EQ(map->laneMask(3), 0u);
    EXPECT_EQ(map->laneMask(6), 1u << 8);
    EXPECT_EQ(map->usedLevels(), 5u);   // never cleared while the map lives
    EXPECT_EQ(map->countCoverage().uncovered, 16);
}

TEST(CoverageMap, OutOfRangeElementsAreRefusedAndALevelStopsAtItsCapacity) {
    auto map = mapOf("GASKLMPERQAVKKPA");
    // Each range breaks a bound: first below 1, first past the 16 residues, first after last, last
    // past the end, and a range far past any sequence. None is added, so no level becomes used.
    for (auto [f, l] : {std::pair{0, 3}, {17, 17}, {5, 4}, {10, 17}, {10001, 10002}})
        EXPECT_FALSE(map->addElement(0, element(f, l))) << f << ".." << l;
    EXPECT_EQ(map->usedLevels(), 0u);
    // Single-residue elements cycling over 1..16 fill level 3 up to kMaxCoverageElements. Overlap
    // never refuses an element, because a fifth overlap shares the last lane, so only the count
    // limit refuses the next one.
    for (int i = 0; i < kMaxCoverageElements; ++i) ASSERT_TRUE(map->addElement(3, element(1 + i % 16, 1 + i % 16)));
    EXPECT_FALSE(map->addElement(3, element(1, 1)));
    EXPECT_EQ(map->level(3).elements.size(), static_cast<size_t>(kMaxCoverageElements));
}

TEST(CoverageMap, SwappingLevelsMovesTheirLanes) {
    auto map = mapOf("GASKLMPERQAVKKPA");
    map->setLevelText(2, "first", "Digest");
    map->addElement(2, element(1, 4));
    map->addElement(2, element(2, 5));
    map->setLevelText(3, "second", "Peptide");
    map->addElement(3, element(10, 12));
    // swapLevels(n) exchanges levels n and n + 1 and moves each element to the same lane within
    // its new level's block. The old level 2's lanes 8 and 9 become 12 and 13, and 10..12 moves
    // from lane 12 to lane 8. Coverage does not change: 1..5 plus 10..12 still gives 8.
    map->swapLevels(2);
    EXPECT_EQ(map->level(2).title, "second");
    EXPECT_EQ(map->level(3).title, "first");
    EXPECT_EQ(lanesOf(map->level(3)), (std::vector<int>{12, 13}));
    EXPECT_EQ(lanesOf(map->level(2)), (std::vector<int>{8}));
    EXPECT_EQ(map->laneMask(3), 3u << 12);
    EXPECT_EQ(map->laneMask(11), 1u << 8);
    EXPECT_EQ(map->countCoverage().covered(), 8);
    map->swapLevels(7);   // no ninth level: nothing moves
    EXPECT_EQ(map->level(7).title, "");
}

TEST(CoverageFile, ReadsLevelsAndWritesThemBackWithNumberZero) {
    auto map = mapOf("");
    // A level line holds title, kind and colour; an element line holds number, first, last, label
    // and comment, all separated by tabs. Neither the stray line nor the element starting at 0
    // produces a message here, and only the first two elements land in level 0.
    const std::string text = file("LEVEL\tTrypsin digest\tDigest\t255\r\n#7\t1\t4\t1-4\tPep 1\r\n#8\t5\t8\t\t\r\n"
                                  "stray line\r\n#9\t0\t3\tdropped\r\n"
                                  "LEVEL\tMass search\tMass search\t40960\r\n#1\t2\t9\tx\r\n");
    const CoverageReadResult result = map->read(text, true);
    EXPECT_TRUE(result.messages.empty());
    EXPECT_EQ(map->name(), "P1");
    EXPECT_EQ(map->residues(), "GASKLMPERQAVKKPA");
    EXPECT_EQ(map->level(0).elements.size(), 2u);
    EXPECT_EQ(map->level(1).colour, 40960);
    // The writer replaces every element number with 0 and leaves out the lines that were not read.
    // It ends each element with a comment field, even where the input had none.
    EXPECT_EQ(map->fileText(), file("LEVEL\tTrypsin digest\tDigest\t255\r\n#0\t1\t4\t1-4\tPep 1\r\n#0\t5\t8\t\t\r\n"
                                    "LEVEL\tMass search\tMass search\t40960\r\n#0\t2\t9\tx\t\r\n"));
}

TEST(CoverageFile, EmptyFieldsAndTabsSurviveARoundTrip) {
    auto map = mapOf("GASKLMPERQAVKKPA");
    map->setLevelText(0, "", "");
    map->setLevelColour(0, 65280);
    map->addElement(0, element(1, 4, "", "only a comment"));
    map->addElement(0, element(3, 9, "a\tb", ""));
    map->setLevelText(1, "name\twith tab", "Digest");
    map->addElement(1, element(2, 2, "", ""));
    const std::string written = map->fileText();
    // An empty title or kind is written as "-", and so is an empty label that is followed by a
    // comment. A tab inside text becomes a space. An element with neither label nor comment is
    // written as two empty fields.
    EXPECT_EQ(written, file("LEVEL\t-\t-\t65280\r\n#0\t1\t4\t-\tonly a comment\r\n#0\t3\t9\ta b\t\r\n"
                            "LEVEL\tname with tab\tDigest\t0\r\n#0\t2\t2\t\t\r\n"));
    auto back = mapOf("");
    back->read(written, true);
    // Reading turns "-" back into empty text, which is why a second write matches the first
    // exactly.
    EXPECT_EQ(back->level(0).title, "");
    EXPECT_EQ(back->level(0).kind, "");
    EXPECT_EQ(back->level(0).colour, 65280);
    EXPECT_EQ(back->level(0).elements[0].label, "");
    EXPECT_EQ(back->level(0).elements[0].comment, "only a comment");
    EXPECT_EQ(back->fileText(), written);
    // A level line an older writer left with an empty kind keeps its colour.
    auto old = mapOf("");
    // Fields are taken by position, so the empty kind between two tabs still leaves the colour in
    // the fourth field.
    old->read(file("LEVEL\tEdited\t\t65280\r\n#0\t1\t2\tx\t\r\n"), true);
    EXPECT_EQ(old->level(0).kind, "");
    EXPECT_EQ(old->level(0).colour, 65280);
}

TEST(CoverageFile, ReaderMessages) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<Message> messages;
        int levels;
    };
    // Nine levels of one element each. A file holds at most eight levels, so the ninth LEVEL line
    // brings an Information message and levelsRead stays 8.
    const std::string nine = [] {
        std::string body;
        for (int l = 0; l < 9; ++l) body += "LEVEL\tL" + std::to_string(l) + "\tDigest\t1\r\n#0\t1\t2\r\n";
        return file(body);
    }();
    // The first case fails only because its marker line has a trailing space. In the out-of-range
    // case, 15..17, 5..4 and 10001..10001 are skipped and 1..2 is kept, so one level is read and a
    // single warning names the three skipped elements.
    const std::vector<Case> cases = {
        {"not a map", "COVERAGE MAP \r\nP1\r\nGA\r\nLEVEL\ta\tb\t1\r\n", {{MessageKind::Error, std::string(kNotACoverageMap)}}, 0},
        {"empty", "", {{MessageKind::Error, std::string(kNotACoverageMap)}}, 0},
        {"three lines", "COVERAGE MAP\r\nP1\r\nGASK", {{MessageKind::Information, std::string(kNoCoverageLevel)}}, 0},
        {"no level line", file("#0\t1\t2\tx\r\n"), {{MessageKind::Information, std::string(kNoCoverageLevel)}}, 0},
        {"a ninth level", nine, {{MessageKind::Information, std::string(kNinthCoverageLevel)}}, 8},
        {"out of range", file("LEVEL\ta\tb\t1\r\n#0\t15\t17\r\n#0\t5\t4\r\n#0\t10001\t10001\r\n#0\t1\t2\r\n"),
         {{MessageKind::Warning, "3 element(s) outside the sequence or past 4000 on a level were skipped."}}, 1},
    };
    for (const Case& c : cases) {
        auto map = mapOf("GASKLMPERQAVKKPA");
        const CoverageReadResult result = map->read(c.text, true);
        EXPECT_EQ(result.messages, c.messages) << c.what;
        EXPECT_EQ(result.levelsRead, c.levels) << c.what;
        EXPECT_EQ(result.messageLines.size(), result.messages.size()) << c.what;
    }
    {
        auto map = mapOf("");
        EXPECT_EQ(map->read(cases[4].text, true).messageLines, std::vector<int>{20});
        EXPECT_EQ(map->read(cases[5].text, true).messageLines, std::vector<int>{5});
    }
    // Not a map: nothing changes.
    auto map = mapOf("GASK", "kept");
    map->addElement(0, element(1, 2));
    // A lone LEVEL line lacks the marker, so the reader stops before changing the name or any
    // level.
    map->read("LEVEL\r\n", true);
    EXPECT_EQ(map->name(), "kept");
    EXPECT_EQ(map->level(0).elements.size(), 1u);
}

TEST(CoverageFile, AddedLevelsGoAfterTheUsedOnesAndIntoEmptiedLevelsFirst) {
    auto map = mapOf("GASKLMPERQAVKKPA", "mine");
    map->addElement(0, element(1, 2));
    map->addElement(1, element(3, 4));
    const std::string two = "COVERAGE MAP\r\nother\r\nXXXX\r\nLEVEL\tA\tDigest\t1\r\n#0\t5\t6\r\nLEVEL\tB\tDigest\t2\r\n#0\t7\t8\r\n";
    // read(…, false) keeps the map's name and residues and places the file's levels after the used
    // ones: levels 0 and 1 are taken, so A and B go to levels 2 and 3. Elements 5..8 are accepted
    // because the map's own 16 residues bound them, not the file's four.
    map->read(two, false);
    EXPECT_EQ(map->name(), "mine");   // the sequence stays
    EXPECT_EQ(map->level(2).title, "A");
    EXPECT_EQ(map->level(3).title, "B");
    // Level 1 emptied: the next file fills it first, then skips the used levels 2 and 3.
    map->clearLevel(1);
    map->read(two, false);
    EXPECT_EQ(map->level(1).title, "A");
    EXPECT_EQ(map->level(4).title, "B");
    // Level 2 still holds only the one element from the first read; the second read did not add to
    // it.
    EXPECT_EQ(map->level(2).elements.size(), 1u);
}

TEST(CoverageFile, ProducersWriteThroughTheOneWriter) {
    CoverageLevel level{"Trypsin", "Peptide", 255, {element(1, 4, "1-4", "", 0), element(5, 9, "5-9", "", 1)}};
    // CoverageFileText writes the name as given, tab included, and keeps each element's own
    // number. The map's fileText above, by contrast, wrote every number as 0.
    EXPECT_EQ(CoverageFileText("P\tname", "GASKLMPER", std::span<const CoverageLevel>(&level, 1)),
              "COVERAGE MAP\r\nP\tname\r\nGASKLMPER\r\nLEVEL\tTrypsin\tPeptide\t255\r\n#0\t1\t4\t1-4\t\r\n#1\t5\t9\t5-9\t\r\n");
}

TEST(CoverageLevelEditor, KeepsEveryElementOfALargeLevelAndItsKind) {
    auto map = mapOf(std::string(600, 'A'));
    map->setLevelText(0, "big", "Digest");
    for (int i = 1; i <= 450; ++i) map->addElement(0, element(i, i + 5, "L" + std::to_string(i)));
    // The editor shows each element as a row of first, last, label and comment, followed by at
    // least kCoverageEditorFreeRows empty rows, so row 450 is the first empty one. Filling it adds
    // 500..510, which fits the 600 residues. Afterwards the level keeps its kind, and the file
    // round trip preserves it.
    CoverageLevelEditor editor(map->level(0));
    EXPECT_GE(editor.rows.size(), 450u + kCoverageEditorFreeRows);
    editor.rows[449].cells[2] = "changed";
    editor.rows[450].cells = {"500", "510", "new", ""};
    EXPECT_EQ(ReplaceCoverageLevel(*map, 0, editor.result()), 0);
    EXPECT_EQ(map->level(0).elements.size(), 451u);
    EXPECT_EQ(map->level(0).kind, "Digest");
    EXPECT_EQ(map->level(0).elements[449].label, "changed");
    auto back = mapOf("");
    back->read(map->fileText(), true);
    EXPECT_EQ(back->level(0).kind, "Digest");
    EXPECT_EQ(back->level(0).elements.size(), 451u);
}

TEST(CoverageLevelEditor, PasteFillsFreeRowsClearAndDroppedRows) {
    CoverageLevel level{"t", "Peptide", 5, {element(1, 2, "a"), element(4, 6, "b")}};
    CoverageLevelEditor editor(level);
    editor.clearRow(0);
    EXPECT_FALSE(CoverageLevelEditor::canPaste("COVERAGE MAP\r\nx\r\nAAA"));
    // paste needs a level line, so the three-line text is refused. It fills empty rows in order:
    // the cleared row 0 gets 7..9 with "-" turned into an empty label, row 1 keeps b, and row 2
    // gets the lone first value 2. "noise" is skipped, so 2 rows are filled.
    EXPECT_EQ(editor.paste("COVERAGE MAP\r\nx\r\nAAA\r\nLEVEL\tq\tw\t1\r\n#3\t7\t9\t-\tc\r\nnoise\r\n#4\t2\r\n"), 2);
    EXPECT_EQ(editor.rows[0].cells, (std::array<std::string, 4>{"7", "9", "", "c"}));
    EXPECT_EQ(editor.rows[2].cells, (std::array<std::string, 4>{"2", "", "", ""}));
    // A first field that is not a number makes its row dropped. That leaves three elements, and
    // the pasted 7..9 comes first.
    editor.rows[3].cells[0] = "x1";
    EXPECT_EQ(editor.droppedRows(), 1);
    const CoverageLevel result = editor.result();
    ASSERT_EQ(result.elements.size(), 3u);
    EXPECT_EQ(result.elements[0].first, 7);
    // clearAll empties the elements and the title but keeps the level's kind.
    editor.clearAll();
    EXPECT_TRUE(editor.result().elements.empty());
    EXPECT_EQ(editor.result().title, "");
    EXPECT_EQ(editor.result().kind, "Peptide");
}

// Metrics of the window's fonts: label height 11, "X" 9 wide, "hy" 15 high; so cell 11, h5 3, pad 1, row 16.
TEST(CoverageDrawing, SmallMapGivesItsItems) {
    auto map = mapOf("GASKLMPERQ");
    map->residuesPerLine = 4;
    map->labelMode = CoverageLabelMode::Label;
    map->setLevelColour(1, 255);
    map->addElement(1, element(3, 6, "ab"));
    map->addElement(1, element(5, 5, "c"));
    const std::vector<CoverageItem> items = BuildCoverageDrawing(*map, {11, 9, 15});
    // One shown level: a block is 2 rows + 3 + 15 = 50.
    EXPECT_EQ(MeasureCoverage(*map, {11, 9, 15}).block, 50);
    using K = CoverageItemKind;
    auto of = [&](K kind) {
        std::vector<CoverageItem> out;
        for (const CoverageItem& item : items)
            if (item.kind == kind) out.push_back(item);
        return out;
    };
    const std::vector<CoverageItem> backgrounds = of(K::Background);
    ASSERT_EQ(backgrounds.size(), 10u);
    EXPECT_EQ(backgrounds[0], (CoverageItem{K::Background, 0, 0, 11, 15, kCoverageYellow, {}}));
    // A single level tints no single coverage.
    EXPECT_EQ(backgrounds[2].colour, kCoverageWhite);
    EXPECT_EQ(backgrounds[5], (CoverageItem{K::Background, 11, 50, 22, 65, kCoverageWhite, {}}));
    EXPECT_EQ(of(K::Number), (std::vector<CoverageItem>{{K::Number, 55, 0, 0, 0, 0, "4"}, {K::Number, 55, 50, 0, 0, 0, "8"}}));
    // The single red line lies under residue 5, the only residue that both elements cover.
    EXPECT_EQ(of(K::RedLine), (std::vector<CoverageItem>{{K::RedLine, 0, 79, 11, 79, kCoverageRed, {}}}));
    // 3..6 crosses the line end: two boxes, the arrow on the first; both parts are two long, so the text goes
    // into the second. Boxes of one level share its row.
    EXPECT_EQ(of(K::Box), (std::vector<CoverageItem>{{K::Box, 23, 15, 43, 28, 255, {}, 1, 0},
                                                     {K::Box, 1, 65, 21, 78, 255, {}, 1, 0},
                                                     {K::Box, 1, 65, 10, 78, 255, {}, 1, 1}}));
    EXPECT_EQ(of(K::Arrow), (std::vector<CoverageItem>{{K::Arrow, 42, 17, 49, 26, 0, {}, 1, 0}}));
    EXPECT_EQ(of(K::Text), (std::vector<CoverageItem>{{K::Text, 11, 66, 0, 0, 0, "ab", 1, 0},
                                                      {K::Text, 5, 66, 0, 0, 0, "c", 1, 1}}));
    // Hits go by box. (5, 70) lies inside both 5..5 and the second part of 3..6, and element 1 is
    // returned, whose box comes later in the items. (15, 70) lies only in 3..6. (5, 40) falls
    // between the lines and hits nothing.
    EXPECT_EQ(CoverageElementAt(items, 30, 20), (std::pair{1, 0}));
    EXPECT_EQ(CoverageElementAt(items, 5, 70), (std::pair{1, 1}));
    EXPECT_EQ(CoverageElementAt(items, 15, 70), (std::pair{1, 0}));
    EXPECT_EQ(CoverageElementAt(items, 5, 40), (std::pair{-1, -1}));
}

TEST(CoverageDrawing, TintsTextsAndLineWindows) {
    auto map = mapOf("GASKLMPERQ");
    map->residuesPerLine = 4;
    // Nothing used: no tint at all.
    for (const CoverageItem& item : BuildCoverageDrawing(*map, {11, 9, 15}))
        if (item.kind == CoverageItemKind::Background) {
            EXPECT_EQ(item.colour, kCoverageWhite);
        }
    map->addElement(0, element(1, 7, "x", "cmt"));
    map->addElement(2, element(2, 3));
    const std::vector<CoverageItem> all = BuildCoverageDrawing(*map, {11, 9, 15});
    // Once two levels are used, a residue covered once, such as residue 1 under 1..7, gets the
    // single tint instead of white.
    EXPECT_EQ(all[0].colour, kCoverageSingleTint);   // two levels: single coverage tinted
    map->labelMode = CoverageLabelMode::FirstLast;
    for (const CoverageItem& item : BuildCoverageDrawing(*map, {11, 9, 15}))
        if (item.kind == CoverageItemKind::Text && item.level == 0) {
            EXPECT_EQ(item.text, "1-7");
        }
    EXPECT_EQ(CoverageElementText(map->level(0).elements[0], CoverageLabelMode::Comment), "cmt");
    EXPECT_EQ(CoverageElementText(map->level(0).elements[0], CoverageLabelMode::None), "");
    // Only line 1, placed as if drawn from line 1: nothing of line 0 or 2, and y starts at the top.
    const std::vector<CoverageItem> middle = BuildCoverageDrawing(*map, {11, 9, 15}, 1, 1, 1);
    for (const CoverageItem& item : middle) EXPECT_LT(item.y, MeasureCoverage(*map, {11, 9, 15}).block);
    EXPECT_EQ(middle.front().y, 0);
}

}  // namespace
}  // namespace korva
