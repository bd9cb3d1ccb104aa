#include "platform/ini_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace korva {
namespace {

using ::testing::ElementsAre;

// Mixed line ends, a comment, a line before the first header, odd spacing, a duplicate key and a repeated section.
const char* const kSample =
    "; written by hand\n"
    "stray=before any section\r\n"
    "[DISPLAY]\r\n"
    "FONTNAME = Courier New  \r\n"
    "MASS I/A/M=2\n"
    "fontname=Arial\n"
    "\n"
    "[Unknown]\r"
    "  KEEP=me=too\r"
    "not an entry\r"
    "[display]\n"
    "LATE=1\n";

TEST(IniFile, LooksUpWithoutRegardToCaseFirstKeyWins) {
    IniFile ini;
    ini.parse(kSample);
    EXPECT_EQ(ini.value("display", "FontName"), "Courier New");
    EXPECT_EQ(ini.value("DISPLAY", "MASS I/A/M"), "2");
    EXPECT_EQ(ini.value("DISPLAY", "late"), "1");       // a repeated section adds to the first
    EXPECT_EQ(ini.value("UNKNOWN", "keep"), "me=too");
    EXPECT_EQ(ini.value("DISPLAY", "stray"), std::nullopt);
    EXPECT_EQ(ini.value("", "stray"), std::nullopt);     // before any header there are no keys
    EXPECT_EQ(ini.value("NONE", "x"), std::nullopt);
    EXPECT_TRUE(ini.hasSection("unknown"));
    EXPECT_FALSE(ini.hasKey("unknown", "not an entry"));
    EXPECT_THAT(ini.sections(), ElementsAre("DISPLAY", "Unknown"));
    EXPECT_THAT(ini.keys("Display"), ElementsAre("FONTNAME", "MASS I/A/M", "LATE"));
    EXPECT_EQ(ini.readString("DISPLAY", "MISSING", "dflt"), "dflt");
}

TEST(IniFile, WritingBackKeepsEverythingElseInPlace) {
    IniFile ini;
    ini.parse(kSample);
    EXPECT_TRUE(ini.writeString("display", "fontname", "Liberation Mono"));
    EXPECT_TRUE(ini.writeInteger("DISPLAY", "FONTSIZE", 10));
    EXPECT_TRUE(ini.writeString("UNKNOWN", "ADDED", "  x  "));
    EXPECT_TRUE(ini.writeString("NEW SECTION", "KEY", ""));
    EXPECT_EQ(ini.text(),
              "; written by hand\r\n"
              "stray=before any section\r\n"
              "[DISPLAY]\r\n"
              "FONTNAME=Liberation Mono\r\n"
              "MASS I/A/M=2\r\n"
              "fontname=Arial\r\n"
              "FONTSIZE=10\r\n"
              "\r\n"
              "[Unknown]\r\n"
              "KEEP=me=too\r\n"
              "ADDED=x\r\n"
              "not an entry\r\n"
              "[display]\r\n"
              "LATE=1\r\n"
              "\r\n"
              "[NEW SECTION]\r\n"
              "KEY=\r\n");
    IniFile again;
    again.parse(ini.text());
    EXPECT_EQ(again.text(), ini.text());
    EXPECT_EQ(again.readString("new section", "key", "dflt"), "");   // present but empty is not missing
}

TEST(IniFile, RefusesWhatCouldInjectALine) {
    IniFile ini;
    ini.parse("[A]\r\nK=1\r\n");
    const std::string before = ini.text();
    struct Case { const char* section; const char* key; const char* value; };
    for (const Case& c : {Case{"A", "K", "1\r\n[B]"}, Case{"A", "K", "tab\there"}, Case{"A", "K", "del\x7F"},
                          Case{"A]", "K", "v"}, Case{"A", "K=", "v"}, Case{"A", "K]", "v"}, Case{"", "K", "v"},
                          Case{"A", "", "v"}, Case{" A", "K", "v"}, Case{"A", "K ", "v"}, Case{"A", "[K", "v"},
                          Case{"A", ";K", "v"}, Case{"A\n", "K", "v"}}) {
        EXPECT_FALSE(ini.writeString(c.section, c.key, c.value)) << c.section << "/" << c.key << "/" << c.value;
    }
    EXPECT_EQ(ini.text(), before);
    EXPECT_TRUE(ini.writeString("A", "K", "caf\xE9 [x] = ;y"));   // any printable byte is fine in a value
    IniFile again;
    again.parse(ini.text());
    EXPECT_EQ(again.value("A", "K"), "caf\xE9 [x] = ;y");

    // A value copied from a parsed file keeps a tab, but a line break still cannot get in.
    EXPECT_FALSE(ini.restoreString("A", "K", "1\r\n[B]"));
    EXPECT_FALSE(ini.restoreString("A", "K\n", "v"));
    EXPECT_TRUE(ini.restoreString("A", "K", "17.03\tNH3"));
    again.parse(ini.text());
    EXPECT_EQ(again.value("A", "K"), "17.03\tNH3");
    EXPECT_EQ(again.sections(), std::vector<std::string>{"A"});
}

TEST(IniFile, ReadIntegerTakesWholeNumbersOnly) {
    IniFile ini;
    ini.parse("[S]\nA=12\nB= -3 \nC=$1F\nD=12abc\nE=\nF=1.5\nG=99999999999999999999\n");
    struct Case { const char* key; long long expected; };
    for (const Case& c : {Case{"A", 12}, Case{"B", -3}, Case{"C", 31}, Case{"D", 7}, Case{"E", 7}, Case{"F", 7},
                          Case{"G", 7}, Case{"MISSING", 7}}) {
        EXPECT_EQ(ini.readInteger("s", c.key, 7), c.expected) << c.key;
    }
}

TEST(IniFile, EraseKeysAndSections) {
    IniFile ini;
    ini.parse("top\n[A]\nK=1\nk=2\nJ=3\n; about B\n[B]\nX=1\n[a]\nK=4\n");
    ini.eraseKey("a", "K");
    EXPECT_FALSE(ini.hasKey("A", "K"));   // every duplicate goes, or an older value would show through
    EXPECT_TRUE(ini.hasKey("A", "J"));
    ini.eraseSection("A");
    EXPECT_EQ(ini.text(), "top\r\n[B]\r\nX=1\r\n");
}

TEST(IniFile, LoadAndSave) {
    test::ScratchFolder dir;
    IniFile ini;
    EXPECT_FALSE(ini.load(dir.file("none.ini")));
    EXPECT_TRUE(ini.sections().empty());
    ini.writeString("DISPLAY", "FONTSIZE", "10");
    ASSERT_TRUE(ini.save(dir.file("KORVA.INI")));
    EXPECT_EQ(test::readFile(dir.file("KORVA.INI")), "[DISPLAY]\r\nFONTSIZE=10\r\n");
    IniFile loaded;
    ASSERT_TRUE(loaded.load(dir.file("KORVA.INI")));
    EXPECT_EQ(loaded.readInteger("display", "fontsize", 0), 10);

    // A byte-order mark from an editor must not hide the first section.
    loaded.parse("\xEF\xBB\xBF[DISPLAY]\r\nX=1\r\n");
    EXPECT_EQ(loaded.value("DISPLAY", "X"), "1");
    EXPECT_EQ(loaded.text(), "\xEF\xBB\xBF[DISPLAY]\r\nX=1\r\n");
    // Twice over, the second mark is text of the first line and must stay so on the next read.
    loaded.parse("\xEF\xBB\xBF\xEF\xBB\xBF x\r\n[A]\r\n");
    IniFile again;
    again.parse(loaded.text());
    EXPECT_EQ(again.text(), loaded.text());
}

}  // namespace
}  // namespace korva
