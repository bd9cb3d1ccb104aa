// korva hplc: the simulated reversed-phase chromatogram of a digest, as the HPLC trace window draws it.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/enzyme_option.h"
#include "app/korva/cys_option.h"
#include "app/korva/sequence_input.h"
#include "core/mass_table.h"
#include "core/settings.h"
#include "digest/cleavage_rules.h"
#include "digest/digest_session.h"
#include "digest/enzyme_list.h"
#include "digest/hplc_trace.h"
#include "digest/peptide_list.h"
#include "digest/retention_model.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

constexpr int kMinuteDecimals = 4;
constexpr int kSeriesNameLength = 12;   // an imported list's series is titled with this much of its name
// An entry that could give more peptides than this is refused: the trace draws only the first 4000 anyway.
constexpr uint64_t kMaxTraceDigestPeptides = 2'000'000;

// --mass-range is parsed as LOW-HIGH. The dash is searched for from index 1, so a leading
// character is never the separator. For example, "500-2000" splits at index 3 into 500 and 2000.
// "-5-10" splits at index 2 and is refused because low is negative. Text with no dash leaves both
// sides empty and is refused.
void readMassRange(const Invocation& call, DigestParameters& parameters) {
    const std::optional<std::string> text = call.option("--mass-range");
    if (!text) return;
    const size_t dash = text->find('-', 1);
    const std::optional<double> low = dash == std::string::npos ? std::nullopt : parseDouble(text->substr(0, dash));
    const std::optional<double> high = dash == std::string::npos ? std::nullopt : parseDouble(text->substr(dash + 1));
    // low and high may be equal. Only high below low, a negative low or an unparsable side is a
    // usage error.
    if (!low || !high || *low < 0 || *high < *low)
        throw UsageError("--mass-range takes LOW-HIGH in Da (500-2000), not \"" + cp1252ToUtf8(*text) + "\"");
    // The range flag is set only once both bounds are valid, so an absent option leaves the
    // parameters untouched.
    parameters.options |= kLimitMassRange;
    parameters.lowMass = *low;
    parameters.highMass = *high;
}

// Without --model the default model is returned. Otherwise the file is loaded while a
// RecordingSink captures its messages. On failure, the first captured message is appended to the
// error, which names the file as it was typed.
RetentionModel readModel(const Invocation& call) {
    const std::optional<std::string> file = call.rawOption("--model");
    if (!file) return DefaultRetentionModel();
    RecordingSink quiet;
    // The capturing sink stays in force until readModel returns, so loader messages are never
    // printed directly.
    ScopedMessageSink scoped(quiet);
    const std::optional<RetentionModel> loaded = LoadRetentionFile(*call.pathOption("--model"));
    if (!loaded) {
        const std::string why = quiet.entries.empty() ? std::string() : ": " + quiet.entries.front().text;
        throw InputError("cannot use HPLC parameter file " + *file + cp1252ToUtf8(why));
    }
    return *loaded;
}

// One digested sequence: its name, residues and peptides.
struct DigestedList {
    std::string name;
    std::string residues;
    PeptideList list;
};

