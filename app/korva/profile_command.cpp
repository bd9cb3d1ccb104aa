// korva profile: the window sums the hydrophobicity, user and primer multiplicity graphs draw, one row per
// residue and curve, for sequences given as arguments or read from a sequence file of any size.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/sequence_input.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "graphs/antigenic_sites.h"
#include "graphs/residue_profiles.h"
#include "graphs/secondary_structure.h"
#include "graphs/user_graph.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

// The first three kinds print a value for every residue; Gor, Antigenicity, Hydrophilicity and
// Turns print rows only at the positions their curve covers.
enum class ProfileKind { Hydrophobicity, User, Primer, Gor, Antigenicity, Hydrophilicity, Turns };

struct ProfileOptions {
    ProfileKind kind = ProfileKind::Hydrophobicity;
    // Used as the hydrophobicity window; the other kinds do not read it.
    int window = kDefaultHydrophobicityWindow;
    UserGraphDefinition graph;   // the user graph, when that is the kind
};

// Returns fallback when --window is absent, without checking it; a given value must be an odd
// integer in 1..largest, so with largest 23, "7" passes and "8" or "25" throws.
int windowOption(const Invocation& call, int largest, int fallback) {
    const std::optional<std::string> text = call.option("--window");
    if (!text) return fallback;
    const std::optional<long long> window = parseInteger(*text);
    // The windows offer odd sizes only; a silently lowered even size would not be the profile asked for.
    if (!window || *window < 1 || *window > largest || *window % 2 == 0)
        throw UsageError("--window takes an odd size from 1 to " + std::to_string(largest) + ", not \"" +
                         cp1252ToUtf8(*text) + "\"");
    return static_cast<int>(*window);
}

ProfileOptions readOptions(const Invocation& call) {
    ProfileOptions options;
    // No --kind means hydrophobicity.
    const std::string kind = call.option("--kind").value_or("hydrophobicity");
    if (kind == "hydrophobicity") {
        options.kind = ProfileKind::Hydrophobicity;
        options.window = windowOption(call, kMaxHydrophobicityWindow, kDefaultHydrophobicityWindow);
    } else if (kind == "user") {
        options.kind = ProfileKind::User;
        const std::optional<std::string> path = call.pathOption("--graph");
        if (!path) throw UsageError("--kind user needs --graph FILE.ugf");
        UserGraphReadResult read = ReadUserGraphFile(*path);
        // The error names the --graph text as typed, not the resolved path.
        if (!read.graph) throw InputError(cp1252ToUtf8(*call.option("--graph")) + ": " + read.error);
        options.graph = std::move(*read.graph);
        // The graph file's own smoothing is the fallback, so --window overrides it and is bounded
        // by kMaxSmoothing, while the file's value is taken unchecked.
        options.graph.smoothing = windowOption(call, kMaxSmoothing, options.graph.smoothing);
    } else if (kind == "primer") {
        options.kind = ProfileKind::Primer;
        // The primer kind refuses --window rather than ignoring it.
        if (call.option("--window")) throw UsageError("the primer profile has its own windows (3, 5, 7 and 9)");
    } else if (kind == "gor" || kind == "antigenicity" || kind == "hydrophilicity" || kind == "turns") {
        options.kind = kind == "gor"              ? ProfileKind::Gor
                       : kind == "antigenicity"   ? ProfileKind::Antigenicity
                       : kind == "hydrophilicity" ? ProfileKind::Hydrophilicity
                                                  : ProfileKind::Turns;
        if (call.option("--window")) throw UsageError("the " + kind + " profile has its own window");
    } else {
        throw UsageError("--kind takes hydrophobicity, user, primer, gor, antigenicity, hydrophilicity or turns, "
                         "not \"" + cp1252ToUtf8(kind) + "\"");
    }
    // Checked after the kind is validated, so an unknown --kind is reported before a stray
    // --graph.
    if (options.kind != ProfileKind::User && call.option("--graph"))
        throw UsageError("--graph belongs to --kind user");
    return options;
}

// Streams rows as each sequence is added instead of collecting them; warned_ records whether any
// warning went to stderr, which decides the exit code.
class ProfileRun {
public:
    // Only references to call, options and table are kept, so all three must outlive the run; out_
    // writes to the call's stdout, in JSON when --json is set.
    ProfileRun(Invocation& call, const ProfileOptions& options, const MassTable& table)
        : call_(call), options_(options), table_(table),
          out_({"name", "curve", "position", "residue", "value"}, call.out(), call.json()) {}

