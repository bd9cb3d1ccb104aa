#include "platform/text_case.h"
#include "seqio/text_entry.h"

namespace korva {

namespace {

std::string_view firstWord(std::string_view text, std::string_view separators) {
    text = trimText(text);
    const size_t end = text.find_first_of(separators);
    return end == std::string_view::npos ? text : text.substr(0, end);
}

bool isEntryEnd(std::string_view line) { return line.starts_with("//"); }

// Drops "{ECO:0000269|PubMed:...}" evidence tags, which today's entries put after names.
std::string withoutEvidence(std::string_view text) {
    std::string result;
    int depth = 0;
    for (char c : text) {
        if (c == '{') ++depth;
        else if (c == '}' && depth > 0) --depth;
        else if (depth == 0) result += c;
    }
    return std::string(trimText(result));
}

void appendResidues(TextEntry& entry, std::string_view line, const MassTable* table, size_t limit) {
    for (char c : line) {
        const char residue = ResidueLetter(c, table);
        if (!residue) continue;
        ++entry.length;
        if (entry.sequence.size() < limit) entry.sequence += residue;
    }
}

std::string joinName(std::string_view description, std::string_view organism) {
    std::string name(description.substr(0, kTextNamePart));
    if (!organism.empty()) {
        name += " - ";
        name += organism.substr(0, kTextOrganismPart);
    }
    return name;
}

}  // namespace

char ResidueLetter(char c, const MassTable* table) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return asciiUpper(c);
    if (static_cast<unsigned char>(c) >= 128 && table && table->isResidueCode(c)) return c;
    return 0;
}

std::string ProteinNameFromDescription(const std::vector<std::string_view>& texts) {
    if (texts.empty()) return {};
    const std::string_view first = trimText(texts.front());
    const bool structured = first.starts_with("RecName:") || first.starts_with("SubName:") ||
                            first.starts_with("AltName:") || first.starts_with("Flags:");
    if (!structured) return withoutEvidence(first);
    for (std::string_view text : texts) {
        const size_t full = text.find("Full=");
        if (full == std::string_view::npos) continue;
        std::string_view name = text.substr(full + 5);
        name = name.substr(0, name.find(';'));
        return withoutEvidence(name);
    }
    return withoutEvidence(first);
}

TextEntry ParseSwissProtLines(const std::vector<std::string_view>& lines, size_t first, const MassTable* table,
                              size_t limit) {
    TextEntry entry;
    std::vector<std::string_view> description;
    std::string_view organism;
    bool haveAccession = false, haveOrganism = false, haveId = false, inSequence = false;
    size_t i = first;
    for (; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (isEntryEnd(line)) {
            ++i;
            break;
        }
        if (inSequence) {
            appendResidues(entry, line, table, limit);
            continue;
        }
        const std::string_view text = line.size() > 5 ? line.substr(5) : std::string_view{};
        if (!haveId && line.starts_with("ID   ")) {
            haveId = true;
            entry.entryName = std::string(firstWord(text, " \t;"));
            const std::string_view rest = trimText(text);
            entry.nucleotide = rest.size() >= 3 && rest.substr(rest.size() - 3) == "BP.";
        } else if (!haveAccession && line.starts_with("AC   ")) {
            haveAccession = true;
            entry.accession = std::string(firstWord(text, " \t;,:"));
        } else if (line.starts_with("DE   ")) {
            // Today's entries spread one name over several DE lines; the old ones said it in the first.
            description.push_back(text);
        } else if (!haveOrganism && line.starts_with("OS   ")) {
            haveOrganism = true;
            organism = trimText(text);
        } else if (line.starts_with("SQ   ") && !trimText(text).empty()) {
            inSequence = true;
        }
    }
    entry.endLine = i;
    entry.name = joinName(ProteinNameFromDescription(description), organism);
    return entry;
}

TextEntry ParseGenBankLines(const std::vector<std::string_view>& lines, size_t first, const MassTable* table,
                            size_t limit) {
    TextEntry entry;
    std::string definition;
    std::string_view source;
    bool haveAccession = false, haveDefinition = false, haveSource = false, haveLocus = false;
    bool inSequence = false, inDefinition = false;
    size_t i = first;
    for (; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (isEntryEnd(line)) {
            ++i;
            break;
        }
        if (inSequence) {
            appendResidues(entry, line, table, limit);
            continue;
        }
        // A long definition goes on in lines indented to its text column.
        if (inDefinition && line.size() > 12 && trimText(line.substr(0, 12)).empty()) {
            definition += ' ';
            definition += trimText(line);
            continue;
        }
        inDefinition = false;
        const std::string_view tagged = trimText(line);
        if (!haveLocus && tagged.starts_with("LOCUS ")) {
            haveLocus = true;
            const std::string_view rest = trimText(tagged.substr(6));
            entry.entryName = std::string(firstWord(rest, " \t"));
            entry.nucleotide = rest.find(" bp ") != std::string_view::npos || rest.find(" bp\t") != std::string_view::npos;
        } else if (!haveAccession && tagged.starts_with("ACCESSION ")) {
            haveAccession = true;
            entry.accession = std::string(firstWord(tagged.substr(10), " \t;,:"));
        } else if (!haveDefinition && tagged.starts_with("DEFINITION ")) {
            haveDefinition = inDefinition = true;
            definition = std::string(trimText(tagged.substr(11)));
        } else if (!haveSource && tagged.starts_with("SOURCE ")) {
            haveSource = true;
            source = trimText(tagged.substr(7));
        } else if (tagged.starts_with("ORIGIN")) {
            inSequence = true;
        }
    }
    entry.endLine = i;
    // GenPept entries made from UniProt carry its "RecName: Full=...; AltName: ..." text as their definition.
    if (definition.starts_with("RecName:") || definition.starts_with("SubName:"))
        definition = ProteinNameFromDescription({std::string_view(definition)});
    entry.name = joinName(definition, source);
    return entry;
}

TextEntry ParseSwissProt(const tASCIIbuf& buffer, const MassTable& table) {
    return ParseSwissProtLines(buffer.lines(), 0, &table);
}

TextEntry ParseGenBank(const tASCIIbuf& buffer, const MassTable& table) {
    return ParseGenBankLines(buffer.lines(), 0, &table);
}

}  // namespace korva
