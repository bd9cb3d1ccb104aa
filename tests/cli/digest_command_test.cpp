// korva digest run in-process: the columns, how the rule is chosen, modifications on sequences of any length,
// the options that change which peptides are listed, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "core/chains.h"
#include "core/formula.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "digest/digest_session.h"
#include "platform/number_format.h"
#include "seqio/library_record.h"
#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class DigestCommand : public CommandLineTest {
protected:
    DigestCommand() : CommandLineTest("digest") {}
};

// Collects field index from every data row, skipping the header in row 0.
std::vector<std::string> column(const std::vector<std::vector<std::string>>& rows, size_t index) {
    std::vector<std::string> values;
    for (size_t r = 1; r < rows.size(); ++r) values.push_back(rows[r][index]);
    return values;
}

TEST_F(DigestCommand, PrintsEveryColumnOfEveryPeptide) {
    // Trypsin with one missed cleavage on the two chains AKGK and LKAK: four single peptides, then
    // AKGK and LKAK.
    Result r = run({"AKGK-LKAK", "--enzyme", "Trypsin", "--missed", "1", "--charges", "1,2"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"protein", "number", "start", "end", "missed", "sequence", "integer",
                                                 "average", "monoisotopic", "mz1", "mz2", "pI", "charge", "retention",
                                                 "hydrophobicity"}));
    // The joined peptide across the chain break is not made and leaves its number unused.
    EXPECT_EQ(column(rows, 5), (std::vector<std::string>{"AK", "GK", "LK", "AK", "AKGK", "LKAK"}));
    EXPECT_EQ(column(rows, 1), (std::vector<std::string>{"1", "2", "3", "4", "5", "7"}));
    // mz1 = 217.14264 + 1.00728 = 218.14992, and mz2 = (217.14264 + 2 × 1.00728) / 2 = 109.57860:
    // the monoisotopic mass plus one proton per charge, divided by the charge.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"AKGK-LKAK", "1", "1", "2", "0", "AK", "217", "217.26546", "217.14264",
                                                 "218.14992", "109.57860", "10.20", "1.00", "1.13", "1070"}));
}

// On AKPAMDKAD, Lys-C leaves K2 uncut before P and cuts after K7, "5" picks the enzyme numbered 5,
// /K;/M cuts after every K and M, and CNBr lactone cuts after M only.
TEST_F(DigestCommand, RuleByNameNumberTextOrReagent) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> peptides;
    };
    const Case cases[] = {
        {{"--enzyme", "lys-c"}, {"AKPAMDK", "AD"}},   // not before P
        {{"--enzyme", "5"}, {"AKPAM", "DKA", "D"}},          // Asp-N, before D
        {{"--rule", "/K;/M"}, {"AK", "PAM", "DK", "AD"}},
        {{"--cnbr", "lactone"}, {"AKPAM", "DKAD"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"AKPAMDKAD", "--columns", "sequence"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Each case has two arguments, and the second, the option's value, labels it.
        SCOPED_TRACE(c.args[1]);
        Result r = run(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(column(rowsOf(r.out), 0), c.peptides);
    }
    // The lactone's methionine lost CH3SH: 48 Da by its nominal mass.
    Result plain = run({"AKPAM", "--rule", "/M", "--columns", "integer"});
    // Both runs list AKPAM first, so their first rows differ only by the lactone.
    Result lactone = run({"AKPAMD", "--cnbr", "lactone", "--columns", "integer"});
    EXPECT_EQ(std::stoi(rowsOf(plain.out)[1][0]) - 48, std::stoi(rowsOf(lactone.out)[1][0]));
}

TEST_F(DigestCommand, RefusesRulesAndOptionsItCannotUse) {
    // "-" is not a cleavage rule, so it counts as bad input, not usage.
    Result r = run({"AKAK", "--rule", "-"});
    EXPECT_EQ(r.code, kExitBadInput);
    EXPECT_NE(r.err.find("Error in cleavage definition!"), std::string::npos);
    EXPECT_TRUE(r.out.empty());
    // No rule, a rule with an enzyme, a negative missed count, a reversed mass range, charge 0, an
    // unknown column and --cnbr amide are all usage errors.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"AK"},
             {"AK", "--rule", "/K", "--enzyme", "1"},
             {"AK", "--rule", "/K", "--missed", "-1"},
             {"AK", "--rule", "/K", "--mass-range", "2000-500"},
             {"AK", "--rule", "/K", "--charges", "0"},
             {"AK", "--rule", "/K", "--columns", "sequence,colour"},
             {"AK", "--cnbr", "amide"},
         }) {
        SCOPED_TRACE(args.back());
        EXPECT_EQ(run(args).code, kExitUsage);
    }
    // An unknown enzyme or fixed modification name is bad input, not a usage error.
    EXPECT_EQ(run({"AK", "--enzyme", "Papain"}).code, kExitBadInput);
    EXPECT_EQ(run({"AK", "--rule", "/K", "--fixed", "Nothing such"}).code, kExitBadInput);
}

