#pragma once
// Quick highlights of a sequence window: a table of three colours with up to four short patterns each, matched
// over the residues and recorded in the residues' highlight bits. The same matcher serves `korva motif`.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

struct SequenceRecord;

constexpr int kHighlightColours = 3;
constexpr int kPatternsPerColour = 4;
constexpr size_t kMaxPatternLength = 12;
constexpr char kPatternWildcard = '?';

// [colour - 1][pattern]; an empty string is an unused pattern.
using PatternTable = std::array<std::array<std::string, kPatternsPerColour>, kHighlightColours>;

// The options travel as bits (the lParam of ApplyHighlights); the struct is what code reads.
struct HighlightOptions {
    bool invert = false;       // also match every pattern read backwards
    bool isobaricLI = false;   // I and L are the same residue
    bool isobaricQK = false;   // Q and K are the same residue
    bool isobaricFM = false;   // F and oxidised M (same nominal mass) are the same residue

    static HighlightOptions fromBits(uint32_t bits);
    uint32_t bits() const;
};

// Quick-highlight commands of the main window's drop-down and of the Mark action.
enum QuickHighlightCommand : int {
    kQuickClear = 11,
    kQuickBasic = 12,
    kQuickAcidic = 13,
    kQuickAromatic = 14,
    kQuickNGlycosylation = 15,
    kQuickCysteine = 16,
    kQuickMethionine = 17,
    kQuickArginine = 18,
    kQuickLysine = 19,
    kQuickGlutamic = 20,
    kQuickAspartic = 21,
    kQuickMark = 22,
};

// The patterns a quick command puts into one colour (commands 12..21); empty for any other number.
std::vector<std::string> QuickHighlightPatterns(int command);

// One match, positions 1-based and inclusive.
struct MotifMatch {
    int first = 0;
    int last = 0;
    bool reversed = false;   // found by the reversed pattern of the invert option
    bool operator==(const MotifMatch&) const = default;
};

// Every match of `pattern` in `residues`, overlapping ones included, in ascending order of their first residue
// (a reversed match after a forward one at the same place; a palindrome is reported once). "?" matches any
// residue but the chain separator; a match lies wholly inside the sequence. An empty pattern matches nothing.
std::vector<MotifMatch> FindMotif(std::string_view residues, std::string_view pattern, HighlightOptions options);

// Clears the highlight bits of every residue, then sets bit c-1 on each residue of every match of colour c.
// Returns `displayFlags` with bits 3..5 (colours with a pattern) recomputed.
uint16_t ApplyHighlights(SequenceRecord& record, const PatternTable& table, HighlightOptions options,
                         uint16_t displayFlags);

// Puts up to three patterns (each cut to 12 characters) into one colour: the highest one whose first pattern is
// empty, or colour 3 when every colour is in use. Returns that colour (1..3).
int SetHighlightPatterns(PatternTable& table, std::span<const std::string> patterns);

// The Mark command: empties the colour the previous Mark used (`previousColour`, 0 = none), then makes the trimmed
// text (cut to 12 characters) a one-pattern highlight. Returns the colour now used by Mark, 0 when the text was
// empty (the remaining patterns are then only applied again).
int ApplyMark(PatternTable& table, int previousColour, std::string_view text);

// "Clear coloring": the highlight bits of the active range go, and the table is emptied.
void ClearHighlights(SequenceRecord& record, PatternTable& table);

}  // namespace korva
