#include "external/web_answer.h"

#include "platform/text_case.h"
#include "platform/text_util.h"

namespace korva {

namespace {

bool containsNoCase(std::string_view text, std::string_view what) {
    if (what.size() > text.size()) return false;
    for (size_t i = 0; i + what.size() <= text.size(); ++i)
        if (equalsNoCase(text.substr(i, what.size()), what)) return true;
    return false;
}

bool hasResidueLetter(std::string_view line) {
    for (const char c : line)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return false;
}

std::string joined(const std::vector<std::string>& lines, size_t first, size_t end) {
    std::string text;
    for (size_t k = first; k < end; ++k) {
        text += lines[k];
        text += '\n';
    }
    return text;
}

}  // namespace

std::string_view AnswerFormatName(AnswerFormat format) {
    switch (format) {
        case AnswerFormat::SwissProt: return "Swiss-Prot";
        case AnswerFormat::GenBank: return "GenPept";
        case AnswerFormat::Fasta: return "FastA";
        case AnswerFormat::None: break;
    }
    return "none";
}

std::vector<std::string> SplitAnswerLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

WebAnswer ClassifyAnswer(std::string_view body) {
    WebAnswer answer;
    body = withoutByteOrderMark(body);
    if (trimBlanks(body).empty()) {
        answer.problem = "empty answer";
        return answer;
    }
    if (body.find('\0') != std::string_view::npos) {
        answer.problem = "binary data";
        return answer;
    }
    const std::vector<std::string> lines = SplitAnswerLines(body);
    size_t first = 0;
    while (first < lines.size() && trimBlanks(lines[first]).empty()) ++first;
    const std::string_view head = lines[first];
    if (head.starts_with("ID   ") || head.starts_with("LOCUS ")) {
        for (size_t k = first + 1; k < lines.size(); ++k)
            if (lines[k].starts_with("//")) {
                answer.format = head.starts_with("ID") ? AnswerFormat::SwissProt : AnswerFormat::GenBank;
                answer.text = joined(lines, first, k + 1);
                return answer;
            }
        answer.problem = "entry without its \"//\" line";
        return answer;
    }
    if (head.starts_with('>')) {
        size_t end = first + 1;
        bool residues = false;
        while (end < lines.size() && !lines[end].starts_with('>')) residues |= hasResidueLetter(lines[end++]);
        if (residues) {
            answer.format = AnswerFormat::Fasta;
            answer.text = joined(lines, first, end);
            return answer;
        }
        answer.problem = "FastA header without residues";
        return answer;
    }
    answer.problem = containsNoCase(body.substr(0, 4096), "<html") || containsNoCase(body.substr(0, 4096), "<!doctype")
                         ? "an HTML page"
                         : "not a sequence entry";
    return answer;
}

}  // namespace korva
