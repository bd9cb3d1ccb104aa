#include "shell/highlight_profile.h"

#include <vector>

#include "core/mass_table.h"
#include "core/sequence_record.h"

namespace korva {

std::string FilterHighlightPattern(const MassTable& table, std::string_view text) {
    std::string pattern;
    for (char c : text) {
        if (pattern.size() == kMaxPatternLength) break;
        if (c == kPatternWildcard || (static_cast<uint8_t>(c) > 32 && c != kChainSeparator && table.isResidueCode(c)))
            pattern += c;
    }
    return pattern;
}

std::optional<PatternTable> ParseHighlightProfile(const MassTable& table, std::string_view text) {
    LineReader reader;
    reader.openBuffer(text);
    std::string line;
    if (!reader.next(line)) return std::nullopt;
    // Editors may leave blanks at the end of the magic line; anything else is another kind of file.
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line != kHighlightProfileMagic) return std::nullopt;
    PatternTable patterns;   // not value-initialised: clang 14 crashes on that form of this table
    for (int k = 0; k < kHighlightColours * kPatternsPerColour && reader.next(line); ++k)
        patterns[k / kPatternsPerColour][k % kPatternsPerColour] = FilterHighlightPattern(table, line);
    return patterns;
}

std::optional<PatternTable> ReadHighlightProfile(const MassTable& table, const std::string& path, std::string& error) {
    const std::optional<std::string> text = fileExists(path) ? readWholeFile(path) : std::nullopt;
    if (!text) {
        error = "Cannot find file " + path;
        return std::nullopt;
    }
    std::optional<PatternTable> patterns = ParseHighlightProfile(table, *text);
    if (!patterns) error = "File " + path + " is not a highlight profile";
    return patterns;
}

std::string HighlightProfileText(const PatternTable& patterns) {
    std::vector<std::string> lines{std::string(kHighlightProfileMagic)};
    for (const auto& colour : patterns)
        for (const std::string& pattern : colour) lines.push_back(pattern);
    return joinLinesCrLf(lines);
}

WriteResult WriteHighlightProfile(const std::string& path, const PatternTable& patterns) {
    return writeFileAtomically(path, HighlightProfileText(patterns));
}

}  // namespace korva
