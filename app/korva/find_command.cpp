// korva find: looks up header words and accessions in an indexed FastA database, as the search window does.
#include <string>

#include "app/korva/cli.h"
#include "app/korva/table_writer.h"
#include "dbsearch/fasta_database.h"
#include "indexer/index_files.h"
#include "platform/text_util.h"

namespace korva::cli {

namespace {

// Every find mode opens the database named by --db first. A database that did not open is an error
// only when neither --status nor --info was asked for, because those two modes report on the
// database instead of searching it.
FastaDatabase openForSearch(Invocation& call) {
    const std::optional<std::string> path = call.pathOption("--db");
    if (!path) throw UsageError("--db DATABASE is required");
    std::vector<std::string> lines;
    // The lines OpenDatabase fills in are used only to build the error message below.
    FastaDatabase db = OpenDatabase(DatabaseBaseOf(*path), {}, lines);
    if (!db.opened && !call.flag("--status") && !call.flag("--info")) {
        std::string report;
        // One line, as every error is: the status lines become its clauses.
        for (const std::string& line : lines)
            if (const std::string_view text = trimBlanks(line); !text.empty()) report += "; " + std::string(text);
        throw InputError("not an indexed FastA database (run \"korva index\" first): " + *path + report);
    }
    // A stale index is only a warning: the search still runs on it.
    if (db.indexOutOfDate) call.err() << "korva find: warning: the index of " << *path << " is older than the database\n";
    return db;
}

int runFind(Invocation& call) {
    FastaDatabase db = openForSearch(call);
    // An empty sequence path falls back to the --db path as given. Dereferencing the option is
    // sound here because openForSearch has already thrown when --db was missing.
    if (call.flag("--status")) {
        for (const std::string& line : DatabaseStatusReport(db.sequencePath.empty() ? *call.pathOption("--db")
                                                                                   : db.sequencePath))
            call.out() << line << '\n';
        return kExitOk;
    }
    if (call.flag("--info")) {
        for (const std::string& line : ShowDatabaseInformation(db)) call.out() << line << '\n';
        return kExitOk;
    }

    DatabaseSearch search;
    // Both lists are read before the branch so that --acc can reject any words given with it.
    const std::vector<std::string> andWords = call.optionValues("--and"), orWords = call.optionValues("--or");
    if (const std::optional<std::string> accession = call.option("--acc")) {
        if (!call.arguments().empty() || !andWords.empty() || !orWords.empty())
            throw UsageError("--acc searches the accession alone: give no words with it");
        if (accession->size() < 3) throw UsageError("an accession has three characters or more");
        search.accession = *accession;
    } else {
        if (call.arguments().size() != 1) throw UsageError("give one WORD, and further words with --and or --or");
        // The first WORD plus at most two more fill the three slots of search.words. For example,
        // A --and B --or C gives words A, B, C with combinations[0] And and combinations[1] Or.
        if (andWords.size() + orWords.size() > 2) throw UsageError("at most three words");
        search.words[0] = call.arguments().front();
        // The "and" words combine first: (A and B) or C.
        size_t slot = 1;
        // The word in slot s is joined to what comes before it by combinations[s-1], so slot 1
        // always uses combinations[0].
        for (const std::string& word : andWords) search.words[slot] = word, search.combinations[slot - 1] = HitCombination::And, ++slot;
        for (const std::string& word : orWords) search.words[slot] = word, search.combinations[slot - 1] = HitCombination::Or, ++slot;
        // Unfilled slots stay empty and are skipped. Every filled slot, the first WORD included,
        // needs three characters or more.
        for (const std::string& word : search.words)
            if (!word.empty() && word.size() <= 2) throw UsageError("words of one or two characters are not indexed: " + word);
    }
    const DatabaseSearchResult result = SearchDatabase(db, search);
    if (!result.error.empty()) throw InputError(result.error);

    const bool fasta = call.flag("--fasta");
    Table table({"hit", "offset", "accession", "description"});
    // No hits (a null or empty list) still exits with kExitOk. Table mode prints only the header,
    // --fasta prints nothing on stdout, and the message goes to stderr.
    if (!result.hits || result.hits->empty()) {
        if (!fasta) call.print(table);
        call.err() << "korva find: No matches!\n";
        return kExitOk;
    }
    const HitList& hits = *result.hits;
    if (fasta) {
        // --fasta reads each hit's entry from the active sequence file at its byte offset, in hit
        // order.
        std::unique_ptr<ByteSource> source = openFileSource(db.activeSequencePath());
        if (!source) throw InputError("cannot open " + db.activeSequencePath());
        for (int64_t offset : hits) {
            std::string error;
            std::optional<std::string> entry = ReadEntryBytes(*source, offset, error);
            if (!entry) throw InputError(error);
            // Carriage returns are dropped so CR LF files print with LF. A missing final newline
            // is added so the next entry starts on its own line.
            std::erase(*entry, '\r');
            call.out() << *entry;
            if (!entry->ends_with('\n')) call.out() << '\n';
        }
        return kExitOk;
    }
    // Row by row as the headers are read, so a word with millions of hits never holds all its rows at once; the
    // cells keep their buffers from row to row.
    TableStream stream({"hit", "offset", "accession", "description"}, call.out(), call.json());
    // The cell types are fixed here: two integers, then two strings. The std::get calls below
    // depend on slots 2 and 3 holding strings.
    std::vector<Cell> cells = {0LL, 0LL, std::string(), std::string()};
    std::string error;
    // Rows are asked for from 0 to CountHits(hits). A false return ends the command as an input
    // error after any rows already written, and finish is then never called.
    const bool read = ForEachHitRow(db, hits, 0, CountHits(hits), [&](const HitRow& row) {
        cells[0] = static_cast<long long>(row.number);
        cells[1] = static_cast<long long>(row.offset);
        std::get<std::string>(cells[2]).assign(row.accession);
        std::get<std::string>(cells[3]).assign(row.description);
        stream.addRow(cells);
    }, error);
    if (!read) throw InputError(error);
    stream.finish();
    return kExitOk;
}

}  // namespace

// maxArguments 1 admits the single WORD. The exact count is checked in runFind, since --acc takes
// no WORD at all.
CommandSpec findCommand() {
    return {
        .name = "find",
        .arguments = "[WORD]",
        .summary = "entries of an indexed FastA database by header word or accession",
        .description =
            "Looks WORD up in the word index of the database (made by \"korva index\") and lists the entries whose\n"
            "description holds it: hit number, byte offset of the entry, accession and description. Up to two more\n"
            "words combine with --and/--or (the --and words first); --acc looks up one accession instead. Words of\n"
            "one or two characters are not indexed. No hits: the header alone, and \"No matches!\" on stderr.",
        .minArguments = 0,
        .maxArguments = 1,
        .options =
            {
                {"--db", "DATABASE", "the FastA file (or any of its index files)"},
                {"--and", "WORD", "entries that also hold WORD (may be repeated)"},
                {"--or", "WORD", "entries that hold WORD as well (may be repeated)"},
                {"--acc", "ACCESSION", "the entry with this accession"},
                {"--fasta", "", "print the entries found instead of the table"},
                {"--info", "", "print the database information lines"},
                {"--status", "", "print the database status report"},
            },
        .run = runFind,
    };
}

}  // namespace korva::cli
