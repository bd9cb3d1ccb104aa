#include <gtest/gtest.h>

#include <string>

#include "core/user_profiles.h"
#include "platform/file_util.h"
#include "tests/test_support.h"

namespace korva {
namespace {

constexpr char kProfileText[] = "[DISPLAY]\r\nRUNCOUNT=1\r\n";

TEST(Profiles, ListHoldsAtMostFiveProfilesWithTheDisplayHeader) {
    test::ScratchFolder folder;
    folder.write("KORVA.INI", kProfileText);
    folder.write("DBSEARCH.INI", kProfileText);
    folder.write("peptide.ini", "[PEPTIDE]\r\n[DISPLAY]\r\n");
    folder.write("lower.ini", "[display]\r\n");
    folder.write("indented.ini", " [DISPLAY]\r\n");
    folder.write("readme.txt", kProfileText);
    for (const char* name : {"anna.ini", "Bert.INI", "carl.Ini", "dora.ini", "emil.ini", "fritz.ini"})
        folder.write(name, kProfileText);

    ProfileList profiles = ListProfiles(folder.path());
    EXPECT_EQ(profiles, (ProfileList{"korva", "anna", "Bert", "carl", "dora", "emil"}));
    EXPECT_EQ(ProfileCount(profiles), 5);
}

TEST(Profiles, EmptyFolderListsOnlyTheDefault) {
    test::ScratchFolder folder;
    ProfileList profiles = ListProfiles(folder.path());
    EXPECT_EQ(profiles, (ProfileList{"korva", "", "", "", "", ""}));
    EXPECT_EQ(ProfileCount(profiles), 0);
    EXPECT_EQ(ProfileDisplayName(folder.file("KORVA.INI")), "Default");
    EXPECT_EQ(ProfileDisplayName(folder.file("anna.ini")), "anna");
}

TEST(Profiles, NamesAreSafeFileNames) {
    for (const char* name : {"anna", "Bert 2", "x-y_z", "\xE9va"}) EXPECT_TRUE(IsSafeProfileName(name)) << name;
    for (const char* name : {"", "../x", "a/b", "..", "a..b", ".hidden", "tab\there", "korva", "KORVA", "DbSearch"})
        EXPECT_FALSE(IsSafeProfileName(name)) << name;
}

TEST(Profiles, NewProfileIsCutToEightCharactersAndChecked) {
    test::ScratchFolder folder;
    folder.write("anna.ini", kProfileText);
    ProfileList profiles = ListProfiles(folder.path());

    ProfileAction action = PrepareNewProfile(profiles, folder.path(), "Christopher");
    EXPECT_EQ(action.status, ProfileStatus::Ok);
    EXPECT_EQ(action.name, "Christop");
    EXPECT_EQ(action.path, folder.file("Christop.ini"));

    EXPECT_EQ(PrepareNewProfile(profiles, folder.path(), "ANNA").status, ProfileStatus::AlreadyExists);
    EXPECT_EQ(PrepareNewProfile(profiles, folder.path(), "../etc/x").status, ProfileStatus::InvalidName);
    EXPECT_EQ(PrepareNewProfile(profiles, folder.path(), "korva").status, ProfileStatus::InvalidName);

    for (const char* name : {"b.ini", "c.ini", "d.ini", "e.ini"}) folder.write(name, kProfileText);
    EXPECT_EQ(PrepareNewProfile(ListProfiles(folder.path()), folder.path(), "f").status, ProfileStatus::TooMany);
}

TEST(Profiles, RemoveDeletesOnlyAListedProfileNotInUse) {
    test::ScratchFolder folder;
    folder.write("KORVA.INI", kProfileText);
    folder.write("DBSEARCH.INI", kProfileText);
    folder.write("notes.ini", "[NOTES]\r\n");
    folder.write("anna.ini", kProfileText);
    folder.write("Bert.INI", kProfileText);
    ProfileList profiles = ListProfiles(folder.path());
    std::string inUse = folder.file("Bert.INI");

    struct Case { const char* name; ProfileStatus status; };
    for (const Case& c : {Case{"korva", ProfileStatus::InvalidName}, Case{"dbSearch", ProfileStatus::InvalidName},
                          Case{"notes", ProfileStatus::NotListed}, Case{"../anna", ProfileStatus::InvalidName},
                          Case{"bert", ProfileStatus::InUse}, Case{"nobody", ProfileStatus::NotListed}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RemoveProfile(profiles, folder.path(), c.name, inUse).status, c.status);
    }
    for (const char* name : {"KORVA.INI", "DBSEARCH.INI", "notes.ini", "anna.ini", "Bert.INI"})
        EXPECT_TRUE(fileExists(folder.file(name))) << name;

    ProfileAction removed = RemoveProfile(profiles, folder.path(), "ANNA", inUse);
    EXPECT_EQ(removed.status, ProfileStatus::Ok);
    EXPECT_EQ(removed.name, "anna");
    EXPECT_FALSE(fileExists(folder.file("anna.ini")));
    // The list still names it until it is rebuilt; the file is gone, which the delete reports.
    EXPECT_EQ(RemoveProfile(profiles, folder.path(), "anna", inUse).status, ProfileStatus::DeleteFailed);
}

}  // namespace
}  // namespace korva
