// korva simspec: the simulated mass spectrum of a digest laid over a measured peak list, as the table the
// spectrum window prints pairs them.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/cys_option.h"
#include "app/korva/enzyme_option.h"
#include "app/korva/sequence_input.h"
#include "core/mass_table.h"
#include "core/settings.h"
#include "digest/cleavage_rules.h"
#include "digest/digest_session.h"
#include "digest/peptide_list.h"
#include "ms/simulated_spectrum.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"
#include "seqio/peak_file.h"

namespace korva::cli {

namespace {

// Measured and theoretical m/z values, and their differences, are printed to six decimals.
constexpr int kMzDecimals = 6;
// As korva digest: an entry that could give more peptides is refused, not digested for minutes.
constexpr uint64_t kMaxSpectrumDigestPeptides = 2'000'000;
// The upper bound checked in readEnvironment; 0 is allowed too, which gives a zero-width window.
constexpr double kMaxTolerancePercent = 100;

// Parses LOW-HIGH. The search for '-' starts at index 1, so a leading minus is not taken as the
// separator. For "500-2000", dash = 3, so low = 500 and high = 2000. "-5-10" parses low = -5 and
// is refused. Text with no dash is refused. LOW equal to HIGH is accepted. Without the option, the
// digest parameters stay unchanged.
void readMassRange(const Invocation& call, DigestParameters& parameters) {
    const std::optional<std::string> text = call.option("--mass-range");
    if (!text) return;
    const size_t dash = text->find('-', 1);
    const std::optional<double> low = dash == std::string::npos ? std::nullopt : parseDouble(text->substr(0, dash));
    const std::optional<double> high = dash == std::string::npos ? std::nullopt : parseDouble(text->substr(dash + 1));
    if (!low || !high || *low < 0 || *high < *low)
        throw UsageError("--mass-range takes LOW-HIGH in Da (500-2000), not \"" + cp1252ToUtf8(*text) + "\"");
    parameters.options |= kLimitMassRange;
    parameters.lowMass = *low;
    parameters.highMass = *high;
}

// Called twice. runSimspec calls it without --peaks only for its checks; readMeasured calls it to
// pick the spectrum. Each number must be an integer of at least 1, so "0" and "2.5" are refused.
// With neither option it returns a default-constructed choice.
SpectrumChoice readSpectrumChoice(const Invocation& call) {
    const auto number = [&](std::string_view option) {
        const std::optional<std::string> text = call.option(option);
        const std::optional<long long> value = text ? parseInteger(*text) : std::nullopt;
        if (!value || *value < 1) throw UsageError(std::string(option) + " takes a number from 1, not \"" +
                                                   cp1252ToUtf8(text.value_or("")) + "\"");
        return *value;
    };
    const bool position = call.option("--spectrum").has_value();
    const bool scan = call.option("--scan").has_value();
    if (position && scan) throw UsageError("--spectrum and --scan exclude each other");
    // --spectrum or --scan without --peaks is refused, even though the choice would otherwise be
    // ignored.
    if ((position || scan) && !call.rawOption("--peaks")) throw UsageError("--spectrum and --scan choose from --peaks FILE");
    if (position) return {SpectrumChoice::By::Position, number("--spectrum")};
    if (scan) return {SpectrumChoice::By::Scan, number("--scan")};
    return {};
}

// The measured sticks of --peaks, none without it. Every reason a file gives no peaks is said.
std::vector<SpectrumPeak> readMeasured(Invocation& call, const std::optional<std::string>& path) {
    // Without --peaks there are no measured peaks, so every row holds a stick alone and no match
    // summary is printed.
    if (!path) return {};
    // Messages name the file as the user typed it; `path` is the resolved name that is actually
    // opened.
    const std::string shown = *call.rawOption("--peaks");
    const SpectrumChoice choice = readSpectrumChoice(call);
    requireInputFile(*path, shown);
    PeakInput input;
    if (!input.open(*path)) throw InputError(shown + ": " + oneLine(input.error()));
    // A spectrum choice only applies to spectrum formats; giving one for a plain peak list is a
    // usage error, not an input error.
    if (choice.by != SpectrumChoice::By::None && !IsSpectrumType(input.type()))
        throw UsageError(shown + ": --spectrum and --scan need a spectrum file, not a " +
                         std::string(PeakFileTypeName(input.type())));
    // The readers refuse these with a bare "Incorrect file type"; say which it is.
    switch (input.type()) {
        case PeakFileType::PlainText:
        case PeakFileType::Binary:
            throw InputError(shown + ": " + std::string(kFileTypeNotRecognisedMessage) +
                             ": not a peak list with intensities");
        case PeakFileType::PeptideList:
        case PeakFileType::TofCatalogue:
            throw InputError(shown + ": a " + std::string(PeakFileTypeName(input.type())) + " holds no intensities");
        default: break;
    }
    auto list = std::make_unique<PeakList>();
    RecordingSink sink;
    {
        // The inner scope ends the redirect right after read, so later messages go to the usual
        // sink again.
        ScopedMessageSink scoped(sink);
        input.read(*list, true, choice);
    }
    std::vector<SpectrumPeak> peaks = MeasuredPeaks(*list);
    for (const auto& entry : sink.entries) {
        // An Error-kind message always aborts. If the file gave no peaks, the first message of any
        // kind becomes the reason. Otherwise the non-error messages are printed as warnings and
        // the run goes on.
        if (entry.kind == MessageKind::Error || peaks.empty()) throw InputError(shown + ": " + oneLine(entry.text));
        call.err() << "korva simspec: " << shown << ": " << oneLine(entry.text) << '\n';
    }
    if (peaks.empty())
        throw InputError(shown + ": no peaks with intensities in this " + std::string(PeakFileTypeName(input.type())));
    return peaks;
}

// Starts from the global settings, so it must run after loadEngine. The test !(value >= 0) also
// refuses NaN. Giving both --mono and --average is refused before either one is applied.
SpectrumEnvironment readEnvironment(const Invocation& call) {
    SpectrumEnvironment environment = GlobalSpectrumEnvironment();
    if (call.flag("--mono") && call.flag("--average")) throw UsageError("--mono and --average exclude each other");
    if (call.flag("--mono")) environment.massType = kMonoMass;
    if (call.flag("--average")) environment.massType = kAverageMass;
    if (const std::optional<std::string> text = call.option("--tolerance")) {
        const std::optional<double> value = parseDouble(*text);
        if (!value || !(*value >= 0) || *value > kMaxTolerancePercent)
            throw UsageError("--tolerance takes a percentage from 0 to 100, not \"" + cp1252ToUtf8(*text) + "\"");
        environment.tolerancePercent = *value;
    }
    return environment;
}

// The input file and the --peaks path are resolved before loadEngine, which changes the current
// folder. Everything that needs the settings or the mass table is read after it. Sequences with
// too many peptides are skipped with a warning; they, a broken input file or any other warning
// give kExitBadInput.
int runSimspec(Invocation& call) {
    // Files are opened before the engine's start-up changes the current folder.
    SequenceInput input(call, {.residueLimit = SIZE_MAX, .fastaRecords = false});
    const std::optional<std::string> peakPath = call.pathOption("--peaks");
    // With no peak file this runs only for its checks, so --spectrum or --scan alone still fails
    // with a usage error.
    if (!peakPath) readSpectrumChoice(call);
    DigestParameters parameters;
    parameters.partials = readMissedOption(call);
    readMassRange(call, parameters);
    parameters.fields = 0;
    // Several sequences are told apart by a name column; one keeps the table as the window prints it.
    const bool named = call.option("--fasta").has_value() || call.arguments().size() > 1 ||
                       (call.arguments().size() == 1 && call.arguments()[0] == "-");
    call.loadEngine();
    const SpectrumEnvironment environment = readEnvironment(call);
    const std::vector<SpectrumPeak> measured = readMeasured(call, peakPath);
    const EnzymeChoice enzyme = readEnzymeOption(call);
    // A copy of the global table, so --cys changes only this run. The source keeps a pointer to
    // it, which holds because the table lives until the function returns.
    MassTable table = globalMassTable();
    applyCysOption(call, table);
    input.source().setMassTable(&table);
    const CleavageSpecificity specificity = cleavageOf(enzyme, table);
    parameters.cnbr = enzyme.cnbr;
    DigestEnvironment digestEnvironment = digestEnvironmentOver(table);
    DigestSession session(digestEnvironment, enzyme.name, specificity, parameters, TerminalChoice{});

    std::vector<std::string> columns = {"row", "measured", "theoretical", "difference", "peptide", "start", "end"};
    if (named) columns.insert(columns.begin(), "name");
    TableStream out(columns, call.out(), call.json());
    // One row buffer is reused. Every cell is assigned again before each addRow, so no value is
    // carried over from the row before.
    std::vector<Cell> row(columns.size());
    const size_t first = named ? 1 : 0;
    bool warned = false;
    std::string residues;
    std::vector<int32_t> sites;
    PeptideList list;
    const bool complete = input.forEach([&](const InputSequence& sequence) {
        residues = sequence.entry ? std::string(sequence.text) : typedResidues(sequence.text, true);
        specificity.findSites(residues, sites);
        // Estimates the peptides: one fragment per cleavage site and per chain separator, plus
        // one, then times (missed + 1). For example, 999,999 sites with no separators and --missed
        // 1 gives 1,000,000 × 2 = 2,000,000, which is not above the limit and is digested. One
        // more site would be refused.
        const auto fragments = static_cast<uint64_t>(
            sites.size() + static_cast<size_t>(std::count(residues.begin(), residues.end(), kChainSeparator)) + 1);
        if (fragments * static_cast<uint64_t>(parameters.partials + 1) > kMaxSpectrumDigestPeptides) {
            call.err() << "korva simspec: " << cp1252ToUtf8(sequence.label) << ": too many peptides; lower --missed\n";
            warned = true;
            return;
        }
        DigestSequence digestInput;
        digestInput.residues = residues;
        // The terminal masses come from the first entry of the table's N- and C-terminal lists.
        digestInput.nTerminus = table.terminals.nTerminal[0].mass;
        digestInput.cTerminus = table.terminals.cTerminal[0].mass;
        // Cleared so peptides from the previous sequence are not merged again. Each stick's source
        // indexes this list.
        list.clear();
        session.digestSequence(digestInput, list);
        const std::vector<SpectrumPeak> theoretical = TheoreticalPeaks(list, environment);
        // Each merged row holds optional indexes into `measured` and `theoretical`; a row may have
        // either side missing.
        const std::vector<MergeRow> rows = MergePeaks(measured, theoretical);
        if (named) row[0] = std::string(sequence.name.empty() ? sequence.label : sequence.name);
        long long number = 0;
        for (const MergeRow& merged : rows) {
            // `number` is local to the lambda, so row numbers restart at 1 for each sequence.
            row[first] = ++number;
            row[first + 1] = merged.measured ? Cell{Fixed{measured[*merged.measured].mz, kMzDecimals}} : Cell{std::string()};
            if (merged.theoretical) {
                const SpectrumPeak& stick = theoretical[*merged.theoretical];
                const PeptideRecord& peptide = list.peptides[static_cast<size_t>(stick.source)];
                row[first + 2] = Fixed{stick.mz, kMzDecimals};
                row[first + 4] = static_cast<long long>(peptide.number);
                row[first + 5] = static_cast<long long>(peptide.start);
                row[first + 6] = static_cast<long long>(peptide.end);
            } else {
                // A measured peak with no stick leaves the theoretical, peptide, start and end
                // cells empty.
                for (size_t k : {first + 2, first + 4, first + 5, first + 6}) row[k] = std::string();
            }
            // The difference is filled only for a matched pair, as measured minus theoretical; for
            // example, 1000.500000 − 1000.450000 gives 0.050000.
            row[first + 3] = merged.measured && merged.theoretical
                                 ? Cell{Fixed{measured[*merged.measured].mz - theoretical[*merged.theoretical].mz,
                                              kMzDecimals}}
                                 : Cell{std::string()};
            out.addRow(row);
        }
        if (!measured.empty())
            call.err() << "korva simspec: " << cp1252ToUtf8(sequence.label) << ": "
                       << MatchSummary(rows, theoretical.size()) << '\n';
    });
    out.finish(complete);
    // Either a broken input or any skipped sequence gives kExitBadInput. Peak-file warnings and
    // match summaries do not change the exit code.
    return complete && !warned ? kExitOk : kExitBadInput;
}

}  // namespace

CommandSpec simspecCommand() {
    return {
        .name = "simspec",
        .arguments = "SEQUENCE...",
        .summary = "simulated mass spectrum of a digest, paired with a measured peak list",
        .description =
            "Digests each SEQUENCE (or every entry of --fasta FILE) as korva digest does and makes one stick per\n"
            "peptide at its MH+: monoisotopic mass + 1.007825 or average mass + 1.00794 (a hydrogen atom, as the\n"
            "peptide tables show it), by --mono or --average (default: the settings' protein mass type). Each\n"
            "stick matches measured peaks within m/z x PCT / 100 either side (--tolerance, default the settings'\n"
            "SEARCH TOLERANCE). --peaks reads a peak list of any format korva knows, with intensities; a spectrum\n"
            "file (MGF, mzML, mzXML) of several spectra needs --spectrum N or --scan N.\n"
            "The sticks and the measured peaks, both by m/z, are merged into rows: a measured peak below the\n"
            "current stick's window stands alone, one inside it pairs with it (difference = measured -\n"
            "theoretical), a stick whose window lies below the measured peak stands alone. Every peak is in\n"
            "exactly one row; fields of the missing side are empty. With --peaks, \"n of m theoretical peaks\n"
            "matched\" goes to stderr for each sequence. Several sequences (or --fasta) add a name column first.\n"
            "A file that gives no peaks says why, with exit code 1.",
        .options =
            {
                kFastaOption,
                {"--enzyme", "NAME|N", "an enzyme of the settings' list, by name or slot number"},
                {"--rule", "TEXT", "a cleavage specificity (\"/K/R-\\P\")"},
                {"--cnbr", "PRODUCT", "cyanogen bromide: homoserine or lactone"},
                {"--missed", "N", "missed cleavages, 0..100 (default 0)"},
                {"--mass-range", "LOW-HIGH", "only peptides whose average mass lies in LOW..HIGH Da"},
                {"--cys", "STATE", "reduced or oxidised: the cysteine state of the mass table for this run"},
                {"--peaks", "FILE", "the measured peak list (any peak-list or spectrum format)"},
                {"--spectrum", "N", "the N-th spectrum of a spectrum file, from 1"},
                {"--scan", "N", "the spectrum with scan number N"},
                {"--tolerance", "PCT", "the matching window in percent of m/z"},
                {"--mono", "", "monoisotopic sticks"},
                {"--average", "", "average sticks"},
            },
        .run = runSimspec,
    };
}

}  // namespace korva::cli
