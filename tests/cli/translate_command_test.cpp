// korva translate in-process, and the sequence files of every format the file-reading commands now take.
#include <gtest/gtest.h>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class SequenceFileCommands : public CommandLineTest {};

TEST_F(SequenceFileCommands, TranslatePrintsSixFrames) {
    Result r = run({"translate", "ATGGCCTAA", "atgnnngcc"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n', r.out.find('\n') + 1) + 1), "name\tframe\tprotein\nATGGCCTAA\t1\tMAX\n");
    EXPECT_NE(r.out.find("ATGGCCTAA\t4\tLGH\n"), std::string::npos);
    EXPECT_NE(r.out.find("atgnnngcc\t1\tMXA\n"), std::string::npos);

    // A GenBank nucleotide entry: its first frame is the protein it codes for.
    r = run({"translate", "--fasta", fixture("insulin_cds.gb")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("INS_CDS\t1\tMALWMRLLPLLALLALWGPDPAAAFVNQHLCGSHLVEALYLVCGERGFFYTPKTRREAEDLQVGQVELGGGPGAGSLQPL"
                         "ALEGSLQKRGIVEQCCTSICSLYQLENYCNX\n"),
              std::string::npos)
        << r.out;
    r = run({"translate", "--fasta", "-"}, ">a\nATG\n>b\nTGG\n");
    EXPECT_NE(r.out.find("b\t1\tW\n"), std::string::npos);
    EXPECT_EQ(run({"translate"}).code, kExitUsage);
    EXPECT_EQ(run({"translate", "--fasta", folder.file("KORVA.INI")}).code, kExitBadInput);
}

TEST_F(SequenceFileCommands, EveryFormatIsReadByContent) {
    // The same protein from a UniProt flat file, a GenPept entry and a FastA file weighs the same.
    std::vector<std::string> masses;
    for (const char* file : {"uniprot_current.txt", "genpept.gp", "mixed_headers.fasta"}) {
        const Result r = run({"mass", "--fasta", fixture(file)});
        ASSERT_EQ(r.code, 0) << file << r.err;
        const size_t line = r.out.find('\n') + 1;
        masses.push_back(r.out.substr(r.out.find('\t', line), r.out.find('\n', line) - r.out.find('\t', line)));
    }
    EXPECT_EQ(masses[0], masses[1]);
    EXPECT_EQ(masses[0], masses[2]);
    const Result pi = run({"pi", "--in", fixture("swissprot_old.txt")});
    EXPECT_EQ(pi.code, 0) << pi.err;
    EXPECT_NE(pi.out.find("INS_HUMAN\t110\t"), std::string::npos) << pi.out;
}

}  // namespace
}  // namespace korva::cli
