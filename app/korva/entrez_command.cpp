// korva entrez: an Entrez search of NCBI's protein or nucleotide database, listed as the search dialog lists it.
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/web_access.h"
#include "external/entrez.h"
#include "external/web_answer.h"
#include "platform/number_format.h"
#include "platform/text_case.h"
#include "platform/text_codec.h"
#include "platform/text_util.h"

namespace korva::cli {

namespace {

// "albumin[PROT]" -> {"albumin", "PROT"}; a term without "[FIELD]" searches all fields.
EntrezTerm termOf(const std::string& given) {
    // Only text ending in ']' is split, at its last '['. For "albumin[PROT]" (13 characters, '['
    // at 7) the field is substr(8, 4) = "PROT", upper-cased, and the text before '[' is trimmed
    // again.
    const std::string_view text = trimBlanks(given);
    EntrezTerm term;
    if (text.ends_with(']')) {
        const size_t open = text.rfind('[');
        if (open != std::string_view::npos) {
            term.text = std::string(trimBlanks(text.substr(0, open)));
            term.field = asciiUpperText(text.substr(open + 1, text.size() - open - 2));
            bool known = false;
            // A field passes when it equals a code exactly (after upper-casing) or matches a
            // caption without regard to case. The second pass swaps a caption for its code, so a
            // known term always leaves carrying the code.
            for (const EntrezField& field : EntrezFields())
                known |= field.code == term.field || equalsNoCase(field.caption, term.field);
            for (const EntrezField& field : EntrezFields())
                if (equalsNoCase(field.caption, term.field)) term.field = std::string(field.code);
            // An unknown field is a usage error that lists every code, comma-separated.
            if (!known) {
                std::string codes;
                for (const EntrezField& field : EntrezFields()) codes += (codes.empty() ? "" : ", ") + std::string(field.code);
                throw UsageError("unknown field [" + cp1252ToUtf8(term.field) + "]; the fields are " + codes);
            }
            return term;
        }
    }
    // Text with no closing ']', or with ']' but no '[', becomes the whole term, its field left as
    // EntrezTerm sets it.
    term.text = std::string(text);
    return term;
}

// Makes two round trips: an esearch for the ids, then one efetch of all of them. The fetched text
// is split into hits, and each hit is printed as one row.
int runEntrez(Invocation& call) {
    EntrezQuery query;
    const std::string db = call.option("--db").value_or("protein");
    if (db == "protein") query.database = EntrezDatabase::Protein;
    else if (db == "nucleotide") query.database = EntrezDatabase::Nucleotide;
    else throw UsageError("--db takes protein or nucleotide, not \"" + cp1252ToUtf8(db) + "\"");
    const std::string display = call.option("--display").value_or("fasta");
    if (display == "fasta") query.display = EntrezDisplay::Fasta;
    else if (display == "genpept") query.display = EntrezDisplay::GenPept;
    else throw UsageError("--display takes fasta or genpept, not \"" + cp1252ToUtf8(display) + "\"");
    // Without --max, query.max keeps EntrezQuery's own default.
    if (const std::optional<std::string> max = call.option("--max")) {
        const std::optional<long long> value = parseInteger(*max);
        if (!value || *value < 1 || *value > kEntrezMaxLimit)
            throw UsageError("--max takes a number from 1 to " + std::to_string(kEntrezMaxLimit));
        query.max = static_cast<int>(*value);
    }
    const std::vector<std::string> terms = call.optionValues("--term");
    if (terms.empty()) throw UsageError("give at least one --term 'TEXT[FIELD]'");
    if (terms.size() > static_cast<size_t>(kEntrezTerms))
        throw UsageError("at most " + std::to_string(kEntrezTerms) + " terms");
    for (const std::string& term : terms) query.terms.push_back(termOf(term));
    // Checked only after every term is parsed: if EntrezTermText of the whole query comes out
    // empty, that is a usage error reported against the first term.
    if (EntrezTermText(query).empty()) throw UsageError("the first term is empty");

    const WebServices services = LoadWebServices(call);
    // SendBatch gets a single request here, so front() is its only answer.
    const HttpResult searched = SendBatch(call, services, {EsearchRequest(query, services)}).front();
    // A transport or HTTP failure and an esearch error reported inside a good answer are separate
    // errors. Warnings in a good answer go to stderr and the run goes on.
    if (!searched.ok()) throw InputError("the search failed: " + DescribeHttpFailure(searched, services.limits));
    const EsearchResult search = ReadEsearch(searched.body);
    if (!search.ok) throw InputError("the search failed: " + search.error);
    for (const std::string& warning : search.warnings) call.err() << "korva entrez: " << warning << "\n";

    Table out({"hit", "line", "text"});
    // With no ids the run still prints the header-only table and exits OK, so the output keeps its
    // columns.
    if (search.ids.empty()) {
        call.err() << "korva entrez: no records found\n";
        call.print(out);
        return kExitOk;
    }
    // This is only a notice: more matches than --max allows do not stop the fetch.
    if (EntrezMaximumExceeded(search.count, query.max))
        call.err() << "korva entrez: " << search.count << " records match; only the first " << query.max
                   << " were fetched (--max)\n";
    const HttpResult fetched =
        SendBatch(call, services, {EfetchRequest(query.database, query.display, search.ids, services)}).front();
    if (!fetched.ok()) throw InputError("fetching the records failed: " + DescribeHttpFailure(fetched, services.limits));
    const std::vector<std::string> lines = SplitAnswerLines(fetched.body);
    // Hits are parsed according to the chosen display, FastA headers or GenPept definitions.
    const std::vector<EntrezHit> hits = BuildHitList(lines, query.display);
    // Both numbers are shown counting from 1: hit k is k + 1, and a hit whose 0-based start line
    // is n shows n + 1.
    for (size_t k = 0; k < hits.size(); ++k)
        out.addRow({static_cast<long long>(k + 1), static_cast<long long>(hits[k].line + 1), hits[k].text});
    call.print(out);
    return kExitOk;
}

}  // namespace

CommandSpec entrezCommand() {
    return {
        .name = "entrez",
        .arguments = "",
        .summary = "search NCBI Entrez and list the records found",
        .description =
            "Terms are joined by AND, each in its field: ALL (default), PROT, KYWD, ORGN, AUTH or ACCN (with\n"
            "ACCN first, only the first term counts). The records found (at most --max, default 50; stderr says\n"
            "when more match) are fetched in one request and listed one a line: hit number, the line where the\n"
            "record starts in the fetched text, and its FastA header or GenPept definition. Transfers follow the\n"
            "settings of `korva fetch --help`.",
        .minArguments = 0,
        .maxArguments = 0,
        .options =
            {
                {"--db", "DB", "protein (default) or nucleotide"},
                {"--term", "'TEXT[FIELD]'", "a search term; up to four"},
                {"--display", "FORMAT", "fasta (default) or genpept"},
                {"--max", "N", "records fetched at most (default 50)"},
            },
        .run = runEntrez,
    };
}

}  // namespace korva::cli
