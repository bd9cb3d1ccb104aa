// korva dotplot: the dots of the dot-plot window (window scores centred on each pair, with their grey levels) or
// the points of the dot-plot chart (short forward sums), for two sequences.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/sequence_input.h"
#include "core/sequence_record.h"
#include "graphs/dot_plot.h"
#include "platform/file_util.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

// A highest score of any window: 29 pairs of W against W.
constexpr int kHighestWindowScore = kDotPlotMaxWindow * 25;

// Returns the fallback when the option is absent. Bounds are inclusive: with low 1 and high 29,
// "29" passes, while "30", "-1" and "abc" are usage errors naming the range and the typed text.
int integerOption(const Invocation& call, const char* name, int low, int high, int fallback, const char* what) {
    const std::optional<std::string> text = call.option(name);
    if (!text) return fallback;
    const std::optional<long long> value = parseInteger(*text);
    if (!value || *value < low || *value > high)
        throw UsageError(std::string(name) + " takes " + what + " from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not \"" + cp1252ToUtf8(*text) + "\"");
    return static_cast<int>(*value);
}

// Only these three lowercase words are accepted; "PAM250" is refused.
DotPlotMatrix matrixOption(const Invocation& call, DotPlotMatrix fallback) {
    const std::optional<std::string> text = call.option("--matrix");
    if (!text) return fallback;
    if (*text == "pam250") return DotPlotMatrix::Pam250;
    if (*text == "identity") return DotPlotMatrix::Identity;
    if (*text == "chemical") return DotPlotMatrix::Chemical;
    throw UsageError("--matrix takes pam250, identity or chemical, not \"" + cp1252ToUtf8(*text) + "\"");
}

struct Pair {
    std::string x, y;
};

// Entries keep their text as read, while typed sequences pass through typedResidues first. Labels
// are kept only for the length message. Anything other than exactly two sequences is refused, as
// is a sequence longer than kMaxResidues, which is checked per sequence.
Pair readPair(SequenceInput& input) {
    std::vector<std::string> residues;
    std::vector<std::string> labels;
    const bool complete = input.forEach([&](const InputSequence& sequence) {
        residues.push_back(sequence.entry ? std::string(sequence.text) : typedResidues(sequence.text, true));
        labels.emplace_back(sequence.label);
    });
    if (!complete) throw InputError("the sequences could not be read whole");
    if (residues.size() != 2)
        throw InputError("a dot plot compares two sequences, " + std::to_string(residues.size()) + " given");
    for (size_t k = 0; k < 2; ++k)
        if (residues[k].size() > static_cast<size_t>(kMaxResidues))
            throw InputError(cp1252ToUtf8(labels[k]) + ": " + std::to_string(residues[k].size()) +
                             " residues, more than the " + std::to_string(kMaxResidues) + " a sequence holds");
    return {std::move(residues[0]), std::move(residues[1])};
}

// An option of the other mode is an error rather than silently ignored.
void refuseOptions(const Invocation& call, std::initializer_list<const char*> names, const char* belongs) {
    for (const char* name : names)
        if (call.option(name)) throw UsageError(std::string(name) + " belongs to " + belongs);
}

// The picture one pixel a pair, X across and Y down, as a binary grey map.
std::string greyMap(const DotPlotLevels& levels, int gray) {
    // The binary grey-map header: width lenX, height lenY, largest value 255. One byte per level
    // follows, in the order of levels.levels, each turned into a grey by DotGrey.
    std::string image = "P5\n" + std::to_string(levels.lenX) + " " + std::to_string(levels.lenY) + "\n255\n";
    const size_t header = image.size();
    image.resize(header + levels.levels.size());
    for (size_t k = 0; k < levels.levels.size(); ++k)
        image[header + k] = static_cast<char>(DotGrey(levels.levels[k], gray));
    return image;
}

// Streams one row per dot while the window scores are scanned row by row. The optional picture is
// computed separately, afterwards.
int runPlot(Invocation& call, const Pair& pair) {
    refuseOptions(call, {"--length", "--threshold"}, "--chart");
    DotPlotParameters parameters;
    parameters.window = integerOption(call, "--window", kDotPlotMinWindow, kDotPlotMaxWindow, kDotPlotDefaultWindow,
                                      "an odd size");
    // The range check lets even sizes through, so parity is checked on its own: 12 is refused, 13
    // passes.
    if (parameters.window % 2 == 0)
        throw UsageError("--window takes an odd size from 1 to 29, not " + std::to_string(parameters.window));
    parameters.cutoff = integerOption(call, "--cutoff", 0, kHighestWindowScore, kDotPlotDefaultCutoff, "a score");
    parameters.gray = integerOption(call, "--gray", 0, kDotPlotMaxGray, 0, "a grey level");
    parameters.matrix = matrixOption(call, DotPlotMatrix::Pam250);
    const std::optional<std::string> pgm = call.pathOption("--pgm");

    TableStream out({"x", "y", "score", "level"}, call.out(), call.json());
    // One row buffer, overwritten and added for each dot.
    std::vector<Cell> row = {0LL, 0LL, 0LL, 0LL};
    // Half the window: 13 gives 6, so only centres from h + 1 to lenX - h have the whole window
    // inside X.
    const int h = parameters.window / 2;
    // The lowest score with a level above 0; most pairs of a plot lie below it.
    const int weakest = parameters.gray == 0 ? parameters.cutoff : parameters.cutoff - 5 * parameters.gray + 1;
    const int lenX = static_cast<int>(pair.x.size());
    ScanWindowScores(DotPlotIndex(pair.x), lenX, DotPlotIndex(pair.y), static_cast<int>(pair.y.size()),
                     parameters.window, parameters.matrix, [&](int j, const int32_t* scores) {
                         // Centres are taken in blocks of 32 from h + 1. With lenX 100 and h 6,
                         // blocks start at 7, 39 and 71, and the last one stops at 94.
                         for (int block = h + 1; block <= lenX - h; block += 32) {
                             // A block's maximum runs on vector lanes; most blocks hold no dot at all.
                             const int end = std::min(block + 32, lenX - h + 1);
                             // Starting at 0 means a block is never skipped when weakest is 0 or
                             // below (cutoff 0, gray 12 gives -59). The inner test still filters
                             // each score.
                             int32_t highest = 0;
                             for (int i = block; i < end; ++i) highest = std::max(highest, scores[i]);
                             // With cutoff 120 and gray 4, weakest is 101: 101 + 20 - 120 = 1 is
                             // above 0, while 100 gives 0 and is no dot.
                             if (highest < weakest) continue;
                             for (int i = block; i < end; ++i) {
                             if (scores[i] < weakest) continue;
                             const int level = DotLevel(scores[i], parameters.cutoff, parameters.gray);
                             row[0] = static_cast<long long>(i);
                             row[1] = static_cast<long long>(j);
                             row[2] = static_cast<long long>(scores[i]);
                             row[3] = static_cast<long long>(level);
                             out.addRow(row);
                             }
                         }
                         return true;
                     });
    out.finish();
    // The picture covers every pair, not just the listed dots, and is written only after the table
    // is finished. A write failure is reported after the rows are out.
    if (pgm) {
        const WriteResult written =
            writeFileAtomically(*pgm, greyMap(ComputeDotPlotLevels(pair.x, pair.y, parameters), parameters.gray));
        if (!written) throw InputError("--pgm: " + written.error);
    }
    return kExitOk;
}

