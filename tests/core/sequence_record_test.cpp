/*
 * Tests SequenceRecord: the masses of whole records and of ranges, an element composition that
 * must match those masses, chain splitting and chain labels, display numbering, residue text, and
 * how modification slots, cross-links, marks and cleavage positions follow edits, plus the summary
 * lines and the record's origin. The fixture holds a default mass table and builds records with
 * InitRecord, SetResidues and AssignChains(false). Its helpers weigh formulas and residues, and
 * add slots through SetGroupFormula and AddModification. Many tests reach the same number by two
 * routes, such as PeptideMass against a weighed ElementComposition, or tallied and plain masses
 * against record masses. The random cases use fixed seeds so that failures repeat.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/sequence_mass.h"
#include "core/sequence_record.h"
#include "platform/message_sink.h"
#include "tests/test_support.h"

namespace korva {
namespace {

class SequenceRecordTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so a test may change this table freely.
    MassTable table = defaultMassTable();

    SequenceRecord record(std::string_view residues) const {
        SequenceRecord r;
        InitRecord(r, table.terminals);
        SetResidues(r, residues);
        AssignChains(r, false);
        return r;
    }
    // FormulaMasses returns one mass per MassType, indexed by type.
    double formula(std::string_view text, MassType type) const { return FormulaMasses(table.elements, text)[type]; }
    double residue(char code, MassType type) const { return ResidueMass(table, type, code); }
    // AddModification returns a positive value on success. A failed ASSERT returns only from this
    // helper, not from the calling test.
    void modify(SequenceRecord& r, int position, std::string_view name, std::string_view formulaText) const {
        GroupSlot slot;
        SetGroupFormula(slot, table.elements, name, formulaText);
        slot.position = position;
        ASSERT_GT(AddModification(r, slot), 0);
    }
    // The mass a composition weighs, for average and monoisotopic masses.
    MassTriple weigh(const ElementCounts& counts) const { return CountsMasses(table.elements, counts); }
};

TEST_F(SequenceRecordTest, ProteinMassIsResiduesPlusTermini) {
    const SequenceRecord ag = record("AG");
    for (MassType type : {kIntegerMass, kAverageMass, kMonoMass})
        EXPECT_DOUBLE_EQ(ProteinMass(table, ag, type),
                         residue('A', type) + residue('G', type) + formula("H1", type) + formula("O1H1", type))
            << type;
    // Nominal residue masses 71 (Ala) + 57 (Gly), plus 1 + 17 for the termini, give 146.
    EXPECT_EQ(ProteinMass(table, ag, kIntegerMass), 146);
    EXPECT_NEAR(ProteinMass(table, ag, kMonoMass), 146.069142, 0.000001);
    // Ranges outside the record weigh nothing.
    EXPECT_EQ(PeptideMass(table, ag, 1, 3, kMonoMass), 0);
    EXPECT_EQ(PeptideMass(table, ag, 0, 2, kMonoMass), 0);
    EXPECT_EQ(PeptideMass(table, ag, 2, 1, kMonoMass), 0);
    EXPECT_EQ(ProteinMass(table, record(""), kMonoMass), 0);
}

TEST_F(SequenceRecordTest, ChainSeparatorAddsOneWaterToMassAndComposition) {
    const SequenceRecord one = record("AGKL");
    // The separator starts a second chain, and its extra pair of termini adds exactly H2O to the
    // mass and to the composition.
    const SequenceRecord two = record("AG-KL");
    EXPECT_EQ(two.chainCount, 2);
    EXPECT_NEAR(ProteinMass(table, two, kMonoMass) - ProteinMass(table, one, kMonoMass), formula("H2O1", kMonoMass),
                1e-9);
    const ElementTable& e = table.elements;
    const ElementCounts a = ElementComposition(table, one, 1, one.length);
    const ElementCounts b = ElementComposition(table, two, 1, two.length);
    EXPECT_EQ(b[e.slotOf("H")] - a[e.slotOf("H")], 2);
    EXPECT_EQ(b[e.slotOf("O")] - a[e.slotOf("O")], 1);
    EXPECT_EQ(b[e.slotOf("C")], a[e.slotOf("C")]);
}

TEST_F(SequenceRecordTest, OwnTerminiOnlyAtTheEndsOfTheSequence) {
    SequenceRecord r = record("ACDKL");
    const SequenceRecord free = r;
    SetTerminalGroup(r.nTerminus, table.terminals.nTerminal[4]);   // N-acetylation
    SetTerminalGroup(r.cTerminus, table.terminals.cTerminal[1]);   // Amidation
    // Each shift is the group minus the free group it replaces: acetyl swaps H1 for C2H3O1, and
    // amide swaps O1H1 for H2N1.
    const double acetyl = formula("C2H3O1", kMonoMass) - formula("H1", kMonoMass);
    const double amide = formula("H2N1", kMonoMass) - formula("O1H1", kMonoMass);
    struct Case { int first, last; double shift; };
    // Only a range that starts at 1 takes the record's N-terminus, and only one that ends at the
    // length takes its C-terminus. The inner range 2..3 weighs as if the termini were free.
    for (const Case& c : {Case{2, 3, 0}, Case{1, 3, acetyl}, Case{3, 5, amide}, Case{1, 5, acetyl + amide}}) {
        EXPECT_NEAR(PeptideMass(table, r, c.first, c.last, kMonoMass) - PeptideMass(table, free, c.first, c.last, kMonoMass),
                    c.shift, 1e-9)
            << c.first << ".." << c.last;
    }
}

TEST_F(SequenceRecordTest, ModificationCountsInEveryRangeThatHoldsIt) {
    SequenceRecord r = record("ACDKLM");
    const SequenceRecord plain = r;
    // Position 3 is D, so every range from first ≤ 3 to last ≥ 3 should carry the phospho mass.
    modify(r, 3, "Phospho", "P1O3H1");
    const double phospho = formula("P1O3H1", kAverageMass);
    for (int first = 1; first <= r.length; ++first) {
        for (int last = first; last <= r.length; ++last) {
            const double shift = first <= 3 && 3 <= last ? phospho : 0.0;
            EXPECT_NEAR(PeptideMass(table, r, first, last, kAverageMass) - PeptideMass(table, plain, first, last, kAverageMass),
                        shift, 1e-9);
        }
    }
    // Integer masses add the modification's mass rounded: a slot holding 79.6 adds 80, not 79.6.
    r.modifications[0].mass[kIntegerMass] = 79.6;
    EXPECT_EQ(PeptideMass(table, r, 3, 3, kIntegerMass) - PeptideMass(table, plain, 3, 3, kIntegerMass), 80);
}

// A modification given by its masses alone weighs in the mass but has no atoms for the composition.
TEST_F(SequenceRecordTest, CompositionHoldsOnlyModificationsWithAFormula) {
    SequenceRecord r = record("ACDKLM");
    // With no modifications, every range counts as fully held.
    EXPECT_TRUE(CompositionHoldsModifications(table, r, 1, r.length));
    modify(r, 2, "Methyl", "C1H2");
    GroupSlot massOnly;
    massOnly.name = "Heavy";
    massOnly.formula = "mass only";
    // The mass array is filled directly, with no formula to parse, as a mass-only entry would have
    // it.
    massOnly.mass = {0, 100, 100.5, 100.25};
    massOnly.position = 5;
    ASSERT_GT(AddModification(r, massOnly), 0);
    struct Case { int first, last; bool holds; };
    // False exactly for the ranges holding position 5. Ranges 1..4 hold the methyl, whose atoms
    // are known, so they stay true.
    for (const Case& c : {Case{1, 6, false}, Case{5, 5, false}, Case{1, 4, true}, Case{6, 6, true}})
        EXPECT_EQ(CompositionHoldsModifications(table, r, c.first, c.last), c.holds) << c.first << ".." << c.last;
}

TEST_F(SequenceRecordTest, WholeSingleChainCompositionKeepsItsFormula) {
    SequenceRecord r = record("ACDK");
    SetTerminalGroup(r.nTerminus, table.terminals.nTerminal[4]);
    SetTerminalGroup(r.cTerminus, table.terminals.cTerminal[1]);
    // Only the whole single chain is checked here. Adding methyl raises the formula by exactly
    // C1H2.
    EXPECT_EQ(FormulaFromCounts(table.elements, ElementComposition(table, r, 1, r.length)), "C18H31N6O7S1");
    modify(r, 2, "Methyl", "C1H2");
    EXPECT_EQ(FormulaFromCounts(table.elements, ElementComposition(table, r, 1, r.length)), "C19H33N6O7S1");
}

// Each case is one way a composition used to disagree with the mass of the same range: the record's
// termini added for an inner range, group-0 termini added per chain whatever the range, a separator counted
// twice beside an unknown residue, and a second slot at a modified position.
TEST_F(SequenceRecordTest, CompositionWeighsWhatThePeptideMassGives) {
    // ownTermini sets N-group 3 and C-group 1; twoSlots puts two modifications on position 3.
    struct Case { const char* residues; int first, last; bool ownTermini; bool twoSlots; };
    const Case cases[] = {
        {"ACDEFGH", 2, 5, true, false},  {"AGK-LMN-PQ", 5, 7, false, false}, {"AGK-LMN-PQ", 1, 10, true, false},
        {"AJX-BKO", 1, 7, false, false}, {"AJX-BKO", 3, 5, false, false},    {"ACDKLM", 1, 6, false, true},
        {"ACDKLM", 3, 4, true, true},    {"-AG", 1, 3, false, false},        {"KLM-", 2, 4, true, false},
    };
    for (const Case& c : cases) {
        SequenceRecord r = record(c.residues);
        if (c.ownTermini) {
            SetTerminalGroup(r.nTerminus, table.terminals.nTerminal[3]);
            SetTerminalGroup(r.cTerminus, table.terminals.cTerminal[1]);
        }
        if (c.twoSlots) {
            modify(r, 3, "Phospho", "P1O3H1");
            // AddModification accepts a second slot at a position that is already modified, and
            // both slots must then count.
            modify(r, 3, "Acetyl", "C2H2O1");
        }
        const MassTriple weight = weigh(ElementComposition(table, r, c.first, c.last));
        // Only average and mono masses are compared, since weighing atoms gives no integer mass.
        for (MassType type : {kAverageMass, kMonoMass})
            EXPECT_NEAR(weight[type], PeptideMass(table, r, c.first, c.last, type), 1e-6)
                << c.residues << " " << c.first << ".." << c.last << " type " << type;
    }
}

// The tallied masses of long ranges must stay the masses PeptideMass gives residue by residue.
TEST_F(SequenceRecordTest, CompositionWeighsThePeptideMassOverRandomRecords) {
    // The fixed seed gives the same records on every run, so a failure can be reproduced.
    std::mt19937 random(20240611);
    // Standard residues, the unknown X, codes whose entries are empty (B, U) and codes no entry carries (J, O, a).
    const std::string alphabet = "ACDEFGHIKLMNPQRSTVWYACDEFGHIKLMNPQRSTVWYXBUJOa-";
    const char* modFormulas[] = {"P1O3H1", "C2H2O1", "-H1N1+O1", "O1", "C1H2", "H21C15N5O13P2"};
    for (int trial = 0; trial < 300; ++trial) {
        // Lengths run from 1 to 80. The 'A' fill is overwritten by the loop below.
        std::string residues(std::uniform_int_distribution<int>(1, 80)(random), 'A');
        for (char& c : residues) c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
        SequenceRecord r = record(residues);
        SetTerminalGroup(r.nTerminus, table.terminals.nTerminal[std::uniform_int_distribution<int>(0, 4)(random)]);
        SetTerminalGroup(r.cTerminus, table.terminals.cTerminal[std::uniform_int_distribution<int>(0, 1)(random)]);
        // Zero to six slots are added, and positions may repeat.
        const int slots = std::uniform_int_distribution<int>(0, 6)(random);
        for (int k = 0; k < slots; ++k)
            modify(r, std::uniform_int_distribution<int>(1, r.length)(random), "Mod",
                   modFormulas[std::uniform_int_distribution<int>(0, 5)(random)]);
        for (int range = 0; range < 20; ++range) {
            int first = std::uniform_int_distribution<int>(1, r.length)(random);
            int last = std::uniform_int_distribution<int>(first, r.length)(random);
            // The first range of each trial is the whole record, so the full-record path is always
            // covered.
            if (range == 0) first = 1, last = r.length;
            const MassTriple weight = weigh(ElementComposition(table, r, first, last));
            // PeptideMasses weighs the range from its residue tally and must give the same three
            // masses as PeptideMass.
            const MassTriple tallied = PeptideMasses(table, r, first, last, TallyResidues(r, first, last));
            for (MassType type : {kAverageMass, kMonoMass})
                ASSERT_NEAR(weight[type], PeptideMass(table, r, first, last, type), 1e-6)
                    << residues << " " << first << ".." << last << " type " << type;
            for (MassType type : {kIntegerMass, kAverageMass, kMonoMass})
                ASSERT_NEAR(tallied[type], PeptideMass(table, r, first, last, type), 1e-6)
                    << residues << " " << first << ".." << last << " type " << type;
        }
    }
}

// `korva mass` weighs a plain single chain from its tally rather than through a record: bit for bit the same
// masses and atoms, for any residues and terminal groups.
TEST_F(SequenceRecordTest, PlainWeighingIsTheRecordsToTheBit) {
    // A fixed seed, as above. The alphabet has no separator, so every record is a single chain.
    std::mt19937 random(20261213);
    const std::string alphabet = "ACDEFGHIKLMNPQRSTVWYACDEFGHIKLMNPQRSTVWYXBUJOaz*1";
    // One heap record is reused; InitRecord resets it at the start of each trial.
    auto r = std::make_unique<SequenceRecord>();
    for (int trial = 0; trial < 2000; ++trial) {
        // Every tenth trial draws up to 9000 residues, and the others up to 400.
        std::string residues(std::uniform_int_distribution<int>(1, trial % 10 == 0 ? 9000 : 400)(random), 'A');
        for (char& c : residues) c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
        InitRecord(*r, table.terminals);
        SetResidues(*r, residues);
        AssignChains(*r, false);
        SetTerminalGroup(r->nTerminus, table.terminals.nTerminal[std::uniform_int_distribution<int>(0, 4)(random)]);
        SetTerminalGroup(r->cTerminus, table.terminals.cTerminal[std::uniform_int_distribution<int>(0, 1)(random)]);
        // Tallying the raw string and tallying the record's full range must agree in code count,
        // total and per-residue counts.
        const ResidueTally tally = TallyResidues(residues);
        const ResidueTally recordTally = TallyResidues(*r, 1, r->length);
        ASSERT_EQ(tally.codeCount, recordTally.codeCount);
        ASSERT_EQ(tally.count, recordTally.count);
        ASSERT_EQ(ResidueCounts(tally), ResidueCounts(residues));
        const MassTriple plain = PlainMasses(table, tally, r->nTerminus, r->cTerminus);
        const MassTriple tallied = PeptideMasses(table, *r, 1, r->length, recordTally);
        for (MassType type : {kIntegerMass, kAverageMass, kMonoMass})
            ASSERT_EQ(plain[type], tallied[type]) << residues << " type " << type;
        // The termini's atoms are gathered once and handed to the plain paths, which never see the
        // record.
        ElementCounts termini = ParseFormula(table.elements, r->nTerminus.formula);
        termini += ParseFormula(table.elements, r->cTerminus.formula);
        const ElementCounts atoms = ElementComposition(table, *r, 1, r->length, recordTally);
        // CompositionPlan is set up once from the termini, then compose applies it to a tally.
        const ElementCounts planned = CompositionPlan(table, termini).compose(tally);
        for (int slot = 1; slot <= kElementSlots; ++slot) {
            // All three plain routes must give the record's atom count in every element slot.
            ASSERT_EQ(PlainComposition(table, tally, termini)[slot], atoms[slot]) << residues;
            ASSERT_EQ(PlainComposition(table, tally, r->nTerminus, r->cTerminus)[slot], atoms[slot]) << residues;
            ASSERT_EQ(planned[slot], atoms[slot]) << residues;
        }
    }
}

TEST_F(SequenceRecordTest, ResidueCountsAndPercent) {
    // Fixed slots: 1 D, 2 N, 19 W, 20 R, and slot 0 collects codes with no standard residue. The
    // separator and the blank are not counted.
    const ResidueCountArray counts = ResidueCounts("DDNRXJ-W b");
    EXPECT_EQ(counts[1], 2);    // D
    EXPECT_EQ(counts[2], 1);    // N
    EXPECT_EQ(counts[19], 1);   // W
    EXPECT_EQ(counts[20], 1);   // R
    EXPECT_EQ(counts[0], 3);    // X, J, b; neither "-" nor the blank
    const SequenceRecord r = record("DDNRXJ-Wb");
    // Range 3..4 holds N and R, so the D count is 0.
    EXPECT_EQ(ResidueCounts(r, 3, 4)[2], 1);
    EXPECT_EQ(ResidueCounts(r, 3, 4)[1], 0);

    ElementCounts counts2{};
    counts2[1] = 3;
    counts2[2] = 1;
    counts2[3] = -1;
    // The total is 3 + 1 - 1 = 3, which gives the first slot 3/3 = 100 % and the second 1/3.
    const auto percent = CompositionPercent(counts2);
    EXPECT_DOUBLE_EQ(percent[1], 100.0);   // total 3: a negative count lowers the total, gets no share
    EXPECT_DOUBLE_EQ(percent[2], 100.0 / 3);
    EXPECT_EQ(percent[3], 0);
}

TEST_F(SequenceRecordTest, NumberingSkipsZero) {
    SequenceRecord r = record("ACDEFGHIKL");
    struct Case { int offset, position, number; };
    // The number is position + offset, minus one more when the sum is 0 or below, so that 0 is
    // skipped: -5 with 5 gives 0 and so -1, with 1 gives -4 and so -5, and with 6 gives 1. At the
    // int limits, INT_MAX stays INT_MAX, and INT_MIN + 5 with 10 gives INT_MIN + 15 - 1.
    for (const Case& c : {Case{0, 5, 5}, Case{-5, 5, -1}, Case{-5, 6, 1}, Case{-5, 1, -5}, Case{3, 1, 4}, Case{-1, 1, -1},
                          Case{-1, 2, 1}, Case{INT_MAX, 10, INT_MAX}, Case{INT_MIN, 1, INT_MIN},
                          Case{INT_MIN + 5, 10, INT_MIN + 14}}) {
        r.numberingOffset = c.offset;
        EXPECT_EQ(DisplayNumber(r, c.position), c.number) << c.offset << " " << c.position;
    }
    r.numberingOffset = -5;
    EXPECT_EQ(ResidueLabel(r, 5), "-1");
    // The width pads the label on the left, and any width above 10 is cut to 10.
    EXPECT_EQ(ResidueLabel(r, 10, 4), "   5");
    EXPECT_EQ(ResidueLabel(r, 10, 40), std::string(9, ' ') + "5");   // at most 10 characters
}

TEST_F(SequenceRecordTest, ChainLabelsRestartInEveryChain) {
    // The second separator is removed, and all later positions follow.
    SequenceRecord r = record("AG-KLM--PQ");   // the double separator collapses: AG-KLM-PQ
    ASSERT_EQ(std::string(r.sequence()), "AG-KLM-PQ");
    EXPECT_EQ(r.chainCount, 3);
    // chainStart[k] holds the 0-based index of the first residue of chain k, and the entry after
    // the last chain holds length + 1.
    EXPECT_EQ(r.chainStart[1], 0);
    EXPECT_EQ(r.chainStart[2], 3);
    EXPECT_EQ(r.chainStart[3], 7);
    EXPECT_EQ(r.chainStart[4], 10);
    struct Case { int position; const char* label; };
    // A label is the position within its chain followed by the chain's letter: K at 4 opens chain
    // b as "1b", and M at 6 is "3b".
    for (const Case& c : {Case{1, "1a"}, Case{2, "2a"}, Case{4, "1b"}, Case{6, "3b"}, Case{8, "1c"}, Case{9, "2c"}})
        EXPECT_EQ(ResidueLabel(r, c.position), c.label) << c.position;
    // The width applies to the number only, and the letter follows it.
    EXPECT_EQ(ResidueLabel(r, 9, 3), "  2c");
    r.chainLetters = "ABCDEFGH";
    r.numberingOffset = -1;
    // The offset applies to the position within the chain: K is 1 - 1 = 0, which skips to -1.
    EXPECT_EQ(ResidueLabel(r, 4), "-1B");
    EXPECT_EQ(ResidueLabel(r, 5), "1B");
}

TEST_F(SequenceRecordTest, AtMostSevenChains) {
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    SequenceRecord r;
    InitRecord(r, table.terminals);
    SetResidues(r, "A-C-D-E-F-G-H-I--K");
    // Eight separators remain after the double one collapses. Six of them make the seven chains,
    // and the return value and the two messages count the two surplus ones.
    EXPECT_EQ(AssignChains(r), 2);
    ASSERT_EQ(sink.entries.size(), 2u);   // once for each separator after the sixth
    EXPECT_EQ(sink.entries[0].text, "Maximum number of chains exceeded");
    EXPECT_EQ(r.chainCount, 7);
    EXPECT_EQ(r.length, 17);
    EXPECT_EQ(r.chainOf(13), 7);   // H
    // H sits at 13 and K at 17: both fall in the seventh chain, after the two surplus separators.
    EXPECT_EQ(r.chainOf(17), 7);   // K, after two surplus separators
    EXPECT_EQ(r.chainStart[8], 18);
    // The surplus separators stay in the sequence and keep adding their water.
    EXPECT_NEAR(ProteinMass(table, r, kMonoMass) - ProteinMass(table, record("ACDEFGHIK"), kMonoMass),
                8 * formula("H2O1", kMonoMass), 1e-6);
}

TEST_F(SequenceRecordTest, CollapsingSeparatorsKeepsSlotsOnTheirResidues) {
    SequenceRecord r;
    InitRecord(r, table.terminals);
    SetResidues(r, "AC---DE");
    GroupSlot slot;
    SetGroupFormula(slot, table.elements, "Ox", "O1");
    slot.position = 7;   // E
    // The slot and the link are set before AssignChains, so the collapse of the separators must
    // move them as well.
    AddModification(r, slot);
    r.linkFirst[0] = 2;
    r.linkSecond[0] = 6;   // C - D
    AssignChains(r, false);
    EXPECT_EQ(std::string(r.sequence()), "AC-DE");
    // Removing two separators moves E from 7 to 5, D from 6 to 4, and the modified bit to index 4.
    // C at 2 is before the removed separators and stays.
    EXPECT_EQ(r.modifications[0].position, 5);
    EXPECT_TRUE(r.attributes[4] & kModifiedBit);
    EXPECT_EQ(r.linkSecond[0], 4);
    // The shortened sequence is terminated right after its five residues.
    EXPECT_EQ(r.residues[5], '\0');
}

TEST_F(SequenceRecordTest, ResidueTextAndAbbreviation) {
    std::string thirty;
    for (int i = 0; i < 3; ++i) thirty += "ACDEFGHIKL";
    const SequenceRecord r = record(thirty);
    // Past the limit, only the first five and the last five residues are shown, around the given
    // marker.
    EXPECT_EQ(AbbreviatedText(table, r, 1, 30, "...", 10, kOneLetterText), "ACDEF...GHIKL");
    EXPECT_EQ(AbbreviatedText(table, r, 1, 10, "...", 10, kOneLetterText), "ACDEFGHIKL");
    EXPECT_EQ(AbbreviatedText(table, r, 1, 30, "~", 30, kThreeLetterText), "Ala-Cys-Asp-Glu-Phe-~Gly-His-Ile-Lys-Leu-");
    // Range ends outside the record are clamped: -3..3 gives 1..3, and 29..99 gives 29..30.
    EXPECT_EQ(ResidueText(table, r, -3, 3, kOneLetterText), "ACD");
    EXPECT_EQ(ResidueText(table, r, 29, 99, kThreeLetterText), "Lys-Leu-");

    std::string hundred(300, 'G');
    const SequenceRecord big = record(hundred);
    // Three-letter text stops after 59 residues of four characters each, and one-letter text after
    // 255.
    EXPECT_EQ(ResidueText(table, big, 1, 100, kThreeLetterText).size(), 59u * 4);
    EXPECT_EQ(ResidueText(table, big, 1, 300, kOneLetterText).size(), 255u);

    const SequenceRecord odd = record("CJ-");
    // J has no three-letter code and shows as "Xxx". The separator shows as four dashes.
    EXPECT_EQ(ResidueText(table, odd, 1, 3, kThreeLetterText), "Cys-Xxx-----");
    EXPECT_EQ(ResidueCodeLabel(table, odd, 1), "Cys1");
    EXPECT_EQ(ResidueCodeLabel(table, odd, 2), "Xxx2");
}

TEST_F(SequenceRecordTest, CompactModificationsSortsUsedSlotsToTheFront) {
    SequenceRecord r = record(std::string(40, 'A'));
    r.modifications[0].position = 30;
    r.modifications[0].name = "thirty";
    r.modifications[2].position = 12;
    r.modifications[4].position = 5;
    r.modifications[4].name = "five";
    // Used slots are sorted by position and moved to the front, and the rest are cleared. A slot
    // with no name, like the one at 12, still counts as used.
    CompactModifications(r);
    EXPECT_EQ(r.modifications[0].position, 5);
    EXPECT_EQ(r.modifications[0].name, "five");
    EXPECT_EQ(r.modifications[1].position, 12);
    EXPECT_EQ(r.modifications[2].position, 30);
    EXPECT_EQ(r.modifications[2].name, "thirty");
    for (int k = 3; k < kMaxModifications; ++k) EXPECT_EQ(r.modifications[k].position, 0) << k;
    EXPECT_TRUE(r.contentFlags & kHasModifications);

    SequenceRecord none = record("AAA");
    none.contentFlags = kHasModifications | kHasCrossLinks;
    // With no used slot, only kHasModifications is cleared, and the cross-link flag stays.
    CompactModifications(none);
    EXPECT_EQ(none.contentFlags, kHasCrossLinks);
}

TEST_F(SequenceRecordTest, DeletingAResidueMovesEveryLaterPosition) {
    SequenceRecord r = record("ACDEFGHIK");
    modify(r, 3, "A", "O1");
    modify(r, 7, "B", "O1");
    r.linkFirst[0] = 2;
    r.linkSecond[0] = 8;
    r.linkFirst[1] = 3;
    r.linkSecond[1] = 9;
    r.contentFlags |= kHasCrossLinks;
    r.markCount = 2;
    r.marks[0] = 3;
    r.marks[1] = 9;
    r.cleavageList[0] = 2;
    r.cleavageList[1] = 3;
    r.cleavageList[2] = 5;
    r.cleavageList[3] = 9;
    int links = 2;

    // Removes the slot at 3 and the link 3-9, which also touches 3, and counts the link down. The
    // later slot and the remaining link each move up into the first place.
    RemoveModificationAt(r, 3, links);
    EXPECT_EQ(links, 1);
    EXPECT_EQ(r.modifications[0].position, 7);
    EXPECT_EQ(r.modifications[1].position, 0);
    EXPECT_FALSE(r.attributes[2] & kModifiedBit);
    EXPECT_EQ(r.linkFirst[0], 2);   // the link 3-9 went, 2-8 stays first
    EXPECT_EQ(r.linkFirst[1], 0);
    // Every position after 3 moves down by one: the slot 7→6, the link end 8→7, and the mark 9→8.
    // The mark on the deleted residue is removed.
    DeleteResidue(r, 3);

    EXPECT_EQ(std::string(r.sequence()), "ACEFGHIK");
    EXPECT_EQ(r.residues[8], '\0');
    EXPECT_EQ(r.modifications[0].position, 6);
    EXPECT_TRUE(r.attributes[5] & kModifiedBit);
    EXPECT_EQ(r.linkSecond[0], 7);
    EXPECT_EQ(r.markCount, 1);
    EXPECT_EQ(r.marks[0], 8);
    // Cuts lie after their residues: the one after the deleted residue now falls on the cut after 2 and goes,
    // the others follow their residues, and the list stays closed.
    EXPECT_EQ(r.cleavageList[0], 2);
    // Cuts after 2, 3, 5 and 9 become 2, 2, 4 and 8. The duplicate 2 is dropped, and a 0 closes
    // the list.
    EXPECT_EQ(r.cleavageList[1], 4);
    EXPECT_EQ(r.cleavageList[2], 8);
    EXPECT_EQ(r.cleavageList[3], 0);
    EXPECT_EQ(r.changed, 1);
    DeleteResidue(r, r.length);   // the cut after the last residue stays at the (new) end
    EXPECT_EQ(r.cleavageList[2], 7);
    EXPECT_EQ(r.cleavageList[3], 0);

    // Removing the last slot clears kHasModifications.
    RemoveModificationAt(r, 6, links);
    EXPECT_EQ(r.contentFlags & kHasModifications, 0);
    const SequenceRecord before = r;
    // Nothing is at position 4, so the link count and the flags must not change.
    RemoveModificationAt(r, 4, links);   // neither a slot nor a link
    EXPECT_EQ(links, 1);
    EXPECT_EQ(r.contentFlags, before.contentFlags);
}

// The invariants of the header hold after each operation: modified bits and content flags follow the slots and
// links, and no stored position lies beyond the residues.
void expectInvariants(const SequenceRecord& r) {
    for (int p = 1; p <= r.length; ++p)
        EXPECT_EQ((r.attributes[p - 1] & kModifiedBit) != 0, FindModification(r, p) != nullptr) << "position " << p;
    // Comparing the flag with the first slot alone relies on used slots being kept at the front.
    EXPECT_EQ((r.contentFlags & kHasModifications) != 0, r.modifications[0].position != 0);
    EXPECT_EQ((r.contentFlags & kHasCrossLinks) != 0, CrossLinkCount(r) > 0);
    for (const GroupSlot& slot : r.modifications) EXPECT_LE(slot.position, r.length);
    for (int k = 0; k < kMaxCrossLinks; ++k) {
        EXPECT_LE(r.linkFirst[k], r.length);
        EXPECT_LE(r.linkSecond[k], r.length);
    }
    for (int k = 0; k < r.markCount; ++k) EXPECT_LE(r.marks[k], r.length);
}

TEST_F(SequenceRecordTest, ModificationAndLinkOperationsKeepTheInvariants) {
    SequenceRecord r = record("CKCSTC");
    // Bit 0x01 is separate from kModifiedBit, and clearing the modifications must keep it.
    r.attributes[1] |= 0x01;   // a highlight, which clearing modifications must leave alone
    modify(r, 2, "Acetyl", "C2H2O1");
    modify(r, 4, "Phospho", "H1O3P1");
    // AddCrossLink returns the number of links after adding, or 0 when it refuses.
    EXPECT_EQ(AddCrossLink(r, 1, 3), 1);
    EXPECT_EQ(AddCrossLink(r, 3, 6), 2);
    // Outside the residues: refused, the record unchanged.
    EXPECT_EQ(AddCrossLink(r, 6, 7), 0);
    EXPECT_EQ(AddCrossLink(r, 0, 2), 0);
    EXPECT_EQ(CrossLinkCount(r), 2);
    EXPECT_TRUE(InCrossLink(r, 6));
    EXPECT_FALSE(InCrossLink(r, 2));
    expectInvariants(r);

    // Clears the slots and their modified bits, but keeps the links and any other attribute bits.
    ClearModifications(r);
    EXPECT_EQ(FindModification(r, 2), nullptr);
    EXPECT_EQ(r.attributes[1], 0x01);
    EXPECT_EQ(CrossLinkCount(r), 2);
    expectInvariants(r);

    // The same pair may be linked again until kMaxCrossLinks links exist, and then the next link
    // is refused.
    for (int k = 0; k < kMaxCrossLinks - 2; ++k) EXPECT_GT(AddCrossLink(r, 2, 5), 0);
    EXPECT_EQ(AddCrossLink(r, 2, 5), 0);
}

TEST_F(SequenceRecordTest, DroppingPositionsBeyondTheLengthKeepsTheRestInOrder) {
    // An empty record, so the slots, links and marks below are stored before there are any
    // residues.
    SequenceRecord r = record("");
    // As a reader stores them before the residues are known.
    const int modified[] = {3, 9, 5, 12};
    for (int k = 0; k < 4; ++k) {
        SetGroupFormula(r.modifications[k], table.elements, "m" + std::to_string(modified[k]), "O1");
        r.modifications[k].position = modified[k];
    }
    const std::pair<int, int> links[] = {{1, 2}, {4, 11}, {5, 8}};
    for (int k = 0; k < 3; ++k) {
        r.linkFirst[k] = static_cast<uint16_t>(links[k].first);
        r.linkSecond[k] = static_cast<uint16_t>(links[k].second);
    }
    for (int16_t mark : {10, 2, 8}) r.marks[r.markCount++] = mark;
    // SetResidues keeps the stored positions, even those beyond its eight residues.
    SetResidues(r, "ACDEFGHI");   // 8 residues

    // Returns the number of removed items. What remains is compacted in its original order.
    EXPECT_EQ(DropPositionsBeyondLength(r), 4);   // modifications at 9 and 12, the link to 11, the mark at 10
    EXPECT_EQ(r.modifications[0].name, "m3");
    EXPECT_EQ(r.modifications[1].name, "m5");
    EXPECT_EQ(r.modifications[2].position, 0);
    EXPECT_EQ(CrossLinkCount(r), 2);
    EXPECT_EQ(r.linkFirst[1], 5);
    EXPECT_EQ(r.linkSecond[1], 8);
    ASSERT_EQ(r.markCount, 2);
    EXPECT_EQ(r.marks[0], 2);
    EXPECT_EQ(r.marks[1], 8);
    expectInvariants(r);
    // Nothing is left to drop, so a second call returns 0.
    EXPECT_EQ(DropPositionsBeyondLength(r), 0);
}

TEST_F(SequenceRecordTest, SummaryLines) {
    SequenceRecord r = record("AG-KL");
    SetTerminalGroup(r.nTerminus, table.terminals.nTerminal[4]);
    SequenceOrigin origin;
    SetOrigin(origin, "New sequence", 0);
    const std::vector<std::string> lines = SummaryLines(table, r, origin, "AA_MASS.MSS");
    // Expects one line each for origin, length and active range, masses, mass file, termini, and
    // the cysteine state.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "File origin: New sequence        No.: 0");
    EXPECT_EQ(lines[1], "Total length: 5    Active range: 1-5   [2 chain(s)]");
    EXPECT_EQ(lines[2], "Total mass (Av/Mo):    447.5264 /    447.2693 Da");
    EXPECT_EQ(lines[3], "[Mass file: AA_MASS.MSS]");
    EXPECT_EQ(lines[4], "N-/C-terminus: N-acetylation [43.04 Da] / Free acid [17.01 Da]");
    EXPECT_EQ(lines[5], "[Cys is oxidized (SS) - 102 Da.]");
}

TEST(SequenceOrigin, RecordsTheSizeOfTheNamedFile) {
    test::ScratchFolder folder;
    SequenceOrigin origin;
    SetOrigin(origin, folder.write("x.seq", "12345"), 3);
    // SetOrigin records the named file's size in bytes, here five, together with the record
    // number.
    EXPECT_EQ(origin.fileSize, 5);
    EXPECT_EQ(origin.recordNumber, 3);
    SetOrigin(origin, "Import from clipboard", 0);
    // Text that names no file leaves the size at -1.
    EXPECT_EQ(origin.fileSize, -1);
    // A deep Linux path stays whole: cut, it would name another file.
    const std::string deep = folder.path() + std::string(150, 'd') + "/" + std::string(150, 'e') + ".seq";
    SetOrigin(origin, deep, 0);
    EXPECT_EQ(origin.text, deep);
}

TEST(SequenceRecordInit, StartsEmptyWithFreeTermini) {
    const MassTable table = defaultMassTable();
    SequenceRecord r;
    SetResidues(r, "ACD");
    r.numberingOffset = 4;
    SequenceOrigin origin;
    origin.text = "x";
    // InitRecord clears the residues, numbering, active range and chains, sets the free termini,
    // and also empties the origin text it is given.
    InitRecord(r, table.terminals, &origin);
    EXPECT_EQ(r.length, 0);
    EXPECT_EQ(r.residues[0], '\0');
    EXPECT_EQ(r.numberingOffset, 0);
    EXPECT_EQ(r.activeStart, 1);
    EXPECT_EQ(r.chainCount, 1);
    EXPECT_EQ(r.chainLetters, "abcdefgh");
    EXPECT_EQ(r.nTerminus.name, "Hydrogen");
    EXPECT_EQ(r.cTerminus.formula, "O1H1");
    EXPECT_TRUE(origin.text.empty());
    // An overlong sequence is refused with false, but its first kMaxResidues residues are still
    // stored.
    EXPECT_FALSE(SetResidues(r, std::string(kMaxResidues + 1, 'A')));
    EXPECT_EQ(r.length, kMaxResidues);
}

}  // namespace
}  // namespace korva
