#include "indexer/index_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "indexer/database_format.h"
#include "indexer/header_rules.h"
#include "indexer/index_files.h"
#include "tests/test_support.h"

namespace korva {
namespace {

std::string le32(int32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
    return s;
}

std::vector<std::string> folderListing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

IndexResult index(const std::string& path, IndexOptions options = {}) {
    IndexResult result = buildWordIndex(path, options);
    EXPECT_EQ(result.status, IndexStatus::Done) << result.error;
    return result;
}

WordIndex openIndex(const std::string& path) {
    std::string error;
    std::optional<WordIndex> opened = WordIndex::open(databaseBase(path), error);
    EXPECT_TRUE(opened) << error;
    if (!opened) throw std::runtime_error(error);
    EXPECT_EQ(opened->verify(), "");
    return std::move(*opened);
}

// The classic files of a two-entry database, byte for byte at their documented offsets.
TEST(IndexBuilder, ClassicFilesAreByteExact) {
    test::ScratchFolder folder;
    const std::string db = ">sp|P2|B_B Kinase alpha\r\nMKD\r\n>sp|P1|A_A Alpha\r\nDD\r\n";
    const std::string path = folder.write("TINY.SEQ", db);
    const IndexResult result = index(path);
    const int64_t second = static_cast<int64_t>(db.find(">sp|P1"));
    ASSERT_EQ(second, 30);

    const std::string trg = test::readFile(folder.file("TINY.TRG"));
    EXPECT_EQ(trg, "ALPHA           " + le32(2) + le32(-1) + "KINASE          " + le32(1) + le32(1));
    EXPECT_EQ(test::readFile(folder.file("TINY.NDX")), le32(0) + le32(30) + le32(0));
    // Accessions ascend: P1 (at 30) before P2 (at 0).
    EXPECT_EQ(test::readFile(folder.file("TINY.ACC")), "P1        " + le32(30) + "P2        " + le32(0));
    const std::string fac = test::readFile(folder.file("TINY.FAC"));
    EXPECT_TRUE(fac.starts_with("Database: " + path + "\r\nSize: 52\r\nRecords: 2\r\nTarget file: " +
                                folder.file("TINY.TRG") + "\r\nTarget file size: 52\r\nLargest record: 30\r\n"
                                "Words: 3\r\nResidues: 5\r\nD = 3\r\nN = 0\r\n"))
        << fac;
    EXPECT_TRUE(fac.ends_with("R = 0\r\nLayout: classic\r\n"));
    EXPECT_EQ(result.summary.layout, IndexLayout::Classic);
    EXPECT_EQ(result.summary.targetEntries, 2);
    EXPECT_EQ(result.summary.typeCode, 2);
}

TEST(IndexBuilder, EntriesStartOnlyAtLineStartsAndMayBeAnyLength) {
    test::ScratchFolder folder;
    // A ">" inside a header (a variant name) and inside a sequence line starts nothing; an entry far longer
    // than any fixed window is read whole.
    const std::string giant(200000, 'W');
    const std::string db = ">sp|P1|A_A Variant c.1234A>G carrier\nMKA>KM\n>sp|P2|B_B Titin giant\n" + giant + "\n";
    const std::string path = folder.write("db.fasta", db);
    const IndexResult result = index(path);
    EXPECT_EQ(result.summary.records, 2);
    EXPECT_EQ(result.summary.largestRecord, static_cast<int64_t>(db.size() - db.find(">sp|P2")));
    EXPECT_EQ(result.summary.residues, 6 + 200000);   // the ">" inside "MKA>KM" is one of its bytes
    const WordIndex words = openIndex(path);
    EXPECT_EQ(words.findWord("carrier"), std::vector<int64_t>{0});
    EXPECT_EQ(words.findWord("c"), std::vector<int64_t>{});
    EXPECT_EQ(words.findWord("1234A>G"), std::vector<int64_t>{0});
    EXPECT_EQ(words.findWord("titin"), std::vector<int64_t>{static_cast<int64_t>(db.find(">sp|P2"))});
}

// Words sharing their first 16 characters are one key; each entry is listed once under it and the list ascends,
// whichever of the long words an entry holds.
TEST(IndexBuilder, OneAscendingListPerKey) {
    test::ScratchFolder folder;
    const std::string db =
        ">x|A1 ABCDEFGHIJKLMNOPzz ABCDEFGHIJKLMNOPaa\nM\n"
        ">x|A2 ABCDEFGHIJKLMNOPbb repeated repeated\nM\n"
        ">x|A3 ABCDEFGHIJKLMNOPaa\nM\n";
    const std::string path = folder.write("db.fasta", db);
    const IndexResult result = index(path);
    EXPECT_EQ(result.summary.wordsWritten, 5);
    const WordIndex words = openIndex(path);
    const int64_t second = static_cast<int64_t>(db.find(">x|A2")), third = static_cast<int64_t>(db.find(">x|A3"));
    EXPECT_EQ(words.findWord("abcdefghijklmnop"), (std::vector<int64_t>{0, second, third}));
    EXPECT_EQ(words.findWord("ABCDEFGHIJKLMNOPQRS"), (std::vector<int64_t>{0, second, third}));
    EXPECT_EQ(words.findWord("REPEATED"), std::vector<int64_t>{second});
}

TEST(IndexBuilder, OneEntryDatabase) {
    test::ScratchFolder folder;
    const std::string path = folder.write("one.fasta", ">sp|Q9|Z_Z Heat shock cognate\nMKV\n");
    index(path);
    const WordIndex words = openIndex(path);
    ASSERT_EQ(words.targetEntries(), 3u);
    for (uint64_t i = 0; i < words.targetEntries(); ++i) {
        const std::optional<TargetEntry> entry = words.targetEntry(i);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->count, 1);
        EXPECT_EQ(entry->start, static_cast<int64_t>(i) - 1);
    }
    EXPECT_EQ(words.findWord("cognate"), std::vector<int64_t>{0});
    EXPECT_EQ(words.findAccession("q9"), 0);
    EXPECT_EQ(words.accessionRecords(), 1u);
}

TEST(IndexBuilder, TypeChoiceDecidesRuleAndAccessions) {
    test::ScratchFolder folder;
    const std::string db = ">sp|P02768|ALBU_HUMAN Serum albumin\nMKW\n>sp|P01308|INS_HUMAN Insulin\nMAL\n";
    const std::string path = folder.write("sp.fasta", db);
    const int64_t second = static_cast<int64_t>(db.find(">sp|P01308"));
    // LF-only Swiss-Prot: proposed type Swiss-Prot, type code 10, accessions recorded.
    IndexOptions swiss;
    swiss.databaseType = proposedDatabaseTypeOfFile(path, databaseTextFormatOfFile(path));
    EXPECT_EQ(swiss.databaseType, kTypeSwissProt);
    EXPECT_EQ(index(path, swiss).summary.typeCode, 10);
    {
        const WordIndex words = openIndex(path);
        EXPECT_EQ(words.findAccession("P01308"), second);
        EXPECT_EQ(words.findAccession(" p02768 "), 0);
        EXPECT_FALSE(words.findAccession("P0130"));
        EXPECT_EQ(words.findWord("insulin"), std::vector<int64_t>{second});
    }
    // The field rule of the NCBI types takes "sp" as database code and the second field as accession.
    IndexOptions ncbi;
    ncbi.databaseType = 5;
    EXPECT_EQ(index(path, ncbi).summary.typeCode, 9);
    EXPECT_EQ(openIndex(path).findAccession("P01308"), second);
}

TEST(IndexBuilder, PirEntriesTakeTheNextLineAndEmptyDescriptionsAreCounted) {
    test::ScratchFolder folder;
    const std::string db = ">P1;CCHU\r\ncytochrome c - human\r\nGDVEK\r\n>P1;NODE\r\n>P1;CCBO\r\nbovine cytochrome\r\nGD\r\n";
    const std::string path = folder.write("pir.seq", db);
    const IndexResult result = index(path);
    EXPECT_EQ(result.summary.typeCode, 1);
    EXPECT_EQ(result.summary.withoutDescription, 1);
    EXPECT_EQ(result.summary.residues, 7);   // description lines are no sequence
    const WordIndex words = openIndex(path);
    EXPECT_EQ(words.findWord("CYTOCHROME"), (std::vector<int64_t>{0, static_cast<int64_t>(db.find(">P1;CCBO"))}));
    EXPECT_EQ(words.findAccession("CCHU"), 0);
    EXPECT_FALSE(words.findAccession("NODE"));
}

// Bytes above 127 sort after "Z" as unsigned bytes do, in words and accessions, where readers look for them.
TEST(IndexBuilder, HighBytesSortUnsigned) {
    test::ScratchFolder folder;
    const std::string db = ">x|A1 \xC9tude zebra\nM\n>x|\xC9" "2 alpha \xFC" "ber\nM\n>x|B3 gamma delta\nM\n";
    const std::string path = folder.write("db.fasta", db);
    index(path);
    const WordIndex words = openIndex(path);
    const int64_t second = static_cast<int64_t>(db.find(">x|\xC9")), third = static_cast<int64_t>(db.find(">x|B3"));
    EXPECT_EQ(words.findWord("\xC9TUDE"), std::vector<int64_t>{0});
    EXPECT_EQ(words.findWord("\xFC" "BER"), std::vector<int64_t>{second});
    EXPECT_EQ(words.targetEntry(words.targetEntries() - 1)->word[0], '\xFC');
    EXPECT_EQ(words.findAccession("\xC9" "2"), second);
    EXPECT_EQ(words.findAccession("b3"), third);
    EXPECT_EQ(words.accessionRecord(2)->offset, second);
}

// A random database against a plain model of what the index must hold, sorted in memory and through many
// small runs merged in several passes: both give the same bytes.
TEST(IndexBuilder, RandomDatabaseMatchesModelWhateverTheMemory) {
    std::mt19937 random(7);
    const std::vector<std::string> vocabulary = {"kinase", "alpha", "beta", "Kinase", "receptor", "p53",
                                                 "zinc-finger", "ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOPXYZ",
                                                 "ribosomal", "GN=abc", "(putative)", "of", "protein", "\xE9pi"};
    std::string db;
    std::map<std::array<char, 16>, std::set<int64_t>> model;
    std::map<std::string, int64_t> accessions;
    for (int i = 0; i < 3000; ++i) {
        const auto offset = static_cast<int64_t>(db.size());
        const std::string accession = "Q" + std::to_string(100000 + i);
        std::string description;
        for (int w = 0, n = static_cast<int>(random() % 20); w < n; ++w)
            description += (w ? " " : "") + vocabulary[random() % vocabulary.size()];
        const std::string header = ">tr|" + accession + "|N_" + std::to_string(i) + " " + description;
        const char* end = random() % 2 ? "\r\n" : "\n";
        db += header + end + std::string(random() % 300, 'A') + end;
        for (const std::string& word : indexWords(applyHeaderRule(3, header).description))
            model[wordKey(word)].insert(offset);
        if (!applyHeaderRule(3, header).description.empty()) accessions[accession] = offset;
    }
    test::ScratchFolder folder;
    const std::string path = folder.write("random.fasta", db);
    index(path);
    const std::string ndx = test::readFile(folder.file("random.NDX"));
    const std::string trg = test::readFile(folder.file("random.TRG"));
    const std::string acc = test::readFile(folder.file("random.ACC"));
    {
        const WordIndex words = openIndex(path);
        EXPECT_EQ(words.targetEntries(), model.size());
        for (const auto& [key, offsets] : model)
            EXPECT_EQ(words.findWord(std::string(key.data(), 16)), std::vector<int64_t>(offsets.begin(), offsets.end()));
        for (const auto& [accession, offset] : accessions) EXPECT_EQ(words.findAccession(accession), offset);
    }
    IndexOptions small;
    small.memoryBudget = 4096;
    small.maxMergeFanIn = 3;
    index(path, small);
    EXPECT_EQ(test::readFile(folder.file("random.NDX")), ndx);
    EXPECT_EQ(test::readFile(folder.file("random.TRG")), trg);
    EXPECT_EQ(test::readFile(folder.file("random.ACC")), acc);
    EXPECT_EQ(folderListing(folder.path()), (std::vector<std::string>{"random.ACC", "random.FAC", "random.NDX",
                                                                      "random.TRG", "random.fasta"}));
}

TEST(IndexBuilder, WideLayoutWhenValuesPassTheClassicLimit) {
    test::ScratchFolder folder;
    std::string db;
    for (int i = 0; i < 50; ++i) db += ">sp|P" + std::to_string(i) + "|X_Y common word" + std::to_string(i) + "\nMKV\n";
    const std::string path = folder.write("db.fasta", db);
    index(path);   // a classic index first: the wide run must replace it
    IndexOptions wide;
    wide.classicLimit = 100;
    EXPECT_EQ(index(path, wide).summary.layout, IndexLayout::Wide);
    EXPECT_EQ(folderListing(folder.path()),
              (std::vector<std::string>{"db.ACC64", "db.FAC", "db.NDX64", "db.TRG64", "db.fasta"}));
    EXPECT_TRUE(test::readFile(folder.file("db.NDX64")).starts_with("KORVANDX"));
    const WordIndex words = openIndex(path);
    EXPECT_EQ(words.layout(), IndexLayout::Wide);
    EXPECT_EQ(words.findWord("common").size(), 50u);
    EXPECT_EQ(words.findWord("word49"), std::vector<int64_t>{static_cast<int64_t>(db.rfind(">sp"))});
    EXPECT_EQ(words.findAccession("P49"), static_cast<int64_t>(db.rfind(">sp")));
    EXPECT_TRUE(test::readFile(folder.file("db.FAC")).ends_with("Layout: wide\r\n"));
}

// A run that fails or is cancelled at any stage leaves the previous index as it was and nothing else behind.
TEST(IndexBuilder, FailureAndCancelLeaveTheOldIndexWhole) {
    test::ScratchFolder folder;
    std::string db;
    for (int i = 0; i < 400; ++i) db += ">sp|P" + std::to_string(i) + "|X_Y alpha beta gamma" + std::to_string(i) + "\nMKV\n";
    const std::string path = folder.write("db.fasta", db);
    index(path);
    const std::vector<std::string> names = folderListing(folder.path());
    std::map<std::string, std::string> before;
    for (const std::string& name : names) before[name] = test::readFile(folder.file(name));
    // The database grows, so a completed run would change every file.
    test::ScratchFolder scratch;
    folder.write("db.fasta", db + ">sp|P9|Z_Z delta\nMK\n");
    before["db.fasta"] = test::readFile(path);

    for (IndexFault fault : {IndexFault::Reading, IndexFault::Sorting, IndexFault::Writing, IndexFault::Renaming}) {
        IndexOptions options;
        options.fault = fault;
        options.memoryBudget = 2048;   // several sorted runs on disk to clean up
        const IndexResult result = buildWordIndex(path, options);
        EXPECT_EQ(result.status, IndexStatus::Failed) << static_cast<int>(fault);
        EXPECT_FALSE(result.error.empty());
        EXPECT_EQ(folderListing(folder.path()), names) << static_cast<int>(fault);
        for (const auto& [name, bytes] : before) EXPECT_EQ(test::readFile(folder.file(name)), bytes) << name;
    }
    for (IndexStage stage : {IndexStage::Reading, IndexStage::Sorting, IndexStage::Writing}) {
        IndexOptions options;
        options.memoryBudget = 2048;
        options.progress = [stage](const IndexProgress& progress) { return progress.stage != stage; };
        const IndexResult result = buildWordIndex(path, options);
        EXPECT_EQ(result.status, IndexStatus::Cancelled) << static_cast<int>(stage);
        EXPECT_EQ(folderListing(folder.path()), names);
        for (const auto& [name, bytes] : before) EXPECT_EQ(test::readFile(folder.file(name)), bytes) << name;
    }
}

TEST(IndexBuilder, RefusesWhatIsNoDatabase) {
    test::ScratchFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"x.gz", std::string("\x1f\x8b\x08\x00\x00", 5), "gunzip"},
        {"x.dat", "ID   ALBU_HUMAN Reviewed; 609 AA.\n", "korva convert"},
        {"x.txt", "hello\n", "File is not in FastA format!"},
        // A database called like its own index file would be overwritten by it.
        {"x.ACC", ">sp|P1|A_B alpha\nMK\n", "rename it"},
    };
    for (const Case& c : cases) {
        const IndexResult result = buildWordIndex(folder.write(c.name, c.bytes), {});
        EXPECT_EQ(result.status, IndexStatus::Failed);
        EXPECT_NE(result.error.find(c.says), std::string::npos) << result.error;
    }
    EXPECT_EQ(folderListing(folder.path()), (std::vector<std::string>{"x.ACC", "x.dat", "x.gz", "x.txt"}));
}

