#include "dbsearch/pms_file.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/file_util.h"

namespace korva {

namespace {

constexpr size_t kFormatAt = 4;
constexpr size_t kMassCountAt = 8;
constexpr size_t kCancelledAt = 12;
constexpr size_t kElapsedAt = 16;

class Out {
public:
    std::string bytes;
    size_t grow(size_t n) {
        const size_t at = bytes.size();
        bytes.append(n, '\0');
        return at;
    }
    void put(size_t at, uint64_t v, int width) {
        for (int k = 0; k < width; ++k) bytes[at + k] = static_cast<char>((v >> (8 * k)) & 0xff);
    }
    void f64(size_t at, double v) { put(at, std::bit_cast<uint64_t>(v), 8); }
    void text(size_t at, size_t width, std::string_view s) {
        const size_t n = std::min(s.size(), width);
        bytes[at] = static_cast<char>(n);
        std::memcpy(bytes.data() + at + 1, s.data(), n);
    }
};

// Reads forward through the file; every read is bounds-checked, and the first failure sticks.
class In {
public:
    explicit In(std::string_view b) : b_(b) {}
    bool has(size_t n) const { return pos_ <= b_.size() && b_.size() - pos_ >= n; }
    std::string_view take(size_t n) {
        if (!has(n)) {
            ok_ = false;
            pos_ = b_.size();
            return {};
        }
        const std::string_view s = b_.substr(pos_, n);
        pos_ += n;
        return s;
    }
    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ == b_.size(); }

private:
    std::string_view b_;
    size_t pos_ = 0;
    bool ok_ = true;
};

uint64_t get(std::string_view s, size_t at, int width) {
    uint64_t v = 0;
    for (int k = 0; k < width; ++k) v |= uint64_t{static_cast<uint8_t>(s[at + k])} << (8 * k);
    return v;
}
int32_t i32(std::string_view s, size_t at) { return static_cast<int32_t>(get(s, at, 4)); }
int64_t i64(std::string_view s, size_t at) { return static_cast<int64_t>(get(s, at, 8)); }
int16_t i16(std::string_view s, size_t at) { return static_cast<int16_t>(get(s, at, 2)); }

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
    Out out;
    out.grow(kPmsHeaderSize);
    out.put(kFormatAt, static_cast<uint32_t>(format), 4);
    out.put(kMassCountAt, static_cast<uint32_t>(result.record.massCount), 4);
    out.put(kCancelledAt, result.cancelled ? 1 : 0, 1);
    out.put(kElapsedAt, static_cast<uint64_t>(result.elapsedMs), 8);

    const auto description = EncodeDescriptionRecord(result.database);
    out.bytes.append(reinterpret_cast<const char*>(description.data()), description.size());
    const SearchRecordBytes record = EncodeSearchRecord(result.record);
    out.bytes.append(reinterpret_cast<const char*>(record.data()), record.size());

    const int n = std::clamp<int>(result.table.filled, 0, kResultSlots);
    const int headWidth = wide ? 8 : 4;
    const size_t head = out.grow(3 * static_cast<size_t>(headWidth));
    out.put(head, static_cast<uint64_t>(n), headWidth);
    out.put(head + headWidth, static_cast<uint64_t>(result.table.proteinsInDatabase), headWidth);
    out.put(head + 2 * headWidth, static_cast<uint64_t>(result.table.proteinsSearched), headWidth);

