// korva protmass: the proteins of a digest database whose average mass lies within a window around a measured
// intact-protein mass, a protein that starts with methionine optionally judged without it.
#include <ostream>
#include <string>

#include "app/korva/cli.h"
#include "app/korva/cys_option.h"
#include "core/mass_table.h"
#include "core/settings.h"
#include "dbsearch/digest_search.h"
#include "dbsearch/protein_mass_search.h"
#include "digest/enzyme_list.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

// Accepts whole numbers from 1 to 2000000 inclusive; "0" or "2000001" throws a usage error that
// names what.
long long wholeDaltons(const std::string& text, std::string_view what) {
    const std::optional<long long> v = parseInteger(text);
    if (!v || *v < 1 || *v > 2'000'000)
        throw UsageError(std::string(what) + " takes whole daltons from 1 to 2000000, not \"" + cp1252ToUtf8(text) + "\"");
    return *v;
}

int runProtmass(Invocation& call) {
    // The engine is loaded before MASS is parsed.
    call.loadEngine();
    const long long mass = wholeDaltons(call.arguments().at(0), "MASS");
    const std::optional<std::string> precision = call.option("--precision");
    if (!precision) throw UsageError("--precision DA gives the window's half width");
    const long long deviation = wholeDaltons(*precision, "--precision");
    // An empty string from CheckProteinMassInput means the pair may be searched; any other text
    // becomes the input error.
    if (const std::string why = CheckProteinMassInput(mass, deviation); !why.empty()) throw InputError(why);

    const std::optional<std::string> db = call.pathOption("--db");
    if (!db) throw UsageError("--db DIGESTDB|FASTA names the database");
    DigestSearchRecord record;
    record.database = *db;
    // Enzyme 1 unless --enzyme chooses another slot.
    record.enzymeNumber = 1;
    DigestSearchContext context;
    context.table = globalMassTable();
    // --cys is applied to the context's table, which later goes to DatabaseMetMilli.
    applyCysOption(call, context.table);
    context.enzymes = EnzymeList::fromSettings(globalSettings());
    context.massFile = globalSettings().massFile;
    context.digestFolder = globalSettings().folders.digestFolder;
    if (const auto enzyme = call.option("--enzyme")) {
        const std::optional<int> slot = context.enzymes.find(*enzyme);
        // A name that is found still fails when its slot has no specificity.
        if (!slot || context.enzymes.slot(*slot).specificity.empty())
            throw InputError("--enzyme: no enzyme \"" + cp1252ToUtf8(*enzyme) + "\" with a specificity in the settings");
        record.enzymeNumber = *slot;
    }
    const DigestDatabaseChoice choice = ChooseDigestDatabase(record, context);
    if (!choice.ok) throw InputError(oneLine(choice.error));

    ProteinMassRequest request;
    request.base = choice.base;
    request.massDa = mass;
    request.precisionDa = deviation;
    request.metCheck = call.flag("--met-check");
    request.digestFolder = context.digestFolder;
    // metMilli is set only when the .INF file can be read; otherwise the request keeps its
    // default.
    if (request.metCheck)
        if (const std::optional<DigestInfo> info = ReadDigestInfo(choice.base + ".INF", nullptr, context.digestFolder))
            request.metMilli = DatabaseMetMilli(*info, globalSettings().folders.systemFolder, context.table);
    const ProteinMassResult result = RunProteinMassSearch(request);
    if (!result.ok) throw InputError(oneLine(result.error));

    Table table({"rank", "protein", "mass_da", "deviation_da", "met_removed", "accession", "description", "data_file",
                 "offset"});
    long long rank = 0;
    for (const ProteinMassHit& hit : result.hits) {
        const int file = hit.name.dataFile;
        // dataFile is 1-based into the database's file list; a number out of range leaves the cell
        // empty.
        const std::string dataFile = file >= 1 && static_cast<size_t>(file) <= result.info.dataFiles.size()
                                         ? result.info.dataFiles[static_cast<size_t>(file - 1)]
                                         : std::string();
        // Masses and deviations are divided by 1000 and printed with three decimals, 52345678 as
        // 52345.678; met_removed is 1 or 0.
        table.addRow({++rank, static_cast<long long>(hit.protein), Fixed{hit.proteinMass / 1000.0, 3},
                      Fixed{hit.deviation / 1000.0, 3}, static_cast<long long>(hit.metRemoved ? 1 : 0),
                      hit.name.accession, hit.name.description, dataFile, static_cast<long long>(hit.name.offset)});
    }
    call.print(table);
    // The listed hits are printed first, then the error; the status line is not printed in this
    // case.
    if (result.tooMany) {
        call.err() << "korva protmass: Error, too many hits! " << result.found << " proteins lie in the window; the "
                   << kMaxProteinMassHits << " closest are listed\n";
        return kExitBadInput;
    }
    // On success the status line goes to stderr, keeping stdout for the table.
    call.err() << result.status << "\n";
    return kExitOk;
}

}  // namespace

CommandSpec protmassCommand() {
    return {
        .name = "protmass",
        .arguments = "MASS",
        .summary = "protein mass search: database proteins whose average mass lies near an intact mass",
        .description =
            "Lists the proteins of a digest database (BASE.DA2 as korva digestdb makes it, or a FastA file digested\n"
            "on first use as korva pmf does) whose average mass lies strictly between MASS - DA and MASS + DA (whole\n"
            "daltons; DA x 100 must stay below MASS), closest first, equal deviations in database order. With\n"
            "--met-check a protein whose sequence starts with methionine is judged without it (the methionine of\n"
            "the database's mass file), any other with its full mass. At most the 400 closest hits are listed;\n"
            "with more, \"Error, too many hits!\" goes to standard error and the exit code is 1. The search's\n"
            "status line goes to standard error.",
        .minArguments = 1,
        .maxArguments = 1,
        .options =
            {
                {"--db", "DIGESTDB|FASTA", "the digest database (BASE or BASE.DA2) or a FastA file"},
                {"--precision", "DA", "half width of the window in whole daltons"},
                {"--met-check", "", "judge proteins that start with methionine without it"},
                {"--enzyme", "NAME|N", "enzyme of the settings' list for a FastA database"},
                {"--cys", "STATE", "cysteine reduced or oxidised (FastA digests)"},
            },
        .run = runProtmass,
    };
}

}  // namespace korva::cli
