#include <gtest/gtest.h>

#include <fstream>

#include "tests/cli/cli_test_support.h"
#include "tests/dbsearch/digest_result_fixture.h"

namespace korva::cli {
namespace {

class PmsCommandTest : public CommandLineTest {
protected:
    PmsCommandTest() : CommandLineTest("pms") {}
    test::DigestResultFixture f;
    std::string saved(const std::string& name, const std::vector<double>& masses) {
        std::string error;
        const std::string path = f.folder.file(name);
        EXPECT_TRUE(SavePms(path, f.search(masses), error)) << error;
        return path;
    }
};

TEST_F(PmsCommandTest, PrintsTheSavedTable) {
    const std::string path = saved("a.pms", {f.runMass(1, 1, 1), f.runMass(1, 2, 3)});
    const Result r = run({path});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"rank", "protein", "accession", "description", "score", "matches",
                                                  "kda", "mean_ppm", "data_file", "offset", "opt_score", "fit_matches",
                                                  "coverage", "pi", "mean_diff_mda"}));
    EXPECT_EQ(rows[1][0], "1");
    EXPECT_EQ(rows[1][2], "P1");
    EXPECT_EQ(rows[1][5], "2");
    EXPECT_EQ(rows[1][13], "0.00");   // as saved: no pI yet

    // opened as the window opens it: pI, coverage, and the optimised score
    const auto opened = rowsOf(run({path, "--optimize"}).out);
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_GT(std::stod(opened[1][13]), 3);
    EXPECT_GT(std::stoi(opened[1][12]), 0);
}

TEST_F(PmsCommandTest, ReportOfOneRankOrAll) {
    const std::string path = saved("a.pms", {f.runMass(1, 1, 1), f.runMass(1, 2, 3)});
    Result r = run({path, "--report", "1"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(lines(r.out)[0], "Hit no.: 1 of 3    Score: " + rowsOf(run({path}).out)[1][4]);
    EXPECT_NE(r.out.find("MSTLLKAAKE GGKGGRwqel"), std::string::npos);
    r = run({path, "--report", "all"});
    ASSERT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("Hit no.: 3 of 3"), std::string::npos);
    EXPECT_EQ(run({path, "--report", "9"}).code, 1);
    EXPECT_EQ(run({path, "--report", "x"}).code, 2);
}

TEST_F(PmsCommandTest, DamagedFileIsRefused) {
    std::string bytes = test::readFile(saved("a.pms", {f.runMass(1, 1, 1)}));
    bytes[104 + 1584 + 20000] = 120;   // 120 records announced
    const std::string path = f.folder.write("bad.pms", bytes);
    const Result r = run({path});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Error reading file."), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(PmsCommandTest, CombinesFiles) {
    const std::string a = saved("a.pms", {f.runMass(1, 1, 1), f.runMass(1, 2, 3)});
    const std::string b = saved("b.pms", {f.runMass(3, 1, 1)});
    const Result r = run({"--combine", a, b});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"rank", "score", "mass_da", "accession", "name"}));
    EXPECT_EQ(rows.size(), 4u);   // P1, P2, P3: P3 of both files once
    EXPECT_EQ(run({"--combine", a}).code, 1);
}

}  // namespace
}  // namespace korva::cli
