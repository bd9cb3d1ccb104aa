#include "seqio/database_entry.h"

#include "platform/text_case.h"
#include "seqio/ascii_buffer.h"

namespace korva {

namespace {

bool isHeaderSeparator(char c) { return c == ';' || c == '>' || c == '|'; }

// Reads the line at data[pos]: bytes of code 32 and more (a tab read as a blank) up to a control byte or 255
// characters, then skips the control bytes that follow.
std::string readLine(std::string_view data, size_t& pos) {
    std::string line;
    while (pos < data.size() && line.size() < kDatabaseLineLength) {
        const char c = data[pos];
        if (c == '\t') line += ' ';
        else if (static_cast<unsigned char>(c) < 32) break;
        else line += c;
        ++pos;
    }
    while (pos < data.size() && static_cast<unsigned char>(data[pos]) < 32 && data[pos] != '\t') ++pos;
    return line;
}

}  // namespace

std::string SplitHeaderId(std::string_view word) {
    std::string text(word);
    text += '|';
    std::string id;
    for (size_t i = 1; i < text.size(); ++i) {
        if (!isHeaderSeparator(text[i])) continue;
        size_t end = i + 1;
        while (end < text.size() && !isHeaderSeparator(text[end])) ++end;
        id = text.substr(i + 1, end - i - 1);
        break;
    }
    id.resize(kHeaderIdLength, ' ');
    return id + ' ';
}

std::string HeaderAccession(std::string_view word) {
    if (word.starts_with('>')) word.remove_prefix(1);
    const auto trimmed = [](std::string text) {
        while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
        size_t first = 0;
        while (first < text.size() && text[first] == ' ') ++first;
        return text.substr(first);
    };
    std::string id = trimmed(SplitHeaderId(">" + std::string(word)));
    return id.empty() ? trimmed(std::string(word.substr(0, word.find_first_of(" \t")))) : id;
}

HeaderParts SplitHeaderLine(std::string_view header) {
    HeaderParts parts;
    size_t blank = std::string_view::npos;
    for (size_t i = 1; i < header.size(); ++i) {
        if (isBlankOrTab(header[i])) {
            blank = i;
            break;
        }
    }
    if (blank == std::string_view::npos) {
        if (!header.empty()) parts.description = std::string(header.substr(0, header.size() - 1));
        return parts;
    }
    parts.identifier = SplitHeaderId(header.substr(0, blank));
    parts.description = std::string(header.substr(blank + 1));
    return parts;
}

int ReadDatabaseEntry(std::string_view data, int textFormat, const TerminalGroupTable& terminals,
                      SequenceRecord& record) {
    InitRecord(record, terminals);
    size_t pos = 0;
    std::string identifier, description;
    if (textFormat == kShortHeaders || textFormat == kShortHeaders4) {
        identifier = SplitHeaderId(readLine(data, pos));
        description = readLine(data, pos);
    } else if (textFormat == kOrdinaryHeaders || textFormat == kOrdinaryHeaders3) {
        HeaderParts parts = SplitHeaderLine(readLine(data, pos));
        identifier = std::move(parts.identifier);
        description = std::move(parts.description);
    }
    if (description.size() >= 6) {
        std::string start = description.substr(0, 6);
        for (char& c : start) c = asciiUpper(c);
        if (start == "TAX_ID") {
            const size_t blank = description.find(' ');
            if (blank != std::string::npos) description.erase(0, blank + 1);
        }
    }
    record.name = description.substr(0, kSequenceNameLength);
    record.id = std::string(trimText(identifier)).substr(0, kHeaderIdLength);
    int length = 0;
    for (; pos < data.size() && length < kMaxResidues; ++pos) {
        const char c = data[pos];
        if (c == '\0' || c == '*' || c == '>') break;
        if (c >= 'A' && c <= 'Z') record.residues[static_cast<size_t>(length++)] = c;
    }
    record.length = length;
    return length;
}

}  // namespace korva
