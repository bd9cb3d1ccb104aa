/*
 * Tests that turn typed dialog input into a search request through AcceptDigestSearchInput. The
 * function copies the limits, keeps the ticked masses of at least 200 Da in ascending order, parks
 * unticked rows as ladder tags, clears stale ladder data and some mode and option bits, and
 * decides on rebuilding or switching the mass file. A RecordingSink installed through
 * ScopedMessageSink captures the messages and questions the input step raises, and its default
 * answer settles any question. Other tests cover the pre-screen list and clipboard, building the
 * record for one multiple-search job, and turning mass-list blocks or loose files into jobs.
 */
#include "dbsearch/digest_search_input.h"

#include <gtest/gtest.h>

#include "platform/message_sink.h"
#include "tests/test_support.h"

namespace korva {
namespace {

DigestSearchInput typedInput() {
    DigestSearchInput input;
    // In order: low and high mass, 50 ppm tolerance, 0.25 floor, mono limit 3000, 1 overlap, 4
    // minimum hits, ion type.
    input.limits = {20, 90, 50, 0.25, 3000, 1, 4, kMassTypePlusH};
    // The rows cover each edge case: exactly 200 Da, just below it, near zero, unticked, zero
    // mass, and residues longer than 12.
    input.rows = {{1500.5, true, ""},   {200.0, true, "AK"},  {199.99, true, ""},  {0.05, true, "ZZ"},
                  {2100.1, false, "PEPTIDE"}, {0, true, "LADDER"}, {950.25, true, "ACDEFGHIKLMNPQ"}};
    input.tagChoice = ResidueTagChoice::Composition;
    input.info = "sample 7";
    input.database = "/db/SPROT.DA2";
    input.enzymeIndex = 2;
    return input;
}

TEST(DigestSearchInput, OkStepsBuildTheRecordTheSearchGets) {
    RecordingSink sink;
    ScopedMessageSink scope(sink);
    DigestSearchInput input = typedInput();
    input.record.mode = kSearchModeResidueTags | kSearchModeKeepDigestDatabase | kSearchModeShowPi;
    input.record.options = kSearchOptionMultiple | kSearchOptionMassFileSwitched | kSearchOptionOnLine | 1;
    input.record.ladderCount = 2;
    input.record.ladderTags = {"OLD", "TAGS", "", ""};
    input.record.rows[299].mass = 5555;   // left over from an earlier list: must leave no trace

    // The empty context means no system folder and no mass file, so no switching question can
    // arise.
    const DigestSearchRequest request = AcceptDigestSearchInput(input, {});
    const DigestSearchRecord& r = request.record;
    EXPECT_EQ(r.lowMass, 20);
    EXPECT_EQ(r.highMass, 90);
    // The 50 ppm typed in is stored as a percent, 50 / 10,000 = 0.005.
    EXPECT_DOUBLE_EQ(r.tolerance.value, 0.005);
    EXPECT_DOUBLE_EQ(r.tolerance.floor, 0.25);
    EXPECT_EQ(r.monoMassLimit, 3000);
    EXPECT_EQ(r.overlaps, 1);
    EXPECT_EQ(r.minHits, 4);
    EXPECT_EQ(r.ionType, kMassTypePlusH);
    EXPECT_EQ(r.info, "sample 7");
    EXPECT_EQ(r.database, "/db/SPROT.DA2");
    // The enzyme index from the dialog is 0-based, while the record's enzyme number is 1-based, so
    // 2 becomes 3.
    EXPECT_EQ(r.enzymeNumber, 3);
    // Ladder data from an earlier search is cleared.
    EXPECT_EQ(r.ladderCount, 0);
    EXPECT_EQ(r.ladderTags[0], "");
    // Mode: the engine's bit 1 cleared, the stored bit 16 left as it was; options: 16 and 32 cleared.
    EXPECT_EQ(r.mode, kSearchModeKeepDigestDatabase | kSearchModeShowPi);
    EXPECT_EQ(r.options, kSearchOptionOnLine | 1);
    // No rebuild is asked for, because neither raw FASTA nor index replacement is set.
    EXPECT_FALSE(request.rebuildDigestDatabase);
    EXPECT_TRUE(request.saveAsDefaults);

    // Exactly 200 Da stays; 199.99 Da goes with the message; the unticked row is a ladder tag to be; the row of
    // no mass was never taken; residues are cut to 12 and carry the composition letter.
    struct Row {
        double mass;
        uint8_t ok;
        const char* residues;
    };
    // The rows are sorted by ascending mass, and the 14-letter residue string is cut to its first
    // 12 letters.
    const std::vector<Row> expected = {{200.0, 1, "AK"}, {950.25, 1, "ACDEFGHIKLMN"}, {1500.5, 1, ""}};
    ASSERT_EQ(r.massCount, 3);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(r.rows[i].mass, expected[i].mass) << i;
        EXPECT_EQ(r.rows[i].ok, expected[i].ok) << i;
        EXPECT_EQ(r.rows[i].residues, expected[i].residues) << i;
        EXPECT_EQ(r.rows[i].tagLetter, 'C') << i;
    }
    // The 5555 planted in row 299 must be gone, so only the three accepted rows have a nonzero
    // mass.
    int ladders = 0, filled = 0;
    for (const MassRow& row : r.rows) {
        if (row.mass != 0) ++filled;
        // The unticked PEPTIDE row survives with mass 0 and `ok` 0, which is how a pending ladder
        // tag is kept.
        if (row.mass == 0 && row.residues == "PEPTIDE" && row.ok == 0) ++ladders;
    }
    EXPECT_EQ(filled, 3);
    EXPECT_EQ(ladders, 1);
    // Two masses are below 200 Da (199.99 and 0.05), but the message is raised only once.
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, kLowMassRemovedMessage);
    EXPECT_EQ(sink.entries[0].kind, MessageKind::Information);

