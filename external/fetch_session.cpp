/*
 * Turns accessions into requests to UniProt or NCBI, reads each answer into a FetchOutcome, and
 * appends found entries to a file. A plan comes first. A plan without a request goes to
 * UnsentFetch, and one with a request goes to InterpretFetch once its HttpResult is known.
 * RunFetch chains these steps for a whole batch, in input order. AppendWebEntry takes only Found
 * outcomes and writes their answer text as it came, as FastA, or as a library record.
 */
#include "external/fetch_session.h"

#include <fstream>

#include "platform/text_case.h"
#include "platform/text_util.h"
#include "seqio/fasta_writer.h"
#include "seqio/library_file.h"
#include "seqio/sequence_source.h"

namespace korva {

// Failed falls through to the return after the switch, so a value outside the enum also reads
// "failed".
std::string_view FetchStatusName(FetchStatus status) {
    switch (status) {
        case FetchStatus::Found: return "found";
        case FetchStatus::NotFound: return "not found";
        case FetchStatus::Invalid: return "invalid";
        case FetchStatus::Failed: break;
    }
    return "failed";
}

FetchPlan PlanFetch(std::string_view accession, SourceChoice choice, const WebServices& services) {
    FetchPlan plan;
    plan.accession = std::string(trimBlanks(accession));
    // The source is set before validation, so a rejected plan still reports which service it was
    // meant for.
    plan.source = ChooseWebSource(plan.accession, choice);
    if (!IsAccessionText(plan.accession)) {
        plan.problem = plan.accession.empty()
                           ? "empty accession"
                           : "not an accession (only letters, digits, \"_\", \".\" and \"-\", at most " +
                                 std::to_string(kMaxAccessionLength) + " characters)";
        return plan;
    }
    HttpRequest request;
    // Only UniProt and NCBI plans carry a request. The UniProt accession is upper-cased before it
    // is encoded into the path.
    switch (plan.source) {
        case WebSource::Ipi:
            plan.problem = std::string(kIpiGoneMessage);
            return plan;
        case WebSource::UniProt:
            request.url = services.uniprotBase + "/uniprotkb/" + PercentEncode(asciiUpperText(plan.accession)) + ".txt";
            break;
        case WebSource::Ncbi:
            request.url = services.eutilsBase + "/efetch.fcgi?db=protein&id=" + PercentEncode(plan.accession) +
                          "&rettype=gp&retmode=text" + services.ncbiCourtesy();
            request.perSecond = services.ncbiPerSecond();
            break;
    }
    plan.request = std::move(request);
    return plan;
}

FetchOutcome UnsentFetch(const FetchPlan& plan) {
    FetchOutcome outcome;
    outcome.accession = plan.accession;
    outcome.source = plan.source;
    outcome.status = FetchStatus::Invalid;
    outcome.detail = plan.problem;
    return outcome;
}

FetchOutcome InterpretFetch(const FetchPlan& plan, const HttpResult& result, const MassTable& table,
                            const HttpLimits& limits) {
    FetchOutcome outcome;
    outcome.accession = plan.accession;
    outcome.source = plan.source;
    // A transport failure keeps the default status, Failed.
    if (result.failure != HttpFailure::None) {
        outcome.detail = DescribeHttpFailure(result, limits);
        return outcome;
    }
    // The services say "no such entry" with 400 (NCBI, for an id it cannot read) or 404 (UniProt); every other
    // status than 200 is the server's trouble, not the entry's absence.
    if (result.status != 200) {
        // 410 counts as absent along with 400 and 404; any other status, for example 503, reads
        // Failed.
        outcome.status = result.status == 400 || result.status == 404 || result.status == 410 ? FetchStatus::NotFound
                                                                                                : FetchStatus::Failed;
        outcome.detail = DescribeHttpFailure(result, limits);
        return outcome;
    }
    // Even a 200 is checked for an entry before it is read.
    outcome.answer = ClassifyAnswer(result.body);
    if (!outcome.answer.found()) {
        outcome.status = FetchStatus::NotFound;
        outcome.detail = outcome.answer.problem;
        return outcome;
    }
    SequenceSource source;
    source.setMassTable(&table);
    SequenceEntry entry;
    // The entry must read and hold at least one residue. Otherwise the answer is cleared, so no
    // unreadable text is kept for saving.
    if (!source.openBuffer(outcome.answer.text, plan.accession) || !source.next(entry) || entry.length == 0) {
        outcome.status = FetchStatus::NotFound;
        outcome.detail = "entry without residues";
        outcome.answer = WebAnswer{};
        return outcome;
    }
    outcome.status = FetchStatus::Found;
    outcome.name = entry.name;
    outcome.residues = entry.length;
    return outcome;
}

std::vector<FetchOutcome> RunFetch(const std::vector<std::string>& accessions, SourceChoice choice,
                                   const WebServices& services, const HttpBatch& batch, const MassTable& table) {
    std::vector<FetchPlan> plans;
    std::vector<HttpRequest> requests;
    for (const std::string& accession : accessions) {
        plans.push_back(PlanFetch(accession, choice, services));
        // Only sendable plans add a request, so the results line up with those plans alone.
        if (plans.back().request) requests.push_back(*plans.back().request);
    }
    std::vector<HttpResult> results;
    // The batch is not called when nothing can be sent.
    if (!requests.empty()) results = batch(requests);
    std::vector<FetchOutcome> outcomes;
    size_t next = 0;
    for (const FetchPlan& plan : plans) {
        if (!plan.request) {
            outcomes.push_back(UnsentFetch(plan));
            continue;
        }
        // When the batch returns fewer results than requests, the remaining plans get a made-up
        // network failure, "no answer". Example: [P1, blank, P2] sends P1 and P2; results[0] goes
        // to P1, the blank one is unsent, and results[1] goes to P2.
        HttpResult missing;
        missing.failure = HttpFailure::Network;
        missing.reason = "no answer";
        outcomes.push_back(InterpretFetch(plan, next < results.size() ? results[next] : missing, table, services.limits));
        ++next;
    }
    return outcomes;
}

}  // namespace korva

namespace korva {

bool AppendWebEntry(const std::string& path, const FetchOutcome& outcome, WebSaveFormat format, const MassTable& table,
                    std::string& error) {
    // Only Found outcomes have text to write.
    if (outcome.status != FetchStatus::Found) {
        error = outcome.accession + ": nothing was found";
        return false;
    }
    std::string text;
    if (format == WebSaveFormat::Native) {
        // Native keeps the service's text unchanged.
        text = outcome.answer.text;
    } else {
        SequenceSource source;
        source.setMassTable(&table);
        SequenceEntry entry;
        if (!source.openBuffer(outcome.answer.text, outcome.accession) || !source.next(entry)) {
            error = outcome.accession + ": the entry cannot be read";
            return false;
        }
        if (format == WebSaveFormat::Fasta) {
            for (const std::string& line : FastaLines(*entry.record)) text += line + "\n";
        } else {
            const tAnnotList none;
            // The library formats write through AppendRecord and return here, skipping the stream
            // below. Annotations go along only for LibraryWithAnnotation.
            const tAnnotList& annotations = format == WebSaveFormat::LibraryWithAnnotation ? entry.annotations : none;
            if (!AppendRecord(path, *entry.record, annotations, table).ok) {
                error = "cannot write " + path;
                return false;
            }
            return true;
        }
    }
    // Binary append keeps the file's contents and the text's own line ends; a failed open also
    // shows up as a failed flush.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << text;
    if (!out.flush()) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace korva
