/*
 * Tests for the digest result model and the helpers around it. A fresh DigestResultFixture per
 * test supplies a built database, a name table, `search()` to run a search on given masses and
 * `runMass()` to compute the masses of peptide runs. Each model test first constructs the model
 * from a saved result and settings, then calls `open(messages)`, and only then reads rows, cells,
 * footers and reports. `setActiveRow` must come before `fitHint`, `massListLines`, `massPanel` and
 * `redoRecord`, because those read the active protein. Other tests exercise .pms saving and
 * loading, list and file combining, precision text and mass-list appending.
 */
#include "dbsearch/digest_result.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/file_util.h"
#include "tests/dbsearch/digest_result_fixture.h"

namespace korva {
namespace {

using test::DigestResultFixture;

// Only `optimize` and `mode` are set, so every other setting keeps its default and a test changes
// one thing at a time.
DigestResultSettings settingsWith(int32_t optimize, uint16_t mode = 0) {
    DigestResultSettings s;
    s.optimize = optimize;
    s.mode = mode;
    return s;
}

// Linear search over the rows by accession. It returns -1 when no row carries it, so tests that
// need the row first assert it is found.
int rowOf(const DigestResultModel& model, const std::string& accession) {
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.protein(row).accession == accession) return row;
    return -1;
}

// gtest constructs this fixture anew for each TEST_F, so a test that edits the fixture's files
// leaves no trace in the next one.
class DigestResultTest : public ::testing::Test {
protected:
    DigestResultFixture f;
    // MSTLLK (P1, P2, P3), the run AAK EGGK GGR of P1, and a mass nothing explains.
    std::vector<double> masses() const { return {f.runMass(1, 1, 1), f.runMass(1, 2, 3), 2999.5}; }
};

// With optimisation off, the optimised score must be a plain copy of the raw score on every row.
// P1, which explains two of the masses, ranks first and shows "2/0" in the hit column.
TEST_F(DigestResultTest, WithoutOptimisationOptScoreIsTheScore) {
    // Every later step reads the fixture database, so a failed build stops the test here and
    // prints the build error.
    ASSERT_EQ(f.build.status, DigestBuildStatus::Done) << f.build.error;
    DigestResultModel model(f.search(masses()), settingsWith(0), f.table);
    std::vector<std::string> messages;
    model.open(messages);
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(model.rowCount(), 3);
    for (int row = 0; row < model.rowCount(); ++row) EXPECT_EQ(model.protein(row).optimizedScore, model.protein(row).score);
    EXPECT_EQ(model.protein(0).accession, "P1");
    EXPECT_EQ(model.cell(0, 1), "2/0");
}

// Tryptic rules only change proteins whose matched run breaks at a cleavage site the rules reject.
TEST_F(DigestResultTest, TrypticRulesReweighAnExplainedRun) {
    DigestResultModel model(f.search(masses()), settingsWith(kOptimizeTrypticRules), f.table);
    std::vector<std::string> messages;
    model.open(messages);
    const ProteinScore& p1 = model.protein(rowOf(model, "P1"));
    // the inner K of AAK|EGGK|GGR is followed by E: the run of 3 weighs as a run of 2
    const auto& w = model.result().record.overlapWeights;
    // The optimised score swaps the length-3 run weight for the length-2 weight. With weights {5,
    // 8, 12} and a score of 40, for example, the result is 40 + 8 - 12 = 36.
    EXPECT_EQ(p1.optimizedScore, p1.score + w[1] - w[2]);
    const ProteinScore& p2 = model.protein(rowOf(model, "P2"));
    // P2 explains MSTLLK only, a single peptide with no inner site, so its score is left
    // unchanged.
    EXPECT_EQ(p2.optimizedScore, p2.score);
    EXPECT_EQ(model.footer(), "Search time:  1.3 sec. - Optimization:  + PMS");
}

// Each listed mass is shifted by the same offset, so a linear fit over P1's matches should bring
// them back into line.
TEST_F(DigestResultTest, LinearFitCalibratesAShiftedList) {
    std::vector<double> shifted;
    // AAK and GGR lie 40 mDa apart, inside each other's windows once shifted: left out
    for (int k : {1, 5, 6, 7}) shifted.push_back(f.runMass(1, k, 1, 70));
    SavedDigestResult result = f.search(shifted);
    // The low bit set next to the linear-fit flag shows up in the footer as "1 Overlap(s)".
    DigestResultModel model(result, settingsWith(kOptimizeLinearFit | 1), f.table);
    std::vector<std::string> messages;
    model.open(messages);
    const ProteinScore& p1 = model.protein(rowOf(model, "P1"));
    EXPECT_EQ(p1.matchCount, 4);
    // All four shifted masses must fall on the fitted line, and the fit must leave at most 1 as
    // the mean difference.
    EXPECT_GE(p1.fitCount, 4);
    EXPECT_LE(p1.meanFitDifference, 1);
    model.setActiveRow(rowOf(model, "P1"));
    // The fitted slope comes out at 1.0000, because the shift moves every mass in the same way.
    EXPECT_NE(model.fitHint().find("b:  1.0000"), std::string::npos) << model.fitHint();
    // A mean ppm of at least 60 shows that the reported errors are still those of the shifted
    // input.
    EXPECT_GE(p1.meanPpm, 60);
    EXPECT_NE(model.footer().find("1 Overlap(s) + Linear fit"), std::string::npos);
}

// A single match cannot define a line, so the fit count stays at 1 and the footer explains why
// instead of showing a fit.
TEST_F(DigestResultTest, OneMatchedMassGivesNoLineAndTheFooterSaysSo) {
    DigestResultModel model(f.search({f.runMass(1, 7, 1)}), settingsWith(kOptimizeLinearFit), f.table);
    std::vector<std::string> messages;
    model.open(messages);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.protein(0).fitCount, 1);
    EXPECT_NE(model.footer().find("no line through the matches of 1"), std::string::npos);
}

