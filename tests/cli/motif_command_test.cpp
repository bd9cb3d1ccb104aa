// korva motif runs in-process: the rows scripts read, presets and isobaric options, and what it refuses.
#include <gtest/gtest.h>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class MotifCommand : public CommandLineTest {};

TEST_F(MotifCommand, ARowPerMatchOfEveryPatternInEveryEntry) {
    const std::string fasta = folder.write("two.fasta", ">first protein\nMNKTLLNAS\nIIKQ\n>second\nKIINLT\n");
    Result r = run({"motif", "n?t", "LL", "--li", "--fasta", fasta});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(rowsOf(r.out), (std::vector<std::vector<std::string>>{
                                 {"name", "pattern", "start", "end", "matched"},
                                 {"first", "N?T", "2", "4", "NKT"},
                                 {"first", "LL", "5", "6", "LL"},
                                 {"first", "LL", "10", "11", "II"},
                                 {"second", "N?T", "4", "6", "NLT"},
                                 {"second", "LL", "2", "3", "II"},
                             }));
    // Standard input without --fasta; a preset adds its patterns; --invert names the reversed pattern.
    Result piped = run({"motif", "TK", "--invert", "--preset", "nglyc"}, ">x\nKTNAS\n");
    ASSERT_EQ(piped.code, 0) << piped.err;
    EXPECT_EQ(rowsOf(piped.out), (std::vector<std::vector<std::string>>{
                                     {"name", "pattern", "start", "end", "matched"},
                                     {"x", "KT", "1", "2", "KT"},
                                     {"x", "N?S", "3", "5", "NAS"},
                                 }));
}

TEST_F(MotifCommand, RefusesWhatIsNoPattern) {
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"motif"},
                                                 std::vector<std::string>{"motif", "N-T"},
                                                 std::vector<std::string>{"motif", "ACDEFGHIKLMNP"},
                                                 std::vector<std::string>{"motif", "--preset", "sour"}}) {
        Result r = run(bad, ">x\nAAA\n");
        EXPECT_EQ(r.code, kExitUsage) << bad.back();
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace korva::cli