// Every i from 1 to lenX is a point candidate, since sums running past a sequence's end count
// those positions as 0. The threshold ceiling is 25 for each compared pair.
int runChart(Invocation& call, const Pair& pair) {
    refuseOptions(call, {"--window", "--cutoff", "--gray", "--pgm"}, "the dot plot, not --chart");
    DotChartParameters parameters;
    parameters.length = integerOption(call, "--length", 1, kDotChartMaxLength, 1, "a comparison length");
    parameters.threshold =
        integerOption(call, "--threshold", 0, kDotChartMaxLength * 25, kDotChartDefaultThreshold, "a score");
    parameters.matrix = matrixOption(call, DotPlotMatrix::Identity);
    TableStream out({"x", "y", "score"}, call.out(), call.json());
    std::vector<Cell> row = {0LL, 0LL, 0LL};
    const int lenX = static_cast<int>(pair.x.size());
    ScanChartScores(pair.x, pair.y, parameters.length, parameters.matrix, [&](int j, const int32_t* scores) {
        for (int i = 1; i <= lenX; ++i) {
            if (scores[i] < parameters.threshold) continue;
            row[0] = static_cast<long long>(i);
            row[1] = static_cast<long long>(j);
            row[2] = static_cast<long long>(scores[i]);
            out.addRow(row);
        }
        return true;
    });
    out.finish();
    return kExitOk;
}

// The two sequences are read before any mode option is checked, so input errors come first; FASTA
// records are not split here.
int runDotPlot(Invocation& call) {
    SequenceInput input(call, {.arguments = "X Y", .fastaRecords = false});
    const Pair pair = readPair(input);
    return call.flag("--chart") ? runChart(call, pair) : runPlot(call, pair);
}

}  // namespace

// No positional arguments is allowed, for --fasta; two typed sequences is the maximum.
CommandSpec dotPlotCommand() {
    return {
        .name = "dotplot",
        .arguments = "X Y",
        .summary = "the dots of a dot plot or the points of a dot-plot chart of two sequences",
        .description =
            "Dot plot: one row per dot (x, y, score, level): the score is the sum of the matrix over the window of\n"
            "pairs centred on (x, y) along the diagonal, only where the window lies inside both sequences. Without\n"
            "--gray a pair at or above the cut-off is a dot of level 63 (black); with --gray G every pair whose\n"
            "score + 5G - cut-off is above 0 is a dot of that level, at most 63 (the window draws it in grey\n"
            "255 - 4 x level). --pgm FILE writes the picture, one pixel per pair, as a binary grey map.\n"
            "The cut-off may go up to 725, the highest score of a window; the window's track bar stops at 250.\n"
            "--chart: one row per point (x, y, score): the sum over the L pairs from (x, y) forwards, positions past\n"
            "a sequence's end scoring 0, for every pair at or above the threshold.\n"
            "Matrices: pam250 (PAM250 + 8; the plot's default), identity (12 for the same residue; the chart's\n"
            "default), chemical (12 the same, 6 within D N E Q, T S, K H R, V I L, Y F W). Letters other than the\n"
            "20 standard residues score 0.\n"
            "X and Y are typed sequences (\"-\" reads one per line of standard input), or --fasta names a file of\n"
            "exactly two entries; each holds at most 10000 residues.",
        .minArguments = 0,
        .maxArguments = 2,
        .options =
            {
                kFastaOption,
                {"--window", "W", "odd window 1..29 (default 13)"},
                {"--cutoff", "N", "the score a dot needs, 0..725 (default 120)"},
                {"--gray", "G", "grey levels 0..12 (default 0: black dots only)"},
                {"--matrix", "NAME", "pam250, identity or chemical"},
                {"--pgm", "FILE", "also write the picture as a grey map"},
                {"--chart", "", "the chart's points instead of the plot's dots"},
                {"--length", "L", "chart: comparison length 1..5 (default 1)"},
                {"--threshold", "T", "chart: the score a point needs (default 12)"},
            },
        .run = runDotPlot,
    };
}

}  // namespace korva::cli
