#include "dbsearch/pml_file.h"

#include <algorithm>
#include <set>

#include "platform/file_lock.h"
#include "platform/number_format.h"
#include "platform/text_util.h"

namespace korva {

namespace {

struct Line {
    size_t begin = 0;   // first byte
    size_t textEnd = 0; // end of the text, before the line end
    size_t end = 0;     // after the line end
};

// Lines end at CR LF, LF or a lone CR, like every text reader of the program.
std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        Line line{pos, pos, pos};
        size_t i = pos;
        while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
        line.textEnd = i;
        if (i < text.size()) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') i += 2;
            else ++i;
        }
        line.end = i;
        lines.push_back(line);
        pos = i;
    }
    return lines;
}

double firstWordNumber(std::string_view line) {
    line = trimBlanks(line);
    size_t end = 0;
    while (end < line.size() && !isBlankOrTab(line[end])) ++end;
    return parseDouble(line.substr(0, end)).value_or(0.0);
}

std::string_view lineEndOf(std::string_view text) {
    const size_t i = text.find_first_of("\r\n");
    if (i == std::string_view::npos) return "\r\n";
    if (text[i] == '\n') return "\n";
    return (i + 1 < text.size() && text[i + 1] == '\n') ? std::string_view("\r\n") : std::string_view("\r");
}

}  // namespace

PmlFile ParsePml(std::string_view text) {
    PmlFile file;
    file.lineEnd = std::string(lineEndOf(text));
    const auto lines = splitLines(text);
    file.lineCount = static_cast<int>(lines.size());
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::string_view content = text.substr(lines[k].begin, lines[k].textEnd - lines[k].begin);
        if (!content.empty() && content[0] == '>') {
            if (!file.blocks.empty()) {
                file.blocks.back().end = lines[k].begin;
                file.blocks.back().lineCount = static_cast<int>(k) + 1 - file.blocks.back().firstLine;
            }
            PmlBlock block;
            block.firstLine = static_cast<int>(k) + 1;
            block.header = std::string(content);
            block.name = std::string(trimBlanks(content.substr(1, kPmlNameLength)));
            block.fullName = std::string(trimBlanks(content.substr(1)));
            block.begin = lines[k].begin;
            file.blocks.push_back(std::move(block));
            continue;
        }
        if (file.blocks.empty()) continue;
        const double mass = firstWordNumber(content);
        if (!(mass > kPmlMassFloor)) continue;
        PmlBlock& block = file.blocks.back();
        if (static_cast<int>(block.masses.size()) < kMaxPmlMasses) block.masses.push_back(mass);
        else ++block.droppedMasses;
    }
    if (!file.blocks.empty()) {
        file.blocks.back().end = text.size();
        file.blocks.back().lineCount = file.lineCount + 1 - file.blocks.back().firstLine;
    }
    return file;
}

std::optional<PmlFile> ReadPmlFile(const std::string& path, std::string* error) {
    const auto text = readWholeFile(path);
    if (!text) {
        if (error) *error = "Cannot read " + path;
        return std::nullopt;
    }
    return ParsePml(*text);
}

std::string PmlBlockText(std::string_view name, const std::vector<double>& masses, std::string_view lineEnd) {
    std::string header(name.substr(0, kPmlNameLength));
    // A line break inside the name would start a line of its own and shift every block after it.
    std::replace_if(header.begin(), header.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    std::string text = ">" + header;
    text += lineEnd;
    for (double mass : masses) {
        text += formatFixed(mass, 4);
        text += lineEnd;
    }
    return text;
}

WriteResult AppendPmlBlock(const std::string& path, std::string_view name, const std::vector<double>& masses) {
    if (trimBlanks(name).size() > kPmlNameLength)
        return WriteResult{false, "A block name holds at most " + std::to_string(kPmlNameLength) +
                                      " characters: \"" + std::string(name) + "\" was not added to " + path};
    const FolderLock lock(path);
    if (!lock.locked()) return WriteResult{false, lock.error()};
    std::string text;
    if (fileExists(path)) {
        const auto old = readWholeFile(path);
        if (!old) return WriteResult{false, "Cannot read " + path};
        text = *old;
    }
    const std::string lineEnd(lineEndOf(text));
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += lineEnd;
    text += PmlBlockText(name, masses, lineEnd);
    return writeFileAtomically(path, text);
}

namespace {

// The delete itself, under the caller's lock.
WriteResult deleteBlocks(const std::string& path, const std::string& text, const PmlFile& file,
                         const std::vector<PmlBlock>& listed) {
    std::vector<bool> cut(file.blocks.size(), false);
    for (const PmlBlock& want : listed) {
        auto found = std::find_if(file.blocks.begin(), file.blocks.end(), [&](const PmlBlock& b) {
            return b.firstLine == want.firstLine && b.header == want.header;
        });
        if (found == file.blocks.end())
            return WriteResult{false, "Line " + std::to_string(want.firstLine) + " of " + path + " is no longer \"" +
                                          want.header + "\"; the file was left as it was"};
        cut[static_cast<size_t>(found - file.blocks.begin())] = true;
    }
    std::string kept;
    kept.reserve(text.size());
    size_t pos = 0;
    for (size_t b = 0; b < file.blocks.size(); ++b) {
        if (!cut[b]) continue;
        kept.append(text, pos, file.blocks[b].begin - pos);
        pos = file.blocks[b].end;
    }
    kept.append(text, pos, std::string::npos);
    if (WriteResult backup = backupFile(path); !backup) return backup;
    return writeFileAtomically(path, kept);
}

}  // namespace

WriteResult DeletePmlBlocks(const std::string& path, const std::vector<PmlBlock>& listed) {
    const FolderLock lock(path);
    if (!lock.locked()) return WriteResult{false, lock.error()};
    const auto text = readWholeFile(path);
    if (!text) return WriteResult{false, "Cannot read " + path};
    return deleteBlocks(path, *text, ParsePml(*text), listed);
}

WriteResult DeletePmlBlockNamed(const std::string& path, std::string_view name) {
    const FolderLock lock(path);
    if (!lock.locked()) return WriteResult{false, lock.error()};
    const auto text = readWholeFile(path);
    if (!text) return WriteResult{false, "Cannot read " + path};
    const PmlFile file = ParsePml(*text);
    auto found = std::find_if(file.blocks.begin(), file.blocks.end(),
                              [&](const PmlBlock& block) { return block.fullName == name; });
    if (found == file.blocks.end())
        found = std::find_if(file.blocks.begin(), file.blocks.end(),
                             [&](const PmlBlock& block) { return block.name == name; });
    if (found == file.blocks.end())
        return WriteResult{false, path + " holds no block named \"" + std::string(name) + "\""};
    return deleteBlocks(path, *text, file, {*found});
}

std::string SafeBlockName(std::string_view name, int number) {
    std::string safe;
    for (char c : trimBlanks(name)) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '-';
        safe += keep ? c : '_';
    }
    if (safe.find_first_not_of('_') == std::string::npos) safe = "block" + std::to_string(number);
    return safe;
}

std::vector<std::string> SafeBlockNames(const PmlFile& file) {
    std::vector<std::string> names;
    std::set<std::string> used;
    for (size_t b = 0; b < file.blocks.size(); ++b) {
        const std::string base = SafeBlockName(file.blocks[b].name, static_cast<int>(b) + 1);
        std::string name = base;
        for (int n = 2; used.count(name) > 0; ++n) name = base + "-" + std::to_string(n);
        used.insert(name);
        names.push_back(name);
    }
    return names;
}

}  // namespace korva
