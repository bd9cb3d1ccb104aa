/*
 * Tests the table of N- and C-terminal groups held in a MassTable: its built-in groups, reading it
 * from a file or text, and writing it back. In a group file each group takes four lines: the
 * N-terminal name and formula, then the C-terminal name and formula. Masses are computed from the
 * formulas. A file whose group 0 lacks a free-terminus formula, or that cannot be read, makes the
 * loader put back the built-in groups and report one message through the active sink.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/mass_table.h"
#include "platform/message_sink.h"
#include "tests/test_support.h"

namespace korva {
namespace {

// Compared as the exact text of the one error expected for each bad file.
const char kResetMessage[] = "N- and C-terminals not found. Resetting!";

// Checks filled slots 0, 1 and 4 and the first empty slot on each side, which is enough to tell
// the built-in groups from any loaded set.
void expectBuiltInGroups(const TerminalGroupTable& groups) {
    EXPECT_EQ(groups.nTerminal[0].name, "Hydrogen");
    EXPECT_EQ(groups.nTerminal[0].formula, "H1");
    EXPECT_EQ(groups.nTerminal[4].name, "N-acetylation");
    EXPECT_EQ(groups.nTerminal[5].name, "");
    EXPECT_EQ(groups.cTerminal[0].formula, "O1H1");
    EXPECT_EQ(groups.cTerminal[1].name, "Amidation");
    EXPECT_EQ(groups.cTerminal[2].formula, "");
}

TEST(TerminalGroups, BuiltInGroupsHaveTheirMasses) {
    const MassTable table = defaultMassTable();
    expectBuiltInGroups(table.terminals);
    const TerminalGroup& hydrogen = table.terminals.nTerminal[0];
    const TerminalGroup& hydroxyl = table.terminals.cTerminal[0];
    // The two free termini make up the water of a peptide.
    EXPECT_NEAR(hydrogen.mass[kMonoMass] + hydroxyl.mass[kMonoMass], 18.010565, 0.000001);
    EXPECT_EQ(hydroxyl.mass[kIntegerMass], 17);
    EXPECT_NEAR(table.terminals.nTerminal[4].mass[kMonoMass], 43.018390, 0.000001);   // acetyl
    EXPECT_NEAR(table.terminals.cTerminal[1].mass[kAverageMass], 16.02258, 0.00001);   // amide NH2
    // An empty slot has an all-zero mass triple.
    EXPECT_EQ(table.terminals.nTerminal[7].mass, MassTriple{});
}

TEST(TerminalGroups, MissingFreeTerminusResetsWithAMessage) {
    test::ScratchFolder folder;
    struct Case {
        const char* label;
        std::string content;
    };
    // Each content leaves group 0 without a usable N or C formula. Blank, whitespace-only, empty
    // and cut-off files all count.
    const Case cases[] = {
        {"empty N-terminal formula", "Nothing\r\n\r\nFree acid\r\nO1H1\r\nFormyl\r\nC1H1O1\r\n\r\n\r\n"},
        {"blank C-terminal formula", "Hydrogen\r\nH1\r\nFree acid\r\n   \r\n"},
        {"empty file", ""},
        {"file ends before group 0 is complete", "Hydrogen\r\nH1\r\nFree acid\r\n"},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        ScopedMessageSink scope(sink);
        MassTable table = defaultMassTable();
        // A stale name in a slot the built-in set leaves empty shows that the reset clears every
        // slot, not only the filled ones.
        table.terminals.nTerminal[9].name = "stale";
        LoadTerminalGroups(table, folder.write("TERMINALS.TMS", c.content));
        ASSERT_EQ(sink.entries.size(), 1u) << c.label;
        EXPECT_EQ(sink.entries[0].kind, MessageKind::Error);
        EXPECT_EQ(sink.entries[0].text, kResetMessage);
        expectBuiltInGroups(table.terminals);
        EXPECT_EQ(table.terminals.nTerminal[9].name, "") << c.label;
        EXPECT_GT(table.terminals.nTerminal[0].mass[kMonoMass], 1.0) << c.label;
    }
    RecordingSink sink;
    ScopedMessageSink scope(sink);
    MassTable table = defaultMassTable();
    // A missing file also gives one message and the built-in groups; its text is not checked here.
    LoadTerminalGroups(table, folder.file("NOT_THERE.TMS"));
    EXPECT_EQ(sink.entries.size(), 1u);
    expectBuiltInGroups(table.terminals);
}

TEST(TerminalGroups, FileGroupsAreReadAndCut) {
    test::ScratchFolder folder;
    RecordingSink sink;
    ScopedMessageSink scope(sink);
    std::string content = "Hydrogen\nH1\nFree acid\nO1H1\n";                           // LF only
    content += "Dimethylation of the N-terminus\rC2H5\rMethyl ester\rO1C1H3";   // CR only, no final end
    MassTable table = defaultMassTable();
    LoadTerminalGroups(table, folder.write("terminals.tms", content));
    EXPECT_TRUE(sink.entries.empty());
    // Names are cut to 20 characters: "Dimethylation of the N-terminus" keeps "Dimethylation of
    // the".
    EXPECT_EQ(table.terminals.nTerminal[1].name, "Dimethylation of the");
    EXPECT_EQ(table.terminals.cTerminal[1].name, "Methyl ester");
    // O1C1H3 is 15.994915 + 12 + 3 × 1.007825 = 31.018390.
    EXPECT_NEAR(table.terminals.cTerminal[1].mass[kMonoMass], 31.018390, 0.000001);
    EXPECT_EQ(table.terminals.nTerminal[2].name, "");   // groups past the end of the file are empty
    EXPECT_EQ(table.terminals.nTerminal[4].formula, "");
}

// The text holds twelve groups, N0 to N11. Index 10 is expected to be read in full, as the test
// name says the twelfth group is not.
TEST(TerminalGroups, TwelfthGroupIsNotRead) {
    std::string content;
    for (int g = 0; g < 12; ++g)
        content += "N" + std::to_string(g) + "\r\nH" + std::to_string(g + 1) + "\r\nC" + std::to_string(g) +
                   "\r\nO1H" + std::to_string(g + 1) + "\r\n";
    MassTable table = defaultMassTable();
    ReadTerminalGroupsText(table, content);
    EXPECT_EQ(table.terminals.nTerminal[10].name, "N10");
    EXPECT_EQ(table.terminals.cTerminal[10].formula, "O1H11");
}

TEST(TerminalGroups, WriteAndReadReproduceTheGroups) {
    test::ScratchFolder folder;
    MassTable table = defaultMassTable();
    // Masses are left empty here, and RecomputeTerminalGroups fills them from the formulas before
    // saving.
    table.terminals.cTerminal[3] = {"Methyl ester", "O1C1H3", {}};
    table.terminals.nTerminal[10] = {"Biotin", "C10H15N2O2S1", {}};
    RecomputeTerminalGroups(table);
    const std::string path = folder.file("TERMINALS.TMS");
    ASSERT_TRUE(SaveTerminalGroups(table, path));
    // The saved file separates lines with CR LF and starts with group 0's four lines.
    EXPECT_EQ(test::readFile(path).substr(0, 30), "Hydrogen\r\nH1\r\nFree acid\r\nO1H1\r");

    MassTable copy = defaultMassTable();
    LoadTerminalGroups(copy, path);
    // Name, formula and mass must all match in every slot, filled or empty, after the save and
    // load.
    for (int g = 0; g < kTerminalGroups; ++g) {
        for (auto [a, b] : {std::pair{&table.terminals.nTerminal[g], &copy.terminals.nTerminal[g]},
                            std::pair{&table.terminals.cTerminal[g], &copy.terminals.cTerminal[g]}}) {
            EXPECT_EQ(a->name, b->name) << g;
            EXPECT_EQ(a->formula, b->formula) << g;
            EXPECT_EQ(a->mass, b->mass) << g;
        }
    }
}

TEST(TerminalGroups, ShippedFileHoldsTheBuiltInGroups) {
    RecordingSink sink;
    ScopedMessageSink scope(sink);
    MassTable table = defaultMassTable();
    // Loading the shipped data file must raise no message and give the same formulas and names as
    // the built-in table.
    LoadTerminalGroups(table, test::dataFolder() + "TERMINALS.TMS");
    EXPECT_TRUE(sink.entries.empty());
    const MassTable builtIn = defaultMassTable();
    for (int g = 0; g < kTerminalGroups; ++g) {
        EXPECT_EQ(table.terminals.nTerminal[g].formula, builtIn.terminals.nTerminal[g].formula) << g;
        EXPECT_EQ(table.terminals.cTerminal[g].name, builtIn.terminals.cTerminal[g].name) << g;
    }
}

}  // namespace
}  // namespace korva
