/*
 * Tests a FASTA database searched through its index files, in two parts. The first part writes a
 * small set of entries, builds the word index with buildWordIndex and opens it with OpenDatabase,
 * which also fills a list of report lines. It then checks word and accession lookup, listing of
 * hit rows, retrieval of whole entries, detection of a stale index, the rules for combining words,
 * the list of recent databases, update databases and annotation. The second part builds target,
 * index and accession records by hand in memory and wraps them in RecordFile. These check that the
 * binary lookup finds what the older block scan found, that repeated runs are merged, and that
 * damaged files give errors.
 */
#include "dbsearch/fasta_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "indexer/index_builder.h"
#include "tests/test_support.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

// Passed as IndexOptions::databaseType for every index built in this file; the annotation
// descriptor written below carries the same number on its "TP" line.
constexpr int kSwissProtType = 6;

// Albumin comes first, so its hits are offset 0. The two hemoglobins share a word. Only the first
// three carry "sapiens". The last has a lower-case accession, a TAX_ID token and a trailing "*".
const char* const kEntries =
    ">sp|P02768|ALBU_HUMAN Serum albumin OS=Homo sapiens\n"
    "MKWVTFISLLFLFSSAYSRGVFRRDAHKSEVAHRFKDLGEENFKALVLIAFAQYLQQCPFEDHVKLVNEVTEFAKTCVADESAENCDKS\n"
    ">sp|P69905|HBA_HUMAN Hemoglobin subunit alpha OS=Homo sapiens\n"
    "MVLSPADKTNVKAAWGKVGAHAGEYGAEALERMFLSFPTTKTYFPHFDLSHGSAQVKGHGKKVADALTNAVAHVDDMPNALSALSDLHAHKL\n"
    ">sp|P68871|HBB_HUMAN Hemoglobin subunit beta OS=Homo sapiens\n"
    "MVHLTPEEKSAVTALWGKVNVDEVGGEALGRLLVVYPWTQRFFESFGDLSTPDAVMGNPKVKAHGKKVLGAFSDGLAHLDNLKGTFATLSELHCDKLHVDPENFRLLGNVLVCV\n"
    ">sp|q9xyz1|LOWER_TEST TAX_ID=9606 Lowercase accession protein\n"
    "MKKLLPT*\n";

// Each test gets its own scratch folder: the constructor writes the text there, indexes it and
// opens it, and `lines` keeps what OpenDatabase reported.
struct Fixture {
    test::ScratchFolder folder;
    std::string path;
    FastaDatabase db;
    std::vector<std::string> lines;

    // A failed build is only an EXPECT, so construction goes on and the test's own checks then
    // fail on an unopened database.
    explicit Fixture(const std::string& text = kEntries, const std::string& name = "TEST.SEQ") {
        path = folder.write(name, text);
        IndexOptions options;
        options.databaseType = kSwissProtType;
        const IndexResult result = buildWordIndex(path, options);
        EXPECT_EQ(result.status, IndexStatus::Done) << result.error;
        // The base has no extension; the test later removes or edits files by adding ".NDX",
        // ".TRG" or ".ACC" to it.
        db = OpenDatabase(databaseBase(path), {}, lines);
    }
    // Hits are byte offsets of the ">" that starts an entry, so searching the file's text gives
    // the expected value; a header that is not there gives npos, which turns into -1.
    int64_t offsetOf(std::string_view header) const { return static_cast<int64_t>(test::readFile(path).find(header)); }
};

TEST(FastaDatabase, OpensAndReportsItsFiles) {
    Fixture f;
    EXPECT_TRUE(f.db.opened);
    EXPECT_EQ(f.db.extension, ".SEQ");
    EXPECT_EQ(f.db.flags, kHasIndexFile | kHasTargetFile | kHasAccessionFile);
    const std::vector<std::string> expected{"Database loaded: " + f.db.base, "Database extension: .SEQ",
                                            "Protein index file:  present", "Target index:  present",
                                            "Accession number index:  present"};
    EXPECT_EQ(f.lines, expected);

    // Without its word index the database is listed but not searchable, and the lines say which file is missing.
    fs::remove(f.db.base + ".NDX");
    std::vector<std::string> lines;
    // The flags line still lists the database, so the report line at index 2 shows which of the
    // three files went missing.
    const FastaDatabase reopened = OpenDatabase(f.db.base, {}, lines);
    EXPECT_FALSE(reopened.opened);
    EXPECT_EQ(lines[2], "Protein index file:  not present");
    // SearchDatabase takes a non-const database, so the const copy is cast; the error comes from
    // `opened` being false, not from the search.
    DatabaseSearchResult result = SearchDatabase(const_cast<FastaDatabase&>(reopened), {.words = {"HEMOGLOBIN"}});
    EXPECT_EQ(result.error, "No database loaded!");
}

