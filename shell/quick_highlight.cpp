#include "shell/quick_highlight.h"

#include <algorithm>

#include "core/sequence_record.h"

namespace korva {

namespace {

constexpr uint32_t kInvertBit = 1;
constexpr uint32_t kLIBit = 2;
constexpr uint32_t kQKBit = 4;
constexpr uint32_t kFMBit = 8;
constexpr int kFirstColourDisplayBit = 3;

// Residues and patterns are compared after folding each isobaric pair onto one letter, so "LL" with L/I also
// finds "IL". "?" is left alone.
char fold(char c, HighlightOptions options) {
    if (options.isobaricLI && c == 'I') return 'L';
    if (options.isobaricQK && c == 'Q') return 'K';
    if (options.isobaricFM && c == 'M') return 'F';
    return c;
}

bool matchesAt(std::string_view residues, size_t at, std::string_view pattern, HighlightOptions options) {
    for (size_t k = 0; k < pattern.size(); ++k) {
        const char residue = residues[at + k];
        if (pattern[k] == kPatternWildcard) {
            if (residue == kChainSeparator) return false;
        } else if (fold(residue, options) != pattern[k]) {
            return false;
        }
    }
    return true;
}

std::string foldedPattern(std::string_view pattern, HighlightOptions options) {
    std::string folded(pattern.substr(0, kMaxPatternLength));
    for (char& c : folded) c = fold(c, options);
    return folded;
}

std::string trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

HighlightOptions HighlightOptions::fromBits(uint32_t bits) {
    return {.invert = (bits & kInvertBit) != 0,
            .isobaricLI = (bits & kLIBit) != 0,
            .isobaricQK = (bits & kQKBit) != 0,
            .isobaricFM = (bits & kFMBit) != 0};
}

uint32_t HighlightOptions::bits() const {
    return (invert ? kInvertBit : 0) | (isobaricLI ? kLIBit : 0) | (isobaricQK ? kQKBit : 0) |
           (isobaricFM ? kFMBit : 0);
}

std::vector<std::string> QuickHighlightPatterns(int command) {
    switch (command) {
        case kQuickBasic: return {"R", "K"};
        case kQuickAcidic: return {"E", "D"};
        case kQuickAromatic: return {"W", "F", "Y"};
        case kQuickNGlycosylation: return {"N?T", "N?S", "N?C"};
        case kQuickCysteine: return {"C"};
        case kQuickMethionine: return {"M"};
        case kQuickArginine: return {"R"};
        case kQuickLysine: return {"K"};
        case kQuickGlutamic: return {"E"};
        case kQuickAspartic: return {"D"};
        default: return {};
    }
}

std::vector<MotifMatch> FindMotif(std::string_view residues, std::string_view pattern, HighlightOptions options) {
    std::vector<MotifMatch> matches;
    const std::string forward = foldedPattern(pattern, options);
    if (forward.empty() || forward.size() > residues.size()) return matches;
    std::string backward(forward.rbegin(), forward.rend());
    const bool bothWays = options.invert && backward != forward;
    const size_t lastStart = residues.size() - forward.size();
    // Scanning for the first letter keeps long sequences fast; a leading "?" has to try every place.
    const char lead = forward.front();
    const char backLead = backward.front();
    for (size_t at = 0; at <= lastStart; ++at) {
        const char residue = fold(residues[at], options);
        const int first = static_cast<int>(at) + 1;
        const int last = first + static_cast<int>(forward.size()) - 1;
        if ((lead == kPatternWildcard || residue == lead) && matchesAt(residues, at, forward, options))
            matches.push_back({first, last, false});
        if (bothWays && (backLead == kPatternWildcard || residue == backLead) && matchesAt(residues, at, backward, options))
            matches.push_back({first, last, true});
    }
    return matches;
}

uint16_t ApplyHighlights(SequenceRecord& record, const PatternTable& table, HighlightOptions options,
                         uint16_t displayFlags) {
    const int length = std::clamp(record.length, 0, kMaxResidues);
    for (int k = 0; k < length; ++k) record.attributes[k] &= static_cast<uint8_t>(~kHighlightBits);
    const std::string_view residues(record.residues.data(), static_cast<size_t>(length));
    for (int colour = 1; colour <= kHighlightColours; ++colour) {
        const uint16_t displayBit = static_cast<uint16_t>(1u << (kFirstColourDisplayBit + colour - 1));
        displayFlags &= static_cast<uint16_t>(~displayBit);
        const uint8_t bit = static_cast<uint8_t>(1u << (colour - 1));
        for (const std::string& pattern : table[colour - 1]) {
            if (pattern.empty()) continue;
            displayFlags |= displayBit;
            for (const MotifMatch& match : FindMotif(residues, pattern, options))
                for (int p = match.first; p <= match.last; ++p) record.attributes[p - 1] |= bit;
        }
    }
    return displayFlags;
}

int SetHighlightPatterns(PatternTable& table, std::span<const std::string> patterns) {
    int colour = kHighlightColours;
    for (int c = kHighlightColours; c >= 1; --c) {
        if (table[c - 1][0].empty()) {
            colour = c;
            break;
        }
    }
    auto& row = table[colour - 1];
    for (size_t k = 0; k < row.size(); ++k)
        row[k] = k < patterns.size() && k < 3 ? patterns[k].substr(0, kMaxPatternLength) : std::string();
    return colour;
}

int ApplyMark(PatternTable& table, int previousColour, std::string_view text) {
    if (previousColour >= 1 && previousColour <= kHighlightColours)
        for (std::string& pattern : table[previousColour - 1]) pattern.clear();
    const std::string pattern = trimmed(text).substr(0, kMaxPatternLength);
    if (pattern.empty()) return 0;
    const std::string one[] = {pattern};
    return SetHighlightPatterns(table, one);
}

void ClearHighlights(SequenceRecord& record, PatternTable& table) {
    const int length = std::clamp(record.length, 0, kMaxResidues);
    for (int k = std::max(record.activeStart, 1); k <= length; ++k)
        record.attributes[k - 1] &= static_cast<uint8_t>(~kHighlightBits);
    for (auto& row : table)
        for (std::string& pattern : row) pattern.clear();
}

}  // namespace korva
