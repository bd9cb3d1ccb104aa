#include "seqio/residue_text.h"

#include "platform/message_sink.h"
#include "seqio/ascii_buffer.h"
#include "seqio/swissprot_fasta_file.h"
#include "seqio/fasta_reader.h"
#include "seqio/text_entry.h"

namespace korva {
namespace {

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

namespace {

constexpr size_t kMaxDroppedListed = 40;

// Appends the residues of `text` to `residues` (at most `limit` of them; `cut` set when there were more).
void appendSequenceResidues(std::string_view text, const MassTable& table, std::string* dropped, DigitsIn digits,
                            std::string& residues, size_t limit, bool& cut) {
    for (char c : text) {
        if (static_cast<uint8_t>(c) <= 32 || c == '*') continue;
        const bool digit = c >= '0' && c <= '9';
        // A digit that is no code is numbering even in a library someone edited by hand.
        if (digit && (digits == DigitsIn::Numbering || !table.isResidueCode(c))) continue;
        const char letter = digit ? c : ResidueLetter(c, &table);
        if (c == kChainSeparator || (letter && table.isResidueCode(letter))) {
            if (residues.size() < limit) residues += letter ? letter : c;
            else cut = true;
            continue;
        }
        if (dropped && dropped->find(c) == std::string::npos && dropped->size() < kMaxDroppedListed) *dropped += c;
    }
}

}  // namespace

std::string SequenceResidues(std::string_view text, const MassTable& table, std::string* dropped, DigitsIn digits) {
    std::string residues;
    residues.reserve(text.size());
    bool cut = false;
    appendSequenceResidues(text, table, dropped, digits, residues, std::string::npos, cut);
    return residues;
}

std::string DroppedResiduesText(std::string_view dropped) {
    std::string listed;
    for (char c : dropped) listed += (listed.empty() ? "" : ", ") + std::string(1, c);
    return listed + " dropped: no residue code of the mass table";
}

std::string PlainTextResidues(std::string_view text, const MassTable& table) {
    std::string residues;
    for (char c : text) {
        if (static_cast<unsigned char>(c) <= ' ') continue;
        if (table.isResidueCode(c))
            residues += c;
        else if (const char upper = upperAscii(c); table.isResidueCode(upper))
            residues += upper;
    }
    return residues;
}

std::string GroupedResidues(std::string_view residues, size_t group) {
    std::string text;
    if (group == 0) return std::string(residues);
    for (size_t start = 0; start < residues.size(); start += group) {
        if (start > 0) text += ' ';
        text += residues.substr(start, group);
    }
    return text;
}

bool SetResiduesOrSayCut(SequenceRecord& record, std::string_view residues) {
    if (SetResidues(record, residues)) return true;
    showWarning(kSequenceCutMessage);
    return false;
}

std::vector<ClipboardFastaEntry> ClipboardFastaEntries(std::string_view text, const MassTable& table) {
    std::vector<ClipboardFastaEntry> entries;
    FastaReader reader;
    reader.openBuffer(text.substr(0, std::min(text.size(), kTextBufferSize)));
    FastaEntry entry;
    std::string dropped, droppedFrom;
    int namesListed = 0;
    while (static_cast<int>(entries.size()) < kMaxFastaTextEntries && reader.next(entry)) {
        ClipboardFastaEntry kept;
        dropped.clear();
        appendSequenceResidues(entry.residues, table, &dropped, DigitsIn::Numbering, kept.residues,
                               static_cast<size_t>(kMaxResidues), kept.cut);
        if (!dropped.empty() && ++namesListed <= 3) {
            const std::string_view name = entry.name().empty() ? std::string_view("(no name)") : entry.name();
            droppedFrom += (droppedFrom.empty() ? "" : "; ") + std::string(name) + ": " + DroppedResiduesText(dropped);
        }
        if (kept.residues.empty()) continue;
        kept.header = std::move(entry.header);
        entries.push_back(std::move(kept));
    }
    // One message for the whole clipboard: a box for each entry would bury the user.
    if (namesListed > 3) droppedFrom += "; and " + std::to_string(namesListed - 3) + " more entries";
    if (!droppedFrom.empty()) showWarning(droppedFrom);
    return entries;
}

}  // namespace korva