// In pI mode the model reads each entry from the database, so every pI must fall inside the
// plausible 3–12 range.
TEST_F(DigestResultTest, PIComesFromTheEntry) {
    DigestResultModel model(f.search(masses()), settingsWith(0, kSearchModeShowPi), f.table);
    std::vector<std::string> messages;
    model.open(messages);
    for (int row = 0; row < model.rowCount(); ++row) {
        EXPECT_GT(model.protein(row).pI, 3) << row;
        EXPECT_LT(model.protein(row).pI, 12) << row;
    }
    // the full entry name replaces the description once read
    EXPECT_EQ(model.cell(rowOf(model, "P1"), 4), "first protein OS=Test");
}

// Read straight from the saved result, bypassing the model, to check the attribute bytes of P1's
// sequence.
TEST_F(DigestResultTest, EntryHighlightsMatchedRuns) {
    const SavedDigestResult r = f.search(masses());
    const ProteinScore& p1 = r.table.slots[0];
    std::string error;
    const auto entry = ReadResultEntry(p1, r.database, f.table, error);
    ASSERT_TRUE(entry) << error;
    EXPECT_EQ(entry->record.id, "P1");
    const std::string_view sequence = entry->record.sequence();
    const size_t run = sequence.find("AAKEGGKGGR");
    for (size_t k = 0; k < sequence.size(); ++k) {
        // Positions 0–5 are MSTLLK at the start, and the 10 positions from `run` are AAKEGGKGGR.
        // Only these carry the low-nibble mark 9.
        const bool inside = k < 6 || (k >= run && k < run + 10);
        EXPECT_EQ(entry->record.attributes[k] & 0x0f, inside ? 9 : 0) << k;
    }
}

// A result saved with the name file's first 10 header characters shows, retrieves and combines by the
// indexer's accession.
TEST_F(DigestResultTest, UniProtHeadersGiveTheIndexersAccession) {
    // The stored accession is replaced by a raw header fragment in the "sp|ID|" form.
    SavedDigestResult r = f.search(masses());
    r.table.slots[0].accession = "sp|P29972|";
    std::string error;
    const auto entry = ReadResultEntry(r.table.slots[0], r.database, f.table, error);
    ASSERT_TRUE(entry) << error;
    // Entry reading, the combined list and the model's ID column (column 5) must all show the bare
    // ID taken from between the bars.
    EXPECT_EQ(entry->record.id, "P29972");
    EXPECT_EQ(CombinedList(r).front().accession, "P29972");
    DigestResultModel model(r, settingsWith(0), f.table);
    std::vector<std::string> messages;
    model.open(messages);
    const int row = rowOf(model, "P29972");
    ASSERT_GE(row, 0);
    EXPECT_EQ(model.cell(row, 5), "P29972");
}

