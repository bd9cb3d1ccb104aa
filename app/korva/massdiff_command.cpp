// korva massdiff: the pairwise differences of a peak list marked against residue, sugar and modification masses;
// the residue exchanges that explain a mass difference; the residue compositions that add up to a mass.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/korva/cli.h"
#include "app/korva/modification_options.h"
#include "app/korva/peak_masses_option.h"
#include "core/mass_table.h"
#include "core/settings.h"
#include "ms/mass_difference_table.h"
#include "ms/residue_differences.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"

namespace korva::cli {

namespace {

// Reads the option's text as a number and throws a UsageError naming what it takes when the option
// is absent, does not parse, or is below low. The negated comparison also turns away NaN, which
// fails every comparison. For example, --fit -3 with low 0 fails, and an absent option puts an
// empty text in the message.
double numberOption(Invocation& call, std::string_view name, double low, std::string_view what) {
    const auto text = call.option(name);
    const auto value = text ? parseDouble(*text) : std::nullopt;
    if (!value || !(*value >= low)) throw UsageError(std::string(name) + " takes " + std::string(what) + ": " + text.value_or(""));
    return *value;
}

// Giving both flags together is a usage error. With neither flag the caller's fallback decides:
// the settings' protein mass type for --exchange and --fit, and the decoded COMPMSMODE type for
// the table.
MassType chosenType(Invocation& call, MassType fallback) {
    if (call.flag("--mono") && call.flag("--average")) throw UsageError("--mono and --average exclude each other");
    if (call.flag("--mono")) return kMonoMass;
    if (call.flag("--average")) return kAverageMass;
    return fallback;
}

int runExchange(Invocation& call) {
    // The low bound of -1e6 lets negative differences through, so an exchange can go either way.
    const double d = numberOption(call, "--exchange", -1e6, "a mass difference in Da");
    const MassTable& table = globalMassTable();
    const auto found = FindResidueExchanges(table, chosenType(call, ProteinMassType(globalSettings().defaults.displayFlags)), d);
    // An empty result is an error only when the difference lies within kMinExchangeDifference of
    // zero; a larger difference with no exchanges prints an empty table. The option is certain to
    // be present here, since runMassDiff dispatches on it.
    if (found.empty() && !(std::fabs(d) > kMinExchangeDifference))
        throw InputError("--exchange needs a difference beyond 0.1 Da: " + *call.option("--exchange"));
    Table out({"from", "to", "difference"});
    // from and to index the mass table's entries and are shown by their three-letter codes; the
    // difference keeps four decimals.
    for (const ResidueExchange& e : found)
        out.addRow({table.entries[e.from].code3, table.entries[e.to].code3, Fixed{e.difference, 4}});
    call.print(out);
    return kExitOk;
}

int runFit(Invocation& call) {
    // Only the options given overwrite the request, so an absent --residues, --known, --max or
    // --precision leaves that field as CompositionFitRequest sets it.
    CompositionFitRequest request;
    request.mass = numberOption(call, "--fit", 0, "a mass in Da");
    if (const auto residues = call.option("--residues")) request.residues = NormalizeCompositionResidues(*residues);
    if (const auto known = call.option("--known")) request.known = *known;
    // --max must parse as an integer from 1 to kMaxFitResidues; a fraction, 0 or a larger count is
    // a usage error quoting the text.
    if (call.option("--max")) {
        const auto value = parseInteger(*call.option("--max"));
        if (!value || *value < 1 || *value > kMaxFitResidues) throw UsageError("--max takes 1 to 10: " + *call.option("--max"));
        request.maxResidues = static_cast<int>(*value);
    }
    request.fragment = call.flag("--fragment");
    request.type = chosenType(call, ProteinMassType(globalSettings().defaults.displayFlags));
    if (call.option("--precision")) request.precision = numberOption(call, "--precision", 0, "a precision in Da");
    const CompositionFit fit = FitComposition(request, globalMassTable());
    // A fit that reports not ok stops with the fixed kFitInputError text.
    if (!fit.ok) throw InputError(std::string(kFitInputError));
    // The note goes to stderr and only when more compositions fit than kMaxFitHits, so stdout
    // stays a plain table.
    if (fit.found > kMaxFitHits)
        call.err() << "korva massdiff: " << fit.found << " compositions fit; the " << kMaxFitHits
                   << " closest are listed\n";
    Table out({"rank", "residues", "difference"});
    // Ranks count from 1 in the order FitComposition returns the hits.
    for (size_t k = 0; k < fit.hits.size(); ++k)
        out.addRow({static_cast<long long>(k + 1), fit.hits[k].residues, Fixed{fit.hits[k].difference, 3}});
    call.print(out);
    return kExitOk;
}

int runTable(Invocation& call) {
    // The settings' COMPMSMODE is decoded once to give the default precision and mass type;
    // --precision and --mono or --average then override them.
    const DifferenceTableMode mode = DecodeDifferenceTableMode(globalSettings().massSearchModes.compMsMode);
    // Amino acids are always referenced; sugars and modifications are switched on below only when
    // their tables hold something.
    DifferenceOptions options{.precision = mode.precision, .aminoAcids = true};
    if (call.option("--precision"))
        options.precision = numberOption(call, "--precision", kMinDifferencePrecision, "0.01 Da or more");
    if (call.option("--single")) options.single = numberOption(call, "--single", 0, "a mass difference in Da");
    const MassType type = chosenType(call, mode.type);
    const std::vector<double> masses = readPeakMasses(call, "massdiff", false);

    std::optional<ModificationTable> sugars;
    // A given --sugars file must exist and load. The loader's messages are gathered in a sink that
    // is then dropped, and the inner scope ends that redirection before the table is stored.
    // Without --sugars the system folder's sugar table is taken as LoadSugarTable returns it,
    // which may leave sugars empty.
    if (const auto path = call.pathOption("--sugars")) {
        requireInputFile(*path, *call.rawOption("--sugars"));
        RecordingSink sink;
        ModificationTable table;
        {
            ScopedMessageSink scoped(sink);
            if (!LoadModificationFile(table, globalMassTable().elements, *path))
                throw InputError(*call.rawOption("--sugars") + ": no modification file");
        }
        sugars = table;
    } else {
        sugars = LoadSugarTable(globalSettings().folders.systemFolder);
    }
    ModificationOptions modificationOptions(call);
    const ModificationTable& modifications = modificationOptions.load();
    // These flags follow what was loaded: a missing sugar table, or a modification table with no
    // entries, turns that kind of mark off.
    options.sugars = sugars.has_value();
    options.modifications = modifications.count > 0;

    // The sugar table is passed by address only when present, and as a null pointer otherwise.
    const DifferenceTable table(masses, MakeDifferenceReferences(globalMassTable(), type, sugars ? &*sugars : nullptr,
                                                                 &modifications),
                                options);
    const bool marked = call.flag("--marked");
    Table out({"low", "high", "difference", "marks", "matches"});
    // Only pairs with j below i are visited, so each pair of peaks gives one row, with mass j in
    // low and mass i in high; 4 peaks give 6 rows.
    for (int i = 1; i < table.size(); ++i)
        for (int j = 0; j < i; ++j) {
            const uint8_t marks = table.marks(i, j);
            // With --marked, a pair whose mark bits are all zero is skipped.
            if (marked && !marks) continue;
            std::string matches = table.hint(i, j);
            // The hint lists its names on separate lines; turning the newlines into commas keeps
            // them in one cell.
            std::replace(matches.begin(), matches.end(), '\n', ',');
            out.addRow({Fixed{table.masses()[j], 4}, Fixed{table.masses()[i], 4}, Fixed{table.difference(i, j), 4},
                        static_cast<long long>(marks), matches});
        }
    call.print(out);
    return kExitOk;
}

int runMassDiff(Invocation& call) {
    // Both mode options are counted and rejected together before the engine loads, so this usage
    // error needs no loading.
    const int modes = (call.option("--exchange") ? 1 : 0) + (call.option("--fit") ? 1 : 0);
    if (modes > 1) throw UsageError("--exchange and --fit exclude each other");
    call.loadEngine();
    if (call.option("--exchange")) return runExchange(call);
    if (call.option("--fit")) return runFit(call);
    // With neither --exchange nor --fit, the difference table of the peak list is built.
    return runTable(call);
}

}  // namespace

// The command takes no positional arguments and hands every run to runMassDiff.
CommandSpec massDiffCommand() {
    return {
        .name = "massdiff",
        .arguments = "",
        .summary = "mass differences: a peak list's difference table, residue exchanges, composition fits",
        .description =
            "Without --exchange or --fit: every difference between two peaks of --masses FILE (any peak-list\n"
            "format; masses below 20 Da are left out), with its marks (1 amino acid, 2 sugar, 4 modification, 8 the\n"
            "--single difference, when above 0.5 Da) and the names of every residue, modification and sugar within\n"
            "the precision (default 0.5 Da and average masses, or the settings' COMPMSMODE). The amino acids are\n"
            "the twenty of the mass table; the sugars come from --sugars FILE or sugars.mod of the system folder;\n"
            "the modifications are the active entries of --mod-file FILE or of the settings' modification file.\n"
            "--exchange D: the residue exchanges whose mass difference lies within 20 Da of D, closest first (at\n"
            "most 50). --fit MASS: the compositions of 2 to --max residues (1..10, default 7, --known ones\n"
            "included) of --residues (default DNTSEQPGAVCMLYFKHWR) that add up to MASS minus water (--fragment:\n"
            "nothing taken off) minus the --known residues within --precision (default 0.2 Da); the 200 closest\n"
            "are listed, and stderr says when more fit. difference is MASS minus the composition.",
        .minArguments = 0,
        .maxArguments = 0,
        .options =
            {
                {"--masses", "FILE", "the peaks of a peak-list or spectrum file"},
                {"--spectrum", "N", "the N-th spectrum of a spectrum file, from 1"},
                {"--scan", "N", "the spectrum with scan number N"},
                {"--precision", "DA", "the precision of the marks (at least 0.01) or of --fit"},
                {"--mono", "", "monoisotopic masses"},
                {"--average", "", "average masses"},
                {"--sugars", "FILE", "the sugars, a modification file"},
                {"--mod-file", "FILE", "the modifications, a modification file"},
                {"--single", "DA", "mark this difference too"},
                {"--marked", "", "only the differences with a mark"},
                {"--exchange", "DA", "the residue exchanges that explain a mass difference"},
                {"--fit", "MASS", "the residue compositions that add up to a mass"},
                {"--known", "RESIDUES", "with --fit: residues known to be in the peptide"},
                {"--max", "N", "with --fit: at most N residues, 1..10 (default 7)"},
                {"--residues", "RESIDUES", "with --fit: the residues to compose from"},
                {"--fragment", "", "with --fit: a fragment, no water taken off"},
            },
        .run = runMassDiff,
    };
}

}  // namespace korva::cli
