#include "dbsearch/pms_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/test_support.h"

namespace korva {
namespace {

int32_t le32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= uint32_t{static_cast<uint8_t>(b[at + k])} << (8 * k);
    return static_cast<int32_t>(v);
}

// Two proteins, the second with three matches; masses numbered up to `masses`.
SavedDigestResult sampleResult(int masses = 4) {
    SavedDigestResult r;
    r.database.databaseType = "KORVA 3.0";
    r.database.entries = 1234;
    r.database.enzyme = "Trypsin";
    r.database.condition = "/K/R-\\P";
    r.record.massCount = static_cast<int16_t>(masses);
    for (int k = 0; k < masses; ++k) {
        r.record.rows[static_cast<size_t>(k)].mass = 800.0 + k;
        r.record.rows[static_cast<size_t>(k)].ok = 1;
    }
    r.record.info = "sample";
    r.record.database = "/data/SPRO_AA_M.DA2";
    r.table.filled = 2;
    r.table.proteinsInDatabase = 1234;
    r.table.proteinsSearched = 1000;
    ProteinScore& a = r.table.slots[0];
    a.accession = "P12345";
    a.description = "First protein";
    a.score = 30;
    a.optimizedScore = 30;
    a.proteinMass = 45000000;
    a.proteinNumber = 17;
    a.position = 9876;
    a.entryOffset = 123456;
    a.dataFile = 1;
    a.peptides = 40;
    a.pI = 6.25;
    a.matches = {{1, 1, 1, -12, 800100}, {5, 2, 2, 40, 801300}};
    a.matchCount = 2;
    ProteinScore& b = r.table.slots[1];
    b.accession = "Q99999";
    b.description = std::string(30, 'd');
    b.score = 20;
    b.proteinMass = 52000000;
    b.proteinNumber = 800;
    b.position = 400000;
    b.entryOffset = 9000000;
    b.dataFile = 2;
    b.peptides = 12;
    b.matches = {{2, 1, static_cast<int16_t>(masses), 3, 803000}, {3, 3, 1, 0, 800000}, {10, 1, 2, -7, 801000}};
    b.matchCount = 3;
    r.cancelled = true;
    r.elapsedMs = 4321;
    return r;
}

void expectSame(const SavedDigestResult& a, const SavedDigestResult& b) {
    EXPECT_EQ(a.database, b.database);
    EXPECT_EQ(a.record, b.record);
    EXPECT_EQ(a.table, b.table);
    EXPECT_EQ(a.cancelled, b.cancelled);
    EXPECT_EQ(a.elapsedMs, b.elapsedMs);
}

TEST(PmsFile, EmptyResultIsTheFourBlocksAndLoadsBack) {
    SavedDigestResult empty;
    const std::string bytes = EncodePms(empty);
    EXPECT_EQ(bytes.size(), 104u + 1584u + 20000u + 12u);
    EXPECT_EQ(le32(bytes, 4), 423);
    const PmsParse back = DecodePms(bytes);
    ASSERT_TRUE(back.result) << back.detail;
    EXPECT_EQ(back.result->table.filled, 0);
    expectSame(*back.result, empty);
}

TEST(PmsFile, ClassicRecordsSitAtTheirOffsets) {
    const SavedDigestResult r = sampleResult();
    const std::string bytes = EncodePms(r);
    ASSERT_EQ(PmsFormatFor(r), kPmsFormat);
    EXPECT_EQ(bytes.size(), 104u + 1584 + 20000 + 12 + 2 * 104 + 5 * 12);
    EXPECT_EQ(le32(bytes, 8), 4);               // masses of the search
    EXPECT_EQ(bytes[12], 1);                    // cancelled
    const size_t head = 104 + 1584 + 20000;
    EXPECT_EQ(le32(bytes, head), 2);
    EXPECT_EQ(le32(bytes, head + 4), 1234);
    EXPECT_EQ(le32(bytes, head + 8), 1000);
    const size_t first = head + 12;
    EXPECT_EQ(le32(bytes, first), 2);
    EXPECT_EQ(bytes.substr(first + 8, 7), std::string("\x06P12345"));
    EXPECT_EQ(le32(bytes, first + 52), 30);
    EXPECT_EQ(le32(bytes, first + 68), 45000000);
    EXPECT_EQ(le32(bytes, first + 72), 17);
    EXPECT_EQ(le32(bytes, first + 76), 9876);
    EXPECT_EQ(le32(bytes, first + 80), 123456);
    EXPECT_EQ(bytes[first + 84], 1);
    const size_t match = first + 104 + 12;   // the second match of the first protein
    EXPECT_EQ(le32(bytes, match) & 0xffff, 5);
    EXPECT_EQ(bytes[match + 2], 2);
    EXPECT_EQ(bytes[match + 3], 2);
    EXPECT_EQ(le32(bytes, match + 4), 801300);
    EXPECT_EQ(le32(bytes, match + 8) & 0xffff, 40);
    const PmsParse back = DecodePms(bytes);
    ASSERT_TRUE(back.result) << back.detail;
    expectSame(*back.result, r);
}

TEST(PmsFile, WideValuesGoToFormat424AndComeBack) {
    // 300 masses: mass numbers 256..300 would come back as 0..44 in a byte
    SavedDigestResult many = sampleResult(300);
    ASSERT_EQ(many.table.slots[1].matches[0].massNumber, 300);
    // a ".DA2" past 8 GiB and a FastA file past 2 GiB
    SavedDigestResult far = sampleResult();
    far.table.slots[0].position = (int64_t{9} << 30) / 4 + 3;
    far.table.slots[1].entryOffset = uint64_t{5} << 30;
    for (const SavedDigestResult* r : {&many, &far}) {
        ASSERT_EQ(PmsFormatFor(*r), kPmsWideFormat);
        const std::string bytes = EncodePms(*r);
        EXPECT_EQ(le32(bytes, 4), 424);
        const PmsParse back = DecodePms(bytes);
        ASSERT_TRUE(back.result) << back.detail;
        expectSame(*back.result, *r);
    }
}

TEST(PmsFile, MultipleSearchBitIsClearedOnLoading) {
    SavedDigestResult r = sampleResult();
    r.record.options = kSearchOptionMultiple | kSearchOptionOnLine;
    const PmsParse back = DecodePms(EncodePms(r));
    ASSERT_TRUE(back.result);
    EXPECT_EQ(back.result->record.options, kSearchOptionOnLine);
}

TEST(PmsFile, DamagedFilesAreRefusedWhole) {
    const std::string good = EncodePms(sampleResult());
    const size_t head = 104 + 1584 + 20000;
    const size_t first = head + 12;
    const size_t firstMatch = first + 104;
    const size_t second = firstMatch + 2 * 12;
    auto set32 = [](std::string& b, size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>(v >> (8 * k));
    };
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    };
    const Case cases[] = {
        {"records over 400", [&](std::string& b) { set32(b, head, 401); }},
        {"negative record count", [&](std::string& b) { set32(b, head, 0xffffffff); }},
        {"more records than bytes", [&](std::string& b) { set32(b, head, 3); }},
        {"matches over 150", [&](std::string& b) { set32(b, first, 151); }},
        {"masses over 300", [&](std::string& b) { set32(b, 8, 301); }},
        {"header and record disagree on masses", [&](std::string& b) { set32(b, 8, 3); }},
        {"accession length beyond its field", [&](std::string& b) { b[first + 8] = 11; }},
        {"description length beyond its field", [&](std::string& b) { b[first + 20] = 31; }},
        {"mass number 0", [&](std::string& b) { b[firstMatch + 3] = 0; }},
        {"mass number above the count", [&](std::string& b) { b[firstMatch + 3] = 5; }},
        {"start peptide 0", [&](std::string& b) { b[firstMatch] = 0; }},
        {"run past the protein's peptides", [&](std::string& b) { b[second + 104 + 12] = 11; }},
        {"run length 0", [&](std::string& b) { b[firstMatch + 2] = 0; }},
        {"data file 0 on a named entry", [&](std::string& b) { b[first + 84] = 0; }},
        {"negative position", [&](std::string& b) { set32(b, first + 76, 0x80000000u); }},
        {"pI not a number", [&](std::string& b) { set32(b, first + 92, 0x7ff80000u); }},
        {"cut inside a match", [&](std::string& b) { b.resize(b.size() - 5); }},
        {"cut inside the parameters", [&](std::string& b) { b.resize(5000); }},
        {"trailing bytes", [&](std::string& b) { b += "x"; }},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        const PmsParse parse = DecodePms(bytes);
        EXPECT_FALSE(parse.result) << c.what;
        EXPECT_EQ(parse.error, PmsError::Damaged) << c.what;
    }
    EXPECT_EQ(PmsErrorMessage(PmsError::Damaged),
              "Error reading file.\rMost likely caused by incompatible KORVA versions");
}

TEST(PmsFile, OtherFormatNumberIsAVersionError) {
    std::string bytes = EncodePms(sampleResult());
    bytes[4] = static_cast<char>(422 & 0xff);
    const PmsParse parse = DecodePms(bytes);
    EXPECT_FALSE(parse.result);
    EXPECT_EQ(PmsErrorMessage(parse.error), "File size error.\rCheck KORVA version!");
}

TEST(PmsFile, SaveAndLoad) {
    test::ScratchFolder folder;
    const SavedDigestResult r = sampleResult();
    std::string error;
    ASSERT_TRUE(SavePms(folder.file("a.pms"), r, error)) << error;
    const PmsParse back = LoadPms(folder.file("a.pms"));
    ASSERT_TRUE(back.result);
    expectSame(*back.result, r);
    EXPECT_FALSE(LoadPms(folder.file("missing.pms")).result);
}

}  // namespace
}  // namespace korva
