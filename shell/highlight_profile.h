#pragma once
// Highlight profiles: the quick-highlight pattern table saved as a small text file, so a set of motifs can be
// loaded again in another session. The first line is the magic, then the four patterns of colour 1, of colour 2
// and of colour 3, one a line (an empty line is an unused pattern).
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_util.h"
#include "shell/quick_highlight.h"

namespace korva {

struct MassTable;

constexpr std::string_view kHighlightProfileMagic = "KORVA highlight profile";

// What a pattern cell may hold: residue codes of the mass table and "?", at most 12 of them; anything else is
// dropped.
std::string FilterHighlightPattern(const MassTable& table, std::string_view text);

// The table of a profile's text; empty when the first line is not the magic. Lines missing at the end leave
// their patterns empty; every pattern goes through FilterHighlightPattern, and lines after the twelfth are
// ignored.
std::optional<PatternTable> ParseHighlightProfile(const MassTable& table, std::string_view text);

// Reads a profile file. On failure `error` is "Cannot find file " + path or "File " + path + " is not a
// highlight profile".
std::optional<PatternTable> ReadHighlightProfile(const MassTable& table, const std::string& path, std::string& error);

// The profile text of a table (lines ended by CR LF).
std::string HighlightProfileText(const PatternTable& patterns);
// Writes the profile without ever leaving half a file.
WriteResult WriteHighlightProfile(const std::string& path, const PatternTable& patterns);

}  // namespace korva
