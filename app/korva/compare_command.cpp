// korva compare: the peptides of several digests against each other (shared or unique within a mass tolerance),
// their scatter of two quantities, and the mass-defect study of a peptide mass list.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/cys_option.h"
#include "app/korva/enzyme_option.h"
#include "app/korva/sequence_input.h"
#include "core/mass_table.h"
#include "digest/cleavage_rules.h"
#include "digest/digest_comparison.h"
#include "digest/digest_session.h"
#include "digest/mass_defect.h"
#include "digest/retention_model.h"
#include "platform/number_format.h"
#include "platform/text_case.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

// The decimal places of the mono column in the comparison table.
constexpr int kMassDecimals = 6;
// The decimal places of the x and y columns in the scatter's point table.
constexpr int kValueDecimals = 6;
// An entry that could give more peptides than this is refused: the comparison takes 5000 in all anyway.
constexpr uint64_t kMaxCompareDigestPeptides = 2'000'000;

// Returns `fallback` when the option is absent. A value is refused with a usage error (exit 2)
// when it is unparsable, infinite or NaN, or negative, or when it is zero and `allowZero` is off.
// For example, "--max-diff 0" is refused, but "--low 0" passes because its caller allows zero. The
// bad text is converted back to UTF-8 so that the message reads as the user typed it.
double positiveOption(const Invocation& call, std::string_view name, double fallback, bool allowZero = false) {
    const std::optional<std::string> text = call.option(name);
    if (!text) return fallback;
    const std::optional<double> value = parseDouble(*text);
    if (!value || !std::isfinite(*value) || *value < 0 || (!allowZero && *value == 0))
        throw UsageError(std::string(name) + " takes a positive number, not \"" + cp1252ToUtf8(*text) + "\"");
    return *value;
}

// The match ignores case, so "HPLC" and "hplc" both give AxisQuantity::Hplc. Any other word throws
// a usage error, not an input error, because it is a wrong call rather than bad data.
AxisQuantity axisOf(std::string_view name) {
    static constexpr std::pair<std::string_view, AxisQuantity> kNames[] = {
        {"mass", AxisQuantity::Mass}, {"hplc", AxisQuantity::Hplc}, {"pi", AxisQuantity::PI},
        {"hydrophobicity", AxisQuantity::Hydrophobicity}};
    for (const auto& [text, quantity] : kNames)
        if (equalsNoCase(text, name)) return quantity;
    throw UsageError("--scatter takes two of mass, hplc, pi and hydrophobicity (\"mass,hplc\"), not \"" +
                     cp1252ToUtf8(std::string(name)) + "\"");
}

// The mass-defect study reads only the --defect file. Sequences, --fasta or --scatter given with
// it are refused rather than ignored.
int runDefect(Invocation& call) {
    if (!call.arguments().empty() || call.option("--fasta") || call.option("--scatter"))
        throw UsageError("--defect reads a mass list: give no sequences, --fasta or --scatter with it");
    DefectOptions options;
    // --low may be zero and --high may not. Each keeps the DefectOptions default when it is not
    // given.
    options.low = positiveOption(call, "--low", options.low, true);
    options.high = positiveOption(call, "--high", options.high);
    // A --high above the limit is lowered to the limit with a warning on stderr, so the run goes
    // on.
    if (options.high > kMaxDefectHigh) {
        call.err() << "korva compare: --high is at most 4000; 4000 used\n";
        options.high = kMaxDefectHigh;
    }
    // This check comes after the clamp, so a --low that lies at or above the lowered --high is
    // refused here instead of giving an empty range.
    if (options.low >= options.high) throw UsageError("--low must lie below --high");
    // Giving --factor at all switches on one factor for every mass. Without it, the factor depends
    // on the mass. The fallback passed here is never used, because the option is known to be
    // present.
    if (call.option("--factor")) {
        options.useAverage = true;
        options.factor = positiveOption(call, "--factor", kDefaultDefectFactor);
    }
    // --read must be a whole count of at least 1. It caps the number of lines of the mass list
    // that are read.
    if (const auto read = call.option("--read")) {
        const std::optional<long long> n = parseInteger(*read);
        if (!n || *n < 1) throw UsageError("--read takes a count of lines, not \"" + cp1252ToUtf8(*read) + "\"");
        options.peptidesToRead = *n;
    }
    // Dereferencing is fine here because runCompare only comes here when --defect was given. The
    // path is resolved against the launch folder, since the engine may have changed the current
    // folder.
    const std::string path = *call.pathOption("--defect");
    std::ifstream in(path, std::ios::binary);
    // The message names the file by its raw bytes, as given, and not by its engine-text
    // conversion.
    if (!in) throw InputError("cannot read " + *call.rawOption("--defect"));
    DefectStudy study(options);
    study.addStream(in);
    // Lines left unread only earn a warning. The exit code stays 0.
    if (study.linesLeft())
        call.err() << "korva compare: only the first " << options.peptidesToRead << " lines were read (--read)\n";
    TableStream out({"bin", "mass", "mean_deviation", "outside_share", "count"}, call.out(), call.json());
    // Only the bins between the first and last drawn bins become rows. The bin number indexes
    // bins() directly, and the mass column is the bin number times kDefectBinWidth.
    for (int bin = study.firstDrawnBin(); bin <= study.lastDrawnBin(); ++bin) {
        const DefectBin& b = study.bins()[static_cast<size_t>(bin)];
        // An empty bin has neither mean nor share: empty cells, never 0.
        out.addRow({static_cast<long long>(bin), static_cast<long long>(bin * kDefectBinWidth),
                    b.count ? Cell{Fixed{b.meanDeviation(), 9}} : Cell{std::string()},
                    b.count ? Cell{Fixed{b.outsideShare(), 9}} : Cell{std::string()}, static_cast<long long>(b.count)});
    }
    out.finish(true);
    // The summary is formatted into a fixed buffer and sent to stderr, so stdout holds only the
    // table. snprintf truncates the text rather than writing past the 160 bytes.
    char summary[160];
    std::snprintf(summary, sizeof summary, "korva compare: %lld values, factor %9.7f, mean deviation %9.7f\n",
                  static_cast<long long>(study.used()), study.lastFactor(), study.meanDeviation());
    call.err() << summary;
    return kExitOk;
}

