// korva mass in-process: sequences from arguments, standard input and FastA files, terminal groups, the
// cysteine state, and the warnings that stand in for a mass that would cover only part of a sequence.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <sstream>

#include "app/korva/cli.h"
#include "platform/message_sink.h"
#include "tests/test_support.h"

namespace korva::cli {
namespace {

struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

std::vector<std::vector<std::string>> rows(const std::string& text) {
    std::vector<std::vector<std::string>> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        result.push_back(fields);
    }
    return result;
}

class MassCommand : public ::testing::Test {
protected:
    void SetUp() override {
        launchFolder_ = std::filesystem::current_path();
        for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
    }
    void TearDown() override { std::filesystem::current_path(launchFolder_); }

    Result run(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), "mass");
        std::istringstream in(input);
        std::ostringstream out, err;
        Result result;
        result.code = cli::run(args, Environment{folder.file("korva")}, in, out, err);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    test::ScratchFolder folder;
    RecordingSink sink;
    ScopedMessageSink scoped{sink};

private:
    std::filesystem::path launchFolder_;
};

TEST_F(MassCommand, WeighsSequencesWithChainsAndTermini) {
    Result r = run({"AG", "AG-KL", "AG--KL", "PEPTIDE"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto t = rows(r.out);
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0], (std::vector<std::string>{"name", "length", "integer", "average", "monoisotopic", "formula"}));
    EXPECT_EQ(t[1], (std::vector<std::string>{"AG", "2", "146", "146.14450", "146.06914", "C5H10N2O3"}));
    EXPECT_EQ(t[2][4], "405.25873");
    EXPECT_EQ(t[2][5], "C17H35N5O6");
    // A run of separators is one chain break.
    EXPECT_EQ(t[3][1], "5");
    EXPECT_EQ(t[3][4], t[2][4]);
    EXPECT_EQ(t[4][4], "799.35996");

    // Terminal groups by name (any case) or by formula.
    for (const auto& args : {std::vector<std::string>{"--nterm", "n-acetylation", "--cterm", "Amidation", "ACDK"},
                             std::vector<std::string>{"--nterm", "C2H3O1", "--cterm", "H2N1", "ACDK"}}) {
        r = run(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(rows(r.out)[1][5], "C18H31N6O7S1");
        EXPECT_EQ(rows(r.out)[1][4], "475.19749");
    }
    r = run({"--nterm", "Nonsense", "AG"});
    EXPECT_EQ(r.code, kExitBadInput);
    EXPECT_NE(r.err.find("N-acetylation"), std::string::npos) << r.err;
}

TEST_F(MassCommand, CysteineStateAsTheCysButtonSetsIt) {
    struct Case { const char* state; const char* formula; const char* mono; };
    for (const Case& c : {Case{"reduced", "C6H12N2O3S2", "224.02893"}, Case{"oxidised", "C6H10N2O3S2", "222.01328"},
                          Case{"oxidized", "C6H10N2O3S2", "222.01328"}}) {
        Result r = run({"--cys", c.state, "CC"});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(rows(r.out)[1][5], c.formula) << c.state;
        EXPECT_EQ(rows(r.out)[1][4], c.mono) << c.state;
    }
    EXPECT_EQ(run({"--cys", "half", "CC"}).code, kExitUsage);
}

TEST_F(MassCommand, UnweighableSequencesWarnAndPrintNoMass) {
    std::string fasta = ">ok first\nAGK\n>letters\nAJBK\n>long\n";
    for (int i = 0; i < 10001; ++i) fasta += (i % 60 == 59) ? "A\n" : "A";
    fasta += "\n>\nW\n";
    Result r = run({"--fasta", "-"}, fasta);
    EXPECT_EQ(r.code, kExitBadInput);
    const auto t = rows(r.out);
    ASSERT_EQ(t.size(), 5u) << r.out;
    EXPECT_EQ(t[1][0], "ok");
    EXPECT_EQ(t[2], (std::vector<std::string>{"letters", "4", "nan", "nan", "nan", ""}));
    EXPECT_EQ(t[3], (std::vector<std::string>{"long", "10001", "nan", "nan", "nan", ""}));
    EXPECT_EQ(t[4][0], "");
    EXPECT_EQ(t[4][5], "C11H12N2O2");
    EXPECT_NE(r.err.find("letters: no mass-table formula for B, J"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("long: 10001 residues"), std::string::npos) << r.err;

    r = run({"--json", "AG", "AXJ"});
    EXPECT_EQ(r.code, kExitBadInput);
    EXPECT_NE(r.out.find("\"formula\": \"C5H10N2O3\"},\n  {\"name\": \"AXJ\", \"length\": 3, \"integer\": null"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 4), "}\n]\n");
}

TEST_F(MassCommand, ReadsCompressedFastaGivenRelativeToTheStartFolder) {
    const std::string text = ">sp|P1|A desc\r\nMKWV\r\nTFIS\r\n>sp|P2|B\r\nAG\r\n";
    gzFile out = gzopen(folder.file("in.fa.gz").c_str(), "wb");
    gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
    gzclose(out);
    std::filesystem::current_path(folder.path());
    Result r = run({"--fasta", "in.fa.gz"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto t = rows(r.out);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1][0], "sp|P1|A");
    EXPECT_EQ(t[1][1], "8");
    EXPECT_EQ(t[2][0], "sp|P2|B");
    EXPECT_EQ(t[2][4], "146.06914");

    r = run({"--fasta", "absent.fa"});
    EXPECT_EQ(r.code, kExitBadInput);
    EXPECT_NE(r.err.find("absent.fa"), std::string::npos);
    EXPECT_EQ(run({"--fasta", "in.fa.gz", "AG"}).code, kExitUsage);
    EXPECT_EQ(run({}).code, kExitUsage);
}

}  // namespace
}  // namespace korva::cli