int runHplc(Invocation& call) {
    // The model file is read before the engine's start-up changes the current folder.
    const RetentionModel model = readModel(call);
    // The input's residue limit is lifted. The peptide-count guard in the loop is what refuses
    // oversized entries.
    SequenceInput input(call, {.residueLimit = SIZE_MAX, .fastaRecords = false});
    const bool recalc = call.flag("--recalc");
    const bool all = call.flag("--all");
    const bool peaks = call.flag("--peaks");
    // --all widens the point rows, while --peaks replaces them with peptide rows. Only one of the
    // two may be given.
    if (all && peaks) throw UsageError("--all lists the trace's points, --peaks its peptides: give one");
    std::optional<Absorbance> chosen;
    // With no --series, chosen stays empty. One sequence then draws all three series, and several
    // sequences use A214.
    if (const auto series = call.option("--series")) {
        chosen = AbsorbanceOf(*series);
        if (!chosen) throw UsageError("--series takes 214, 254 or 280, not \"" + cp1252ToUtf8(*series) + "\"");
    }
    DigestParameters parameters;
    parameters.partials = readMissedOption(call);
    readMassRange(call, parameters);
    // Each peptide carries its composition and retention, which give a peak its height and its
    // position.
    parameters.fields = kPeptideComposition | kPeptideRetention;
    call.loadEngine();
    const EnzymeChoice enzyme = readEnzymeOption(call);
    // This is a copy of the global table, so --cys changes only this run. The input source and the
    // environment point at this local copy, which lives until runHplc returns.
    MassTable table = globalMassTable();
    applyCysOption(call, table);
    input.source().setMassTable(&table);
    const CleavageSpecificity specificity = cleavageOf(enzyme, table);
    parameters.cnbr = enzyme.cnbr;
    DigestEnvironment environment = digestEnvironmentOver(table);
    // The list's own retentions are those of the default model, as a list digested before the model was changed
    // keeps them; --recalc predicts them again with --model.
    const RetentionModel defaults = DefaultRetentionModel();
    // The environment stores the address of defaults, so defaults must outlive the session that
    // uses it.
    environment.retention = &defaults;
    DigestSession session(environment, enzyme.name, specificity, parameters, TerminalChoice{});

    bool warned = false;
    std::vector<DigestedList> lists;
    // This buffer is reused by findSites for every sequence.
    std::vector<int32_t> sites;
    // Every sequence is counted, including those past the fourth that are never digested. The
    // count drives the note about extra sequences.
    size_t sequences = 0;
    const bool complete = input.forEach([&](const InputSequence& sequence) {
        // Lists past the fourth are never drawn: they are counted, not digested.
        if (++sequences > static_cast<size_t>(kMaxTraceSeries)) return;
        DigestedList digested;
        // An unnamed sequence is titled with its label.
        digested.name = std::string(sequence.name.empty() ? sequence.label : sequence.name);
        digested.residues = sequence.entry ? std::string(sequence.text) : typedResidues(sequence.text, true);
        specificity.findSites(digested.residues, sites);
        // The estimated fragment count is the number of cleavage sites plus chain separators plus
        // one, multiplied by missed cleavages plus one. For example, 999,999 sites with --missed 1
        // gives 2,000,000, which is kept. With --missed 2 it gives 3,000,000, which is refused.
        const auto fragments = static_cast<uint64_t>(
            sites.size() + std::count(digested.residues.begin(), digested.residues.end(), kChainSeparator) + 1);
        if (fragments * static_cast<uint64_t>(parameters.partials + 1) > kMaxTraceDigestPeptides) {
            call.err() << "korva hplc: " << cp1252ToUtf8(sequence.label)
                       << ": too many peptides for a trace; lower --missed\n";
            warned = true;
            return;
        }
        // This DigestSequence is local to the callback. It gets the residues and the masses of the
        // first terminal groups of the run's table.
        DigestSequence input;
        input.residues = digested.residues;
        input.nTerminus = table.terminals.nTerminal[0].mass;
        input.cTerminus = table.terminals.cTerminal[0].mass;
        session.digestSequence(input, digested.list);
        lists.push_back(std::move(digested));
    });
    // With incomplete input no table is written at all.
    if (!complete) return kExitBadInput;

    // One list: its three series. More: one series per list, at most four, as with imported lists.
    struct Series {
        const DigestedList* list;
        Absorbance kind;
        std::string title;
    };
    std::vector<Series> series;
    // Both conditions are needed. A single sequence refused by the size guard leaves lists empty,
    // falls to the else branch and yields no series.
    if (sequences == 1 && lists.size() == 1) {
        for (Absorbance kind : kAllAbsorbances)
            if (!chosen || *chosen == kind) series.push_back({&lists[0], kind, std::string(AbsorbanceTitle(kind))});
    } else {
        if (sequences > static_cast<size_t>(kMaxTraceSeries)) {
            call.err() << "korva hplc: " << sequences << " sequences; the trace draws the first "
                       << kMaxTraceSeries << "\n";
            warned = true;
        }
        for (size_t k = 0; k < lists.size() && k < static_cast<size_t>(kMaxTraceSeries); ++k)
            series.push_back({&lists[k], chosen.value_or(Absorbance::A214), lists[k].name.substr(0, kSeriesNameLength)});
    }

    const std::optional<std::string> typedText = call.option("--peptide");
    const TypedPeptide typed = MakeTypedPeptide(typedText.value_or(""), table, model);
    // The note is printed only when --peptide was given, produced letters, and still will not be
    // drawn.
    if (typedText && !typed.letters.empty() && !typed.drawn())
        call.err() << "korva hplc: the peptide " << cp1252ToUtf8(typed.letters)
                   << " elutes at or before 10 minutes (or has no retention) and is not drawn\n";

    // The two modes have different columns, so the stream is built in one of two forms. Either
    // branch emplaces it, so out is always set afterwards.
    std::optional<TableStream> out;
    if (peaks)
        out.emplace(std::vector<std::string>{"series", "peptide", "start", "end", "sequence", "retention", "second",
                                             "absorbance", "placed"},
                    call.out(), call.json());
    else
        out.emplace(std::vector<std::string>{"series", "second", "minutes", "signal", "peptide"}, call.out(), call.json());
    for (size_t index = 0; index < series.size(); ++index) {
        const Series& s = series[index];
        const std::vector<TracePeak> listPeaks =
            ListPeaks(s.list->list, s.kind, recalc ? &model : nullptr, s.list->residues);
        TraceSeries trace;
        trace.title = s.title;
        for (size_t k = 0; k < listPeaks.size(); ++k) {
            // Peaks from index kMaxTracePeptides onward are not placed but marked OverLimit. They
            // are counted in skipped together with any peak PlacePeak itself rejects.
            const PeakPlacement placed = k < static_cast<size_t>(kMaxTracePeptides) ? PlacePeak(trace, listPeaks[k])
                                                                                     : PeakPlacement::OverLimit;
            if (placed == PeakPlacement::OverLimit) ++trace.skipped;
            if (!peaks) continue;
            // The same k indexes both listPeaks and the list's peptides, so each row pairs a peak
            // with its peptide.
            const PeptideRecord& p = s.list->list.peptides[k];
            // A peak with no trace second is written with an empty cell.
            const std::optional<int> second = TraceSecond(listPeaks[k].minutes);
            out->addRow({s.title, static_cast<long long>(p.number), static_cast<long long>(p.start),
                         static_cast<long long>(p.end),
                         s.list->residues.substr(static_cast<size_t>(p.start - 1), static_cast<size_t>(p.end - p.start + 1)),
                         Fixed{listPeaks[k].minutes, kMinuteDecimals},
                         second ? Cell{static_cast<long long>(*second)} : Cell{std::string()},
                         static_cast<long long>(listPeaks[k].absorbance), std::string(PlacementText(placed))});
        }
        // The typed peptide is added to every series as number 0. Its height is computed for that
        // series' wavelength.
        if (typed.drawn()) {
            const int absorbance = PeptideAbsorbance(typed.composition, s.kind);
            const PeakPlacement placed = PlacePeak(trace, {0, *typed.retention, absorbance});
            if (peaks) {
                const std::optional<int> second = TraceSecond(*typed.retention);
                out->addRow({s.title, 0LL, std::string(), std::string(), typed.letters,
                             Fixed{*typed.retention, kMinuteDecimals},
                             second ? Cell{static_cast<long long>(*second)} : Cell{std::string()},
                             static_cast<long long>(absorbance), std::string(PlacementText(placed))});
            }
        }
        // In --peaks mode the trace points are not listed, and the skipped-peptide note is not
        // printed either.
        if (peaks) continue;
        for (const TracePoint& point : TracePoints(trace, static_cast<int>(index), false)) {
            // Seconds with zero signal are dropped unless --all is given.
            if (!all && point.value == 0) continue;
            out->addRow({s.title, static_cast<long long>(point.second), Fixed{point.minutes, kMinuteDecimals},
                         static_cast<long long>(point.value),
                         point.hit ? Cell{static_cast<long long>(point.hit)} : Cell{std::string()}});
        }
        // This note is printed only when some peaks were skipped.
        if (trace.skipped) call.err() << "korva hplc: " << TraceInfoLine(trace) << '\n';
    }
    // The stream is always finished as complete. Warnings show only in the exit status.
    out->finish(true);
    return warned ? kExitBadInput : kExitOk;
}

}  // namespace

