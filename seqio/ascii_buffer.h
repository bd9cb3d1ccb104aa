#pragma once
// Text that sequences are imported from (a file or the clipboard), split into lines, with the format it looks
// like and the FastA entries it holds.
//
// Capacities are far above 64,000 bytes and 2,400 lines: a well-annotated protein's flat file runs to more than
// that, and its sequence comes last, so a smaller buffer would cut exactly the part an import needs.
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_util.h"

namespace korva {

constexpr size_t kTextBufferSize = 4 * 1024 * 1024;
constexpr int kMaxTextLines = 100000;
constexpr int kMaxFastaTextEntries = 50;   // FastA entries found in one text (clipboard FastA, import)

// What a reader of clipboard text under the import rules says when the clipboard holds no text, or cannot be read
// (peak lists too). The main window's two clipboard imports have their own softer notice.
constexpr std::string_view kClipboardWrongFormatMessage = "Sorry!\rClipboard has wrong format";
constexpr std::string_view kClipboardUnreadableMessage = "Sorry!\rUnable to read clipboard";

// The text without leading and trailing blanks, tabs and control characters.
std::string_view trimText(std::string_view text);

// Invariant: every line is a non-empty stretch of text() holding a visible character, without line-end or
// other control characters except tabs; at most kMaxTextLines lines. Lines are kept as offsets, so copies
// of a buffer stay whole.
class tASCIIbuf {
public:
    // Takes text (at most kTextBufferSize bytes; the rest is dropped) and splits it into lines.
    void assign(std::string_view text);
    void clear() { assign({}); }

    const std::string& text() const { return text_; }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    // Line k, 1-based; empty outside 1..lineCount.
    std::string_view line(int k) const;
    // Every line, as views into text(): valid while the buffer is neither changed nor destroyed.
    std::vector<std::string_view> lines() const;
    // True when text or lines beyond the capacities were dropped.
    bool cut() const { return cut_; }

private:
    std::string text_;
    struct Span {
        size_t start;
        size_t length;
    };
    std::vector<Span> lines_;
    bool cut_ = false;
};

// Reads a file into the buffer. A missing file: "The file\r<path>\rwas not found!" (error) and false.
bool LoadTextFile(tASCIIbuf& buffer, const std::string& path);
// The clipboard's text, which the window hands over (the engine has no clipboard).
void LoadClipboardText(tASCIIbuf& buffer, std::string_view clipboardText);

enum class TextFormat { None, Fasta, SwissProt, GenBank };
struct DetectedFormat {
    TextFormat format = TextFormat::None;
    int line = 0;   // the line that decided it (the "ID" line of a Swiss-Prot/EMBL entry)
};
// Looks at lines 1..5: "ID   " gives Swiss-Prot/EMBL, ">" FastA, "LOCUS  " GenBank; the first match wins.
DetectedFormat DetectTextFormat(const tASCIIbuf& buffer);
DetectedFormat DetectTextFormat(const std::vector<std::string_view>& lines);

// The header lines of the FastA entries of the text: every line beginning with ">" that is not followed by
// another such line; at most kMaxFastaTextEntries.
std::vector<int> FastaEntries(const tASCIIbuf& buffer);

struct FastaTextEntry {
    std::string header;     // the header line without its ">"
    std::string sequence;   // the letters A..Y of the following lines, upper-cased
};
// Entry k (1-based) of FastaEntries; empty when there is no such entry.
FastaTextEntry FastaEntryAt(const tASCIIbuf& buffer, int k);

}  // namespace korva
