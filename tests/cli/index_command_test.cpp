#include <gtest/gtest.h>

#include <string>

#include "indexer/index_files.h"
#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class IndexCommand : public CommandLineTest {
public:
    IndexCommand() : CommandLineTest("index") {}
};

TEST_F(IndexCommand, OneRowAndTheFilesBesideTheDatabase) {
    const std::string db = folder.write("swiss.fasta",
                                        ">sp|P02768|ALBU_HUMAN Serum albumin\nMKWVT\n>sp|P01308|INS_HUMAN Insulin\nMAL\n");
    const Result result = run({db});
    ASSERT_EQ(result.code, 0) << result.err;
    const auto rows = rowsOf(result.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"database", "records", "residues", "words", "target_entries",
                                                 "largest_record", "layout"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{db, "2", "8", "3", "3", "42", "classic"}));
    // Without --type the Swiss-Prot proposal holds, so the accessions are there.
    std::string error;
    const std::optional<WordIndex> index = WordIndex::open(folder.file("swiss"), error);
    ASSERT_TRUE(index) << error;
    EXPECT_EQ(index->findAccession("P01308"), 42);

    const Result json = run({db, "--json", "--type", "ncbi-nr"});
    EXPECT_EQ(json.code, 0);
    EXPECT_NE(json.out.find("\"layout\": \"classic\""), std::string::npos) << json.out;
}

TEST_F(IndexCommand, RefusalsAndUsage) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    const std::string gz = folder.write("db.fasta.gz", std::string("\x1f\x8b\x08\x00\x00\x00", 6));
    const std::string flat = folder.write("db.dat", "ID   ALBU_HUMAN Reviewed; 609 AA.\n");
    const std::string fasta = folder.write("ok.SEQ", ">sp|P1|A_B alpha beta\nMK\n");
    const Case cases[] = {
        {{gz}, 1, "gunzip"},
        {{flat}, 1, "korva convert --to fasta"},
        {{folder.file("missing.fasta")}, 1, "no such file"},
        {{fasta, "--type", "swiss"}, 2, "--type takes undetermined|pir|owl|genpep|embl-nr|ncbi-nr|swissprot|ipi"},
    };
    for (const Case& c : cases) {
        const Result result = run(c.args);
        EXPECT_EQ(result.code, c.code) << c.args[0];
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace korva::cli
