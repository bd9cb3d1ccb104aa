// korva coverage run in-process: level rows, residue rows, combining files, writing the map, damaged files.
#include <gtest/gtest.h>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

// No command name is given, so every run starts with "coverage"; write() builds a map from the
// header, the name P1 and the residues (sixteen by default), then the body, with CRLF line ends.
class CoverageCommand : public CommandLineTest {
protected:
    std::string write(std::string_view name, std::string_view body, std::string_view residues = "GASKLMPERQAVKKPA") {
        return folder.write(name, "COVERAGE MAP\r\nP1\r\n" + std::string(residues) + "\r\n" + std::string(body));
    }
};

TEST_F(CoverageCommand, LevelsAndResiduesOfCombinedFiles) {
    // Level Trypsin covers 1-4 and 3-6: six residues covered, 1, 2, 5 and 6 once and 3 and 4
    // twice, ten uncovered, 6/16 = 37.50%.
    const std::string a = write("a.cov", "LEVEL\tTrypsin\tDigest\t255\r\n#1\t1\t4\t1-4\t\r\n#2\t3\t6\t3-6\t\r\n");
    // b's residues differ, but the combined map keeps a's name and residues; its one element,
    // 10-16, covers 7 of 16 = 43.75%.
    const std::string b = write("b.cov", "LEVEL\tSearch\tMass search\t65280\r\n#0\t10\t16\tx\ty\r\n", "OTHER");
    Result r = run({"coverage", a, "--add", b});
    ASSERT_EQ(r.code, 0) << r.err;
    // The all row joins 1-6 and 10-16: 13 of 16 covered (81.25%), leaving 7 to 9 uncovered, with
    // residues 3 and 4 still counted as multiple.
    EXPECT_EQ(rowsOf(r.out),
              (std::vector<std::vector<std::string>>{
                  {"level", "title", "kind", "elements", "covered", "single", "multiple", "uncovered", "percent"},
                  {"0", "Trypsin", "Digest", "2", "6", "4", "2", "10", "37.50"},
                  {"1", "Search", "Mass search", "1", "7", "7", "0", "9", "43.75"},
                  {"all", "P1", "", "3", "13", "11", "2", "3", "81.25"}}));

    // Files given side by side combine as --add does; position 3 is covered twice by level 0 and
    // position 16 once by level 1.
    Result residues = run({"coverage", a, b, "--residues", "--json"});
    ASSERT_EQ(residues.code, 0) << residues.err;
    EXPECT_NE(residues.out.find(R"({"position": 3, "residue": "S", "count": 2, "levels": "0"})"), std::string::npos)
        << residues.out;
    EXPECT_NE(residues.out.find(R"({"position": 16, "residue": "A", "count": 1, "levels": "1"})"), std::string::npos);

    // The combined map written and read again counts the same.
    const std::string both = folder.file("both.cov");
    ASSERT_EQ(run({"coverage", a, "--add", b, "--write", both}).code, 0);
    // Written back, every element tag becomes #0 and a's header is kept.
    EXPECT_EQ(test::readFile(both),
              "COVERAGE MAP\r\nP1\r\nGASKLMPERQAVKKPA\r\nLEVEL\tTrypsin\tDigest\t255\r\n#0\t1\t4\t1-4\t\r\n"
              "#0\t3\t6\t3-6\t\r\nLEVEL\tSearch\tMass search\t65280\r\n#0\t10\t16\tx\ty\r\n");
    EXPECT_EQ(run({"coverage", both}).out, r.out);
}

TEST_F(CoverageCommand, DamagedFilesAreRefusedOrTrimmedWithAWord) {
    const std::string good = write("good.cov", "LEVEL\tT\tDigest\t1\r\n#0\t1\t2\r\n");
    struct Case {
        std::string file;
        int code;
        std::string err;
    };
    const std::vector<Case> cases = {
        {folder.write("no.cov", "COVERAGE\r\n"), 1, "no.cov line 1: Not recognized as a coverage map!"},
        {write("nolevel.cov", "#0\t1\t2\r\n"), 1, "nolevel.cov line 4: Invalid file or coverage levels > 8"},
        {write("range.cov", "LEVEL\tT\tDigest\t1\r\n#0\t1\t2\r\n#0\t9\t99\r\n#0\t5\t3\r\n"), 1,
         "range.cov line 6: 2 element(s) outside the sequence or past 4000 on a level were skipped."},
        {folder.file("missing.cov"), 1, "missing.cov: no such file"},
    };
    for (const Case& c : cases) {
        Result r = run({"coverage", c.file});
        EXPECT_EQ(r.code, c.code) << c.file;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // Past the eighth level: the eight stay, the rest is told.
    const std::string two = write("two.cov", "LEVEL\tA\tDigest\t1\r\n#0\t1\t2\r\nLEVEL\tB\tDigest\t2\r\n#0\t3\t4\r\n");
    // good is loaded eight times in all and two adds two more levels: two's first level becomes
    // the eighth, its second and the last good are refused with exit 1, yet the eight levels are
    // still listed between the header and the all row.
    std::vector<std::string> args = {"coverage", good};
    for (int i = 0; i < 6; ++i) args.insert(args.end(), {"--add", good});
    args.insert(args.end(), {"--add", two, "--add", good});
    Result nine = run(args);
    EXPECT_EQ(nine.code, 1);
    EXPECT_NE(nine.err.find("two.cov line 6: Number of coverage levels > 8. Level not inserted"), std::string::npos)
        << nine.err;
    EXPECT_NE(nine.err.find("good.cov line 4: Invalid file or coverage levels > 8"), std::string::npos) << nine.err;
    EXPECT_EQ(rowsOf(nine.out).size(), 1u + 8u + 1u);
    // Giving no file is a usage error.
    EXPECT_EQ(run({"coverage"}).code, 2);
}

}  // namespace
}  // namespace korva::cli
