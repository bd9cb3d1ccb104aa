// Charge, isoelectric point and extinction coefficient: the model's terms, the solver on hard cases, and an
// outside program's pI and charge curve for real proteins given the same pK values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <regex>
#include <sstream>

#include <unistd.h>

#include "core/isoelectric_point.h"
#include "core/sequence_mass.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "tests/test_support.h"

namespace korva {
namespace {

// Records are large; the tests keep theirs on the heap.
std::unique_ptr<SequenceRecord> makeRecord(const MassTable& table, std::string_view residues) {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table.terminals);
    SetResidues(*record, residues);
    AssignChains(*record, false);
    return record;
}

// The model written out independently, with ln 10 to full precision.
double basicTerm(double pH, double pK) { return 1.0 / (1.0 + std::pow(10.0, pH - pK)); }
double acidicTerm(double pH, double pK) { return -1.0 / (1.0 + std::pow(10.0, pK - pH)); }

class ChargeModel : public ::testing::Test {
protected:
    MassTable table = defaultMassTable();
};

TEST_F(ChargeModel, TerminalPkFollowsTheSetAndTheTerminalResidue) {
    // N-terminal D and C-terminal K; set 4 shares the terminal tables of set 3.
    struct Case { int set; double nPK; double cPK; };
    auto record = makeRecord(table, "DGK");
    for (const Case& c : {Case{1, 9.8, 2.2}, Case{2, 9.85, 2.17}, Case{3, 8.6, 3.2}, Case{4, 8.6, 3.2}}) {
        SCOPED_TRACE(c.set);
        const IonisableGroups groups = CollectIonisableGroups(table, *record, 1, 2, c.set, false);
        EXPECT_DOUBLE_EQ(groups.groups[0].pK, c.nPK);
        EXPECT_EQ(groups.groups[0].sign, +1);
        const IonisableGroups whole = CollectIonisableGroups(table, *record, 1, 3, c.set, false);
        EXPECT_DOUBLE_EQ(whole.groups[1].pK, c.cPK);
        EXPECT_EQ(whole.groups[1].sign, -1);
    }
    // A free N-terminus on a residue outside the twenty: 9.5 in set 1, 8.08 in set 3 (ADVANCED bits 0..1 = 2).
    auto unknown = makeRecord(table, "XA");
    EXPECT_DOUBLE_EQ(CollectIonisableGroups(table, *unknown, 1, 2, PkSetFromAdvanced(0), false).groups[0].pK, 9.5);
    EXPECT_DOUBLE_EQ(CollectIonisableGroups(table, *unknown, 1, 2, PkSetFromAdvanced(2), false).groups[0].pK, 8.08);
}

TEST_F(ChargeModel, ChargeAtPhMatchesTheHendersonHasselbalchSum) {
    auto record = makeRecord(table, "MDEYHKRCWA");
    for (double pH : {2.0, 5.5, 7.0, 9.3, 12.0}) {
        SCOPED_TRACE(pH);
        // Set 1: N-terminal M 9.3, C-terminal A 2.4, D 3.9, E 4.3, Y 10.1, H 6.0, K 10.5, R 12.5, C 8.3.
        const double withoutCys = basicTerm(pH, 9.3) + acidicTerm(pH, 2.4) + acidicTerm(pH, 3.9) +
                                  acidicTerm(pH, 4.3) + acidicTerm(pH, 10.1) + basicTerm(pH, 6.0) +
                                  basicTerm(pH, 10.5) + basicTerm(pH, 12.5);
        EXPECT_NEAR(ChargeAtPH(table, *record, 1, 10, pH, 1).charge, withoutCys, 1e-4);
        EXPECT_NEAR(ChargeAtPH(table, *record, 1, 10, pH, 1, 0.5, true).charge,
                    withoutCys + acidicTerm(pH, 8.3) + 0.5, 1e-4);
    }
}

// `korva pi` computes a plain single chain from its residue counts rather than through a record: the same pI,
// charge and extinction bit for bit, in every pK set.
TEST_F(ChargeModel, CountsOfAPlainChainGiveWhatItsRecordGives) {
    std::mt19937 random(20261213);
    const std::string alphabet = "ACDEFGHIKLMNPQRSTVWYDEKRHYCXBUZ";
    for (int trial = 0; trial < 3000; ++trial) {
        std::string residues(std::uniform_int_distribution<int>(2, trial % 10 == 0 ? 3000 : 300)(random), 'A');
        for (char& c : residues) c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
        auto record = makeRecord(table, residues);
        const int last = record->length;
        const int set = 1 + trial % 4;
        const double pH = std::uniform_real_distribution<double>(0, 14)(random);
        const ResidueCountArray counts = ResidueCounts(TallyResidues(residues));
        const IonisableGroups groups =
            CollectIonisableGroups(table, counts, residues.front(), residues.back(), set, false);
        const PISolution fromCounts = SolveIsoelectricPoint(groups, kSummaryPITolerance);
        const PISolution fromRecord =
            SolveIsoelectricPoint(table, *record, 1, last, set, false, 0, 0, kSummaryPITolerance);
        ASSERT_EQ(fromCounts.pI, fromRecord.pI) << residues << " set " << set;
        ASSERT_EQ(fromCounts.solver, fromRecord.solver) << residues;
        ASSERT_EQ(ChargeOf(groups, pH).charge,
                  ChargeAtPH(table, *record, 1, last, pH, set, 0, false, {}, ChargedModificationPKs(*record, 1, last))
                      .charge)
            << residues;
        ASSERT_EQ(ExtinctionCoefficient(counts, set % 2 == 0), ExtinctionCoefficient(*record, 1, last, set % 2 == 0));
    }
}

TEST_F(ChargeModel, EmptyAndOutsideRangesGiveTerminalTermsOnly) {
    auto record = makeRecord(table, "KKKK");
    // last < first: the groups of the residues at first (K) and last (K), no side chains.
    EXPECT_NEAR(ChargeAtPH(table, *record, 3, 2, 7.0, 1).charge, basicTerm(7.0, 9.0) + acidicTerm(7.0, 2.2), 1e-4);
    // Positions past the end: residues of no kind, "other" termini.
    EXPECT_NEAR(ChargeAtPH(table, *record, 7, 9, 7.0, 1).charge, basicTerm(7.0, 9.5) + acidicTerm(7.0, 2.2), 1e-4);
}

TEST_F(ChargeModel, FarFromEveryPkTheChargeReportsDivergence) {
    auto record = makeRecord(table, "AK");
    EXPECT_FALSE(ChargeAtPH(table, *record, 1, 2, 7.0, 1).diverged);
    const ChargeResult far = ChargeAtPH(table, *record, 1, 2, 52.0, 1);
    EXPECT_TRUE(far.diverged);   // the C-terminus (2.2) is more than 40 units away: its term is dropped
    EXPECT_NEAR(far.charge, 0.0, 1e-12);
}

TEST_F(ChargeModel, EveryInnerChainAddsOnePairOfTerminalTerms) {
    auto oneChain = makeRecord(table, "AGKL");
    auto twoChains = makeRecord(table, "AG-KL");
    ASSERT_EQ(twoChains->chainCount, 2);
    const double pH = 7.0;
    // Set 1: the chain starting with K has its N-terminus at 9.0, the chain ending with G its C-terminus at 2.4.
    EXPECT_NEAR(ChargeAtPH(table, *twoChains, 1, 5, pH, 1).charge - ChargeAtPH(table, *oneChain, 1, 4, pH, 1).charge,
                basicTerm(pH, 9.0) + acidicTerm(pH, 2.4), 1e-4);
    // Ranges spanning fewer than five positions never count a separator inside them.
    EXPECT_NEAR(ChargeAtPH(table, *twoChains, 2, 5, pH, 1).charge,
                basicTerm(pH, 9.8) + acidicTerm(pH, 2.3) + basicTerm(pH, 10.5), 1e-4);
}

TEST_F(ChargeModel, ChargedModificationsAndExtraAcidicGroupsAddTheirTerms) {
    auto record = makeRecord(table, "AGSTLV");
    const double bare = ChargeAtPH(table, *record, 1, 6, 7.0, 1).charge;
    auto slot = [](int position, double pK, int sign) {
        GroupSlot s;
        s.name = "test";
        s.position = position;
        s.chargePK = pK;
        s.chargeSign = sign;
        return s;
    };
    ASSERT_GT(AddModification(*record, slot(3, 1.5, -1)), 0);   // a phosphate-like acid
    ASSERT_GT(AddModification(*record, slot(4, 11.0, +1)), 0);  // a basic group
    ASSERT_GT(AddModification(*record, slot(5, 6.0, 2)), 0);    // sign 2 is not a charge
    const std::vector<double> pks = ChargedModificationPKs(*record, 1, 6);
    EXPECT_EQ(pks, (std::vector<double>{-1.5, 11.0}));
    EXPECT_EQ(ChargedModificationPKs(*record, 4, 6), (std::vector<double>{11.0}));

    EXPECT_NEAR(ChargeAtPH(table, *record, 1, 6, 7.0, 1, 0, false, {}, pks).charge,
                bare + acidicTerm(7.0, 1.5) + basicTerm(7.0, 11.0), 1e-4);
    EXPECT_NEAR(ChargeAtPH(table, *record, 1, 6, 7.0, 1, 0, false, {3, 1.0}).charge,
                bare + 3 * acidicTerm(7.0, 1.0), 1e-4);
    // The count of added groups is a byte.
    EXPECT_NEAR(ChargeAtPH(table, *record, 1, 6, 7.0, 1, 0, false, {300, 1.0}).charge,
                bare + 255 * acidicTerm(7.0, 1.0), 1e-3);
    // The pI sees the modifications without being told: one more acid lowers it.
    auto plain = makeRecord(table, "AGSTLVK");
    auto acid = makeRecord(table, "AGSTLVK");
    AddModification(*acid, slot(3, 1.5, -1));
    EXPECT_LT(IsoelectricPoint(table, *acid, 1, 7, 1, false, false), IsoelectricPoint(table, *plain, 1, 7, 1, false, false) - 1);
}

TEST_F(ChargeModel, UserSetTakesPkAndSignFromTheMassTable) {
    MassTable user = table;
    ReadMassFileText(user, test::readFile(test::dataFolder() + "AA_MASS.MSS"));
    ASSERT_DOUBLE_EQ(user.entryFor('K').pK, 10.5);
    auto record = makeRecord(user, "ADEHKRY");
    // Termini of set 3 (N-terminal A 8.2, C-terminal Y 3.2), side chains of the file (those of set 1).
    for (double pH : {3.0, 7.0, 11.0}) {
        const double expected = basicTerm(pH, 8.2) + acidicTerm(pH, 3.2) + acidicTerm(pH, 3.9) + acidicTerm(pH, 4.3) +
                                basicTerm(pH, 6.0) + basicTerm(pH, 10.5) + basicTerm(pH, 12.5) + acidicTerm(pH, 10.1);
        EXPECT_NEAR(ChargeAtPH(user, *record, 1, 7, pH, 4).charge, expected, 1e-4) << pH;
    }
    // ...and an edited entry moves set 4 only.
    const double before = ChargeAtPH(user, *record, 1, 7, 9.0, 4).charge;
    user.entries[user.lookup['K']].pK = 8.0;
    EXPECT_NEAR(ChargeAtPH(user, *record, 1, 7, 9.0, 4).charge - before, basicTerm(9.0, 8.0) - basicTerm(9.0, 10.5), 1e-4);
    EXPECT_NEAR(ChargeAtPH(user, *record, 1, 7, 9.0, 1).charge, ChargeAtPH(table, *record, 1, 7, 9.0, 1).charge, 1e-12);
    // An entry without a sign (the built-in table) contributes no side chain.
    EXPECT_NEAR(ChargeAtPH(table, *record, 1, 7, 7.0, 4).charge, basicTerm(7.0, 8.2) + acidicTerm(7.0, 3.2), 1e-4);
}

TEST_F(ChargeModel, SingleResiduesTakeTheFreeAminoAcidPi) {
    auto record = makeRecord(table, "KXD");
    for (int set = 1; set <= 4; ++set) EXPECT_DOUBLE_EQ(IsoelectricPoint(table, *record, 1, 1, set, false, true), 9.47);
    EXPECT_DOUBLE_EQ(IsoelectricPoint(table, *record, 3, 3, 1, true, true), 2.98);
    EXPECT_DOUBLE_EQ(IsoelectricPoint(table, *record, 2, 2, 1, false, true), 0.0);   // X is none of the twenty
    EXPECT_DOUBLE_EQ(IsoelectricPoint(table, *record, 0, 3, 1, false, true), 0.0);
    EXPECT_DOUBLE_EQ(IsoelectricPoint(table, *record, 1, -1, 1, false, true), 0.0);
}

// Where the secant iteration from pH 0 and 14 runs away, the result must still be where the charge is zero,
// not the pH of charge +1 or +0.55.
TEST_F(ChargeModel, PiIsTheZeroOfTheChargeEvenWhereTheSecantFails) {
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    struct Case { const char* sequence; int set; double tolerance; };
    for (const Case& c : {Case{"DRDKEERERKDDRDEDEDEEREDKEDDK", 1, kSummaryPITolerance},
                          Case{"DRDKEERERKDDRDEDEDEEREDKEDDK", 2, kSummaryPITolerance},
                          Case{"DRDKEERERKDDRDEDEDEEREDKEDDK", 1, 0.001}}) {
        SCOPED_TRACE(c.sequence);
        auto record = makeRecord(table, c.sequence);
        const PISolution solution = SolveIsoelectricPoint(table, *record, 1, record->length, c.set, true,
                                                          0, 0, c.tolerance);
        EXPECT_EQ(solution.solver, PISolver::Bisection);
        EXPECT_NEAR(ChargeAtPH(table, *record, 1, record->length, solution.pI, c.set, 0, true).charge, 0.0, 1e-4);
        EXPECT_DOUBLE_EQ(IsoelectricPoint(table, *record, 1, record->length, c.set, true, true, 0, 0, c.tolerance),
                         solution.pI);
    }
    EXPECT_TRUE(sink.entries.empty());

    // The secant iteration also stops, its successive charges a tolerance apart, on the flat stretch of a peptide
    // without ionisable side chains: GC used to come out at 6.92 with a charge of -0.0013, where the zero lies
    // midway between the two terminal pK values (9.8 and 1.7). Such a stop is no pI.
    struct Flat { const char* sequence; double pI; };
    for (const Flat& c : {Flat{"GC", 5.75}, Flat{"AC", 5.8}, Flat{"GTPAQP", 5.9}}) {
        auto record = makeRecord(table, c.sequence);
        for (double tolerance : {kSummaryPITolerance, kPeptidePITolerance, 0.001})
            EXPECT_NEAR(IsoelectricPoint(table, *record, 1, record->length, 1, false, true, 0, 0, tolerance), c.pI,
                        kPIAccuracy)
                << c.sequence << " tolerance " << tolerance;
    }

    // Random peptides of every kind: the pI always sits at a zero of the charge, to kPIAccuracy. The charge falls
    // with the pH, so a zero within that distance shows as a change of sign across it.
    std::mt19937 random(8);
    const std::string alphabets[] = {"ACDEFGHIKLMNPQRSTVWY", "KRDE", "KRH", "DEY", "DEKRHCY", "AGSTNQPCVLIMFW"};
    for (int n = 0; n < 3000; ++n) {
        const std::string& alphabet = alphabets[n % 6];
        std::string text;
        for (int i = 0, length = 2 + static_cast<int>(random() % 80); i < length; ++i)
            text += alphabet[random() % alphabet.size()];
        auto record = makeRecord(table, text);
        // Every alphabet meets every set, with and without titrated cysteines.
        const int set = 1 + (n / 6) % 3;
        const bool titrate = (n / 18) % 2;
        const PISolution solution = SolveIsoelectricPoint(table, *record, 1, record->length, set, titrate, 0, 0,
                                                          kPeptidePITolerance);
        ASSERT_NE(solution.solver, PISolver::Failed) << text;
        const double below = ChargeAtPH(table, *record, 1, record->length, solution.pI - kPIAccuracy, set, 0, titrate).charge;
        const double above = ChargeAtPH(table, *record, 1, record->length, solution.pI + kPIAccuracy, set, 0, titrate).charge;
        ASSERT_TRUE(below >= 0 && above <= 0) << text << " set " << set << " pI " << solution.pI << " charges " << below
                                              << ", " << above;
    }
}

TEST_F(ChargeModel, ErrorOnlyWhenNoZeroExistsInTheRange) {
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    auto record = makeRecord(table, "AGAG");
    GroupSlot strongBase;
    strongBase.name = "quaternary";
    strongBase.chargePK = 30.0;   // positive at every pH the search looks at
    strongBase.chargeSign = 1;
    for (int position : {2, 3}) {
        strongBase.position = position;
        ASSERT_GT(AddModification(*record, strongBase), 0);
    }
    EXPECT_EQ(SolveIsoelectricPoint(table, *record, 1, 4, 1, false).solver, PISolver::Failed);
    EXPECT_DOUBLE_EQ(IsoelectricPoint(table, *record, 1, 4, 1, false, false), 0.0);
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_DOUBLE_EQ(IsoelectricPoint(table, *record, 1, 4, 1, false, true), 0.0);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, MessageKind::Error);
    EXPECT_EQ(sink.entries[0].text, "Error in pI calculation!");

