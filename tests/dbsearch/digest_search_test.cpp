/*
 * Tests for RunDigestSearch, ChooseDigestDatabase and the raw FastA digest helpers, run against
 * digest databases written by hand into a scratch folder. Da2Of packs proteins into DA2 bytes, and
 * HandDatabase writes them with a matching INF, NAM and FastA file. Context and Record give the
 * settings every test starts from, and each test then changes only the fields it is about. The
 * tests cover scoring and ranking, parameter limits, match windows and peptide runs, the 400-slot
 * table, damaged or missing files, cancellation, warnings, and when a raw FastA digest is rebuilt
 * or reused.
 */
#include "dbsearch/digest_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/isoelectric_point.h"
#include "dbsearch/fasta_database.h"
#include "tests/test_support.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

// Masses are in mDa, as the DA2 stores them. The default 50,000,000 is 50 kDa, which the
// ParameterEdges cases test against the high and low limits given in Da.
struct Protein {
    int32_t mass = 50'000'000;
    std::vector<std::array<int32_t, 2>> peptides;   // average, mono (mDa)
};

// Appends v as four little-endian bytes. Going through uint32_t writes a negative value as two's
// complement, so -3 becomes FD FF FF FF.
void putInt(std::string& out, int32_t v) {
    for (int k = 0; k < 4; ++k) out += static_cast<char>(static_cast<uint32_t>(v) >> (8 * k));
}

// Per protein, the layout is the peptide count, then the protein mass, then an average and a mono
// int32 for each peptide. P1 of ThreeProteins therefore takes 4 + 4 + 3 * 8 = 32 bytes, so P2's
// count begins at byte 32.
std::string Da2Of(const std::vector<Protein>& proteins) {
    std::string out;
    for (const Protein& p : proteins) {
        putInt(out, static_cast<int32_t>(p.peptides.size()));
        putInt(out, p.mass);
        for (const auto& pep : p.peptides) putInt(out, pep[0]), putInt(out, pep[1]);
    }
    return out;
}

// A digest database written by hand: proteins named P1, P2, ..., one data file holding an entry per protein.
class HandDatabase {
public:
    // names limits how many NAM records are written. -1 writes one per protein, and 0 leaves the
    // name file empty, as MissingFilesAndShortNameFile needs.
    explicit HandDatabase(const std::vector<Protein>& proteins, int names = -1) { write(Da2Of(proteins), proteins.size(), names); }
    // Takes raw DA2 bytes, which may be damaged, so the entry count is passed in rather than
    // counted from the bytes.
    HandDatabase(const std::string& da2, size_t entries) { write(da2, entries, static_cast<int>(entries)); }
    // The HAND path without an extension; tests append ".DA2" and ".INF" to it.
    std::string base;
    std::string da2;
    test::ScratchFolder folder;

private:
    // Every entry gets the same sequence, and only its name and description differ. The INF lists
    // the FastA file as the only data file, with the Trypsin rule and ave/mono masses.
    void write(const std::string& da2Bytes, size_t entries, int names) {
        base = folder.file("HAND");
        std::string fasta, nam;
        for (size_t p = 0; p < entries; ++p) {
            // The offset is taken before the entry is appended, so each NAM record points at that
            // entry's '>' line.
            const uint64_t offset = fasta.size();
            fasta += ">P" + std::to_string(p + 1) + " protein\nMKWVTFISLLLLFSSAYSR\n";
            if (names < 0 || static_cast<int>(p) < names) {
                const std::vector<uint8_t> rec =
                    EncodeNamRecord({"P" + std::to_string(p + 1), "protein " + std::to_string(p + 1), 1, offset}, false);
                nam.append(rec.begin(), rec.end());
            }
        }
        const std::string fastaPath = folder.write("hand.fasta", fasta);
        DigestInfo info;
        info.databaseType = "KORVA 3.0";
        info.databaseKind = "FastA";
        info.entries = static_cast<int32_t>(entries);
        info.dataFiles = {fastaPath};
        info.enzyme = "Trypsin";
        info.condition = "/K/R-\\P";
        info.massKind = "ave/mono";
        folder.write("HAND.INF", WriteDigestInfoText(info));
        folder.write("HAND.NAM", nam);
        da2 = folder.write("HAND.DA2", da2Bytes);
    }
};