TEST(FastaDatabase, OpensAFastaFileOfAnyNameThroughItsInformationFile) {
    Fixture f(kEntries, "sprot.fasta");
    EXPECT_TRUE(f.db.opened);
    EXPECT_EQ(f.db.sequencePath, f.path);
    EXPECT_EQ(f.db.extension, ".fasta");
    std::string error;
    // A lower-case word still finds the entry, and albumin sits at offset 0.
    EXPECT_EQ(FindWord(f.db, "albumin", error), HitList{0});
}

TEST(FastaDatabase, FindsWordsAndAccessions) {
    Fixture f;
    const int64_t hba = f.offsetOf(">sp|P69905"), hbb = f.offsetOf(">sp|P68871"), low = f.offsetOf(">sp|q9xyz1");
    std::string error;
    EXPECT_EQ(FindWord(f.db, "hemoglobin", error), (HitList{hba, hbb}));
    // Words match whole, so a longer word sharing the prefix finds nothing.
    EXPECT_EQ(FindWord(f.db, "HEMOGLOBINS", error), HitList{});
    // These two probes lie past each end of the sorted keys, where a binary search has no
    // neighbour on one side.
    EXPECT_EQ(FindWord(f.db, "ZZZZZZZZ", error), HitList{});   // above every key
    EXPECT_EQ(FindWord(f.db, "AAA", error), HitList{});         // below every key
    struct Case {
        const char* typed;
        HitList expected;
    };
    const Case cases[] = {
        {"P69905", {hba}}, {"p69905", {hba}}, {" P68871 ", {hbb}},
        // A lower-case accession in the file, found whichever way it is typed.
        {"Q9XYZ1", {low}}, {"q9xyz1", {low}},
        {"IPIP02768", {0}}, {"ZZZZZZZZZZ", {}}, {"P0000", {}},
    };
    // A miss is an empty list, not an error, so `error` stays empty through every case.
    for (const Case& c : cases) EXPECT_EQ(FindAccession(f.db, c.typed, error), c.expected) << c.typed;
    EXPECT_EQ(error, "");
}

TEST(FastaDatabase, ListsOnlyTheRowsAsked) {
    Fixture f;
    std::string error;
    const HitList hits = *FindWord(f.db, "SAPIENS", error);
    ASSERT_EQ(hits.size(), 3u);
    // Rows 1 up to 5 are asked of three hits, so only rows 1 and 2 come back, and `number` counts
    // from one: the second hit is number 2.
    const std::optional<std::vector<HitRow>> rows = ListHits(f.db, hits, 1, 5, error);
    ASSERT_TRUE(rows) << error;
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].number, 2);
    EXPECT_EQ((*rows)[0].accession, "P69905");
    EXPECT_EQ((*rows)[0].description, "Hemoglobin subunit alpha OS=Homo sapiens");
    const HitList lower = *FindAccession(f.db, "Q9XYZ1", error);
    // The description drops the ">sp|...|NAME " prefix and, for this entry, the TAX_ID token as
    // well.
    EXPECT_EQ((*ListHits(f.db, lower, 0, 1, error))[0].description, "Lowercase accession protein");   // TAX_ID dropped
}

