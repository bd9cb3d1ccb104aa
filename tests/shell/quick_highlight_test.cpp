#include "shell/quick_highlight.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/mass_table.h"
#include "core/sequence_record.h"

namespace korva {
namespace {

// "^" under every residue with the colour's bit, so a table row reads like the sequence.
std::string marked(const SequenceRecord& record, int colour) {
    std::string out;
    for (int p = 1; p <= record.length; ++p) out += (record.attributes[p - 1] & (1u << (colour - 1))) ? '^' : '.';
    return out;
}

std::unique_ptr<SequenceRecord> recordOf(std::string_view residues) {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, defaultMassTable().terminals);
    SetResidues(*record, residues);
    AssignChains(*record, false);
    return record;
}

TEST(QuickHighlight, PatternsMarkWholeMatchesOnly) {
    struct Case {
        const char* residues;
        const char* pattern;
        HighlightOptions options;
        const char* expected;
    };
    const HighlightOptions none;
    const Case cases[] = {
        {"ANATKNQS", "N?T", none, ".^^^...."},
        {"ILLIAII", "LL", {.isobaricLI = true}, "^^^^.^^"},
        {"ILLIAII", "LL", none, ".^^...."},
        // A leading "?" matches everywhere a whole match fits, and never the chain separator.
        {"AKGK", "?K", none, "^^^^"},
        {"AB-KC", "?K", none, "....."},
        // The last residue cannot start a two-residue match: nothing past the end is marked.
        {"AAK", "K?", none, "..."},
        {"KPAPK", "KP", {.invert = true}, "^^.^^"},
        {"QKAMF", "KF", {.isobaricQK = true, .isobaricFM = true}, "....."},
        {"AQMKF", "KF", {.isobaricQK = true, .isobaricFM = true}, ".^^^^"},
    };
    for (const Case& c : cases) {
        auto record = recordOf(c.residues);
        PatternTable table;
        table[1][2] = c.pattern;
        const uint16_t flags = ApplyHighlights(*record, table, c.options, 0xFFFF);
        EXPECT_EQ(marked(*record, 2), c.expected) << c.residues << " / " << c.pattern;
        EXPECT_EQ(marked(*record, 1), std::string(record->length, '.'));
        EXPECT_EQ(flags & 0x38, 0x10) << "only colour 2 has patterns";
    }
}

TEST(QuickHighlight, FindMotifReportsOverlapsAndReversedMatchesOnce) {
    EXPECT_EQ(FindMotif("KKKK", "KK", {}),
              (std::vector<MotifMatch>{{1, 2, false}, {2, 3, false}, {3, 4, false}}));
    // A palindrome read backwards is the same pattern: one row, not two.
    EXPECT_EQ(FindMotif("AKAKA", "AKA", {.invert = true}), (std::vector<MotifMatch>{{1, 3, false}, {3, 5, false}}));
    EXPECT_EQ(FindMotif("PK", "KP", {.invert = true}), (std::vector<MotifMatch>{{1, 2, true}}));
    EXPECT_TRUE(FindMotif("K", "K?", {}).empty());
    EXPECT_TRUE(FindMotif("", "?", {}).empty());
    EXPECT_TRUE(FindMotif("AAA", "", {}).empty());
    EXPECT_EQ(HighlightOptions::fromBits(HighlightOptions{.invert = true, .isobaricFM = true}.bits()).bits(), 9u);
}

TEST(QuickHighlight, SlotsFillFromTheTopAndMarkReusesItsOwn) {
    PatternTable table;
    EXPECT_EQ(SetHighlightPatterns(table, QuickHighlightPatterns(kQuickNGlycosylation)), 3);
    EXPECT_EQ(table[2][0], "N?T");
    EXPECT_EQ(table[2][2], "N?C");
    EXPECT_EQ(SetHighlightPatterns(table, QuickHighlightPatterns(kQuickBasic)), 2);
    EXPECT_EQ(SetHighlightPatterns(table, QuickHighlightPatterns(kQuickCysteine)), 1);
    // Every colour in use: colour 3 is overwritten, its fourth pattern emptied as well.
    table[2][3] = "W";
    EXPECT_EQ(SetHighlightPatterns(table, QuickHighlightPatterns(kQuickAcidic)), 3);
    EXPECT_EQ(table[2], (std::array<std::string, 4>{"E", "D", "", ""}));

    PatternTable marks;
    const int first = ApplyMark(marks, 0, "  ACDEFGHIKLMNPQ \n");
    EXPECT_EQ(first, 3);
    EXPECT_EQ(marks[2][0], "ACDEFGHIKLMN");
    // The next Mark empties its previous colour first, so it lands there again; an empty text only clears.
    EXPECT_EQ(ApplyMark(marks, first, "WW"), 3);
    EXPECT_EQ(marks[2][0], "WW");
    EXPECT_EQ(ApplyMark(marks, 3, "   "), 0);
    EXPECT_EQ(marks[2][0], "");
    EXPECT_TRUE(QuickHighlightPatterns(kQuickMark).empty());
}

TEST(QuickHighlight, ClearingEmptiesTheTableAndTheActiveRange) {
    auto record = recordOf("RKRKRK");
    PatternTable table;
    SetHighlightPatterns(table, QuickHighlightPatterns(kQuickBasic));
    ApplyHighlights(*record, table, {}, 0);
    record->attributes[0] |= kUnderlineBit;
    record->activeStart = 3;
    ClearHighlights(*record, table);
    EXPECT_EQ(marked(*record, 3), "^^....");
    EXPECT_EQ(record->attributes[0] & kUnderlineBit, kUnderlineBit) << "underlines stay";
    for (const auto& row : table)
        for (const std::string& pattern : row) EXPECT_TRUE(pattern.empty());
}

}  // namespace
}  // namespace korva