    for (int k = 0; k < n; ++k) {
        const ProteinScore& p = result.table.slots[static_cast<size_t>(k)];
        const size_t matches = std::min<size_t>(p.matches.size(), kMaxMatchRecords);
        const size_t at = out.grow(wide ? kPmsWideRecordSize : kPmsRecordSize);
        out.put(at + 0, static_cast<uint32_t>(matches), 4);
        out.put(at + 4, static_cast<uint32_t>(p.fitCount), 4);
        out.text(at + 8, kPmsAccessionLength, p.accession);
        out.text(at + 20, kPmsDescriptionLength, p.description);
        out.put(at + 52, static_cast<uint32_t>(p.score), 4);
        out.put(at + 56, static_cast<uint32_t>(p.optimizedScore), 4);
        out.put(at + 60, static_cast<uint32_t>(p.coverage), 4);
        out.put(at + 64, static_cast<uint32_t>(p.peptides), 4);
        out.put(at + 68, static_cast<uint32_t>(p.proteinMass), 4);
        if (wide) {
            out.put(at + 104, static_cast<uint64_t>(p.position), 8);
            out.put(at + 112, p.entryOffset, 8);
            out.put(at + 120, static_cast<uint64_t>(p.proteinNumber), 8);
        } else {
            out.put(at + 72, static_cast<uint32_t>(p.proteinNumber), 4);
            out.put(at + 76, static_cast<uint32_t>(p.position), 4);
            out.put(at + 80, static_cast<uint32_t>(p.entryOffset), 4);
        }
        out.put(at + 84, p.dataFile, 1);
        out.f64(at + 88, p.pI);
        out.put(at + 96, static_cast<uint32_t>(p.meanPpm), 4);
        out.put(at + 100, static_cast<uint32_t>(p.meanFitDifference), 4);
        for (size_t m = 0; m < matches; ++m) {
            const DigestMatch& match = p.matches[m];
            const size_t mat = out.grow(kPmsMatchSize);
            out.put(mat + 0, static_cast<uint16_t>(match.startPeptide), 2);
            out.put(mat + 2, static_cast<uint8_t>(match.runLength), 1);
            out.put(mat + 4, static_cast<uint32_t>(match.peptideMass), 4);
            out.put(mat + 8, static_cast<uint16_t>(match.ppm), 2);
            if (wide) out.put(mat + 10, static_cast<uint16_t>(match.massNumber), 2);
            else out.put(mat + 3, static_cast<uint8_t>(match.massNumber), 1);
        }
    }
    return std::move(out.bytes);
}

std::string PmsErrorMessage(PmsError error) {
    switch (error) {
    case PmsError::None: return {};
    case PmsError::WrongFormat: return "File size error.\rCheck KORVA version!";
    case PmsError::Damaged: return "Error reading file.\rMost likely caused by incompatible KORVA versions";
    }
    return {};
}

