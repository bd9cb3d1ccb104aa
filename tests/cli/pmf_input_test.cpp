// korva pmf's masses as the input dialog takes them: residue tags that run the test they name, ladder tags, the
// 200 Da rule with its notice, peak-list files by content and mass list blocks searched one by one.
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class PmfInput : public CommandLineTest {
protected:
    PmfInput() : CommandLineTest("pmf") {}
    // The base SetUp runs first so the folder exists before the database is written into it.
    void SetUp() override {
        CommandLineTest::SetUp();
        db = folder.write("proteins.fasta", ">sp|P1|ONE first protein\nAAAAKGGGGRWWWWKMMMMR\n"
                                            ">sp|P2|TWO second protein\nCCCCKDDDDR\n");
    }
    Result search(std::vector<std::string> masses) {
        std::vector<std::string> args = {"--db", db, "--low-mass", "0", "--ppm", "50", "--min-tolerance", "0.01"};
        args.insert(args.end(), masses.begin(), masses.end());
        return run(args);
    }
    // The score of the protein ranked first.
    int topScore(const Result& r) {
        EXPECT_EQ(r.code, 0) << r.err;
        const auto rows = rowsOf(r.out);
        // Column 4 is the score. A result with only a header, or none at all, gives -1, so a
        // missing ranking fails the comparisons.
        return rows.size() > 1 ? std::stoi(rows[1][4]) : -1;
    }
    std::string db;
};

TEST_F(PmfInput, TagsRunTheTestTheyNameAndLaddersCount) {
    // GGGGR and WWWWK of the first protein (average masses, M).
    const int plain = topScore(search({"402.41", "891.04"}));
    struct Case {
        const char* tag;
        int bonus;
    };
    // A tag whose named test passes adds 6. KWWWW fails the sequence test but passes composition,
    // having the same letters as WWWWK. KWWWWW has one W too many, the nterm test adds nothing,
    // and the lowercase tag without a test still counts.
    for (const Case& c : {Case{"891.04:WWWWK:sequence", 6}, Case{"891.04:KWWWW:sequence", 0},
                          Case{"891.04:KWWWW:composition", 6}, Case{"891.04:KWWWWW:composition", 0},
                          Case{"891.04:WWWWK:nterm", 0}, Case{"891.04:wwwwk", 6}}) {
        EXPECT_EQ(topScore(search({"402.41", c.tag})), plain + c.bonus) << c.tag;
    }
    // A ladder tag with no mass adds 6 when its residues occur, as MMMM does in MMMMR, and nothing
    // for the absent YYYY.
    EXPECT_EQ(topScore(search({"402.41", "891.04", ":MMMM"})), plain + 6);
    EXPECT_EQ(topScore(search({"402.41", "891.04", ":YYYY"})), plain);
    // An unknown test, a digit, an empty tag, an overlong tag and a ladder that names a test are
    // each refused as usage errors.
    for (const char* bad : {"891.04:WWWWK:reverse", "891.04:W1", ":", "891.04:ABCDEFGHIJKLM", ":MM:sequence"})
        EXPECT_EQ(search({"402.41", bad}).code, kExitUsage) << bad;
}

TEST_F(PmfInput, LowMassesGoWithTheNoticeAndFilesReadByContent) {
    // 150 Da is below the 200 Da rule, so it is dropped with a notice and the two remaining masses
    // still match.
    Result r = search({"150", "402.41", "891.04"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("korva pmf: Low mass values (< 200 Da) have been removed"), std::string::npos) << r.err;
    EXPECT_EQ(rowsOf(r.out)[1][5], "2");
    // When every mass falls below 200 Da, nothing is left to search and the run ends as bad input.
    EXPECT_EQ(search({"150"}).code, kExitBadInput);

    // A peptide list under a name that says nothing, and a plain column of masses.
    const std::string pep = folder.write("masses.dat", "!KORVA PEPTIDE\r\n402.4100\b0.10\r\n891.0400\b0.10\r\n");
    // The peptide list is recognised by its first line, not by its ".dat" name. The plain list's
    // 150 is dropped like a typed one.
    for (const std::string& file : {pep, folder.write("plain.txt", "402.41\n891.04\n150\n")}) {
        r = search({"--masses", file});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(rowsOf(r.out)[1][5], "2") << file;
    }
}

TEST_F(PmfInput, MassListBlocksSearchOneByOne) {
    const std::string pml = folder.write("list.pml", ">both\r\n402.41\r\n891.04\r\n>none\r\n>low\r\n150\r\n>one\r\n891.04\r\n");
    Result r = search({"--pml", pml, "--min-hits", "1"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    // Only "both" and "one" give rows: "none" has no masses and "low" loses its only mass to the
    // 200 Da rule.
    ASSERT_EQ(rows.size(), 3u) << r.out;
    EXPECT_EQ(rows[0][0], "block");
    EXPECT_EQ(rows[1][0], "both");
    // The block column comes first, shifting matches from column 5 to 6.
    EXPECT_EQ(rows[1][6], "2");
    EXPECT_EQ(rows[2][0], "one");
    EXPECT_EQ(rows[2][6], "1");
    EXPECT_NE(r.err.find("low: Low mass values"), std::string::npos) << r.err;

    r = search({"--pml", pml, "--min-hits", "1", "--block", "one"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(rowsOf(r.out).size(), 2u);
    EXPECT_EQ(rowsOf(r.out)[1][0], "one");
    // An unknown block is bad input; mixing --pml with typed masses, or using --block without
    // --pml, is a usage error.
    EXPECT_EQ(search({"--pml", pml, "--block", "missing"}).code, kExitBadInput);
    EXPECT_EQ(search({"--pml", pml, "402.41"}).code, kExitUsage);
    EXPECT_EQ(search({"--block", "one", "402.41"}).code, kExitUsage);

    r = search({"--pml", pml, "--min-hits", "1", "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    // With blocks, the JSON counters become an array holding one object per block.
    EXPECT_EQ(r.out.rfind("{\"counters\":[{\"proteins\":2,", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\"one\""), std::string::npos) << r.out;
}

}  // namespace
}  // namespace korva::cli
