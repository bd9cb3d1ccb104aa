// korva composition: where a peptide of a measured amino-acid composition can lie in sequences, as the composition
// search window's curve shows it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/sequence_input.h"
#include "core/mass_table.h"
#include "graphs/composition_search.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"
#include "platform/text_case.h"

namespace korva::cli {

namespace {

// Far beyond any peptide an analysis is run on, and small enough that the window stays an int.
constexpr long long kMaxExtraResidues = 100000;
// The limit is a double so that the parsed count is compared with it directly. 100000 residues in
// tenths (1,000,000) still fits in an int32.
constexpr double kMaxTargetResidues = 100000;

// Items are separated by commas, and empty items are skipped, so "D=2,,T=1," passes. Each item
// needs a letter, "=" and at least one character of count, so "D=" is refused. Duplicates are
// checked after B and Z are mapped, so "D=1,B=2" is refused as D given twice.
CompositionRequest readTarget(const Invocation& call) {
    const std::optional<std::string> text = call.option("--target");
    // The target has no default; without --target the run stops with exit 2.
    if (!text) throw UsageError("give the composition with --target D=2.5,T=1,...");
    CompositionRequest request;
    std::string_view rest = *text;
    std::string seen;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (item.empty()) continue;
        const auto bad = [&](const std::string& why) {
            return UsageError("--target: " + why + " in \"" + cp1252ToUtf8(std::string(item)) +
                              "\"; give LETTER=COUNT pairs such as D=2.5,T=1");
        };
        if (item.size() < 3 || item[1] != '=') throw bad("no LETTER=COUNT");
        char letter = asciiUpper(item[0]);
        // An analysis gives Asx and Glx; B and Z name them, N and Q are counted with D and E.
        if (letter == 'B') letter = 'D';
        if (letter == 'Z') letter = 'E';
        const int slot = CompositionSlot(letter);
        if (slot < 0) throw bad("no residue letter");
        if (seen.find(letter) != std::string::npos) throw bad(std::string(1, letter) + " given twice");
        seen += letter;
        const std::optional<double> count = parseDouble(item.substr(2));
        // Writing the test as !(*count >= 0) also refuses NaN.
        if (!count || !(*count >= 0) || *count > kMaxTargetResidues) throw bad("no count from 0 to 100000");
        // Counts are stored in tenths, rounded half up. 2.5 gives 25, and 2.54 gives 25.4 + 0.5 =
        // 25.9, which truncates to 25.
        request.target[static_cast<size_t>(slot)] = static_cast<int32_t>(*count * 10 + 0.5);
    }
    // --extra is optional and must be a whole number from 0 to the limit. When it is absent, the
    // request keeps its default.
    if (const std::optional<std::string> extra = call.option("--extra")) {
        const std::optional<long long> n = parseInteger(*extra);
        if (!n || *n < 0 || *n > kMaxExtraResidues)
            throw UsageError("--extra takes a number of residues from 0 to 100000, not \"" + cp1252ToUtf8(*extra) + "\"");
        request.extraResidues = static_cast<int32_t>(*n);
    }
    return request;
}

// No value means every point of the curve is printed. A given K must be at least 1.
std::optional<size_t> readMinima(const Invocation& call) {
    const std::optional<std::string> text = call.option("--minima");
    if (!text) return std::nullopt;
    const std::optional<long long> k = parseInteger(*text);
    if (!k || *k < 1) throw UsageError("--minima takes a number from 1, not \"" + cp1252ToUtf8(*text) + "\"");
    return static_cast<size_t>(*k);
}

// Every option is checked before the engine loads, so a usage error is reported without loading
// the settings or the mass table.
int runComposition(Invocation& call) {
    SequenceInput input(call, {.residueLimit = kMaxPlainResidues, .fastaRecords = false});
    const CompositionRequest request = readTarget(call);
    const std::optional<size_t> minima = readMinima(call);
    call.loadEngine();
    input.source().setMassTable(&globalMassTable());

    TableStream out({"name", "position", "index", "first", "last", "window"}, call.out(), call.json());
    // One row is reused for every line. Its string cells are assigned in place, which relies on
    // the first and last cells holding strings, as set up here.
    std::vector<Cell> row = {std::string(), 0LL, 0LL, 0LL, 0LL, std::string()};
    bool warned = false;
    // `typed` lives outside the callback because `residues` may view it. The view must stay valid
    // while this sequence's rows are printed.
    std::string typed;
    const bool complete = input.forEach([&](const InputSequence& sequence) {
        std::string_view residues = sequence.text;
        if (!sequence.entry) {
            typed = typedResidues(sequence.text, true);
            residues = typed;
        }
        const CompositionCurve curve = ComputeCompositionCurve(residues, 1, request);
        // A sequence without any curve is named on stderr and skipped. The other sequences are
        // still printed, and the run ends with exit 1.
        if (curve.points.empty()) {
            call.err() << "korva composition: " << cp1252ToUtf8(sequence.label) << ": " << NoCurveText(curve) << '\n';
            warned = true;
            return;
        }
        const int32_t half = curve.window.half;
        std::get<std::string>(row[0]).assign(sequence.name.empty() ? sequence.label : sequence.name);
        const auto print = [&](const CompositionPoint& point) {
            row[1] = static_cast<long long>(point.position);
            row[2] = static_cast<long long>(point.index);
            // The window's ends are the centre minus and plus `half`. For example, centre 10 with
            // half 3 gives residues 7 to 13.
            row[3] = static_cast<long long>(point.position - half);
            row[4] = static_cast<long long>(point.position + half);
            std::get<std::string>(row[5]).assign(WindowResidues(residues, point.position, half));
            out.addRow(row);
        };
        // With --minima, only the K points chosen by LowestPoints are printed. Otherwise every
        // point of the curve is printed, in curve order.
        if (minima) {
            for (const CompositionPoint& point : LowestPoints(curve, *minima)) print(point);
        } else {
            for (const CompositionPoint& point : curve.points) print(point);
        }
    });
    out.finish(complete);
    // Exit 1 when the input stopped early or any sequence had no curve.
    return complete && !warned ? kExitOk : kExitBadInput;
}

}  // namespace

