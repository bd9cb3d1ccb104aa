#pragma once
// INI files with Windows semantics: sections and keys compared without regard to ASCII case, the first of
// duplicate keys wins, unknown sections and keys are kept in place when the file is written back, values are
// trimmed of surrounding blanks. Written with CR LF. Not QSettings: it would escape "/" and blanks in keys
// such as "MASS I/A/M".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_util.h"

namespace korva {

class IniFile {
public:
    IniFile() = default;
    // Reads a file; a missing file gives an empty document and false. Lines of any line end are accepted.
    bool load(const std::string& path);
    void parse(std::string_view text);
    // The whole document as written: "[SECTION]" lines, "KEY=value" lines, CR LF ends, other lines kept.
    std::string text() const;
    // Writes atomically (temporary file, then rename).
    WriteResult save(const std::string& path) const;

    bool hasSection(std::string_view section) const;
    bool hasKey(std::string_view section, std::string_view key) const;
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key, std::string_view fallback) const;
    // Windows ReadInteger: a missing key or a value that is not a whole number gives `fallback`.
    long long readInteger(std::string_view section, std::string_view key, long long fallback) const;
    // Names in file order.
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;

    // Sets a value (trimmed, as it would read back), adding the key at the end of its section, or the section at
    // the end of the document, when missing. Refuses (returns false, changes nothing) a value containing a control
    // character, and a section or key that is empty, contains "]", "=", a control character or leading/trailing
    // blanks, or starts with "[" or ";", so that no value can ever inject a line.
    bool writeString(std::string_view section, std::string_view key, std::string_view value);
    bool writeInteger(std::string_view section, std::string_view key, long long value);
    // writeString for a key copied from another parsed document: whatever one line held reads back the same, so
    // only an empty name and a line break are refused (a tab or other control character inside is kept).
    bool restoreString(std::string_view section, std::string_view key, std::string_view value);
    void eraseKey(std::string_view section, std::string_view key);
    void eraseSection(std::string_view section);

private:
    bool setValue(std::string_view section, std::string_view key, std::string_view value);
    struct Line {
        std::string text;        // the raw line for comments and blanks; unused for entries
        std::string section;     // the section the line belongs to (for a header: its own name)
        std::string key;         // empty for headers, comments and blank lines
        std::string value;
        bool header = false;
    };
    std::vector<Line> lines_;
    bool byteOrderMark_ = false;  // written back so an editor's file keeps its encoding mark
};

}  // namespace korva