// The loop sorts by every one of the 10 columns, and no sort may add or lose a row.
TEST_F(DigestResultTest, SortingKeepsRanksAndRowsFollow) {
    DigestResultModel model(f.search(masses()), settingsWith(0), f.table);
    std::vector<std::string> messages;
    model.open(messages);
    for (int column = 0; column < 10; ++column) {
        model.sortBy(column);
        ASSERT_EQ(model.rowCount(), 3);
    }
    // Column 5 sorts by ID in ascending order.
    model.sortBy(5);
    EXPECT_EQ(model.cell(0, 5), "P1");
    EXPECT_EQ(model.cell(2, 5), "P3");
    // Column 8 sorts by mass in descending order, and P1 is the heaviest of the three proteins.
    model.sortBy(8);   // kDa, heaviest first
    EXPECT_EQ(model.cell(0, 5), "P1");
}

TEST_F(DigestResultTest, MassListAndClipboard) {
    DigestResultModel model(f.search(masses()), settingsWith(0), f.table);
    std::vector<std::string> messages;
    model.open(messages);
    model.setActiveRow(rowOf(model, "P1"));
    // The mass list has a header line and then one line per input mass.
    const auto lines = model.massListLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Input\tDatabase\tDifference");
    // A mass that the active protein does not explain prints with three decimals and "No match" in
    // place of the database and difference columns.
    EXPECT_EQ(lines[3], " 2999.500\tNo match");
    EXPECT_NE(lines[1].find('\t'), std::string::npos);
    // The clipboard text uses CRLF line ends. Its first line is the column header, and each rank
    // row starts with the rank, then the hit text.
    const std::string clip = model.clipboardText();
    EXPECT_EQ(clip.substr(0, clip.find("\r\n")), "#\tHit\tScore\tOpt.Sc.\tName\tID\tCov.\tpI\tkDa.");
    EXPECT_NE(clip.find("\r\n1\t2/0\t"), std::string::npos) << clip;
    EXPECT_NE(clip.find("\tP1\t"), std::string::npos) << clip;
    // The mass panel shows the active protein's mass divided by 1000, as std::to_string prints
    // that value.
    EXPECT_EQ(model.massPanel(), "Mass: " + std::to_string(model.protein(model.activeRow()).proteinMass / 1000) + " Da");
}

// Changes made through `setSettings` after `open` must reach the redo record.
TEST_F(DigestResultTest, RedoNotIdentifiedDropsOnlyTheActiveProteinsMasses) {
    DigestResultModel model(f.search(masses()), settingsWith(0), f.table);
    std::vector<std::string> messages;
    model.open(messages);
    DigestResultSettings s = settingsWith(0);
    s.sequenceBonus = 11;
    s.scoreMode = 2;
    model.setSettings(s);
    // P2 explains only MSTLLK, so a not-identified redo drops just that mass.
    model.setActiveRow(rowOf(model, "P2"));   // P2 explains MSTLLK only
    // The redo record keeps the other masses in their original order and clears the rows after
    // them to zero.
    const DigestSearchRecord redo = model.redoRecord(true);
    EXPECT_EQ(redo.redoCount, 1);
    EXPECT_EQ(redo.sequenceBonus, 11);
    EXPECT_EQ(redo.scoreMode, 2);
    ASSERT_EQ(redo.massCount, 2);
    EXPECT_NEAR(redo.rows[0].mass, f.runMass(1, 2, 3), 1e-9);
    EXPECT_EQ(redo.rows[1].mass, 2999.5);
    EXPECT_EQ(redo.rows[2].mass, 0);
    // With `false` every input mass is kept.
    EXPECT_EQ(model.redoRecord(false).massCount, 3);
}

