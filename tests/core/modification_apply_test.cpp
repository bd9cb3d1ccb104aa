/*
 * Tests that applying a modification entry to one residue of a sequence record stores a slot, sets
 * the residue's modified bit and shifts the peptide masses, and that terminal group choices are
 * offered and set. The helpers build one shared default mass table, a modification table parsed
 * from CRLF text, and fresh records through InitRecord, SetResidues and AssignChains in that
 * order. Each test reads its own modification table, applies entries with ApplyModification or
 * ApplyModificationByName, and then checks PeptideMass, the slot array, the attribute bits and the
 * content flags.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/modification_apply.h"
#include "core/sequence_mass.h"
#include "core/terminus_choice.h"

namespace korva {
namespace {

// A function-local static, built on the first call and shared by every test after that, so the
// default table is made only once.
const MassTable& masses() {
    static const MassTable table = defaultMassTable();
    return table;
}

// Each entry takes four lines: a name, a formula or two masses, the residue letters and a charge
// line. The order fixes the indices the tests use: 0 Phospho, 1 Acetyl on K, 2 the ">" Acetyl, 3
// the "<" Amidation, 4 the mass-only Heavy, 5 Odd.
ModificationTable modifications() {
    ModificationTable table;
    std::string text = std::string(kModificationFileHeader) + "\r\n" +
                       "Phospho\r\n+H1O3P1\r\nSTY\r\n1 0 1.20\r\n"
                       "Acetyl\r\n+C2H2O1\r\nK\r\n1 1 0\r\n"
                       ">Acetyl\r\n+C2H2O1\r\nACDEFGHIKLMNPQRSTVWY\r\n1 1 0\r\n"
                       "<Amidation\r\n-O1+H1N1\r\nACDEFGHIKLMNPQRSTVWY\r\n1 1 0\r\n"
                       "Heavy\r\n1000.4 1000.6\r\nM\r\n0 2 9.5\r\n"
                       "Odd\r\n+O1\r\nB\r\n1 1 0\r\n";
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // that return void.
    EXPECT_EQ(ReadModificationFileText(table, masses().elements, text), ModificationReadResult::Loaded);
    return table;
}

// The three calls must come in this order: InitRecord resets the record to free termini, and
// AssignChains splits the stored residues at separators.
std::unique_ptr<SequenceRecord> recordOf(std::string_view residues) {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, masses().terminals);
    SetResidues(*record, residues);
    AssignChains(*record, false);
    return record;
}

// The modification weighs in every range that holds its residue and in no other.
TEST(ApplyModification, ChangesTheMassOfExactlyTheRangesThatContainTheResidue) {
    const ModificationTable table = modifications();
    // The "-" splits the record into two chains. Position 3 is S, which Phospho's STY mask
    // accepts, and position 5 is M, which Heavy accepts.
    auto plain = recordOf("GASKMYPE-RKTW");
    // The copy is taken before any modification, so both records give the same baseline masses.
    auto modified = std::make_unique<SequenceRecord>(*plain);
    // The lower-case name still matches the "Phospho" entry.
    ASSERT_EQ(ApplyModificationByName(*modified, 3, table, "phospho"), ApplyModificationResult::Applied);
    ASSERT_EQ(ApplyModificationByName(*modified, 5, table, "Heavy"), ApplyModificationResult::Applied);
    const ModificationEntry& phospho = table.entries[0];
    const ModificationEntry& heavy = table.entries[4];
    for (MassType type : {kIntegerMass, kAverageMass, kMonoMass}) {
        auto delta = [type](const ModificationEntry& e) {
            // For integer masses the expected delta is the nominal value of the mono mass, not a
            // rounded average mass.
            return type == kIntegerMass ? NominalMass(e.monoMass) : type == kAverageMass ? e.averageMass : e.monoMass;
        };
        // Every range is checked, including ranges that cross the separator at position 9.
        for (int first = 1; first <= plain->length; ++first) {
            for (int last = first; last <= plain->length; ++last) {
                double expected = PeptideMass(masses(), *plain, first, last, type);
                // For example, range 2..4 holds position 3 and adds only the phospho delta, 4..9
                // adds only heavy, and 1..13 adds both.
                if (first <= 3 && 3 <= last) expected += delta(phospho);
                if (first <= 5 && 5 <= last) expected += delta(heavy);
                EXPECT_NEAR(PeptideMass(masses(), *modified, first, last, type), expected, 1e-9)
                    << first << ".." << last << " type " << type;
            }
        }
    }
}

TEST(ApplyModification, CopiesTheEntryIntoASlotAndMarksTheResidue) {
    const ModificationTable table = modifications();
    auto record = recordOf("GASKMYPE");
    // Heavy is applied at 5 before Phospho at 2, so finding Phospho in slot 0 shows that slots are
    // sorted by position rather than kept in the order they were added.
    ASSERT_EQ(ApplyModification(*record, 5, table.entries[4]), ApplyModificationResult::Applied);
    ASSERT_EQ(ApplyModification(*record, 2, table.entries[0]), ApplyModificationResult::Applied);
    // Slots stay in order of position.
    const GroupSlot& first = record->modifications[0];
    EXPECT_EQ(first.position, 2);
    EXPECT_EQ(first.name, "Phospho");
    EXPECT_EQ(first.formula, "+H1O3P1");
    // Phospho's charge line "1 0 1.20" gives sign -1 and pK 1.2. Heavy's "0 2 9.5" gives sign +1
    // below.
    EXPECT_EQ(first.chargeSign, -1);
    EXPECT_DOUBLE_EQ(first.chargePK, 1.2);
    EXPECT_DOUBLE_EQ(first.mass[kMonoMass], table.entries[0].monoMass);
    // The integer slot holds 80, the nominal value of the phospho mono mass.
    EXPECT_DOUBLE_EQ(first.mass[kIntegerMass], 80.0);
    const GroupSlot& heavy = record->modifications[1];
    // A mass-only entry stores kMassOnlyFormula in place of a formula. Its average mass is the
    // first number of the formula line, and its integer mass, 1001, comes from rounding the mono
    // mass of 1000.6.
    EXPECT_EQ(heavy.formula, kMassOnlyFormula);
    EXPECT_EQ(heavy.chargeSign, +1);
    EXPECT_DOUBLE_EQ(heavy.mass[kAverageMass], 1000.4);
    EXPECT_DOUBLE_EQ(heavy.mass[kIntegerMass], 1001.0);
    EXPECT_TRUE(record->contentFlags & kHasModifications);
    for (int p = 1; p <= record->length; ++p)
        EXPECT_EQ((record->attributes[p - 1] & kModifiedBit) != 0, p == 2 || p == 5) << p;

    // A second modification of the same residue takes the place of the first.
    ASSERT_EQ(ApplyModification(*record, 2, table.entries[2]), ApplyModificationResult::Applied);
    EXPECT_EQ(record->modifications[0].name, "Acetyl");
    // The replacement reuses the slot at position 2, so the third slot stays free (position 0).
    EXPECT_EQ(record->modifications[2].position, 0);

    // Valid positions run from 1 to the length, here 8.
    EXPECT_EQ(ApplyModification(*record, 0, table.entries[0]), ApplyModificationResult::PositionOutOfRange);
    EXPECT_EQ(ApplyModification(*record, 9, table.entries[0]), ApplyModificationResult::PositionOutOfRange);
}

TEST(ApplyModification, NoFreeSlotLeavesTheRecordAlone) {
    const ModificationTable table = modifications();
    // One more residue than there are slots, so the last position can find no free slot.
    auto record = recordOf(std::string(kMaxModifications + 1, 'M'));
    for (int p = 1; p <= kMaxModifications; ++p)
        ASSERT_EQ(ApplyModification(*record, p, table.entries[4]), ApplyModificationResult::Applied);
    EXPECT_EQ(ApplyModification(*record, kMaxModifications + 1, table.entries[4]), ApplyModificationResult::NoFreeSlot);
    // The refused residue, at index kMaxModifications, keeps a clear modified bit.
    EXPECT_EQ(record->attributes[kMaxModifications] & kModifiedBit, 0);
}

// ApplyModificationByName scans the entries in file order and takes the first one whose name
// matches and whose residue and terminus rules fit the position.
TEST(ApplyModification, ByNameTakesTheFirstEntryThatFitsTheResidue) {
    const ModificationTable table = modifications();
    struct Case {
        const char* residues;
        int position;
        const char* name;
        ApplyModificationResult result;
        const char* formula;   // of the slot, when applied
    };
    // "KAK" fits entry 1 through its K mask. "AAK" position 1 misses entry 1 but fits the
    // first-residue-only entry 2. "AAG" position 3 fits the last-residue-only Amidation. "ABA"
    // position 4 lies beyond the length of 3.
    const Case cases[] = {
        {"KAK", 1, "Acetyl", ApplyModificationResult::Applied, "+C2H2O1"},   // lysine entry
        {"AAK", 1, "Acetyl", ApplyModificationResult::Applied, "+C2H2O1"},   // the N-terminal one
        {"AAA", 2, "Acetyl", ApplyModificationResult::WrongResidue, ""},     // neither fits an inner alanine
        {"AAG", 3, "Amidation", ApplyModificationResult::Applied, "-O1+H1N1"},
        {"AGA", 2, "Amidation", ApplyModificationResult::WrongResidue, ""},
        {"GSG", 1, "Phospho", ApplyModificationResult::WrongResidue, ""},
        {"GyG", 2, "Phospho", ApplyModificationResult::Applied, "+H1O3P1"},   // codes compared without case
        {"ABA", 2, "Odd", ApplyModificationResult::Applied, "+O1"},           // a code outside the mask
        {"ABA", 2, "Nothing", ApplyModificationResult::UnknownModification, ""},
        {"ABA", 4, "Odd", ApplyModificationResult::PositionOutOfRange, ""},
    };
    for (const Case& c : cases) {
        auto record = recordOf(c.residues);
        EXPECT_EQ(ApplyModificationByName(*record, c.position, table, c.name), c.result) << c.residues << " " << c.name;
        // FindModification returns null when no slot holds this position, which is why the pointer
        // is only checked on the Applied path.
        const GroupSlot* slot = FindModification(*record, c.position);
        if (c.result == ApplyModificationResult::Applied) {
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(slot->formula, c.formula) << c.residues << " " << c.name;
        } else {
            // A refused application leaves kHasModifications clear.
            EXPECT_EQ(record->contentFlags & kHasModifications, 0) << c.residues << " " << c.name;
        }
    }
}

// TerminusChoices lists one name per group in the given list: five N-terminal and two C-terminal
// groups here.
TEST(TerminusChoice, OffersTheNamedGroupsAndSetsTheChosenOnes) {
    MassTable table = defaultMassTable();
    const TerminalGroupTable& groups = table.terminals;
    std::vector<std::string> choices = TerminusChoices(groups.nTerminal);
    ASSERT_EQ(choices.size(), 5u);
    EXPECT_EQ(choices[4], "N-acetylation");
    EXPECT_EQ(TerminusChoices(groups.cTerminal).size(), 2u);

    auto record = recordOf("AGK");
    // PreselectedTerminus returns the index of the group whose name and formula both match the
    // record's terminus, so it tracks the choice made below.
    EXPECT_EQ(PreselectedTerminus(groups.nTerminal, record->nTerminus), 0);
    // Sets the N-terminus to group 4 and the C-terminus to group 1, copying each group's name,
    // formula and masses into the record.
    SetRecordTermini(*record, groups, 4, 1);
    EXPECT_EQ(record->nTerminus.name, "N-acetylation");
    EXPECT_DOUBLE_EQ(record->nTerminus.mass[kMonoMass], groups.nTerminal[4].mass[kMonoMass]);
    EXPECT_EQ(record->cTerminus.formula, "H2N1");
    EXPECT_EQ(PreselectedTerminus(groups.nTerminal, record->nTerminus), 4);
    EXPECT_EQ(PreselectedTerminus(groups.cTerminal, record->cTerminus), 1);
    // A formula change alone is enough to fall back to index 0, even though the name still matches
    // group 4.
    record->nTerminus.formula = "C2H3O2";   // same name, other formula: no match
    EXPECT_EQ(PreselectedTerminus(groups.nTerminal, record->nTerminus), 0);

    // Index 7 is past the five N-terminal groups and -1 is below zero, so both termini keep what
    // they had.
    SetRecordTermini(*record, groups, 7, -1);   // groups that are not offered change nothing
    EXPECT_EQ(record->nTerminus.formula, "C2H3O2");
    EXPECT_EQ(record->cTerminus.formula, "H2N1");

    // The label is "Composition: " followed by the group's formula.
    EXPECT_EQ(TerminusCompositionLabel(groups.nTerminal, 1), "Composition: C5H6N1O2");
    // groups refers into table.terminals, so this edit is visible through both names. The
    // 20-character formula shows that the label is cut to kCompositionLabelLength.
    table.terminals.nTerminal[2].formula = std::string(20, 'C');
    EXPECT_EQ(TerminusCompositionLabel(table.terminals.nTerminal, 2).size(), kCompositionLabelLength);
    EXPECT_EQ(TerminusCompositionLabel(groups.nTerminal, -1), "");
}

}  // namespace
}  // namespace korva
