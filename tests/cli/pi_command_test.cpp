// korva pi and korva retention run in-process: the columns scripts read, the options, and what a sequence
// without a result prints.
#include <gtest/gtest.h>

#include "core/isoelectric_point.h"
#include "core/mass_table.h"
#include "digest/retention_model.h"
#include "seqio/library_file.h"
#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class PiCommand : public CommandLineTest {};

constexpr const char* kUbiquitin = "MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG";

TEST_F(PiCommand, PrintsPiChargeAndExtinctionOfEachSequence) {
    Result r = run({"pi", kUbiquitin, "wcc-kd", "--ph", "7"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"name", "length", "pI", "charge", "extinction"}));
    // Set 1 (the shipped settings), cysteines not titrated: the same pI an outside program gives with the
    // same pK values, 7.5775.
    EXPECT_EQ(rows[1], (std::vector<std::string>{kUbiquitin, "76", "7.5775", "0.10", "1280"}));
    // Two chains, lower case read as residues; one cystine with the shipped (oxidised) cysteine.
    EXPECT_EQ(rows[2][1], "6");
    EXPECT_EQ(rows[2][4], "5810");

    const MassTable table = defaultMassTable();
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table.terminals);
    SetResidues(*record, "WCC-KD");
    AssignChains(*record, false);
    const double pI = IsoelectricPoint(table, *record, 1, 6, 1, false, true, 0, 0, kSummaryPITolerance);
    EXPECT_NEAR(std::stod(rows[2][2]), pI, 0.00005);
    EXPECT_NEAR(std::stod(rows[2][3]), ChargeAtPH(table, *record, 1, 6, 7.0, 1).charge, 0.005);
}

TEST_F(PiCommand, OptionsChooseThePkSetAndThePh) {
    // The charge column defaults to the CHARGEATPH setting (5 in the shipped file).
    Result atSetting = run({"pi", "AKA"});
    Result atFive = run({"pi", "AKA", "--ph", "5"});
    ASSERT_EQ(atSetting.code, 0) << atSetting.err;
    EXPECT_EQ(atSetting.out, atFive.out);
    Result set3 = run({"pi", "XKA", "--pk-set", "3", "--json"});
    ASSERT_EQ(set3.code, 0) << set3.err;
    EXPECT_NE(set3.out.find("\"name\": \"XKA\""), std::string::npos) << set3.out;
    EXPECT_NE(run({"pi", "XKA", "--pk-set", "1"}).out, run({"pi", "XKA", "--pk-set", "3"}).out);

    for (const std::vector<std::string>& bad : {std::vector<std::string>{"pi", "AK", "--pk-set", "5"},
                                                 std::vector<std::string>{"pi", "AK", "--ph", "15"},
                                                 std::vector<std::string>{"pi", "AK", "--ph", "7,0"},
                                                 std::vector<std::string>{"pi"}}) {
        Result r = run(bad);
        EXPECT_EQ(r.code, kExitUsage) << bad.back();
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(PiCommand, ReadsFastaAndStandardInput) {
    std::string longEntry(kMaxResidues + 1, 'A');
    const std::string fasta = folder.write("proteins.fasta", ">ubq ubiquitin\r\n" + std::string(kUbiquitin) +
                                                                 "\r\n>too_long\r\n" + longEntry + "\r\n>pep\r\nkkk\r\n");
    Result r = run({"pi", "--fasta", fasta, "--ph", "7"});
    // An entry longer than a record is computed from its residue counts.
    EXPECT_EQ(r.code, kExitOk) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1][0], "ubq");
    EXPECT_EQ(rows[1][2], "7.5775");
    EXPECT_EQ(rows[2], (std::vector<std::string>{"too_long", "10001", "6.1500", "0.00", "0"}));
    EXPECT_EQ(rows[3][0], "pep");

    Result piped = run({"pi", "-", "--ph", "7"}, std::string(kUbiquitin) + "\n\nKKK\n");
    ASSERT_EQ(piped.code, 0) << piped.err;
    ASSERT_EQ(rowsOf(piped.out).size(), 3u);
    EXPECT_EQ(rowsOf(piped.out)[1][0], kUbiquitin);
    EXPECT_EQ(rowsOf(piped.out)[1][2], "7.5775");

    Result missing = run({"pi", "--fasta", folder.file("none.fasta")});
    EXPECT_EQ(missing.code, kExitBadInput);
    EXPECT_EQ(missing.out, "");
}

