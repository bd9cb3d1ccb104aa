/*
 * Tests how program settings are read from, written to and round-tripped through INI text. The
 * readText and writtenValue helpers work in memory: readText parses text into an IniFile and
 * applies it with ApplySettingsDocument, and writtenValue builds a fresh document with
 * SettingsDocument to show what a setting becomes on disk. The tests without files check value
 * mapping, fallbacks, length limits and the element table. The SettingsFile fixture gives each
 * test a scratch folder and a recording message sink, so file reads and writes can check their
 * return values, the bytes on disk and the messages they report. The last test holds the shipped
 * settings file to the defaults, byte for byte.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "tests/test_support.h"

namespace korva {
namespace {

// Reads INI text the way ReadSettings does, without a file.
Settings readText(std::string_view text, ElementTable* elementsOut = nullptr) {
    IniFile document;
    document.parse(text);
    Settings settings;
    ElementTable elements;
    // Settings starts default-constructed, so any key the text lacks keeps its default. The
    // element table is copied out only when the caller asks for it.
    ApplySettingsDocument(settings, elements, document);
    if (elementsOut) *elementsOut = elements;
    return settings;
}

std::string writtenValue(const Settings& settings, std::string_view section, std::string_view key) {
    // The empty IniFile base carries no unknown keys. The "<missing>" fallback tells an absent key
    // apart from one written empty.
    IniFile document = SettingsDocument(settings, defaultElementTable(), IniFile{});
    return document.readString(section, key, "<missing>");
}

// Compares slots 1 to kElementSlots, so slot 0 is never checked.
void expectSameElements(const ElementTable& a, const ElementTable& b) {
    for (int slot = 1; slot <= kElementSlots; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(a.symbol[slot], b.symbol[slot]);
        EXPECT_EQ(a.name[slot], b.name[slot]);
        // Average masses may differ by half a unit in the fifth decimal, and monoisotopic masses
        // by half a unit in the seventh.
        EXPECT_NEAR(a.averageMass[slot], b.averageMass[slot], 5e-6);
        EXPECT_NEAR(a.monoMass[slot], b.monoMass[slot], 5e-8);
    }
    EXPECT_DOUBLE_EQ(a.protonMass, b.protonMass);
    EXPECT_EQ(a.symbolLine, b.symbolLine);
}

TEST(Settings, MassTypeKeyMapsToDisplayBitsAndBack) {
    // Each case gives a stored MASS I/A/M text, the display bits it must set, the mass type those
    // bits yield, and the text written back.
    struct Case { const char* stored; uint16_t bits; MassType type; const char* written; };
    // For "3", both bits are set but ProteinMassType gives kMonoMass, so it is written as "2".
    // Both "0" and an unreadable "x" fall back to the monoisotopic bit.
    for (const Case& c : {Case{"1", kDisplayMassBit1, kAverageMass, "1"},
                          Case{"2", kDisplayMonoisotopic, kMonoMass, "2"},
                          Case{"3", kDisplayMassBit1 | kDisplayMonoisotopic, kMonoMass, "2"},
                          Case{"0", kDisplayMonoisotopic, kMonoMass, "2"},
                          Case{"x", kDisplayMonoisotopic, kMonoMass, "2"}}) {
        SCOPED_TRACE(c.stored);
        // DISPLAY 3-LETT=0 clears the three-letter bit, which is on by default, so displayFlags
        // holds only the mass bits under test.
        Settings s = readText(std::string("[DISPLAY]\nDISPLAY 3-LETT=0\nMASS I/A/M=") + c.stored + "\n");
        EXPECT_EQ(s.defaults.displayFlags, c.bits);
        EXPECT_EQ(ProteinMassType(s.defaults.displayFlags), c.type);
        EXPECT_EQ(writtenValue(s, "DISPLAY", "MASS I/A/M"), c.written);
    }
}

TEST(Settings, FlagsOnlyTouchTheirOwnBit) {
    // A hand-edited 2 counts as "on" and must not reach the neighbouring bit.
    Settings s = readText("[DISPLAY]\nDISPLAY 3-LETT=2\nMASS I/A/M=1\nCYS=2\nFONT=-1\nDISP_MOD5=1\n"
                          "HILIGHT GLOBAL=2\nAUTOFORM=1\n");
    // Values 2 and -1 each set just their own flag, and MASS I/A/M=1 adds kDisplayMassBit1 without
    // kDisplayMonoisotopic.
    EXPECT_EQ(s.defaults.displayFlags,
              kDisplayThreeLetter | kDisplayMassBit1 | kDisplayReducedCys | kDisplayFont | kDisplayModulo5);
    EXPECT_EQ(s.defaults.optionFlags, kOptionHighlightGlobal | kOptionAutoForm);
    EXPECT_EQ(writtenValue(s, "DISPLAY", "CYS"), "1");
    // A stored 2 is written back as "1". KEEP HILIGHT is absent from the text and stays "0", which
    // shows HILIGHT GLOBAL=2 did not spill into it.
    EXPECT_EQ(writtenValue(s, "DISPLAY", "KEEP HILIGHT"), "0");
}

TEST(Settings, OutOfRangeAndUnreadableValuesTakeTheirFallbacks) {
    struct Case {
        const char* text;
        // Each case pairs an INI text with a predicate that must hold for the settings read from
        // it.
        std::function<bool(const Settings&)> holds;
    };
    // TOOLBARS falls back differently for zero (4) and for unreadable text (127). CHARGEATPH keeps
    // 12 but replaces 13 and -1 with 5.
    const std::vector<Case> cases = {
        {"[DISPLAY]\nTOOLBARS=0\n", [](const Settings& s) { return s.defaults.toolbars == 4; }},
        {"[DISPLAY]\nTOOLBARS=abc\n", [](const Settings& s) { return s.defaults.toolbars == 127; }},
        {"[DISPLAY]\nTOOLBARS=3\n", [](const Settings& s) { return s.defaults.toolbars == 3; }},
        {"[PEPTIDE]\nCHARGEATPH=13\n", [](const Settings& s) { return s.peptide.chargeAtPh == 5; }},
        {"[PEPTIDE]\nCHARGEATPH=-1\n", [](const Settings& s) { return s.peptide.chargeAtPh == 5; }},
        {"[PEPTIDE]\nCHARGEATPH=12\n", [](const Settings& s) { return s.peptide.chargeAtPh == 12; }},
        {"[EXCHANGE]\nHYXAV=10000\nHYXMO=19999\n",
         [](const Settings& s) { return s.exchange.averageMass == 2.014 && s.exchange.monoMass == 2.014; }},
        {"[EXCHANGE]\nHYXAV=30000\nHYXMO=20000\n",
         [](const Settings& s) { return s.exchange.averageMass == 3.0 && s.exchange.monoMass == 2.0; }},
        {"[EXCHANGE]\nHYXTBL=0000000000000000000000\n",
         [](const Settings& s) { return s.exchange.table == kDefaultExchangeTable; }},
        {"[EXCHANGE]\nHYXTBL=123222301111111215222\n",
         [](const Settings& s) { return s.exchange.table == kDefaultExchangeTable; }},
        {"[EXCHANGE]\nHYXTBL=12322230111111121522x2\n",
         [](const Settings& s) { return s.exchange.table == kDefaultExchangeTable; }},
        {"[EXCHANGE]\nHYXTBL=9999999999999999999999\n",
         [](const Settings& s) { return s.exchange.table == "9999999999999999999999"; }},
        {"[DISPLAY]\nSEARCH TOLERANCE=abc\n", [](const Settings& s) { return s.defaults.searchTolerance == 0.1; }},
        {"[DISPLAY]\nSEARCH TOLERANCE= 0.2500\n", [](const Settings& s) { return s.defaults.searchTolerance == 0.25; }},
        {"[PEPTIDE]\nPEPTIDES=many\n", [](const Settings& s) { return s.peptide.options == 61823; }},
        {"[PEPTIDE]\nTOLERANCE=2500\nPEPADDMASS=15995\n",
         [](const Settings& s) { return s.massSearch.tolerancePercent == 0.25 && s.peptide.addMass == 15.995; }},
        {"[DISPLAY]\nLOWMSCUTOFF=99999999999\n", [](const Settings& s) { return s.defaults.lowMassCutoff == 500; }},
        // A deviation unit outside 1..3 follows DIFF_AS_PPM: ppm (3) when it is set, percent (2) otherwise.
        {"[DISPLAY]\nDIFF_AS_PPM=1\n[MASSSEARCH]\nMSSEARCHMODE=0\n",
         [](const Settings& s) { return s.massSearchModes.msSearchMode == 3; }},
        {"[MASSSEARCH]\nMSSEARCHMODE=7\n", [](const Settings& s) { return s.massSearchModes.msSearchMode == 2; }},
        {"[DISPLAY]\nDIFF_AS_PPM=1\n[MASSSEARCH]\nMSSEARCHMODE=1\n",
         [](const Settings& s) { return s.massSearchModes.msSearchMode == 1; }},
        {"[DIGESTSEARCH]\nOVERLAP4=7\nMINHITS=65539\n",
         [](const Settings& s) {
             // OVERLAP4=7 is checked against both index 4 and index 5. MINHITS=65539, past the
             // 16-bit range, must come out as 3.
             return s.digestSearch.overlapWeights[4] == 7 && s.digestSearch.overlapWeights[5] == 7 &&
                    s.digestSearch.minHits == 3;
         }},
    };
    for (const Case& c : cases) {
        // Tags any failure with the INI text of the case.
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(c.holds(readText(c.text)));
    }
}

TEST(Settings, TextsAreCutToTheirLimitsButPathsStayWhole) {
    std::string longPath = "/data/" + std::string(300, 'p') + "/sample.seq";
    // The cut applies to the layout, to enzyme names, and to database names, which are cut to
    // eight characters. ENZNAME3 lands in enzymes[2], but DB2 lands in databases[2].
    Settings s = readText("[DISPLAY]\nLAYOUT=" + std::string(kLayoutLength + 10, 'L') + "\n[ENZYMES]\nENZNAME3=" + std::string(40, 'E') +
                          "\n[DATABASE]\nDB2=LONGDATABASE\n[FASTFILES]\nFILE1=" + longPath + "\n[DRIVES]\nSYSTEMDIR=" +
                          longPath + "\n[DIGESTSEARCH]\nDATABASE=" + longPath + "\n");
    EXPECT_EQ(s.defaults.layout, std::string(kLayoutLength, 'L'));
    EXPECT_EQ(s.enzymes[2].name, std::string(kEnzymeTextLength, 'E'));
    EXPECT_EQ(s.databases[2], "LONGDATA");
    // A recent file, a folder and the digest database keep all 300-plus characters of the path.
    EXPECT_EQ(s.recentFiles[0], longPath);
    EXPECT_EQ(s.folders.systemFolder, longPath + "/");   // folders always end with "/"
    EXPECT_EQ(s.digestSearch.database, longPath);
}

TEST(Settings, MissingKeysTakeTheTableDefaults) {
    Settings s = readText("");
    Settings defaults;
    // Every read adds one to the run count, so reading empty text gives 1 where a fresh Settings
    // holds 0.
    defaults.defaults.runCount = 1;
    EXPECT_EQ(s, defaults);
    EXPECT_EQ(s.defaults.displayFlags, kDisplayThreeLetter | kDisplayMonoisotopic);
    EXPECT_EQ(s.colours[9], 0x000080u);
    EXPECT_EQ(s.databases[0], "SPROT3?");
    EXPECT_EQ(s.databaseUpdates[2], "KVCU");
    EXPECT_EQ(s.msmsDisplayMode, 511);
}

TEST(Settings, FoldersDefaultToTheProgramFolder) {
    IniFile document;
    // DEFAULTDIR is present but empty, and the digest folder has no key at all, so both fall back
    // to the program folder.
    document.parse("[DRIVES]\nDEFAULTDIR=\nSYSTEMDIR=/srv/tables\n");
    Settings s;
    // The program folder is set before the apply because it belongs to the running program and not
    // to the file.
    s.program.programFolder = "/opt/korva/";
    ElementTable elements;
    ApplySettingsDocument(s, elements, document);
    EXPECT_EQ(s.folders.workingFolder, "/opt/korva/");
    EXPECT_EQ(s.folders.digestFolder, "/opt/korva/");
    EXPECT_EQ(s.folders.systemFolder, "/srv/tables/");
    EXPECT_EQ(s.program.programFolder, "/opt/korva/");   // what belongs to the run survives a read
}

TEST(Settings, ElementTableComesFromAtomMassAndFallsBackToTheShippedOne) {
    ElementTable elements;
    // AM2 has too few comma-separated fields, so slot 2 stays empty. AM4 is absent, so slot 4 is
    // empty too.
    readText("[ATOM MASS]\nAM1=H,Hydrogen,  1.00794,  1.0078250\nAM3=Xx,Unobtainium, 99.50000, 99.0000000\n"
             "AM2=short\nPROTONMS=100727000\n",
             &elements);
    EXPECT_EQ(elements.symbol[1], "H");
    EXPECT_EQ(elements.symbol[2], "");
    EXPECT_EQ(elements.symbol[3], "Xx");
    EXPECT_EQ(elements.name[3], "Unobtainium");
    EXPECT_DOUBLE_EQ(elements.averageMass[3], 99.5);
    EXPECT_EQ(elements.symbol[4], "");
    // PROTONMS is stored in hundred-millionths: 100727000 gives 1.00727.
    EXPECT_DOUBLE_EQ(elements.protonMass, 1.00727);
    // Each slot takes two characters in the symbol line: "H " plus "  " for empty slot 2 plus "Xx"
    // gives "H   Xx".
    EXPECT_EQ(elements.symbolLine.substr(0, 6), "H   Xx");

    // No element at all would make every mass 0: the shipped table is taken, the proton mass kept.
    readText("[ATOM MASS]\nAM1=\nPROTONMS=100727000\n", &elements);
    ElementTable expected = defaultElementTable();
    expected.protonMass = 1.00727;
    expectSameElements(elements, expected);

    // A proton mass no m/z could be computed with is not taken.
    readText("[ATOM MASS]\nPROTONMS=0\n", &elements);
    // With PROTONMS=0 the protonMass falls back to kDefaultProtonMass.
    EXPECT_DOUBLE_EQ(elements.protonMass, kDefaultProtonMass);
}

TEST(Settings, StandardResidueIndexFollowsTheFixedOrder) {
    // StandardResidueIndex is 1-based in kStandardResidues order, and 0 means not a standard
    // residue.
    EXPECT_EQ(StandardResidueIndex('D'), 1);
    EXPECT_EQ(StandardResidueIndex('E'), 5);
    EXPECT_EQ(StandardResidueIndex('R'), 20);
    // Lower case, X and a byte above 127 (negative where char is signed) all give 0.
    EXPECT_EQ(StandardResidueIndex('d'), 0);
    EXPECT_EQ(StandardResidueIndex('X'), 0);
    EXPECT_EQ(StandardResidueIndex('\xC6'), 0);
    for (size_t i = 0; i < kStandardResidues.size(); ++i)
        EXPECT_EQ(StandardResidueIndex(kStandardResidues[i]), static_cast<int>(i + 1));
}

class SettingsFile : public ::testing::Test {
protected:
    // Each test gets its own scratch folder, so written files never meet across tests.
    test::ScratchFolder folder;
    RecordingSink sink;
    // Declared after sink, so scope is built after sink and torn down before it, and messages go
    // to sink for the whole test.
    ScopedMessageSink scope{sink};
    Settings settings;
    ElementTable elements;
};

TEST_F(SettingsFile, RunCountGrowsWithEveryRead) {
    // The file uses CRLF line ends like the shipped one.
    std::string path = folder.write("KORVA.INI", "[DISPLAY]\r\nRUNCOUNT=14\r\n");
    ASSERT_TRUE(ReadSettings(settings, elements, path));
    // RUNCOUNT=14 is read as 15. WriteSettings stores the count unchanged, so the next read gives
    // 16.
    EXPECT_EQ(settings.defaults.runCount, 15);
    ASSERT_TRUE(WriteSettings(settings, elements, path));
    ASSERT_TRUE(ReadSettings(settings, elements, path));
    EXPECT_EQ(settings.defaults.runCount, 16);
    // Successful reads and writes report nothing.
    EXPECT_TRUE(sink.entries.empty());
}

TEST_F(SettingsFile, ReadWriteReadKeepsValuesAndUnknownKeys) {
    // The file mixes known keys with ones the program does not know: an unknown DISPLAY key, MSMS
    // keys with tabs, and a whole OTHER TOOL section.
    std::string path = folder.write(
        "KORVA.INI",
        "[DISPLAY]\r\nDISPLAY 3-LETT=0\r\nMASS I/A/M=1\r\nTABLETAB=1\r\nSEARCH TOLERANCE=0.0500\r\n"
        "FUTURE OPTION=kept\r\nFONTNAME=DejaVu Sans Mono\r\nEXITPROMPT=1\r\n"
        "[MSMS]\r\n1=b,y\r\nNEUTRAL=17.03\tNH3\r\nMSDSPMODE=3\r\n"
        "[OTHER TOOL]\r\nWINDOW=1,2,3\r\nCOLUMNS=name\tmass\r\n"
        "[COLOURS]\r\nCOL4=-2147483643\r\n"
        "[FASTFILES]\r\nFILE1=/home/user/my proteins/lysozyme.seq\r\n"
        "[PROXY]\r\nENABLED=1\r\nSERVERNAME=proxy.example.org\r\nPORT=3128\r\n"
        "[ENZYMES]\r\nENZNAME1=Trypsin\t(bovine)\r\n");
    ASSERT_TRUE(ReadSettings(settings, elements, path));
    Settings first = settings;
    ElementTable firstElements = elements;
    // COL4=-2147483643 is taken as 32 bits and read unsigned: -2147483643 + 2^32 = 2147483653 =
    // 0x80000005. COL4 lands in colours[3].
    EXPECT_EQ(first.colours[3], 0x80000005u);
    EXPECT_EQ(first.defaults.searchTolerance, 0.05);
    EXPECT_EQ(first.enzymes[0].name, "Trypsin\t(bovine)");

    ASSERT_TRUE(WriteSettings(settings, elements, path));
    std::string text = test::readFile(path);
    EXPECT_TRUE(text.starts_with("[DISPLAY]\r\n"));
    // The first line feed comes right after the first carriage return, so lines are written with
    // CRLF.
    EXPECT_EQ(text.find('\n', 0), text.find("\r\n", 0) + 1);
    // The tolerance is written with four decimals, so 0.05 becomes "0.0500".
    EXPECT_NE(text.find("SEARCH TOLERANCE=0.0500\r\n"), std::string::npos);

    ASSERT_TRUE(ReadSettings(settings, elements, path));
    // The second read added one more to the run count, so the copy is bumped to match.
    first.defaults.runCount += 1;
    EXPECT_EQ(settings, first);
    expectSameElements(elements, firstElements);

    // The file is reloaded as raw INI to see the keys that Settings itself does not hold.
    IniFile written;
    ASSERT_TRUE(written.load(path));
    EXPECT_EQ(written.readString("DISPLAY", "FUTURE OPTION", ""), "kept");
    EXPECT_EQ(written.readString("MSMS", "1", ""), "b,y");
    // A tab inside a value this program does not know came out of the file and goes back in unchanged.
    EXPECT_EQ(written.readString("MSMS", "NEUTRAL", ""), "17.03\tNH3");
    EXPECT_EQ(written.readString("OTHER TOOL", "WINDOW", ""), "1,2,3");
    EXPECT_EQ(written.readString("OTHER TOOL", "COLUMNS", ""), "name\tmass");
    EXPECT_TRUE(sink.entries.empty());
    // Unknown sections follow the known ones, so "[DISPLAY]" stays the first line.
    std::vector<std::string> sections = written.sections();
    ASSERT_FALSE(sections.empty());
    EXPECT_EQ(sections.front(), "DISPLAY");
    EXPECT_EQ(sections.back(), "OTHER TOOL");
}

TEST_F(SettingsFile, ANewProfileTakesTheUnknownKeysOfTheCurrentFile) {
    // Only this file holds MSMS key 7.
    std::string current = folder.write("KORVA.INI", "[MSMS]\r\n7=c,z\r\n");
    ASSERT_TRUE(ReadSettings(settings, elements, current));
    // The profile does not exist yet, so the unknown key it gets can only come from the file read
    // earlier.
    std::string profile = folder.file("alice.ini");
    ASSERT_TRUE(WriteSettings(settings, elements, profile));
    EXPECT_EQ(ReadSettingText(profile, "MSMS", "7", ""), "c,z");
    EXPECT_TRUE(test::readFile(profile).starts_with("[DISPLAY]\r\n"));
}

TEST_F(SettingsFile, MissingFileTellsTheUserAndFallsBackToTheShippedElements) {
    std::string path = folder.file("KORVA.INI");
    // This stale value must be reset to the default 500 even though no file was read.
    settings.defaults.lowMassCutoff = 77;   // left over from an earlier profile
    EXPECT_FALSE(ReadSettings(settings, elements, path));
    // A missing file gives exactly one error message, naming the path in full.
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, MessageKind::Error);
    EXPECT_EQ(sink.entries[0].text, "Setup file " + path + " could not be found.");
    expectSameElements(elements, defaultElementTable());
    EXPECT_EQ(settings.defaults.lowMassCutoff, 500);
    EXPECT_EQ(settings.settingsFile, path);   // the exit writes a fresh file there
}

TEST_F(SettingsFile, IniExtensionIsAddedByTheFileNameNotTheFolders) {
    // Dotted folders such as ~/.config must not count as an extension.
    std::string config = folder.path() + ".config/korva3/";
    std::filesystem::create_directories(config);
    std::ofstream(config + "alice.INI") << "[DISPLAY]\r\nLOWMSCUTOFF=600\r\n";
    // ".INI" is appended to the bare name. The folder ".config" does not count as an extension.
    ASSERT_TRUE(ReadSettings(settings, elements, config + "alice"));
    EXPECT_EQ(settings.defaults.lowMassCutoff, 600);
    // settingsFile records the name as found on disk, with its own case.
    EXPECT_EQ(settings.settingsFile, config + "alice.INI");

    // The file is found whatever the case of its name.
    std::ofstream(config + "bob.ini") << "[DISPLAY]\r\nLOWMSCUTOFF=700\r\n";
    ASSERT_TRUE(ReadSettings(settings, elements, config + "bob"));
    EXPECT_EQ(settings.defaults.lowMassCutoff, 700);
    EXPECT_EQ(settings.settingsFile, config + "bob.ini");
}

TEST_F(SettingsFile, RefusedValuesAreStoredEmptyAndReported) {
    std::string path = folder.file("KORVA.INI");
    // The embedded CRLF would start a new line holding an AUTOLOAD key if it were written as is.
    settings.recentFiles[0] = "/tmp/evil\r\nAUTOLOAD=1.seq";
    settings.recentFiles[1] = "/tmp/good.seq";
    SettingsWriteResult result = WriteSettings(settings, elements, path);
    // The write still succeeds. The refused key is listed as SECTION/KEY and reported once as a
    // warning.
    ASSERT_TRUE(result);
    EXPECT_EQ(result.refusedKeys, std::vector<std::string>{"FASTFILES/FILE1"});
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, MessageKind::Warning);
    EXPECT_NE(sink.entries[0].text.find("FASTFILES/FILE1"), std::string::npos);

    // Reading back shows the refused value stored empty, the next recent file intact, and no
    // AUTOLOAD bit set by the embedded text.
    ASSERT_TRUE(ReadSettings(settings, elements, path));
    EXPECT_EQ(settings.recentFiles[0], "");
    EXPECT_EQ(settings.recentFiles[1], "/tmp/good.seq");
    EXPECT_EQ(settings.defaults.optionFlags & kOptionAutoLoad, 0);
}

TEST_F(SettingsFile, FailedWriteLeavesTheOldFileAndSaysSo) {
    std::string path = folder.write("KORVA.INI", "[DISPLAY]\r\nRUNCOUNT=3\r\n");
    // With a write failure injected, WriteSettings reports failure, leaves the old file byte for
    // byte, and sends exactly one error.
    injectWriteFailureForTesting(2);
    SettingsWriteResult result = WriteSettings(settings, elements, path);
    EXPECT_FALSE(result);
    EXPECT_EQ(test::readFile(path), "[DISPLAY]\r\nRUNCOUNT=3\r\n");
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, MessageKind::Error);
}

TEST_F(SettingsFile, SingleValuesAreReadAndWrittenByName) {
    std::string path = folder.write("KORVA.INI", "[DISPLAY]\r\nRUNCOUNT=3\r\n");
    EXPECT_TRUE(WriteSettingText(path, "MSMS", "NEUTRAL", "18.011"));
    // Section and key names match whatever their case.
    EXPECT_EQ(ReadSettingText(path, "msms", "neutral", "x"), "18.011");
    // For a missing key the caller's fallback is returned.
    EXPECT_EQ(ReadSettingText(path, "MSMS", "MISSING", "fallback"), "fallback");
    // Names are cut to 20 characters on both sides, so long names still meet.
    EXPECT_TRUE(WriteSettingText(path, "A VERY LONG SECTION NAME", "A VERY LONG KEY NAME INDEED", "v"));
    // "A VERY LONG SECTION " and "A VERY LONG KEY NAME" are the 20-character cuts of the written
    // names. Longer names with extra characters meet them too.
    EXPECT_EQ(ReadSettingText(path, "A VERY LONG SECTION ", "A VERY LONG KEY NAME", ""), "v");
    EXPECT_EQ(ReadSettingText(path, "A VERY LONG SECTION NAME!", "A VERY LONG KEY NAME!!", ""), "v");

    // A value that would inject a line is refused and the file stays as it was.
    std::string before = test::readFile(path);
    // A value holding CRLF and a key holding '=' are both refused, and the file stays unchanged.
    EXPECT_FALSE(WriteSettingText(path, "MSMS", "NEUTRAL", "1\r\n[DISPLAY]"));
    EXPECT_FALSE(WriteSettingText(path, "MSMS", "KEY=1", "v"));
    EXPECT_EQ(test::readFile(path), before);
}

TEST_F(SettingsFile, ModificationFileAndDigestDatabaseMustExist) {
    std::string systemFolder = folder.path();
    folder.write("GENERAL.MOD", "MODIFICATION V.3.01\r\n");
    std::vector<std::string> loaded;
    // The loader records each modification file path that ReadSettings loads, instead of loading
    // it.
    setModificationFileLoader([&loaded](const std::string& path) { loaded.push_back(path); });

    // A relative name is read from the current folder and must still name the file after the program has moved
    // on to its working folder.
    const std::filesystem::path startFolder = std::filesystem::current_path();
    std::filesystem::current_path(systemFolder);
    // here is the current folder as the filesystem reports it, which is what "./" is resolved
    // against.
    const std::string here = std::filesystem::current_path().string() + "/";
    // Each case gives the stored MODIFFILE, the paths it must load, and the value written back.
    struct Case { std::string stored; std::vector<std::string> loads; std::string written; };
    // Cases: an absolute name is kept; a lower-case bare name is found as GENERAL.MOD in the
    // system folder and written absolute; "./" resolves against the current folder; a missing file
    // is not loaded and is written empty.
    for (const Case& c : {Case{systemFolder + "GENERAL.MOD", {systemFolder + "GENERAL.MOD"}, systemFolder + "GENERAL.MOD"},
                          Case{"general.mod", {systemFolder + "GENERAL.MOD"}, systemFolder + "GENERAL.MOD"},
                          Case{"./GENERAL.MOD", {here + "GENERAL.MOD"}, here + "GENERAL.MOD"},
                          Case{systemFolder + "GONE.MOD", {}, ""}}) {
        SCOPED_TRACE(c.stored);
        loaded.clear();
        // Each case starts in the system folder, because the previous case moved back to the start
        // folder before writing.
        std::filesystem::current_path(systemFolder);
        std::string path = folder.write("KORVA.INI", "[DRIVES]\r\nSYSTEMDIR=" + systemFolder + "\r\nMODIFFILE=" +
                                                         c.stored + "\r\n[DIGESTSEARCH]\r\nDATABASE=" + systemFolder +
                                                         "NONE.DA2\r\n");
        ASSERT_TRUE(ReadSettings(settings, elements, path));
        EXPECT_EQ(loaded, c.loads);
        // The digest database NONE.DA2 does not exist, so it is cleared on read.
        EXPECT_EQ(settings.digestSearch.database, "");
        // Writing from another folder shows the stored path is already absolute and does not
        // depend on the current folder.
        std::filesystem::current_path(startFolder);
        ASSERT_TRUE(WriteSettings(settings, elements, path));
        EXPECT_EQ(ReadSettingText(path, "DRIVES", "MODIFFILE", "?"), c.written);
    }
    std::filesystem::current_path(startFolder);
    // Clears the loader so later tests do not record into the local vector that is going away.
    setModificationFileLoader(nullptr);
}

TEST(ShippedSettings, HoldsEveryKeyAtItsDefaultAndTheShippedElements) {
    std::string shipped = test::readFile(test::dataFolder() + "KORVA.INI");
    ASSERT_FALSE(shipped.empty());
    EXPECT_TRUE(shipped.starts_with("[DISPLAY]\r\n"));
    // Every line feed in the shipped file must follow a carriage return.
    for (size_t i = 0; i < shipped.size(); ++i) {
        if (shipped[i] == '\n') {
            ASSERT_TRUE(i > 0 && shipped[i - 1] == '\r') << "bare LF at byte " << i;
        }
    }

    ElementTable elements;
    Settings s = readText(shipped, &elements);
    expectSameElements(elements, defaultElementTable());
    EXPECT_DOUBLE_EQ(elements.protonMass, 1.00727647);

    // Apart from the presets, reading the shipped file gives exactly the defaults...
    Settings defaults;
    defaults.defaults.runCount = 1;
    // The enzyme presets are the one table the shipped file sets away from the defaults, so they
    // are copied over.
    defaults.enzymes = s.enzymes;
    // A new user starts with the common modifications loaded.
    EXPECT_EQ(s.folders.modificationFile, "COMMON.MOD");
    defaults.folders.modificationFile = s.folders.modificationFile;
    EXPECT_EQ(s, defaults);
    // ...and writing them back gives the shipped bytes: every key is there, in the written order.
    // MODIFFILE is written only for a file that exists where the test runs: write it as if none were in use.
    s.defaults.runCount = 0;
    s.folders.modificationFile.clear();
    std::string expected = shipped;
    const std::string shippedModFile = "MODIFFILE=COMMON.MOD\r\n";
    // The shipped file's MODIFFILE line is swapped for an empty one, to match writing with no
    // modification file.
    expected.replace(expected.find(shippedModFile), shippedModFile.size(), "MODIFFILE=\r\n");
    // The empty base document adds no unknown keys, so the output must equal the shipped text
    // exactly.
    EXPECT_EQ(SettingsDocument(s, elements, IniFile{}).text(), expected);

    for (const EnzymePreset& preset : s.enzymes) {
        SCOPED_TRACE(preset.name);
        EXPECT_FALSE(preset.name.empty());
        // A specificity without a label starts with one of the four characters of the rule language.
        ASSERT_FALSE(preset.condition.empty());
        // Only the first character is checked against ",-/\\". The whole condition may use only
        // those characters, the listed residue letters, '?' and ';'.
        EXPECT_NE(std::string_view(",-/\\").find(preset.condition.front()), std::string_view::npos);
        EXPECT_EQ(preset.condition.find_first_not_of(",-/\\ACDEFGHIKLMNPQRSTVWY?;"), std::string::npos);
    }
    // The first preset's condition is pinned exactly.
    EXPECT_EQ(s.enzymes[0].condition, "/K/R-\\P");
}

}  // namespace
}  // namespace korva
