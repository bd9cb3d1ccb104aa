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

// Each carriage return becomes a space, so a message holding "\r" breaks prints as one stderr line
// ("a\rb" gives "a b"); '\n' characters are kept as they are.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\r') c = ' ';
    return text;
}

// The columns of `korva pmf` and what the result window adds.
Table resultTable(const DigestResultModel& model) {
    // A protein's dataFile is 1-based into this list; a number outside 1..size gives an empty
    // data_file cell instead of an out-of-range read.
    const std::vector<std::string>& files = model.result().database.dataFiles;
    Table out({"rank", "protein", "accession", "description", "score", "matches", "kda", "mean_ppm", "data_file",
               "offset", "opt_score", "fit_matches", "coverage", "pi", "mean_diff_mda"});
    // The rank cell is slotOf(row) + 1, the protein's slot in the result, not row + 1, so ranks
    // match what --report RANK looks up.
    for (int row = 0; row < model.rowCount(); ++row) {
        const ProteinScore& p = model.protein(row);
        // The mass is widened to 64 bits before half a million is added, so the kda cell rounds to
        // nearest: 52499999 gives 52 and 52500000 gives 53.
        out.addRow({static_cast<long long>(model.slotOf(row) + 1), static_cast<long long>(p.proteinNumber), p.accession,
                    p.description, static_cast<long long>(p.score), static_cast<long long>(p.matchCount),
                    static_cast<long long>((int64_t{p.proteinMass} + 500000) / 1000000),
                    static_cast<long long>(p.meanPpm),
                    p.dataFile >= 1 && p.dataFile <= files.size() ? files[p.dataFile - 1] : std::string(),
                    static_cast<long long>(p.entryOffset), static_cast<long long>(p.optimizedScore),
                    static_cast<long long>(p.fitCount), static_cast<long long>(p.coverage), Fixed{p.pI, 2},
                    static_cast<long long>(p.meanFitDifference)});
    }
    return out;
}

}  // namespace

// Shared with `korva pmf --report`: the report lines of RANK ("all" for every row) on `out`.
void PrintDigestReports(Invocation& call, DigestResultModel& model, const std::string& which) {
    // Model row indices to report, in table order for "all".
    std::vector<int> rows;
    if (which == "all") {
        for (int row = 0; row < model.rowCount(); ++row) rows.push_back(row);
    } else {
        // A text that is no integer is a usage error; an integer that matches no row is an input
        // error that names the row count.
        const std::optional<long long> rank = parseInteger(which);
        if (!rank) throw UsageError("--report takes a rank or \"all\", not \"" + cp1252ToUtf8(which) + "\"");
        int found = -1;
        // Every row is checked and found is overwritten on each match, so if two rows shared a
        // slot the later one would be reported; "--report 3" picks the row with slotOf 2.
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.slotOf(row) + 1 == *rank) found = row;
        if (found < 0) throw InputError("no result of rank " + which + " (the table has " +
                                        std::to_string(model.rowCount()) + " rows)");
        rows.push_back(found);
    }
    // With --json the lines of each report are rows of a table, so a program reads them without cutting text.
    if (call.json()) {
        Table table({"rank", "line", "text"});
        for (const int row : rows) {
            // Line numbers start at 1 for each rank's report and restart for the next.
            long long number = 0;
            for (const std::string& line : model.report(row, true))
                table.addRow({static_cast<long long>(model.slotOf(row) + 1), ++number, line});
        }
        call.print(table);
        return;
    }
    for (size_t k = 0; k < rows.size(); ++k) {
        // A blank line separates reports, never one before the first; each line is converted from
        // CP1252 to UTF-8 as it is written.
        if (k > 0) call.out() << "\n";
        for (const std::string& line : model.report(rows[k], true)) call.out() << cp1252ToUtf8(line) << "\n";
    }
}