TEST_F(PiCommand, LibraryRecordsBringTheirChargedModifications) {
    const MassTable table = defaultMassTable();
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table.terminals);
    SetResidues(*record, "AGSTLVK");
    record->name = "phosphopeptide";
    GroupSlot phospho;
    SetGroupFormula(phospho, table.elements, "Phospho", "H1O3P1");
    phospho.position = 3;
    phospho.chargePK = 1.5;
    phospho.chargeSign = -1;
    ASSERT_GT(AddModification(*record, phospho), 0);
    const std::string library = folder.file("peptides.seq");
    ASSERT_TRUE(AppendRecord(library, *record, tAnnotList{}, table).ok);
    record->name = "plain";
    int links = 0;
    RemoveModificationAt(*record, 3, links);
    ASSERT_TRUE(AppendRecord(library, *record, tAnnotList{}, table).ok);

    Result r = run({"pi", "--in", library, "--ph", "7"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][0], "phosphopeptide");
    EXPECT_EQ(rows[2][0], "plain");
    // The acid takes one charge unit off at pH 7 and moves the pI well down.
    EXPECT_NEAR(std::stod(rows[2][3]) - std::stod(rows[1][3]), 1.0, 0.01);
    EXPECT_LT(std::stod(rows[1][2]), std::stod(rows[2][2]) - 1);
    // Read as any sequence file (what korva mass does with it), the library keeps its charges as well.
    EXPECT_EQ(run({"pi", "--fasta", library, "--ph", "7"}).out, r.out);

    // A FastA file is read through --in as well; two sources at once are refused.
    const std::string fasta = folder.write("one.fasta", ">ubq\n" + std::string(kUbiquitin) + "\n");
    Result viaIn = run({"pi", "--in", fasta, "--ph", "7"});
    ASSERT_EQ(viaIn.code, 0) << viaIn.err;
    EXPECT_EQ(rowsOf(viaIn.out)[1][2], "7.5775");
    EXPECT_EQ(run({"pi", "--in", fasta, "--fasta", fasta}).code, kExitUsage);
    EXPECT_EQ(run({"pi", "--in", folder.file("none.seq")}).code, kExitBadInput);
}

TEST_F(PiCommand, SequencesWithoutAPiPrintNanAndFail) {
    // A lone residue outside the twenty has no free amino acid's pI; 0.0000 there was printed as a result.
    struct Case { const char* sequence; const char* why; };
    for (const Case& c : {Case{"X", "outside the twenty"}, Case{"b", "outside the twenty"},
                          Case{"", "no residues"}}) {
        SCOPED_TRACE(c.sequence);
        Result r = run({"pi", c.sequence, "K"});
        EXPECT_EQ(r.code, kExitBadInput);
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        const auto rows = rowsOf(r.out);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[1][2], "nan");
        EXPECT_EQ(rows[2][2], "9.4700");   // the others are still computed
    }
}

TEST_F(PiCommand, RetentionRefusesResiduesThatWeighNothing) {
    // Without a formula a residue weighs nothing, and the model would place a lighter peptide than the one asked.
    struct Case { const char* peptide; const char* missing; };
    for (const Case& c : {Case{"LVNBLTEFAK", "for B;"}, Case{"12K", "for 1, 2;"}, Case{"U", "for U;"}}) {
        SCOPED_TRACE(c.peptide);
        Result r = run({"retention", c.peptide, "K"});
        EXPECT_EQ(r.code, kExitBadInput);
        EXPECT_NE(r.err.find(c.missing), std::string::npos) << r.err;
        const auto rows = rowsOf(r.out);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[1][1], "nan");
        EXPECT_EQ(rows[2][1], "1.09");
    }
    // X (the unknown residue) and the chain separator have formulas.
    EXPECT_EQ(run({"retention", "XK", "K-K"}).code, 0);
}

