// The peptide list as a window shows it: column texts, sorting, the low-mass filter, replaced termini,
// linked peptides, partially modified forms and copied text.
#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "digest/peptide_view.h"

namespace korva {
namespace {

PeptideRecord peptide(int number, int start, int end, double average, double mono, int missed = 0) {
    PeptideRecord p;
    p.number = number;
    p.start = start;
    p.end = end;
    p.missedCleavages = missed;
    p.mass = {0, std::round(mono), average, mono};
    return p;
}

TEST(PeptideColumns, LettersGiveAtMostSixValidCodes) {
    EXPECT_EQ(ParsePeptideColumns("EAFI"), (std::array<int, 6>{5, 1, 6, 9, 0, 0}));
    // Letters past S, digits and blanks are skipped; only six codes are kept.
    EXPECT_EQ(ParsePeptideColumns("aTz1B CDEFGH"), (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ParsePeptideColumns("\xE9\xFC"), (std::array<int, 6>{}));
    EXPECT_EQ(PeptideColumnLetters(ParsePeptideColumns("sEq")), "SEQ");
    EXPECT_EQ(PeptideMassDecimals(1 << 16), 4);
    EXPECT_EQ(PeptideMassDecimals(2 << 16), 6);
    EXPECT_EQ(PeptideMassDecimals(3 << 16), 2);
}

TEST(PeptideColumns, EveryCodeForOnePeptide) {
    PeptideRecord p = peptide(7, 12, 20, 1000.5, 1000.0, 2);
    p.retention = 12.345;
    p.hydrophobicity = -1230;
    p.charge = 1.04;
    p.pI = 8.567;
    PeptideDisplay d;
    d.proton = 1.0;
    d.addMass = 42.011;
    d.altMass = [](const PeptideRecord& r) { return r.mass[kMonoMass] + 0.5; };
    struct Case {
        int code;
        MassType type;
        int decimals;
        std::string title;
        std::string value;
    };
    const std::vector<Case> cases = {
        {kColM2H, kAverageMass, 2, "   M2H+  ", "  501.25 "},
        {kColM3H, kMonoMass, 2, "   M3H+  ", "  334.33 "},
        {kColMass, kAverageMass, 4, "     Mass  ", " 1000.5000 "},
        {kColMH, kMonoMass, 6, "        MH+  ", " 1001.000000 "},
        {kColFromTo, kAverageMass, 2, "From-To ", " 12- 20 "},
        {kColHplc, kAverageMass, 2, " HPLC ", "12.35 "},
        {kColBullBreese, kAverageMass, 2, "  B&B ", "-1230 "},
        {kColCharge, kAverageMass, 2, " Ch ", " 1.0 "},
        {kColPI, kAverageMass, 2, "  pI  ", " 8.57 "},
        {kColMminusH, kAverageMass, 2, "   M\xE2\x88\x92H   ", "  999.50 "},
        {kColM4H, kMonoMass, 2, "   M4H+  ", "  251.00 "},
        {kColM2minusH, kMonoMass, 2, "   M2H\xE2\x88\x92  ", "  499.00 "},
        {kColAddMass, kMonoMass, 2, " Add.Mass ", " 1042.01 "},
        {kColAltMass, kAverageMass, 4, " Alt.MS  ", "1000.500 "},
        {kColM5H, kMonoMass, 2, "   M5H+  ", "  201.00 "},
        {kColM8H, kMonoMass, 2, "   M8H+  ", "  126.00 "},
        // The other mass type's MH+, both ways.
        {kColAvMo, kAverageMass, 2, "  Av/Mo  ", " 1001.00 "},
        {kColAvMo, kMonoMass, 2, "  Av/Mo  ", " 1001.50 "},
    };
    for (const Case& c : cases) {
        d.massType = c.type;
        d.decimals = c.decimals;
        EXPECT_EQ(PeptideColumnTitle(c.code, d), c.title) << c.code;
        EXPECT_EQ(PeptideColumnValue(c.code, p, d), c.value) << c.code;
    }
    p.pI = 0.5;
    EXPECT_EQ(PeptideColumnValue(kColPI, p, d), " n.d. ");
    d.clipboard = true;
    EXPECT_EQ(PeptideColumnTitle(kColMminusH, d), "   M-H   ");
    d.wideNumbers = true;
    d.residueLabel = [](int position, int width) { return std::string(static_cast<size_t>(width - 2), ' ') + std::to_string(position) + "b"; };
    EXPECT_EQ(PeptideColumnTitle(kColFromTo, d), "  From-To ");
    EXPECT_EQ(PeptideColumnValue(kColFromTo, p, d), "  12b-  20b ");
    EXPECT_EQ(PeptideNumberField(p), "  7 2 ");
    EXPECT_EQ(PeptideNumberField(peptide(12, 1, 2, 0, 0)), " 12   ");
}

TEST(PeptideSort, StableOrdersAndReverse) {
    const std::string residues = "KAAAGGGRCCK";
    std::vector<PeptideRecord> list = {peptide(1, 1, 1, 300, 0), peptide(2, 2, 8, 100, 0), peptide(3, 9, 11, 100, 0),
                                       peptide(4, 1, 8, 200, 0, 1)};
    auto numbers = [&] {
        std::vector<int> n;
        for (const PeptideRecord& p : list) n.push_back(p.number);
        return n;
    };
    PeptideSorter sorter;
    sorter.click(list, SortOrderOf(kColMH), residues);
    EXPECT_EQ(numbers(), (std::vector<int>{2, 3, 4, 1}));   // equal masses keep their order
    sorter.click(list, SortOrderOf(kColMH), residues);
    EXPECT_EQ(numbers(), (std::vector<int>{1, 4, 3, 2}));
    sorter.click(list, SortOrderOf(kColMH), residues);
    EXPECT_EQ(numbers(), (std::vector<int>{2, 3, 4, 1}));
    sorter.click(list, SortOrderOf(kSequenceSection), residues);
    EXPECT_EQ(numbers(), (std::vector<int>{2, 3, 1, 4}));   // "AAAGGGR" < "CCK" < "K" < "KAAAGGGR"
    sorter.click(list, SortOrderOf(kColFromTo), residues);
    EXPECT_EQ(numbers(), (std::vector<int>{1, 4, 2, 3}));
    sorter.click(list, SortOrderOf(0), residues);
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4}));