TEST(FastaDatabase, LongEntriesComeBackWhole) {
    std::string text = kEntries;
    const std::string longResidues(35000, 'A');
    text += ">sp|P99999|LONG_TEST Giant protein\n";
    // 35000 residues in lines of 60 give 584 lines, the last one 20 long.
    for (size_t i = 0; i < longResidues.size(); i += 60) text += longResidues.substr(i, 60) + "\n";
    text += ">sp|P11111|NEXT_TEST After the giant\nMKW\n";
    Fixture f(text);
    std::string error;
    const HitList giant = *FindWord(f.db, "GIANT", error);
    // "GIANT" is in both descriptions, so the two hits are the giant entry and the entry after it,
    // in file order.
    ASSERT_EQ(giant.size(), 2u);   // the giant and the one after it

    test::ScratchFolder tmp;
    std::unique_ptr<ByteSource> source = openFileSource(f.path);
    // The raw bytes stop before the next header: every 'A' is there and nothing of the next entry
    // is.
    const std::optional<std::string> bytes = ReadEntryBytes(*source, giant[0], error);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::count(bytes->begin(), bytes->end(), 'A'), 35000);
    EXPECT_FALSE(bytes->ends_with("After the giant\nMKW\n"));

    TerminalGroupTable terminals;
    std::optional<RetrievedEntry> entry = RetrieveEntry(f.db, giant[0], true, terminals, error);
    ASSERT_TRUE(entry) << error;
    // RetrieveEntry keeps only kMaxResidues residues and reports the cut in one message naming the
    // accession.
    EXPECT_EQ(entry->record.length, kMaxResidues);
    ASSERT_EQ(entry->messages.size(), 1u);
    EXPECT_NE(entry->messages[0].find("P99999"), std::string::npos);

    auto record = std::make_unique<SequenceRecord>();
    std::string notice;
    // The name is the description without the accession; a short entry gives no notice, while the
    // giant one gives a notice naming P99999.
    ASSERT_TRUE(ReadEntryAt(f.path, giant[1], *record, error, &notice));
    EXPECT_EQ(record->sequence(), "MKW");
    EXPECT_EQ(record->name, "After the giant");
    EXPECT_EQ(notice, "");
    ASSERT_TRUE(ReadEntryAt(f.path, giant[0], *record, error, &notice));
    EXPECT_NE(notice.find("P99999"), std::string::npos);
}

TEST(FastaDatabase, AStaleIndexSaysSoInsteadOfShowingAnotherEntry) {
    Fixture f;
    std::string error;
    const HitList hits = *FindWord(f.db, "HEMOGLOBIN", error);
    // The database grows at its start after indexing: every offset now points into the middle of a line.
    test::ScratchFolder other;
    std::string text = test::readFile(f.path);
    {
        std::ofstream out(f.path, std::ios::binary | std::ios::trunc);
        // The 26-byte entry put in front shifts every indexed offset by 26, so each lands inside a
        // line instead of on a ">".
        out << ">sp|P00001|NEW_ONE New\nMK\n" << text;
    }
    // The write time is set an hour past the .NDX so OpenDatabase sees the index as older even
    // when both writes fall in the same clock tick.
    fs::last_write_time(f.path, fs::last_write_time(f.db.base + ".NDX") + std::chrono::hours(1));
    std::vector<std::string> lines;
    FastaDatabase db = OpenDatabase(f.db.base, {}, lines);
    EXPECT_TRUE(db.indexOutOfDate);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("Index file older than the database: ");
    }));
    // Once the index is marked out of date, both listing and retrieval refuse with an "out of
    // date" error instead of reading at the shifted offsets.
    EXPECT_FALSE(ListHits(db, hits, 0, 2, error));
    EXPECT_NE(error.find("out of date"), std::string::npos);
    TerminalGroupTable terminals;
    error.clear();
    EXPECT_FALSE(RetrieveEntry(db, hits[0], false, terminals, error));
    EXPECT_NE(error.find("out of date"), std::string::npos);
    auto record = std::make_unique<SequenceRecord>();
    // ReadEntryAt takes only the path and never sees the index date, yet it still refuses the old
    // offset, and also one far past the end of the file.
    EXPECT_FALSE(ReadEntryAt(f.path, hits[0], *record, error));
    EXPECT_FALSE(ReadEntryAt(f.path, 1 << 30, *record, error));
}