TEST_F(DigestCommand, MassWindowMissedCleavagesAndExchange) {
    const std::string sequence = "GGGGGGGGGKAKLLLLLLLLK";
    // /K with up to two missed cleavages lists the three single peptides, then the two joined
    // pairs, then the whole sequence.
    Result all = run({sequence, "--rule", "/K", "--missed", "2", "--columns", "sequence,average"});
    ASSERT_EQ(all.code, 0) << all.err;
    EXPECT_EQ(column(rowsOf(all.out), 0),
              (std::vector<std::string>{"GGGGGGGGGK", "AK", "LLLLLLLLK", "GGGGGGGGGKAK", "AKLLLLLLLLK", sequence}));
    // By average mass GGGGGGGGGK (about 660), LLLLLLLLK (about 1052) and GGGGGGGGGKAK (about 859)
    // fall inside 600-1100; AK (217) and the two longer peptides fall outside.
    Result window = run({sequence, "--rule", "/K", "--missed", "2", "--mass-range", "600-1100", "--columns", "sequence"});
    EXPECT_EQ(column(rowsOf(window.out), 0), (std::vector<std::string>{"GGGGGGGGGK", "LLLLLLLLK", "GGGGGGGGGKAK"}));
    // Exchange: AK has 1 + 3 backbone and side-chain hydrogens and the termini's 2.
    Result heavy = run({"AK", "--rule", "/K", "--hd-exchange", "--columns", "monoisotopic"});
    Result light = run({"AK", "--rule", "/K", "--columns", "monoisotopic"});
    EXPECT_NEAR(std::stod(rowsOf(heavy.out)[1][0]) - std::stod(rowsOf(light.out)[1][0]), 6 * (2.014 - 1.007825), 1e-4);
}

TEST_F(DigestCommand, FixedAndSingleModificationsOnASequenceOfAnyLength) {
    // 12,000 residues, more than a window's record holds: C carbamidomethylated everywhere, K 11,999 acetylated,
    // and the K next to it no longer cut with --no-cleave-modified.
    std::string residues(11995, 'G');
    // 11995 G plus CKGKA make 12000 residues, with C at 11996 and K at 11997 and 11999.
    residues += "CKGKA";
    const std::string fasta = folder.write("long.fasta", ">long\n" + residues + "\n");
    Result plain = run({"--fasta", fasta, "--rule", "/K", "--columns", "start,end,monoisotopic"});
    ASSERT_EQ(plain.code, 0) << plain.err;
    auto rows = rowsOf(plain.out);
    // /K cuts after K11997 and K11999, giving the peptides 1-11997, 11998-11999 and 12000.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3][0], "12000");
    const double first = std::stod(rows[1][2]);
    Result fixed = run({"--fasta", fasta, "--rule", "/K", "--mod-file", folder.file("COMMON.MOD"), "--fixed", "Carbamidomethyl",
                        "--mod", "11999:Acetyl", "--no-cleave-modified", "--columns", "start,end,monoisotopic"});
    ASSERT_EQ(fixed.code, 0) << fixed.err;
    rows = rowsOf(fixed.out);
    // With K11999 acetylated and not cut, two peptides remain: 1-11997 and 11998-12000.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][1], "11997");
    // The first peptide's only change is carbamidomethyl on C11996, +57.02146.
    EXPECT_NEAR(std::stod(rows[1][2]) - first, 57.02146, 1e-4);
    EXPECT_EQ(rows[2][0], "11998");
}

