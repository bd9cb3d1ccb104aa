// korva pms: a saved digest search result (".pms") printed as a table, its detailed reports, or several results
// combined.
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "core/mass_table.h"
#include "core/settings.h"
#include "dbsearch/digest_result.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\r') c = ' ';
    return text;
}

// The columns of `korva pmf` and what the result window adds.
Table resultTable(const DigestResultModel& model) {
    Table out({"rank", "protein", "accession", "description", "score", "matches", "kda", "mean_ppm", "data_file",
               "offset", "opt_score", "fit_matches", "coverage", "pi", "mean_diff_mda"});
    for (int row = 0; row < model.rowCount(); ++row) {
        const ProteinScore& p = model.protein(row);
        out.addRow({static_cast<long long>(model.slotOf(row) + 1), static_cast<long long>(p.proteinNumber), p.accession,
                    p.description, static_cast<long long>(p.score), static_cast<long long>(p.matchCount),
                    static_cast<long long>((int64_t{p.proteinMass} + 500000) / 1000000),
                    static_cast<long long>(p.meanPpm), static_cast<long long>(p.dataFile),
                    static_cast<long long>(p.entryOffset), static_cast<long long>(p.optimizedScore),
                    static_cast<long long>(p.fitCount), static_cast<long long>(p.coverage), Fixed{p.pI, 2},
                    static_cast<long long>(p.meanFitDifference)});
    }
    return out;
}

}  // namespace

// Shared with `korva pmf --report`: the report lines of RANK ("all" for every row) on `out`.
void PrintDigestReports(Invocation& call, DigestResultModel& model, const std::string& which) {
    std::vector<int> rows;
    if (which == "all") {
        for (int row = 0; row < model.rowCount(); ++row) rows.push_back(row);
    } else {
        const std::optional<long long> rank = parseInteger(which);
        if (!rank) throw UsageError("--report takes a rank or \"all\", not \"" + cp1252ToUtf8(which) + "\"");
        int found = -1;
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.slotOf(row) + 1 == *rank) found = row;
        if (found < 0) throw InputError("no result of rank " + which + " (the table has " +
                                        std::to_string(model.rowCount()) + " rows)");
        rows.push_back(found);
    }
    for (size_t k = 0; k < rows.size(); ++k) {
        if (k > 0) call.out() << "\n";
        for (const std::string& line : model.report(rows[k], true)) call.out() << cp1252ToUtf8(line) << "\n";
    }
}

namespace {

int runPms(Invocation& call) {
    call.loadEngine();
    if (call.flag("--combine")) {
        std::vector<std::string> paths;
        for (const std::string& name : call.rawArguments()) paths.push_back(call.inputPath(name));
        const CombineOutcome combined = CombineFiles(paths);
        for (const std::string& message : combined.messages) call.err() << "korva pms: " << oneLine(message) << "\n";
        if (!combined.done) return kExitBadInput;
        Table out({"rank", "score", "mass_da", "accession", "name"});
        for (size_t k = 0; k < combined.proteins.size(); ++k) {
            const CombinedProtein& p = combined.proteins[k];
            out.addRow({static_cast<long long>(k + 1), static_cast<long long>(p.score), Fixed{p.proteinMass / 1000.0, 2},
                        p.accession, p.description});
        }
        call.print(out);
        return kExitOk;
    }
    if (call.rawArguments().size() != 1) throw UsageError("give one result file (or --combine with several)");
    const std::string path = call.inputPath(call.rawArguments().front());
    DigestResultModel model(SavedDigestResult{}, DigestResultSettingsFrom(globalSettings()), globalMassTable());
    std::string message;
    if (!model.load(path, message)) {
        const PmsParse parse = LoadPms(path);
        throw InputError(oneLine(message) + (parse.detail.empty() ? "" : " (" + parse.detail + ")"));
    }
    if (!message.empty()) call.err() << "korva pms: " << oneLine(message) << "\n";
    if (model.result().cancelled) call.err() << "korva pms: the search was cancelled; the table is partial\n";
    if (const auto report = call.option("--report")) {
        PrintDigestReports(call, model, *report);
        return kExitOk;
    }
    call.print(resultTable(model));
    return kExitOk;
}

}  // namespace

CommandSpec pmsCommand() {
    return {
        .name = "pms",
        .arguments = "FILE.pms...",
        .summary = "a saved digest mass search result: its table, reports, or several results combined",
        .description =
            "Prints the proteins of a result file as the search left them (rank, score, matches...) with the\n"
            "result window's columns: optimised score, matches after the linear fit, coverage, pI and the mean\n"
            "difference after the fit. --report prints the detailed report of one rank or of all, reading the\n"
            "entries from the database's FastA files when they are there. --combine adds up the scores of the\n"
            "same accession over up to ten result files and lists the best 400. A damaged file is refused.",
        .minArguments = 1,
        .maxArguments = -1,
        .options =
            {
                {"--report", "RANK|all", "the detailed report instead of the table"},
                {"--combine", "", "combine the result files"},
            },
        .run = runPms,
    };
}

}  // namespace korva::cli
