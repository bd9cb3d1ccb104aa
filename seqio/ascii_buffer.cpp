#include "seqio/ascii_buffer.h"

#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/text_case.h"

namespace korva {

namespace {

bool isLineBreak(char c) { return static_cast<unsigned char>(c) < 32 && c != '\t'; }

}  // namespace

std::string_view trimText(std::string_view text) {
    size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
    return text.substr(first, last - first);
}

void tASCIIbuf::assign(std::string_view text) {
    cut_ = text.size() > kTextBufferSize;
    text_.assign(text.substr(0, kTextBufferSize));
    lines_.clear();
    const std::string_view all(text_);
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = pos;
        while (end < all.size() && !isLineBreak(all[end])) ++end;
        const std::string_view line = all.substr(pos, end - pos);
        // Blank lines are not lines; a tab counts as a blank, so a line that starts with one is kept.
        bool visible = false;
        for (char c : line)
            if (!isBlankOrTab(c)) visible = true;
        if (visible) {
            if (static_cast<int>(lines_.size()) >= kMaxTextLines) {
                cut_ = true;
                break;
            }
            lines_.push_back({pos, line.size()});
        }
        pos = end;
        while (pos < all.size() && isLineBreak(all[pos])) ++pos;
    }
}

std::string_view tASCIIbuf::line(int k) const {
    if (k < 1 || k > lineCount()) return {};
    const Span& span = lines_[static_cast<size_t>(k - 1)];
    return std::string_view(text_).substr(span.start, span.length);
}

std::vector<std::string_view> tASCIIbuf::lines() const {
    std::vector<std::string_view> views;
    views.reserve(lines_.size());
    for (const Span& span : lines_) views.push_back(std::string_view(text_).substr(span.start, span.length));
    return views;
}

bool LoadTextFile(tASCIIbuf& buffer, const std::string& path) {
    const std::optional<std::string> bytes = readWholeFile(path);
    if (!bytes) {
        buffer.clear();
        showError("The file\r" + path + "\rwas not found!");
        return false;
    }
    buffer.assign(*bytes);
    return true;
}

void LoadClipboardText(tASCIIbuf& buffer, std::string_view clipboardText) { buffer.assign(clipboardText); }

DetectedFormat DetectTextFormat(const std::vector<std::string_view>& lines) {
    constexpr size_t kLinesLookedAt = 5;
    for (size_t i = 0; i < lines.size() && i < kLinesLookedAt; ++i) {
        const std::string_view line = lines[i];
        const int number = static_cast<int>(i) + 1;
        if (line.starts_with("ID   ")) return {TextFormat::SwissProt, number};
        if (line.starts_with(">")) return {TextFormat::Fasta, number};
        if (line.starts_with("LOCUS  ")) return {TextFormat::GenBank, number};
    }
    return {};
}

DetectedFormat DetectTextFormat(const tASCIIbuf& buffer) { return DetectTextFormat(buffer.lines()); }

std::vector<int> FastaEntries(const tASCIIbuf& buffer) {
    std::vector<int> starts;
    for (int k = 1; k <= buffer.lineCount(); ++k) {
        if (!buffer.line(k).starts_with(">")) continue;
        if (buffer.line(k + 1).starts_with(">")) continue;   // a header without residues: the next one counts
        if (static_cast<int>(starts.size()) >= kMaxFastaTextEntries) break;
        starts.push_back(k);
    }
    return starts;
}

FastaTextEntry FastaEntryAt(const tASCIIbuf& buffer, int k) {
    FastaTextEntry entry;
    const std::vector<int> starts = FastaEntries(buffer);
    if (k < 1 || k > static_cast<int>(starts.size())) return entry;
    const int headerLine = starts[static_cast<size_t>(k - 1)];
    entry.header = std::string(buffer.line(headerLine).substr(1));
    for (int n = headerLine + 1; n <= buffer.lineCount() && !buffer.line(n).starts_with(">"); ++n) {
        for (char c : buffer.line(n)) {
            const char upper = asciiUpper(c);
            if (upper >= 'A' && upper <= 'Y' && entry.sequence.size() < kTextBufferSize) entry.sequence += upper;
        }
    }
    return entry;
}

}  // namespace korva
