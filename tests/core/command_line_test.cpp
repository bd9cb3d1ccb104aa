#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "tests/test_support.h"

namespace korva {
namespace {

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(program.path() + "sub");
        program.write("ALICE.INI", "[DISPLAY]\r\nRUNCOUNT=1\r\n");
        program.write("bob.ini", "[PEPTIDE]\r\n");
        program.write("notes.txt", "not settings\r\n[DISPLAY]\r\n");
        program.write("sub/carol.ini", "  [DISPLAY]\r\n");
        launch.write("own.ini", "[DISPLAY]\r\n");
        launch.write("lysozyme.seq", "KVFGR");
        launch.write("empty.ini", "");
    }
    CommandLine parse(std::vector<std::string> args) { return ParseCommandLine(args, program.path(), launch.path()); }

    test::ScratchFolder program;
    test::ScratchFolder launch;
};

TEST_F(CommandLineTest, UserOptionChoosesAnExistingSettingsFile) {
    struct Case { std::string arg; std::string settingsFile; };
    const std::vector<Case> cases = {
        {"/U:alice", program.file("ALICE.INI")},              // bare name: ".ini" added, found in any case
        {"/U:ALICE.INI", program.file("ALICE.INI")},
        {"/U:bob", program.file("bob.ini")},                 // any section header makes a settings file
        {"/U:" + launch.file("own.ini"), launch.file("own.ini")},   // a full path is taken as it is
        {"/U:" + launch.file("own"), launch.file("own.ini")},
        {"/U:sub/carol", program.file("sub/carol.ini")},     // a relative folder from the program folder
        {"/U:nobody", ""},                                    // names nothing: the default stays
        {"/U:" + program.file("notes.txt"), ""},             // not a settings file: it would be overwritten at exit
        {"/U:" + launch.file("empty.ini"), ""},
        {"/U:", ""},
        {"/u:alice", ""},                                     // options are upper case only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(parse({c.arg}).settingsFile, c.settingsFile);
    }
}

TEST_F(CommandLineTest, FolderOptionNeedsAnExistingFolderAndSurvivesOtherOptions) {
    EXPECT_EQ(parse({"/D:" + launch.path()}).workingFolder, launch.path());
    std::string withoutSlash = launch.path().substr(0, launch.path().size() - 1);
    EXPECT_EQ(parse({"/D:" + withoutSlash}).workingFolder, launch.path());
    EXPECT_EQ(parse({"/D:" + launch.file("missing/")}).workingFolder, "");
    EXPECT_EQ(parse({"/d:" + launch.path()}).workingFolder, "");
    EXPECT_EQ(parse({"/D:."}).workingFolder, launch.path());

    // A later "/U:" does not cancel an earlier "/D:"; a later "/D:" that names nothing does not either.
    CommandLine line = parse({"/D:" + launch.path(), "/U:alice", "/D:/no/such/folder"});
    EXPECT_EQ(line.workingFolder, launch.path());
    EXPECT_EQ(line.settingsFile, program.file("ALICE.INI"));
    EXPECT_EQ(parse({"/D:" + launch.path(), "/D:" + program.path()}).workingFolder, program.path());
}

TEST_F(CommandLineTest, ArgumentsNamingFilesAreOpenedInOrder) {
    CommandLine line = parse({"lysozyme.seq", "/U:alice", "missing.seq", launch.file("own.ini"), "/X:whatever",
                              launch.path(), "/d:lysozyme.seq"});
    ASSERT_EQ(line.files.size(), 2u);
    EXPECT_EQ(line.files[0].argumentIndex, 0);
    EXPECT_EQ(line.files[0].path, launch.file("lysozyme.seq"));   // relative names from the launch folder
    EXPECT_EQ(line.files[1].argumentIndex, 3);
    EXPECT_EQ(line.files[1].path, launch.file("own.ini"));
}

}  // namespace
}  // namespace korva
