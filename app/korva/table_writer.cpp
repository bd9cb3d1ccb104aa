/*
 * Turns rows of cells (text, integer or fixed-point number) into TSV or JSON, either from a whole
 * Table held in memory with writeTsv and writeJson, or row by row through TableStream. Both paths
 * share the cell formatters: appendTsvCell converts CP1252 text to UTF-8 and escapes control bytes
 * so that each row stays one line, and jsonCell quotes text with jsonString and turns non-finite
 * numbers into null. A TableStream takes addRow calls and then one finish. Its destructor calls
 * finish itself, passing whether no new exception is unwinding, so the stream ends correctly on
 * every way out.
 */
#include "app/korva/table_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "platform/number_format.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

// Non-finite values are caught before formatFixed, so TSV shows the words nan, inf or -inf.
std::string fixedText(const Fixed& number) {
    if (std::isnan(number.value)) return "nan";
    if (std::isinf(number.value)) return number.value > 0 ? "inf" : "-inf";
    return formatFixed(number.value, number.decimals);
}

// 24 bytes hold any long long, which needs at most 20 characters with its sign, so to_chars always
// succeeds here.
void appendInteger(std::string& line, long long value) {
    char digits[24];
    line.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Pure ASCII text reads the same in CP1252 and UTF-8, so appendTsvCell can append it without
// conversion.
bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20; }

// The escapes of jsonString for control bytes; every other byte (a backslash too) stays as it is, so that names
// without control bytes read exactly as before.
void appendEscapedControls(std::string& line, std::string_view text) {
    static const char* const kHex = "0123456789abcdef";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\b': line += "\\b"; break;
            case '\f': line += "\\f"; break;
            case '\n': line += "\\n"; break;
            case '\r': line += "\\r"; break;
            case '\t': line += "\\t"; break;
            default:
                if (isControl(c)) {
                    line += "\\u00";
                    line += kHex[byte >> 4];
                    line += kHex[byte & 0xF];
                } else {
                    line += c;
                }
        }
    }
}

// Appends in place: a table of a whole database has millions of cells, and a string per cell cost more than
// the masses themselves.
void appendTsvCell(std::string& line, const Cell& cell) {
    if (const auto* text = std::get_if<std::string>(&cell)) {
        // Only the bytes appended from start onward are checked and rewritten, so the cells
        // already on the line are left untouched.
        const size_t start = line.size();
        if (isAscii(*text)) line += *text;
        else line += cp1252ToUtf8(*text);
        // A control byte would break the row (tab, line ends) or vanish in a terminal (NUL, escape): it is written
        // as JSON writes it, so that the name can still be told from its neighbours.
        if (std::any_of(line.begin() + static_cast<std::ptrdiff_t>(start), line.end(), isControl)) {
            // The cell is copied out before the line is cut back, because appendEscapedControls
            // appends to the same string it would otherwise read from; a name a<TAB>b ends up as
            // a\tb.
            const std::string cell = line.substr(start);
            line.resize(start);
            appendEscapedControls(line, cell);
        }
        return;
    }
    if (const auto* integer = std::get_if<long long>(&cell)) return appendInteger(line, *integer);
    // A Cell that is neither text nor integer can only be Fixed, so std::get cannot throw here.
    line += fixedText(std::get<Fixed>(cell));
}

std::string jsonCell(const Cell& cell) {
    if (const auto* text = std::get_if<std::string>(&cell)) return jsonString(cp1252ToUtf8(*text));
    if (const auto* integer = std::get_if<long long>(&cell)) return std::to_string(*integer);
    const Fixed& number = std::get<Fixed>(cell);
    // JSON has no literal for nan or infinity, so such values become null.
    if (!std::isfinite(number.value)) return "null";
    return formatFixed(number.value, number.decimals);
}

}  // namespace

std::string tsvCell(std::string_view text) {
    std::string line;
    // The text is wrapped in a Cell so that a single cell goes through exactly the same conversion
    // and escaping as table cells.
    appendTsvCell(line, std::string(text));
    return line;
}

void Table::addRow(std::vector<Cell> row) {
    if (row.size() != columns_.size()) throw std::logic_error("table row does not match its columns");
    rows_.push_back(std::move(row));
}

