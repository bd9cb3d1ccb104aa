/*
 * Checks that a highlight profile written to a file reads back equal, that failed reads leave a
 * message naming the file, and how ParseHighlightProfile filters residue text. Every read uses one
 * default mass table.
 */
#include "shell/highlight_profile.h"

#include <gtest/gtest.h>

#include "core/mass_table.h"
#include "tests/test_support.h"

namespace korva {
namespace {

// Built on the first call and then shared by every test in this file.
const MassTable& table() {
    static const MassTable t = defaultMassTable();
    return t;
}

TEST(HighlightProfile, RoundTripThroughAFile) {
    PatternTable patterns;
    patterns[0] = {"N?T", "N?S", "N?C", ""};
    patterns[1][3] = "RK";
    // Twelve residues is the most a pattern keeps, so the round trip holds at the cut length.
    patterns[2][0] = "CCCCCCCCCCCC";
    test::ScratchFolder folder;
    const std::string path = folder.file("motifs.hlp");
    ASSERT_TRUE(WriteHighlightProfile(path, patterns));
    std::string error;
    const auto read = ReadHighlightProfile(table(), path, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(*read, patterns);
}

TEST(HighlightProfile, RefusalsSayWhy) {
    std::string error;
    EXPECT_FALSE(ReadHighlightProfile(table(), "/nonexistent/x.hlp", error));
    EXPECT_EQ(error, "Cannot find file /nonexistent/x.hlp");
    test::ScratchFolder folder;
    const std::string path = folder.write("other.txt", "RK\r\nDE\r\n");
    EXPECT_FALSE(ReadHighlightProfile(table(), path, error));
    EXPECT_EQ(error, "File " + path + " is not a highlight profile");
    EXPECT_FALSE(ParseHighlightProfile(table(), ""));
}

TEST(HighlightProfile, LinesAreFilteredCutAndMayRunShort) {
    // The header line ends in a blank. Each later line fills the next pattern of row 0, so with
    // three lines the fourth pattern and every other row stay empty.
    const auto read = ParseHighlightProfile(
        table(), "KORVA highlight profile \nr k-*DE\nACDEFGHIKLMNPQRSTVWY\n\t??\n");
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)[0][0], "DE");              // lower case, blanks, separators and "*" are no residues
    EXPECT_EQ((*read)[0][1], "ACDEFGHIKLMN");    // twelve at most
    EXPECT_EQ((*read)[0][2], "??");
    EXPECT_EQ((*read)[0][3], "");
    EXPECT_EQ((*read)[2][3], "");
}

}  // namespace
}  // namespace korva
