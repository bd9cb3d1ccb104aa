/*
 * Builds the esearch and efetch requests for an Entrez query, reads the esearch XML answer with
 * pugixml, and cuts the fetched flat text into hits and records. EntrezTermText feeds
 * EsearchRequest. ReadEsearch keeps only digit ids, which EfetchRequest joins into one comma list.
 * BuildHitList then marks the line where each record starts, and HitRecord takes the lines between
 * one hit and the next. EntrezFields and EntrezMaxChoices are function-local statics, built once
 * and handed out by reference.
 */
#include "external/entrez.h"

#include <cstdio>

#include <pugixml.hpp>

#include "platform/text_util.h"

namespace korva {

namespace {

// Empty text is not a number here, so an empty Count or id is rejected; only ASCII 0 to 9 pass,
// with no sign or blank.
bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// An unknown code falls back to the code itself, so the report still names the field.
std::string_view fieldCaption(std::string_view code) {
    for (const EntrezField& field : EntrezFields())
        if (field.code == code) return field.caption;
    return code;
}

}  // namespace

const std::vector<EntrezField>& EntrezFields() {
    // Built once, on the first call. Its order is the order of the dialog's field combo boxes,
    // which index into it directly.
    static const std::vector<EntrezField> fields = {
        {"All fields", "ALL"}, {"Protein name", "PROT"}, {"Keyword", "KYWD"},
        {"Organism", "ORGN"},  {"Author name", "AUTH"},  {"Accession#", "ACCN"},
    };
    return fields;
}

const std::vector<int>& EntrezMaxChoices() {
    static const std::vector<int> choices = {25, 50, 75, 100, 125, 150};
    return choices;
}

std::string_view EntrezDatabaseName(EntrezDatabase database) {
    return database == EntrezDatabase::Nucleotide ? "nucleotide" : "protein";
}

std::string EntrezTermText(const EntrezQuery& query) {
    // Only a blank first term can make the whole search empty; later blank terms are just skipped.
    if (query.terms.empty() || trimBlanks(query.terms.front().text).empty()) return {};
    std::string text;
    const bool accessionOnly = query.terms.front().field == "ACCN";
    // Terms past kEntrezTerms are ignored. Example: {albumin, PROT}, {blank, ORGN}, {human, ORGN}
    // gives "albumin[PROT] AND human[ORGN]".
    for (size_t k = 0; k < query.terms.size() && k < kEntrezTerms; ++k) {
        const EntrezTerm& term = query.terms[k];
        const std::string_view words = trimBlanks(term.text);
        if (words.empty()) continue;
        bool known = false;
        for (const EntrezField& field : EntrezFields()) known |= field.code == term.field;
        // One unknown field code among the non-blank terms empties the whole text, so no search is
        // sent.
        if (!known) return {};
        if (!text.empty()) text += " AND ";
        text += words;
        text += "[" + term.field + "]";
        // With an accession first, the loop stops after that first term, which is never blank at
        // this point.
        if (accessionOnly) break;
    }
    return text;
}

HttpRequest EsearchRequest(const EntrezQuery& query, const WebServices& services) {
    HttpRequest request;
    // Clamped into 1..kEntrezMaxLimit: 0 or a negative value gives 1, and 20000 gives 10000.
    const int max = query.max < 1 ? 1 : query.max > kEntrezMaxLimit ? kEntrezMaxLimit : query.max;
    request.url = services.eutilsBase + "/esearch.fcgi?db=" + std::string(EntrezDatabaseName(query.database)) +
                  "&term=" + PercentEncode(EntrezTermText(query)) + "&retmax=" + std::to_string(max) +
                  services.ncbiCourtesy();
    request.perSecond = services.ncbiPerSecond();
    return request;
}

HttpRequest EfetchRequest(EntrezDatabase database, EntrezDisplay display, const std::vector<std::string>& ids,
                          const WebServices& services) {
    std::string idList;
    for (const std::string& id : ids) {
        // Ids that are not all digits are dropped, so only digits and commas enter the URL
        // unencoded; ["12", "x", "34"] gives "12,34".
        if (!allDigits(id)) continue;
        if (!idList.empty()) idList += ',';
        idList += id;
    }
    const char* type = display == EntrezDisplay::Fasta ? "fasta" : database == EntrezDatabase::Nucleotide ? "gb" : "gp";
    HttpRequest request;
    request.url = services.eutilsBase + "/efetch.fcgi?db=" + std::string(EntrezDatabaseName(database)) + "&id=" +
                  idList + "&rettype=" + type + "&retmode=text" + services.ncbiCourtesy();
    request.perSecond = services.ncbiPerSecond();
    return request;
}

EsearchResult ReadEsearch(std::string_view xml) {
    EsearchResult result;
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size(), pugi::parse_default);
    // Each early return leaves ok false with error set. The checks run in this order: parse, root
    // element, the service's ERROR element, then Count.
    if (!parsed) {
        result.error = std::string("the answer is not XML (") + parsed.description() + ")";
        return result;
    }
    const pugi::xml_node root = document.child("eSearchResult");
    if (!root) {
        result.error = "the answer is no esearch result";
        return result;
    }
    if (const pugi::xml_node error = root.child("ERROR")) {
        result.error = error.text().as_string();
        if (result.error.empty()) result.error = "the search failed";
        return result;
    }
    const std::string_view countText = trimBlanks(root.child("Count").text().as_string());
    // Count may have at most 15 digits, so std::stoll below cannot overflow a long long.
    if (!allDigits(countText) || countText.size() > 15) {
        result.error = "the answer has no count";
        return result;
    }
    result.count = std::stoll(std::string(countText));
    for (const pugi::xml_node id : root.child("IdList").children("Id")) {
        const std::string_view text = trimBlanks(id.text().as_string());
        if (allDigits(text) && text.size() <= 20) result.ids.emplace_back(text);
    }
    for (const char* list : {"ErrorList", "WarningList"})
        for (const pugi::xml_node item : root.child(list).children()) {
            const std::string text = std::string(item.name()) + ": " + item.text().as_string();
            result.warnings.push_back(text);
        }
    result.ok = true;
    return result;
}

