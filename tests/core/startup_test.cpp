/*
 * Tests how the program finds its folders and how a start-up and a later shut-down load and store
 * the settings, mass tables, terminal groups and modification file. The ProgramFolders tests call
 * the folder helpers directly and set environment variables through ScopedEnv. The StartupTest
 * fixture copies four data files into a scratch installation and resolves its folders as a
 * writable executable folder with no settings folder. It also saves the current folder and the
 * global settings and tables, so each test can call StartUp and ShutDown in any order and leave
 * nothing behind. Messages raised on the way are caught by a RecordingSink and checked as exact
 * texts.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/modification_table.h"
#include "core/startup.h"
#include "platform/file_util.h"
#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "tests/test_support.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the scope of a test.
class ScopedEnv {
public:
    // Reads the old value before changing anything, so the destructor can put it back; a null
    // value unsets the variable instead of setting it.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The text is copied at once because the buffer that getenv returns may be overwritten by
        // the setenv that follows.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // Nested ScopedEnv objects are destroyed in reverse order, so each one restores the value that
    // was there when it was made.
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Not owned: the name must outlive the object, as the string literals passed in these tests
    // do.
    const char* name_;
    // Empty means the variable was unset before the test, and the destructor unsets it again.
    std::optional<std::string> old_;
};

// Only a last component spelled bin, in any case, is cut off: "/usr/bin/" gives "/usr/", "/bin/"
// gives "/", while "sbin", "robin" or no bin at all give an empty install folder.
TEST(ProgramFolders, InstallFolderFollowsTheBinRule) {
    struct Case { const char* folder; const char* install; };
    for (const Case& c : {Case{"/opt/korva/bin/", "/opt/korva/"}, Case{"/opt/korva/BIN/", "/opt/korva/"},
                          Case{"/usr/bin/", "/usr/"}, Case{"/bin/", "/"}, Case{"/opt/korva/", ""},
                          Case{"/opt/korva/sbin/", ""}, Case{"/opt/robin/", ""}, Case{"", ""}}) {
        EXPECT_EQ(InstallFolderOf(c.folder), c.install) << c.folder;
    }
}

// The first inner scope ends before HOME is set, so the later checks see HOME only and a restored
// XDG_CONFIG_HOME.
TEST(ProgramFolders, SettingsFolderFollowsXdgConfigHome) {
    {
        ScopedEnv config("XDG_CONFIG_HOME", "/tmp/cfg");
        EXPECT_EQ(SettingsFolderPath(), "/tmp/cfg/korva3/");
    }
    ScopedEnv home("HOME", "/home/ada");
    {
        ScopedEnv config("XDG_CONFIG_HOME", "relative/cfg");   // only an absolute path counts
        EXPECT_EQ(SettingsFolderPath(), "/home/ada/.config/korva3/");
    }
    // With XDG_CONFIG_HOME unset, the path falls back to HOME followed by .config/korva3/.
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(SettingsFolderPath(), "/home/ada/.config/korva3/");
}

// With a non-writable executable folder, the settings folder becomes the program folder and is
// filled from share/korva3 beside the bin folder.
TEST(ProgramFolders, ReadOnlyInstallUsesTheSeededSettingsFolder) {
    test::ScratchFolder install;
    fs::create_directories(install.path() + "bin");
    fs::create_directories(install.path() + "share/korva3/examples");
    std::string shipped = install.path() + "share/korva3/";
    test::ScratchFolder home;
    std::string settingsFolder = home.path() + ".config/korva3/";

    std::ofstream(shipped + "KORVA.INI") << "[DISPLAY]\r\n";
    std::ofstream(shipped + "AA_MASS.MSS") << "-\r\n";
    std::ofstream(shipped + "examples/lysozyme.seq") << "KVFGR";
    std::ofstream(shipped + "helper") << "#!/bin/sh\n";
    // The executable helper is expected not to be copied into the settings folder, unlike the
    // plain data files and the examples subfolder.
    fs::permissions(shipped + "helper", fs::perms::owner_exec, fs::perm_options::add);

    // The second argument says whether the executable folder is writable; false here forces the
    // settings folder into use.
    ProgramFolders folders = ResolveProgramFolders(install.path() + "bin", false, settingsFolder);
    EXPECT_EQ(folders.executableFolder, install.path() + "bin/");
    EXPECT_EQ(folders.installFolder, install.path());
    EXPECT_EQ(folders.shippedFolder, shipped);
    EXPECT_EQ(folders.programFolder, settingsFolder);
    EXPECT_TRUE(folders.settingsFolderInUse);
    EXPECT_EQ(test::readFile(settingsFolder + "KORVA.INI"), "[DISPLAY]\r\n");
    EXPECT_TRUE(fileExists(settingsFolder + "AA_MASS.MSS"));
    EXPECT_TRUE(fileExists(settingsFolder + "examples/lysozyme.seq"));
    EXPECT_FALSE(fileExists(settingsFolder + "helper"));

    // Seeding happens once: the user's own files are never overwritten by a later start.
    std::ofstream(settingsFolder + "AA_MASS.MSS") << "mine";
    fs::remove(settingsFolder + "examples/lysozyme.seq");
    // If this second call copied the files again, "mine" would be overwritten and the removed
    // example would come back.
    ResolveProgramFolders(install.path() + "bin", false, settingsFolder);
    EXPECT_EQ(test::readFile(settingsFolder + "AA_MASS.MSS"), "mine");
    EXPECT_FALSE(fileExists(settingsFolder + "examples/lysozyme.seq"));

    // A writable executable folder is the program folder itself.
    ProgramFolders local = ResolveProgramFolders(shipped, true, settingsFolder);
    EXPECT_EQ(local.programFolder, shipped);
    EXPECT_EQ(local.shippedFolder, shipped);
    EXPECT_FALSE(local.settingsFolderInUse);
}

// Runs the start-up in a scratch installation and puts the process and the global tables back afterwards.
class StartupTest : public ::testing::Test {
protected:
    // The globals are saved before StartUp can change them. The four data files are copied in
    // before the folders are resolved as writable with an empty settings folder, which makes the
    // install folder the program folder.
    void SetUp() override {
        savedFolder_ = fs::current_path();
        savedSettings_ = globalSettings();
        savedTable_ = globalMassTable();
        savedModifications_ = globalModificationTable();
        for (const char* name : {"KORVA.INI", "AA_MASS.MSS", "TERMINALS.TMS", "COMMON.MOD"}) {
            std::optional<std::string> bytes = readWholeFile(test::dataFolder() + name);
            // A fatal failure here ends SetUp and gtest then skips the test body.
            ASSERT_TRUE(bytes) << name;
            install.write(name, *bytes);
        }
        folders = ResolveProgramFolders(install.path(), true, "");
    }
    // Returning to the saved folder first matters, because the scratch folders are removed when
    // the fixture is destroyed. The loader hook is cleared so it does not carry over into another
    // test.
    void TearDown() override {
        fs::current_path(savedFolder_);
        globalSettings() = savedSettings_;
        globalMassTable() = savedTable_;
        globalModificationTable() = savedModifications_;
        setModificationFileLoader(nullptr);
    }
    // Rewrites the whole KORVA.INI through IniFile. A failed ASSERT only leaves this helper, and
    // the calling test goes on.
    void setKey(const char* section, const char* key, const std::string& value) {
        IniFile file;
        ASSERT_TRUE(file.load(install.file("KORVA.INI")));
        ASSERT_TRUE(file.writeString(section, key, value));
        ASSERT_TRUE(file.save(install.file("KORVA.INI")));
    }

    test::ScratchFolder install;
    test::ScratchFolder work;
    ProgramFolders folders;
    // The sink is declared before the scope, so it is built first and still exists when the scope
    // is destroyed.
    RecordingSink sink;
    ScopedMessageSink scope{sink};

private:
    fs::path savedFolder_;
    Settings savedSettings_;
    MassTable savedTable_;
    ModificationTable savedModifications_;
};

// The /D: option names the working folder. Of the two file arguments only the existing one is
// kept, and argumentIndex 1 is its position in the argument list, after /D: at index 0.
TEST_F(StartupTest, LoadsSettingsTablesAndEndsInTheWorkingFolder) {
    work.write("lysozyme.seq", "KVFGR");
    fs::current_path(work.path());
    StartupResult result = StartUp(folders, {"/D:" + work.path(), "lysozyme.seq", "absent.seq"});

    // The message is streamed only when the expectation fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(sink.entries.empty()) << sink.entries.front().text;
    const Settings& settings = globalSettings();
    EXPECT_TRUE(result.settingsFound);
    EXPECT_EQ(settings.settingsFile, install.file("KORVA.INI"));
    // The run count is increased by one at each start, from the value stored in the copied
    // KORVA.INI.
    EXPECT_EQ(settings.defaults.runCount, 1);
    EXPECT_EQ(settings.folders.systemFolder, install.path());
    EXPECT_EQ(settings.folders.workingFolder, work.path());
    EXPECT_EQ(settings.enzymes[0].name, "Trypsin");
    EXPECT_EQ(result.massFiles, std::vector<std::string>{"AA_MASS.MSS"});
    EXPECT_EQ(result.massFile, "AA_MASS.MSS");
    EXPECT_EQ(settings.massFile, "AA_MASS.MSS");
    EXPECT_FALSE(result.massFileSubstituted);
    EXPECT_EQ(result.profiles[0], "korva");
    EXPECT_EQ(CurrentFolder(), work.path());
    ASSERT_EQ(result.commandLine.files.size(), 1u);
    EXPECT_EQ(result.commandLine.files[0].path, work.file("lysozyme.seq"));
    EXPECT_EQ(result.commandLine.files[0].argumentIndex, 1);
    // Glycine from the shipped mass file and elements.
    EXPECT_NEAR(ResidueMass(globalMassTable(), kMonoMass, 'G'), 57.02146, 1e-5);
    // Group 0 of the N-terminal groups comes from TERMINALS.TMS, whose free terminus has formula
    // H1.
    EXPECT_EQ(globalMassTable().terminals.nTerminal[0].formula, "H1");

    // At exit the settings go back to the settings file and the terminal groups to the system folder.
    fs::remove(install.file("TERMINALS.TMS"));
    ASSERT_TRUE(ShutDown());
    EXPECT_EQ(ReadSettingText(install.file("KORVA.INI"), "DISPLAY", "RUNCOUNT", ""), "1");
    EXPECT_EQ(ReadSettingText(install.file("KORVA.INI"), "DRIVES", "DEFAULTDIR", ""), work.path());
    EXPECT_TRUE(fileExists(install.file("TERMINALS.TMS")));

    // StartUp is expected to leave the current folder in the working folder, so the test returns
    // there before a second start that reads the file saved by ShutDown.
    fs::current_path(work.path());
    StartUp(folders, {});
    EXPECT_EQ(globalSettings().defaults.runCount, 2);
    EXPECT_EQ(globalSettings().folders.workingFolder, work.path());   // remembered from the last run
}

// The only message is the not-found text. The built-in masses, terminal groups and proton mass
// must still be in place afterwards.
TEST_F(StartupTest, MissingSettingsFileStillGivesRealMasses) {
    fs::remove(install.file("KORVA.INI"));
    StartupResult result = StartUp(folders, {});
    EXPECT_FALSE(result.settingsFound);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "Setup file " + install.file("KORVA.INI") + " could not be found.");
    EXPECT_NEAR(ResidueMass(globalMassTable(), kAverageMass, 'G'), 57.0513, 1e-3);
    EXPECT_NEAR(globalMassTable().terminals.cTerminal[0].mass[kMonoMass], 17.00274, 1e-5);
    EXPECT_DOUBLE_EQ(globalMassTable().elements.protonMass, kDefaultProtonMass);
    EXPECT_EQ(globalSettings().folders.systemFolder, install.path());

    // The exit leaves a complete settings file behind for the next start.
    ASSERT_TRUE(ShutDown());
    // Clearing the messages shows that the second start, reading the file ShutDown wrote, raises
    // none.
    sink.entries.clear();
    StartUp(folders, {});
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_EQ(globalSettings().defaults.runCount, 2);
}

// /U:alice selects alice.ini in the system folder for both reading and writing. KORVA.INI keeps
// the RUNCOUNT of "0" it was copied with.
TEST_F(StartupTest, UserOptionReadsTheProfileAndExitWritesItThere) {
    install.write("alice.ini", "[DISPLAY]\r\nLOWMSCUTOFF=700\r\n");
    // A file with no section header is expected to be refused as a profile and left unchanged by
    // the exit.
    install.write("readme.ini", "Not a settings file\r\n");
    StartupResult result = StartUp(folders, {"/U:alice"});
    EXPECT_EQ(globalSettings().settingsFile, install.file("alice.ini"));
    EXPECT_EQ(globalSettings().defaults.lowMassCutoff, 700);
    EXPECT_EQ(result.profiles[1], "alice");
    ASSERT_TRUE(ShutDown());
    EXPECT_EQ(ReadSettingText(install.file("alice.ini"), "DISPLAY", "RUNCOUNT", ""), "1");
    EXPECT_EQ(ReadSettingText(install.file("KORVA.INI"), "DISPLAY", "RUNCOUNT", ""), "0");

    // A name that is no settings file is ignored, as one naming nothing is.
    StartUp(folders, {"/U:readme"});
    EXPECT_EQ(globalSettings().settingsFile, install.file("KORVA.INI"));
    ASSERT_TRUE(ShutDown());
    EXPECT_EQ(test::readFile(install.file("readme.ini")), "Not a settings file\r\n");
}

TEST_F(StartupTest, FirstMassFileIsAppliedWhenTheDefaultOneIsMissing) {
    std::optional<std::string> bytes = readWholeFile(install.file("AA_MASS.MSS"));
    ASSERT_TRUE(bytes);
    fs::remove(install.file("AA_MASS.MSS"));
    install.write("HEAVY.MSS", *bytes);
    install.write("ZZ.mss", *bytes);
    StartupResult result = StartUp(folders, {});
    EXPECT_EQ(result.massFiles, (std::vector<std::string>{"HEAVY.MSS", "ZZ.mss"}));
    EXPECT_EQ(result.massFile, "HEAVY.MSS");
    EXPECT_TRUE(result.massFileSubstituted);
    EXPECT_EQ(globalSettings().massFile, "HEAVY.MSS");
    EXPECT_NEAR(ResidueMass(globalMassTable(), kMonoMass, 'G'), 57.02146, 1e-5);
}

TEST_F(StartupTest, ModificationFileOfTheSettingsIsLoadedAndRememberedAtExit) {
    setKey("DRIVES", "MODIFFILE", "common.mod");   // a bare name is looked up in the system folder
    StartUp(folders, {});
    EXPECT_TRUE(sink.entries.empty());
    // The path stored is the file's real name COMMON.MOD in the system folder, though the key
    // gives it as common.mod.
    EXPECT_GT(globalModificationTable().count, 0);
    EXPECT_EQ(globalModificationTable().path, install.file("COMMON.MOD"));
    ASSERT_TRUE(ShutDown());
    EXPECT_EQ(ReadSettingText(install.file("KORVA.INI"), "DRIVES", "MODIFFILE", ""), install.file("COMMON.MOD"));

    // Nothing loaded at exit: MODIFFILE is written empty.
    globalModificationTable() = ModificationTable{};
    ASSERT_TRUE(ShutDown());
    EXPECT_EQ(ReadSettingText(install.file("KORVA.INI"), "DRIVES", "MODIFFILE", "?"), "");
}

// A stored count of 14 becomes 15. No update check is due because the settings here carry no
// consent to one.
TEST_F(StartupTest, VersionCheckIsNeverDueWithoutConsent) {
    setKey("DISPLAY", "RUNCOUNT", "14");
    StartupResult result = StartUp(folders, {});
    EXPECT_EQ(globalSettings().defaults.runCount, 15);
    EXPECT_FALSE(result.updateCheckDue);
}

// The missing folder gives one Information message, with a carriage return between the text and
// the path, and the start stays in the system folder.
TEST_F(StartupTest, MissingWorkingFolderIsReportedAndTheStartGoesOn) {
    setKey("DRIVES", "DEFAULTDIR", work.path() + "gone/");
    StartUp(folders, {});
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, MessageKind::Information);
    EXPECT_EQ(sink.entries[0].text, "Cannot find directory\r" + work.path() + "gone/");
    EXPECT_EQ(CurrentFolder(), install.path());   // still in the system folder
}

// The tables come from the folder the start-up stands in: a relative system folder is entered from the program
// folder, and one that cannot be entered leaves the start-up (and the tables it reads) in the program folder.
TEST_F(StartupTest, TablesAreReadWhereTheStartUpStands) {
    std::optional<std::string> masses = readWholeFile(install.file("AA_MASS.MSS"));
    ASSERT_TRUE(masses);
    fs::create_directories(install.file("tables"));
    install.write("tables/AA_MASS.MSS", *masses);
    install.write("tables/TERMINALS.TMS", "Proton\r\nH1\r\nHydroxyl\r\nO1H1\r\n");
    struct Case {
        std::string systemDir;
        std::vector<std::string> messages;
        std::string nTerminal;      // name of N-terminal group 0: tells which TERMINALS.TMS was read
        std::string storedFolder;   // the system folder kept for the exit
    };
    const std::string gone = work.path() + "gone/";
    // The relative "tables" is resolved from the program folder and kept in canonical form with a
    // trailing slash. The missing folder is reported and kept as given, while its tables are read
    // from the install folder, whose TERMINALS.TMS names group 0 Hydrogen.
    for (const Case& c : {Case{"tables", {}, "Proton", fs::canonical(install.path() + "tables").string() + "/"},
                          Case{gone, {"Cannot find directory\r" + gone}, "Hydrogen", gone}}) {
        SCOPED_TRACE(c.systemDir);
        setKey("DRIVES", "SYSTEMDIR", c.systemDir);
        // DEFAULTDIR points at an existing folder, so the only possible message is the one about
        // SYSTEMDIR.
        setKey("DRIVES", "DEFAULTDIR", install.path());
        // Messages from the previous case are dropped so each case is compared on its own.
        sink.entries.clear();
        StartupResult result = StartUp(folders, {});
        std::vector<std::string> texts;
        for (const auto& entry : sink.entries) texts.push_back(entry.text);
        EXPECT_EQ(texts, c.messages);
        EXPECT_EQ(result.massFiles, std::vector<std::string>{"AA_MASS.MSS"});
        EXPECT_NEAR(ResidueMass(globalMassTable(), kMonoMass, 'G'), 57.02146, 1e-5);
        EXPECT_EQ(globalMassTable().terminals.nTerminal[0].name, c.nTerminal);
        EXPECT_EQ(globalSettings().folders.systemFolder, c.storedFolder);
    }
}

TEST_F(StartupTest, ExecutablePathDecidesTheProgramFolder) {
    // The path need not exist: a test binary stands in for the program.
    StartupResult result = StartUp(install.file("korva3"), {});
    // The executable folder is expected in canonical form with a trailing slash, which may differ
    // from the scratch path as given.
    EXPECT_EQ(result.folders.executableFolder, fs::canonical(install.path()).string() + "/");
    EXPECT_TRUE(result.settingsFound);
    // The folders resolved from the executable path are the ones kept in the global settings.
    EXPECT_EQ(globalSettings().program, result.folders);
}

}  // namespace
}  // namespace korva