CommandSpec hplcCommand() {
    return {
        .name = "hplc",
        .arguments = "SEQUENCE...",
        .summary = "simulated HPLC trace of a digest: signal per second, or its peaks",
        .description =
            "Digests each SEQUENCE (or every entry of --fasta FILE) as korva digest does and draws the trace of\n"
            "its peptides: each a peak at 60 x its retention (seconds, rounded), its height the absorbance\n"
            "A214 = 2 x residues + 66 W + 10 (Y + F + H) + 2 (M + C), A254 = 10 W + 6 Y + 4 F, A280 = 24 W + 6 Y,\n"
            "spread over 12 seconds either side as exp(-i^2/32). A peptide at or before 10 s gets its mark but no\n"
            "peak; one without a retention or outside 0..20,000 s is skipped and counted on stderr. The first\n"
            "4000 peptides of a list are drawn. One sequence gives the series A214, A254 and A280; several give one\n"
            "series each (the first 4, titled with 12 characters of the name) at the wavelength of --series\n"
            "(default 214). The peptides' retentions are those of the default model; --recalc predicts them with\n"
            "--model (or the defaults). --peptide adds a typed peptide (number 0), its mass its average residues\n"
            "plus 18, drawn when it elutes after 10 minutes.\n"
            "Rows are the seconds 1..4900 with a signal (--all: every one); --peaks lists the peptides instead.",
        .options =
            {
                kFastaOption,
                {"--enzyme", "NAME|N", "an enzyme of the settings' list, by name or slot number"},
                {"--rule", "TEXT", "a cleavage specificity (\"/K/R-\\P\")"},
                {"--cnbr", "PRODUCT", "cyanogen bromide: homoserine or lactone"},
                {"--missed", "N", "missed cleavages, 0..100 (default 0)"},
                {"--mass-range", "LOW-HIGH", "only peptides whose average mass lies in LOW..HIGH Da"},
                {"--cys", "STATE", "reduced or oxidised: the cysteine state of the mass table for this run"},
                {"--recalc", "", "predict the retentions again with --model"},
                {"--model", "FILE", "HPLC parameter file (.lcp) for --recalc and --peptide"},
                {"--peptide", "TEXT", "a typed peptide drawn besides the digest"},
                {"--series", "214|254|280", "only this series (one sequence), the wavelength of all (several)"},
                {"--all", "", "every second 1..4900, with or without a signal"},
                {"--peaks", "", "one row per peptide: its second, absorbance and whether it was placed"},
            },
        .run = runHplc,
    };
}

}  // namespace korva::cli