TEST(FastaDatabase, SearchRules) {
    Fixture f;
    const int64_t alb = 0, hba = f.offsetOf(">sp|P69905"), hbb = f.offsetOf(">sp|P68871");
    using C = HitCombination;
    struct Case {
        DatabaseSearch search;
        std::optional<HitList> hits;
        std::vector<std::string> lines;
    };
    // With no combinations given, each word is "and"-ed. combinations[i] joins word i+1 to the
    // result so far: {And, Or} over HEMOGLOBIN, ALPHA, BETA gives (hba) then hba plus hbb.
    const Case cases[] = {
        {{.words = {"HEMOGLOBIN", "ALPHA"}}, HitList{hba}, {"HEMOGLOBIN", "No. of hits: 2", "ALPHA", "No. of hits: 1"}},
        {{.words = {"ALBUMIN", "BETA"}, .combinations = {C::Or, C::And}},
         HitList{alb, hbb},
         {"ALBUMIN", "No. of hits: 1", "BETA", "No. of hits: 1"}},
        {{.words = {"HEMOGLOBIN", "ALPHA", "BETA"}, .combinations = {C::And, C::Or}}, HitList{hba, hbb}, {}},
        {{.words = {"ALBUMIN", "NOTHERE", "BETA"}, .combinations = {C::Or, C::Or}}, HitList{alb, hbb}, {}},
        // An "and" word without hits leaves no result.
        {{.words = {"ALBUMIN", "NOTHERE"}}, std::nullopt, {"ALBUMIN", "No. of hits: 1", "NOTHERE", "No matches!"}},
        // Word 1 without hits ends the search even when the others are "or" and have hits.
        {{.words = {"NOTHERE", "ALBUMIN"}, .combinations = {C::Or, C::Or}}, std::nullopt, {}},
        // Words of one or two characters are not searched.
        {{.words = {"AB", "", "X"}}, std::nullopt, {}},
        {{.words = {"AB", "ALBUMIN"}}, std::nullopt, {"ALBUMIN", "No. of hits: 1"}},
        // An accession with words searches the accession only.
        {{.words = {"ALBUMIN"}, .accession = "p69905"}, HitList{hba}, {}},
        {{.words = {"ALBUMIN"}, .accession = "Q00000"}, std::nullopt, {"No matches!"}},
        {{.words = {"ALBUMIN"}, .accession = "P6"}, HitList{alb}, {}},
    };
    for (const Case& c : cases) {
        const DatabaseSearchResult result = SearchDatabase(f.db, c.search);
        EXPECT_EQ(result.error, "");
        // Results are optional: nullopt means the search gave no result, which is not the same as
        // an empty list.
        EXPECT_EQ(result.hits, c.hits) << c.search.words[0] << " " << c.search.accession;
        // Report lines are compared only where a case lists them.
        if (!c.lines.empty()) { EXPECT_EQ(result.lines, c.lines) << c.search.words[0]; }
    }
}

TEST(FastaDatabase, RecentListKeepsEachBaseOnceMostRecentFirst) {
    test::ScratchFolder folder;
    RecentDatabases recent;
    for (const char* base : {"/a", "/b", "/c", "/d", "/e", "/f", "/c"}) RememberDatabase(recent, base);
    // Six distinct bases go into five places: the oldest, "/a", drops out, and remembering "/c"
    // again moves it to the front instead of adding it twice.
    EXPECT_EQ(recent, (RecentDatabases{"/c", "/f", "/e", "/d", "/b"}));
    const std::string ini = folder.write("DBSEARCH.INI", "[OTHER]\r\nX=1\r\n[DBFILES]\r\nFASTFILE1=/old\r\n");
    ASSERT_TRUE(WriteRecentDatabases(ini, recent));
    EXPECT_EQ(ReadRecentDatabases(ini), recent);
    // Writing replaces only the [DBFILES] section; the other section and its CRLF line ends stay
    // as they were.
    EXPECT_NE(test::readFile(ini).find("[OTHER]\r\nX=1\r\n"), std::string::npos);
    EXPECT_EQ(ReadRecentDatabases(folder.file("MISSING.INI")), RecentDatabases{});
}

