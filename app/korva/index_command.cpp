// korva index: builds the word, target, accession and information files of a FastA protein database.
#include <string>

#include "app/korva/cli.h"
#include "indexer/database_format.h"
#include "indexer/index_builder.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

// runIndex settles the header rule from --type or from the file itself. It then builds the index
// and prints a one-row summary of the run.
int runIndex(Invocation& call) {
    IndexOptions options;
    // The --type name is looked up by databaseTypeFromName. An unknown name is refused with the
    // list of valid names.
    if (const std::optional<std::string> type = call.option("--type")) {
        const std::optional<int> position = databaseTypeFromName(*type);
        if (!position) {
            std::string names;
            // The names are joined with "|". For example, names a and b give "a|b".
            for (std::string_view name : kDatabaseTypeNames) names += (names.empty() ? "" : "|") + std::string(name);
            throw UsageError("--type takes " + names + ", not \"" + cp1252ToUtf8(*type) + "\"");
        }
        options.databaseType = *position;
    } else {
        // Without --type the proposal the window makes on loading holds, so downloaded Swiss-Prot and IPI files
        // get their accessions.
        const std::string path = call.inputPath(call.rawArguments().front());
        // With no --type, the type is proposed from the file's detected text format and contents.
        options.databaseType = proposedDatabaseTypeOfFile(path, databaseTextFormatOfFile(path));
    }
    const std::string path = call.inputPath(call.rawArguments().front());
    requireInputFile(path, call.rawArguments().front());
    const IndexResult result = buildWordIndex(path, options);
    // Any status other than Done is reported as an input error carrying the builder's message.
    if (result.status != IndexStatus::Done) throw InputError(result.error);
    const IndexSummary& s = result.summary;
    // A single summary row is printed. Its database column holds the argument as typed.
    Table table({"database", "records", "residues", "words", "target_entries", "largest_record", "layout"});
    table.addRow({call.rawArguments().front(), static_cast<long long>(s.records), static_cast<long long>(s.residues),
                  static_cast<long long>(s.wordsWritten), static_cast<long long>(s.targetEntries),
                  static_cast<long long>(s.largestRecord),
                  std::string(s.layout == IndexLayout::Classic ? "classic" : "wide")});
    call.print(table);
    return kExitOk;
}

}  // namespace

// Exactly one argument is accepted: the FastA database path.
CommandSpec indexCommand() {
    return {
        .name = "index",
        .arguments = "FASTA",
        .summary = "the word, target, accession and information index files of a FastA protein database",
        .description =
            "Writes NAME.NDX, NAME.TRG, NAME.ACC and NAME.FAC next to the database (NAME is its path without\n"
            "extension); a database past 2 GiB gets the wide layout (NAME.NDX64, NAME.TRG64, NAME.ACC64). The\n"
            "files replace an older index only when the whole run succeeded. Without --type, Swiss-Prot and IPI\n"
            "headers are recognised from the first entry. Compressed and flat files are refused: unpack them, or\n"
            "make FastA of them with \"korva convert --to fasta\".",
        .minArguments = 1,
        .maxArguments = 1,
        .options =
            {
                {"--type", "TYPE",
                 "undetermined, pir, owl, genpep, embl-nr, ncbi-nr, swissprot or ipi: the header rule"},
            },
        .run = runIndex,
    };
}

}  // namespace korva::cli