TEST(IndexBuilder, ProgressListLines) {
    test::ScratchFolder folder;
    const std::string path = folder.write("db.fasta", ">sp|P1|A_A Alpha\nMKD\n");
    std::vector<std::string> lines;
    IndexOptions options;
    options.log = [&](std::string_view line) { lines.emplace_back(line); };
    index(path, options);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "DB type = 3");
    EXPECT_EQ(lines[1], "Number of records: 1");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Residues: 3"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Word entries: 1"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "D = 1"), lines.end());
}

// A database past 2 GiB: the wide layout, and its last entries are found. Minutes of disk work, so only
// when asked for (the ctest label "slow" asks).
TEST(IndexBuilderSlow, DatabasePastTwoGibibytes) {
    if (!std::getenv("KORVA_SLOW_TESTS")) GTEST_SKIP() << "set KORVA_SLOW_TESTS=1";
    test::ScratchFolder folder;
    const std::string path = folder.file("big.fasta");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(file);
    const std::string sequence = std::string(60, 'L') + "\n";
    std::string block;
    for (int line = 0; line < 150; ++line) block += sequence;   // 9,150 bytes of sequence per entry
    int64_t written = 0, entries = 0, lastOffset = 0;
    while (written < (int64_t{2} << 30) + (int64_t{16} << 20)) {
        lastOffset = written;
        const std::string header = ">sp|B" + std::to_string(entries) + "|BIG_X Big protein n" +
                                   std::to_string(entries % 1000) + "\n";
        ASSERT_EQ(std::fwrite(header.data(), 1, header.size(), file), header.size());
        ASSERT_EQ(std::fwrite(block.data(), 1, block.size(), file), block.size());
        written += static_cast<int64_t>(header.size() + block.size());
        ++entries;
    }
    std::fclose(file);
    IndexOptions options;
    options.databaseType = kTypeSwissProt;
    const IndexResult result = index(path, options);
    EXPECT_EQ(result.summary.layout, IndexLayout::Wide);
    EXPECT_EQ(result.summary.records, entries);
    const WordIndex words = openIndex(path);
    EXPECT_EQ(words.findAccession("B" + std::to_string(entries - 1)), lastOffset);
    const std::vector<int64_t> hits = words.findWord("N" + std::to_string((entries - 1) % 1000));
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.back(), lastOffset);
    EXPECT_GT(lastOffset, kClassicValueLimit);
}

}  // namespace
}  // namespace korva