TEST_F(PiCommand, RetentionPrintsMinutesOrNoPrediction) {
    std::string large;
    for (int i = 0; i < 5; ++i) large += "DDDDDDDDDNN";   // about 6,300 Da, past the end of the gradient
    Result r = run({"retention", "K", "lvneltefak", large});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"peptide", "retention"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"K", "1.09"}));
    EXPECT_EQ(rows[2][1], "16.53");
    EXPECT_EQ(rows[3][1], "nan");
    Result json = run({"retention", large, "--json"});
    EXPECT_NE(json.out.find("\"retention\": null"), std::string::npos) << json.out;

    // A parameter file changes the model; one of another kind is refused with the reason.
    RetentionModel slower = DefaultRetentionModel();
    slower.constant[kRetentionT0] = 5.0;
    ASSERT_TRUE(SaveRetentionFile(slower, folder.file("slow.lcp")));
    Result withModel = run({"retention", "K", "--model", folder.file("slow.lcp")});
    ASSERT_EQ(withModel.code, 0) << withModel.err;
    EXPECT_GT(std::stod(rowsOf(withModel.out)[1][1]), 4.0);
    Result wrong = run({"retention", "K", "--model", folder.write("bad.lcp", "not a parameter file\r\n")});
    EXPECT_EQ(wrong.code, kExitBadInput);
    EXPECT_NE(wrong.err.find("File not in correct format!"), std::string::npos) << wrong.err;
}

// Titin has 34,350 residues: a FastA entry of that length is computed from its residue counts, and agrees with
// the record path on 200 copies of the same block (the termini weigh less in the longer one).
TEST_F(PiCommand, AnEntryBeyondWhatARecordHoldsIsComputedWhole) {
    const std::string block = "ACDEFGHIKLMNPQRSTVWYACDEFGHIKLMNPQRSTVWYMKVLAGIVGH";
    std::string shortSequence, longSequence;
    for (int k = 0; k < 200; ++k) shortSequence += block;
    for (int k = 0; k < 687; ++k) longSequence += block;
    const Result r = run({"pi", "--ph", "7", "--fasta", "-"}, ">short\n" + shortSequence + "\n>long\n" + longSequence + "\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2][1], "34350");
    EXPECT_NEAR(std::stod(rows[2][2]), std::stod(rows[1][2]), 0.01);
    EXPECT_NEAR(std::stod(rows[2][3]), std::stod(rows[1][3]) * 687 / 200, 0.05 * 687 / 200 + 1);
    EXPECT_EQ(std::stoll(rows[2][4]), std::stoll(rows[1][4]) * 687 / 200);
}

}  // namespace
}  // namespace korva::cli