std::vector<EntrezHit> BuildHitList(const std::vector<std::string>& lines, EntrezDisplay display) {
    std::vector<EntrezHit> hits;
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        if (display == EntrezDisplay::Fasta) {
            if (line.starts_with('>')) hits.push_back({k, line.substr(1)});
            continue;
        }
        if (!line.starts_with("DEFINITION")) continue;
        size_t start = k == 0 ? 0 : k - 1;
        // The backward search never reaches the previous hit's line, so it cannot pick up the
        // LOCUS of the record before. Example: previous hit at 0, LOCUS at 10, DEFINITION at 11:
        // back starts at 11, lines[10] is LOCUS, and start becomes 10.
        for (size_t back = k; back > 0 && (hits.empty() || back - 1 > hits.back().line); --back)
            if (lines[back - 1].starts_with("LOCUS")) {
                start = back - 1;
                break;
            }
        // Keeps hit lines strictly rising, which HitRecord needs. Two DEFINITION lines in a row
        // would otherwise share a start, so the later one starts at itself.
        if (!hits.empty() && start <= hits.back().line) start = k;
        // The text is taken from column 13 on and trimmed; a line of 12 characters or fewer gives
        // an empty text.
        hits.push_back({start, line.size() > 12 ? std::string(trimBlanks(std::string_view(line).substr(12))) : ""});
    }
    return hits;
}

std::string HitListLabel(const EntrezHit& hit) {
    char number[32];
    std::snprintf(number, sizeof number, "%4zu ", hit.line + 1);
    return number + hit.text;
}

std::optional<std::vector<std::string>> HitRecord(const std::vector<std::string>& lines,
                                                  const std::vector<EntrezHit>& hits, size_t index) {
    if (index >= hits.size()) return std::nullopt;
    const size_t first = hits[index].line;
    const size_t end = index + 1 < hits.size() ? hits[index + 1].line : lines.size();
    // Returns nothing when the index is past the list or the hit lines do not rise within the
    // text.
    if (first >= lines.size() || end > lines.size() || end <= first) return std::nullopt;
    std::vector<std::string> record;
    for (size_t k = first; k < end; ++k) {
        // The record ends before its "//" terminator or a "BLink" line, so neither is shown or
        // saved.
        if (lines[k].starts_with("//") || lines[k].starts_with("BLink")) break;
        record.push_back(lines[k]);
    }
    return record;
}

std::string HitRecordText(const std::vector<std::string>& record, EntrezDisplay display) {
    std::string text;
    for (const std::string& line : record) text += line + "\n";
    // HitRecord cut off the "//" line, so the flat-file record gets it back for the sequence
    // reader.
    if (display == EntrezDisplay::GenPept) text += "//\n";
    return text;
}

std::vector<std::string> EntrezReportLines(const EntrezQuery& query, const std::vector<EntrezHit>& hits,
                                           const std::vector<size_t>& selected, bool partial) {
    std::vector<std::string> lines = {"Entrez search parameters:"};
    // Unlike EntrezTermText, this lists every term, not just the first four, and does not stop
    // after an accession.
    for (size_t k = 0; k < query.terms.size(); ++k) {
        const EntrezTerm& term = query.terms[k];
        if (trimBlanks(term.text).empty()) continue;
        // Numbers follow each term's position, so blank terms leave gaps (Term 1, Term 3); only
        // the first line is unindented.
        lines.push_back(std::string(k == 0 ? "" : "  ") + "Term " + std::to_string(k + 1) + ": " +
                        std::string(trimBlanks(term.text)) + " [" + std::string(fieldCaption(term.field)) + "]");
    }
    lines.push_back(std::string("  Database: ") + (query.database == EntrezDatabase::Protein ? "Protein" : "Nucleotide"));
    lines.push_back(std::string("  Display format: ") + (query.display == EntrezDisplay::Fasta ? "FastA" : "GenPept"));
    if (partial) lines.push_back("  (partial selected output)");
    lines.push_back("");
    if (partial) {
        for (const size_t index : selected)
            if (index < hits.size()) lines.push_back(HitListLabel(hits[index]));
    } else {
        for (const EntrezHit& hit : hits) lines.push_back(HitListLabel(hit));
    }
    return lines;
}

}  // namespace korva
