// korva pmf run in-process on a small FastA file: the ranking table, the match listing, the JSON with its
// counters, and what it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

// Each run puts "pmf" before the arguments given to it, so the cases below list only the options
// and masses.
class PmfCommand : public CommandLineTest {
protected:
    PmfCommand() : CommandLineTest("pmf") {}
    // Tryptic peptides of the first protein: AAAAK, GGGGR, WWWWK, MMMMR.
    std::string fasta() {
        const std::string path = folder.file("proteins.fasta");
        // The FastA is written in binary so the newlines stay single "\n"; the second protein
        // splits into CCCCK and DDDDR, which none of the masses below match.
        std::ofstream(path, std::ios::binary) << ">sp|P1|ONE first protein\nAAAAKGGGGRWWWWKMMMMR\n"
                                                 ">sp|P2|TWO second protein\nCCCCKDDDDR\n";
        return path;
    }
};

TEST_F(PmfCommand, RanksTheSourceProteinFirst) {
    const std::string db = fasta();
    // Average masses (M) of GGGGR and WWWWK with the shipped mass file, a few mDa off.
    const std::vector<std::string> common = {"--db", db, "--low-mass", "0", "--ppm", "50", "--min-tolerance", "0.01"};
    std::vector<std::string> args = common;
    args.insert(args.end(), {"402.41", "891.04"});
    Result r = run(args);
    ASSERT_EQ(r.code, 0) << r.err;
    // Row 0 is the header and each later row is a ranked protein, so two rows mean exactly one
    // protein was ranked.
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 2u) << r.out;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"rank", "protein", "accession", "description", "score", "matches",
                                                 "kda", "mean_ppm", "data_file", "offset"}));
    // Rank 1 goes to protein 1, the first entry of the FastA, with both masses matched and an
    // offset of 0.
    EXPECT_EQ(rows[1][0], "1");
    EXPECT_EQ(rows[1][1], "1");
    EXPECT_EQ(rows[1][5], "2");
    EXPECT_EQ(rows[1][9], "0");
    EXPECT_NE(r.err.find("proteins 2, searched 2"), std::string::npos) << r.err;
    // The search leaves a digest database beside the FastA, named from the first four letters of
    // its name plus "Tryp", as in protTryp.
    EXPECT_TRUE(std::filesystem::exists(folder.file("protTryp.DA2")));

    args.push_back("--matches");
    r = run(args);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto matches = rowsOf(r.out);
    // With --matches there is one row per matched mass after the header. Start peptides 2 and 3
    // are GGGGR and WWWWK, the second and third tryptic peptides of P1.
    ASSERT_EQ(matches.size(), 3u) << r.out;
    EXPECT_EQ(matches[0], (std::vector<std::string>{"rank", "mass", "start_peptide", "run_length", "peptide_mass", "ppm"}));
    EXPECT_EQ(matches[1][2], "2");
    EXPECT_EQ(matches[2][2], "3");

    args.push_back("--json");
    r = run(args);
    ASSERT_EQ(r.code, 0) << r.err;
    // The rfind call at position 0 checks that the JSON begins with the counters object.
    EXPECT_EQ(r.out.rfind("{\"counters\":{\"proteins\":2,\"searched\":2,", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\"rows\":["), std::string::npos);
}

// Malformed arguments end with kExitUsage; an unknown enzyme or a file that is not there ends with
// kExitBadInput.
TEST_F(PmfCommand, Refusals) {
    const std::string db = fasta();
    const struct {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"--db", db}, kExitUsage},                                    // no masses
        {{"1000"}, kExitUsage},                                        // no database
        {{"--db", db, "abc"}, kExitUsage},
        {{"--db", db, "--overlaps", "4", "1000"}, kExitUsage},
        {{"--db", db, "--ion", "M+Na", "1000"}, kExitUsage},
        {{"--db", db, "--weights", "1,2,3,4,5,6", "1000"}, kExitUsage},
        {{"--db", db, "--enzyme", "Nothing", "1000"}, kExitBadInput},
        {{"--db", folder.file("none.DA2"), "1000"}, kExitBadInput},
        {{"--db", db, "--masses", folder.file("none.txt")}, kExitBadInput},
    };
    for (const auto& c : cases) {
        const Result r = run(c.args);
        // The last argument names the failing case in the message.
        EXPECT_EQ(r.code, c.code) << c.args.back() << ": " << r.err;
    }
}

}  // namespace
}  // namespace korva::cli
