// korva pml --delete as lists are really kept: private files, names past 40 characters, and two runs at once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbsearch/pml_file.h"
#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class PmlChecks : public CommandLineTest {
protected:
    PmlChecks() : CommandLineTest("pml") {}
};

TEST_F(PmlChecks, BackupIsNamedAsTheHelpSaysAndAsPrivateAsTheList) {
    const std::string original = ">one\r\n1000.5\r\n>two\r\n2000\r\n";
    const std::string path = folder.write("list.pml", original);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    const Result r = run({path, "--delete", "one"});
    ASSERT_EQ(r.code, 0) << r.err;
    struct stat info {};
    ASSERT_EQ(::stat(folder.file("list.BAK").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(test::readFile(folder.file("list.BAK")), original);
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(run({"--help"}).out.find("list.pml -> list.BAK"), std::string::npos);
}

// Names that agree in their first 40 characters are listed whole, and the full name deletes its own block.
TEST_F(PmlChecks, LongNamesAreListedAndDeletedWhole) {
    const std::string stem(40, 'a');
    const std::string path = folder.write("list.pml", ">" + stem + "X\n1000\n>" + stem + "Y\n2000\n>short\n3000\n");
    Result r = run({path});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "line\tname\tmasses\n1\t" + stem + "X\t1\n3\t" + stem + "Y\t1\n5\tshort\t1\n");

    r = run({path, "--delete", stem + "Y"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(test::readFile(path), ">" + stem + "X\n1000\n>short\n3000\n");
    // The 40 characters searches use still name the first such block.
    r = run({path, "--delete", stem});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(test::readFile(path), ">short\n3000\n");

    // Written, a name past 40 characters is refused and the file left as it was.
    const WriteResult refused = AppendPmlBlock(path, stem + "Z", {1500});
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("at most 40 characters"), std::string::npos) << refused.error;
    EXPECT_EQ(test::readFile(path), ">short\n3000\n");
}

// Two deletes of different blocks at once: both are done, in a fixed number of rounds.
TEST_F(PmlChecks, DeletesAtOnceLoseNothing) {
    const std::string path = folder.file("list.pml");
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        std::string text;
        for (int b = 0; b < 6; ++b) text += ">b" + std::to_string(b) + "\r\n" + std::to_string(1000 + b) + "\r\n";
        folder.write("list.pml", text);
        std::vector<pid_t> children;
        for (const char* doomed : {"b1", "b4"}) {
            const pid_t pid = ::fork();
            if (pid == 0) ::_exit(run({path, "--delete", doomed}).code);
            children.push_back(pid);
        }
        for (pid_t pid : children) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_EQ(test::readFile(path), ">b0\r\n1000\r\n>b2\r\n1002\r\n>b3\r\n1003\r\n>b5\r\n1005\r\n");
    }
}

}  // namespace
}  // namespace korva::cli
