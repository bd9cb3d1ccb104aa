/*
 * Checks that text made by PeakTableText is recognised as a peak table and reads back, and that
 * MayReplacePeakTable allows a path only when nothing is there or a peak table already is.
 */
#include "seqio/peak_table_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "seqio/peak_list.h"
#include "tests/test_support.h"

namespace korva {
namespace {

TEST(PeakTableFile, ReadsBackAsAPeakTable) {
    const std::vector<std::pair<double, double>> peaks = {{1045.53528, 100}, {2211.104, 100}, {500.25, 40}};
    const std::string text = PeakTableText(peaks, "digest of P1");
    EXPECT_EQ(PeakTypeOfBytes(text), PeakFileType::PeakTable);
    PeakList list;
    ASSERT_EQ(ReadPeakText(text, list, PeakFileType::PeakTable, true), 3);
    // 1045.53528 comes back as 1045.5353, so the text holds four decimals.
    EXPECT_DOUBLE_EQ(list[0].mass, 1045.5353);
    EXPECT_DOUBLE_EQ(list[2].mass, 500.25);
    EXPECT_DOUBLE_EQ(list[2].intensity, 40);
}

TEST(PeakTableFile, OnlyAPeakTableOrNothingMayBeReplaced) {
    test::ScratchFolder folder;
    EXPECT_TRUE(MayReplacePeakTable(folder.file("new.pkm")));
    // Leading blanks, mixed case and CRLF still count as a peak table head.
    EXPECT_TRUE(MayReplacePeakTable(folder.write("old.pkm", "  \"Peak Table\"\r\nCenter X\r\n1 1\r\n")));
    EXPECT_FALSE(MayReplacePeakTable(folder.write("notes.pkm", "my notes\n")));
    // An empty file is refused, unlike a path with no file at all; a folder is refused as well.
    EXPECT_FALSE(MayReplacePeakTable(folder.write("empty.pkm", "")));
    EXPECT_FALSE(MayReplacePeakTable(folder.path()));
}

}  // namespace
}  // namespace korva