TEST_F(DigestCommand, ModificationThatDoesNotFitSkipsTheSequence) {
    // Position 3 is K in GGK but G in AKG, so the acetyl fits only GGK: AKG is skipped and named
    // on stderr, GGK is still printed, and the exit code is bad input.
    Result r = run({"GGK", "AKG", "--rule", "/K", "--mod-file", folder.file("COMMON.MOD"), "--mod", "3:Acetyl", "--columns", "protein"});
    EXPECT_EQ(r.code, kExitBadInput);
    EXPECT_EQ(column(rowsOf(r.out), 0), (std::vector<std::string>{"GGK"}));
    EXPECT_NE(r.err.find("AKG"), std::string::npos);
}

}  // namespace
}  // namespace korva::cli

namespace korva::cli {
namespace {

class DigestViewCommand : public CommandLineTest {
protected:
    // The same command, here exercising the layout, sort and filter options.
    DigestViewCommand() : CommandLineTest("digest") {}
};

TEST_F(DigestViewCommand, LayoutSortFilterAndTermini) {
    // AK GK LK AK R RPGCCK and, with one missed cleavage, AKGK GKLK LKAK AKR RRPGCCK.
    Result r = run({"AKGKLKAKRRPGCCK", "--rule", "/K/R-\\P", "--missed", "1", "--layout", "ZDEFx", "--sort", "mass", "--reverse",
                    "--hide-below", "260.1"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"protein", "Num", "Missed", "MH+", "From-To", "HPLC", "Sequence"}));
    // Every peptide of one or two residues weighs 260.1 or less on average and is left out.
    ASSERT_EQ(rows.size(), 7u);
    // Sorted by mass in reverse, RRPGCCK (9-15, one missed) comes first and AKR, the lightest
    // left, comes last; six peptides remain after the header.
    EXPECT_EQ(rows[1][6], "RRPGCCK");
    EXPECT_EQ(rows[1][4], "9-15");
    EXPECT_EQ(rows[1][2], "1");
    EXPECT_EQ(rows[6][6], "AKR");

    // Acetyl on every peptide but the N-terminal one; with --terminals-all on that one too.
    auto mh = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"AKGK", "--rule", "/K", "--layout", "D"};
        args.insert(args.end(), extra.begin(), extra.end());
        Result result = run(args);
        EXPECT_EQ(result.code, 0) << result.err;
        std::vector<double> values;
        const auto table = rowsOf(result.out);
        for (size_t i = 1; i < table.size(); ++i) values.push_back(std::stod(table[i][3]));
        return values;
    };
    const std::vector<double> plain = mh({});
    const std::vector<double> inner = mh({"--nterm", "C2H3O1"});
    const std::vector<double> all = mh({"--nterm", "C2H3O1", "--terminals-all"});
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_NEAR(inner[0] - plain[0], 0, 1e-9);
    // The net difference equals C2H2O1, 42.010565, so the C2H3O1 group stands in for one hydrogen.
    EXPECT_NEAR(inner[1] - plain[1], 42.010565, 1e-5);
    EXPECT_NEAR(all[0] - plain[0], 42.010565, 1e-5);

    // Unknown layout letters, an unknown sort key, --terminals-all without --nterm or --cterm, and
    // --linked with --layout are all refused, with nothing printed.
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"AK", "--rule", "/K", "--layout", "xyz"}, {"AK", "--rule", "/K", "--sort", "size"},
             {"AK", "--rule", "/K", "--terminals-all"}, {"AK", "--rule", "/K", "--linked", "--layout", "D"}}) {
        Result refused = run(bad);
        EXPECT_NE(refused.code, 0) << bad[3];
        EXPECT_TRUE(refused.out.empty());
    }
}

