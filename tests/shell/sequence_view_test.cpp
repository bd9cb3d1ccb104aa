/*
 * Checks the on-screen sequence view. LayoutSequence turns a length and ViewMetrics into residues
 * per line, a line count and whether a scroll bar is needed. ResiduePixel and HitTest convert
 * between residue numbers and pixel positions and must agree with each other. BuildLine gives each
 * line's text, number, styled cells, marks, decade ticks and cleavages, and CrossLinkBrackets the
 * brackets drawn for links. The remaining tests cover mouse and arrow-key handling of up to three
 * selections in SelectionSet, the status panels from ComputePanels, underline ranges, and the
 * plain-text and HTML copy texts.
 */
#include "shell/sequence_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/mass_table.h"
#include "core/sequence_mass.h"
#include "core/sequence_record.h"

namespace korva {
namespace {

std::unique_ptr<SequenceRecord> recordOf(std::string_view residues) {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, defaultMassTable().terminals);
    SetResidues(*record, residues);
    AssignChains(*record, false);
    return record;
}

TEST(SequenceLayout, ResiduesPerLineAndScrollBar) {
    struct Case {
        int columns;
        bool threeLetter, modulo5;
        int length, heightLines;
        int perLine, lines;
        bool scrollBar;
    };
    // Five columns are taken off before residues are fitted: 28 one-letter columns leave 23, which
    // modulo5 cuts to 20. An empty record still gets a per-line width but no lines; 200 residues
    // at 35 a line need 6 lines, more than the 4 that fit.
    const Case cases[] = {
        {25, true, false, 100, 10, 5, 20, true},    // (25 - 5) div 4
        {25, false, false, 100, 30, 20, 5, false},
        {28, false, true, 100, 30, 20, 5, false},   // 23 rounded down to 20
        {8, false, false, 5, 10, 3, 2, false},
        {6, true, true, 5, 10, 2, 3, false},        // never below two
        {40, false, false, 0, 10, 35, 0, false},    // an emptied record
        // Two lines of room and more lines than fit: the scroll bar must show, or the rest is out of reach.
        {40, false, false, 200, 4, 35, 6, true},
    };
    for (const Case& c : cases) {
        // Each case's width holds exactly `columns` cells of 8 pixels plus 5 spare pixels, never a
        // whole extra cell.
        const ViewMetrics metrics{.charWidth = 8, .lineHeight = 16, .paintWidth = c.columns * 8 + 5,
                                  .paintHeight = c.heightLines * 16, .threeLetter = c.threeLetter,
                                  .modulo5 = c.modulo5};
        const SequenceLayout layout = LayoutSequence(c.length, metrics);
        EXPECT_EQ(layout.residuesPerLine, c.perLine) << c.columns;
        EXPECT_EQ(layout.lines, c.lines) << c.columns;
        EXPECT_EQ(layout.scrollBar, c.scrollBar) << c.columns;
        // A visible scroll bar must have room to move.
        if (layout.scrollBar) { EXPECT_GT(layout.scrollMaximum, 0); }
    }
}

TEST(SequenceLayout, HitTestFindsEveryResidueAndClampsToItsLine) {
    for (bool threeLetter : {false, true}) {
        const ViewMetrics metrics{.charWidth = 7, .lineHeight = 13, .paintWidth = 400, .paintHeight = 200,
                                  .threeLetter = threeLetter, .leftMargin = 3};
        const int length = 137;
        const SequenceLayout layout = LayoutSequence(length, metrics);
        for (int firstLine : {0, 2}) {
            for (int n = 1; n <= length; ++n) {
                // Residues on lines scrolled above firstLine come back with a negative y and are
                // skipped.
                const CellPoint at = ResiduePixel(layout, metrics, n, firstLine);
                if (at.y < 0) continue;
                // Clicking the middle of a residue's cell, 5 pixels into its row, must give back
                // the same residue, at both scroll positions.
                EXPECT_EQ(HitTest(layout, metrics, length, firstLine, at.x + layout.cellWidth / 2, at.y + 5), n)
                    << n << (threeLetter ? " three-letter" : "");
            }
        }
        const int perLine = layout.residuesPerLine;
        // Right of the first line's end: its last residue, not the next line's first.
        EXPECT_EQ(HitTest(layout, metrics, length, 0, 10000, 1), perLine);
        // lineHeight is 13, so y 14 lies on the second row and x 0 on its first residue.
        EXPECT_EQ(HitTest(layout, metrics, length, 0, 0, 14), perLine + 1);
        // Right of the short last line: the last residue; below it: none.
        const int lastRow = (layout.lines - 1) * metrics.lineHeight + 1;
        EXPECT_EQ(HitTest(layout, metrics, length, 0, 10000, lastRow), length);
        EXPECT_EQ(HitTest(layout, metrics, length, 0, 10, lastRow + metrics.lineHeight), 0);
        // An empty sequence has no residue to hit anywhere.
        EXPECT_EQ(HitTest(layout, metrics, 0, 0, 10, 1), 0);
    }
}

TEST(SequenceLine, StylesMarksTicksAndCleavages) {
    auto record = recordOf("ACDEFGHIKLMNPQRSTVWY");
    // Bits 0x01 and 0x04 are colours 1 and 3.
    record->attributes[1] |= 0x01 | 0x04;           // colours 1 and 3: the higher one is the background
    record->attributes[2] |= kUnderlineBit;
    record->attributes[3] |= kModifiedBit | kUnderlineBit | 0x02;
    record->marks[0] = 12;
    record->marks[1] = 5;
    record->markCount = 2;
    record->cleavageList[0] = 9;
    record->cleavageList[1] = 0;
    // The 0 at index 1 ends the list.
    record->cleavageList[2] = 11;                   // after the end mark: not a cleavage
    record->numberingOffset = -5;
    // The layout is set by hand, 12 residues on each of 2 lines, so the test does not depend on
    // LayoutSequence.
    const SequenceLayout layout{.residuesPerLine = 12, .lines = 2};
    const MassTable& table = defaultMassTable();

    const SequenceLine first = BuildLine(table, *record, layout, 0, {.showCleavages = true});
    EXPECT_EQ(first.text, "ACDEFGHIKLMN");
    EXPECT_EQ(first.number, "  -5");
    // Only the three styled residues and the cleavage at 9 get styled entries.
    ASSERT_EQ(first.styled.size(), 4u);
    EXPECT_EQ(first.styled[0].background, 3);
    EXPECT_EQ(first.styled[0].ink, ResidueInk::Highlighted);
    EXPECT_EQ(first.styled[1].ink, ResidueInk::Underlined);
    EXPECT_EQ(first.styled[2].ink, ResidueInk::Modified);
    EXPECT_EQ(first.styled[2].background, 2);
    EXPECT_TRUE(first.styled[3].cleavage);
    EXPECT_EQ(first.styled[3].position, 9);
    // Marks come back in position order, not in the order stored.
    EXPECT_EQ(first.marked, (std::vector<int>{5, 12}));
    // Ticks follow the position and not the shown number: position 10 is numbered 5 here.
    EXPECT_EQ(first.decades, (std::vector<int>{10}));

    const SequenceLine second = BuildLine(table, *record, layout, 1, {.threeLetter = true, .decadeTicks = false});
    EXPECT_EQ(second.first, 13);
    EXPECT_EQ(second.last, 20);
    // Position 13 with offset -5 is 8; position 1 was shown as -5 because numbers at or below zero
    // drop by one, so zero is skipped.
    EXPECT_EQ(second.number, "   8");
    EXPECT_EQ(second.text.substr(0, 8), "Pro-Gln-");
    // Eight three-letter codes, each with its trailing hyphen, take 8 × 4 = 32 characters.
    EXPECT_EQ(second.text.size(), 8u * 4);
    EXPECT_TRUE(second.decades.empty());
    // A line index past the layout's lines gives no residues, first 0.
    EXPECT_EQ(BuildLine(table, *record, layout, 2, {}).first, 0);
}

TEST(SequenceLine, BracketColoursCycleAndTurnGreyWhenReduced) {
    auto record = recordOf("CCCCCCCC");
    // All link slots are cleared first, so only the pairs set below exist.
    record->linkFirst = {};
    record->linkFirst[0] = 5, record->linkSecond[0] = 1;
    record->linkFirst[1] = 2, record->linkSecond[1] = 3;
    record->linkFirst[2] = 4, record->linkSecond[2] = 6;
    record->linkFirst[3] = 7, record->linkSecond[3] = 8;
    record->linkFirst[4] = 7, record->linkSecond[4] = 80;   // past the end: not drawn
    const auto brackets = CrossLinkBrackets(*record, false);
    ASSERT_EQ(brackets.size(), 4u);
    EXPECT_EQ(brackets[0].first, 1);
    // A link stored as 5–1 is drawn with its lower position first.
    EXPECT_EQ(brackets[0].second, 5);
    EXPECT_EQ(brackets[3].colour, 0);
    // Colours cycle over the links in order: the fourth link is back to colour 0.
    EXPECT_EQ(brackets[2].colour, 2);
    // Reduced links are all drawn in colour 3.
    for (const LinkBracket& b : CrossLinkBrackets(*record, true)) EXPECT_EQ(b.colour, 3);
}

TEST(Selections, MouseMakesUpToThreeAndAClickSelectsNothing) {
    SelectionSet set;
    // A press and release on one residue, with no drag, selects nothing.
    set.press(10, false);
    set.release();
    EXPECT_FALSE(set.any());
    EXPECT_EQ(set.current(), 0);

    const int drags[3][2] = {{10, 4}, {20, 25}, {30, 31}};
    for (int k = 0; k < 3; ++k) {
        // The first press starts over; later presses with true add a selection.
        ASSERT_TRUE(set.press(drags[k][0], k > 0));
        EXPECT_TRUE(set.drag(drags[k][1]));
        set.release();
        EXPECT_EQ(set.current(), k + 1);
    }
    // A drag from 10 back to 4 is stored as 4 to 10.
    EXPECT_EQ(set[1].first, 4);
    EXPECT_EQ(set[1].last, 10);
    EXPECT_EQ(set[2].last, 25);
    EXPECT_FALSE(set.press(40, true)) << "a fourth selection beeps";
    // A refused fourth press leaves the third selection in place.
    EXPECT_TRUE(set[3].active);
    // A plain press starts over.
    set.press(50, false);
    EXPECT_FALSE(set[2].active);
    // After a plain press the drag to 0 is refused.
    EXPECT_FALSE(set.drag(0));
}

TEST(Selections, ArrowKeys) {
    struct Case {
        SelectionKey key;
        unsigned modifiers;
        int first, last;
    };
    // From a selection 5..8 of a 10-residue sequence.
    const Case cases[] = {
        {SelectionKey::Right, kShift, 6, 9},  {SelectionKey::Left, kShift, 4, 7},
        {SelectionKey::Right, kNoModifier, 5, 9}, {SelectionKey::Right, kControl, 6, 8},
        {SelectionKey::Left, kNoModifier, 5, 7},  {SelectionKey::Left, kControl, 4, 8},
    };
    for (const Case& c : cases) {
        SelectionSet set;
        set.press(5, false);
        set.drag(8);
        set.release();
        EXPECT_TRUE(set.key(c.key, c.modifiers, 10, 1));
        EXPECT_EQ(set[1].first, c.first);
        EXPECT_EQ(set[1].last, c.last);
        EXPECT_EQ(set.focus(), c.last);
    }
    // Limits: nothing moves past the ends or shrinks below one residue.
    SelectionSet edge;
    edge.press(9, false);
    edge.drag(10);
    edge.release();
    // Already at residue 10: moving or growing to the right is refused.
    EXPECT_FALSE(edge.key(SelectionKey::Right, kShift, 10, 1));
    EXPECT_FALSE(edge.key(SelectionKey::Right, kNoModifier, 10, 1));
    EXPECT_TRUE(edge.key(SelectionKey::Left, kNoModifier, 10, 1));
    // The selection is down to residue 9 alone and cannot shrink further.
    EXPECT_FALSE(edge.key(SelectionKey::Left, kNoModifier, 10, 1));
    // Without a selection only Shift+Right starts one, at the top visible residue.
    SelectionSet none;
    EXPECT_FALSE(none.key(SelectionKey::Right, kNoModifier, 10, 3));
    // The new selection starts at the top visible residue (3) and covers it and the next.
    EXPECT_TRUE(none.key(SelectionKey::Right, kShift, 10, 3));
    EXPECT_EQ(none[1].first, 3);
    EXPECT_EQ(none[1].last, 4);
    // A zero-length sequence cannot start a selection.
    EXPECT_FALSE(SelectionSet{}.key(SelectionKey::Right, kShift, 0, 1));
}

TEST(Panels, ResidueSelectionsAndChargedLines) {
    const MassTable& table = defaultMassTable();
    auto record = recordOf("GASPVTCLIN");
    SelectionSet set;
    PanelTexts panels = ComputePanels(table, *record, set, 3, false);
    // With no selection the residue at position 3 is shown.
    EXPECT_EQ(panels.selected, "[Ser3]");
    EXPECT_NE(panels.peptideMass.find(" Da"), std::string::npos);
    const double protein = PeptideMass(table, *record, 1, 10, kAverageMass);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%8.2f Da", protein);
    EXPECT_EQ(panels.proteinMass, expected);
    // 2M+ is twice the mass plus one proton and M2+ the mass plus two protons, halved, both with
    // the average mass because the last argument is false.
    std::snprintf(expected, sizeof expected, "2M+ %8.2f / M2+ %8.2f", 2 * protein + 1.00727647,
                  (protein + 2 * 1.00727647) / 2);
    EXPECT_EQ(panels.charged[1], expected);

    set.press(2, false), set.drag(4), set.release();
    set.press(8, true), set.drag(9), set.release();
    panels = ComputePanels(table, *record, set, 0, true);
    // With two selections the most recent one is named, but the mass adds both, here monoisotopic.
    EXPECT_EQ(panels.selected, "[Leu8-Ile9]");
    const double sum = PeptideMass(table, *record, 2, 4, kMonoMass) + PeptideMass(table, *record, 8, 9, kMonoMass);
    std::snprintf(expected, sizeof expected, "%8.2f Da (sum of 2)", sum);
    EXPECT_EQ(panels.peptideMass, expected);
    // Index 1 is the doubly charged value.
    EXPECT_NEAR(panels.selectedMH[1], (sum + 2 * 1.00727647) / 2, 1e-9);

    auto empty = recordOf("");
    panels = ComputePanels(table, *empty, SelectionSet{}, 1, false);
    EXPECT_EQ(panels.selected, "");
    // An empty record shows no selection and a zero protein mass.
    EXPECT_EQ(panels.proteinMass, "    0.00 Da");
}

TEST(Underlines, RangesClampAndToggle) {
    auto record = recordOf("AAAAAA");
    const auto underlined = [&] {
        std::string out;
        for (int p = 1; p <= record->length; ++p) out += (record->attributes[p - 1] & kUnderlineBit) ? '_' : '.';
        return out;
    };
    // The ends may come in either order: 5 to 2 covers 2 to 5.
    UnderlineRange(*record, 5, 2, UnderlineAction::Set);
    EXPECT_EQ(underlined(), ".____.");
    // Toggle flips each residue in the range: 2 and 3 go off.
    UnderlineRange(*record, 2, 3, UnderlineAction::Toggle);
    EXPECT_EQ(underlined(), "...__.");
    // A range reaching outside the sequence underlines what lies inside, whatever was asked.
    UnderlineRange(*record, 0, 2, UnderlineAction::Toggle);
    EXPECT_EQ(underlined(), "__.__.");
    // Only position 6 lies inside, and it becomes underlined even though Clear was asked.
    UnderlineRange(*record, 6, 99, UnderlineAction::Clear);
    EXPECT_EQ(underlined(), "__.___");
    // A range inside the sequence acts as asked: 2 is cleared.
    UnderlineRange(*record, 2, 2, UnderlineAction::Clear);
    EXPECT_EQ(underlined(), "_..___");
    ClearUnderlines(*record);
    EXPECT_EQ(underlined(), "......");
}

TEST(CopyText, SelectionsOrEverythingAndEveryThreeLetterResidue) {
    const MassTable& table = defaultMassTable();
    const std::string long_(100, 'W');
    auto record = recordOf(long_ + "GA");
    SelectionSet set;
    // With no selection the whole sequence is copied; three-letter codes are joined with hyphens
    // and none trails, so 102 × 4 - 1 characters.
    std::string text = SelectionCopyText(table, *record, set, true);
    EXPECT_EQ(text.size(), 102u * 4 - 1) << "every residue, past the 59-code line";
    EXPECT_EQ(text.substr(text.size() - 7), "Gly-Ala");
    EXPECT_EQ(SelectionCopyText(table, *record, set, false), long_ + "GA");
    set.press(101, false), set.drag(102), set.release();
    set.press(1, true), set.drag(2), set.release();
    // Selections are copied in the order they were made, one per line, not in sequence order.
    EXPECT_EQ(SelectionCopyText(table, *record, set, false), "GA\nWW");
    EXPECT_EQ(SelectionCopyText(table, *record, set, true), "Gly-Ala\nTrp-Trp");
    EXPECT_EQ(SelectionCopyText(table, *recordOf(""), SelectionSet{}, true), "");
}

TEST(CopyText, HtmlStylesRunsOfAlikeResidues) {
    const MassTable& table = defaultMassTable();
    auto record = recordOf("ACDEFG");
    std::array<uint32_t, 16> colours{};
    // 0x0000FFFF gives red FF, green FF, blue 00, #ffff00.
    colours[0] = 0x0000FFFF;   // COL1 yellow, stored as 0x00BBGGRR
    colours[3] = 0x000000FF;   // COL4 red
    record->attributes[1] |= 0x01;
    record->attributes[2] |= 0x01;
    record->attributes[4] |= kUnderlineBit;
    // Neighbours with the same style share one span: C and D both carry colour bit 0x01, F only
    // the underline.
    EXPECT_EQ(SelectionCopyHtml(table, *record, SelectionSet{}, false, colours),
              "<pre style=\"font-family:monospace\">A<span style=\"background-color:#ffff00;\">CD</span>E"
              "<span style=\"text-decoration:underline;\">F</span>G</pre>");
    SelectionSet set;
    set.press(2, false), set.drag(3), set.release();
    // A selection limits the copy to residues 2 and 3, still styled.
    EXPECT_EQ(SelectionCopyHtml(table, *record, set, true, colours),
              "<pre style=\"font-family:monospace\"><span style=\"background-color:#ffff00;\">Cys-Asp</span></pre>");
    // An empty record yields just the pre element with nothing inside.
    EXPECT_EQ(SelectionCopyHtml(table, *recordOf(""), SelectionSet{}, false, colours),
              "<pre style=\"font-family:monospace\"></pre>");
}

}  // namespace
}  // namespace korva
