#include "seqio/fasta_header.h"

#include <vector>

#include "seqio/ascii_buffer.h"

namespace korva {

namespace {

constexpr size_t kRecordIdLength = 10;

std::vector<std::string_view> splitBars(std::string_view text) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (size_t bar; (bar = text.find('|', start)) != std::string_view::npos; start = bar + 1)
        fields.push_back(text.substr(start, bar - start));
    fields.push_back(text.substr(start));
    return fields;
}

// Database tags of NCBI's "tag|accession|" headers whose accession is the field that follows.
bool isDatabaseTag(std::string_view tag) {
    for (std::string_view known : {"ref", "gb", "emb", "dbj", "pir", "prf", "sp", "tr", "pdb", "tpg", "tpe", "tpd",
                                   "gnl", "lcl", "bbs", "pat", "gpp", "nat"})
        if (tag == known) return true;
    return false;
}

}  // namespace

FastaHeaderParts ParseFastaHeader(std::string_view header) {
    FastaHeaderParts parts;
    if (!header.empty() && header.front() == '>') header.remove_prefix(1);
    header = trimText(header);
    size_t blank = 0;
    while (blank < header.size() && !isBlankOrTab(header[blank])) ++blank;
    const std::string_view word = header.substr(0, blank);
    parts.description = std::string(trimText(header.substr(blank)));

    const std::vector<std::string_view> fields = splitBars(word);
    if (fields.size() >= 2 && (fields[0] == "sp" || fields[0] == "tr")) {
        parts.accession = std::string(fields[1]);
        if (fields.size() >= 3) parts.entryName = std::string(fields[2]);
        const size_t species = parts.description.find(" OS=");
        if (species != std::string::npos) parts.description.resize(species);
    } else if (fields.size() >= 2) {
        // "gi|123|ref|NP_1.1|": the first database tag after a gi number names the accession.
        size_t k = fields[0] == "gi" ? 2 : 0;
        for (; k + 1 < fields.size(); k += 2) {
            if (isDatabaseTag(fields[k]) && !fields[k + 1].empty()) {
                parts.accession = std::string(fields[k + 1]);
                break;
            }
        }
        if (parts.accession.empty()) parts.accession = std::string(fields[0] == "gi" ? fields[1] : fields[0]);
    } else if (word.find(';') != std::string_view::npos) {
        parts.accession = std::string(word.substr(word.find(';') + 1));   // "P1;CCHU"
    } else {
        parts.accession = std::string(word);
    }
    return parts;
}

std::string FastaListText(std::string_view header) {
    if (!header.empty() && header.front() == '>') header.remove_prefix(1);
    header = trimText(header);
    const size_t bar = header.rfind('|');
    // NCBI headers may end with their last "|" ("gi|4502027|ref|NP_000468.1|"): an entry without a name is
    // listed and named by its whole header instead.
    const std::string_view listed = bar == std::string_view::npos ? header : trimText(header.substr(bar + 1));
    return std::string(listed.empty() ? header : listed);
}

std::string RecordIdFromAccession(std::string_view accession) {
    accession = trimText(accession);
    if (accession.size() > kRecordIdLength) {
        const size_t dot = accession.rfind('.');
        if (dot != std::string_view::npos && dot > 0) accession = accession.substr(0, dot);
    }
    return std::string(accession.substr(0, kRecordIdLength));
}

}  // namespace korva