TEST(FastaDatabase, UpdateDatabaseAndInformation) {
    Fixture f;
    const std::string folder = fs::path(f.path).parent_path().string();
    f.folder.write("TESTNEW.SEQ", ">sp|P12345|NEW_TEST Fresh protein\nMKW\n");
    ASSERT_EQ(buildWordIndex(f.folder.file("TESTNEW.SEQ"), {.databaseType = kSwissProtType}).status, IndexStatus::Done);
    DatabasePairs pairs;
    // The pair at slot 2 names the update; "test" matches the TEST.SEQ base regardless of case, so
    // updateListNumber is that slot.
    pairs.databases[2] = "test";
    pairs.updates[2] = "TESTNEW";
    std::vector<std::string> lines;
    FastaDatabase db = OpenDatabase(f.db.base, pairs, lines);
    EXPECT_EQ(db.updateListNumber, 2);
    EXPECT_TRUE(db.updateAvailable);
    // With onUpdate set the search runs on TESTNEW, whose only entry starts at offset 0.
    DatabaseSearchResult result = SearchDatabase(db, {.words = {"FRESH"}, .onUpdate = true});
    ASSERT_TRUE(result.hits);
    EXPECT_EQ(*result.hits, HitList{0});
    std::string error;
    EXPECT_EQ((*ListHits(db, *result.hits, 0, 1, error))[0].accession, "P12345");
    const std::vector<std::string> info = ShowDatabaseInformation(db);
    ASSERT_GT(info.size(), 1u);
    EXPECT_EQ(info[0], "Database information:");
    EXPECT_NE(info[1].find("TESTNEW"), std::string::npos);

    const std::vector<std::string> status = DatabaseStatusReport(f.path);
    ASSERT_GE(status.size(), 4u);
    // The report begins with a "DB" line for the path. Its third line says the index exists, with
    // detail after the dash, and the fourth says "no" for FA.
    EXPECT_EQ(status[0], "DB " + f.path);
    EXPECT_TRUE(status[2].starts_with("IN yes - ")) << status[2];
    EXPECT_EQ(status[3], "FA no");
}

TEST(FastaDatabase, AnnotationOfAConvertedEntry) {
    Fixture f;
    const std::string flat = "ID   ALBU_HUMAN\nDE   Serum albumin\n//\nID   HBA_HUMAN\nDE   Alpha\n//\n";
    f.folder.write("flat.dat", flat);
    f.folder.write("TEST.FC1", "DB flat.dat\r\nDT 1\r\nTP 6 DBtype Swiss-Prot\r\nNM 2\r\n");
    const int64_t hba = f.offsetOf(">sp|P69905");
    std::string error;
    // Each pair maps a byte offset in flat.dat to the FASTA offset of the same protein: albumin 0
    // to 0, and the HBA record to hba.
    ASSERT_TRUE(writeAnnotationIndex(f.db.base, {{0, 0}, {static_cast<int64_t>(flat.find("ID   HBA")), hba}}, error))
        << error;
    std::vector<std::string> lines;
    FastaDatabase db = OpenDatabase(f.db.base, {}, lines);
    ASSERT_TRUE(db.annotationAvailable);
    TerminalGroupTable terminals;
    std::optional<RetrievedEntry> entry = RetrieveEntry(db, hba, true, terminals, error);
    ASSERT_TRUE(entry) << error;
    // The annotation runs from the matching "ID" line through its "//".
    EXPECT_EQ(entry->annotation, (std::vector<std::string>{"ID   HBA_HUMAN", "DE   Alpha", "//"}));
    entry = RetrieveEntry(db, f.offsetOf(">sp|P68871"), true, terminals, error);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->annotation.empty());
    // HBB has no pair in the annotation index, so it gets no annotation and one message instead.
    EXPECT_EQ(entry->messages, std::vector<std::string>{"Unable to find database entry!"});

    // A descriptor naming a file outside the database's folder shows no annotation.
    f.folder.write("TEST.FC1", "DB ../../etc/passwd\r\nDT 1\r\nTP 6\r\nNM 2\r\n");
    EXPECT_FALSE(OpenDatabase(f.db.base, {}, lines).annotationAvailable);
}

// ---- Hand-made index files ----

std::string le32(int64_t v) {
    // Keeps the low 32 bits, lowest byte first, so le32(-1) is four 0xff bytes and
    // le32(0x7fffffff) is ff ff ff 7f.
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xff);
    return s;
}

RecordFile records(std::string bytes, IndexFileKind kind, IndexLayout layout = IndexLayout::Classic) {
    std::string error;
    // A file that will not open throws with the reader's error, which fails the test with that
    // text.
    std::optional<RecordFile> file = RecordFile::open(memorySource(std::move(bytes)), kind, layout, error);
    if (!file) throw std::runtime_error(error);
    return std::move(*file);
}

