#include "ms/fragment_session.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/message_sink.h"

namespace korva {
namespace {

struct Session {
    MassTable table = defaultMassTable();
    FragmentSession session{table, DefaultIonTable(table.elements), kDefaultProtonMass, kMonoMass};
    RecordingSink sink;
    ScopedMessageSink scope{sink};
};

TEST(FragmentSession, TakesRangeTerminiAndModificationsFromTheSequence) {
    Session s;
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, s.table.terminals);
    SetResidues(*record, "MKWVTFISLLLLFSSAYS");
    SetTerminalGroup(record->nTerminus, s.table.terminals.nTerminal[6]);
    GroupSlot oxidation;
    SetGroupFormula(oxidation, s.table.elements, "Oxidation", "O1");
    oxidation.position = 1;
    AddModification(*record, oxidation);
    oxidation.position = 9;
    AddModification(*record, oxidation);

    s.session.setFromRecord(*record, 1, 5);
    EXPECT_EQ(s.session.peptide(), "MKWVT");
    EXPECT_EQ(s.session.input().nTerminus.name, record->nTerminus.name);   // starts at residue 1
    ASSERT_EQ(s.session.input().modifications.size(), 1u);                // the one at 9 lies outside
    EXPECT_EQ(s.session.modificationStatus(), "Modified: M1 Oxidation");
    EXPECT_TRUE(s.session.terminiUnusual());

    s.session.setFromRecord(*record, 7, 11);
    EXPECT_EQ(s.session.peptide(), "ISLLL");
    EXPECT_EQ(s.session.input().nTerminus.name, "Hydrogen");
    ASSERT_EQ(s.session.input().modifications.size(), 1u);
    EXPECT_EQ(s.session.input().modifications[0].slot.position, 3);
    const double modified = s.session.fragments().peptideMass;
    s.session.setAllModificationsActive(false);
    EXPECT_NEAR(modified - s.session.fragments().peptideMass, 15.9949, 1e-4);
}

TEST(FragmentSession, ModificationLimitsAndTheirMessages) {
    Session s;
    s.session.setPeptide(std::string(25, 'S'));
    GroupSlot phospho;
    SetGroupFormula(phospho, s.table.elements, "Phospho", "H1O3P1");
    for (int position = 1; position <= 20; ++position) EXPECT_TRUE(s.session.addModification(position, phospho));
    EXPECT_TRUE(s.sink.entries.empty());
    EXPECT_FALSE(s.session.addModification(21, phospho));
    EXPECT_FALSE(s.session.addModification(3, phospho));   // already modified
    ASSERT_EQ(s.sink.entries.size(), 2u);
    EXPECT_EQ(s.sink.entries[0].text, kTooManyModificationsMessage);
    int position = 0;
    EXPECT_TRUE(s.session.residueForTableRow(24, position));
    EXPECT_EQ(position, 25);
    EXPECT_FALSE(s.session.residueForTableRow(25, position));   // the next charge block or the immonium lines
    EXPECT_EQ(s.sink.entries.back().text, kModifyOnResidueRowMessage);
}

TEST(FragmentSession, TypedTextChargesAndPanels) {
    Session s;
    s.session.setPeptide(" pep tide 12 PEPTIDEK" + std::string(500, 'A'));
    EXPECT_EQ(s.session.peptide().substr(0, 8), "PEPTIDEK");
    EXPECT_EQ(s.session.peptide().size(), 400u);
    s.session.setMultipleCharges(true);
    s.session.setHighestCharge(9);
    EXPECT_EQ(s.session.highestChargeOffered(), 3);   // 7300 div (400 x 7) = 2
    EXPECT_EQ(s.session.highestCharge(), 3);
    s.session.setPeptide("");
    EXPECT_EQ(s.session.highestChargeOffered(), 9);
    EXPECT_EQ(s.session.highestCharge(), 9);
    s.session.setPeptide("GK");
    EXPECT_EQ(s.session.massPanelText().substr(0, 4), " MH+");
    s.session.cycleMassPanel();
    EXPECT_EQ(s.session.massPanelText().substr(0, 5), " M2H+");
    s.session.cycleMassPanel();
    s.session.cycleMassPanel();
    EXPECT_EQ(s.session.massPanelCharge(), 1);
    s.session.cycleProtons(8);
    EXPECT_EQ(s.session.ions()[7].protons, 0);
}

}  // namespace
}  // namespace korva