    // An added group whose pK is no number makes every charge NaN: no pI, not the edge of the search range.
    auto plain = makeRecord(table, "AGKDE");
    EXPECT_EQ(SolveIsoelectricPoint(table, *plain, 1, 5, 1, false, 1, std::nan("")).solver, PISolver::Failed);
}

TEST_F(ChargeModel, ChargeAtSettingsPhUsesTheFractionTable) {
    auto base = makeRecord(table, "AAA");
    // Set 1 at pH 7: lysine 10.5 is 100 % protonated (+1.00), aspartate 3.9 0 % (-1.00), histidine 6.0 5 %.
    struct Case { const char* sequence; double sideChain; };
    const double baseCharge = ChargeAtSettingsPH(table, *base, 1, 3, false, 1, 7);
    for (const Case& c : {Case{"AKA", 1.00}, Case{"ADA", -1.00}, Case{"AHA", 0.05}, Case{"ACA", 0.0}}) {
        SCOPED_TRACE(c.sequence);
        auto record = makeRecord(table, c.sequence);
        EXPECT_NEAR(ChargeAtSettingsPH(table, *record, 1, 3, false, 1, 7) - baseCharge, c.sideChain, 1e-12);
    }
    // Titrated cysteine 8.3 at pH 7: i = 83 - 70 + 20 = 33, 97 % protonated, -0.03.
    auto cys = makeRecord(table, "ACA");
    EXPECT_NEAR(ChargeAtSettingsPH(table, *cys, 1, 3, true, 1, 7) - baseCharge, -0.03, 1e-12);
    // Termini of A at pH 5: N 9.9 fully protonated, C 2.4 (i = -6: 0 %) fully dissociated.
    EXPECT_NEAR(ChargeAtSettingsPH(table, *base, 1, 3, false, 1, 5), 0.0, 1e-12);
    // pK 2.4 at pH 2: i = 24 - 20 + 20 = 24, 80 % protonated: the C-terminus carries -0.20.
    EXPECT_NEAR(ChargeAtSettingsPH(table, *base, 1, 3, false, 1, 2), 1.0 - 0.20, 1e-12);

    // Set 4 reads the mass table; the shipped file titrates cysteine whatever the caller asks.
    MassTable user = table;
    ReadMassFileText(user, test::readFile(test::dataFolder() + "AA_MASS.MSS"));
    auto mixed = makeRecord(user, "ADKHCY");
    // N A 8.2 (97 %) +0.97, C Y 3.2 -1, D -1, K +1, H +0.05, C 8.3 (97 %) -0.03, Y 10.1 (100 %) 0.
    EXPECT_NEAR(ChargeAtSettingsPH(user, *mixed, 1, 6, false, 4, 7), -0.01, 1e-12);
    // Set 1 without titrated cysteines: N A 9.9 +1, C Y 2.2 -1, D -1, K +1, H +0.05.
    EXPECT_NEAR(ChargeAtSettingsPH(user, *mixed, 1, 6, false, 1, 7), 0.05, 1e-12);
}

