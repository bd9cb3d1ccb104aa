// korva mass in-process: sequences from arguments, standard input and sequence files (with the modifications
// and termini a library record or a Swiss-Prot entry carries), terminal groups, the cysteine state, and the
// warnings that stand in for a mass that would cover only part of a sequence.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <map>
#include <regex>

#include "core/mass_table.h"
#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class MassCommand : public CommandLineTest {
protected:
    MassCommand() : CommandLineTest("mass") {}
};

TEST_F(MassCommand, WeighsSequencesWithChainsAndTermini) {
    Result r = run({"AG", "AG-KL", "AG--KL", "PEPTIDE"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto t = rowsOf(r.out);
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
        EXPECT_EQ(rowsOf(r.out)[1][5], "C18H31N6O7S1");
        EXPECT_EQ(rowsOf(r.out)[1][4], "475.19749");
    }
    r = run({"--nterm", "Nonsense", "AG"});
    EXPECT_EQ(r.code, kExitBadInput);
    EXPECT_NE(r.err.find("N-acetylation"), std::string::npos) << r.err;
    // A formula read otherwise than written would weigh every row wrong: its oxygen has no count here.
    r = run({"--cterm", "H2O", "AG"});
    EXPECT_EQ(r.code, kExitBadInput);
    EXPECT_NE(r.err.find("\"H2O\""), std::string::npos) << r.err;
}

TEST_F(MassCommand, CysteineStateAsTheCysButtonSetsIt) {
    struct Case { const char* state; const char* formula; const char* mono; };
    for (const Case& c : {Case{"reduced", "C6H12N2O3S2", "224.02893"}, Case{"oxidised", "C6H10N2O3S2", "222.01328"},
                          Case{"oxidized", "C6H10N2O3S2", "222.01328"}}) {
        Result r = run({"--cys", c.state, "CC"});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(rowsOf(r.out)[1][5], c.formula) << c.state;
        EXPECT_EQ(rowsOf(r.out)[1][4], c.mono) << c.state;
    }
    EXPECT_EQ(run({"--cys", "half", "CC"}).code, kExitUsage);
}

TEST_F(MassCommand, UnweighableSequencesWarnAndPrintNoMass) {
    std::string fasta = ">ok first\nAGK\n>letters\nAJBK\n>long\n";
    for (int i = 0; i < 10001; ++i) fasta += (i % 60 == 59) ? "A\n" : "A";
    fasta += "\n>\nW\n";
    Result r = run({"--fasta", "-"}, fasta);
    EXPECT_EQ(r.code, kExitBadInput);
    const auto t = rowsOf(r.out);
    ASSERT_EQ(t.size(), 5u) << r.out;
    EXPECT_EQ(t[1][0], "ok");
    EXPECT_EQ(t[2], (std::vector<std::string>{"letters", "4", "nan", "nan", "nan", ""}));
    // Beyond what a record holds, a plain entry still weighs whole.
    EXPECT_EQ(t[3], (std::vector<std::string>{"long", "10001", "710089", "710868.09318", "710460.18368",
                                              "C30003H50007N10001O10002"}));
    EXPECT_EQ(t[4][0], "");
    EXPECT_EQ(t[4][5], "C11H12N2O2");
    EXPECT_NE(r.err.find("letters: no mass-table formula for B, J"), std::string::npos) << r.err;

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
    const auto t = rowsOf(r.out);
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

// The row of the entry called `name`; empty when there is none.
std::vector<std::string> rowNamed(const std::vector<std::vector<std::string>>& table, std::string_view name) {
    for (const auto& row : table)
        if (!row.empty() && row[0] == name) return row;
    return {};
}

// The formula column must weigh what the mass columns say, modifications and termini included.
void expectFormulaWeighsTheMasses(const std::vector<std::string>& row) {
    ASSERT_EQ(row.size(), 6u);
    const MassTriple formula = FormulaMasses(globalMassTable().elements, row[5]);
    EXPECT_NEAR(std::stod(row[3]), formula[kAverageMass], 6e-6) << row[0] << " " << row[5];
    EXPECT_NEAR(std::stod(row[4]), formula[kMonoMass], 6e-6) << row[0] << " " << row[5];
}

constexpr double kProton = 1.007276;
constexpr const char* kCasein = "beta-Casein 1-25 (bovine), 4 phosphoserines";

TEST_F(MassCommand, LibraryRecordsAndSwissProtEntriesWeighWithTheirModifications) {
    Result r = run({"--fasta", folder.file("EXAMPLES.SEQ")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto library = rowsOf(r.out);
    ASSERT_EQ(library.size(), 9u) << r.out;
    for (size_t k = 1; k < library.size(); ++k) expectFormulaWeighsTheMasses(library[k]);

    // The published masses the example library test holds the records to: the casein peptide as its
    // monoisotopic [M+H]+ with four phosphates, insulin's two chains as the average mass.
    const auto casein = rowNamed(library, kCasein);
    EXPECT_EQ(casein, (std::vector<std::string>{kCasein, "25", "3120", "3122.91394", "3121.25838", "C117H200N32O59P4"}));
    ASSERT_EQ(casein.size(), 6u);
    EXPECT_NEAR(std::stod(casein[4]) + kProton, 3122.27, 0.005);
    const auto insulin = rowNamed(library, "Insulin (human)");
    EXPECT_EQ(insulin, (std::vector<std::string>{"Insulin (human)", "52", "5801", "5807.57022", "5803.63763",
                                                 "C257H383N65O77S6"}));
    ASSERT_EQ(insulin.size(), 6u);
    EXPECT_NEAR(std::stod(insulin[3]), 5807.6, 0.2);
    // The record's own C-terminal group: amidated.
    const auto substanceP = rowNamed(library, "Substance P");
    ASSERT_EQ(substanceP.size(), 6u);
    EXPECT_NEAR(std::stod(substanceP[4]) + kProton, 1347.735, 0.005);

    // The same peptide as a Swiss-Prot entry whose MOD_RES features name the phosphoserines weighs the same.
    r = run({"--fasta", fixture("casein_phosphopeptide.txt")});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto entry = rowsOf(r.out);
    ASSERT_EQ(entry.size(), 2u) << r.out;
    EXPECT_EQ(entry[1], (std::vector<std::string>{"CASB_BOVIN", "25", "3120", "3122.91394", "3121.25838",
                                                  "C117H200N32O59P4"}));
}

TEST_F(MassCommand, CommandLineOptionsWinOverWhatTheFileSays) {
    Result own = run({"--fasta", fixture("casein_phosphopeptide.txt")});
    ASSERT_EQ(own.code, 0) << own.err;
    const double ownMono = std::stod(rowsOf(own.out)[1][4]);
    struct Case {
        std::vector<std::string> options;
        double monoDelta;   // against the entry as the file has it
    };
    const Case cases[] = {
        // A --mod on a residue the entry modifies takes the place of its phosphate...
        {{"--mod", "15:HexNAc"}, 203.079372 - 79.966331},
        // ...and one on a residue it leaves alone comes on top of all four.
        {{"--mod", "1:Methyl"}, 14.015650},
        {{"--nterm", "N-acetylation"}, 42.010565},
        {{"--cterm", "Amidation"}, -0.984016},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--fasta", fixture("casein_phosphopeptide.txt")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Result r = run(args);
        ASSERT_EQ(r.code, 0) << c.options[1] << r.err;
        const auto row = rowsOf(r.out)[1];
        EXPECT_NEAR(std::stod(row[4]) - ownMono, c.monoDelta, 2e-5) << c.options[1];
        expectFormulaWeighsTheMasses(row);
    }

    // A terminal group given on the command line replaces a library record's own.
    const Result freeAcid = run({"--fasta", folder.file("EXAMPLES.SEQ"), "--cterm", "Free acid"});
    ASSERT_EQ(freeAcid.code, 0) << freeAcid.err;
    const auto substanceP = rowNamed(rowsOf(freeAcid.out), "Substance P");
    ASSERT_EQ(substanceP.size(), 6u);
    EXPECT_NEAR(std::stod(substanceP[4]) + kProton, 1347.735 + 0.984016, 0.005);
    expectFormulaWeighsTheMasses(substanceP);
}

TEST_F(MassCommand, AnEmptyEntryIsNoProtein) {
    for (const auto& [args, input] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--fasta", "-"}, ">empty\n>full\nAGK\n"}, {{"AGK", " "}, ""}}) {
        const Result r = run(args, input);
        EXPECT_EQ(r.code, kExitBadInput) << input;
        EXPECT_NE(r.err.find(": no residues; no mass printed"), std::string::npos) << r.err;
        const auto t = rowsOf(r.out);
        ASSERT_EQ(t.size(), 3u) << r.out;
        const auto& empty = t[1][1] == "0" ? t[1] : t[2];
        EXPECT_EQ(empty[2], "nan");
    }
}

// A protein of titin's length weighs from its residue counts; the record path weighs the first 200 copies of the
// same block, and the residues of both are in proportion.
TEST_F(MassCommand, AnEntryBeyondWhatARecordHoldsWeighsWhole) {
    const std::string block = "ACDEFGHIKLMNPQRSTVWYACDEFGHIKLMNPQRSTVWYMKVLAGIVGH";   // 50 residues
    std::string shortSequence, longSequence;
    for (int k = 0; k < 200; ++k) shortSequence += block;
    for (int k = 0; k < 687; ++k) longSequence += block;
    ASSERT_EQ(longSequence.size(), 34350u);
    const Result reference = run({"--fasta", "-"}, ">short\n" + shortSequence + "\n");
    ASSERT_EQ(reference.code, 0) << reference.err;
    const auto r200 = rowsOf(reference.out).at(1);
    auto elements = [](const std::string& formula) {
        std::map<std::string, long long> counts;
        const std::regex part("([A-Z][a-z]?)([0-9]+)");
        for (auto it = std::sregex_iterator(formula.begin(), formula.end(), part); it != std::sregex_iterator(); ++it)
            counts[(*it)[1]] = std::stoll((*it)[2]);
        return counts;
    };
    const auto short200 = elements(r200[5]);
    for (const auto& [args, input] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--fasta", "-"}, ">titin-sized\n" + longSequence + "\n"}, {{"-"}, longSequence + "\n"}}) {
        const Result r = run(args, input);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const auto row = rowsOf(r.out).at(1);
        EXPECT_EQ(row[1], "34350");
        const double water[] = {18.01528, 18.010565};   // average, monoisotopic: the default termini
        for (int column : {3, 4}) {
            const double residues200 = std::stod(r200[column]) - water[column - 3];
            EXPECT_NEAR(std::stod(row[column]), residues200 * 687 / 200 + water[column - 3], 1e-3) << column;
        }
        // Every element but the termini's two hydrogens and one oxygen grows with the residues.
        auto expected = short200;
        for (auto& [element, count] : expected) {
            const long long termini = element == "H" ? 2 : element == "O" ? 1 : 0;
            count = (count - termini) * 687 / 200 + termini;
        }
        EXPECT_EQ(elements(row[5]), expected) << row[5];
    }
    // A --mod needs the positions a record keeps: still refused.
    const Result withMod = run({"--mod", "1:Methyl", "--fasta", "-"}, ">t\n" + longSequence + "\n");
    EXPECT_EQ(withMod.code, kExitBadInput);
    EXPECT_NE(withMod.err.find("34350 residues, more than the 10000"), std::string::npos) << withMod.err;
}

}  // namespace
}  // namespace korva::cli