    // Without a mass below 200 Da nothing is said.
    sink.entries.clear();
    input.rows = {{1500.5, true, ""}};
    // Both the request's notices and the sink stay empty.
    EXPECT_TRUE(AcceptDigestSearchInput(input, {}).notices.empty());
    EXPECT_TRUE(sink.entries.empty());
}

// Each choice sets the letter on every accepted row, and TagChoiceOf maps the letter back to the
// choice.
TEST(DigestSearchInput, TagLettersNameTheTestTheSearchRuns) {
    struct Case {
        ResidueTagChoice choice;
        char letter;
    };
    for (const Case& c : {Case{ResidueTagChoice::Sequence, 'S'}, Case{ResidueTagChoice::Composition, 'C'},
                          Case{ResidueTagChoice::NTerminus, 'N'}}) {
        DigestSearchInput input = typedInput();
        input.tagChoice = c.choice;
        EXPECT_EQ(AcceptDigestSearchInput(input, {}).record.rows[0].tagLetter, c.letter);
        EXPECT_EQ(TagChoiceOf(c.letter), c.choice);
    }
}

TEST(DigestSearchInput, ReplaceIndexFilesAsksForANewDigestDatabase) {
    struct Case {
        bool rawFasta, replace, rebuild;
    };
    // A rebuild needs both a raw FASTA database and the replace option. Either one alone does
    // nothing.
    for (const Case& c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        DigestSearchInput input = typedInput();
        input.rawFasta = c.rawFasta;
        input.replaceIndexFiles = c.replace;
        const DigestSearchRequest request = AcceptDigestSearchInput(input, {});
        EXPECT_EQ(request.rebuildDigestDatabase, c.rebuild);
        // The keep-digest-database bit is off in every case.
        EXPECT_EQ(request.record.mode & kSearchModeKeepDigestDatabase, 0);
    }
}

TEST(DigestSearchInput, DatabaseMassFileSwitchesOnlyWithinTheSystemFolder) {
    // Only this folder holds MONO.MSS, so it is the only file that can be switched to.
    test::ScratchFolder system;
    system.write("MONO.MSS", "x");
    DigestInfo info;
    struct Case {
        const char* massFile;
        uint16_t mode;
        MessageAnswer answer;
        const char* switched;
        bool asked;
    };
    // A lowercase name matches the file. An answer of No declines the switch. The load-mass-file
    // mode switches without asking. The file already in use, paths that leave the folder and a
    // missing file are all ignored without a question.
    for (const Case& c : {Case{"mono.mss", 0, MessageAnswer::Yes, "MONO.MSS", true},
                          Case{"MONO.MSS", 0, MessageAnswer::No, "", true},
                          Case{"MONO.MSS", kSearchModeLoadMassFile, MessageAnswer::No, "MONO.MSS", false},
                          Case{"AA_MASS.MSS", 0, MessageAnswer::Yes, "", false},   // the one in use
                          Case{"../MONO.MSS", 0, MessageAnswer::Yes, "", false},
                          Case{"/etc/passwd", 0, MessageAnswer::Yes, "", false},
                          Case{"GONE.MSS", 0, MessageAnswer::Yes, "", false}}) {
        RecordingSink sink;
        ScopedMessageSink scope(sink);
        sink.defaultAnswer = c.answer;
        info.massFile = c.massFile;
        const DigestSearchRequest request =
            AcceptDigestSearchInput(typedInput(), {"AA_MASS", system.path(), c.mode, info});
        EXPECT_EQ(request.switchMassFile, c.switched) << c.massFile;
        // The mass-file-switched option bit is set exactly when a file name comes back.
        EXPECT_EQ((request.record.options & kSearchOptionMassFileSwitched) != 0, *c.switched != 0) << c.massFile;
        EXPECT_EQ(!sink.entries.empty() && sink.entries[0].text == kMassFileQuestion, c.asked) << c.massFile;
    }
}