TEST_F(ChargeModel, ChargeAtSettingsPhFollowsTheExactModelWithinTheTableSteps) {
    std::mt19937 random(3);
    for (int n = 0; n < 500; ++n) {
        std::string text;
        for (int i = 0, length = 2 + static_cast<int>(random() % 40); i < length; ++i)
            text += "ACDEFGHIKLMNPQRSTVWY"[random() % 20];
        auto record = makeRecord(table, text);
        const int pH = static_cast<int>(random() % 13);
        const int set = 1 + n % 3;
        const double exact = ChargeAtPH(table, *record, 1, record->length, pH, set, 0, true).charge;
        const double tabulated = ChargeAtSettingsPH(table, *record, 1, record->length, true, set, pH);
        // Each term of the table is within 5 percentage points of the exponential (pK rounded to 0.1).
        int groups = 0;
        for (const IonisableGroup& g : CollectIonisableGroups(table, *record, 1, record->length, set, true).groups)
            groups += g.count;
        ASSERT_LE(std::fabs(exact - tabulated), 0.06 * groups) << text << " pH " << pH;
    }
}

TEST(ExtinctionCoefficient, CountsTryptophanTyrosineAndCystines) {
    ResidueCountArray counts = ResidueCounts(std::string_view("WWWYYCCCCAK"));
    EXPECT_EQ(ExtinctionCoefficient(counts, true), 19870);
    EXPECT_EQ(ExtinctionCoefficient(counts, false), 19630);
    counts = ResidueCounts(std::string_view("CCCCCW"));   // five cysteines make two cystines
    EXPECT_EQ(ExtinctionCoefficient(counts, true), 5690 + 240);
    EXPECT_EQ(ExtinctionCoefficient(ResidueCounts(std::string_view("")), true), 0);
}

