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
                          "tab\\there\\r\\nand break\t-1\t-0.50\n");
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

// Control bytes are escaped as JSON escapes them; other bytes, the backslash among them, stay as they are.
TEST(TableWriter, TsvEscapesControlBytesAsJsonDoes) {
    Table table({"name"});
    table.addRow({std::string("a\0b\x01\x1b[0m\x7f\\n", 11)});
    EXPECT_EQ(tsv(table), "name\na\\u0000b\\u0001\\u001b[0m\x7f\\n\n");
    EXPECT_EQ(tsvCell("plain \xC6"), "plain \xC3\x86");
}

// The header goes out with the first row; a stream that fails before it prints nothing, one that fails after it
// leaves its rows (and, in JSON, a closed array).
TEST(TableStream, PrintsNothingForAFailureBeforeTheFirstRow) {
    for (bool json : {false, true}) {
        std::ostringstream empty, failed, thrown, partial;
        TableStream(std::vector<std::string>{"a"}, empty, json).finish();
        EXPECT_EQ(empty.str(), json ? "[]\n" : "a\n");
        TableStream(std::vector<std::string>{"a"}, failed, json).finish(false);
        EXPECT_EQ(failed.str(), "");
        try {
            TableStream stream({"a"}, thrown, json);
            throw std::runtime_error("broken file");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(thrown.str(), "");
        try {
            TableStream stream({"a"}, partial, json);
            stream.addRow({1LL});
            throw std::runtime_error("broken file");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(partial.str(), json ? "[\n  {\"a\": 1}\n]\n" : "a\n1\n");
    }
}

TEST(TableWriter, RowOfWrongWidthIsRefused) {
    Table table({"a", "b"});
    EXPECT_THROW(table.addRow({1LL}), std::logic_error);
}

}  // namespace
}  // namespace korva::cli
