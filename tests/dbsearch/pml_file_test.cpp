#include "dbsearch/pml_file.h"

#include <gtest/gtest.h>

#include "platform/file_util.h"
#include "tests/test_support.h"

namespace korva {
namespace {

std::string withEnds(std::string text, std::string_view end) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += end;
        else out += c;
    }
    return out;
}

const std::string kThreeBlocks =
    "comment before any block\n"
    ">first sample\n"
    "1000.5\n"
    "0.05\n"
    "not a mass\n"
    "2000.25  77\n"
    ">empty\n"
    ">  third  \n"
    "3000\n";

TEST(PmlFile, BlocksReadAlikeForEveryLineEnd) {
    for (std::string_view end : {"\n", "\r\n", "\r"}) {
        const PmlFile file = ParsePml(withEnds(kThreeBlocks, end));
        ASSERT_EQ(file.blocks.size(), 3u) << end.size();
        EXPECT_EQ(file.lineCount, 9);
        EXPECT_EQ(file.lineEnd, end);
        EXPECT_EQ(file.blocks[0].name, "first sample");
        EXPECT_EQ(file.blocks[0].masses, (std::vector<double>{1000.5, 2000.25}));
        EXPECT_EQ(file.blocks[0].firstLine, 2);
        EXPECT_EQ(file.blocks[0].lineCount, 5);
        EXPECT_TRUE(file.blocks[1].masses.empty());
        EXPECT_EQ(file.blocks[1].lineCount, 1);
        EXPECT_EQ(file.blocks[2].name, "third");
        EXPECT_EQ(file.blocks[2].header, ">  third  ");
        EXPECT_EQ(file.blocks[2].lineCount, 2);
    }
}

TEST(PmlFile, NamesCutAndMassesCappedAt300) {
    std::string text = ">" + std::string(50, 'n') + "\n";
    for (int i = 1; i <= 305; ++i) text += std::to_string(1000 + i) + "\n";
    const PmlFile file = ParsePml(text);
    ASSERT_EQ(file.blocks.size(), 1u);
    EXPECT_EQ(file.blocks[0].name, std::string(40, 'n'));
    EXPECT_EQ(file.blocks[0].masses.size(), 300u);
    EXPECT_EQ(file.blocks[0].masses.back(), 1300);
    EXPECT_EQ(file.blocks[0].droppedMasses, 5);
}

TEST(PmlFile, AppendAndDeleteKeepTheOtherLinesByteForByte) {
    test::ScratchFolder folder;
    for (std::string_view end : {"\n", "\r\n"}) {
        const std::string original = withEnds(kThreeBlocks, end);
        const std::string path = folder.write("list.pml", original.substr(0, original.size() - end.size()));

        // The last line had no end: the appended block must not run into it.
        ASSERT_TRUE(AppendPmlBlock(path, "new\rname", {1234.56789, 2345}));
        const std::string grown = test::readFile(path);
        EXPECT_EQ(grown, original + withEnds(">new name\n1234.5679\n2345.0000\n", end));
        auto file = ReadPmlFile(path);
        ASSERT_TRUE(file);
        ASSERT_EQ(file->blocks.size(), 4u);

        // Cut the first and the empty block: the comment, the third and the new block stay as they were.
        ASSERT_TRUE(DeletePmlBlocks(path, {file->blocks[0], file->blocks[1]}));
        EXPECT_EQ(test::readFile(path),
                  withEnds("comment before any block\n>  third  \n3000\n>new name\n1234.5679\n2345.0000\n", end));
        EXPECT_EQ(test::readFile(changeExtension(path, ".BAK")), grown);

        // A block listed before the file changed (the third one now starts at line 2) writes nothing.
        const std::string before = test::readFile(path);
        PmlBlock stale = file->blocks[0];
        EXPECT_FALSE(DeletePmlBlocks(path, {stale}));
        stale.firstLine = 2;
        EXPECT_FALSE(DeletePmlBlocks(path, {stale}));
        EXPECT_EQ(test::readFile(path), before);
    }
    // A missing file is created by an append.
    ASSERT_TRUE(AppendPmlBlock(folder.file("fresh.pml"), "a", {1500}));
    EXPECT_EQ(test::readFile(folder.file("fresh.pml")), ">a\r\n1500.0000\r\n");
}

TEST(PmlFile, FailedDeleteLeavesTheFileWhole) {
    test::ScratchFolder folder;
    const std::string path = folder.write("list.pml", kThreeBlocks);
    for (int step : {1, 2, 3}) {
        injectWriteFailureForTesting(step);
        EXPECT_FALSE(DeletePmlBlocks(path, {ParsePml(kThreeBlocks).blocks[0]})) << step;
        injectWriteFailureForTesting(0);
        EXPECT_EQ(test::readFile(path), kThreeBlocks) << step;
    }
}

TEST(PmlFile, SafeBlockNamesStayInTheirFolder) {
    struct Case {
        const char* name;
        const char* safe;
    };
    for (const Case& c : {Case{"../x", "___x"}, Case{"/etc/x", "_etc_x"}, Case{"..", "block3"}, Case{"", "block3"},
                          Case{" sample-1_b ", "sample-1_b"}, Case{"a b\\c:d", "a_b_c_d"}}) {
        EXPECT_EQ(SafeBlockName(c.name, 3), c.safe) << c.name;
    }
    const PmlFile file = ParsePml(">a/b\n1000\n>a_b\n>\n>block3\n");
    EXPECT_EQ(SafeBlockNames(file), (std::vector<std::string>{"a_b", "a_b-2", "block3", "block3-2"}));
}

}  // namespace
}  // namespace korva