// --defect hands the whole run to the study. The study's own options are refused without it, so
// they are never silently ignored in a digest comparison.
int runCompare(Invocation& call) {
    if (call.option("--defect")) return runDefect(call);
    for (const char* name : {"--low", "--high", "--factor", "--read"})
        if (call.option(name)) throw UsageError(std::string(name) + " goes with --defect");
    // SIZE_MAX puts no limit on residues here; the size of a digest is bounded later, by its
    // estimated peptide count.
    SequenceInput input(call, {.residueLimit = SIZE_MAX, .fastaRecords = false});
    bool identical = false;
    // Without --show, or with "different", `identical` stays false. Any other word is a usage
    // error.
    if (const auto show = call.option("--show")) {
        if (equalsNoCase(*show, "identical")) identical = true;
        else if (!equalsNoCase(*show, "different"))
            throw UsageError("--show takes identical or different, not \"" + cp1252ToUtf8(*show) + "\"");
    }
    // The default tolerance is 0.01 Da. Zero is refused, because positiveOption is called without
    // allowZero.
    const double maxDiff = positiveOption(call, "--max-diff", 0.01);
    std::optional<ScatterSettings> scatter;
    if (const auto axes = call.option("--scatter")) {
        // The text is split at the first comma. "mass,hplc" gives x = mass and y = hplc.
        // "mass,hplc,pi" leaves "hplc,pi" for y, which axisOf refuses. A text with no comma is
        // refused here.
        const size_t comma = axes->find(',');
        if (comma == std::string::npos)
            throw UsageError("--scatter takes two quantities, X,Y (\"mass,hplc\"), not \"" + cp1252ToUtf8(*axes) + "\"");
        scatter.emplace();
        scatter->x = axisOf(axes->substr(0, comma));
        scatter->y = axisOf(axes->substr(comma + 1));
        // --by only makes sense with a scatter. Its default, digest, leaves byCount false; --by
        // given without --scatter is refused below.
        if (const auto by = call.option("--by")) {
            if (equalsNoCase(*by, "count")) scatter->byCount = true;
            else if (!equalsNoCase(*by, "digest"))
                throw UsageError("--by takes digest or count, not \"" + cp1252ToUtf8(*by) + "\"");
        }
    } else if (call.option("--by")) {
        throw UsageError("--by goes with --scatter");
    }
    DigestParameters parameters;
    // The missed-cleavage count is read before the engine loads. The enzymes are read after it,
    // because --enzyme names an entry of the settings' list, by name or slot number.
    parameters.partials = readMissedOption(call);
    call.loadEngine();
    const std::vector<EnzymeChoice> enzymes = readEnzymeOptions(call);
    // MassTable is taken by value, so --cys changes only this run's copy and not the global table.
    // The sequence source and the digest environment both point at this copy, so it must outlive
    // them; it lives until the function returns.
    MassTable table = globalMassTable();
    applyCysOption(call, table);
    input.source().setMassTable(&table);
    DigestEnvironment environment = digestEnvironmentOver(table);
    // The environment keeps only a pointer to the retention model, so the model is a local that
    // lives as long as the sessions.
    const RetentionModel model = DefaultRetentionModel();
    environment.retention = &model;
    std::vector<DigestSession> sessions;
    std::vector<CleavageSpecificity> rules;
    // There is one session and one cleavage rule per enzyme, kept at the same index e. Each
    // session gets its own copy of the parameters with that enzyme's CNBr product. An unnamed
    // enzyme is labelled with its specificity text.
    for (const EnzymeChoice& enzyme : enzymes) {
        CleavageSpecificity specificity = cleavageOf(enzyme, table);
        DigestParameters own = parameters;
        own.cnbr = enzyme.cnbr;
        sessions.emplace_back(environment, enzyme.name.empty() ? enzyme.specificity : enzyme.name, specificity, own,
                              TerminalChoice{});
        rules.push_back(std::move(specificity));
    }

    // `warned` marks a digest refused for its size. The output is still printed, but the exit code
    // becomes 1.
    bool warned = false;
    int64_t skipped = 0;
    std::vector<ComparedDigest> digests;
    std::vector<int32_t> sites;
    // forEach returns false when the input could not be read. The run then ends with exit 1 and
    // prints no table.
    const bool complete = input.forEach([&](const InputSequence& sequence) {
        // Database entries are used as stored. Typed sequences first go through typedResidues.
        const std::string residues = sequence.entry ? std::string(sequence.text) : typedResidues(sequence.text, true);
        for (size_t e = 0; e < sessions.size(); ++e) {
            // Once the digest cap is reached, each further (sequence, enzyme) pair is counted as
            // skipped, and the loop keeps going only to count them.
            if (digests.size() >= static_cast<size_t>(kMaxComparedDigests)) {
                ++skipped;
                continue;
            }
            // The peptide estimate is cleavage sites plus chain separators plus one, since each of
            // them cuts the chain once. It is then multiplied by (missed + 1). For example, 9
            // sites and no separator give 10 fragments; with --missed 2 that makes 30, far under
            // the 2,000,000 limit.
            rules[e].findSites(residues, sites);
            const auto fragments = static_cast<uint64_t>(
                sites.size() + std::count(residues.begin(), residues.end(), kChainSeparator) + 1);
            if (fragments * static_cast<uint64_t>(parameters.partials + 1) > kMaxCompareDigestPeptides) {
                call.err() << "korva compare: " << cp1252ToUtf8(sequence.label) << ": too many peptides; lower --missed\n";
                warned = true;
                continue;
            }
            DigestSequence digestInput;
            digestInput.residues = residues;
            // The digest uses the first N- and C-terminal groups of this run's mass table.
            digestInput.nTerminus = table.terminals.nTerminal[0].mass;
            digestInput.cTerminus = table.terminals.cTerminal[0].mass;
            PeptideList list;
            sessions[e].digestSequence(digestInput, list);
            // A digest is named by the sequence's name, or by its label when it has no name. The
            // peptides are moved into it, because the list is rebuilt for each pair.
            digests.push_back({std::string(sequence.name.empty() ? sequence.label : sequence.name),
                               sessions[e].request().enzymeName, residues, std::move(list.peptides)});
        }
    });
    if (!complete) return kExitBadInput;
    if (skipped)
        call.err() << "korva compare: at most " << kMaxComparedDigests << " digests are compared; " << skipped
                   << " left out\n";

    // With --scatter, the point table replaces the comparison table entirely.
    if (scatter) {
        const Scatter points = BuildScatter(digests, *scatter);
        TableStream out({"point", "x", "y", "count", "label"}, call.out(), call.json());
        for (size_t k = 0; k < points.points.size(); ++k) {
            const ScatterPoint& p = points.points[k];
            out.addRow({static_cast<long long>(k + 1), Fixed{p.x, kValueDecimals}, Fixed{p.y, kValueDecimals},
                        static_cast<long long>(p.count), p.label});
        }
        out.finish(true);
        if (points.leftOut) call.err() << "korva compare: " << ScatterInfo(points) << '\n';
        return warned ? kExitBadInput : kExitOk;
    }

    // BuildComparedTable returns both headings (digest < 0) and peptide lines. Each peptide line
    // refers to a digest and a peptide by index.
    const ComparedTable compared = BuildComparedTable(digests, identical, maxDiff);
    TableStream out({"group", "digest", "start", "end", "mono", "sequence"}, call.out(), call.json());
    long long group = 0;
    // For example, with --show different, three lines get groups 1, 2 and 3. With --show
    // identical, the sequence heading, two peptides, heading, one peptide gets groups 1, 1 and 2.
    for (const ComparedLine& line : compared.lines) {
        // A heading starts a group of identical peptides; without groups every line is its own.
        if (line.digest < 0 || !identical) ++group;
        if (line.digest < 0) continue;
        const ComparedDigest& digest = digests[static_cast<size_t>(line.digest)];
        const PeptideRecord& p = digest.peptides[static_cast<size_t>(line.peptide)];
        // The digest column is the digest's letter, from its index.
        out.addRow({group, std::string(1, DigestLetter(line.digest)), static_cast<long long>(p.start),
                    static_cast<long long>(p.end), Fixed{line.mass, kMassDecimals}, PeptideResidues(digest, p)});
    }
    out.finish(true);
    if (compared.leftOut)
        call.err() << "korva compare: the table takes the first " << kMaxComparedPeptides << " peptides; "
                   << compared.leftOut << " left out\n";
    return warned ? kExitBadInput : kExitOk;
}

}  // namespace