// Slots 1 and 2 have the same first four letters but different rules, one without a cut before P
// and one with it. RawFastaSearch depends on that difference.
DigestSearchContext Context() {
    DigestSearchContext c;
    c.table = defaultMassTable();
    c.enzymes.setSlot(1, "Trypsin", "/K/R-\\P");
    c.enzymes.setSlot(2, "Trypsin/P", "/K/R");
    c.threads = 2;
    return c;
}

// 100 ppm, 5 mDa minimum, raw scores, min. hits 2, weights 10.., bonuses 3 and 6.
DigestSearchRecord Record(const std::string& database, std::initializer_list<double> masses) {
    DigestSearchRecord r;
    r.database = database;
    r.tolerance.value = 0.01;
    r.tolerance.floor = 0.005;
    // Masses fill the rows in the order given and are marked ok. The search sorts them, so callers
    // may pass them unsorted.
    size_t k = 0;
    for (double m : masses) {
        r.rows[k].mass = m;
        r.rows[k++].ok = 1;
    }
    return r;
}

// Three proteins: P1 explains 1000 and 2000 exactly, P2 only 1000 (its 2000.3 is 300 mDa off), P3 weighs exactly
// the low limit of 30 kDa and is not searched.
std::vector<Protein> ThreeProteins() {
    // The mono values lie 600 mDa below the average at 1000 and 1200 mDa below it at 2000. A
    // search that compares mono values near these masses therefore misses them.
    return {
        {50'000'000, {{1'000'000, 999'400}, {2'000'000, 1'998'800}, {1'500'000, 1'499'100}}},
        {50'000'000, {{1'000'000, 999'400}, {2'000'300, 1'999'100}}},
        {30'000'000, {{1'000'000, 999'400}, {2'000'000, 1'998'800}}},
    };
}

// P2 finds only one mass and falls short of the two hits Record asks for, so P1 is the only
// protein in the table.
TEST(DigestSearch, ThreeProteinsScoredAndRankedByHand) {
    const HandDatabase db(ThreeProteins());
    // The masses are passed as 2000 then 1000 to show that the search sorts its rows.
    const DigestSearchResult r = RunDigestSearch(Record(db.da2, {2000.0, 1000.0}), Context());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.table.filled, 1);
    EXPECT_EQ(r.table.proteinsInDatabase, 3);
    EXPECT_EQ(r.table.proteinsSearched, 2);
    EXPECT_EQ(r.found, 1);
    const ProteinScore& p1 = r.table.slots[0];
    EXPECT_EQ(p1.proteinNumber, 1);
    EXPECT_EQ(p1.position, 0);
    // Each of P1's two matches earns the first weight, 10, plus the bonus of 6.
    EXPECT_EQ(p1.score, 2 * (10 + 6));
    EXPECT_EQ(p1.accession, "P1");
    EXPECT_EQ(p1.description, "protein 1");
    EXPECT_EQ(p1.dataFile, 1);
    EXPECT_EQ(p1.proteinMass, 50'000'000);
    ASSERT_EQ(p1.matches.size(), 2u);
    // Sorted masses: 1000 is mass 1, 2000 mass 2.
    EXPECT_EQ(p1.matches[0], (DigestMatch{1, 1, 1, 0, 1'000'000}));
    EXPECT_EQ(p1.matches[1], (DigestMatch{2, 1, 2, 0, 2'000'000}));
    EXPECT_EQ(r.record.rows[0].target, 1'000'000);
    // 100 ppm of 1000 Da is 100 mDa, which is above the 5 mDa minimum, so the ppm value sets the
    // tolerance.
    EXPECT_EQ(r.record.rows[0].tolerance, 100);
    EXPECT_EQ(r.record.rows[1].windowLow, 1'999'800);
    // The row carries the pI of its whole entry, as the detailed report computes it.
    SequenceRecord entry;
    std::string error;
    // Offset 0 is P1's entry, because HandDatabase writes P1 first.
    ASSERT_TRUE(ReadEntryAt(fs::path(db.base).parent_path().string() + "/hand.fasta", 0, entry, error)) << error;
    EXPECT_GT(p1.pI, 7);
    EXPECT_DOUBLE_EQ(p1.pI, IsoelectricPoint(defaultMassTable(), entry, 1, entry.length, 1, false, false, 0, 0,
                                             kSummaryPITolerance));
}

// Each case changes one field of the same record, searches 1000 and 2000, and checks the table
// size and the top score. An empty table reads 0 as the top score.
TEST(DigestSearch, ParameterEdges) {
    struct Case {
        const char* what;
        void (*change)(DigestSearchRecord&);
        int filled;
        int32_t firstScore;
    };
    // The score modes change only the top score. Mode 1 gives 512 / 3, truncated to 170. Mode 2
    // gives 256 / 1.732 = 147.8, rounded to 148.
    const Case cases[] = {
        {"mono limit 1500: 1000 meets mono values 600 mDa off", [](DigestSearchRecord& r) { r.monoMassLimit = 1500; }, 0, 0},
        {"minimum 1 Da beats 100 ppm: P2's 2000.3 matches too (300 < t/2)",
         [](DigestSearchRecord& r) { r.tolerance.floor = 1.0; }, 2, 32},
        {"exactly min. hits enters", [](DigestSearchRecord& r) { r.minHits = 2; }, 1, 32},
        {"one hit short stays out", [](DigestSearchRecord& r) { r.minHits = 3; }, 0, 0},
        {"limit equal to P1's mass: not searched", [](DigestSearchRecord& r) { r.highMass = 50; }, 0, 0},
        {"low limit below P3: it joins P1 with an equal score after it",
         [](DigestSearchRecord& r) { r.lowMass = 29; }, 2, 32},
        {"M+H: targets 1.007 Da lower miss", [](DigestSearchRecord& r) { r.ionType = kMassTypePlusH; }, 0, 0},
        {"score mode 1: 32 * 16 div 3", [](DigestSearchRecord& r) { r.scoreMode = 1; }, 1, 170},
        {"score mode 2: round(32 * 8 / sqrt 3)", [](DigestSearchRecord& r) { r.scoreMode = 2; }, 1, 148},
    };
    const HandDatabase db(ThreeProteins());
    for (const Case& c : cases) {
        DigestSearchRecord record = Record(db.da2, {1000.0, 2000.0});
        c.change(record);
        const DigestSearchResult r = RunDigestSearch(record, Context());
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error;
        EXPECT_EQ(r.table.filled, c.filled) << c.what;
        EXPECT_EQ(r.table.slots[0].score, c.firstScore) << c.what;
    }
    // Equal scores keep database order.
    DigestSearchRecord record = Record(db.da2, {1000.0, 2000.0});
    // A low limit of 29 kDa admits P3 at 30 kDa. P3 has P1's peptides and so its score, which
    // shows how ties are ordered.
    record.lowMass = 29;
    const DigestSearchResult r = RunDigestSearch(record, Context());
    EXPECT_EQ(r.table.slots[0].proteinNumber, 1);
    EXPECT_EQ(r.table.slots[1].proteinNumber, 3);
}

TEST(DigestSearch, WindowsAndRuns) {
    // Two peptides inside one window: one match. One peptide inside two overlapping windows: both masses.
    const HandDatabase twoInOne({{50'000'000, {{1'000'010, 1}, {1'000'020, 1}, {3'000'000, 1}}}});
    // Peptides at 1000.010 and 1000.020 both fall inside the 100 mDa window around 1000, yet they
    // count as one match that starts at peptide 1. With 3000 the protein has two matches.
    DigestSearchRecord r1 = Record(twoInOne.da2, {1000.0, 3000.0});
    r1.minHits = 1;
    const DigestSearchResult a = RunDigestSearch(r1, Context());
    ASSERT_EQ(a.table.filled, 1);
    EXPECT_EQ(a.table.slots[0].matchCount, 2);
    EXPECT_EQ(a.table.slots[0].matches[0].startPeptide, 1);

    const HandDatabase oneInTwo({{50'000'000, {{1'000'000, 1}}}});
    // Both 1000.05 and 999.95 lie within 100 mDa of the single peptide at 1000, so that one
    // peptide matches both masses.
    DigestSearchRecord r2 = Record(oneInTwo.da2, {1000.05, 999.95});
    r2.minHits = 1;
    const DigestSearchResult b = RunDigestSearch(r2, Context());
    ASSERT_EQ(b.table.filled, 1);
    EXPECT_EQ(b.table.slots[0].matchCount, 2);

    // With one overlap the last peptide alone is still a single-peptide match worth the first weight; the run of
    // peptides 1+2 (sum minus one water) is worth the second.
    const HandDatabase runs({{50'000'000, {{1'000'000, 999'400}, {1'200'000, 1'199'300}, {700'000, 699'600}}}});
    // 2181.985 is 1000 + 1200 minus one average water of 18.015. It is reached only by the run of
    // peptides 1 and 2, which overlaps = 1 allows.
    DigestSearchRecord r3 = Record(runs.da2, {700.0, 2181.985});
    r3.overlaps = 1;
    // With the bonuses at zero, the score is the weights alone: 10 for the single peptide and 8
    // for the two-peptide run.
    r3.precisionBonus2 = r3.precisionBonus4 = 0;
    const DigestSearchResult c = RunDigestSearch(r3, Context());
    ASSERT_EQ(c.table.filled, 1) << c.error;
    ASSERT_EQ(c.table.slots[0].matchCount, 2);
    EXPECT_EQ(c.table.slots[0].score, 10 + 8);
    EXPECT_EQ(c.table.slots[0].matches[0], (DigestMatch{3, 1, 1, 0, 700'000}));
    EXPECT_EQ(c.table.slots[0].matches[1], (DigestMatch{1, 2, 2, 0, 2'181'985}));
}

TEST(DigestSearch, SlotFourHundredDecidesFound) {
    // 400 proteins of three matches fill the table and push one into slot 400; a later protein with two matches
    // is then not found, though it passes the min. hits.
    std::vector<Protein> proteins(400, Protein{50'000'000, {{1'000'000, 1}, {2'000'000, 1}, {3'000'000, 1}}});
    proteins.push_back({50'000'000, {{1'000'000, 1}, {2'000'000, 1}}});
    proteins.push_back({50'000'000, {{1'000'000, 1}, {2'000'000, 1}, {3'000'000, 1}, {4'000'000, 1}}});
    const HandDatabase db(proteins);
    // With four masses, each of the first 400 proteins scores 3 * 16 = 48, protein 401 scores 32,
    // and protein 402 scores 64.
    const DigestSearchResult r = RunDigestSearch(Record(db.da2, {1000.0, 2000.0, 3000.0, 4000.0}), Context());
    ASSERT_TRUE(r.ok) << r.error;
    // 401 counts the first 400 and protein 402. Protein 401 arrives after the table is full and
    // never enters.
    EXPECT_EQ(r.found, 401);
    EXPECT_EQ(r.table.filled, 400);
    EXPECT_EQ(r.table.slots[0].proteinNumber, 402);
    EXPECT_EQ(r.table.slots[0].score, 64);
    // Equal scores: protein 400 took slot 399 and pushed 399 out; 402 then pushed 400 into slot 400.
    EXPECT_EQ(r.table.slots[398].proteinNumber, 398);
    EXPECT_EQ(r.table.slots[399].proteinNumber, 400);
}

TEST(DigestSearch, DamagedDatabasesFailNamingTheProtein) {
    // The intact bytes of three proteins. Each case damages them in one place, and the error must
    // name the protein that was being read.
    const std::string good = Da2Of(ThreeProteins());
    auto withCount = [&](int32_t n) {   // protein 2's count replaced
        std::string bytes = good;
        std::string v;
        putInt(v, n);
        // Byte 32 is P2's count, because P1 takes the first 32 bytes.
        bytes.replace(32, 4, v);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* names;
    };
    const Case cases[] = {
        {"negative count", withCount(-3), "protein 2"},
        {"count that fits no block", withCount(32000), "protein 2"},
        {"count past 4,000", withCount(4001), "protein 2"},
        {"record past the end", withCount(4000), "protein 2"},
        {"cut inside a record", good.substr(0, good.size() - 4), "protein 3"},
        {"ragged end", good + "xy", "integer"},
        {"count alone at the end", good + std::string(4, '\1'), "protein 4"},
    };
    for (const Case& c : cases) {
        const HandDatabase db(c.bytes, 3);
        const DigestSearchResult r = RunDigestSearch(Record(db.da2, {1000.0, 2000.0}), Context());
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_NE(r.error.find(c.names), std::string::npos) << c.what << ": " << r.error;
        // A failed read leaves the table empty, even though P1 was read before the damage.
        EXPECT_EQ(r.table.filled, 0) << c.what;
    }
}

TEST(DigestSearch, ZeroValuesAndEmptyProteinsAreHarmless) {
    // Zero-mass peptides and empty run slots meet no window however wide; n = 0 scores 0 in every mode.
    const HandDatabase db({{50'000'000, {{0, 0}, {0, 0}, {1'000'000, 999'000}}}, {50'000'000, {}}});
    for (uint8_t mode : {0, 1, 2}) {
        DigestSearchRecord record = Record(db.da2, {1.5, 1000.0});
        // A 5 Da minimum puts the window around 1.5 Da over the zero-mass peptides, yet they still
        // do not match. overlaps = 3 adds run slots that stay empty.
        record.tolerance.floor = 5.0;
        record.overlaps = 3;
        record.minHits = 0;
        record.scoreMode = mode;
        const DigestSearchResult r = RunDigestSearch(record, Context());
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.table.slots[0].proteinNumber, 1);
        EXPECT_EQ(r.table.slots[0].matchCount, 1);
        EXPECT_EQ(r.table.slots[0].matches[0].peptideMass, 1'000'000);
        EXPECT_EQ(r.found, 2);
    }
}

TEST(DigestSearch, PpmClampedAndProgressCountsBytes) {
    // 50 % of 1000 Da: a 600 Da peptide is -666,666 ppm off, clamped to 16 bits.
    const HandDatabase db({{50'000'000, {{600'000, 599'000}}}, {50'000'000, {{900'000, 899'000}}}});
    DigestSearchRecord record = Record(db.da2, {1000.0});
    // The tolerance value is a percentage, so 50 % of 1000 Da is a 500 Da window that reaches down
    // to both peptides.
    record.tolerance.value = 50;
    record.minHits = 1;
    int64_t lastBytes = 0, fileBytes = -1;
    DigestSearchHooks hooks;
    hooks.progress = [&](const DigestSearchProgress& p) {
        lastBytes = p.bytes;
        fileBytes = p.fileBytes;
    };
    const DigestSearchResult r = RunDigestSearch(record, Context(), hooks);
    ASSERT_TRUE(r.ok);
    // (600 - 1000) / 600 is -666,666 ppm and (900 - 1000) / 900 is -111,111 ppm. Both lie below
    // the 16-bit range, so both read -32768.
    EXPECT_EQ(r.table.slots[0].matches[0].ppm, -32768);
    EXPECT_EQ(r.table.slots[1].matches[0].ppm, -111111 < -32768 ? -32768 : -111111);
    // The last progress call reports every byte of the DA2, so its byte count equals both the file
    // byte count and the size on disk.
    EXPECT_EQ(lastBytes, fileBytes);
    EXPECT_EQ(fileBytes, static_cast<int64_t>(fs::file_size(db.da2)));
}

TEST(DigestSearch, CancelledBeforeTheFirstBlockGivesAnEmptyMarkedTable) {
    const HandDatabase db(ThreeProteins());
    std::atomic<bool> cancel{true};
    DigestSearchHooks hooks;
    hooks.cancel = &cancel;
    const DigestSearchResult r = RunDigestSearch(Record(db.da2, {1000.0, 2000.0}), Context(), hooks);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.table.filled, 0);
    // The cancel flag is set before the search starts. The protein count comes from the INF, so it
    // is still filled in.
    EXPECT_EQ(r.table.proteinsInDatabase, 3);
}

TEST(DigestSearch, MissingFilesAndShortNameFile) {
    const HandDatabase db(ThreeProteins(), 0);
    DigestSearchResult r = RunDigestSearch(Record(db.da2, {1000.0, 2000.0}), Context());
    ASSERT_TRUE(r.ok);
    // With the name file empty, the row has no accession, and one warning reports the shortfall.
    EXPECT_EQ(r.table.slots[0].accession, "");
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].text.find("names for 0 proteins"), std::string::npos);

    fs::remove(db.base + ".DA2");
    r = RunDigestSearch(Record(db.base + ".DA2", {1000.0}), Context());
    // The expected text has no space between the message and the path.
    EXPECT_EQ(r.error, "Cannot locate database" + db.base + ".DA2");
    fs::remove(db.base + ".INF");
    r = RunDigestSearch(Record(db.base + ".DA2", {1000.0}), Context());
    // Once the INF is also gone, the INF error is reported, not the missing DA2. The parts of the
    // message are separated by \r.
    EXPECT_EQ(r.error, "File " + db.base + ".INF is missing\rCannot perform search\rRecreating index files");
}

TEST(DigestSearch, TagsAndLaddersTheDatabaseCannotServeAreSkippedWithAWord) {
    const HandDatabase db(ThreeProteins());
    // Reads the INF, lets the lambda change it, and writes it back in place, so each step sees the
    // previous step's changes.
    auto rewriteInfo = [&](auto change) {
        DigestInfo info = *ReadDigestInfo(db.base + ".INF");
        change(info);
        std::ofstream(db.base + ".INF", std::ios::binary) << WriteDigestInfoText(info);
    };
    DigestSearchRecord record = Record(db.da2, {1000.0, 2000.0});
    record.rows[0].tagLetter = 'S';
    record.rows[0].residues = "MKW";
    // Row 2 has no mass, only residues, so it acts as a ladder tag alongside row 0's sequence tag.
    record.rows[2].residues = "WVT";   // an empty row with residues: a ladder tag
    // A rule that cannot be read: one word for the search, not one box per protein.
    rewriteInfo([](DigestInfo& info) { info.condition = "-"; });
    DigestSearchResult r = RunDigestSearch(record, Context());
    ASSERT_TRUE(r.ok) << r.error;
    // The two matches score 32, and the ladder adds 6 more. The sequence tag on row 0 earns
    // nothing, because the rule could not be read.
    EXPECT_EQ(r.table.slots[0].score, 32 + 6);   // the ladder WVT is in MKWVTF...; the tag is not checked
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].text.find("residue tags were not checked"), std::string::npos);

    rewriteInfo([&](DigestInfo& info) {
        info.condition = "/K/R-\\P";
        // The rule is restored and a second data file is listed, so the warning moves on to the
        // data-file limit.
        info.dataFiles.push_back(db.folder.write("second.fasta", ">X\nAAA\n"));
    });
    r = RunDigestSearch(record, Context());
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].text.find("one data file only"), std::string::npos);

    // The listed second file no longer exists, so ladders cannot be searched. The returned record
    // has its on-line option bit cleared.
    std::filesystem::remove(db.folder.file("second.fasta"));
    r = RunDigestSearch(record, Context());
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0].text, "Cannot search for sequence ladders\rDatabase not on-line");
    EXPECT_EQ(r.warnings[0].kind, MessageKind::Error);
    EXPECT_EQ(r.record.options & kSearchOptionOnLine, 0);
}

// A FastA file searched raw: digested on first use, reused while nothing it was made with changed.
class RawFastaSearch : public ::testing::Test {
protected:
    test::ScratchFolder folder;
    // The space and semicolon in the file name check how the digest base is formed, which the
    // first test expects to be "my_dTryp".
    std::string fasta = folder.write("my db;x.fasta",
                                     ">sp|P1|ONE first\nAAAAKGGGGRWWWWKPMMMMR\n>sp|P2|TWO second\nCCCCKDDDDR\n");
    // Returns the average masses of the first protein's peptides. Their count shows where the
    // enzyme cut.
    std::vector<int32_t> firstProteinAverages(const std::string& base) {
        std::ifstream in(base + ".DA2", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto proteins = ParseDa2(bytes);
        std::vector<int32_t> out;
        for (const auto& p : proteins->front().peptides) out.push_back(p[0]);
        return out;
    }
    // The FastA path itself is used as the database, so the search first digests it. lowMass 0
    // lets these tiny proteins be searched.
    DigestSearchRecord record(int enzyme) {
        DigestSearchRecord r = Record(fasta, {});
        r.enzymeNumber = enzyme;
        r.lowMass = 0;
        r.minHits = 1;
        return r;
    }
};

TEST_F(RawFastaSearch, BuiltReusedAndRebuiltWhenTheRuleDiffers) {
    const std::string base = RawFastaDigestBase(fasta, "Trypsin");
    EXPECT_EQ(fs::path(base).filename(), "my_dTryp");
    DigestSearchRecord r = record(1);
    // The first search builds the digest at the base, and the INF comment marks it as generated.
    DigestSearchResult result = RunDigestSearch(r, Context());
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.base, base);
    EXPECT_EQ(ReadDigestInfo(base + ".INF")->comment, "Auto generated");
    EXPECT_EQ(firstProteinAverages(base).size(), 3u);   // AAAAK GGGGR WWWWKPMMMMR
    const auto made = fs::last_write_time(base + ".DA2");

    // Choosing again with nothing changed reuses the digest, so the file time stays the same.
    EXPECT_TRUE(ChooseDigestDatabase(r, Context()).ok);
    EXPECT_FALSE(ChooseDigestDatabase(r, Context()).built);
    EXPECT_EQ(fs::last_write_time(base + ".DA2"), made);

    // "Trypsin/P" shares the four letters and the base, not the rule: the database is made again.
    const DigestDatabaseChoice other = ChooseDigestDatabase(record(2), Context());
    ASSERT_TRUE(other.ok) << other.error;
    EXPECT_TRUE(other.built);
    EXPECT_EQ(other.base, base);
    EXPECT_EQ(firstProteinAverages(base).size(), 4u);   // the cut before P too

    // Another cysteine state or mass file makes it again as well.
    std::string why;
    // Each call gives the rule the digest was last built with, /K/R, and changes either the
    // mass-file or the cysteine argument. why receives the reason.
    EXPECT_FALSE(RawFastaDigestCurrent(base, fasta, "/K/R", "", "CYS SH", &why) &&
                 RawFastaDigestCurrent(base, fasta, "/K/R", "OTHER", CysStateTag(Context().table), &why));

    // Mode bit 16 keeps whatever is at the base.
    DigestSearchRecord keep = record(1);
    // The stored digest has the /K/R rule, not enzyme 1's rule, yet keep mode leaves it alone, so
    // four peptides remain.
    keep.mode = kSearchModeKeepDigestDatabase;
    const DigestDatabaseChoice kept = ChooseDigestDatabase(keep, Context());
    EXPECT_FALSE(kept.built);
    EXPECT_EQ(firstProteinAverages(base).size(), 4u);
}

TEST_F(RawFastaSearch, ResidueTagsAndLaddersEarnTheirBonus) {
    DigestSearchRecord r = record(1);
    // This first run only builds the digest that supplies the peptide masses below.
    ASSERT_TRUE(RunDigestSearch(r, Context()).ok);
    const std::string base = RawFastaDigestBase(fasta, "Trypsin");
    const std::vector<int32_t> averages = firstProteinAverages(base);   // AAAAK GGGGR WWWWKPMMMMR
    struct Tag {
        double mass;
        char letter;
        const char* residues;
    };
    const double gggr = averages[1] / 1000.0;
    // Row 0 holds AAAAK alone, and row 1 holds GGGGR in each run, so only the tag or ladder
    // changes the score.
    r.rows[0] = {};
    r.rows[0].mass = averages[0] / 1000.0;
    r.rows[0].ok = 1;
    auto run = [&](Tag tag, const char* ladder = nullptr) {
        // Works on a copy, so each call starts from the same two rows.
        DigestSearchRecord s = r;
        s.rows[1].mass = tag.mass;
        s.rows[1].ok = 1;
        s.rows[1].tagLetter = tag.letter;
        s.rows[1].residues = tag.residues;
        if (ladder) s.rows[2].residues = ladder;
        const DigestSearchResult result = RunDigestSearch(s, Context());
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.table.slots[0].proteinNumber, 1);
        return result.table.slots[0].score;
    };
    // The 'N' row is the baseline. Tags that fit GGGGR add 6 to it, and those that do not leave it
    // unchanged.
    const int32_t plain = run({gggr, 'N', "GGR"});
    EXPECT_EQ(run({gggr, 'C', "RGG"}), plain + 6);    // the composition is in GGGGR
    EXPECT_EQ(run({gggr, 'C', "RRG"}), plain);        // one R too many
    EXPECT_EQ(run({gggr, 'S', "GGGR"}), plain + 6);   // a stretch of GGGGR
    EXPECT_EQ(run({gggr, 'S', "KGG"}), plain);        // crosses into the peptide before
    EXPECT_EQ(run({gggr, 'N', "GGR"}, "MMMR"), plain + 6);   // a ladder forward
    // Ladders are also checked reversed: KGGG lies inside AAAAKGGGGR.
    EXPECT_EQ(run({gggr, 'N', "GGR"}, "GGGK"), plain + 6);   // and one found reversed (KGGG)
    EXPECT_EQ(run({gggr, 'N', "GGR"}, "MMMMM"), plain);
}

}  // namespace
}  // namespace korva
