#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/mass_table.h"
#include "core/settings.h"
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

// The shipped high-resolution profile sits beside the default, under its own name, and searches a monoisotopic MH+
// list at 10 ppm over every protein mass, with a floor that never widens a peptide's window.
TEST(Profiles, TheShippedHighResolutionProfileIsListedAndSearchesAt10Ppm) {
    const std::string name = "High resolution (MH+, monoisotopic, 10 ppm)";
    const ProfileList profiles = ListProfiles(test::dataFolder());
    EXPECT_NE(std::find(profiles.begin(), profiles.end(), name), profiles.end());
    const std::string file = ProfileFile(test::dataFolder(), name);
    EXPECT_EQ(ProfileDisplayName(file), name);
    Settings settings;
    ElementTable elements = defaultMassTable().elements;
    ASSERT_TRUE(ReadSettings(settings, elements, file));
    const DigestSearchParams& search = settings.digestSearch;
    EXPECT_NEAR(search.tolerance.in(Tolerance::Unit::Ppm).value, 10, 1e-9);
    EXPECT_LE(search.tolerance.floor, 200 * 10e-6);   // 10 ppm of the smallest mass searched
    EXPECT_EQ(search.ionType, 2);   // M+H
    EXPECT_GE(search.monoMassLimit, 5000);
    EXPECT_EQ(search.lowMass, 0);
    EXPECT_GE(search.highMass, 500);
    // Everything else is the default settings file's.
    Settings shipped;
    ElementTable shippedElements = defaultMassTable().elements;
    ASSERT_TRUE(ReadSettings(shipped, shippedElements, test::dataFolder() + "KORVA.INI"));
    EXPECT_EQ(settings.enzymes[0].name, shipped.enzymes[0].name);
    EXPECT_EQ(settings.digestSearch.minHits, shipped.digestSearch.minHits);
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
