#include "indexer/header_rules.h"

#include <algorithm>
#include <array>

#include "platform/text_case.h"

namespace korva {

namespace {

bool isIdSeparator(char c) { return c == ':' || c == ';' || c == '>' || c == '|'; }

std::string_view afterFirstBlank(std::string_view header, bool& hadBlank) {
    const size_t blank = header.find(' ');
    hadBlank = blank != std::string_view::npos;
    return hadBlank ? header.substr(blank + 1) : std::string_view{};
}

std::string withoutMarker(std::string_view header) {
    return std::string(header.starts_with('>') ? header.substr(1) : header);
}

HeaderFields firstFieldRule(std::string_view header) {
    bool hadBlank = false;
    const std::string_view rest = afterFirstBlank(header, hadBlank);
    // A header that is only an identifier (">sp|P12345|ALBU_HUMAN") still names its accession; its
    // description is the identifier itself, so that the entry keeps its words and its accession record.
    HeaderFields fields = idTokenRule(header.substr(0, header.find(' ')));
    fields.description = hadBlank ? std::string(rest) : withoutMarker(header);
    return fields;
}

HeaderFields owlRule(std::string_view header) {
    HeaderFields fields;
    fields.databaseCode = "owl";
    bool hadBlank = false;
    const std::string_view rest = afterFirstBlank(header, hadBlank);
    if (hadBlank) {
        fields.accession = withoutMarker(header.substr(0, header.find(' '))).substr(0, kAccessionWidth);
        fields.description = std::string(rest);
    } else {
        fields.description = std::string(header);
    }
    return fields;
}

HeaderFields fieldRule(std::string_view header) {
    HeaderFields fields;
    std::array<std::string_view, 2> field;
    size_t found = 0;
    for (size_t pos = 0; pos < header.size() && found < field.size();) {
        const auto isFieldChar = [](char c) { return c != '>' && c != '|' && c != ' '; };
        while (pos < header.size() && !isFieldChar(header[pos])) ++pos;
        const size_t start = pos;
        while (pos < header.size() && isFieldChar(header[pos])) ++pos;
        if (pos > start) field[found++] = header.substr(start, pos - start);
    }
    fields.databaseCode = std::string(field[0].substr(0, kDatabaseCodeWidth));
    fields.accession = std::string(field[1].substr(0, kAccessionWidth));
    bool hadBlank = false;
    const std::string_view rest = afterFirstBlank(header, hadBlank);
    fields.description = hadBlank ? std::string(rest) : std::string("UNKNOWN");
    return fields;
}

HeaderFields ipiRule(std::string_view header) {
    if (!header.starts_with(">IPI:")) return firstFieldRule(header);
    HeaderFields fields;
    fields.databaseCode = "IPI";
    // ">IPI:IPI00000001.2|...": the accession starts after the second "IPI" (position 9, counted from 1) and
    // runs to the first "|", but always over the eight digits, the point and one version digit.
    constexpr size_t kFirst = 8;       // position 9
    constexpr size_t kAtLeastTo = 16;  // position 16, as a count of characters
    size_t end = header.find_first_of("| ", kFirst);
    if (end == std::string_view::npos) end = header.size();
    end = std::min(std::max(end, kAtLeastTo), header.size());
    if (end > kFirst) fields.accession = std::string(header.substr(kFirst, std::min(end - kFirst, kAccessionWidth)));
    bool hadBlank = false;
    std::string_view rest = afterFirstBlank(header, hadBlank);
    if (!hadBlank) {
        fields.description = withoutMarker(header);
        return fields;
    }
    // A taxonomy word ("Tax_Id=9606") after the identifier is no description.
    const size_t second = rest.find(' ');
    if (second != std::string_view::npos && rest.starts_with('T')) rest = rest.substr(second + 1);
    fields.description = std::string(rest);
    return fields;
}

}  // namespace

HeaderFields idTokenRule(std::string_view token) {
    HeaderFields fields;
    std::string text(token);
    text += '|';
    // Scanning starts at the second character: the first is the ">".
    size_t separator = 1;
    while (separator < text.size() && !isIdSeparator(text[separator])) ++separator;
    if (separator >= 2 && separator <= 5) fields.databaseCode = text.substr(1, separator - 1);
    if (separator < text.size()) {
        size_t end = separator + 1;
        while (end < text.size() && !isIdSeparator(text[end])) ++end;
        fields.accession = text.substr(separator + 1, std::min(end - separator - 1, kAccessionWidth));
    }
    return fields;
}

HeaderFields applyHeaderRule(int typeCode, std::string_view header, std::string_view nextLine) {
    header = header.substr(0, kHeaderLineLimit);
    switch (typeCode) {
        case 1:
        case 4: {
            // A PIR-style header is the identifier alone; anything after a blank is not part of it.
            HeaderFields fields = idTokenRule(header.substr(0, header.find(' ')));
            fields.description = std::string(nextLine.substr(0, kHeaderLineLimit));
            return fields;
        }
        case 2:
        case 3:
        case 5:
        case 10: return firstFieldRule(header);
        case 6: return owlRule(header);
        case 7:
        case 8:
        case 9: return fieldRule(header);
        case 11:
        case 16: return ipiRule(header);
        default: return HeaderFields{{}, {}, std::string(header)};
    }
}

bool isStopWord(std::string_view word) {
    return word == "PROTEIN" || word == "TEMPORARY" || word == "TENTATIVE" || word == "SEQUENCE" || word == "TAX_ID";
}

std::vector<std::string> indexWords(std::string_view description) {
    std::vector<std::string> kept;
    std::vector<std::string> seen;   // the kept words as compared, cut to 40
    size_t considered = 0;
    size_t pos = 0;
    const auto isBreak = [](char c) {
        switch (c) {
            case ' ': case '=': case '"': case '(': case ')': case ',': case '.': case '/': case ';': case '[':
            case ']': return true;
            default: return static_cast<unsigned char>(c) < 32;
        }
    };
    // Words are found on the text as it stands: the characters read as blanks and the control characters
    // (which trimming would drop at the ends and which no header keeps inside) all end a word.
    while (pos < description.size() && considered < kWordsPerEntry) {
        while (pos < description.size() && isBreak(description[pos])) ++pos;
        const size_t start = pos;
        while (pos < description.size() && !isBreak(description[pos])) ++pos;
        if (pos == start) break;
        ++considered;
        std::string word(description.substr(start, std::min(pos - start, kWordCut)));
        for (char& c : word) c = asciiUpper(c);
        if (word.size() <= 2 || word.front() == ':' || isStopWord(word)) continue;
        if (std::find(seen.begin(), seen.end(), word) != seen.end()) continue;
        seen.push_back(word);
        word.resize(std::min(word.size(), kKeptWordLength));
        kept.push_back(std::move(word));
    }
    return kept;
}

}  // namespace korva
