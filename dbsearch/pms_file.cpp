/*
 * Converts a finished digest search to and from the bytes of a result file, and reads and writes
 * such files. EncodePms picks the narrow or wide layout through fitsClassic. It then appends the
 * zeroed header, the two parameter records, the table head, and each protein record followed by
 * its match records. DecodePms walks the same sequence with a ByteReader, checks each value as it
 * is read, and refuses the whole file at the first bad one. LoadPms and SavePms wrap the two
 * around a whole-file read and an atomic write, and SavedResultOf gathers what a file needs from a
 * search result and its database's .INF.
 */
#include "dbsearch/pms_file.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/byte_io.h"
#include "platform/file_util.h"

namespace korva {

namespace {

// Byte offsets of the four header fields inside the 104-byte header; every other header byte is
// written as zero and ignored when read.
constexpr size_t kFormatAt = 4;
constexpr size_t kMassCountAt = 8;
constexpr size_t kCancelledAt = 12;
constexpr size_t kElapsedAt = 16;

// True when the narrow 423 layout can hold the result: the mass count and every match's mass
// number must fit a byte. Each filled slot's position, entry offset and protein number, and both
// protein counts, must fit a signed 32-bit field. Only slots up to filled, clamped to the table,
// are checked, the same slots EncodePms writes.
bool fitsClassic(const SavedDigestResult& r) {
    if (r.record.massCount > UINT8_MAX) return false;
    for (int k = 0; k < std::clamp<int>(r.table.filled, 0, kResultSlots); ++k) {
        const ProteinScore& p = r.table.slots[static_cast<size_t>(k)];
        if (p.position < 0 || p.position > INT32_MAX || p.entryOffset > INT32_MAX || p.proteinNumber < 0 ||
            p.proteinNumber > INT32_MAX)
            return false;
        for (const DigestMatch& m : p.matches)
            if (m.massNumber > UINT8_MAX || m.massNumber < 0) return false;
    }
    return r.table.proteinsInDatabase <= INT32_MAX && r.table.proteinsSearched <= INT32_MAX;
}

}  // namespace

SavedDigestResult SavedResultOf(const DigestSearchResult& result, const std::string& digestFolder) {
    SavedDigestResult saved;
    // A missing or unreadable .INF gives an empty description rather than a failure, so the result
    // can still be saved.
    saved.database = ReadDigestInfo(result.base + ".INF", nullptr, digestFolder).value_or(DigestInfo{});
    saved.record = result.record;
    saved.table = result.table;
    saved.cancelled = result.cancelled;
    saved.elapsedMs = result.elapsedMs;
    return saved;
}

int32_t PmsFormatFor(const SavedDigestResult& result) { return fitsClassic(result) ? kPmsFormat : kPmsWideFormat; }

std::string EncodePms(const SavedDigestResult& result) {
    const int32_t format = PmsFormatFor(result);
    const bool wide = format == kPmsWideFormat;
    // The header starts as zero bytes and only its four fields are set; this writer is used up
    // before the appends below, which may reallocate the string.
    std::string out(kPmsHeaderSize, '\0');
    ByteWriter header(out);
    header.u32(kFormatAt, static_cast<uint32_t>(format));
    header.u32(kMassCountAt, static_cast<uint32_t>(result.record.massCount));
    header.u8(kCancelledAt, result.cancelled ? 1 : 0);
    header.i64(kElapsedAt, result.elapsedMs);

    const auto description = EncodeDescriptionRecord(result.database);
    out.append(reinterpret_cast<const char*>(description.data()), description.size());
    const SearchRecordBytes record = EncodeSearchRecord(result.record);
    out.append(reinterpret_cast<const char*>(record.data()), record.size());

    // The table head holds n and then the two protein counts, each 4 bytes in 423 and 8 in 424.
    // For example, a 423 file with one protein of three matches holds 12 + 104 + 3 × 12 = 152
    // bytes after the two parameter records.
    const int n = std::clamp<int>(result.table.filled, 0, kResultSlots);
    const size_t headWidth = wide ? 8 : 4;
    appendLe(out, static_cast<uint64_t>(n), headWidth);
    appendLe(out, static_cast<uint64_t>(result.table.proteinsInDatabase), headWidth);
    appendLe(out, static_cast<uint64_t>(result.table.proteinsSearched), headWidth);

    // Each record is filled in place once its zeroed bytes are there; the writer keeps every field inside it.
    auto grow = [&out](size_t size) {
        // Each writer points into out, so it must be finished before the next grow, whose append
        // can reallocate and leave an older writer pointing at freed bytes. The loop keeps this
        // rule by completing a protein record before growing its matches.
        const size_t at = out.size();
        out.append(size, '\0');
        return ByteWriter(out.data() + at, size);
    };
    for (int k = 0; k < n; ++k) {
        const ProteinScore& p = result.table.slots[static_cast<size_t>(k)];
        // At most kMaxMatchRecords matches are written, and the count stored at offset 0 is the
        // capped number, so a reader finds exactly that many match records following.
        const size_t matches = std::min<size_t>(p.matches.size(), kMaxMatchRecords);
        ByteWriter w = grow(wide ? kPmsWideRecordSize : kPmsRecordSize);
        w.u32(0, static_cast<uint32_t>(matches));
        w.i32(4, p.fitCount);
        w.shortString(8, kPmsAccessionLength, p.accession);
        w.shortString(20, kPmsDescriptionLength, p.description);
        w.i32(52, p.score);
        w.i32(56, p.optimizedScore);
        w.i32(60, p.coverage);
        w.i32(64, p.peptides);
        w.i32(68, p.proteinMass);
        // In 424 the 64-bit fields at 104..127 hold these values and the 32-bit fields at 72..83
        // stay zero. In 423 the narrowing casts lose nothing, because fitsClassic only picks 423
        // when every value fits.
        if (wide) {
            w.i64(104, p.position);
            w.u64(112, p.entryOffset);
            w.i64(120, p.proteinNumber);
        } else {
            w.u32(72, static_cast<uint32_t>(p.proteinNumber));
            w.u32(76, static_cast<uint32_t>(p.position));
            w.u32(80, static_cast<uint32_t>(p.entryOffset));
        }
        w.u8(84, p.dataFile);
        w.f64(88, p.pI);
        w.i32(96, p.meanPpm);
        w.i32(100, p.meanFitDifference);
        for (size_t m = 0; m < matches; ++m) {
            const DigestMatch& match = p.matches[m];
            ByteWriter mw = grow(kPmsMatchSize);
            mw.u16(0, static_cast<uint16_t>(match.startPeptide));
            mw.u8(2, static_cast<uint8_t>(match.runLength));
            mw.u32(4, static_cast<uint32_t>(match.peptideMass));
            mw.u16(8, static_cast<uint16_t>(match.ppm));
            // In 424 the mass number is 16-bit at offset 10 and byte 3 stays zero; in 423 it is
            // the single byte at 3.
            if (wide) mw.u16(10, static_cast<uint16_t>(match.massNumber));
            else mw.u8(3, static_cast<uint8_t>(match.massNumber));
        }
    }
    return out;
}

std::string PmsErrorMessage(PmsError error) {
    switch (error) {
    // None maps to empty text; the final return covers values outside the enum.
    case PmsError::None: return {};
    case PmsError::WrongFormat: return "File size error.\rCheck KORVA version!";
    case PmsError::Damaged: return "Error reading file.\rMost likely caused by incompatible KORVA versions";
    }
    return {};
}

PmsParse DecodePms(std::string_view bytes) {
    PmsParse parse;
    // Every refusal drops any partly built result, so a damaged file yields only the error kind
    // and the name of the value that failed.
    auto damaged = [&](std::string detail) {
        parse.result.reset();
        parse.error = PmsError::Damaged;
        parse.detail = std::move(detail);
        return parse;
    };
    ByteReader in(bytes);
    // The header fields are read through a separate reader over the first bytes, while in remains
    // the cursor for everything that follows.
    const ByteReader header(in.take(kPmsHeaderSize));
    if (!in.ok()) return damaged("shorter than its header");
    const int32_t format = header.i32(kFormatAt);
    // An unknown format number is reported as WrongFormat rather than Damaged, and the rest of the
    // file is not examined.
    if (format != kPmsFormat && format != kPmsWideFormat) {
        parse.error = PmsError::WrongFormat;
        parse.detail = "format " + std::to_string(format);
        return parse;
    }
    const bool wide = format == kPmsWideFormat;
    const int32_t headerMasses = header.i32(kMassCountAt);
    if (headerMasses < 0 || headerMasses > kMaxSearchMasses) return damaged("mass count out of range");

    SavedDigestResult r;
    r.cancelled = header.u8(kCancelledAt) != 0;
    // A negative stored search time reads as 0.
    r.elapsedMs = std::max<int64_t>(0, header.i64(kElapsedAt));

    const std::string_view description = in.take(kDescriptionRecordSize);
    const std::string_view record = in.take(kSearchRecordSize);
    if (!in.ok()) return damaged("shorter than its parameter blocks");
    std::array<uint8_t, kDescriptionRecordSize> descriptionBytes{};
    // The copy fills the whole array: in.ok() above guarantees the view holds
    // kDescriptionRecordSize bytes.
    std::memcpy(descriptionBytes.data(), description.data(), description.size());
    r.database = DecodeDescriptionRecord(descriptionBytes);
    r.record = *DecodeSearchRecord(record);
    // Clearing the multiple-search bit means a loaded record never carries that option.
    r.record.options &= static_cast<uint16_t>(~kSearchOptionMultiple);
    // The search record's own mass count must agree with the header's; the match records below are
    // checked against this count.
    const int masses = r.record.massCount;
    if (masses < 0 || masses > kMaxSearchMasses || masses != headerMasses)
        return damaged("mass count of the search record");

    const int headWidth = wide ? 8 : 4;
    const ByteReader head(in.take(3 * static_cast<size_t>(headWidth)));
    if (!in.ok()) return damaged("no table head");
    auto headValue = [&](int k) {
        const auto at = static_cast<size_t>(k * headWidth);
        // A 423 head stores 32-bit values, widened here so that both layouts share the same range
        // checks.
        return wide ? head.i64(at) : int64_t{head.i32(at)};
    };
    const int64_t n = headValue(0);
    if (n < 0 || n > kResultSlots) return damaged("result count " + std::to_string(n));
    r.table.filled = static_cast<int32_t>(n);
    r.table.proteinsInDatabase = headValue(1);
    r.table.proteinsSearched = headValue(2);
    if (r.table.proteinsInDatabase < 0 || r.table.proteinsSearched < 0) return damaged("protein counts");

    for (int64_t k = 0; k < n; ++k) {
        const std::string what = "result " + std::to_string(k + 1) + ": ";
        const ByteReader s(in.take(wide ? kPmsWideRecordSize : kPmsRecordSize));
        if (!in.ok()) return damaged(what + "cut short");
        ProteinScore& p = r.table.slots[static_cast<size_t>(k)];
        p.matchCount = s.i32(0);
        p.fitCount = s.i32(4);
        if (p.matchCount < 0 || p.matchCount > kMaxMatchRecords) return damaged(what + "match count");
        if (p.fitCount < 0) return damaged(what + "fit count");
        // Bytes 8 and 20 are the length prefixes of the two short strings; a length past its
        // field's capacity refuses the file.
        if (s.u8(8) > kPmsAccessionLength || s.u8(20) > kPmsDescriptionLength) return damaged(what + "text length");
        p.accession = s.shortString(8, kPmsAccessionLength);
        p.description = s.shortString(20, kPmsDescriptionLength);
        p.score = s.i32(52);
        p.optimizedScore = s.i32(56);
        p.coverage = s.i32(60);
        p.peptides = s.i32(64);
        p.proteinMass = s.i32(68);
        if (wide) {
            p.position = s.i64(104);
            p.entryOffset = s.u64(112);
            p.proteinNumber = s.i64(120);
        } else {
            p.proteinNumber = s.i32(72);
            p.position = s.i32(76);
            p.entryOffset = s.u32(80);
        }
        p.dataFile = s.u8(84);
        p.pI = s.f64(88);
        p.meanPpm = s.i32(96);
        p.meanFitDifference = s.i32(100);
        if (p.peptides < 0 || p.peptides > kMaxDigestPeptides) return damaged(what + "peptide count");
        if (p.position < 0 || p.proteinNumber < 0 || static_cast<int64_t>(p.entryOffset) < 0)
            return damaged(what + "position");
        // Names come from the name file, whose data file numbers start at 1.
        if (!p.accession.empty() && p.dataFile < 1) return damaged(what + "data file");
        // pI must be a finite value within 0..14.
        if (!std::isfinite(p.pI) || p.pI < 0 || p.pI > 14) return damaged(what + "pI");
        p.matches.resize(static_cast<size_t>(p.matchCount));
        for (DigestMatch& m : p.matches) {
            const ByteReader ms(in.take(kPmsMatchSize));
            if (!in.ok()) return damaged(what + "match records cut short");
            m.startPeptide = ms.i16(0);
            m.runLength = ms.u8(2);
            m.massNumber = wide ? ms.i16(10) : int16_t{ms.u8(3)};
            m.peptideMass = ms.i32(4);
            m.ppm = ms.i16(8);
            // Each match must name one of the search's masses (numbered from 1) and a run of 1..6
            // peptides. Its last peptide must lie within kMaxDigestPeptides and, when the
            // protein's peptide count is known, within the protein. For example, start 5 with run
            // length 3 ends at peptide 7, which a protein of 6 peptides refuses.
            if (m.massNumber < 1 || m.massNumber > masses) return damaged(what + "mass number");
            if (m.runLength < 1 || m.runLength > kPmsLongestRun) return damaged(what + "run length");
            const int last = m.startPeptide + m.runLength - 1;
            if (m.startPeptide < 1 || last > kMaxDigestPeptides || (p.peptides > 0 && last > p.peptides))
                return damaged(what + "start peptide");
        }
    }
    // Leftover bytes mean the counts disagree with the file's length, so the file is refused.
    if (!in.atEnd()) return damaged("bytes after the last result");
    parse.result = std::move(r);
    return parse;
}

PmsParse LoadPms(const std::string& path) {
    const std::optional<std::string> bytes = readWholeFile(path);
    // An unreadable file is reported as Damaged, with the path in detail.
    if (!bytes) {
        PmsParse parse;
        parse.error = PmsError::Damaged;
        parse.detail = "cannot read " + path;
        return parse;
    }
    return DecodePms(*bytes);
}

bool SavePms(const std::string& path, const SavedDigestResult& result, std::string& error) {
    const WriteResult written = writeFileAtomically(path, EncodePms(result));
    if (!written.ok) {
        // The writer's own message is kept; a generic one naming the path stands in when it gave
        // none.
        error = written.error.empty() ? "cannot write " + path : written.error;
        return false;
    }
    return true;
}

}  // namespace korva
