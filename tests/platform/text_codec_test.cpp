#include "platform/text_codec.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace korva {
namespace {

std::string allBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes;
}

bool undefinedInCp1252(unsigned char b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

TEST(TextCodec, EveryByteSurvivesTheRoundTrip) {
    EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(allBytes())), allBytes());
}

TEST(TextCodec, HighBytesAreNotLatin1) {
    EXPECT_EQ(cp1252ToUtf8("\x80"), "\xE2\x82\xAC");       // euro sign
    EXPECT_EQ(cp1252ToUtf8("\x96\x9F"), "\xE2\x80\x93\xC5\xB8");  // en dash, Y with diaeresis
    EXPECT_EQ(cp1252ToUtf8("\x81"), "\xC2\x81");            // undefined: its own C1 control
    EXPECT_EQ(cp1252ToUtf8("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(utf8ToCp1252("\xC2\x80"), "?");               // U+0080 has no byte: 0x80 is the euro sign
}

TEST(TextCodec, AgreesWithTheCLibraryConverter) {
    iconv_t cd = iconv_open("UTF-8", "CP1252");
    if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP1252 converter in this C library";
    for (int b = 1; b < 256; ++b) {
        if (undefinedInCp1252(static_cast<unsigned char>(b))) continue;
        char in[1] = {static_cast<char>(b)};
        char out[8] = {};
        char* inPtr = in;
        char* outPtr = out;
        size_t inLeft = 1, outLeft = sizeof out;
        ASSERT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1)) << b;
        std::string expected(out, sizeof out - outLeft);
        EXPECT_EQ(cp1252ToUtf8(std::string(1, static_cast<char>(b))), expected) << "byte " << b;
        EXPECT_EQ(utf8ToCp1252(expected), std::string(1, static_cast<char>(b))) << "byte " << b;
    }
    iconv_close(cd);
}

TEST(TextCodec, UnmappableAndBrokenUtf8BecomeQuestionMarks) {
    struct Case { const char* utf8; const char* expected; };
    for (const Case& c : {Case{"\xE6\x97\xA5\xE6\x9C\xAC", "??"},     // two CJK characters
                          Case{"a\xF0\x9F\x98\x80z", "a?z"},           // one character outside the BMP
                          Case{"a\xFF" "b", "a?b"},                   // a byte that never starts a sequence
                          Case{"\x80x", "?x"},                        // lone continuation byte
                          Case{"x\xE2\x82", "x?"},                    // cut off at the end
                          Case{"\xE2\x82X", "?X"},                    // cut off in the middle
                          Case{"\xC0\xAF", "??"},                     // overlong "/"
                          Case{"\xE0\x80\xAF", "???"},                // overlong three-byte form
                          Case{"\xED\xA0\x80", "???"},                // UTF-16 surrogate
                          Case{"\xF4\x90\x80\x80", "????"}}) {        // past U+10FFFF
        EXPECT_EQ(utf8ToCp1252(c.utf8), c.expected) << c.utf8;
    }
}

}  // namespace
}  // namespace korva
