#pragma once
// ASCII case rules for names the program compares without regard to case (file names, settings keys, modification
// and profile names). Only A..Z and a..z fold: CP1252 letters above 127 keep their case, so a name matches the
// same names whatever the locale.
#include <string>
#include <string_view>

namespace korva {

constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The text with a..z raised. Never std::toupper: it follows the C locale, which the window toolkit may set to the
// user's, and then folds CP1252 letters above 127 too.
inline std::string asciiUpperText(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = asciiUpper(c);
    return result;
}

constexpr bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    return true;
}

}  // namespace korva

namespace korva {

// The length of the run of A..Z at the start of `text`. Sequence files are nearly all upper-case letters, so
// this is the hot loop of every reader that keeps them apart from the other bytes.
size_t upperCaseRunLength(std::string_view text);

}  // namespace korva