// `korva pmf --optimize/--out/--report`: the search's result as the result window opens it. False when none of
// those options was given (the search's own table is printed then).
bool FinishDigestSearch(Invocation& call, const DigestSearchResult& result) {
    const bool optimize = call.flag("--optimize");
    const std::optional<std::string> out = call.option("--out");
    const std::optional<std::string> report = call.option("--report");
    // Without any of the three options nothing is built and the caller prints its own table.
    if (!optimize && !out && !report) return false;
    SavedDigestResult saved = SavedResultOf(result, globalSettings().folders.digestFolder);
    // The command line always has time for the pI.
    DigestResultSettings settings = DigestResultSettingsFrom(globalSettings());
    settings.mode |= kSearchModeShowPi;
    // The saved result is moved into the model; saved is not used after this line.
    DigestResultModel model(std::move(saved), settings, globalMassTable());
    if (optimize) {
        std::vector<std::string> messages;
        model.open(messages);
        // optimizeNext is called until it returns false; the messages that open collected are
        // printed only after the whole loop has run.
        while (model.optimizeNext()) {
        }
        for (const std::string& message : messages) call.err() << "korva pmf: " << oneLine(message) << "\n";
    } else {
        // The report of the result as saved and opened again, not of a table that has not looked for its entries.
        model.locateDatabase();
    }
    if (out) {
        std::string error;
        // The save comes before any printing, so a failed save throws and leaves standard output
        // empty.
        if (!model.save(call.inputPath(*out), error)) throw InputError(oneLine(error));
    }
    // Either the report or the table is printed, never both.
    if (report) PrintDigestReports(call, model, *report);
    else call.print(resultTable(model));
    return true;
}

namespace {

int runPms(Invocation& call) {
    // The engine is loaded before any argument is resolved or checked.
    call.loadEngine();
    if (call.flag("--combine")) {
        std::vector<std::string> paths;
        // Every argument is resolved and passed to requireInputFile before CombineFiles sees any
        // of them.
        for (const std::string& name : call.rawArguments()) {
            paths.push_back(call.inputPath(name));
            requireInputFile(paths.back(), name);
        }
        const CombineOutcome combined = CombineFiles(paths);
        // Combine messages go to stderr whether or not the combine succeeded; when it did not, the
        // exit code is bad input and no table is printed.
        for (const Message& message : combined.messages) call.err() << "korva pms: " << oneLine(message.text) << "\n";
        if (!combined.done) return kExitBadInput;
        Table out({"rank", "score", "mass_da", "accession", "name"});
        for (size_t k = 0; k < combined.proteins.size(); ++k) {
            const CombinedProtein& p = combined.proteins[k];
            // Ranks are positions in the combined list; the mass is divided by 1000 and shown with
            // two decimals, 52345678 printing as 52345.68.
            out.addRow({static_cast<long long>(k + 1), static_cast<long long>(p.score), Fixed{p.proteinMass / 1000.0, 2},
                        p.accession, p.description});
        }
        call.print(out);
        return kExitOk;
    }
    // Without --combine exactly one file is taken.
    if (call.rawArguments().size() != 1) throw UsageError("give one result file (or --combine with several)");
    const std::string path = call.inputPath(call.rawArguments().front());
    // A folder or a missing file is said as what it is, not as a result file of another version.
    requireInputFile(path, call.rawArguments().front());
    DigestResultSettings settings = DigestResultSettingsFrom(globalSettings());
    settings.mode |= kSearchModeShowPi;
    // The model starts from an empty result, which load then replaces.
    DigestResultModel model(SavedDigestResult{}, settings, globalMassTable());
    std::string message;
    if (!model.load(path, message)) {
        // On a failed load the file is parsed again only to add LoadPms's detail in parentheses
        // after the load's message.
        const PmsParse parse = LoadPms(path);
        throw InputError(oneLine(message) + (parse.detail.empty() ? "" : " (" + parse.detail + ")"));
    }
    // A message from a successful load is passed on as a notice, not an error.
    if (!message.empty()) call.err() << "korva pms: " << oneLine(message) << "\n";
    if (model.result().cancelled) call.err() << "korva pms: the search was cancelled; the table is partial\n";
    if (call.flag("--optimize")) {
        std::vector<std::string> messages;
        model.open(messages);
        while (model.optimizeNext()) {
        }
        for (const std::string& text : messages) call.err() << "korva pms: " << oneLine(text) << "\n";
    }
    // --report replaces the table and returns before it is printed.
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
            "Prints the proteins of a result file as the search left them (rank, score, matches...) with\n"
            "the result window's columns: optimised score, matches after the linear fit, coverage, pI and the\n"
            "mean difference after the fit. --optimize computes them again with the settings' OPTIMIZE bits\n"
            "and the pI, as the result window does when it opens a result. --report prints the detailed report\n"
            "of one rank or of all, reading the entries from the database's FastA files when they are there;\n"
            "with --json its lines are rows (rank, line, text).\n"
            "--combine adds up the scores of the same accession over up to ten result files and lists the best\n"
            "400. A damaged file is refused.",
        .minArguments = 1,
        .maxArguments = -1,
        .options =
            {
                {"--report", "RANK|all", "the detailed report instead of the table"},
                {"--combine", "", "combine the result files"},
                {"--optimize", "", "open the result as the result window does: every protein re-scored, with pI"},
            },
        .run = runPms,
    };
}

}  // namespace korva::cli
