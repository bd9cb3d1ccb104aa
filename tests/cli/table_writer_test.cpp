#include "app/korva/table_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace korva::cli {
namespace {

std::string tsv(const Table& table) {
    std::ostringstream out;
    writeTsv(table, out);
    return out.str();
}

std::string json(const Table& table) {
    std::ostringstream out;
    writeJson(table, out);
    return out.str();
}

TEST(TableWriter, TsvHasHeaderAndOneLinePerRow) {
    Table table({"name", "count", "mass"});
    table.addRow({std::string("Ala"), 3LL, Fixed{71.0371138, 6}});
    table.addRow({std::string("tab\there\r\nand break"), -1LL, Fixed{-0.5, 2}});
    EXPECT_EQ(tsv(table), "name\tcount\tmass\n"
                          "Ala\t3\t71.037114\n"
                          "tab here  and break\t-1\t-0.50\n");
}

TEST(TableWriter, JsonRowsAreObjectsWithTypedValues) {
    Table table({"name", "count", "mass"});
    table.addRow({std::string("Ala"), 3LL, Fixed{71.0371138, 6}});
    table.addRow({std::string("Gly"), 0LL, Fixed{std::numeric_limits<double>::quiet_NaN(), 2}});
    EXPECT_EQ(json(table), "[\n"
                           "  {\"name\": \"Ala\", \"count\": 3, \"mass\": 71.037114},\n"
                           "  {\"name\": \"Gly\", \"count\": 0, \"mass\": null}\n"
                           "]\n");
    EXPECT_EQ(json(Table({"x"})), "[]\n");
}

TEST(TableWriter, TextIsCp1252ConvertedToUtf8) {
    // 0xC6 is AE in CP1252 and in Latin-1; 0x80 is the euro sign only in CP1252.
    Table table({"code"});
    table.addRow({std::string("\xC6\x80")});
    EXPECT_EQ(tsv(table), "code\n\xC3\x86\xE2\x82\xAC\n");
    EXPECT_EQ(json(table), "[\n  {\"code\": \"\xC3\x86\xE2\x82\xAC\"}\n]\n");
}

TEST(TableWriter, JsonStringEscapesQuotesBackslashesAndControls) {
    EXPECT_EQ(jsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(jsonString("\n\r\t\b\f"), "\"\\n\\r\\t\\b\\f\"");
    EXPECT_EQ(jsonString(std::string("\x01\x1f", 2)), "\"\\u0001\\u001f\"");
    EXPECT_EQ(jsonString(std::string("a\0b", 3)), "\"a\\u0000b\"");
    EXPECT_EQ(jsonString("\xC3\x86 /"), "\"\xC3\x86 /\"");
}

TEST(TableWriter, RowOfWrongWidthIsRefused) {
    Table table({"a", "b"});
    EXPECT_THROW(table.addRow({1LL}), std::logic_error);
}

}  // namespace
}  // namespace korva::cli
