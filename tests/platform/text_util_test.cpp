#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/text_case.h"
#include "platform/text_util.h"

namespace korva {
namespace {

TEST(TextUtil, TrimBlanksTakesBlanksTabsAndLineEndsFromBothEdgesOnly) {
    struct Case { std::string_view text; std::string_view trimmed; };
    const Case cases[] = {
        {"  Carbon  ", "Carbon"}, {"\tAla\r\n", "Ala"}, {"two words", "two words"}, {" a \t b ", "a \t b"},
        {" \t\r\n", ""},          {"", ""},             {"\x01x\x01", "\x01x\x01"},
    };
    for (const Case& c : cases) EXPECT_EQ(trimBlanks(c.text), c.trimmed) << '"' << c.text << '"';
    EXPECT_EQ(trimTrailingBlanks(" x \r"), " x");
}

// Case folding must not depend on the locale a window toolkit sets: CP1252 letters above 127 keep their case.
TEST(TextUtil, CaseFoldingIsAsciiWhateverTheLocale) {
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_CTYPE, "en_US.ISO-8859-1");   // may be missing; the result must not change either way
    EXPECT_EQ(asciiUpperText("abc\xE9xyz-1"), "ABC\xE9XYZ-1");
    EXPECT_EQ(asciiLower('\xC9'), '\xC9');
    EXPECT_TRUE(equalsNoCase("Trypsin", "TRYPSIN"));
    EXPECT_FALSE(equalsNoCase("\xE9", "\xC9"));
    std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
}  // namespace korva
