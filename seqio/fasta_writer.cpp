#include "seqio/fasta_writer.h"

#include <cstdint>

namespace korva {

std::string FastaHeaderText(std::string_view name) {
    std::string header(name);
    for (char& c : header)
        if (static_cast<uint8_t>(c) < 32) c = ' ';
    return header;
}

std::vector<std::string> FastaEntryLines(std::string_view header, std::string_view residues) {
    std::vector<std::string> lines{">" + FastaHeaderText(header)};
    for (size_t start = 0; start < residues.size(); start += kFastaLineLength)
        lines.emplace_back(residues.substr(start, kFastaLineLength));
    return lines;
}

void AppendFastaEntry(std::string& out, std::string_view header, std::string_view residues,
                      std::string_view lineEnd) {
    out += '>';
    const size_t headerStart = out.size();
    out += header;
    for (size_t k = headerStart; k < out.size(); ++k)
        if (static_cast<uint8_t>(out[k]) < 32) out[k] = ' ';
    out += lineEnd;
    for (size_t start = 0; start < residues.size(); start += kFastaLineLength) {
        out += residues.substr(start, kFastaLineLength);
        out += lineEnd;
    }
}

std::vector<std::string> FastaLines(const SequenceRecord& record) {
    return FastaEntryLines(record.name, record.sequence());
}

}  // namespace korva
