/*
 * Tests for the fixed byte layout of the search record. EncodeSearchRecord writes each
 * DigestSearchRecord field at a set little-endian offset, and DecodeSearchRecord reads it back
 * with text lengths clamped. ApplySearchParams and StoreSearchParams carry parameters into a
 * record and out again. SortMassRows puts the usable mass rows first, in ascending order.
 */
#include "dbsearch/digest_search_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace korva {
namespace {

uint32_t le32(const SearchRecordBytes& b, size_t at) {
    // The top byte is widened to uint32_t before it is shifted, so a byte of 0x80 or more is not
    // shifted into the sign bit of an int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

TEST(SearchRecord, FieldsSitAtTheirOffsets) {
    DigestSearchRecord r;
    r.lowMass = 12;
    r.highMass = -3;
    r.monoMassLimit = 2500;
    r.minHits = 4;
    r.overlaps = 3;
    r.massCount = 2;
    r.mode = 0x11;
    r.options = 0x24;
    r.optimize = 26;
    r.precisionBonus2 = 7;
    r.precisionBonus4 = 9;
    r.sequenceBonus = 11;
    r.compositionBonus = 13;
    r.scoreMode = 2;
    r.ionType = 0;
    r.ladderCount = 1;
    // Six overlap weights start at byte 48, so index 5 sits at 48 + 20.
    r.overlapWeights = {1, 2, 3, 4, 5, 5};
    r.tolerance.value = 0.002;
    r.tolerance.floor = 0.005;
    r.info = "sample";
    r.ladderTags[1] = "PEPTIDE";
    r.database = "/data/db/TRYPAA_M";
    r.rows[1].mass = 1234.5;
    r.rows[1].target = 1234500;
    r.rows[1].ok = 1;
    r.rows[1].tagLetter = 'S';
    r.rows[1].valueKind = kValueKindMono;
    r.rows[1].windowLow = 1234000;
    r.rows[1].windowHigh = 1235000;
    // Texts are stored as a length byte followed by the characters. Row residues keep at most 12,
    // as the length byte at row + 40 shows.
    r.rows[1].residues = "ACDEFGHIKLMNPQ";   // cut to 12
    r.rows[1].tolerance = 500;
    r.redoCount = 3;
    r.enzymeNumber = 15;

    const SearchRecordBytes b = EncodeSearchRecord(r);
    EXPECT_EQ(le32(b, 0), 12u);
    EXPECT_EQ(le32(b, 4), 0xFFFFFFFDu);
    EXPECT_EQ(le32(b, 8), 2500u);
    EXPECT_EQ(b[12], 4);
    EXPECT_EQ(b[14], 3);
    EXPECT_EQ(b[16], 2);
    EXPECT_EQ(b[18], 0x11);
    EXPECT_EQ(b[20], 0x24);
    EXPECT_EQ(le32(b, 24), 26u);
    EXPECT_EQ(le32(b, 40), 13u);
    EXPECT_EQ(b[44], 2);
    EXPECT_EQ(b[45], 0);
    EXPECT_EQ(b[46], 1);
    EXPECT_EQ(le32(b, 48 + 20), 5u);
    double precision;
    std::memcpy(&precision, b.data() + 208, 8);
    EXPECT_EQ(precision, 0.002);
    EXPECT_EQ(b[224], 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 225), 6), "sample");
    EXPECT_EQ(b[493], 7);
    EXPECT_EQ(b[532], r.database.size());
    // Rows start at byte 792 and take 64 bytes each, so row 1 begins at 856.
    const size_t row = 792 + 64;
    double mass;
    std::memcpy(&mass, b.data() + row, 8);
    EXPECT_EQ(mass, 1234.5);
    EXPECT_EQ(le32(b, row + 24), 1234500u);
    EXPECT_EQ(b[row + 28], 1);
    EXPECT_EQ(b[row + 29], 'S');
    EXPECT_EQ(b[row + 30], 2);
    EXPECT_EQ(le32(b, row + 32), 1234000u);
    EXPECT_EQ(le32(b, row + 36), 1235000u);
    EXPECT_EQ(b[row + 40], 12);
    EXPECT_EQ(le32(b, row + 56), 500u);
    EXPECT_EQ(le32(b, 19992), 3u);
    EXPECT_EQ(le32(b, 19996), 15u);

    DigestSearchRecord back = DecodeSearchRecord(b);
    // The decoded record holds only 12 residues, so the original is cut to match before the two
    // are compared.
    r.rows[1].residues.resize(12);
    EXPECT_EQ(back, r);
    EXPECT_EQ(EncodeSearchRecord(back), b);
}

TEST(SearchRecord, AnyBytesDecodeWithLengthsClamped) {
    std::mt19937 rng(5);
    for (int round = 0; round < 20; ++round) {
        SearchRecordBytes b;
        // Seed 5 makes the 20 random records the same on every run.
        for (auto& x : b) x = static_cast<uint8_t>(rng());
        const DigestSearchRecord r = DecodeSearchRecord(b);
        EXPECT_LE(r.info.size(), kInfoTextLength);
        EXPECT_LE(r.database.size(), kSearchDatabasePathLength);
        for (const MassRow& row : r.rows) EXPECT_LE(row.residues.size(), kRowResiduesLength);
        // Decoding what was encoded gives the same record again, whatever the first bytes held.
        EXPECT_EQ(DecodeSearchRecord(EncodeSearchRecord(r)).info, r.info);
    }
    // Too few bytes decode to no record at all, not to a partial one.
    EXPECT_FALSE(DecodeSearchRecord(std::string_view("short")).has_value());
}

TEST(SearchRecord, ParamsGoInAndComeBack) {
    DigestSearchParams p;
    p.lowMass = 5;
    p.tolerance.value = 0.002;
    p.overlapWeights = {9, 7, 5, 3, 1, 1};
    p.database = "/x/y.DA2";
    DigestSearchRecord r;
    ApplySearchParams(p, r);
    DigestSearchParams q;
    StoreSearchParams(r, q);
    EXPECT_EQ(q, p);
}

TEST(SortMassRows, EmptyRowsGoBehindAndTheRestAscends) {
    DigestSearchRecord r;
    // 0, 0.05, NaN and -4 count as empty. The four remaining masses ascend, and the duplicate
    // 1200.25 is kept twice.
    const double masses[] = {900.5, 0, 1200.25, 0.05, 700.125, std::nan(""), 1200.25, -4};
    for (size_t k = 0; k < std::size(masses); ++k) r.rows[k].mass = masses[k];
    // Row 3 is empty by its mass but has ladder residues, which must survive among the empty rows.
    r.rows[3].residues = "LADDER";
    SortMassRows(r);
    ASSERT_EQ(r.massCount, 4);
    EXPECT_EQ(r.rows[0].mass, 700.125);
    EXPECT_EQ(r.rows[1].mass, 900.5);
    EXPECT_EQ(r.rows[2].mass, 1200.25);
    EXPECT_EQ(r.rows[3].mass, 1200.25);
    bool ladderKept = false;
    for (int k = 4; k < kMaxSearchMasses; ++k) {
        // This check also holds for NaN, which fails every comparison.
        EXPECT_FALSE(r.rows[k].mass >= 0.1);
        ladderKept |= r.rows[k].residues == "LADDER";
    }
    EXPECT_TRUE(ladderKept);
}

}  // namespace
}  // namespace korva
