#pragma once
// The Entrez search: up to four terms, each in a field, joined by AND and sent to esearch; the ids it finds are
// fetched in one efetch as FastA or GenPept text, and that text is cut into a hit list, one entry per record.
//
//   esearch.fcgi?db=protein&term=albumin[PROT] AND human[ORGN]&retmax=50   ->  <Count>, <IdList><Id>...
//   efetch.fcgi?db=protein&id=1,2,3&rettype=fasta&retmode=text             ->  the records, one after another
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "external/web_services.h"
#include "platform/http.h"

namespace korva {

enum class EntrezDatabase { Protein, Nucleotide };
enum class EntrezDisplay { Fasta, GenPept };

constexpr int kEntrezTerms = 4;
constexpr int kEntrezDefaultMax = 50;
// esearch hands out at most this many ids in one answer; the dialog offers up to 150.
constexpr int kEntrezMaxLimit = 10000;

struct EntrezField {
    std::string_view caption;
    std::string_view code;
};
// "All fields" ALL, "Protein name" PROT, "Keyword" KYWD, "Organism" ORGN, "Author name" AUTH, "Accession#" ACCN.
const std::vector<EntrezField>& EntrezFields();
// The maxima the dialog offers: 25, 50, ... 150.
const std::vector<int>& EntrezMaxChoices();

struct EntrezTerm {
    std::string text;
    std::string field = "ALL";   // a code of EntrezFields()
};

struct EntrezQuery {
    EntrezDatabase database = EntrezDatabase::Protein;
    std::vector<EntrezTerm> terms;   // the first must not be blank; blank ones are skipped
    EntrezDisplay display = EntrezDisplay::Fasta;
    int max = kEntrezDefaultMax;
};

std::string_view EntrezDatabaseName(EntrezDatabase database);   // "protein", "nucleotide"

// The search text: each non-blank term trimmed, with "[FIELD]" behind it, joined by " AND ". When the first
// field is the accession, only the first term counts. Empty when the first term is blank or a field is unknown.
std::string EntrezTermText(const EntrezQuery& query);
// The esearch request (the term percent-encoded; NCBI's pace and courtesy parameters).
HttpRequest EsearchRequest(const EntrezQuery& query, const WebServices& services);
// One efetch of `ids` as FastA or GenPept (GenBank for nucleotides) text.
HttpRequest EfetchRequest(EntrezDatabase database, EntrezDisplay display, const std::vector<std::string>& ids,
                          const WebServices& services);

struct EsearchResult {
    bool ok = false;
    long long count = 0;                // how many records match in all
    std::vector<std::string> ids;       // those handed out (at most retmax)
    std::string error;                  // "<ERROR>" of the answer, or why it could not be read
    std::vector<std::string> warnings;  // "<ErrorList>"/"<WarningList>" texts (phrases not found...)
};
// Reads an esearch XML answer. Ids are kept only when they are digits (they go into the next URL).
EsearchResult ReadEsearch(std::string_view xml);

// True when more records match than the maximum fetched (the search should be narrowed).
constexpr bool EntrezMaximumExceeded(long long count, int max) { return count > max; }

struct EntrezHit {
    size_t line = 0;      // 0-based line of the text where the hit's record starts
    std::string text;     // what the list shows after the line number
};
// FastA: each line beginning ">" (its text without ">"); GenPept: each "DEFINITION" line, its record starting at
// the "LOCUS" line before it (or the line before it when there is none), the text from column 13.
std::vector<EntrezHit> BuildHitList(const std::vector<std::string>& lines, EntrezDisplay display);
// "%4d text" as the list shows a hit, with the 1-based line number.
std::string HitListLabel(const EntrezHit& hit);

// The record of hit `index`: from its line up to the line before the next hit, stopping before a line
// beginning "//" or "BLink". Nothing when the hits do not fit the text ("Error in sequence list").
std::optional<std::vector<std::string>> HitRecord(const std::vector<std::string>& lines,
                                                  const std::vector<EntrezHit>& hits, size_t index);
// The hit's record as text a sequence reader takes: a flat-file record gets back its "//" line.
std::string HitRecordText(const std::vector<std::string>& record, EntrezDisplay display);

// The printed report's lines: the search parameters, then the hits (only `selected` ones when partial).
std::vector<std::string> EntrezReportLines(const EntrezQuery& query, const std::vector<EntrezHit>& hits,
                                           const std::vector<size_t>& selected, bool partial);

}  // namespace korva
