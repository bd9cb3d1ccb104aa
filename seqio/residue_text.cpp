#include "seqio/residue_text.h"

#include "platform/message_sink.h"
#include "seqio/ascii_buffer.h"
#include "seqio/swissprot_fasta_file.h"
#include "seqio/fasta_reader.h"

namespace korva {
namespace {

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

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
    while (static_cast<int>(entries.size()) < kMaxFastaTextEntries && reader.next(entry)) {
        ClipboardFastaEntry kept;
        for (char c : entry.residues) {
            const char upper = upperAscii(c);
            if (upper < 'A' || upper > 'Y' || !table.isResidueCode(upper)) continue;
            if (kept.residues.size() < static_cast<size_t>(kMaxResidues))
                kept.residues += upper;
            else
                kept.cut = true;
        }
        if (kept.residues.empty()) continue;
        kept.header = std::move(entry.header);
        entries.push_back(std::move(kept));
    }
    return entries;
}

}  // namespace korva