void writeTsv(const Table& table, std::ostream& out) {
    std::string line;
    for (size_t i = 0; i < table.columns().size(); ++i) {
        if (i) line += '\t';
        // Column names are written as they are, with neither conversion nor escaping.
        line += table.columns()[i];
    }
    out << line << '\n';
    for (const auto& row : table.rows()) {
        line.clear();
        for (size_t i = 0; i < row.size(); ++i) {
            if (i) line += '\t';
            appendTsvCell(line, row[i]);
        }
        out << line << '\n';
    }
}

void writeJson(const Table& table, std::ostream& out) {
    if (table.rows().empty()) {
        // An empty table prints "[]" on one line, the same as TableStream::finish prints for a
        // completed stream with no rows.
        out << "[]\n";
        return;
    }
    std::vector<std::string> keys;
    for (const std::string& column : table.columns()) keys.push_back(jsonString(column));
    out << "[\n";
    for (size_t r = 0; r < table.rows().size(); ++r) {
        const auto& row = table.rows()[r];
        std::string line = "  {";
        for (size_t i = 0; i < row.size(); ++i) {
            if (i) line += ", ";
            line += keys[i];
            line += ": ";
            line += jsonCell(row[i]);
        }
        // Every row but the last ends with a comma. This matches TableStream, which puts the comma
        // before the next row instead.
        line += r + 1 < table.rows().size() ? "},\n" : "}\n";
        out << line;
    }
    out << "]\n";
}

TableStream::TableStream(std::vector<std::string> columns, std::ostream& out, bool json)
    : keys_(std::move(columns)), out_(out), json_(json), exceptionsAtStart_(std::uncaught_exceptions()) {
    if (json_)
        for (std::string& key : keys_) key = jsonString(key);
}

TableStream::~TableStream() {
    // Left by an error: what was printed is closed, but an error before the first row prints nothing at all.
    finish(std::uncaught_exceptions() == exceptionsAtStart_);
}

void TableStream::writeHeader() {
    if (json_) return;
    std::string line;
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (i) line += '\t';
        line += keys_[i];
    }
    out_ << line << '\n';
}

void TableStream::addRow(const std::vector<Cell>& row) {
    if (row.size() != keys_.size()) throw std::logic_error("table row does not match its columns");
    // The header goes out with the first row; in JSON writeHeader returns at once, and the opening
    // "[" comes from the row text below.
    if (rows_ == 0) writeHeader();
    std::string& line = line_;
    line.clear();
    if (json_) {
        // The separator goes before each later row, so a row never needs to know it is the last;
        // finish then adds "\n]\n". The bytes come out the same as writeJson's.
        line = rows_ == 0 ? "[\n  {" : ",\n  {";
        for (size_t i = 0; i < row.size(); ++i) {
            if (i) line += ", ";
            line += keys_[i];
            line += ": ";
            line += jsonCell(row[i]);
        }
        line += '}';
    } else {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i) line += '\t';
            appendTsvCell(line, row[i]);
        }
        line += '\n';
    }
    out_ << line;
    ++rows_;
}

void TableStream::finish(bool complete) {
    // finished_ makes a second call a no-op, so the destructor's call after an explicit finish
    // changes nothing.
    if (finished_) return;
    finished_ = true;
    // Once rows are out, the JSON array is closed even when complete is false. With no rows,
    // output only appears when complete is true: a TSV header, or "[]" in JSON.
    if (rows_ > 0) {
        if (json_) out_ << "\n]\n";
    } else if (complete) {
        writeHeader();
        if (json_) out_ << "[]\n";
    }
}

std::string jsonString(std::string_view utf8) {
    static const char* const kHex = "0123456789abcdef";
    std::string quoted = "\"";
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"': quoted += "\\\""; break;
            case '\\': quoted += "\\\\"; break;
            case '\b': quoted += "\\b"; break;
            case '\f': quoted += "\\f"; break;
            case '\n': quoted += "\\n"; break;
            case '\r': quoted += "\\r"; break;
            case '\t': quoted += "\\t"; break;
            default:
                if (byte < 0x20) {
                    quoted += "\\u00";
                    quoted += kHex[byte >> 4];
                    quoted += kHex[byte & 0xF];
                } else {
                    quoted += c;
                }
        }
    }
    quoted += '"';
    return quoted;
}

}  // namespace korva::cli