PmsParse DecodePms(std::string_view bytes) {
    PmsParse parse;
    auto damaged = [&](std::string detail) {
        parse.result.reset();
        parse.error = PmsError::Damaged;
        parse.detail = std::move(detail);
        return parse;
    };
    In in(bytes);
    const std::string_view header = in.take(kPmsHeaderSize);
    if (!in.ok()) return damaged("shorter than its header");
    const int32_t format = i32(header, kFormatAt);
    if (format != kPmsFormat && format != kPmsWideFormat) {
        parse.error = PmsError::WrongFormat;
        parse.detail = "format " + std::to_string(format);
        return parse;
    }
    const bool wide = format == kPmsWideFormat;
    const int32_t headerMasses = i32(header, kMassCountAt);
    if (headerMasses < 0 || headerMasses > kMaxSearchMasses) return damaged("mass count out of range");

    SavedDigestResult r;
    r.cancelled = header[kCancelledAt] != 0;
    r.elapsedMs = std::max<int64_t>(0, i64(header, kElapsedAt));

    const std::string_view description = in.take(kDescriptionRecordSize);
    const std::string_view record = in.take(kSearchRecordSize);
    if (!in.ok()) return damaged("shorter than its parameter blocks");
    std::array<uint8_t, kDescriptionRecordSize> descriptionBytes{};
    std::memcpy(descriptionBytes.data(), description.data(), description.size());
    r.database = DecodeDescriptionRecord(descriptionBytes);
    r.record = *DecodeSearchRecord(record);
    r.record.options &= static_cast<uint16_t>(~kSearchOptionMultiple);
    const int masses = r.record.massCount;
    if (masses < 0 || masses > kMaxSearchMasses || masses != headerMasses)
        return damaged("mass count of the search record");

    const int headWidth = wide ? 8 : 4;
    const std::string_view head = in.take(3 * static_cast<size_t>(headWidth));
    if (!in.ok()) return damaged("no table head");
    auto headValue = [&](int k) {
        return wide ? i64(head, static_cast<size_t>(k * headWidth)) : int64_t{i32(head, static_cast<size_t>(k * 4))};
    };
    const int64_t n = headValue(0);
    if (n < 0 || n > kResultSlots) return damaged("result count " + std::to_string(n));
    r.table.filled = static_cast<int32_t>(n);
    r.table.proteinsInDatabase = headValue(1);
    r.table.proteinsSearched = headValue(2);
    if (r.table.proteinsInDatabase < 0 || r.table.proteinsSearched < 0) return damaged("protein counts");

    for (int64_t k = 0; k < n; ++k) {
        const std::string what = "result " + std::to_string(k + 1) + ": ";
        const std::string_view s = in.take(wide ? kPmsWideRecordSize : kPmsRecordSize);
        if (!in.ok()) return damaged(what + "cut short");
        ProteinScore& p = r.table.slots[static_cast<size_t>(k)];
        p.matchCount = i32(s, 0);
        p.fitCount = i32(s, 4);
        if (p.matchCount < 0 || p.matchCount > kMaxMatchRecords) return damaged(what + "match count");
        if (p.fitCount < 0) return damaged(what + "fit count");
        const auto accessionLength = static_cast<uint8_t>(s[8]);
        const auto descriptionLength = static_cast<uint8_t>(s[20]);
        if (accessionLength > kPmsAccessionLength || descriptionLength > kPmsDescriptionLength)
            return damaged(what + "text length");
        p.accession.assign(s.substr(9, accessionLength));
        p.description.assign(s.substr(21, descriptionLength));
        p.score = i32(s, 52);
        p.optimizedScore = i32(s, 56);
        p.coverage = i32(s, 60);
        p.peptides = i32(s, 64);
        p.proteinMass = i32(s, 68);
        if (wide) {
            p.position = i64(s, 104);
            p.entryOffset = static_cast<uint64_t>(i64(s, 112));
            p.proteinNumber = i64(s, 120);
        } else {
            p.proteinNumber = i32(s, 72);
            p.position = i32(s, 76);
            p.entryOffset = static_cast<uint32_t>(i32(s, 80));
        }
        p.dataFile = static_cast<uint8_t>(s[84]);
        p.pI = std::bit_cast<double>(get(s, 88, 8));
        p.meanPpm = i32(s, 96);
        p.meanFitDifference = i32(s, 100);
        if (p.peptides < 0 || p.peptides > kMaxDigestPeptides) return damaged(what + "peptide count");
        if (p.position < 0 || p.proteinNumber < 0 || static_cast<int64_t>(p.entryOffset) < 0)
            return damaged(what + "position");
        // Names come from the name file, whose data file numbers start at 1.
        if (!p.accession.empty() && p.dataFile < 1) return damaged(what + "data file");
        if (!std::isfinite(p.pI) || p.pI < 0 || p.pI > 14) return damaged(what + "pI");
        p.matches.resize(static_cast<size_t>(p.matchCount));
        for (DigestMatch& m : p.matches) {
            const std::string_view ms = in.take(kPmsMatchSize);
            if (!in.ok()) return damaged(what + "match records cut short");
            m.startPeptide = i16(ms, 0);
            m.runLength = static_cast<uint8_t>(ms[2]);
            m.massNumber = wide ? i16(ms, 10) : int16_t{static_cast<uint8_t>(ms[3])};
            m.peptideMass = i32(ms, 4);
            m.ppm = i16(ms, 8);
            if (m.massNumber < 1 || m.massNumber > masses) return damaged(what + "mass number");
            if (m.runLength < 1 || m.runLength > kPmsLongestRun) return damaged(what + "run length");
            const int last = m.startPeptide + m.runLength - 1;
            if (m.startPeptide < 1 || last > kMaxDigestPeptides || (p.peptides > 0 && last > p.peptides))
                return damaged(what + "start peptide");
        }
    }
    if (!in.atEnd()) return damaged("bytes after the last result");
    parse.result = std::move(r);
    return parse;
}

PmsParse LoadPms(const std::string& path) {
    const std::optional<std::string> bytes = readWholeFile(path);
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
        error = written.error.empty() ? "cannot write " + path : written.error;
        return false;
    }
    return true;
}

}  // namespace korva