TEST_F(DigestViewCommand, PartialFormsAndCoverageFile) {
    // Three acetyls on one peptide: forms with one, two and three of them; equal masses are listed once.
    const std::string coverage = folder.file("map.cov");
    // /R leaves AKGKLKAR whole, with acetyls on K2, K4 and K6 and --partials 1.
    Result r = run({"AKGKLKAR", "--rule", "/R", "--mod-file", folder.file("COMMON.MOD"), "--mod", "2:Acetyl", "--mod",
                    "4:Acetyl", "--mod", "6:Acetyl", "--partials", "1", "--coverage", coverage});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 5u) << r.out;
    EXPECT_EQ(rows[1][1], "unmodified");
    EXPECT_EQ(rows[2][3], "K2");
    EXPECT_EQ(rows[3][3], "K2,K4");
    EXPECT_EQ(rows[4][3], "K2,K4,K6");
    // One form per number of acetyls: unmodified, then one, two and three, so the last is 3 ×
    // 42.010565 = 126.031695 above the first.
    EXPECT_NEAR(std::stod(rows[4][2]) - std::stod(rows[1][2]), 3 * 42.010565, 1e-4);
    // Read in binary so the CRLF line ends are compared as written.
    std::ifstream file(coverage, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The map holds the name and residues, one level titled by the rule, and one element, 1-8.
    EXPECT_EQ(text, "COVERAGE MAP\r\nAKGKLKAR\r\nAKGKLKAR\r\nLEVEL\t/R\tPeptide\t255\r\n#0\t1\t8\t1-8\t\r\n");
}

