/*
 * Tests the master modification file, where a "[name]" line opens a section and each
 * "name;formula;residues" line below it is an entry, all ending in CRLF. Reading cuts section
 * names to ten characters and entry names to twenty. It stops at kMaxMasterSections sections and
 * at kMaxMasterSectionEntries entries in each. Writing has two modes, Save and SaveAs.
 * AddMasterSection and AddMasterEntry refuse what does not fit, and entries convert both ways with
 * ModificationEntry, mass-only ones included.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/master_modifications.h"
#include "platform/message_sink.h"
#include "tests/test_support.h"

namespace korva {
namespace {

// The shipped master file is the shipped modification files, one section each, as the manager would build it.
TEST(MasterModifications, ShippedMasterIsBuiltFromTheShippedModificationFiles) {
    // Building the master from the shipped modification files, or reading the shipped master, and
    // then writing it must give the shipped bytes.
    const std::string bytes = test::readFile(test::dataFolder() + std::string(kMasterFileName));
    MasterModifications built = MasterFromModificationFiles(test::dataFolder(), defaultElementTable());
    EXPECT_EQ(MasterModificationsText(built, MasterSaveMode::Save), bytes);

    MasterModifications read = ReadMasterModificationsText(bytes);
    ASSERT_EQ(read.sections.size(), built.sections.size());
    EXPECT_EQ(MasterModificationsText(read, MasterSaveMode::Save), bytes);
    // An entry goes back into a modification file with its mark and masses.
    for (const MasterSection& section : read.sections) {
        for (const MasterEntry& entry : section.entries) {
            // Each read entry must turn back into a usable modification whose name line is the
            // entry's name.
            ModificationEntry modification = ModificationFromMasterEntry(defaultElementTable(), entry);
            EXPECT_TRUE(IsUsableModification(modification)) << entry.name;
            EXPECT_EQ(ModificationNameLine(modification), entry.name);
        }
    }
}

TEST(MasterModifications, SectionsAndEntriesAreReadWithinTheirLimits) {
    // The line before any section is ignored, and lines with one or three semicolons are dropped.
    // "[Open" still opens a section though its bracket is never closed.
    std::string text = "Before;any;section\r\n[Phosphorylations]\r\nP1;+H1O3P1;STY\r\nOne;semicolon\r\n"
                       "Three;;;semicolons\r\nOddly;+O1;M\r\n[Open\r\nLong name beyond twenty;+O1;MW\r\n";
    MasterModifications master = ReadMasterModificationsText(text);
    ASSERT_EQ(master.sections.size(), 2u);
    EXPECT_EQ(master.sections[0].name, "Phosphoryl");
    ASSERT_EQ(master.sections[0].entries.size(), 2u);
    EXPECT_EQ(master.sections[0].entries[0].formula, "+H1O3P1");
    EXPECT_EQ(master.sections[1].name, "Open");
    EXPECT_EQ(master.sections[1].entries[0].name, "Long name beyond twe");

    std::string many;
    // Builds 22 sections of one entry each, then 205 more entries after the last section line.
    for (int s = 1; s <= 22; ++s) many += "[S" + std::to_string(s) + "]\r\nM;+O1;M\r\n";
    for (int e = 0; e < 205; ++e) many += "E" + std::to_string(e) + ";+O1;M\r\n";
    master = ReadMasterModificationsText(many);
    ASSERT_EQ(master.sections.size(), static_cast<size_t>(kMaxMasterSections));
    // Reading stops at kMaxMasterSections sections, so S20 is last and keeps only its own entry.
    EXPECT_EQ(master.sections.back().name, "S20");
    // The entries below the 22nd section line belong to no section that was read.
    EXPECT_EQ(master.sections.back().entries.size(), 1u);

    // The 205 trailing entries sit under a single section, which keeps only
    // kMaxMasterSectionEntries of them.
    master = ReadMasterModificationsText("[Big]\r\n" + many.substr(many.find("E0;")));
    EXPECT_EQ(master.sections[0].entries.size(), static_cast<size_t>(kMaxMasterSectionEntries));
}

TEST(MasterModifications, SaveKeepsEmptySectionsAndSaveAsDropsThem) {
    MasterModifications master;
    // Save writes empty sections but drops unnamed entries and unnamed sections along with their
    // entries. SaveAs also drops sections left without entries, so Empty appears only under Save.
    master.sections = {{"Empty", {}}, {"Full", {{"Ox", "+O1", "M"}, {"", "+O2", "M"}}}, {"", {{"Lost", "+O1", "M"}}}};
    EXPECT_EQ(MasterModificationsText(master, MasterSaveMode::Save), "[Empty]\r\n[Full]\r\nOx;+O1;M\r\n");
    EXPECT_EQ(MasterModificationsText(master, MasterSaveMode::SaveAs), "[Full]\r\nOx;+O1;M\r\n");
}

TEST(MasterModifications, ManagerEditsRefuseWhatDoesNotFit) {
    RecordingSink sink;
    ScopedMessageSink scope(sink);
    MasterModifications master;
    ASSERT_TRUE(AddMasterSection(master, "Phosphorylations"));
    EXPECT_EQ(master.sections[0].name, "Phosphoryl");
    // Cut to ten characters this is PHOSPHORYL, which matches the existing section without regard
    // to case, so it is refused with a message.
    EXPECT_FALSE(AddMasterSection(master, "PHOSPHORYLATED"));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "Section name already exists.\rEnter new name.");
    // Fills the sections up to the limit, so the next one is refused.
    for (int s = 1; s < kMaxMasterSections; ++s) ASSERT_TRUE(AddMasterSection(master, "S" + std::to_string(s)));
    EXPECT_FALSE(AddMasterSection(master, "One more"));
    EXPECT_EQ(sink.entries.back().text, "Maximum number of sections exceeded.");

    ModificationEntry entry;
    entry.name = "Ox;idation";
    entry.formula = "+O1";
    entry.residues = "M";
    entry.averageMass = 15.9994;
    for (int e = 0; e < kMaxMasterSectionEntries; ++e) ASSERT_TRUE(AddMasterEntry(master, 0, entry));
    EXPECT_EQ(master.sections[0].entries[0].name, "Ox,idation");   // a ";" would split the line
    EXPECT_FALSE(AddMasterEntry(master, 0, entry));
    EXPECT_EQ(sink.entries.back().text, "Section is full.\rSelect another section");
    entry.averageMass = 0.1;
    size_t messages = sink.entries.size();
    // With an average mass of 0.1 the entry is refused even by section 1, which has room, and
    // section 99 does not exist. Neither refusal adds a message.
    EXPECT_FALSE(AddMasterEntry(master, 1, entry));
    EXPECT_FALSE(AddMasterEntry(master, 99, entry));
    EXPECT_EQ(sink.entries.size(), messages);
}

// Both masses of a mass-only entry share one 20-character field: they must read back as the masses they were,
// rounded where the field is too narrow, never cut inside a number.
TEST(MasterModifications, MassOnlyEntriesKeepTheirMassesInTheField) {
    struct Case { double average, mono, tolerance; };
    const Case cases[] = {
        {79.9799, 79.966331, 0},                       // fits as it is: exact
        {1217.0916, 1216.422867, 0.5e-5},              // one character too long: rounded, not cut
        {12345.678901234, 12345.678901234, 0.5e-3},    // much too long
        {-17.0305, -17.026549, 0},
    };
    for (const Case& c : cases) {
        ModificationEntry entry;
        entry.name = "Heavy";
        entry.formula = std::string(kMassOnlyFormula);
        entry.massOnly = 1;
        entry.residues = "K";
        entry.averageMass = c.average;
        entry.monoMass = c.mono;
        // A mass-only entry's average and mono masses go into the formula field. That field must
        // stay within kMasterFieldLength, and the masses must come back within each case's
        // tolerance.
        const MasterEntry master = MasterEntryFromModification(entry);
        EXPECT_LE(master.formula.size(), kMasterFieldLength) << master.formula;
        const ModificationEntry back = ModificationFromMasterEntry(defaultElementTable(), master);
        EXPECT_EQ(back.massOnly, 1) << master.formula;
        EXPECT_NEAR(back.averageMass, c.average, c.tolerance) << master.formula;
        EXPECT_NEAR(back.monoMass, c.mono, c.tolerance) << master.formula;
    }
}

}  // namespace
}  // namespace korva
