#pragma once
// Retrieval of entries by accession: the request each accession needs, and what its answer means. The window
// sends the requests through its client and reads each answer as it arrives; the command line hands a whole
// batch to RunFetch.
#include <optional>
#include <string>
#include <vector>

#include "core/mass_table.h"
#include "external/web_accession.h"
#include "external/web_answer.h"
#include "external/web_services.h"
#include "platform/http.h"

namespace korva {

enum class FetchStatus {
    Found,
    NotFound,  // the service answered, but with no entry (404, an error page, a search without hits)
    Invalid,   // never sent: not an accession, or a service that no longer exists
    Failed,    // no usable answer: network, time, size, certificate, server error
};
// "found", "not found", "invalid", "failed".
std::string_view FetchStatusName(FetchStatus status);

// IPI closed years ago; its entries live on in UniProtKB under other accessions.
constexpr std::string_view kIpiGoneMessage =
    "the IPI database no longer exists; look the protein up by its UniProtKB accession";

struct FetchPlan {
    std::string accession;          // trimmed
    WebSource source = WebSource::Ncbi;
    std::optional<HttpRequest> request;  // none when the accession is not sent
    std::string problem;            // why not
};

// The request for one accession (trimmed first): UniProt "/uniprotkb/ACC.txt", NCBI
// "efetch.fcgi?db=protein&id=ACC&rettype=gp&retmode=text" with the courtesy parameters and NCBI's pace.
FetchPlan PlanFetch(std::string_view accession, SourceChoice choice, const WebServices& services);

struct FetchOutcome {
    std::string accession;
    WebSource source = WebSource::Ncbi;
    FetchStatus status = FetchStatus::Failed;
    std::string detail;        // what failed or why nothing was found; empty when found
    WebAnswer answer;          // the entry's text when found
    std::string name;          // the entry's name (ID/LOCUS name or FastA word) and its residue count
    uint64_t residues = 0;
};

// The outcome of one planned accession once its answer (or failure) is known; `table` reads the entry.
FetchOutcome InterpretFetch(const FetchPlan& plan, const HttpResult& result, const MassTable& table,
                            const HttpLimits& limits = {});
// The outcome of an accession that was never sent.
FetchOutcome UnsentFetch(const FetchPlan& plan);

// Plans every accession, sends the sendable ones as one batch, and interprets the answers, in input order.
std::vector<FetchOutcome> RunFetch(const std::vector<std::string>& accessions, SourceChoice choice,
                                   const WebServices& services, const HttpBatch& batch, const MassTable& table);

}  // namespace korva

namespace korva {

// How a found entry is kept in a file: as a library record (with or without its text as annotation), as
// FastA, or as the service's own text.
enum class WebSaveFormat { LibrarySequenceOnly, LibraryWithAnnotation, Fasta, Native };

// Appends the found entry to `path` (created when missing). False with `error` set when it cannot be read
// or written.
bool AppendWebEntry(const std::string& path, const FetchOutcome& outcome, WebSaveFormat format, const MassTable& table,
                    std::string& error);

}  // namespace korva
