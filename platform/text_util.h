#pragma once
// Blanks: what separates the words of a line and what is trimmed from the edges of a value. One meaning each,
// for every reader and every typed value.
#include <string_view>

namespace korva {

// The word separators of every line format korva reads: blank and tab (tab-separated text is common).
constexpr bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// What is trimmed from the edges of a value: blank, tab, CR and LF. Lines read from files keep no line ends, but
// a value typed or pasted may, and a CR left over from a file with other line ends must not stay in a name.
constexpr bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

constexpr std::string_view trimTrailingBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

constexpr std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    return trimTrailingBlanks(text);
}

// Editors on other systems open UTF-8 text with this mark; a reader that took it for text would miss the first
// header, tag or name behind it.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view withoutByteOrderMark(std::string_view text) {
    return text.starts_with(kUtf8ByteOrderMark) ? text.substr(kUtf8ByteOrderMark.size()) : text;
}

}  // namespace korva
