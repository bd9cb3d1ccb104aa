#include "dbsearch/search_database.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/mass_table.h"
#include "platform/file_util.h"
#include "tests/test_support.h"

namespace korva {
namespace {

std::string fastaOf(int entries) {
    std::string text;
    for (int k = 1; k <= entries; ++k)
        text += ">P" + std::to_string(k) + " a protein of the test database, number " + std::to_string(k) + "\r\nMKWVTFISLLRGAKPEK\r\nACDEKR\r\n";
    return text;
}

class SearchDatabaseTest : public ::testing::Test {
protected:
    // A digest database "db" of `entries` proteins in the scratch folder; returns its base path.
    std::string build(int entries, const std::string& name = "db") {
        const std::string fasta = folder.write(name + ".fasta", fastaOf(entries));
        DigestBuildRequest request;
        request.databasePath = fasta;
        request.base = folder.file(name);
        request.enzyme = "Trypsin";
        request.condition = "/K/R-\\P";
        request.massFile = "AA_MASS.MSS";
        const DigestBuildResult result = BuildDigestDatabase(request, defaultMassTable());
        EXPECT_EQ(result.status, DigestBuildStatus::Done) << result.error;
        return folder.file(name);
    }
    test::ScratchFolder folder;
};

TEST_F(SearchDatabaseTest, NamTestDrawsWithinRangeAndCatchesShifts) {
    struct Case {
        int entries;
        int tested;
    };
    for (const Case& c : {Case{5, 5}, Case{11, 10}, Case{40, 10}}) {
        const std::string base = build(c.entries);
        const DigestInfo info = *ReadDigestInfo(base + ".INF");
        NamCheck check = CheckDigestNames(base + ".NAM", info);
        EXPECT_TRUE(check.synchronised) << c.entries << " " << check.reason;
        EXPECT_EQ(check.tested, c.tested);
        EXPECT_EQ(check.failures, 0);
        // The same seed draws the same records.
        EXPECT_EQ(CheckDigestNames(base + ".NAM", info, 7).failures, 0);

        // Shifted by one record either way: every offset still points at a ">", so only the count tells.
        const std::string nam = test::readFile(base + ".NAM");
        for (const std::string& shifted : {nam.substr(kNamRecordSize), nam.substr(0, kNamRecordSize) + nam}) {
            folder.write("db.NAM", shifted);
            EXPECT_FALSE(CheckDigestNames(base + ".NAM", info).synchronised) << c.entries;
        }
        // Offsets that point elsewhere in the data file fail the draws.
        std::string moved = nam;
        for (size_t r = 0; r < moved.size() / kNamRecordSize; ++r) moved[r * kNamRecordSize + 41] += 2;
        folder.write("db.NAM", moved);
        check = CheckDigestNames(base + ".NAM", info);
        EXPECT_FALSE(check.synchronised) << c.entries;
        EXPECT_EQ(check.failures, check.tested) << c.entries;
        // Records that name another entry whose ">" they point at still disagree on the accession.
        std::string swapped = nam;
        for (size_t r = 0; r + 1 < swapped.size() / kNamRecordSize; r += 2)
            swapped.replace(r * kNamRecordSize, 10, nam.substr((r + 1) * kNamRecordSize, 10));
        folder.write("db.NAM", swapped);
        EXPECT_GT(CheckDigestNames(base + ".NAM", info).failures, 0) << c.entries;
    }
    const DigestInfo info = *ReadDigestInfo(build(3) + ".INF");
    EXPECT_FALSE(CheckDigestNames(folder.write("empty.NAM", ""), info).synchronised);
    EXPECT_FALSE(CheckDigestNames(folder.file("missing.NAM"), info).synchronised);
    // One record more than the ".INF" counts is out of step before any draw.
    std::string nam = test::readFile(folder.file("db.NAM"));
    EXPECT_FALSE(CheckDigestNames(folder.write("more.NAM", nam + nam.substr(0, kNamRecordSize)), info).synchronised);
}

TEST_F(SearchDatabaseTest, DatabaseChoiceAndOpening) {
    const std::string base = build(4);
    const std::string text = folder.write("notes.txt", "just some words\nand more\n");

    DatabaseChoice choice = ClassifyDatabaseFile(base + ".DA2");
    EXPECT_EQ(choice.kind, DatabaseFileKind::DigestDatabase);
    EXPECT_EQ(choice.base, base);
    EXPECT_EQ(choice.digestFolder, folder.path());
    // The FastA file the database was made from shares its name: its ".INF" makes it the digest database.
    EXPECT_EQ(ClassifyDatabaseFile(folder.file("db.fasta")).kind, DatabaseFileKind::DigestDatabase);
    EXPECT_EQ(ClassifyDatabaseFile(folder.write("raw.fasta", fastaOf(3))).kind, DatabaseFileKind::FastA);
    EXPECT_EQ(ClassifyDatabaseFile(text).kind, DatabaseFileKind::Neither);
    // Two entries with LF line ends are too few for the format test, and still FastA.
    EXPECT_EQ(ClassifyDatabaseFile(folder.write("two.fasta", ">A1 x\nMKR\n>B2 y\nPEPK\n")).kind, DatabaseFileKind::FastA);
    EXPECT_EQ(ClassifyDatabaseFile(folder.file("gone.seq")).kind, DatabaseFileKind::Neither);

    EXPECT_EQ(OpeningDatabasePath(folder.file("gone.DA2"), base + ".DA2"), base + ".DA2");
    EXPECT_EQ(OpeningDatabasePath(text, base + ".DA2"), text);
    EXPECT_EQ(OpeningDatabasePath(folder.file("gone.DA2"), ""), "");

    SearchDatabaseState state = InspectSearchDatabase(base + ".DA2", folder.path());
    EXPECT_TRUE(state.onLine);
    EXPECT_TRUE(state.names.synchronised);
    EXPECT_EQ(state.info.entries, 4);
    EXPECT_TRUE(state.warnings.empty());

    // Off line once a data file is gone: no ".NAM" test, no warning.
    std::filesystem::rename(folder.file("db.fasta"), folder.file("away.fasta"));
    state = InspectSearchDatabase(base + ".DA2", folder.path());
    EXPECT_FALSE(state.onLine);
    EXPECT_EQ(state.kind, DatabaseFileKind::DigestDatabase);
    EXPECT_TRUE(state.warnings.empty());
    std::filesystem::rename(folder.file("away.fasta"), folder.file("db.fasta"));

    // A damaged ".NAM" of the right size: on line, but the user is warned.
    std::string nam = test::readFile(base + ".NAM");
    for (size_t r = 0; r < 4; ++r) nam[r * kNamRecordSize + 41] ^= 0x10;
    folder.write("db.NAM", nam);
    state = InspectSearchDatabase(base + ".DA2", folder.path());
    EXPECT_TRUE(state.onLine);
    EXPECT_EQ(state.warnings, (std::vector<std::string>{std::string(kNamWarningMessage),
                                                       std::string(kNamNotSynchronisedMessage)}));
}

}  // namespace
}  // namespace korva