// The block scan over the target file as the older readers did it, for comparison.
std::optional<std::pair<int64_t, int64_t>> blockScan(const std::string& trg, const std::array<char, 16>& key) {
    // Target records are 24 bytes: a 16-byte key, then a 4-byte count and a 4-byte start.
    const size_t n = trg.size() / 24;
    size_t blockStart = 0, blockCount = 0;
    // Blocks are 2000 records; the scan stops at the first block whose last key is not below the
    // key, or at the first short block. With n = 2000 and a key above all, blockStart ends at 2000
    // with blockCount 0.
    for (blockStart = 0;; blockStart += 2000) {
        blockCount = std::min<size_t>(2000, n - blockStart);
        if (blockCount < 2000) break;
        if (std::memcmp(trg.data() + (blockStart + blockCount - 1) * 24, key.data(), 16) >= 0) break;
    }
    if (blockCount == 0) return std::nullopt;
    const auto word = [&](size_t i) { return trg.data() + (blockStart + i) * 24; };
    size_t i = 0;
    // Within the block the scan starts halfway when the middle key is not above the key, then
    // steps forward until it meets a key that is not smaller.
    if (std::memcmp(word(blockCount / 2), key.data(), 16) <= 0) i = blockCount / 2;
    while (std::memcmp(word(i), key.data(), 16) < 0 && i + 1 < blockCount) ++i;
    if (std::memcmp(word(i), key.data(), 16) != 0) return std::nullopt;
    int32_t count, start;
    std::memcpy(&count, word(i) + 16, 4);
    std::memcpy(&start, word(i) + 20, 4);
    return std::pair<int64_t, int64_t>{count, start};
}

TEST(WordLookup, BinarySearchFindsWhatTheBlockScanFinds) {
    std::mt19937 random(7);
    // Sizes sit around the 2000-record block edges, including a last block of one record (4001)
    // and one of zero (2000).
    for (size_t n : {1, 2, 1999, 2000, 2001, 4001, 4500}) {
        std::set<std::string> keys;
        while (keys.size() < n) {
            std::string k(16, ' ');
            const size_t length = 3 + random() % 6;
            for (size_t i = 0; i < length; ++i) k[i] = static_cast<char>('A' + random() % 26);
            keys.insert(k);
        }
        std::string trg, ndx;
        int64_t start = -1;
        for (const std::string& k : keys) {
            const int64_t count = 1 + random() % 3;
            // The start is one less than the first index record the key uses, so the first key,
            // with start -1, uses records from 0.
            trg += k + le32(count) + le32(start);
            // The index values only need to be distinct; the byte size of ndx grows by 4 per
            // record, which keeps them apart.
            for (int64_t i = 0; i < count; ++i) ndx += le32(static_cast<int64_t>(ndx.size()) * 10 + i);
            start += count;
        }
        const RecordFile target = records(trg, IndexFileKind::Target), index = records(ndx, IndexFileKind::Index);
        const std::vector<std::string> sorted(keys.begin(), keys.end());
        std::vector<std::string> probes;
        // Probes at records 0, 1999, 2000, 2001 and the last test both sides of each block edge.
        for (size_t record : {size_t{0}, size_t{1999}, size_t{2000}, size_t{2001}, n - 1})
            if (record < n) probes.push_back(sorted[record]);
        for (int i = 0; i < 200; ++i) {
            probes.push_back(sorted[random() % n]);
            std::string absent = sorted[random() % n];
            // Changing one of the first three letters may still give an existing key; the test
            // only asks both lookups to agree.
            absent[random() % 3] = static_cast<char>('A' + random() % 26);
            probes.push_back(absent);
        }
        for (const std::string& probe : probes) {
            std::string error;
            const std::optional<HitList> hits = FindWordIn(target, index, probe, error);
            ASSERT_TRUE(hits) << error;
            const auto scanned = blockScan(trg, wordKey(probe));
            // The lookup must find something exactly when the scan does, and as many offsets as
            // the count stored in the record.
            ASSERT_EQ(!hits->empty(), scanned.has_value()) << n << " " << probe;
            if (scanned) { EXPECT_EQ(static_cast<int64_t>(hits->size()), scanned->first); }
        }
    }
}