// The description is the full help for the command; it spells out how the window's width follows
// from the target total.
CommandSpec compositionCommand() {
    return {
        .name = "composition",
        .arguments = "SEQUENCE...",
        .summary = "where a peptide of a measured amino-acid composition can lie: the composition index",
        .description =
            "Slides a window along each SEQUENCE (or every entry of --fasta FILE) and prints, at every centre\n"
            "whose window lies wholly in the sequence, the composition index: the sum over the twenty residues of\n"
            "|target - count| in tenths of a residue. Low values mark where the peptide can lie (0: a perfect\n"
            "match). --target gives the measured counts, one decimal, as LETTER=COUNT pairs; N and Q (and B, Z) are\n"
            "counted with D and E, in the target and in the sequence alike, since an analysis gives Asx and Glx.\n"
            "Letters outside the twenty count nowhere. The window is total + 1 residues for an even total and\n"
            "total for an odd one (total = the target's residues, rounded), widened by --extra N residues on\n"
            "either side. A window holding a chain separator \"-\" has no index. A sequence shorter than the\n"
            "window, or without a window inside one chain, is named on stderr (exit code 1).\n"
            "Rows: name, the centre position, the index, the window's first and last residue and its residues;\n"
            "--minima K keeps the K lowest indices of each sequence, lowest first (ties by position).",
        .options =
            {
                kFastaOption,
                {"--target", "LIST", "the measured composition: D=2.5,T=1,... (residues, one decimal)"},
                {"--extra", "N", "residues added on either side of the window (default 0)"},
                {"--minima", "K", "only the K lowest indices of each sequence"},
            },
        .run = runComposition,
    };
}

}  // namespace korva::cli
