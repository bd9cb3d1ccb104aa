#pragma once
// Little-endian fields of the program's binary files (digest databases, search records, result files, word
// indexes), read and written byte by byte so the files are the same whatever the machine's byte order, and never
// by copying a struct. The readers and writers check every field against their buffer: a field that does not fit
// is not touched (a read gives 0 or an empty text) and the reader or writer remembers that it failed.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace korva {

// ---- unchecked: for loops over a buffer whose size the caller has checked once ----

// The unsigned value of `width` (0..8) little-endian bytes at p.
inline uint64_t loadLe(const void* p, size_t width) {
    const auto* b = static_cast<const uint8_t*>(p);
    uint64_t v = 0;
    for (size_t k = 0; k < width; ++k) v |= uint64_t{b[k]} << (8 * k);
    return v;
}
inline uint16_t loadLe16(const void* p) { return static_cast<uint16_t>(loadLe(p, 2)); }
inline uint32_t loadLe32(const void* p) { return static_cast<uint32_t>(loadLe(p, 4)); }
inline uint64_t loadLe64(const void* p) { return loadLe(p, 8); }

// Stores the low `width` (0..8) bytes of v at p, lowest first.
inline void storeLe(void* p, uint64_t v, size_t width) {
    auto* b = static_cast<uint8_t*>(p);
    for (size_t k = 0; k < width; ++k) b[k] = static_cast<uint8_t>(v >> (8 * k));
}
inline void storeLe16(void* p, uint16_t v) { storeLe(p, v, 2); }
inline void storeLe32(void* p, uint32_t v) { storeLe(p, v, 4); }
inline void storeLe64(void* p, uint64_t v) { storeLe(p, v, 8); }

// Turns 32-bit integers read from a little-endian file into host order, or host integers into the file's order
// (the swap is its own inverse). Nothing to do on a little-endian machine, which keeps bulk reads a plain copy.
inline void swapLittleEndianInt32s(int32_t* values, size_t count) {
    if constexpr (std::endian::native == std::endian::big) {
        for (size_t k = 0; k < count; ++k)
            values[k] = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(values[k])));
    } else {
        (void)values;
        (void)count;
    }
}

// Appends `width` little-endian bytes of v to a file being built.
inline void appendLe(std::string& out, uint64_t v, size_t width) {
    for (size_t k = 0; k < width; ++k) out += static_cast<char>(v >> (8 * k));
}
inline void appendLe32(std::string& out, uint32_t v) { appendLe(out, v, 4); }
inline void appendLe64(std::string& out, uint64_t v) { appendLe(out, v, 8); }

// ---- checked ----

// Reads fields of a byte buffer it does not own, at byte positions or one after the other from a cursor.
class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}
    ByteReader(const void* data, size_t size) : bytes_(static_cast<const char*>(data), size) {}

    size_t size() const { return bytes_.size(); }
    bool fits(size_t at, size_t n) const { return at <= bytes_.size() && bytes_.size() - at >= n; }
    // True when every read so far lay inside the buffer.
    bool ok() const { return ok_; }

    // The unsigned value of `width` (0..8) bytes at `at`; 0 when they do not fit.
    uint64_t unsignedAt(size_t at, size_t width) const {
        if (width > 8 || !check(at, width)) return 0;
        return loadLe(bytes_.data() + at, width);
    }
    uint8_t u8(size_t at) const { return static_cast<uint8_t>(unsignedAt(at, 1)); }
    uint16_t u16(size_t at) const { return static_cast<uint16_t>(unsignedAt(at, 2)); }
    uint32_t u32(size_t at) const { return static_cast<uint32_t>(unsignedAt(at, 4)); }
    uint64_t u64(size_t at) const { return unsignedAt(at, 8); }
    int16_t i16(size_t at) const { return static_cast<int16_t>(u16(at)); }
    int32_t i32(size_t at) const { return static_cast<int32_t>(u32(at)); }
    int64_t i64(size_t at) const { return static_cast<int64_t>(u64(at)); }
    double f64(size_t at) const { return std::bit_cast<double>(u64(at)); }
    // n raw bytes at `at`; empty when they do not fit.
    std::string_view bytes(size_t at, size_t n) const { return check(at, n) ? bytes_.substr(at, n) : std::string_view{}; }
    // A length byte, then up to `capacity` characters (the field is capacity + 1 bytes). A length past the
    // capacity is cut to it, as the program has always read these fields.
    std::string shortString(size_t at, size_t capacity) const {
        if (!check(at, capacity + 1)) return {};
        const size_t n = std::min<size_t>(static_cast<uint8_t>(bytes_[at]), capacity);
        return std::string(bytes_.substr(at + 1, n));
    }

    // The next n bytes from the cursor. When fewer are left, the cursor goes to the end and the result is empty.
    std::string_view take(size_t n) {
        if (!check(position_, n)) {
            position_ = bytes_.size();
            return {};
        }
        const std::string_view s = bytes_.substr(position_, n);
        position_ += n;
        return s;
    }
    size_t position() const { return position_; }
    bool atEnd() const { return position_ == bytes_.size(); }

private:
    bool check(size_t at, size_t n) const {
        if (fits(at, n)) return true;
        ok_ = false;
        return false;
    }
    std::string_view bytes_;
    size_t position_ = 0;
    mutable bool ok_ = true;
};

// Writes fields into a buffer of fixed size it does not own (a record); a field that does not fit is left out.
class ByteWriter {
public:
    ByteWriter(void* data, size_t size) : data_(static_cast<uint8_t*>(data)), size_(size) {}
    explicit ByteWriter(std::string& bytes) : ByteWriter(bytes.data(), bytes.size()) {}

    size_t size() const { return size_; }
    // True when every write so far lay inside the buffer.
    bool ok() const { return ok_; }

    void unsignedAt(size_t at, uint64_t v, size_t width) {
        if (width <= 8 && check(at, width)) storeLe(data_ + at, v, width);
    }
    void u8(size_t at, uint8_t v) { unsignedAt(at, v, 1); }
    void u16(size_t at, uint16_t v) { unsignedAt(at, v, 2); }
    void u32(size_t at, uint32_t v) { unsignedAt(at, v, 4); }
    void u64(size_t at, uint64_t v) { unsignedAt(at, v, 8); }
    void i16(size_t at, int16_t v) { u16(at, static_cast<uint16_t>(v)); }
    void i32(size_t at, int32_t v) { u32(at, static_cast<uint32_t>(v)); }
    void i64(size_t at, int64_t v) { u64(at, static_cast<uint64_t>(v)); }
    void f64(size_t at, double v) { u64(at, std::bit_cast<uint64_t>(v)); }
    void bytes(size_t at, std::string_view s) {
        if (check(at, s.size()) && !s.empty()) std::memcpy(data_ + at, s.data(), s.size());
    }
    // A length byte, then the text cut to `capacity` characters (and to 255, all a length byte can say); the
    // bytes after the text are left as they are.
    void shortString(size_t at, size_t capacity, std::string_view s) {
        if (!check(at, capacity + 1)) return;
        const size_t n = std::min({s.size(), capacity, size_t{255}});
        data_[at] = static_cast<uint8_t>(n);
        if (n > 0) std::memcpy(data_ + at + 1, s.data(), n);
    }

private:
    bool check(size_t at, size_t n) {
        if (at <= size_ && size_ - at >= n) return true;
        ok_ = false;
        return false;
    }
    uint8_t* data_;
    size_t size_;
    bool ok_ = true;
};

}  // namespace korva
