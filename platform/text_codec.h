#pragma once
// Code page 1252 at the window edge. The engine keeps text as bytes of CP1252; windows show UTF-8/Unicode.
// Not Latin-1: 0x80..0x9F carry the euro sign, typographic quotes, dashes and a few letters.
#include <string>
#include <string_view>

namespace korva {

// Every byte maps to one character; the five bytes CP1252 leaves undefined (0x81 0x8D 0x8F 0x90 0x9D) map to
// the C1 control of the same number, so no byte is lost.
std::string cp1252ToUtf8(std::string_view bytes);
// Characters with no CP1252 byte become "?"; invalid UTF-8 sequences become "?" too.
std::string utf8ToCp1252(std::string_view utf8);

}  // namespace korva