// The description and the options here are all that "korva compare --help" shows for this command.
CommandSpec compareCommand() {
    return {
        .name = "compare",
        .arguments = "SEQUENCE...",
        .summary = "peptides of several digests compared; their scatter; the mass-defect study of a mass list",
        .description =
            "Digests each SEQUENCE (or every entry of --fasta FILE) with each --enzyme (--rule, --cnbr) in turn; each\n"
            "(sequence, enzyme) pair is a digest, lettered A, B, ... in that order (at most 50 digests). The\n"
            "peptides of all digests (the first 5000) are compared by monoisotopic mass: --show different (the\n"
            "default) lists those no other peptide lies within --max-diff Da of, --show identical lists the groups of\n"
            "peptides within --max-diff of the group's first (group numbers in the first column).\n"
            "--scatter X,Y lists the points of the scatter of two of mass, hplc, pi and hydrophobicity: one per\n"
            "peptide (--by digest, labelled with the letter and the number), or peptides within 0.5 Da, 0.1 min,\n"
            "0.1 pH or 1.0 of a point merged into it (--by count, labelled with the letters), at most 5000 points.\n"
            "--defect FILE reads a mass list (the third tab-separated word of each line, the first --read lines,\n"
            "default 50000); masses m with low - 50 < m < high are divided by the mass-defect factor (by mass, or\n"
            "--factor F for all) and r = round(m / f) - m / f binned by round(m + 25) div 50: the mean r, the share\n"
            "of masses with |r / m| > 1.5e-4 and the count per bin (empty cells for an empty bin); the summary goes to\n"
            "stderr.",
        .options =
            {
                kFastaOption,
                {"--enzyme", "NAME|N", "an enzyme of the settings' list, by name or slot number (repeatable)"},
                {"--rule", "TEXT", "a cleavage specificity (\"/K/R-\\P\"; repeatable)"},
                {"--cnbr", "PRODUCT", "cyanogen bromide: homoserine or lactone"},
                {"--missed", "N", "missed cleavages, 0..100 (default 0)"},
                {"--cys", "STATE", "reduced or oxidised: the cysteine state of the mass table for this run"},
                {"--show", "WHICH", "different (default) or identical peptides"},
                {"--max-diff", "DA", "the mass tolerance of the comparison (default 0.01)"},
                {"--scatter", "X,Y", "the scatter's points: two of mass, hplc, pi, hydrophobicity"},
                {"--by", "WHAT", "digest (default) or count: how the scatter colours its points"},
                {"--defect", "FILE", "the mass-defect study of a tab-separated peptide mass list"},
                {"--low", "DA", "lowest mass of the study (default 500)"},
                {"--high", "DA", "highest mass of the study, at most 4000 (default 4000)"},
                {"--factor", "F", "one mass-defect factor for every mass (default: by mass)"},
                {"--read", "N", "lines of the mass list read (default 50000)"},
            },
        .run = runCompare,
    };
}

}  // namespace korva::cli
