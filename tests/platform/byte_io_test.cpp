#include "platform/byte_io.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace korva {
namespace {

TEST(ByteIo, FieldsAreLittleEndianAndComeBackAsWritten) {
    std::array<uint8_t, 32> record{};
    ByteWriter w(record.data(), record.size());
    w.u16(0, 0x0102);
    w.i32(2, -2);
    w.u64(6, 0x0807060504030201ull);
    w.f64(14, -1.5);
    w.u8(22, 0xab);
    w.i16(23, std::numeric_limits<int16_t>::min());
    EXPECT_TRUE(w.ok());
    EXPECT_EQ(record[0], 0x02);
    EXPECT_EQ(record[1], 0x01);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(record[2 + k], k == 0 ? 0xfe : 0xff);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(record[6 + k], k + 1);

    const ByteReader r(record.data(), record.size());
    EXPECT_EQ(r.u16(0), 0x0102);
    EXPECT_EQ(r.i32(2), -2);
    EXPECT_EQ(r.u32(2), 0xfffffffeu);
    EXPECT_EQ(r.u64(6), 0x0807060504030201ull);
    EXPECT_EQ(r.i64(6), 0x0807060504030201ll);
    EXPECT_EQ(r.f64(14), -1.5);
    EXPECT_EQ(r.u8(22), 0xab);
    EXPECT_EQ(r.i16(23), std::numeric_limits<int16_t>::min());
    EXPECT_EQ(r.unsignedAt(6, 3), 0x030201u);
    EXPECT_TRUE(r.ok());

    EXPECT_EQ(loadLe32(record.data() + 2), 0xfffffffeu);
    std::string appended;
    appendLe32(appended, 0x04030201);
    appendLe(appended, 0x0605, 2);
    appendLe64(appended, 0x0807060504030201ull);
    EXPECT_EQ(appended, std::string("\x01\x02\x03\x04\x05\x06\x01\x02\x03\x04\x05\x06\x07\x08", 14));
}

// A field that does not fit is neither read nor written, and says so; the fields before it are untouched.
TEST(ByteIo, FieldsOutsideTheBufferAreRefused) {
    std::array<uint8_t, 8> record{};
    record.fill(0x55);
    ByteWriter w(record.data(), record.size());
    w.u32(4, 0x11223344);
    EXPECT_TRUE(w.ok());
    w.u32(5, 0);                        // would cross the end
    w.u8(8, 0);                         // just past it
    w.u64(std::numeric_limits<size_t>::max() - 2, 0);   // a position that wraps
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(record[4], 0x44);
    EXPECT_EQ(record[7], 0x11);

    const ByteReader r(record.data(), record.size());
    EXPECT_EQ(r.u32(4), 0x11223344u);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.u64(1), 0u);
    EXPECT_FALSE(r.ok());
    const ByteReader wraps(record.data(), record.size());
    EXPECT_EQ(wraps.u16(std::numeric_limits<size_t>::max()), 0u);
    EXPECT_EQ(wraps.bytes(7, 2), "");
    EXPECT_FALSE(wraps.ok());
    EXPECT_EQ(ByteReader().unsignedAt(0, 0), 0u);
}

TEST(ByteIo, ShortStringsCarryTheirLengthAndAreCutToTheField) {
    std::array<uint8_t, 12> record{};
    ByteWriter w(record.data(), record.size());
    w.shortString(0, 4, "ABCDEFG");                // cut to the four characters of the field
    w.shortString(5, 5, "xy");
    EXPECT_TRUE(w.ok());
    EXPECT_EQ(record[0], 4);
    EXPECT_EQ(record[5], 2);
    const ByteReader r(record.data(), record.size());
    EXPECT_EQ(r.shortString(0, 4), "ABCD");
    EXPECT_EQ(r.shortString(5, 5), "xy");

    // A length byte past the field's capacity reads as the capacity, not past the field.
    record[5] = 200;
    EXPECT_EQ(r.shortString(5, 5).size(), 5u);
    EXPECT_TRUE(r.ok());
    // A field that ends past the buffer is refused even when its length byte is small.
    EXPECT_EQ(r.shortString(10, 4), "");
    EXPECT_FALSE(r.ok());
    w.shortString(10, 4, "a");
    EXPECT_FALSE(w.ok());

    std::string wide(300, '\0');
    ByteWriter big(wide);
    big.shortString(0, 298, std::string(280, 'q'));   // a length byte says 255 at the most
    EXPECT_EQ(static_cast<uint8_t>(wide[0]), 255);
}

TEST(ByteIo, TheCursorTakesWholePiecesOrNothing) {
    ByteReader r(std::string_view("abcdef"));
    EXPECT_EQ(r.take(2), "ab");
    EXPECT_EQ(r.take(4), "cdef");
    EXPECT_TRUE(r.atEnd());
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.take(0), "");
    EXPECT_TRUE(r.ok());

    ByteReader s(std::string_view("abc"));
    EXPECT_EQ(s.take(4), "");
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(s.atEnd());
    EXPECT_EQ(s.take(1), "");   // the failure sticks at the end
}

TEST(ByteIo, Int32sInFileOrderComeBackInHostOrder) {
    const uint8_t file[8] = {0x01, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff};
    int32_t values[2];
    std::memcpy(values, file, sizeof values);
    swapLittleEndianInt32s(values, 2);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], -1);
}

}  // namespace
}  // namespace korva