// --- The same pI and charge from an outside program --------------------------------------------------------------

std::string findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / program;
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

struct OutsideResult {
    double pI = 0;
    std::vector<std::pair<double, double>> charges;   // pH, charge
};

// Runs the outside program on one sequence with a pK file of our set 1 values, the termini of this sequence.
OutsideResult runOutsidePI(const std::string& program, const test::ScratchFolder& folder, const std::string& sequence,
                           double nPK, double cPK, bool titrateCys, int cystines) {
    std::ostringstream pk;
    pk << "Amino\t" << nPK << "\nCarboxyl\t" << cPK << "\nC\t8.3\nD\t3.9\nE\t4.3\nH\t6.0\nK\t10.5\nR\t12.5\nY\t10.1\n";
    const std::string pkFile = folder.write("pk.dat", pk.str());
    const std::string input = folder.write("protein.fa", ">protein\n" + sequence + "\n");
    const std::string output = folder.file("protein.out");
    const std::string command = program + " -sequence " + input + " -pkdata " + pkFile + " -step 0.5 -disulphides " +
                                std::to_string(titrateCys ? 0 : cystines) + " -outfile " + output +
                                " -auto > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    OutsideResult result;
    std::istringstream text(test::readFile(output));
    const std::regex piLine(R"(Isoelectric Point\s*=\s*([0-9.]+))");
    const std::regex row(R"(^\s*([0-9.]+)\s+([-0-9.]+)\s+([-0-9.]+)\s*$)");
    for (std::string line; std::getline(text, line);) {
        std::smatch m;
        if (std::regex_search(line, m, piLine)) result.pI = std::stod(m[1]);
        else if (std::regex_match(line, m, row)) result.charges.emplace_back(std::stod(m[1]), std::stod(m[3]));
    }
    return result;
}

