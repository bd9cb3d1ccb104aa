#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "core/mass_table.h"
#include "shell/main_window_model.h"
#include "tests/test_support.h"

namespace korva {
namespace {

TEST(RecentFiles, NewAndReopenedFilesMoveToTheFrontAndTheListKeepsFive) {
    RecentFileList list{"a", "b", "c", "d", "e"};
    RememberRecentFile(list, "c");
    EXPECT_EQ(list, (RecentFileList{"c", "a", "b", "d", "e"}));
    RememberRecentFile(list, "f");
    EXPECT_EQ(list, (RecentFileList{"f", "c", "a", "b", "d"}));
    RememberRecentFile(list, "f");
    EXPECT_EQ(list, (RecentFileList{"f", "c", "a", "b", "d"}));
    RecentFileList partial{"x", "", "", "", ""};
    RememberRecentFile(partial, "y");
    EXPECT_EQ(partial, (RecentFileList{"y", "x", "", "", ""}));
    RememberRecentFile(partial, "");
    EXPECT_EQ(partial[0], "y");
    EXPECT_EQ(RecentFileCaption(2, "/data/lib.seq"), "&3 /data/lib.seq");
}

TEST(RecentFiles, OnlyExistingFilesAreRemembered) {
    test::ScratchFolder folder;
    EXPECT_TRUE(IsRememberableFile(folder.write("lib.seq", "A$\r\nAAA*\r\n")));
    EXPECT_FALSE(IsRememberableFile(folder.file("gone.seq")));
    EXPECT_FALSE(IsRememberableFile(folder.path()));
}

TEST(Captions, ProfilesShowInTheWindowAndUserMenu) {
    const ProfileList profiles{"korva", "anna", "", "ben", "", ""};
    EXPECT_EQ(MainWindowCaption("/opt/k/KORVA.INI"), "KORVA 7.00.1  [Default]");
    EXPECT_EQ(MainWindowCaption("/opt/k/anna.ini"), "KORVA 7.00.1  [anna]");
    EXPECT_EQ(UserMenuCaption("/opt/k/ben.ini"), "&User (current: ben )");
    EXPECT_EQ(ProfileMenuCaptions(profiles), (std::vector<std::string>{"&Default", "&1 anna", "&3 ben"}));
    // The profile in use is not offered for removal.
    EXPECT_EQ(RemoveUserPrompt(profiles, "/opt/k/ANNA.ini"), "Enter name of user to remove (/ben):");
    EXPECT_EQ(RemoveUserPrompt(profiles, "/opt/k/KORVA.INI"), "Enter name of user to remove (/anna/ben):");
}

TEST(Captions, QuickDigestItemsPadOrCutTheNameToFourteen) {
    EXPECT_EQ(QuickDigestCaption({"Trypsin", "KR|"}), "Trypsin       KR|");
    EXPECT_EQ(QuickDigestCaption({"Endoproteinase Glu-C", "E|"}), "EndoproteinaseE|");
    EXPECT_EQ(QuickDigestCaption({"", ""}), std::string(14, ' '));
}

TEST(ToolArea, MaskBitsFollowTheControls) {
    EXPECT_TRUE(IsToolVisible(127, 6));
    EXPECT_FALSE(IsToolVisible(127, 7));
    EXPECT_EQ(ToggleTool(127, 7), 255);
    EXPECT_EQ(ToggleTool(255, 0), 254);
    EXPECT_FALSE(IsToolVisible(-1, 40));
    EXPECT_EQ(ToggleTool(5, -1), 5);
}

TEST(ToolArea, ALayoutOfAllNineControlsSurvivesTheRoundTrip) {
    std::vector<std::pair<int, int>> places;
    for (int i = 0; i < kToolAreaControlCount; ++i) places.emplace_back(ToolTop(i % 3 + 1), 10 + 100 * i);
    const std::string layout = BuildToolLayout(places);
    // Five characters per control: longer than the forty a setting once kept.
    ASSERT_EQ(layout.size(), 45u);
    EXPECT_EQ(layout.substr(0, 10), "1001020110");
    const auto parsed = ParseToolLayout(layout, kToolAreaControlCount);
    ASSERT_EQ(parsed.size(), 9u);
    for (int i = 0; i < kToolAreaControlCount; ++i) {
        ASSERT_TRUE(parsed[i]) << i;
        EXPECT_EQ(*parsed[i], (ToolPlacement{i % 3 + 1, 10 + 100 * i}));
    }
}

TEST(ToolArea, BadLayoutsLeaveControlsWhereTheyAre) {
    EXPECT_TRUE(ParseToolLayout("100101", 9).empty());                        // wrong length: nothing applies
    EXPECT_TRUE(ParseToolLayout(std::string(40, '1'), 9).empty());            // cut at 40
    //                 row 4      left 0     not digits  left 2000  good
    const auto parsed = ParseToolLayout("40010" "10000" "1x010" "12000" "31999", 5);
    ASSERT_EQ(parsed.size(), 5u);
    EXPECT_FALSE(parsed[0] || parsed[1] || parsed[2] || parsed[3]);
    EXPECT_EQ(parsed[4], (ToolPlacement{3, 1999}));
    // Rows from pixel tops: anything above the area is row 1, anything below row 3.
    EXPECT_EQ(BuildToolLayout({{-30, 5}, {28, 12345}, {500, -4}}), "10005" "29999" "30000");
}

TEST(MassFileBox, TheDefaultFileIsChosenFirstInAnyCase) {
    EXPECT_EQ(InitialMassFile({"ALT.MSS", "aa_mass.mss"}, "AA_MASS"), "aa_mass.mss");
    EXPECT_EQ(InitialMassFile({"ALT.MSS", "B.MSS"}, "B.MSS"), "B.MSS");
    EXPECT_EQ(InitialMassFile({"ALT.MSS", "B.MSS"}, "AA_MASS.MSS"), "ALT.MSS");
    EXPECT_EQ(InitialMassFile({}, "AA_MASS.MSS"), "");
    EXPECT_TRUE(IsDefaultMassFile("Aa_Mass.MSS"));
    EXPECT_FALSE(IsDefaultMassFile("AA_MASS2.MSS"));
}

TEST(CysButton, EachClickMovesOneHydrogenAndAModifiedEntryRefuses) {
    MassTable table = defaultMassTable();
    ASSERT_EQ(CysState(table), 0);
    const double oxidised = table.entryFor('C').mass[kMonoMass];
    EXPECT_EQ(CysButtonCaption(0), "SS");
    EXPECT_TRUE(CysNeedsToggle(table, true));
    EXPECT_FALSE(CysNeedsToggle(table, false));

    EXPECT_EQ(ToggleCysState(table), CysToggle::Toggled);
    EXPECT_EQ(CysState(table), 1);
    EXPECT_NEAR(table.entryFor('C').mass[kMonoMass] - oxidised, 1.007825, 1e-5);
    EXPECT_EQ(ToggleCysState(table), CysToggle::Toggled);
    EXPECT_NEAR(table.entryFor('C').mass[kMonoMass], oxidised, 1e-9);

    ASSERT_TRUE(AdjustElementCount(table, 'C', "O", 1));   // a modified cysteine entry
    const MassTable before = table;
    EXPECT_EQ(ToggleCysState(table), CysToggle::WrongComposition);
    EXPECT_EQ(table.entryFor('C').formula, before.entryFor('C').formula);
    EXPECT_FALSE(CysNeedsToggle(table, true));
    EXPECT_EQ(CysButtonCaption(2), "Cys");
}

TEST(SiblingPrograms, OnlyExecutablesWhereTheRulesSayAreStarted) {
    test::ScratchFolder folder;
    std::filesystem::create_directories(folder.file("bin"));
    std::filesystem::create_directories(folder.file("quellr"));
    std::filesystem::create_directories(folder.file("tools"));
    auto executable = [&](const std::string& name) {
        const std::string path = folder.write(name, "#!/bin/sh\n");
        chmod(path.c_str(), 0755);
        return path;
    };
    const std::string sorvik = executable("bin/Sorvik");
    folder.write("bin/Splinta", "not executable");
    const std::string quellor = executable("quellr/Quellor");
    const std::string vantor = executable("tools/vantr");

    ProgramFolders folders;
    folders.executableFolder = folder.file("bin/");
    folders.installFolder = folder.path();
    EXPECT_EQ(SiblingProgramPath(SiblingProgram::Sorvik, folders, ""), sorvik);
    EXPECT_EQ(SiblingProgramPath(SiblingProgram::Splinta, folders, ""), "");
    EXPECT_EQ(SiblingProgramPath(SiblingProgram::Quellor, folders, ""), quellor);
    EXPECT_EQ(SiblingProgramPath(SiblingProgram::Vantor, folders, "relative:" + folder.file("tools")), vantor);

    // An empty install folder must not turn into "quellr/Quellor" taken from the current folder, nor may an
    // empty or relative PATH entry.
    const auto launch = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    folders.installFolder.clear();
    EXPECT_EQ(SiblingProgramPath(SiblingProgram::Quellor, folders, ""), "");
    folders.executableFolder.clear();
    EXPECT_EQ(SiblingProgramPath(SiblingProgram::Sorvik, folders, ":bin:./bin"), "");
    std::filesystem::current_path(launch);
    EXPECT_EQ(SiblingMissingText(SiblingProgram::Splinta), "Fragment Analyzer not found.");
}

TEST(TileSequenceWindow, ChildrenShareTheSpaceAndNoChildrenIsNoDivision) {
    EXPECT_TRUE(TileChildren(1000, 600, 0).empty());
    EXPECT_TRUE(TileChildren(1000, 0, 3).empty());
    EXPECT_EQ(TileChildren(1014, 600, 2), (std::vector<TileRect>{{0, 0, 1000, 300}, {0, 300, 1000, 300}}));
    // Four or more: the first four in a two-by-two grid, the rest keep their place.
    EXPECT_EQ(TileChildren(1014, 600, 6),
              (std::vector<TileRect>{{0, 0, 500, 300}, {500, 0, 500, 300}, {0, 300, 500, 300}, {500, 300, 500, 300}}));
}

TEST(FastaText, ResiduesComeInLinesOfSixty) {
    SequenceRecord record;
    record.name = "Test protein";
    SetResidues(record, std::string(60, 'A') + "GK");
    EXPECT_EQ(FastaLines(record), (std::vector<std::string>{">Test protein", std::string(60, 'A'), "GK"}));
    SetResidues(record, std::string(60, 'W'));
    EXPECT_EQ(FastaLines(record).size(), 2u);
    SetResidues(record, "");
    EXPECT_EQ(FastaLines(record), std::vector<std::string>{">Test protein"});
}

TEST(OpeningFiles, EveryRefusalNamesItsFileAndSaysWhatIsWrong) {
    test::ScratchFolder folder;
    const std::string empty = folder.write("empty.seq", "");
    const std::string binary = folder.write("b.seq", std::string("\x01\x02", 2));
    EXPECT_EQ(OpenRefusalText(LibraryFileKind::Missing, folder.file("gone.seq")), "File not present\r" + folder.file("gone.seq"));
    EXPECT_EQ(OpenRefusalText(LibraryFileKind::Missing, empty), "File is empty\r" + empty);
    EXPECT_EQ(OpenRefusalText(LibraryFileKind::Missing, folder.path()), "Cannot read file\r" + folder.path() + "\rIs a directory");
    EXPECT_EQ(OpenRefusalText(LibraryFileKind::TooLarge, binary), "File too big\r" + binary);
    EXPECT_EQ(OpenRefusalText(LibraryFileKind::Binary, binary), "File is binary type\r" + binary);
    EXPECT_EQ(OpenRefusalText(LibraryFileKind::FastaText, binary), "");
}

TEST(WindowSizes, TheMainWindowNeverOutgrowsTheScreen) {
    struct Case {
        int savedWidth, savedHeight;
        WindowSize available, expected;
    };
    for (const Case& c : {Case{0, 0, {1584, 944}, {1425, 849}},      // first start on a large screen
                          Case{0, 0, {1200, 760}, {1100, 720}},      // nine tenths would be below the first size
                          Case{0, 0, {1050, 600}, {1050, 600}},      // a scaled screen smaller than the first size
                          Case{5000, 4000, {1584, 944}, {1584, 944}},   // saved on a larger screen
                          Case{900, 500, {1584, 944}, {900, 500}},
                          Case{100, 50, {1584, 944}, {320, 240}},    // too small to use
                          Case{0, 0, {200, 150}, {200, 150}},        // a screen smaller than the smallest window
                          Case{900, 500, {}, {900, 500}}}) {         // no screen known
        EXPECT_EQ(MainWindowSize(c.savedWidth, c.savedHeight, c.available), c.expected)
            << c.savedWidth << "x" << c.savedHeight << " on " << c.available.width << "x" << c.available.height;
    }
}

TEST(WindowSizes, TileGivesEachWindowTheRoomItsContentNeeds) {
    // Two small windows side by side, each half of the area.
    EXPECT_EQ(TileWindows(1000, 600, {{300, 200}, {300, 200}}),
              (std::vector<TileRect>{{0, 0, 1000, 300}, {0, 300, 1000, 300}}));
    // A wide peptide list (900 px of buttons) and a sequence: rows, not columns, so both show their content.
    EXPECT_EQ(TileWindows(1400, 800, {{900, 300}, {560, 220}}),
              (std::vector<TileRect>{{0, 0, 1400, 400}, {0, 400, 1400, 400}}));
    // Three windows: the last row's window takes the whole width.
    EXPECT_EQ(TileWindows(1200, 800, {{560, 300}, {560, 300}, {560, 300}}),
              (std::vector<TileRect>{{0, 0, 600, 400}, {600, 0, 600, 400}, {0, 400, 1200, 400}}));
    // More than fits: every window keeps the size it needs and stays inside the area, overlapping.
    const std::vector<TileRect> crowded = TileWindows(800, 500, std::vector<WindowSize>(6, {600, 300}));
    ASSERT_EQ(crowded.size(), 6u);
    for (const TileRect& r : crowded) {
        EXPECT_EQ(r.width, 600);
        EXPECT_EQ(r.height, 300);
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.left + r.width, 800);
        EXPECT_LE(r.top + r.height, 500);
    }
    // Larger than the area itself: clipped to it.
    EXPECT_EQ(TileWindows(500, 400, {{900, 900}}), (std::vector<TileRect>{{0, 0, 500, 400}}));
    EXPECT_TRUE(TileWindows(500, 400, {}).empty());
}

TEST(WindowSizes, CascadeKeepsSizesStepsByATitleBarAndStartsOverAtTheEdge) {
    const std::vector<TileRect> rects =
        CascadeWindows(1000, 500, {{700, 300}, {900, 600}, {300, 100}, {700, 300}, {700, 300}}, 100, {560, 220});
    ASSERT_EQ(rects.size(), 5u);
    EXPECT_EQ(rects[0], (TileRect{0, 0, 700, 300}));
    EXPECT_EQ(rects[1], (TileRect{100, 100, 900, 400}));   // cut to the area, never below the smallest
    EXPECT_EQ(rects[2], (TileRect{200, 200, 560, 220}));   // grown to the smallest readable size
    EXPECT_EQ(rects[3], (TileRect{0, 0, 700, 300}));       // 300 + 220 would pass the bottom: back to the corner
    EXPECT_EQ(rects[4], (TileRect{100, 100, 700, 300}));
    // An area smaller than the smallest window: every window fills it.
    EXPECT_EQ(CascadeWindows(400, 200, {{700, 300}}, 20, {560, 220}), (std::vector<TileRect>{{0, 0, 400, 200}}));
    EXPECT_TRUE(CascadeWindows(400, 200, {}, 20, {560, 220}).empty());
}

}  // namespace
}  // namespace korva