    // Colour sort: most residues of highlight colour 2 first.
    std::vector<uint8_t> attributes(residues.size(), 0);
    attributes[9] = attributes[10] = 2;
    attributes[2] = 2;
    SortPeptides(list, kSortSequence, residues, attributes, 2);
    EXPECT_EQ(numbers(), (std::vector<int>{3, 2, 4, 1}));

    std::vector<PeptideRecord> one = {peptide(5, 1, 1, 1, 1)};
    PeptideSorter single;
    single.click(one, kSortMass, residues);
    EXPECT_EQ(single.current(), -1);
}

TEST(PeptideFilter, LowMassCutoffHidesAtTheCutoff) {
    EXPECT_TRUE(HiddenByLowMass(peptide(1, 1, 1, 500.0, 499.7), 500));
    EXPECT_FALSE(HiddenByLowMass(peptide(1, 1, 1, 500.01, 499.7), 500));
}

TEST(TerminalReplacement, ProteinTerminiKeepTheirGroupUnlessAllAreAsked) {
    // Acetyl at the N-terminus of the sequence itself; the digest asks for acetyl on every peptide.
    TerminalReplacement r;
    r.freeN = {0, 1, 1.008, 1.0078};
    r.freeC = {0, 17, 17.007, 17.0027};
    r.chosenN = {0, 43, 43.045, 43.0184};
    r.chosenC = r.freeC;
    r.ownN = r.chosenN;
    r.ownC = r.freeC;
    r.firstResidue = 1;
    r.lastResidue = 20;
    const double core = 1000;
    auto make = [&](int start, int end, const MassTriple& n) {
        PeptideRecord p = peptide(1, start, end, 0, 0);
        for (int t = 1; t <= 3; ++t) p.mass[t] = core + n[t] + r.freeC[t];
        return p;
    };
    for (bool all : {false, true}) {
        r.all = all;
        std::vector<PeptideRecord> list = {make(1, 5, r.ownN), make(6, 20, r.freeN)};
        ReplaceTerminalGroups(list, r);
        // Every peptide carries exactly one acetyl group; the N-terminal one never two.
        for (const PeptideRecord& p : list)
            EXPECT_NEAR(p.mass[kMonoMass], core + r.chosenN[kMonoMass] + r.freeC[kMonoMass], 1e-9) << all << p.start;
    }
    // With a free own terminus, only `all` changes the first peptide.
    r.ownN = r.freeN;
    r.all = false;
    std::vector<PeptideRecord> list = {make(1, 5, r.freeN)};
    ReplaceTerminalGroups(list, r);
    EXPECT_NEAR(list[0].mass[kMonoMass], core + r.freeN[kMonoMass] + r.freeC[kMonoMass], 1e-9);
    r.all = true;
    ReplaceTerminalGroups(list, r);
    EXPECT_NEAR(list[0].mass[kMonoMass], core + r.chosenN[kMonoMass] + r.freeC[kMonoMass], 1e-9);
}

TEST(LinkedPeptides, BondsGatherPeptidesTransitively) {
    const std::vector<PeptideRecord> list = {peptide(1, 1, 5, 500, 0), peptide(2, 6, 10, 600, 0),
                                             peptide(3, 11, 15, 700, 0), peptide(4, 16, 20, 800, 0),
                                             peptide(5, 1, 10, 1100, 0, 1)};
    // 3 and 1 through 2: one group; a bond inside peptide 4 links nothing.
    const std::vector<std::pair<int, int>> bonds = {{12, 7}, {8, 2}, {17, 19}};
    const auto groups = LinkPeptides(list, 4, bonds, kAverageMass);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_NEAR(groups[0].mh, 1800 + kLinkedHydrogenMass, 1e-9);
    EXPECT_EQ(LinkedPeptideLine(1, groups[0]), "  1   1 -  2 -  3      1801.01     901.01 [2+]     601.01 [3+]");
}