// Records read from a library file: korva digest lists the peptides the peptide window's maker makes of the same
// record in a sequence window (the session's record entry), number for number and mass for mass.
TEST_F(DigestCommand, ListsThePeptidesThePeptideWindowShowsOfARecord) {
    ASSERT_EQ(run({"AK", "--rule", "/K"}).code, 0);   // loads the tables the comparison weighs with
    const MassTable& table = globalMassTable();
    // Builds a group slot from a formula weighed with the mass table's elements, placed at a
    // residue position.
    auto group = [&](const char* name, const char* formula, int position) {
        GroupSlot slot;
        SetGroupFormula(slot, table.elements, name, formula);
        slot.position = position;
        return slot;
    };
    // Builds a terminal group whose name is its formula and whose mass is weighed from that
    // formula.
    auto terminal = [&](const char* formula) {
        TerminalGroup g;
        g.name = formula;
        g.formula = formula;
        g.mass = FormulaMasses(table.elements, formula);
        return g;
    };
    struct Case {
        const char* what;
        const char* residues;
        std::function<void(SequenceRecord&)> record;
        std::function<void(DigestRequest&)> request;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"chains", "MAKCGK-LMKRPAK-DDECFGKWK", {}, [](DigestRequest& r) { r.partials = 2; }, {"--missed", "2"}},
        {"disulfide and a mass window", "MAKCGKLMKRPAKDDECFGKWK", [](SequenceRecord& r) { AddCrossLink(r, 4, 17); },
         [](DigestRequest& r) {
             r.partials = 1;
             // The mass window needs both the option bit and the bounds, and --mass-range 500-900
             // gives both.
             r.options |= kLimitMassRange;
             r.lowMass = 500;
             r.highMass = 900;
         },
         {"--missed", "1", "--mass-range", "500-900"}},
        {"modifications, no cut at a modified residue", "MAKCGKLMKRPAK",
         [&](SequenceRecord& r) {
             // Acetyl at K3 and oxidation at M8.
             AddModification(r, group("Acetyl", "C2H2O1", 3));
             AddModification(r, group("Oxidation", "O1", 8));
         },
         [](DigestRequest& r) {
             // The no-cleave rule is set both as an option bit and as the boolean, mirroring
             // --no-cleave-modified.
             r.options |= kNoCleaveIfModified;
             r.noCleaveIfModified = true;
         },
         {"--no-cleave-modified"}},
        {"chosen termini over the record's own", "AKGKLKAR", [&](SequenceRecord& r) { r.nTerminus = group("Acetyl", "C2H3O1", 0); },
         [&](DigestRequest& r) {
             r.options |= kTerminalsModified;
             r.nTerminal = terminal("C1H1O1");
             r.cTerminal = terminal("N1H2");
         },
         {"--nterm", "C1H1O1", "--cterm", "N1H2"}},
        {"chosen termini on the protein's too", "AKGKLKAR", [&](SequenceRecord& r) { r.cTerminus = group("Amide", "N1H2", 0); },
         [&](DigestRequest& r) {
             // kModifyProteinTermini mirrors --terminals-all.
             r.options |= kTerminalsModified | kModifyProteinTermini;
             r.nTerminal = terminal("C1H1O1");
             r.cTerminal = terminal("H1O1");
         },
         {"--nterm", "C1H1O1", "--cterm", "H1O1", "--terminals-all"}},
        {"hydrogen exchange", "MAKCGKLMKRPAKDDECFGKWK", {}, [](DigestRequest& r) {
             r.partials = 1;
             // kExchangeHydrogens mirrors --hd-exchange.
             r.options |= kExchangeHydrogens;
         },
         {"--missed", "1", "--hd-exchange"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SequenceRecord record;
        // Builds the record in memory from the table's terminals, the residues and the chains,
        // then applies the case's changes.
        InitRecord(record, table.terminals);
        SetResidues(record, c.residues);
        AssignChains(record, false);
        record.name = "protein";
        if (c.record) c.record(record);
        std::string file;
        // Writes the record as CRLF lines to RECORD.SEQ, which the command reads back through
        // --fasta.
        for (const std::string& line : WriteRecordLines(record, {}, false, table)) file += line + "\r\n";
        const std::string path = folder.write("RECORD.SEQ", file);

        std::vector<std::string> args = {"--fasta", path, "--rule", "/K", "--columns", "number,start,end,missed,average,monoisotopic"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Result r = run(args);
        ASSERT_EQ(r.code, 0) << r.err;

        DigestRequest request;
        // The request's name and specificity "/K" match --rule /K.
        request.enzymeName = "/K";
        request.specificity = "/K";
        c.request(request);
        // Digests the in-memory record directly; its peptides must match the command's output line
        // for line.
        const RecordDigest shown = DigestSession(GlobalDigestEnvironment(), request).digestRecord(record);
        ASSERT_TRUE(shown.errors.empty());
        std::string expected = "number\tstart\tend\tmissed\taverage\tmonoisotopic\n";
        // The expected text uses the same tab layout and five decimals as the command's columns.
        for (const PeptideRecord& p : shown.peptides.peptides)
            expected += std::to_string(p.number) + "\t" + std::to_string(p.start) + "\t" + std::to_string(p.end) + "\t" +
                        std::to_string(p.missedCleavages) + "\t" + formatFixed(p.mass[kAverageMass], 5) + "\t" +
                        formatFixed(p.mass[kMonoMass], 5) + "\n";
        EXPECT_EQ(r.out, expected);
        // Requiring more than one peptide makes the comparison cover more than a single row.
        EXPECT_GT(shown.peptides.peptides.size(), 1u);
    }
}

}  // namespace
}  // namespace korva::cli
