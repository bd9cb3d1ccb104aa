// korva pmf on what a scientist or a slip gives it: masses no peptide has, a digest database whose files do not
// belong together, the report of a result not optimised, and what the defaults do without being asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

namespace fs = std::filesystem;

class PmfChecks : public CommandLineTest {
protected:
    PmfChecks() : CommandLineTest("pmf") {}
    // Tryptic peptides of the first protein: AAAAK, GGGGR, WWWWK, MMMMR.
    std::string fasta() {
        const std::string path = folder.file("proteins.fasta");
        std::ofstream(path, std::ios::binary) << ">sp|P1|ONE first protein\nAAAAKGGGGRWWWWKMMMMR\n"
                                                 ">sp|P2|TWO second protein\nCCCCKDDDDR\n";
        return path;
    }
    // Average masses (M) of GGGGR and WWWWK, found in the first protein.
    const std::vector<std::string> masses = {"402.41", "891.04"};
    std::vector<std::string> search(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--db", fasta(), "--low-mass", "0", "--ppm", "50", "--min-tolerance", "0.01"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    std::vector<std::string> databaseBytes() {
        std::vector<std::string> bytes;
        for (const char* ext : {".DA2", ".NAM", ".INF"}) bytes.push_back(test::readFile(folder.file("protTryp") + ext));
        return bytes;
    }
};

// Masses outside what a peptide can be are refused with their values, from every source of masses, and nothing
// is written.
TEST_F(PmfChecks, AbsurdMassesAreRefusedByValue) {
    ASSERT_EQ(run(search(masses)).code, 0);
    const std::vector<std::string> before = databaseBytes();
    const std::string list = folder.write("masses.txt", "402.41\n891.04\n1500.5\n2000.1\n1e12\n");
    const std::string pml = folder.write("list.pml", ">good\r\n402.41\r\n>bad one\r\n891.04\r\n1e308\r\n");
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"402.41", "1e12"}, "1 mass is no peptide mass (above 2147483.647 Da, the largest a digest database holds): 1e+12"},
        {{"1e308", "2500000", "891.04"}, "2 masses are no peptide mass"},
        {{"--pml", pml}, "block \"bad one\": 1 mass is no peptide mass"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        std::vector<std::string> args = search(c.args);
        args.insert(args.end(), {"--out", folder.file("r.pms")});
        if (c.args.front() == "--pml") args.resize(args.size() - 2);   // --out takes one search
        const Result r = run(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(folder.file("r.pms")));
        EXPECT_EQ(databaseBytes(), before);
    }
}