TEST_F(DigestResultTest, SavedResultLoadsBackAndARebuiltDatabaseIsNoticed) {
    DigestResultModel model(f.search(masses()), settingsWith(kOptimizeTrypticRules), f.table);
    std::vector<std::string> messages;
    model.open(messages);
    std::string error;
    const std::string path = f.folder.file("r.pms");
    // The save is written into the fixture's scratch folder, so nothing outside it changes.
    ASSERT_TRUE(model.save(path, error)) << error;

    // An empty result is replaced by the loaded file. An empty message means the stored database
    // still matches.
    DigestResultModel loaded(SavedDigestResult{}, settingsWith(kOptimizeTrypticRules), f.table);
    std::string message;
    ASSERT_TRUE(loaded.load(path, message));
    EXPECT_EQ(message, "");
    loaded.open(messages);
    // Every row and every one of the 10 columns must read the same after the round trip through
    // the file.
    ASSERT_EQ(loaded.rowCount(), model.rowCount());
    for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < 10; ++column) EXPECT_EQ(loaded.cell(row, column), model.cell(row, column));

    // the same number of entries made with another enzyme is another database
    DigestInfo other = f.info;
    // Only the enzyme condition changes, so the entry count alone cannot tell the two databases
    // apart.
    other.condition = "/D-";
    ASSERT_TRUE(writeFileAtomically(f.base + ".INF", WriteDigestInfoText(other)).ok);
    // A database that no longer matches still loads, but with a warning. The record's database
    // path is cleared and no .DA2 is opened.
    ASSERT_TRUE(loaded.load(path, message));
    EXPECT_EQ(message, "Database version error.\rUnable to calculate precision!");
    EXPECT_EQ(loaded.result().record.database, "");
    EXPECT_FALSE(loaded.database().da2);

    std::ofstream(f.folder.file("bad.pms"), std::ios::binary) << "not a result";
    // A file that does not parse fails to load, and the message names version incompatibility.
    EXPECT_FALSE(loaded.load(f.folder.file("bad.pms"), message));
    EXPECT_EQ(message, "Error reading file.\rMost likely caused by incompatible KORVA versions");
}

// The stored percent is printed back as ppm, which is the percent value times 10,000. For example,
// 0.00125 % gives 12.5 ppm. The third Tolerance field does not affect the text.
TEST(DigestResultTexts, PrecisionReadsBackInThePpmTyped) {
    struct Case { double percent; const char* text; };
    for (const Case& c : {Case{0.005, "50 ppm"}, Case{0.1, "1000 ppm"}, Case{0.00125, "12.5 ppm"}, Case{0.001, "10 ppm"}})
        EXPECT_EQ(PrecisionText(Tolerance{Tolerance::Unit::Percent, c.percent, 0.5}), c.text) << c.percent;
}

// The masses are shifted by different amounts, and the third one carries an added +15.997 Da.
TEST_F(DigestResultTest, ReportMatchesTheCheckedInText) {
    // off by a few ppm, and an oxidised methionine
    const std::vector<double> measured = {f.runMass(1, 1, 1, 30), f.runMass(1, 2, 3, -20), f.runMass(1, 5, 1) + 15.997,
                                          2999.5};
    DigestResultModel model(f.search(measured), settingsWith(kOptimizeTrypticRules), f.table);
    std::vector<std::string> messages;
    model.open(messages);
    std::vector<std::string> lines = model.report(rowOf(model, "P1"), true);
    // the database path is the scratch folder's
    for (std::string& line : lines)
        if (line.rfind("Search database: ", 0) == 0) line = "Search database: (path)";
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    const std::string expectedPath = test::dataFolder() + "/../tests/dbsearch/data/digest_report_p1.txt";
    // Setting KORVA_WRITE_EXPECTED rewrites the checked-in text from this run, so the comparison
    // that follows then always passes.
    if (std::getenv("KORVA_WRITE_EXPECTED")) std::ofstream(expectedPath, std::ios::binary) << text;
    EXPECT_EQ(text, test::readFile(expectedPath));
    // A row index past the table gives a one-line summary instead of a report. The row is shown
    // 1-based (index 7 prints as 8), with CR as the separator.
    EXPECT_EQ(model.report(7, false).front(), "Active row: 8\rTable size: " + std::to_string(model.rowCount()));
}

TEST(DigestResultCombine, ListsAreMergedByScoreAndAccession) {
    // The builder gives every protein the same mass, 1000000, and a name that is "d" plus its
    // accession, so only score and accession decide the order.
    auto list = [](std::vector<std::pair<std::string, int>> entries) {
        std::vector<CombinedProtein> out;
        for (auto& [acc, score] : entries) out.push_back({score, 1000000, acc, "d" + acc});
        return out;
    };
    // disjoint: merged by score, the first list first on equal scores
    auto merged = CombineLists(list({{"A", 30}, {"B", 10}}), list({{"C", 20}, {"D", 10}}));
    std::vector<std::string> order;
    for (const auto& p : merged) order.push_back(p.accession + ":" + std::to_string(p.score));
    // Ordering is by score, descending. On a tie (B and D at 10), the entry from the first list
    // comes first.
    EXPECT_EQ(order, (std::vector<std::string>{"A:30", "C:20", "B:10", "D:10"}));
    // shared accessions add up and are listed once; blank accessions are different proteins
    merged = CombineLists(list({{"A", 30}, {"", 5}, {"B", 10}}), list({{"B", 25}, {"", 7}}));
    order.clear();
    for (const auto& p : merged) order.push_back(p.accession + ":" + std::to_string(p.score));
    // B appears in both lists, so its scores add up: 10 + 25 = 35. The two blank accessions are
    // not merged and stay separate at 7 and 5.
    EXPECT_EQ(order, (std::vector<std::string>{"B:35", "A:30", ":7", ":5"}));
    // never more than 400
    std::vector<std::pair<std::string, int>> many;
    for (int k = 0; k < 300; ++k) many.push_back({"X" + std::to_string(k), 300 - k});
    std::vector<std::pair<std::string, int>> others;
    for (int k = 0; k < 300; ++k) others.push_back({"Y" + std::to_string(k), 300 - k});
    // 600 distinct proteins go in, and the merge keeps only 400.
    EXPECT_EQ(CombineLists(list(many), list(others)).size(), 400u);
}

