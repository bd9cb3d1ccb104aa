#include "platform/ini_file.h"

#include <algorithm>

#include "platform/number_format.h"
#include "platform/text_case.h"
#include "platform/text_util.h"

namespace korva {

namespace {

bool hasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// A name that would not read back as itself, or could end its line early, is refused: an empty name, one with
// "]" or "=", a control character or surrounding blanks, and one that would start a header or a comment.
bool isValidName(std::string_view name) {
    return !name.empty() && name.find_first_of("]=") == std::string_view::npos && !hasControl(name) &&
           trimBlanks(name).size() == name.size() && name.front() != '[' && name.front() != ';';
}


}  // namespace

bool IniFile::load(const std::string& path) {
    std::optional<std::string> content = readWholeFile(path);
    if (!content) {
        lines_.clear();
        byteOrderMark_ = false;
        return false;
    }
    parse(*content);
    return true;
}

void IniFile::parse(std::string_view text) {
    lines_.clear();
    // An editor may have put a byte-order mark in front of the first header; it would hide that section.
    byteOrderMark_ = text.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark;
    if (byteOrderMark_) text.remove_prefix(kUtf8ByteOrderMark.size());
    LineReader reader;
    reader.openBuffer(text);
    std::string raw;
    std::string section;
    bool inSection = false;
    while (reader.next(raw)) {
        std::string_view line = trimBlanks(raw);
        Line entry;
        size_t close = line.find(']');
        if (!line.empty() && line.front() == '[' && close != std::string_view::npos) {
            section = std::string(trimBlanks(line.substr(1, close - 1)));
            inSection = true;
            entry.section = section;
            entry.header = true;
            lines_.push_back(std::move(entry));
            continue;
        }
        entry.section = section;
        size_t equals = line.find('=');
        // Lines before the first header, comments and lines without a key are kept as they stand.
        if (inSection && !line.empty() && line.front() != ';' && equals != std::string_view::npos &&
            !trimBlanks(line.substr(0, equals)).empty()) {
            entry.key = std::string(trimBlanks(line.substr(0, equals)));
            entry.value = std::string(trimBlanks(line.substr(equals + 1)));
        } else {
            entry.text = raw;
        }
        lines_.push_back(std::move(entry));
    }
}

std::string IniFile::text() const {
    // Without the mark, a second one that the first line still holds would be taken for it on the next read.
    std::string out(byteOrderMark_ ? kUtf8ByteOrderMark : std::string_view());
    for (const Line& line : lines_) {
        if (line.header) out += "[" + line.section + "]";
        else if (!line.key.empty()) out += line.key + "=" + line.value;
        else out += line.text;
        out += "\r\n";
    }
    return out;
}

WriteResult IniFile::save(const std::string& path) const { return writeFileAtomically(path, text()); }

bool IniFile::hasSection(std::string_view section) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const Line& line) { return line.header && equalsNoCase(line.section, section); });
}

bool IniFile::hasKey(std::string_view section, std::string_view key) const { return value(section, key).has_value(); }

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    // Entries only exist below a header, so a section of that name is in force; the first entry wins.
    for (const Line& line : lines_)
        if (!line.key.empty() && equalsNoCase(line.key, key) && equalsNoCase(line.section, section)) return line.value;
    return std::nullopt;
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view fallback) const {
    std::optional<std::string> found = value(section, key);
    return found ? *found : std::string(fallback);
}

long long IniFile::readInteger(std::string_view section, std::string_view key, long long fallback) const {
    std::optional<std::string> found = value(section, key);
    if (!found) return fallback;
    return parseInteger(*found).value_or(fallback);
}

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> names;
    for (const Line& line : lines_) {
        if (!line.header) continue;
        if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return equalsNoCase(n, line.section); }))
            names.push_back(line.section);
    }
    return names;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
    std::vector<std::string> names;
    for (const Line& line : lines_) {
        if (line.key.empty() || !equalsNoCase(line.section, section)) continue;
        if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return equalsNoCase(n, line.key); }))
            names.push_back(line.key);
    }
    return names;
}

bool IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    if (!isValidName(section) || !isValidName(key) || hasControl(value)) return false;
    return setValue(section, key, value);
}

bool IniFile::restoreString(std::string_view section, std::string_view key, std::string_view value) {
    auto breaksLine = [](std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; };
    if (section.empty() || key.empty() || breaksLine(section) || breaksLine(key) || breaksLine(value)) return false;
    return setValue(section, key, value);
}

bool IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    // Stored as it will read back.
    value = trimBlanks(value);
    for (Line& line : lines_) {
        if (!line.key.empty() && equalsNoCase(line.key, key) && equalsNoCase(line.section, section)) {
            line.value = std::string(value);
            return true;
        }
    }
    Line entry;
    entry.key = std::string(key);
    entry.value = std::string(value);

    // A new key goes after the last header or entry of the section's first block, before the blank lines and
    // comments that lead into the next section.
    auto header = std::find_if(lines_.begin(), lines_.end(),
                               [&](const Line& line) { return line.header && equalsNoCase(line.section, section); });
    if (header != lines_.end()) {
        auto last = header;
        for (auto it = header + 1; it != lines_.end() && !it->header; ++it)
            if (!it->key.empty()) last = it;
        entry.section = header->section;
        lines_.insert(last + 1, std::move(entry));
        return true;
    }
    const bool endsBlank = !lines_.empty() && !lines_.back().header && lines_.back().key.empty() &&
                           trimBlanks(lines_.back().text).empty();
    if (!lines_.empty() && !endsBlank) {
        Line blank;
        blank.section = lines_.back().section;
        lines_.push_back(std::move(blank));
    }
    Line newHeader;
    newHeader.section = std::string(section);
    newHeader.header = true;
    lines_.push_back(std::move(newHeader));
    entry.section = std::string(section);
    lines_.push_back(std::move(entry));
    return true;
}

bool IniFile::writeInteger(std::string_view section, std::string_view key, long long value) {
    return writeString(section, key, std::to_string(value));
}

void IniFile::eraseKey(std::string_view section, std::string_view key) {
    std::erase_if(lines_, [&](const Line& line) {
        return !line.key.empty() && equalsNoCase(line.key, key) && equalsNoCase(line.section, section);
    });
}

void IniFile::eraseSection(std::string_view section) {
    // Every block of the section goes, with its comments and blank lines; lines before the first header never
    // belong to a section.
    std::vector<Line> kept;
    bool inBlock = false;
    for (Line& line : lines_) {
        if (line.header) inBlock = equalsNoCase(line.section, section);
        if (!inBlock) kept.push_back(std::move(line));
    }
    lines_ = std::move(kept);
}

}  // namespace korva
