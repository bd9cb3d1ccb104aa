/*
 * Converts the digest search record to and from its fixed 20,000-byte little-endian form, copies
 * the search parameters between the settings and a record, and orders the mass rows. Writer and
 * Reader are thin helpers that put or take one value at an absolute byte offset of a single
 * SearchRecordBytes array. EncodeSearchRecord and DecodeSearchRecord walk the same offsets in the
 * same order, so a field moved in one must move in the other. Texts are a length byte followed by
 * the characters, and both sides clamp the length to the field's width. SortMassRows moves the
 * usable masses to the front and sets massCount to their number.
 */
#include "dbsearch/digest_search_types.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace korva {

namespace {

// Byte offset of the first of the 300 mass rows of kMassRowSize bytes: 792 + 300 × 64 = 19,992,
// exactly where redoCount begins.
constexpr size_t kRowsOffset = 792;
// In Da. A mass below this, like NaN or an infinity, marks a row as empty for SortMassRows.
constexpr double kEmptyMassBelow = 0.1;

// Writes little-endian values at absolute offsets into a buffer it only refers to. The offsets
// come from the fixed layout, so every caller must keep the offset plus the value's width inside
// the 20,000 bytes.
class Writer {
public:
    explicit Writer(SearchRecordBytes& b) : b_(b) {}
    void u8(size_t at, uint8_t v) { b_[at] = v; }
    // Low byte first: 0x1234 is stored as 0x34 then 0x12.
    void u16(size_t at, uint16_t v) {
        b_[at] = static_cast<uint8_t>(v);
        b_[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    void u32(size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) b_[at + k] = static_cast<uint8_t>(v >> (8 * k));
    }
    void i32(size_t at, int32_t v) { u32(at, static_cast<uint32_t>(v)); }
    // bit_cast carries the IEEE bit pattern over unchanged, so -0.0 and NaN payloads survive a
    // round trip.
    void f64(size_t at, double v) {
        const auto bits = std::bit_cast<uint64_t>(v);
        for (int k = 0; k < 8; ++k) b_[at + k] = static_cast<uint8_t>(bits >> (8 * k));
    }
    // A length byte, then the characters; the text is cut to the field.
    void text(size_t at, size_t width, std::string_view s) {
        const size_t n = std::min(s.size(), width);
        // The widths used here are at most 255, so n always fits the length byte. Bytes after the
        // n characters are not written and stay zero in a fresh buffer.
        b_[at] = static_cast<uint8_t>(n);
        std::memcpy(b_.data() + at + 1, s.data(), n);
    }

private:
    SearchRecordBytes& b_;
};

// The mirror of Writer: each read takes the same width from the same offset.
class Reader {
public:
    explicit Reader(const SearchRecordBytes& b) : b_(b) {}
    uint8_t u8(size_t at) const { return b_[at]; }
    uint16_t u16(size_t at) const { return static_cast<uint16_t>(b_[at] | (b_[at + 1] << 8)); }
    uint32_t u32(size_t at) const {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= uint32_t{b_[at + k]} << (8 * k);
        return v;
    }
    int32_t i32(size_t at) const { return static_cast<int32_t>(u32(at)); }
    double f64(size_t at) const {
        uint64_t bits = 0;
        for (int k = 0; k < 8; ++k) bits |= uint64_t{b_[at + k]} << (8 * k);
        return std::bit_cast<double>(bits);
    }
    std::string text(size_t at, size_t width) const {
        // A length byte larger than the field, say 200 for a 12-character tag, is clamped to the
        // width, so a bad length never reads into the next field.
        const size_t n = std::min<size_t>(b_[at], width);
        return std::string(reinterpret_cast<const char*>(b_.data() + at + 1), n);
    }

private:
    const SearchRecordBytes& b_;
};

// isfinite rejects NaN and both infinities before the comparison.
bool usableMass(double mass) { return std::isfinite(mass) && mass >= kEmptyMassBelow; }

}  // namespace

SearchRecordBytes EncodeSearchRecord(const DigestSearchRecord& r) {
    // Starts all zero, so the reserved gaps (bytes 22..23, 47 and 72..207, for example) come out
    // zero.
    SearchRecordBytes bytes{};
    Writer w(bytes);
    w.i32(0, r.lowMass);
    w.i32(4, r.highMass);
    w.i32(8, r.monoMassLimit);
    // Casting int16 to uint16 keeps the two's-complement bits, and decoding casts back: -1 is
    // stored as 0xFFFF and read again as -1.
    w.u16(12, static_cast<uint16_t>(r.minHits));
    w.u16(14, static_cast<uint16_t>(r.overlaps));
    w.u16(16, static_cast<uint16_t>(r.massCount));
    w.u16(18, r.mode);
    w.u16(20, r.options);
    w.i32(24, r.optimize);
    w.i32(28, r.precisionBonus2);
    w.i32(32, r.precisionBonus4);
    w.i32(36, r.sequenceBonus);
    w.i32(40, r.compositionBonus);
    w.u8(44, r.scoreMode);
    w.u8(45, r.ionType);
    w.u8(46, r.ladderCount);
    // Six weights of 4 bytes each fill 48..71.
    for (size_t k = 0; k < r.overlapWeights.size(); ++k) w.i32(48 + 4 * k, r.overlapWeights[k]);
    w.f64(208, r.tolerance.value);
    w.f64(216, r.tolerance.floor);
    w.text(224, kInfoTextLength, r.info);
    // Each tag slot takes 13 bytes (length byte plus 12 characters), so the four tags fill
    // 480..531, just before the database path at 532.
    for (size_t k = 0; k < r.ladderTags.size(); ++k) w.text(480 + 13 * k, kLadderTagLength, r.ladderTags[k]);
    w.text(532, kSearchDatabasePathLength, r.database);
    for (size_t k = 0; k < r.rows.size(); ++k) {
        const MassRow& row = r.rows[k];
        // Row k starts at 792 + 64k, so row 2 starts at 920. Bytes 8..23, 31, 53..55 and 60..63 of
        // each row are not written.
        const size_t at = kRowsOffset + kMassRowSize * k;
        w.f64(at, row.mass);
        w.i32(at + 24, row.target);
        w.u8(at + 28, row.ok);
        w.u8(at + 29, static_cast<uint8_t>(row.tagLetter));
        w.u8(at + 30, row.valueKind);
        w.i32(at + 32, row.windowLow);
        w.i32(at + 36, row.windowHigh);
        w.text(at + 40, kRowResiduesLength, row.residues);
        w.i32(at + 56, row.tolerance);
    }
    // The last 8 bytes of the record.
    w.i32(19992, r.redoCount);
    w.i32(19996, r.enzymeNumber);
    return bytes;
}

DigestSearchRecord DecodeSearchRecord(const SearchRecordBytes& bytes) {
    const Reader b(bytes);
    // Every member is assigned from the bytes below, so none of the struct's defaults shows
    // through.
    DigestSearchRecord r;
    r.lowMass = b.i32(0);
    r.highMass = b.i32(4);
    r.monoMassLimit = b.i32(8);
    r.minHits = static_cast<int16_t>(b.u16(12));
    r.overlaps = static_cast<int16_t>(b.u16(14));
    r.massCount = static_cast<int16_t>(b.u16(16));
    r.mode = b.u16(18);
    r.options = b.u16(20);
    r.optimize = b.i32(24);
    r.precisionBonus2 = b.i32(28);
    r.precisionBonus4 = b.i32(32);
    r.sequenceBonus = b.i32(36);
    r.compositionBonus = b.i32(40);
    r.scoreMode = b.u8(44);
    r.ionType = b.u8(45);
    r.ladderCount = b.u8(46);
    for (size_t k = 0; k < r.overlapWeights.size(); ++k) r.overlapWeights[k] = b.i32(48 + 4 * k);
    // The unit is not stored, so a decoded record always holds a percent tolerance with its dalton
    // floor.
    r.tolerance = {Tolerance::Unit::Percent, b.f64(208), b.f64(216)};
    r.info = b.text(224, kInfoTextLength);
    for (size_t k = 0; k < r.ladderTags.size(); ++k) r.ladderTags[k] = b.text(480 + 13 * k, kLadderTagLength);
    r.database = b.text(532, kSearchDatabasePathLength);
    for (size_t k = 0; k < r.rows.size(); ++k) {
        MassRow& row = r.rows[k];
        const size_t at = kRowsOffset + kMassRowSize * k;
        row.mass = b.f64(at);
        row.target = b.i32(at + 24);
        row.ok = b.u8(at + 28);
        row.tagLetter = static_cast<char>(b.u8(at + 29));
        row.valueKind = b.u8(at + 30);
        row.windowLow = b.i32(at + 32);
        row.windowHigh = b.i32(at + 36);
        row.residues = b.text(at + 40, kRowResiduesLength);
        row.tolerance = b.i32(at + 56);
    }
    r.redoCount = b.i32(19992);
    r.enzymeNumber = b.i32(19996);
    return r;
}

// Any other length gives nullopt. Only after that check is the copy into the fixed array made.
std::optional<DigestSearchRecord> DecodeSearchRecord(std::string_view bytes) {
    if (bytes.size() != kSearchRecordSize) return std::nullopt;
    SearchRecordBytes raw;
    std::memcpy(raw.data(), bytes.data(), raw.size());
    return DecodeSearchRecord(raw);
}

// massCount, options, info, ladderTags, ladderCount, rows, redoCount and enzymeNumber are left as
// they are.
void ApplySearchParams(const DigestSearchParams& p, DigestSearchRecord& r) {
    r.lowMass = p.lowMass;
    r.highMass = p.highMass;
    r.monoMassLimit = p.monoMassLimit;
    r.minHits = p.minHits;
    r.overlaps = p.overlap;
    r.mode = p.mode;
    r.optimize = p.optimize;
    r.precisionBonus2 = p.precisionBonus2;
    r.precisionBonus4 = p.precisionBonus4;
    r.sequenceBonus = p.sequenceBonus;
    r.compositionBonus = p.compositionBonus;
    r.scoreMode = p.scoreMode;
    r.ionType = p.ionType;
    r.overlapWeights = p.overlapWeights;
    r.tolerance = p.tolerance;
    // The path is cut here as well, so the record's copy is the same one the encoder will write.
    r.database = p.database.substr(0, kSearchDatabasePathLength);
}

// The inverse of ApplySearchParams over the same sixteen fields. The database path comes back as
// it stands in the record.
void StoreSearchParams(const DigestSearchRecord& r, DigestSearchParams& p) {
    p.lowMass = r.lowMass;
    p.highMass = r.highMass;
    p.monoMassLimit = r.monoMassLimit;
    p.minHits = r.minHits;
    p.overlap = r.overlaps;
    p.mode = r.mode;
    p.optimize = r.optimize;
    p.precisionBonus2 = r.precisionBonus2;
    p.precisionBonus4 = r.precisionBonus4;
    p.sequenceBonus = r.sequenceBonus;
    p.compositionBonus = r.compositionBonus;
    p.scoreMode = r.scoreMode;
    p.ionType = r.ionType;
    p.overlapWeights = r.overlapWeights;
    p.tolerance = r.tolerance;
    p.database = r.database;
}

void SortMassRows(DigestSearchRecord& record) {
    auto& rows = record.rows;
    // count is first shrunk past trailing unusable rows, so the swap below always brings a usable
    // row forward.
    size_t count = rows.size();
    while (count > 0 && !usableMass(rows[count - 1].mass)) --count;
    // An empty row inside the list changes place with the last counted one; its residues text stays with it, as
    // a ladder tag must.
    for (size_t i = 0; i < count;) {
        if (usableMass(rows[i].mass)) {
            ++i;
            continue;
        }
        // For masses [5, 0, 7, 0], count is first 3. Row 1 is empty and swaps with row 2, giving
        // [5, 7, 0, 0] with count 2. The scan then finds row 1 usable, and massCount ends as 2.
        std::swap(rows[i], rows[count - 1]);
        --count;
        while (count > 0 && !usableMass(rows[count - 1].mass)) --count;
    }
    // A stable sort, so equal masses keep the order the swaps left them in.
    std::stable_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(count),
                     [](const MassRow& a, const MassRow& b) { return a.mass < b.mass; });
    // At most 300, which fits int16.
    record.massCount = static_cast<int16_t>(count);
}

}  // namespace korva