// Ubiquitin, hen lysozyme, bovine aprotinin, horse cytochrome c, melittin, glucagon, green fluorescent protein.
constexpr const char* kRealProteins[] = {
    "MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG",
    "KVFGRCELAAAMKRHGLDNYRGYSLGNWVCAAKFESNFNTQATNRNTDGSTDYGILQINSRWWCNDGRTPGSRNLCNIPCSALLSSDITASVNCAKKIVSDGNGM"
    "NAWVAWRNRCKGTDVQAWIRGCRL",
    "RPDFCLEPPYTGPCKARIIRYFYNAKAGLCQTFVYGGCRAKRNNFKSAEDCMRTCGGA",
    "GDVEKGKKIFVQKCAQCHTVEKGGKHKTGPNLHGLFGRKTGQAPGFTYTDANKNKGITWKEETLMEYLENPKKYIPGTKMIFAGIKKKTEREDLIAYLKKATNE",
    "GIGAVLKVLTTGLPALISWIKRKRQQ",
    "HSQGTFTSDYSKYLDSRRAQDFVQWLMNT",
    "MSKGEELFTGVVPILVELDGDVNGHKFSVSGEGEGDATYGKLTLKFICTTGKLPVPWPTLVTTFSYGVQCFSRYPDHMKQHDFFKSAMPEGYVQERTIFFKDDGNY"
    "KTRAEVKFEGDTLVNRIELKGIDFKEDGNILGHKLEYNYNSHNVYIMADKQKNGIKVNFKIRHNIEDGSVQLADHYQQNTPIGDGPVLLPDNHYLSTQSALSKDPN"
    "EKRDHMVLLEFVTAAGITHGMDELYK",
};