    // length is passed apart from residues so a file entry's own length can be checked; one over
    // kMaxResidues (12000 against 10000, say) is skipped with a warning before any curve is
    // computed.
    void add(std::string_view name, std::string_view residues, uint64_t length, std::string_view label) {
        if (length > static_cast<uint64_t>(kMaxResidues)) {
            warn(label, std::to_string(length) + " residues, more than the " + std::to_string(kMaxResidues) +
                            " a sequence holds; no profile printed");
            return;
        }
        switch (options_.kind) {
            case ProfileKind::Hydrophobicity:
                print(name, "hydrophobicity", residues, HydrophobicityProfile(residues, options_.window));
                break;
            case ProfileKind::Primer: {
                const auto curves = PrimerMultiplicity(residues);
                // kPrimerLegends is indexed with each curve's index, one legend per curve
                // PrimerMultiplicity returns.
                for (size_t c = 0; c < curves.size(); ++c) print(name, kPrimerLegends[c], residues, curves[c]);
                break;
            }
            case ProfileKind::User: {
                const UserGraphCurves result = ComputeUserGraph(options_.graph, residues, table_);
                // Unknown residues only warn; the curves are still printed with those residues
                // counted as 0.
                if (result.unknownResidues > 0)
                    warn(label, std::to_string(result.unknownResidues) +
                                    " residue(s) without a row of the user graph, counted as 0");
                for (int g = 0; g < options_.graph.graphCount; ++g) {
                    const std::string& id = options_.graph.ids[static_cast<size_t>(g)];
                    // A graph without an id is named by its 1-based number, the third unnamed one
                    // as "graph 3".
                    print(name, id.empty() ? "graph " + std::to_string(g + 1) : id, residues,
                          result.curves[static_cast<size_t>(g)]);
                }
                break;
            }
            case ProfileKind::Gor: {
                const GorPrediction gor = PredictGor(residues);
                for (size_t s = 0; s < kGorStates; ++s) {
                    ResidueCurve curve;
                    // Each state's sums are copied into a curve that starts at the first predicted
                    // position, or 0 when there is none.
                    curve.firstResidue = gor.positions.empty() ? 0 : gor.positions.front();
                    curve.values.assign(gor.sums[s].begin(), gor.sums[s].end());
                    printPoints(name, kGorStateTitles[s], residues, curve, 0);
                }
                if (gor.incomplete) warnIncomplete(label);
                break;
            }
            case ProfileKind::Antigenicity:
                printPoints(name, "antigenicity", residues, AntigenicityCurve(residues), 10);
                break;
            case ProfileKind::Hydrophilicity:
                printPoints(name, "hydrophilicity", residues, HydrophilicityCurve(residues), 10);
                break;
            case ProfileKind::Turns:
                printPoints(name, "turns", residues, TurnCurve(residues), 2);
                // The turn curve carries no completeness flag, so a second GOR prediction is run
                // only to learn whether the tables are incomplete.
                if (PredictGor(residues).incomplete) warnIncomplete(label);
                break;
        }
    }

    // Set only by warn; warnIncomplete leaves it alone, so an incomplete GOR table does not change
    // the exit code.
    bool warned() const { return warned_; }
    void finish(bool complete) { out_.finish(complete); }

private:
    void warn(std::string_view label, const std::string& text) {
        warned_ = true;
        call_.err() << "korva profile: " << cp1252ToUtf8(label) << ": " << text << '\n';
    }

    // The row cells are assigned in place: a database of a hundred thousand proteins prints tens of millions.
    void print(std::string_view name, std::string_view curve, std::string_view residues,
               const std::vector<int64_t>& values) {
        // row_'s cells 0, 1 and 3 stay strings from their initializer, so these std::get calls
        // hold and reuse the strings' capacity.
        std::get<std::string>(row_[0]).assign(name);
        std::get<std::string>(row_[1]).assign(curve);
        // Positions run from 1 to the residue count and index values directly, so values[0] is
        // never printed.
        for (size_t p = 1; p <= residues.size(); ++p) {
            row_[2] = static_cast<long long>(p);
            std::get<std::string>(row_[3]).assign(1, residues[p - 1]);
            row_[4] = static_cast<long long>(values[p]);
            out_.addRow(row_);
        }
    }