TEST(WordLookup, RepeatedRunsOfAnOlderIndexAreMerged) {
    // With start -1 and count 5 the word uses index records 0 to 4.
    const std::string trg = std::string("ALPHA           ") + le32(5) + le32(-1);
    const std::string ndx = le32(80) + le32(120) + le32(0) + le32(80) + le32(200);
    std::string error;
    // The five offsets come back sorted with the repeated 80 given once: 0, 80, 120, 200.
    EXPECT_EQ(FindWordIn(records(trg, IndexFileKind::Target), records(ndx, IndexFileKind::Index), "alpha", error),
              (HitList{0, 80, 120, 200}));
}

TEST(WordLookup, DamagedIndexFilesGiveErrors) {
    std::string error;
    const std::string alpha = "ALPHA           ";
    // Counts and starts reaching outside the index file.
    for (const std::string& trg : {alpha + le32(3) + le32(-1), alpha + le32(1) + le32(5), alpha + le32(0) + le32(-1),
                                   alpha + le32(1) + le32(-7), alpha + le32(0x7fffffff) + le32(0)}) {
        error.clear();
        EXPECT_FALSE(FindWordIn(records(trg, IndexFileKind::Target), records(le32(0) + le32(8), IndexFileKind::Index),
                                "ALPHA", error));
        EXPECT_NE(error, "");
    }
    // An empty target file and an accession file of a size that is no whole number of records.
    Fixture f;
    { std::ofstream(f.db.base + ".TRG", std::ios::trunc); }
    error.clear();
    EXPECT_FALSE(FindWord(f.db, "ALBUMIN", error));
    EXPECT_NE(error.find("empty"), std::string::npos);
    { std::ofstream(f.db.base + ".ACC", std::ios::app) << "x"; }
    error.clear();
    EXPECT_FALSE(FindAccession(f.db, "P69905", error));
    EXPECT_NE(error, "");
    // An annotation index without records finds nothing.
    EXPECT_FALSE(ReadAnnotation(*memorySource(""), IndexLayout::Classic, *memorySource("ID x\n//\n"), 0, error));
    EXPECT_EQ(error, "Unable to find database entry!");
}

TEST(WordLookup, AccessionsFromFewerThanFiftyRecordsAndTheWideLayout) {
    for (IndexLayout layout : {IndexLayout::Classic, IndexLayout::Wide}) {
        // The Wide layout starts with a file header before its records, and the Classic layout has
        // none.
        std::string acc = layout == IndexLayout::Wide ? wideFileHeader(IndexFileKind::Accession) : std::string();
        for (const auto& [name, offset] : {std::pair{"a00001", 5}, {"B00002", 9}, {"c00003", 999999999}})
            appendAccessionRecord(acc, {accessionField(name), offset}, layout);
        const RecordFile file = records(acc, IndexFileKind::Accession, layout);
        std::string error;
        // Lookup ignores case both in the stored names and in the typed ones.
        EXPECT_EQ(FindAccessionIn(file, "C00003", error), 999999999);
        EXPECT_EQ(FindAccessionIn(file, "A00001", error), 5);
        EXPECT_EQ(FindAccessionIn(file, "b00002", error), 9);
        EXPECT_EQ(FindAccessionIn(file, "Z", error), std::nullopt);
        EXPECT_EQ(error, "");
    }
}

TEST(WordLookup, WideLayoutDatabase) {
    test::ScratchFolder folder;
    const std::string path = folder.write("WIDE.SEQ", kEntries);
    IndexOptions options;
    options.databaseType = kSwissProtType;
    // A classicLimit of 10 makes even this four-entry database use the Wide layout, which
    // OpenDatabase then reads from the files it finds.
    options.classicLimit = 10;
    ASSERT_EQ(buildWordIndex(path, options).status, IndexStatus::Done);
    std::vector<std::string> lines;
    FastaDatabase db = OpenDatabase(databaseBase(path), {}, lines);
    ASSERT_TRUE(db.opened);
    EXPECT_EQ(db.layout, IndexLayout::Wide);
    std::string error;
    EXPECT_EQ(FindWord(db, "HEMOGLOBIN", error)->size(), 2u);
    EXPECT_EQ(FindAccession(db, "q9xyz1", error)->size(), 1u);
}

}  // namespace
}  // namespace korva