TEST(DigestSearchInput, PreScreenCopyAndMultipleRecords) {
    const std::vector<MassGridRow> rows = {{1500.5, true, "AK"}, {1.5, true, ""}, {800, false, ""}, {1200, true, ""}};
    // Rows keep their input order, and the 1.5 Da row is left out. The unticked 800 is kept but
    // switched off, and the list ends with a zero mass.
    PeakList list = PreScreenList(rows);
    EXPECT_EQ(list[0].mass, 1500.5);
    EXPECT_EQ(list[1].mass, 800);
    EXPECT_EQ(list[1].on, 0);
    EXPECT_EQ(list[3].mass, 0);
    list[2].on = 0;   // switched off in the dialog
    // Switching 1200 off in the list unticks that row. The rows come back in ascending mass order,
    // and 1.5 stays out.
    EXPECT_EQ(RowsAfterPreScreen(rows, list), (std::vector<MassGridRow>{{800, false, ""}, {1200, false, ""},
                                                                        {1500.5, true, "AK"}}));

    // Masses print with four decimals, right-aligned in 10 characters, one per CRLF line. Here
    // only the first two rows appear.
    EXPECT_EQ(MassListClipboardText({{1500.5, true, ""}, {12345.67891, true, ""}, {0, true, ""}, {99, true, ""}}),
              " 1500.5000\r\n12345.6789\r\n");

    DigestSearchRecord base;
    base.options = kSearchOptionSaveReport;
    // A leftover row from an earlier record that the new record must clear.
    base.rows[5] = {777, 0, 1, 'S', 0, 0, 0, "OLD", 0};
    int low = 0;
    // Two of the four masses remain, sorted in ascending order. `low` reports 1 through the
    // pointer, and the Multiple option is added to the ones already set.
    const DigestSearchRecord r = MultipleSearchRecord(base, {2000, 150, 1000, 0.05}, "/out/sample_1", &low);
    EXPECT_EQ(r.options, kSearchOptionSaveReport | kSearchOptionMultiple);
    EXPECT_EQ(r.info, "/out/sample_1");
    EXPECT_EQ(r.massCount, 2);
    EXPECT_EQ(r.rows[0].mass, 1000);
    EXPECT_EQ(r.rows[1].mass, 2000);
    EXPECT_EQ(r.rows[1].ok, 1);
    EXPECT_EQ(r.rows[5], MassRow{});
    EXPECT_EQ(low, 1);
}

TEST(DigestSearchInput, MultipleSearchJobsFromBlocksAndFiles) {
    test::ScratchFolder folder;
    RecordingSink sink;
    ScopedMessageSink scope(sink);
    MultipleSearchPlan plan;
    plan.record.options = kSearchOptionSaveReport;
    // The blocks are: a name containing path characters, an empty block, and two blocks with the
    // same name.
    plan.massListFile = folder.write("list.pml", ">../../etc/x\r\n1500\r\n900\r\n>empty\r\n>same\r\n2000\r\n>same\r\n2100\r\n");
    plan.destinationFolder = "/results";
    std::vector<SearchJob> jobs = MultipleSearchJobs(plan);
    ASSERT_EQ(jobs.size(), 3u);
    // Each '.' and '/' in the block name becomes '_', so the job's name cannot climb out of the
    // destination folder.
    EXPECT_EQ(jobs[0].record.info, "/results/______etc_x");
    // The empty block produces no job.
    EXPECT_EQ(jobs[0].record.massCount, 2);
    EXPECT_EQ(jobs[1].record.info, "/results/same");
    // A repeated name gets "-2" so it does not overwrite the first job's output.
    EXPECT_EQ(jobs[2].record.info, "/results/same-2");
    EXPECT_EQ(jobs[2].record.options, kSearchOptionSaveReport | kSearchOptionMultiple);

    plan.massListFile.clear();
    // A text file of masses, a binary file and a missing file.
    plan.files = {folder.write("a.txt", "1000\n1100\n"), folder.write("b.bin", std::string("\x01\x02\x00", 3)),
                  folder.file("missing.txt")};
    jobs = MultipleSearchJobs(plan);
    // Only the readable text file becomes a job. Its info field is the file's own path.
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].record.info, plan.files[0]);
    EXPECT_EQ(jobs[0].record.massCount, 2);
}

}  // namespace
}  // namespace korva