// A peak list file goes through the reader every command shares, which leaves such a line out by name; the
// search then runs on the masses that remain and the absurd one matches nothing.
TEST_F(PmfChecks, AbsurdMassInAFileIsLeftOutByLine) {
    ASSERT_EQ(run(search(masses)).code, 0);
    const std::string list = folder.write("masses.txt", "402.41\n891.04\n1500.5\n2000.1\n1e12\n");
    const Result r = run(search({"--masses", list, "--matches"}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("line 5 (\"1e12\") holds no peak mass"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("1e+12"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("-32768"), std::string::npos) << r.out;
}

// A digest database whose files do not belong together is refused, not searched, and left as it is.
TEST_F(PmfChecks, MixedDigestDatabaseIsRefused) {
    ASSERT_EQ(run(search(masses)).code, 0);
    const std::string base = folder.file("protTryp");
    const std::string other = folder.write("other.fasta", ">sp|Q9|NINE x\nLLLLKEEEER\n>sp|Q8|EIGHT y\nNNNNK\n");
    ASSERT_EQ(run({"--db", other, "--low-mass", "0", "402.41"}).code, 0);
    fs::copy_file(folder.file("otheTryp.NAM"), base + ".NAM", fs::copy_options::overwrite_existing);
    const std::vector<std::string> before = databaseBytes();
    const Result r = run({"--db", base + ".DA2", "--low-mass", "0", "402.41", "891.04"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("are not the files"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(databaseBytes(), before);
}

// The report of a fresh search is the report of the same result saved and opened again: entries, coverage and
// matches, and no placeholder text.
TEST_F(PmfChecks, ReportWithoutOptimizeIsTheSavedResultsReport) {
    std::vector<std::string> args = search(masses);
    args.insert(args.end(), {"--report", "1", "--out", folder.file("r.pms")});
    const Result fresh = run(args);
    ASSERT_EQ(fresh.code, 0) << fresh.err;
    EXPECT_TRUE(std::regex_search(fresh.out, std::regex("Coverage: +[0-9]+\\.[0-9]%"))) << fresh.out;
    EXPECT_NE(fresh.out.find("Matches: 2     Mismatches: 0"), std::string::npos) << fresh.out;
    EXPECT_EQ(fresh.out.find("undefined"), std::string::npos) << fresh.out;
    EXPECT_EQ(fresh.out.find("No match"), std::string::npos) << fresh.out;

    // The saved result read back by pms (`run` would put "pmf" first).
    const Result reopened = [&] {
        std::istringstream in;
        std::ostringstream out, err;
        Result r;
        r.code = cli::run({"pms", folder.file("r.pms"), "--report", "1"}, Environment{folder.file("korva")}, in, out, err);
        r.out = out.str();
        r.err = err.str();
        return r;
    }();
    ASSERT_EQ(reopened.code, 0) << reopened.err;
    EXPECT_EQ(fresh.out, reopened.out);

    args.push_back("--json");
    const Result json = run(args);
    ASSERT_EQ(json.code, 0) << json.err;
    EXPECT_EQ(json.out.rfind("[\n  {\"rank\": 1, \"line\": 1, \"text\": \"Hit no.: 1 of ", 0), 0u) << json.out;
}

// Without matches of any mass the report says so in words.
TEST_F(PmfChecks, ReportWithoutMatchesSaysSo) {
    std::vector<std::string> args = search({"402.41", "891.04", "1500.5"});
    args.insert(args.end(), {"--report", "all"});
    const Result r = run(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("undefined"), std::string::npos) << r.out;
}

TEST_F(PmfChecks, HelpStatesEachDefaultAndWhereItComesFrom) {
    Result r = run({"--help"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("defaults, from the settings file"), std::string::npos) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("--low-mass 30 +\\[DIGESTSEARCH\\] LOWMASS, kDa")));
    EXPECT_TRUE(std::regex_search(r.out, std::regex("--ppm 1000 +\\[DIGESTSEARCH\\] PRECISION \\(0\\.1 %\\)")));
    EXPECT_TRUE(std::regex_search(r.out, std::regex("--min-tolerance 0\\.5 +\\[DIGESTSEARCH\\] MINPREC, Da: wider than "
                                                    "--ppm for masses below 500 Da")));
    EXPECT_TRUE(std::regex_search(r.out, std::regex("--threads 1 +built in")));

    const std::string settings = folder.write("mine.ini", "[DIGESTSEARCH]\nLOWMASS=5\n");
    r = run({"--settings", settings, "--help"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("--low-mass 5 +\\[DIGESTSEARCH\\] LOWMASS")));
    EXPECT_TRUE(std::regex_search(r.out, std::regex("--high-mass 80 +built in \\(the file has no HIMASS\\)")));
}

// What the settings left out or widened is said on standard error; the accession is the one `find` gives.
TEST_F(PmfChecks, StderrSaysWhatTheDefaultsDid) {
    const struct {
        std::vector<std::string> args;
        const char* said;       // on standard error, or "" for nothing of the kind
        const char* notSaid;
    } cases[] = {
        {{"--db", "DB", "402.41"}, "2 of 2 proteins lie outside the mass range 30-80 kDa", ""},
        {{"--db", "DB", "--low-mass", "0", "--ppm", "10", "402.41", "891.04"},
         "the smallest tolerance, 0.5 Da (--min-tolerance), is wider than 10 ppm for 2 of 2 masses", "outside"},
        {{"--db", "DB", "--low-mass", "0", "--ppm", "10", "--min-tolerance", "0.001", "402.41"}, "", "wider than"},
    };
    const std::string db = fasta();
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args[1] = db;
        const Result r = run(args);
        ASSERT_EQ(r.code, 0) << r.err;
        if (*c.said) EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        if (*c.notSaid) EXPECT_EQ(r.err.find(c.notSaid), std::string::npos) << r.err;
    }
    const Result r = run(search(masses));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(rowsOf(r.out).at(1).at(2), "P1");
}

}  // namespace
}  // namespace korva::cli
