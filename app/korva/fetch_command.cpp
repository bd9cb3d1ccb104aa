// korva fetch: entries by accession from UniProtKB and NCBI, with what became of each.
#include <fstream>
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/web_access.h"
#include "core/mass_table.h"
#include "external/fetch_session.h"
#include "platform/file_util.h"
#include "platform/text_codec.h"
#include "platform/text_util.h"

namespace korva::cli {

namespace {

// Defaults to auto; the source names are compared exactly.
SourceChoice sourceOption(const Invocation& call) {
    const std::string source = call.option("--source").value_or("auto");
    if (source == "auto") return SourceChoice::Auto;
    if (source == "uniprot") return SourceChoice::UniProt;
    if (source == "ncbi") return SourceChoice::Ncbi;
    throw UsageError("--source takes auto, uniprot or ncbi, not \"" + cp1252ToUtf8(source) + "\"");
}

// Reads the --list file in binary mode, counting lines from 1. A line over 4096 bytes stops the
// whole run, and a blank line is skipped. A line in which AccessionOfListLine finds nothing is
// reported to stderr and skipped, so a list may give fewer accessions than it has lines.
std::vector<std::string> listAccessions(Invocation& call, const std::string& shown) {
    const std::string path = call.inputPath(shown);
    requireInputFile(path, shown);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputError(shown + ": cannot be read");
    std::vector<std::string> accessions;
    std::string line;
    uint64_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.size() > 4096) throw InputError(shown + ": line " + std::to_string(number) + " is no accession list line");
        if (trimBlanks(line).empty()) continue;
        if (const std::optional<std::string> accession = AccessionOfListLine(line)) accessions.push_back(*accession);
        else call.err() << "korva fetch: " << shown << " line " << number << ": no accession of 4 to 14 characters\n";
    }
    return accessions;
}

// The found entries appended to `path`; library records as the library file takes them (a name already there
// gets " ver.N").
void writeEntries(Invocation& call, const std::vector<FetchOutcome>& outcomes, const std::string& path,
                  const std::string& form, const MassTable& table) {
    // runFetch has already checked form, so anything other than native or fasta means library.
    const WebSaveFormat format = form == "native"  ? WebSaveFormat::Native
                                 : form == "fasta" ? WebSaveFormat::Fasta
                                                   : WebSaveFormat::LibraryWithAnnotation;
    // Only found entries are appended, one call per outcome, in outcome order. A failure reports
    // the --out text as typed, not the resolved path or AppendWebEntry's error.
    for (const FetchOutcome& outcome : outcomes) {
        std::string error;
        if (outcome.status == FetchStatus::Found && !AppendWebEntry(path, outcome, format, table, error))
            throw InputError("cannot write " + call.rawOption("--out").value_or(path));
    }
}

// Checks the options first, then gathers the accessions: the arguments, then the list file's in
// order. It hands them to RunFetch with a batch sender bound to this call's web settings, appends
// the found entries, and prints one row per outcome.
int runFetch(Invocation& call) {
    const SourceChoice choice = sourceOption(call);
    const std::string form = call.option("--to").value_or("library");
    if (form != "library" && form != "fasta" && form != "native")
        throw UsageError("--to takes library, fasta or native, not \"" + cp1252ToUtf8(form) + "\"");
    // --to without --out is an error even when it names the default, library.
    if (call.option("--to") && !call.option("--out")) throw UsageError("--to needs --out FILE");
    std::vector<std::string> accessions = call.arguments();
    if (const std::optional<std::string> list = call.rawOption("--list")) {
        const std::vector<std::string> listed = listAccessions(call, *list);
        accessions.insert(accessions.end(), listed.begin(), listed.end());
    }
    if (accessions.empty()) throw UsageError("give accession numbers or --list FILE");
    const std::optional<std::string> outPath = call.pathOption("--out");
    const WebServices services = LoadWebServices(call);
    const MassTable& table = globalMassTable();

    // RunFetch sends through this closure, so every request goes out with the same call and
    // services.
    const HttpBatch batch = [&](const std::vector<HttpRequest>& requests) { return SendBatch(call, services, requests); };
    const std::vector<FetchOutcome> outcomes = RunFetch(accessions, choice, services, batch, table);

    Table out({"accession", "source", "status", "name", "residues"});
    bool allFound = true;
    for (const FetchOutcome& outcome : outcomes) {
        out.addRow({outcome.accession, std::string(WebSourceName(outcome.source)),
                    std::string(FetchStatusName(outcome.status)), outcome.name, static_cast<long long>(outcome.residues)});
        // Every outcome gets a row. One that was not found also goes to stderr with its detail and
        // turns the exit code to kExitBadInput.
        if (outcome.status != FetchStatus::Found) {
            allFound = false;
            call.err() << "korva fetch: " << cp1252ToUtf8(outcome.accession) << ": " << FetchStatusName(outcome.status)
                       << " (" << outcome.detail << ")\n";
        }
    }
    // The file is appended before the table prints, so a write error ends the run with no table.
    if (outPath) writeEntries(call, outcomes, *outPath, form, table);
    call.print(out);
    return allFound ? kExitOk : kExitBadInput;
}

}  // namespace

CommandSpec fetchCommand() {
    return {
        .name = "fetch",
        .arguments = "ACCESSION...",
        .summary = "entries by accession number from UniProtKB or NCBI over HTTPS",
        .description =
            "UniProtKB accessions (P12345, A0A023GPI8) are asked of UniProt's REST service as flat-file text,\n"
            "every other accession of NCBI's efetch as GenPept text; IPI numbers are refused, that database is\n"
            "closed. Only letters, digits, \"_\", \".\" and \"-\" are sent. Each transfer gives up after 30 s and\n"
            "at 64 MB, at most 3 run at once per host and NCBI is asked at most 3 times a second (10 with an\n"
            "API key); section [WEB] of the settings file changes the addresses and limits (UNIPROT, EUTILS,\n"
            "TOOL, EMAIL, APIKEY, TIMEOUT, MAXMB, PERHOST). The proxy of section [PROXY] is used when enabled,\n"
            "its password taken from the variable KORVA_PROXY_PASSWORD. Exit code 1 when any accession was not\n"
            "found; the reason goes to stderr.",
        .minArguments = 0,
        .options =
            {
                {"--list", "FILE", "accessions one a line (a longer line counts with its first word)"},
                {"--source", "SOURCE", "auto (default), uniprot or ncbi"},
                {"--out", "FILE", "append the entries found to FILE"},
                {"--to", "FORM", "library (default), fasta, or native (the text as served)"},
            },
        .run = runFetch,
    };
}

}  // namespace korva::cli
