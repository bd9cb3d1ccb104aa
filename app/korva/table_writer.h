#pragma once
// The one output shape of every korva command: a table with named columns, printed as TSV with a header
// line or, with --json, as a JSON array of objects (one per row, keys in column order).
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korva::cli {

// A number printed in fixed notation with a set number of decimals, in TSV and JSON alike; not finite
// values print as "nan"/"inf" in TSV and as null in JSON.
struct Fixed {
    double value = 0;
    int decimals = 6;
};

// Text cells hold engine text, that is CP1252 bytes; the writers turn them into UTF-8.
using Cell = std::variant<std::string, long long, Fixed>;

class Table {
public:
    explicit Table(std::vector<std::string> columns) : columns_(std::move(columns)) {}
    // A row must have exactly one cell per column (a programming error otherwise: std::logic_error).
    void addRow(std::vector<Cell> row);

    const std::vector<std::string>& columns() const { return columns_; }
    const std::vector<std::vector<Cell>>& rows() const { return rows_; }

private:
    std::vector<std::string> columns_;
    std::vector<std::vector<Cell>> rows_;
};

// Header line, then one line per row, cells separated by tabs. Control bytes inside a text cell (tab, line
// breaks, NUL, ...) are written as JSON escapes ("\t", "\n", "\u0000") so that every row stays one line.
void writeTsv(const Table& table, std::ostream& out);
// "[", one object per row and line, "]"; an empty table prints "[]".
void writeJson(const Table& table, std::ostream& out);
inline void writeTable(const Table& table, std::ostream& out, bool json) {
    json ? writeJson(table, out) : writeTsv(table, out);
}

// Prints a table row by row as the rows come, in the same bytes writeTable gives, for commands whose input is a
// file of any size: the header (TSV) or "[" (JSON) goes out with the first row, and finish() ends the table.
// A command that fails before its first row prints nothing on standard output: finish(false), or an exception
// that leaves the stream's scope, prints no header and no "[]"; rows already printed are closed either way.
class TableStream {
public:
    TableStream(std::vector<std::string> columns, std::ostream& out, bool json);
    ~TableStream();
    TableStream(const TableStream&) = delete;
    TableStream& operator=(const TableStream&) = delete;
    // A row must have exactly one cell per column (std::logic_error otherwise).
    void addRow(const std::vector<Cell>& row);
    // `complete` false: the command failed; an empty table then prints nothing.
    void finish(bool complete = true);

private:
    void writeHeader();
    std::vector<std::string> keys_;   // column names, JSON-quoted in JSON mode
    std::ostream& out_;
    bool json_;
    std::string line_;   // the row being printed, kept so that its buffer serves every row
    size_t rows_ = 0;
    bool finished_ = false;
    int exceptionsAtStart_ = 0;
};

// A text cell as writeTsv prints it: CP1252 turned into UTF-8, control bytes escaped.
std::string tsvCell(std::string_view text);

// A JSON string literal (with its quotes) of UTF-8 text: quote, backslash and control characters escaped.
std::string jsonString(std::string_view utf8);

}  // namespace korva::cli