TEST(PartialModifications, SubsetsOfTheFirstFourWithoutNearRepeats) {
    const std::vector<double> mods = {80, 16, 80.005, 42, 1000};
    const std::vector<double> masses = PartialModificationMasses(1000, mods);
    // Fifteen subsets of four; those equal within 0.01 Da to an earlier one (80 vs 80.005) are left out.
    const std::vector<double> expected = {1080, 1016, 1096, 1160.005, 1176.005, 1042, 1122, 1058, 1138, 1202.005, 1218.005};
    ASSERT_EQ(masses.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(masses[i], expected[i], 1e-9) << i;
    EXPECT_TRUE(PartialModificationMasses(1000, {}).empty());
}

TEST(PeptideCopy, FieldsJoinedByTabsOrBlanks) {
    const std::vector<PeptideRecord> list = {peptide(1, 1, 3, 300.123, 300), peptide(12, 4, 9, 700, 699, 1)};
    PeptideDisplay d;
    d.proton = 1.0;
    const auto codes = ParsePeptideColumns("EJD");
    auto sequence = [](const PeptideRecord& p) { return p.number == 1 ? std::string("AGK") : std::string("LLPAGR"); };
    EXPECT_EQ(CopyPeptideText(list, codes, d, sequence, true),
              "Num\tMissed\tFrom-To\tM-H\tMH+\tSequence\r\n"
              "1\t0\t1-3\t299.12\t301.12\tAGK\r\n"
              "12\t1\t4-9\t699.00\t701.00\tLLPAGR\r\n");
    const std::string blanks = CopyPeptideText(list, codes, d, sequence, false);
    EXPECT_EQ(blanks.substr(0, blanks.find('\r')), "Num   Missed   From-To   M-H   MH+   Sequence");
}

TEST(WindowDigest, MassChangeKeepsExchangeAndReplacedTermini) {
    MassTable table = defaultMassTable();
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table.terminals);
    SetResidues(*record, "ACDKCGRWCK");
    AssignChains(*record, false);
    DigestEnvironment environment;
    environment.table = &table;
    DigestRequest request;
    request.enzymeName = "Trypsin";
    request.specificity = "/K/R-\\P";
    request.partials = 1;
    request.options = kExchangeHydrogens | kTerminalsModified;
    request.nTerminal = table.terminals.nTerminal[0];
    request.cTerminal = table.terminals.cTerminal[0];
    request.nTerminal.mass[kMonoMass] += 42.010565;   // acetyl in place of H on inner peptides
    const RecordDigest before = DigestForWindow(*record, request, environment);
    ASSERT_EQ(before.peptides.peptides.size(), 5u);

    // The Cys button: every window recomputes through the same path.
    ASSERT_TRUE(AdjustElementCount(table, 'C', "H", 1));
    const RecordDigest after = DigestForWindow(*record, request, environment);
    ASSERT_EQ(after.peptides.peptides.size(), before.peptides.peptides.size());
    const std::string residues(record->sequence());
    for (size_t i = 0; i < after.peptides.peptides.size(); ++i) {
        const PeptideRecord& a = after.peptides.peptides[i];
        const PeptideRecord& b = before.peptides.peptides[i];
        const auto cys = std::count(residues.begin() + a.start - 1, residues.begin() + a.end, 'C');
        EXPECT_NEAR(a.mass[kMonoMass] - b.mass[kMonoMass], cys * 1.00782503, 1e-4) << a.start;
    }
    // The acetyl stays on the inner peptides: 42.01 above what a digest without the option gives them.
    request.options = kExchangeHydrogens;
    const RecordDigest plain = DigestForWindow(*record, request, environment);
    for (size_t i = 0; i < plain.peptides.peptides.size(); ++i) {
        const double added = after.peptides.peptides[i].mass[kMonoMass] - plain.peptides.peptides[i].mass[kMonoMass];
        EXPECT_NEAR(added, plain.peptides.peptides[i].start == 1 ? 0 : 42.010565, 1e-9);
    }
    request.options = kTerminalsModified;
    const RecordDigest unexchanged = DigestForWindow(*record, request, environment);
    for (size_t i = 0; i < plain.peptides.peptides.size(); ++i)
        EXPECT_GT(after.peptides.peptides[i].mass[kMonoMass] - unexchanged.peptides.peptides[i].mass[kMonoMass], 1.0);
    request.options = kExchangeHydrogens;
    EXPECT_EQ(DigestInfoLines(request, plain), (std::vector<std::string>{"Trypsin  [/K/R-\\P] - p1", "Hydrogen exchange"}));
}

}  // namespace
}  // namespace korva
