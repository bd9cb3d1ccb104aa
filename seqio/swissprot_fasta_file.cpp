#include "seqio/swissprot_fasta_file.h"

#include "platform/message_sink.h"
#include "seqio/ascii_buffer.h"
#include "seqio/fasta_header.h"
#include "seqio/fasta_reader.h"
#include "seqio/feature_table.h"
#include "seqio/text_entry.h"

namespace korva {

namespace {

constexpr size_t kOldNameFirstPart = 40;    // first DE line from column 6
constexpr size_t kOldNameSecondPart = 38;   // the DE line after it from column 5
// Bytes of one FastA entry kept before the letters are picked out: room for 10,000 residues among blanks,
// digits and other bytes, bounded so that a huge entry cannot fill memory.
constexpr size_t kFastaRawLimit = 16 * static_cast<size_t>(kMaxResidues);

void startRecord(const MassTable& table, SequenceRecord& record, SequenceOrigin& origin, tAnnotList& annotations,
                 const std::string& path, int number) {
    InitRecord(record, table.terminals, &origin);
    record.name = "Unknown";
    annotations.clear();
    SetOrigin(origin, path, number);
}

// The record's name from an entry's DE lines: today's "RecName: Full=..." name, or the old two-line name.
std::string swissProtName(const std::vector<std::string_view>& lines, size_t first, size_t end) {
    std::vector<std::string_view> description;
    size_t firstDe = end;
    for (size_t i = first; i < end; ++i) {
        if (!lines[i].starts_with("DE")) continue;
        if (firstDe == end) firstDe = i;
        description.push_back(lines[i].size() > 5 ? lines[i].substr(5) : std::string_view{});
    }
    if (firstDe == end) return {};
    const std::string_view head = trimText(description.front());
    if (head.starts_with("RecName:") || head.starts_with("SubName:")) return ProteinNameFromDescription(description);
    std::string name(lines[firstDe].size() > 5 ? lines[firstDe].substr(5, kOldNameFirstPart) : std::string_view{});
    // Only a second DE line continues the name (the line after a one-line name is the gene or organism).
    if (firstDe + 1 < end && lines[firstDe + 1].starts_with("DE") && lines[firstDe + 1].size() > 4)
        name += lines[firstDe + 1].substr(4, kOldNameSecondPart);
    return std::string(trimText(name));
}

void appendLetters(SequenceRecord& record, std::string_view text, const MassTable& table, bool& cut) {
    for (char c : text) {
        const char residue = ResidueLetter(c, &table);
        if (!residue) continue;
        if (record.length >= kMaxResidues) {
            cut = true;
            return;
        }
        record.residues[static_cast<size_t>(record.length++)] = residue;
    }
}

}  // namespace

bool ReadSwissProtFile(const std::string& path, const MassTable& table, SequenceRecord& record,
                       SequenceOrigin& origin, tAnnotList& annotations, const SequenceChooser& choose) {
    startRecord(table, record, origin, annotations, path, 0);
    tASCIIbuf buffer;
    if (!LoadTextFile(buffer, path)) return false;
    if (buffer.cut()) showError(kFileTooBigMessage);
    const std::vector<std::string_view> lines = buffer.lines();

    // The entries of the file: each from its ID line to its "//".
    std::vector<size_t> starts;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].starts_with("ID   ")) starts.push_back(i);
    if (starts.empty()) starts.push_back(0);
    size_t chosen = 0;
    if (starts.size() > 1 && choose) {
        std::vector<std::string> items;
        for (size_t start : starts) {
            const TextEntry entry = ParseSwissProtLines(lines, start, &table, 0);
            items.push_back(entry.entryName + " " + entry.name);
        }
        const int k = choose(items);
        if (k < 1 || k > static_cast<int>(items.size())) return false;
        chosen = static_cast<size_t>(k - 1);
        origin.recordNumber = k;
    }
    const size_t first = starts[chosen];
    const TextEntry entry = ParseSwissProtLines(lines, first, &table, 0);
    const size_t end = entry.endLine;

    const std::string name = swissProtName(lines, first, end);
    if (!name.empty()) record.name = name.substr(0, kSequenceNameLength);
    record.id = RecordIdFromAccession(entry.accession);
    bool cut = false;
    bool inSequence = false;
    for (size_t i = first; i < end; ++i) {
        if (lines[i].starts_with("//")) break;
        if (inSequence) appendLetters(record, lines[i], table, cut);
        else if (lines[i].starts_with("SQ")) inSequence = true;
    }
    if (cut) showWarning(kSequenceCutMessage);
    for (size_t i = first; i < end; ++i) annotations.lines.emplace_back(lines[i]);
    ClassifyAnnotation(annotations);
    return record.length > 0;
}

bool ReadFastaFile(const std::string& path, const MassTable& table, SequenceRecord& record, SequenceOrigin& origin,
                   tAnnotList& annotations, const SequenceChooser& choose) {
    startRecord(table, record, origin, annotations, path, 0);
    FastaReader reader;
    if (!reader.open(path)) {
        showError("The file\r" + path + "\rwas not found!");
        return false;
    }
    reader.setResidueLimit(0);
    std::vector<std::string> items;
    FastaEntry entry;
    while (reader.next(entry)) items.push_back(FastaListText(entry.header));
    if (reader.failed()) showError(reader.error());
    if (items.empty()) return false;
    int k = 1;
    if (items.size() > 1 && choose) {
        k = choose(items);
        if (k < 1 || k > static_cast<int>(items.size())) return false;
    }

    if (!reader.open(path)) return false;
    reader.setResidueLimit(kFastaRawLimit);
    bool found = false;
    while (reader.next(entry)) {
        if (entry.number == static_cast<uint64_t>(k)) {
            found = true;
            break;
        }
    }
    if (!found) return false;
    origin.recordNumber = k;
    if (!items[static_cast<size_t>(k - 1)].empty()) record.name = items[static_cast<size_t>(k - 1)].substr(0, kSequenceNameLength);
    record.id = RecordIdFromAccession(ParseFastaHeader(entry.header).accession);
    bool cut = entry.truncated();
    appendLetters(record, entry.residues, table, cut);
    if (cut) showWarning(kSequenceCutMessage);
    return record.length > 0;
}

}  // namespace korva