TEST(IsoelectricPointOutside, AgreesWithIepOnRealProteins) {
    const std::string iep = findOnPath("iep");
    if (iep.empty()) GTEST_SKIP() << "iep is not installed";
    const MassTable table = defaultMassTable();
    test::ScratchFolder folder;
    for (const char* sequence : kRealProteins) {
        SCOPED_TRACE(sequence);
        auto record = makeRecord(table, sequence);
        const int length = record->length;
        const IonisableGroups groups = CollectIonisableGroups(table, *record, 1, length, 1, true);
        const double nPK = groups.groups[0].pK, cPK = groups.groups[1].pK;
        const int cystines = ResidueCounts(*record, 1, length)[11] / 2;
        for (bool titrate : {true, false}) {
            if (!titrate && ResidueCounts(*record, 1, length)[11] % 2 != 0) continue;   // bridges pair them all
            SCOPED_TRACE(titrate ? "thiols titrated" : "cystines");
            const OutsideResult outside = runOutsidePI(iep, folder, sequence, nPK, cPK, titrate, cystines);
            ASSERT_GT(outside.pI, 0) << "iep gave no result";
            // Ours solves to 0.00005 charge units with ln 10 written as 2.3026; the outside program prints four
            // decimals.
            EXPECT_NEAR(IsoelectricPoint(table, *record, 1, length, 1, titrate, true, 0, 0, kSummaryPITolerance),
                        outside.pI, 0.001);
            ASSERT_GE(outside.charges.size(), 20u);
            for (const auto& [pH, charge] : outside.charges)
                EXPECT_NEAR(ChargeAtPH(table, *record, 1, length, pH, 1, 0, titrate).charge, charge, 0.011) << pH;
        }
    }
}