namespace korva::cli {
namespace {

class SequenceInputTest : public CommandLineTest {};

// Every command that reads sequences takes them the same way: arguments, "-" lines of standard input, or every
// entry of --fasta FILE ("-" = standard input), and refuses two sources or none in the same words.
TEST_F(SequenceInputTest, EveryCommandTakesArgumentsStandardInputOrAFile) {
    const std::string fasta = folder.write("two.fasta", ">first one\nKAAK\n>second\nWCCKD\n");
    for (const char* command : {"mass", "pi", "retention"}) {
        SCOPED_TRACE(command);
        const Result fromFile = run({command, "--fasta", fasta});
        ASSERT_EQ(fromFile.code, 0) << fromFile.err;
        const auto rows = rowsOf(fromFile.out);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[1][0], "first");
        EXPECT_EQ(rows[2][0], "second");
        // The same entries through standard input give the same table.
        EXPECT_EQ(run({command, "--fasta", "-"}, ">first one\nKAAK\n>second\nWCCKD\n").out, fromFile.out);
        // Typed sequences give the same values, named by what was typed.
        const auto typed = rowsOf(run({command, "-"}, "KAAK\nWCCKD\n").out);
        ASSERT_EQ(typed.size(), 3u);
        EXPECT_EQ(typed[1][0], "KAAK");
        EXPECT_EQ(std::vector<std::string>(typed[2].begin() + 1, typed[2].end()),
                  std::vector<std::string>(rows[2].begin() + 1, rows[2].end()));

        const Result both = run({command, "KAAK", "--fasta", fasta});
        EXPECT_EQ(both.code, kExitUsage);
        EXPECT_NE(both.err.find("--fasta FILE"), std::string::npos) << both.err;
        const Result none = run({command});
        EXPECT_EQ(none.code, kExitUsage);
        EXPECT_NE(none.err.find("missing "), std::string::npos) << none.err;
        const Result missing = run({command, "--fasta", folder.file("none.fasta")});
        EXPECT_EQ(missing.code, kExitBadInput);
        EXPECT_EQ(missing.out, "");
    }
    EXPECT_NE(run({"pi", "K", "--in", fasta}).err.find("give sequences, --fasta FILE or --in FILE, only one of them"),
              std::string::npos);
}

// pi takes what mass takes: a code without a formula is no residue, and the row says so.
TEST_F(PiCommand, RefusesWhatIsNoResidue) {
    struct Case { const char* sequence; const char* missing; };
    for (const Case& c : {Case{"12345", "1, 2, 3, 4, 5"}, Case{"KA#K", "#"}, Case{"KABK", "B"}}) {
        const Result r = run({"pi", c.sequence, "KAAK"});
        EXPECT_EQ(r.code, kExitBadInput) << c.sequence;
        EXPECT_NE(r.err.find(std::string("no mass-table formula for ") + c.missing), std::string::npos) << r.err;
        const auto rows = rowsOf(r.out);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[1][2], "nan") << c.sequence;
        EXPECT_NE(rows[2][2], "nan");
    }
}

// A blank after ">" is common in FastA files: the name is the first word after it, in every command.
TEST_F(SequenceInputTest, FastaNamesAreTheFirstWordAfterBlanks) {
    const std::string fasta = folder.write("blank.fasta", ">  BAHG_VITSP Bacterial hemoglobin\nKAAK\n>\t\nKAAK\n");
    for (const char* command : {"mass", "pi", "translate", "retention"}) {
        const auto rows = rowsOf(run({command, "--fasta", fasta}).out);
        ASSERT_GE(rows.size(), 3u) << command;
        EXPECT_EQ(rows[1][0], "BAHG_VITSP") << command;
        EXPECT_EQ(rows.back()[0], std::string(command) == "mass" || std::string(command) == "pi" ? "" : "entry 2")
            << command;
    }
}

// Paths are bytes: a UTF-8 file name reaches the file system as given, for every option that names a file.
TEST_F(SequenceInputTest, NonAsciiFileNamesAreOpenedAsGiven) {
    const std::string fasta = folder.write("donn\xC3\xA9" "es.fa", ">one\nKAAK\n");
    ASSERT_TRUE(SaveRetentionFile(DefaultRetentionModel(), folder.file("mod\xC3\xA8le.lcp")));
    const std::vector<std::vector<std::string>> calls = {
        {"mass", "--fasta", fasta}, {"pi", "--fasta", fasta}, {"pi", "--in", fasta},
        {"translate", "--fasta", fasta}, {"retention", "K", "--model", folder.file("mod\xC3\xA8le.lcp")},
    };
    for (const std::vector<std::string>& args : calls) {
        const Result r = run(args);
        EXPECT_EQ(r.code, 0) << args.front() << " " << args[1] << ": " << r.err;
    }
    const Result missing = run({"pi", "--in", folder.file("absent-\xC3\xA9.fa")});
    EXPECT_EQ(missing.code, kExitBadInput);
    EXPECT_NE(missing.err.find("absent-\xC3\xA9.fa"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace korva::cli
