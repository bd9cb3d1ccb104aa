/*
 * Tests the modification file format: a header line, then four CRLF lines per entry (name, formula
 * or two masses, residue letters, and a charge line of active flag, charge code and pK), along
 * with the formatters for each line and loading and saving files on disk. The helpers build entry
 * text and parse it with ReadModificationFileText, and writtenAndReadBack serializes a table with
 * ModificationFileText and parses it into a new table to check round trips. Cases cover the
 * shipped data files, mass-only entries, non-standard residue letters, dropped entries, charge
 * codes, the entry limit, residue masks, failed loads that keep the current table, and
 * case-insensitive file names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/modification_table.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "tests/test_support.h"

namespace korva {
namespace {

const ElementTable& elements() {
    static const ElementTable table = defaultElementTable();
    return table;
}

// Each field ends with CRLF, and the charge line comes last.
std::string entryLines(const std::string& name, const std::string& formula, const std::string& residues,
                       const std::string& charge) {
    return name + "\r\n" + formula + "\r\n" + residues + "\r\n" + charge + "\r\n";
}

std::string fileText(const std::string& entries) { return std::string(kModificationFileHeader) + "\r\n" + entries; }

// Returns the table even when the read fails, because gtest's ASSERT cannot be used in a function
// that returns a value.
ModificationTable read(const std::string& entries) {
    ModificationTable table;
    EXPECT_EQ(ReadModificationFileText(table, elements(), fileText(entries)), ModificationReadResult::Loaded);
    return table;
}

// A fresh table, so nothing from the source table can carry over except through the written text.
ModificationTable writtenAndReadBack(const ModificationTable& table) {
    ModificationTable again;
    EXPECT_EQ(ReadModificationFileText(again, elements(), ModificationFileText(table)),
              ModificationReadResult::Loaded);
    return again;
}

// The shipped files are the modifications users reach for first; a wrong formula there gives wrong masses
// everywhere. The reference values are the monoisotopic deltas every proteomics table lists (to 6 decimals,
// from atomic masses that differ from ours in the last digits, hence 2e-6).
TEST(ModificationFile, ShippedFilesCarryTheKnownMassesAndRoundTripByteForByte) {
    struct Known {
        const char* name;
        char residue;
        double mono;
        // Defaults to COMMON.MOD, so only entries from other files have to name a file.
        const char* file = "COMMON.MOD";
    };
    const Known known[] = {
        {"Phospho", 'S', 79.966331},        {"Phospho", 'Y', 79.966331},     {"Acetyl", 'K', 42.010565},
        {"Methyl", 'K', 14.015650},         {"Dimethyl", 'R', 28.031300},    {"Trimethyl", 'K', 42.046950},
        {"Oxidation", 'M', 15.994915},      {"Deamidation", 'N', 0.984016},  {"Deamidation", 'Q', 0.984016},
        {"Carbamidomethyl", 'C', 57.021464}, {"Pyro-glu from Q", 'Q', -17.026549},
        {"Pyro-glu from E", 'E', -18.010565}, {"Amidation", 'K', -0.984016}, {"Hydroxyl", 'P', 15.994915},
        {"HexNAc", 'S', 203.079373},        {"GlyGly", 'K', 114.042927},     {"Carboxymethyl", 'C', 58.005479},
        {"Propionamide", 'C', 71.037114},   {"Nitro", 'Y', 44.985078},       {"Sulfo", 'Y', 79.956815},
        {"Hex", 'N', 162.052824, "GLYCANS.MOD"},       {"dHex", 'N', 146.057909, "GLYCANS.MOD"},
        {"NeuAc", 'S', 291.095417, "GLYCANS.MOD"},     {"NeuGc", 'T', 307.090331, "GLYCANS.MOD"},
        {"Pent", 'S', 132.042259, "GLYCANS.MOD"},      {"Hex5HexNAc2", 'N', 1216.422863, "GLYCANS.MOD"},
        {"Glutathione", 'C', 305.068156, "CYSTEINE.MOD"}, {"Cysteinyl", 'C', 119.004099, "CYSTEINE.MOD"},
        {"Farnesyl", 'C', 204.187801, "CYSTEINE.MOD"},  {"Dehydroalanine", 'C', -33.987721, "CYSTEINE.MOD"},
        {"Nitrosyl", 'C', 28.990164, "CYSTEINE.MOD"},   {"Kynurenine", 'W', 3.994915, "ARTEFACTS.MOD"},
        {"Sodium", 'D', 21.981943, "ARTEFACTS.MOD"},    {"Iodination", 'Y', 125.896648, "ARTEFACTS.MOD"},
        {"HexA", 'S', 176.032088, "SUGARS.MOD"},       {"dHex", 'T', 146.057909, "SUGARS.MOD"},
    };
    ModificationTable common;
    // Loaded once on its own to check that fileName holds only the bare name, without the folder.
    ASSERT_TRUE(LoadModificationFile(common, elements(), test::dataFolder() + "COMMON.MOD"));
    EXPECT_EQ(common.fileName, "COMMON.MOD");
    for (const Known& k : known) {
        ModificationTable file;
        ASSERT_TRUE(LoadModificationFile(file, elements(), test::dataFolder() + k.file)) << k.file;
        bool found = false;
        // Stops at the first entry whose name matches and whose mask holds the residue, since the
        // same name can appear once per residue group.
        for (int e = 0; e < file.count && !found; ++e) {
            const ModificationEntry& entry = file.entries[e];
            // The mask bit is the letter code minus 64: 'S' (83) is bit 19, so 'A' through 'Z' fit
            // in 32 bits.
            if (entry.name != k.name || !(entry.residueMask & (1u << (k.residue - 64)))) continue;
            found = true;
            EXPECT_NEAR(entry.monoMass, k.mono, 2e-6) << k.name;
            EXPECT_EQ(entry.active, 1) << k.name;
        }
        EXPECT_TRUE(found) << k.name << " on " << k.residue;
    }

    // Every *.MOD file in the data folder is checked, whatever the case of its name.
    for (const std::string& name : listFilesNoCase(test::dataFolder(), "*.MOD")) {
        const std::string bytes = test::readFile(test::dataFolder() + name);
        ModificationTable table;
        ASSERT_EQ(ReadModificationFileText(table, elements(), bytes), ModificationReadResult::Loaded) << name;
        EXPECT_GT(table.count, 0) << name;
        for (int e = 0; e < table.count; ++e) {
            // Every formula's elements are in the shipped element table: an unknown symbol would weigh nothing.
            const ModificationEntry& entry = table.entries[e];
            ElementCounts counts = ParseFormula(elements(), entry.formula);
            int atoms = 0;
            // Counts are summed as absolute values, so a formula that only removes atoms still
            // counts as having elements.
            for (int slot = 1; slot <= kElementSlots; ++slot) atoms += std::abs(counts[slot]);
            EXPECT_GT(atoms, 0) << name << ": " << entry.name;
        }
        // Writing the parsed table must give back the file's exact bytes, so the writer's number
        // widths and line endings match the shipped files.
        EXPECT_EQ(ModificationFileText(table), bytes) << name;
    }
}

TEST(ModificationFile, LinesAreReadAndWrittenBack) {
    // This covers the ">" and "<" name prefixes, trailing blanks in a name, lower-case residue
    // letters, and charge lines that are complete, shortened to "0", or inactive.
    ModificationTable table = read(entryLines(">Formyl", "C1O1", "ACDEFGHIKLMNPQRSTVWY", "1 1  0.00") +
                                   entryLines("<Amide", "-O1+H1N1", "k", "1 1  0.00") +
                                   entryLines("Phospho  ", "+H1O3P1", "sty", "1 0  1.20") +
                                   entryLines("Basic", "+C2H5N1", "C", "1 2 10.50") +
                                   entryLines("Off", "+O1", "M", "0") +
                                   entryLines("Off too", "+O1", "M", "0 1 0"));
    ASSERT_EQ(table.count, 6);
    const ModificationEntry& formyl = table.entries[0];
    EXPECT_EQ(formyl.name, "Formyl");
    EXPECT_EQ(formyl.terminalKind, kFirstResidueOnly);
    EXPECT_EQ(table.entries[1].name, "Amide");
    EXPECT_EQ(table.entries[1].terminalKind, kLastResidueOnly);
    const ModificationEntry& phospho = table.entries[2];
    // The trailing blanks of "Phospho  " are dropped.
    EXPECT_EQ(phospho.name, "Phospho");
    EXPECT_EQ(phospho.residueMask, (1u << ('S' - 64)) | (1u << ('T' - 64)) | (1u << ('Y' - 64)));
    // Charge code 0 reads as acidic and 2 as basic. The written line for the shortened "0" (below)
    // shows that code 1 stands for uncharged.
    EXPECT_EQ(phospho.chargeCode, kChargeAcidic);
    EXPECT_DOUBLE_EQ(phospho.pK, 1.2);
    EXPECT_EQ(table.entries[3].chargeCode, kChargeBasic);
    EXPECT_DOUBLE_EQ(table.entries[3].pK, 10.5);
    EXPECT_EQ(table.entries[3].active, 1);
    EXPECT_EQ(table.entries[4].active, 0);
    EXPECT_EQ(table.entries[4].chargeCode, kChargeNone);
    EXPECT_EQ(table.entries[5].active, 0);
    // Entries past count still hold the uncharged default.
    for (int e = table.count; e < kMaxModificationEntries; ++e) EXPECT_EQ(table.entries[e].chargeCode, kChargeNone);

    // The name line puts the terminal prefix back in front of the name.
    EXPECT_EQ(ModificationNameLine(formyl), ">Formyl");
    EXPECT_EQ(ModificationNameLine(table.entries[1]), "<Amide");
    // Residues are written from the entry in upper case, although they were read as "sty".
    EXPECT_EQ(ModificationResiduesLine(phospho), "STY");
    EXPECT_EQ(ModificationChargeLine(table.entries[3]), "1 2 10.50");
    // The pK is written two decimals wide in a five-character field, and a shortened line is
    // written out in full.
    EXPECT_EQ(ModificationChargeLine(table.entries[4]), "0 1  0.00");

    ModificationTable again = writtenAndReadBack(table);
    ASSERT_EQ(again.count, table.count);
    // Fields are compared one by one, because the written text can differ from the input, for
    // example in name blanks and letter case.
    for (int e = 0; e < table.count; ++e) {
        EXPECT_EQ(again.entries[e].name, table.entries[e].name);
        EXPECT_EQ(again.entries[e].formula, table.entries[e].formula);
        EXPECT_EQ(again.entries[e].residueMask, table.entries[e].residueMask);
        EXPECT_EQ(again.entries[e].terminalKind, table.entries[e].terminalKind);
        EXPECT_EQ(again.entries[e].active, table.entries[e].active);
        EXPECT_EQ(again.entries[e].chargeCode, table.entries[e].chargeCode);
        EXPECT_DOUBLE_EQ(again.entries[e].monoMass, table.entries[e].monoMass);
    }
}

// Written with two decimals, 79.966331 came back as 79.97: a mass-only entry drifted by 4 mDa per save.
TEST(ModificationFile, MassOnlyEntriesReadBackTheSameMasses) {
    // A mass-only formula line gives the average mass first, then the mono mass, separated by
    // blanks. "abc" reads as an average of 0, and that entry is dropped.
    ModificationTable table = read(entryLines("Given", "79.9799  79.966331", "S", "1 1 0") +
                                   entryLines("Round", "42.01 42", "K", "1 1 0") +
                                   entryLines("Unreadable", "abc 12.5", "K", "1 1 0"));
    ASSERT_EQ(table.count, 2);   // the unreadable average mass is 0: no modification
    EXPECT_EQ(table.entries[0].formula, kMassOnlyFormula);
    EXPECT_EQ(table.entries[0].massOnly, 1);
    // Exact equality: the stored masses keep every digit of the text, not a rounded value.
    EXPECT_EQ(table.entries[0].averageMass, 79.9799);
    EXPECT_EQ(table.entries[0].monoMass, 79.966331);
    // Each mass is written with at least two decimals, so 42 comes out as "42.00".
    EXPECT_EQ(ModificationFormulaLine(table.entries[1]), "42.01 42.00");

    // A repeating fraction and a long mono mass force the writer to emit enough digits for an
    // exact read-back.
    table.entries[1].averageMass = 1.0 / 3.0;
    table.entries[1].monoMass = 123456.789012345;
    ModificationTable again = writtenAndReadBack(table);
    ASSERT_EQ(again.count, 2);
    for (int e = 0; e < 2; ++e) {
        EXPECT_EQ(again.entries[e].averageMass, table.entries[e].averageMass);
        EXPECT_EQ(again.entries[e].monoMass, table.entries[e].monoMass);
    }
}

// Residues outside the standard letters have no bit in the mask; written from the mask alone they were lost,
// and the entry with them at the next load.
TEST(ModificationFile, EntriesOnNonStandardResiduesSurviveASave) {
    // "BXZ" holds no standard letter, so its mask is 0, but the entry is kept through its residue
    // text. "mb\xC6" mixes lower-case letters with a byte outside ASCII.
    ModificationTable table = read(entryLines("Odd", "+O1", "BXZ", "1 1 0") +
                                   entryLines("Mixed", "+O1", "mb\xC6", "1 1 0"));
    ASSERT_EQ(table.count, 2);
    EXPECT_EQ(table.entries[0].residueMask, 0u);
    EXPECT_EQ(ModificationResiduesLine(table.entries[0]), "BXZ");
    // Letters are upper-cased and the other byte is written unchanged.
    EXPECT_EQ(ModificationResiduesLine(table.entries[1]), "MB\xC6");
    ModificationTable again = writtenAndReadBack(table);
    ASSERT_EQ(again.count, 2);
    EXPECT_EQ(again.entries[0].residues, "BXZ");
    // After reading back, the mask holds only M, the single standard letter in the mixed text.
    EXPECT_EQ(again.entries[1].residueMask, 1u << ('M' - 64));
}

TEST(ModificationFile, UnusableEntriesAreDroppedAndTheRestMoveUp) {
    // The middle four are dropped: masses of 0.1, an empty name, no residue letters, and an
    // element symbol that is not in the table.
    ModificationTable table = read(entryLines("First", "+O1", "M", "1 1 0") +
                                   entryLines("Too light", "0.1 0.1", "M", "1 1 0") +
                                   entryLines("", "+O1", "M", "1 1 0") +
                                   entryLines("No residues", "+O1", "", "1 1 0") +
                                   entryLines("Unknown elements", "+Xy3", "M", "1 1 0") +
                                   entryLines("Last", "+O2", "M", "1 1 0"));
    ASSERT_EQ(table.count, 2);
    EXPECT_EQ(table.entries[0].name, "First");
    EXPECT_EQ(table.entries[1].name, "Last");
    // The survivors move up, leaving the third entry empty.
    EXPECT_TRUE(table.entries[2].name.empty());
}

// A charge code picks one of three choices; a file with another number must not pick beyond them.
TEST(ModificationFile, ChargeCodesOutsideTheChoicesMeanUncharged) {
    // Codes above and below the valid ones, a number too large for an int, and a non-number all
    // fall back to uncharged with sign 0.
    for (const char* line : {"1 3 4.00", "1 -1 4.00", "1 99999999999 4.00", "1 x 4.00"}) {
        ModificationTable table = read(entryLines("Charged", "+O1", "M", line));
        ASSERT_EQ(table.count, 1) << line;
        EXPECT_EQ(table.entries[0].chargeCode, kChargeNone) << line;
        EXPECT_EQ(ChargeSignOf(table.entries[0].chargeCode), 0) << line;
    }
    // ChargeText gives "0" for any code other than acidic or basic, as with 7 here.
    EXPECT_EQ(ChargeText(7), "0");
    EXPECT_EQ(ChargeText(kChargeAcidic), "-1");
    EXPECT_EQ(ChargeText(kChargeBasic), "+1");
}

TEST(ModificationFile, AtMostThirtyEntriesAreRead) {
    std::string entries;
    // Thirty-five entries are written; only the first thirty are read, and the rest are ignored.
    for (int e = 1; e <= 35; ++e) entries += entryLines("Mod" + std::to_string(e), "+O1", "M", "1 1 0");
    ModificationTable table = read(entries);
    EXPECT_EQ(table.count, kMaxModificationEntries);
    EXPECT_EQ(table.entries[kMaxModificationEntries - 1].name, "Mod30");
}

TEST(ModificationFile, ResidueMaskConversions) {
    // Empty text gives the mask of every standard letter.
    EXPECT_EQ(ResidueTextFromMask(ResidueMaskFromText("")), kStandardResidueLetters);
    // Case and non-letters are ignored, and the letters come back in alphabetical order.
    EXPECT_EQ(ResidueTextFromMask(ResidueMaskFromText("yts-1")), "STY");
    // Letters with no standard bit leave the mask empty.
    EXPECT_EQ(ResidueMaskFromText("BJOUXZ"), 0u);
}

// A wrong first line used to empty the table and report success; the table in use must stay.
TEST(ModificationFile, AFileThatCannotBeLoadedKeepsTheTableInUse) {
    test::ScratchFolder folder;
    const std::string good = folder.write("GOOD.MOD", fileText(entryLines("Phospho", "+H1O3P1", "STY", "1 0 1.2")));
    // The header names another format version.
    const std::string wrong = folder.write("WRONG.MOD", "MODIFICATION V.2\r\n" + entryLines("X", "+O1", "M", "1"));
    std::string binary = "MODIFICATION V.3.0 ";
    // A file that starts like a header, padded with zero bytes.
    binary.resize(1640, '\0');
    const std::string old = folder.write("OLD.MOD", binary);
    const std::string empty = folder.write("EMPTY.MOD", "");

    RecordingSink sink;
    ScopedMessageSink scope(sink);
    ModificationTable table;
    ASSERT_TRUE(LoadModificationFile(table, elements(), good));
    EXPECT_EQ(table.path, good);
    EXPECT_TRUE(sink.entries.empty());

    // Each of the four bad files (wrong header, padded, empty, missing) reports exactly one Error,
    // and leaves the loaded entry and path untouched.
    for (const std::string& path : {wrong, old, empty, folder.file("MISSING.MOD")}) {
        sink.entries.clear();
        EXPECT_FALSE(LoadModificationFile(table, elements(), path)) << path;
        ASSERT_EQ(sink.entries.size(), 1u) << path;
        EXPECT_EQ(sink.entries[0].kind, MessageKind::Error);
        EXPECT_EQ(table.count, 1) << path;
        EXPECT_EQ(table.entries[0].name, "Phospho");
        EXPECT_EQ(table.path, good);
    }
    // The two message lines are joined by "\r".
    EXPECT_EQ(sink.entries[0].text, "Cannot load modification file\rFile " + folder.file("MISSING.MOD") +
                                        " does not exist!");

    ModificationTable untouched = table;
    // The lower-case header variant is refused without changing the count.
    EXPECT_EQ(ReadModificationFileText(table, elements(), "modification v.3.01\r\n"),
              ModificationReadResult::WrongHeader);
    EXPECT_EQ(table.count, untouched.count);
}

TEST(ModificationFile, SavedFileLoadsUnderAnyCaseOfItsName) {
    test::ScratchFolder folder;
    ModificationTable table = read(entryLines("Acetyl", "+C2H2O1", "K", "1 1 0"));
    // Saving writes exactly the ModificationFileText bytes.
    ASSERT_TRUE(SaveModificationFile(table, folder.file("Mine.mod")));
    EXPECT_EQ(test::readFile(folder.file("Mine.mod")), ModificationFileText(table));
    ModificationTable loaded;
    // Loading under an upper-case name finds the file, and fileName reports the name as stored on
    // disk.
    ASSERT_TRUE(LoadModificationFile(loaded, elements(), folder.file("MINE.MOD")));
    EXPECT_EQ(loaded.fileName, "Mine.mod");
    EXPECT_EQ(loaded.count, 1);
}

}  // namespace
}  // namespace korva