TEST_F(DigestResultTest, CombiningFiles) {
    const SavedDigestResult first = f.search(masses());
    const SavedDigestResult second = f.search({f.runMass(1, 7, 1), f.runMass(2, 2, 1)});
    std::string error;
    std::vector<std::string> paths;
    // The eleven files alternate between the two results: even indices hold `first`, odd indices
    // hold `second`.
    for (int k = 0; k < 11; ++k) {
        paths.push_back(f.folder.file("c" + std::to_string(k) + ".pms"));
        ASSERT_TRUE(SavePms(paths.back(), k % 2 ? second : first, error));
    }
    std::vector<std::string> steps;
    // The missing third path produces no message and no progress step. Two files still load, so
    // the combine goes ahead.
    const CombineOutcome two = CombineFiles({paths[0], paths[1], f.folder.file("missing.pms")},
                                            [&](const std::string& step) { steps.push_back(step); });
    ASSERT_TRUE(two.done);
    EXPECT_EQ(steps, (std::vector<std::string>{"Loading file c0.pms", "Loading file c1.pms", "Comparing files"}));
    EXPECT_TRUE(two.messages.empty());
    int p1 = 0;
    for (const auto& p : two.proteins)
        if (p.accession == "P1") p1 = p.score;
    // P1 is first in both saved tables, and its combined score is the sum of its two scores.
    EXPECT_EQ(p1, first.table.slots[0].score + second.table.slots[0].score);

    const CombineOutcome eleven = CombineFiles(paths);
    ASSERT_TRUE(eleven.done);
    ASSERT_FALSE(eleven.messages.empty());
    // Beyond ten files a notice is added, but the combine still completes.
    EXPECT_EQ(eleven.messages[0].text, "Only the first 10 files will be combined");

    const CombineOutcome one = CombineFiles({paths[0], f.folder.file("missing.pms")});
    EXPECT_FALSE(one.done);
    // Once the missing file is dropped, only one file is left, and that is not enough to combine.
    EXPECT_EQ(one.messages, (std::vector<Message>{{MessageKind::Information, "You have to select more than 1 file in order to combine!"}}));

    std::ofstream(f.folder.file("bad.pms"), std::ios::binary) << "x";
    const CombineOutcome bad = CombineFiles({f.folder.file("bad.pms"), paths[0]});
    EXPECT_FALSE(bad.done);
    // A file that cannot be read stops the whole combine with an error that names it.
    EXPECT_EQ(bad.messages, (std::vector<Message>{{MessageKind::Error, "File bad.pms is incompatible"}}));
    EXPECT_EQ(CombinedLines(two.proteins)[0], "#\tScore\tMass\tID\tName");
}

TEST_F(DigestResultTest, MassListBlockIsAppended) {
    // The existing block uses CRLF line ends. The new block must follow it directly.
    const std::string path = f.folder.write("pmsSearchData.pml", ">old\r\n1000.0000\r\n");
    std::string error;
    ASSERT_TRUE(AppendMassListBlock(path, "fixture", f.search(masses()).record, error)) << error;
    const std::string text = test::readFile(path);
    // The first 19 characters cover the old block, unchanged, and the '>' and first letter of the
    // new block.
    EXPECT_EQ(text.substr(0, 19), ">old\r\n1000.0000\r\n>f");
    EXPECT_NE(text.find(">fixture\r\n"), std::string::npos);
    // Masses are written with four decimals and CRLF line ends.
    EXPECT_NE(text.find("2999.5000\r\n"), std::string::npos);
}

}  // namespace
}  // namespace korva
