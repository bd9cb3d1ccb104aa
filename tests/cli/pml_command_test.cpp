#include <gtest/gtest.h>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class PmlCommandTest : public CommandLineTest {
protected:
    PmlCommandTest() : CommandLineTest("pml") {}
};

TEST_F(PmlCommandTest, ListsAndDeletesBlocks) {
    const std::string path =
        folder.write("list.pml", ">one\r\n1000.5\r\n2000\r\n>two\r\n>one\r\n3000\r\n>three\r\n4000\r\n");
    Result r = run({path});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "line\tname\tmasses\n1\tone\t2\n4\ttwo\t0\n5\tone\t1\n7\tthree\t1\n");

    r = run({path, "--delete", "one"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "line\tname\tmasses\n1\ttwo\t0\n2\tone\t1\n4\tthree\t1\n");
    EXPECT_EQ(test::readFile(path), ">two\r\n>one\r\n3000\r\n>three\r\n4000\r\n");

    r = run({path, "--delete", "none"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("no block named \"none\""), std::string::npos);
    EXPECT_EQ(run({folder.file("missing.pml")}).code, 1);
}

}  // namespace
}  // namespace korva::cli
