#include <gtest/gtest.h>

#include <string>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class FindCommand : public CommandLineTest {
public:
    void SetUp() override {
        CommandLineTest::SetUp();
        db = folder.write("sprot.fasta",
                          ">sp|P02768|ALBU_HUMAN Serum albumin OS=Homo sapiens\nMKWVT\n"
                          ">sp|P01308|INS_HUMAN Insulin OS=Homo sapiens\nMAL\n"
                          ">sp|q01309|INS_MOUSE Insulin precursor OS=Mus musculus\nMAG\nLLV\n");
        const Result indexed = run({"index", db});
        ASSERT_EQ(indexed.code, 0) << indexed.err;
    }
    Result find(std::vector<std::string> args) {
        args.insert(args.begin(), "find");
        return run(args);
    }
    std::string db;
};

TEST_F(FindCommand, WordsAccessionsAndEntries) {
    Result result = find({"--db", db, "insulin"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out,
              "hit\toffset\taccession\tdescription\n"
              "1\t58\tP01308\tInsulin OS=Homo sapiens\n"
              "2\t107\tq01309\tInsulin precursor OS=Mus musculus\n");
    result = find({"--db", db, "INSULIN", "--and", "homo", "--or", "albumin"});
    EXPECT_EQ(rowsOf(result.out).size(), 3u) << result.out;   // (insulin and homo) or albumin
    result = find({"--db", db, "--acc", "Q01309", "--fasta"});
    EXPECT_EQ(result.out, ">sp|q01309|INS_MOUSE Insulin precursor OS=Mus musculus\nMAG\nLLV\n");
    result = find({"--db", db, "--info"});
    EXPECT_TRUE(result.out.starts_with("Database information:\n")) << result.out;
    result = find({"--db", db, "--status"});
    EXPECT_TRUE(result.out.starts_with("DB " + db + "\nDA ")) << result.out;
}

TEST_F(FindCommand, NoMatchesAndRefusals) {
    Result result = find({"--db", db, "kinase"});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out, "hit\toffset\taccession\tdescription\n");
    EXPECT_EQ(result.err, "korva find: No matches!\n");
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {{"insulin"}, 2, "--db"},
        {{"--db", db, "insulin", "--acc", "P01308"}, 2, "accession alone"},
        {{"--db", db, "insulin", "--and", "a", "--or", "b", "--or", "c"}, 2, "at most three"},
        {{"--db", folder.file("nothing.fasta"), "insulin"}, 1, "korva index"},
    };
    for (const Case& c : cases) {
        result = find(c.args);
        EXPECT_EQ(result.code, c.code) << c.args.back();
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace korva::cli