TEST(ExtinctionOutside, AgreesWithPepstatsOnRealProteins) {
    const std::string pepstats = findOnPath("pepstats");
    if (pepstats.empty()) GTEST_SKIP() << "pepstats is not installed";
    const MassTable table = defaultMassTable();
    test::ScratchFolder folder;
    std::string fasta;
    // Next to the real proteins: an odd count of cysteines, and a peptide with nothing that absorbs.
    const std::vector<std::string> extra = {"CCCCCWYA", "WWWYYCCCCAK", "GGSAG"};
    std::vector<std::string> sequences(std::begin(kRealProteins), std::end(kRealProteins));
    sequences.insert(sequences.end(), extra.begin(), extra.end());
    for (size_t i = 0; i < sequences.size(); ++i) fasta += ">p" + std::to_string(i) + "\n" + sequences[i] + "\n";
    const std::string input = folder.write("proteins.fa", fasta);
    const std::string output = folder.file("proteins.out");
    const std::string command = pepstats + " -sequence " + input + " -outfile " + output + " -auto > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);

    // The outside program weighs W 5500, Y 1490 and a cystine 125 (another column of the published values), so
    // what is compared is what both count: tryptophans and tyrosines, and cysteines paired into cystines.
    struct Outside { long reduced = -1, bridged = -1, w = -1, y = -1; };
    std::vector<Outside> outside;
    std::istringstream text(test::readFile(output));
    const std::regex header(R"(^PEPSTATS of )");
    const std::regex a280(R"(A280 Molar Extinction Coefficients\s*=\s*(\d+) \(reduced\)\s+(\d+) \(cystine bridges\))");
    const std::regex count(R"(^([WY]) = \w+\s+(\d+)\s)");
    for (std::string line; std::getline(text, line);) {
        std::smatch m;
        if (std::regex_search(line, header)) outside.emplace_back();
        else if (outside.empty()) continue;
        else if (std::regex_search(line, m, a280)) outside.back().reduced = std::stol(m[1]), outside.back().bridged = std::stol(m[2]);
        else if (std::regex_search(line, m, count)) (m[1] == "W" ? outside.back().w : outside.back().y) = std::stol(m[2]);
    }
    ASSERT_EQ(outside.size(), sequences.size());
    for (size_t i = 0; i < sequences.size(); ++i) {
        SCOPED_TRACE(sequences[i]);
        const Outside& o = outside[i];
        ASSERT_GE(o.w, 0);
        ASSERT_GE(o.y, 0);
        ASSERT_EQ(o.reduced, 5500 * o.w + 1490 * o.y);   // the output was read right
        ASSERT_EQ((o.bridged - o.reduced) % 125, 0);
        const long cystines = (o.bridged - o.reduced) / 125;
        auto record = makeRecord(table, sequences[i]);
        EXPECT_EQ(ExtinctionCoefficient(*record, 1, record->length, false), 5690 * o.w + 1280 * o.y);
        EXPECT_EQ(ExtinctionCoefficient(*record, 1, record->length, true), 5690 * o.w + 1280 * o.y + 120 * cystines);
    }
}

TEST(ChargeTenths, AgreeWithTheChargeAtEachPH) {
    // Ordinary groups, a group of pK 0 and 14 at the ends, and ones that diverge over part of the scale.
    IonisableGroups groups;
    for (const IonisableGroup& g : {IonisableGroup{9.8, +1, 1}, IonisableGroup{2.1, -1, 1}, IonisableGroup{3.9, -1, 7},
                                    IonisableGroup{6.0, +1, 3}, IonisableGroup{0.0, -1, 1}, IonisableGroup{14.0, +1, 2},
                                    IonisableGroup{45.0, +1, 1}, IonisableGroup{-30.0, -1, 1}, IonisableGroup{300.0, +1, 1}})
        groups.add(g.pK, g.sign, g.count);
    std::array<double, 141> tenths{};
    ChargeOfTenths(groups, tenths);
    for (int k = 0; k <= 140; ++k) EXPECT_NEAR(tenths[k], ChargeOf(groups, k / 10.0).charge, 1e-12) << k;
}

}  // namespace
}  // namespace korva