    // The curves of the structure windows have points only where their window fits; decimals 0 prints integers.
    void printPoints(std::string_view name, std::string_view curveName, std::string_view residues,
                     const ResidueCurve& curve, int decimals) {
        // Unlike print, a fresh row is built on each call.
        std::vector<Cell> row = {std::string(name), std::string(curveName), 0LL, std::string(), 0LL};
        for (size_t i = 0; i < curve.values.size(); ++i) {
            // Positions are 1-based: with firstResidue 9, i = 0 prints position 9 and residue
            // residues[8].
            const int position = curve.firstResidue + static_cast<int>(i);
            row[2] = static_cast<long long>(position);
            std::get<std::string>(row[3]).assign(1, residues[static_cast<size_t>(position - 1)]);
            if (decimals == 0)
                row[4] = static_cast<long long>(curve.values[i]);
            else
                row[4] = Fixed{curve.values[i], decimals};
            out_.addRow(row);
        }
    }

    // Said once per run: the sums use table rows typed so far.
    void warnIncomplete(std::string_view label) {
        // Later sequences of the same run are not warned again, whatever their label.
        if (incompleteSaid_) return;
        incompleteSaid_ = true;
        call_.err() << "korva profile: " << cp1252ToUtf8(label)
                    << ": the GOR tables hold only part of their rows so far; residues without a row counted 0\n";
    }

    bool incompleteSaid_ = false;
    Invocation& call_;
    const ProfileOptions& options_;
    const MassTable& table_;
    TableStream out_;
    std::vector<Cell> row_ = {std::string(), std::string(), 0LL, std::string(), 0LL};
    bool warned_ = false;
};

// The options, the user graph file among them, are read in readOptions before loadEngine runs.
int runProfile(Invocation& call) {
    // The user graph file and the sequence file are read before the engine's start-up changes the current folder.
    SequenceInput input(call, {.fastaRecords = false});
    const ProfileOptions options = readOptions(call);
    call.loadEngine();
    const MassTable& table = globalMassTable();
    // The input source is given the global table, the one the run itself uses.
    input.source().setMassTable(&table);

    ProfileRun run(call, options, table);
    // Reused for every typed sequence; file entries pass their text and their own length directly.
    std::string residues;
    const bool complete = input.forEach([&](const InputSequence& sequence) {
        if (sequence.entry) {
            run.add(sequence.name, sequence.text, sequence.entry->length, sequence.label);
        } else {
            residues = typedResidues(sequence.text, true);
            run.add(sequence.name, residues, residues.size(), sequence.label);
        }
    });
    run.finish(complete);
    // Exit 0 only when the input was read completely and no warning was given.
    return complete && !run.warned() ? kExitOk : kExitBadInput;
}

}  // namespace

CommandSpec profileCommand() {
    return {
        .name = "profile",
        .arguments = "SEQUENCE...",
        .summary = "hydrophobicity, user graph and primer multiplicity profiles along sequences",
        .description =
            "One row per residue and curve: the sum over the window centred on the residue, as the graph\n"
            "windows draw it (sums, not means; 0 where the window does not fit inside the sequence).\n"
            "--kind hydrophobicity (default): Kyte-Doolittle hydropathy x 10 (B counts -35), --window an odd\n"
            "size 1..23, default 7. --kind user: the graphs of a user graph file (--graph FILE.ugf), its\n"
            "smoothing window unless --window (odd, 1..15) says otherwise; a residue without a row counts 0 and\n"
            "is reported on stderr (exit code 1). --kind primer: the codon choices summed over 3, 5, 7 and 9\n"
            "residues (curves 9mer, 15mer, 21mer, 27mer). The structure windows' curves have rows only where\n"
            "their window fits: --kind gor the four GOR I sums in hundredths at 9 .. length - 8 (curves\n"
            "Alpha-helix, Beta-Sheet, Beta-turn, Random coil); antigenicity, (Kolaskar-Tongaonkar mean over 7 - 1)\n"
            "x 10, and hydrophilicity, the Hopp-Woods mean over 7, at 4 .. length - 3; turns, the GOR turn sum / 100\n"
            "at 9 .. length - 8.\n"
            "\"-\" alone reads sequences from standard input, one per line; --fasta reads every entry of a\n"
            "FastA, Swiss-Prot/EMBL, GenBank or library file (\"-\" = standard input, .gz read directly).\n"
            "A sequence longer than the 10000 residues a sequence holds is skipped with a warning (exit code 1).",
        .options =
            {
                kFastaOption,
                {"--kind", "KIND", "hydrophobicity (default), user, primer, gor, antigenicity, hydrophilicity, turns"},
                {"--window", "N", "odd window size: 1..23 for hydrophobicity, 1..15 for a user graph"},
                {"--graph", "FILE", "the user graph file (.ugf) of --kind user"},
            },
        .run = runProfile,
    };
}

}  // namespace korva::cli
