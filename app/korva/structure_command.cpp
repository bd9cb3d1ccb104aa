// korva structure, antigenic and wheel: the secondary structure states, the antigenic sites and peptides, and the
// helical wheel positions the structure windows show, for sequences given as arguments or read from a file.
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/sequence_input.h"
#include "app/korva/table_writer.h"
#include "core/mass_table.h"
#include "graphs/antigenic_sites.h"
#include "graphs/helical_wheel.h"
#include "graphs/secondary_structure.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

// The residues of one input sequence: typed ones cleaned up, a file entry's as they are.
std::string residuesOf(const InputSequence& sequence) {
    // A file entry's text is passed on unchanged, while text typed as an argument goes through
    // typedResidues first; both reach the predictions as a std::string.
    return sequence.entry ? std::string(sequence.text) : typedResidues(sequence.text, true);
}

// Runs `visit` over the sequences of the command's input, with the engine loaded as the windows have it.
bool forEachSequence(Invocation& call, const std::function<void(const InputSequence&, const std::string&)>& visit) {
    // The input reader is built from the invocation before the engine loads, and the mass table is
    // set on its source only after loadEngine. The bool returned is input.forEach's result:
    // runStructure and runAntigenic take it as whether the whole input was read, and it decides
    // their finish(complete) and exit code.
    SequenceInput input(call, {});
    call.loadEngine();
    input.source().setMassTable(&globalMassTable());
    return input.forEach([&](const InputSequence& sequence) { visit(sequence, residuesOf(sequence)); });
}

// Splits at every comma and always returns at least one part, keeping empty ones: "a,h" gives "a"
// and "h", "" gives one empty part, and "a,,t" gives "a", "" and "t". Every caller here rejects an
// empty part.
std::vector<std::string_view> splitCommas(std::string_view text) {
    std::vector<std::string_view> parts;
    while (true) {
        const size_t comma = text.find(',');
        parts.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) return parts;
        text = text.substr(comma + 1);
    }
}

// The value returned indexes the enabled, cutoffs and runs arrays of AntigenicSettings. Only the
// exact lower-case letters match; "A", "ah" or "" give -1, which every caller turns into a
// UsageError.
int predictionOf(std::string_view letter) {
    if (letter == "a") return static_cast<int>(Prediction::Antigenicity);
    if (letter == "h") return static_cast<int>(Prediction::Hydrophilicity);
    if (letter == "t") return static_cast<int>(Prediction::Turns);
    return -1;
}

// --cutoff a=V,h=V,t=V and --run a=N,...: a value per prediction letter.
template <class Read>
void readPerPrediction(const Invocation& call, std::string_view option, Read read) {
    const std::optional<std::string> text = call.option(option);
    if (!text) return;
    // Each comma-separated part must be LETTER=VALUE: "a=0.5,h=1" calls read with (antigenicity,
    // "0.5") and then with (hydrophilicity, "1"). A letter given twice is read twice, and both
    // readers below let the later value stand.
    for (std::string_view part : splitCommas(*text)) {
        const size_t equals = part.find('=');
        const int p = equals == std::string_view::npos ? -1 : predictionOf(part.substr(0, equals));
        // Without '=', p is -1 and the || stops before read is called, so the substring past npos
        // is never used. One bad part rejects the whole option, and the message quotes all of its
        // text.
        if (p < 0 || !read(p, part.substr(equals + 1)))
            throw UsageError(std::string(option) + " takes a=VALUE,h=VALUE,t=VALUE, not \"" + cp1252ToUtf8(*text) + "\"");
    }
}

// ----- structure -----

// Millions of rows for a protein database: TSV lines are put together here, numbers by to_chars, and written in
// large pieces; --json goes through the table writer.
class StructureRows {
public:
    // table_ exists only with --json. In TSV mode it stays null and the rows are built by hand in
    // buffer_, so add and finish both branch on it.
    explicit StructureRows(Invocation& call)
        : call_(call),
          table_(call.json() ? std::make_unique<TableStream>(std::vector<std::string>{"name", "position", "residue",
                                                                                      "helix", "sheet", "turn", "coil",
                                                                                      "state"},
                                                             call.out(), true)
                             : nullptr) {}

    void add(std::string_view name, std::string_view residues, const GorPrediction& gor) {
        if (table_) {
            // One row vector serves every position of the sequence: the name cell is set once, and
            // cells 1 to 7 are overwritten on each pass.
            std::vector<Cell> row = {std::string(name), 0LL, std::string(), 0LL, 0LL, 0LL, 0LL, std::string()};
            for (size_t i = 0; i < gor.positions.size(); ++i) {
                row[1] = static_cast<long long>(gor.positions[i]);
                // GOR positions count from 1, so position p reads residues[p - 1]. The sums go to
                // columns 3 onward in state order, so sums[0] lands under helix, sums[1] under
                // sheet, and so on.
                row[2] = std::string(1, residues[static_cast<size_t>(gor.positions[i] - 1)]);
                for (size_t st = 0; st < kGorStates; ++st) row[3 + st] = static_cast<long long>(gor.sums[st][i]);
                row[7] = std::string(1, kGorStateLetters[static_cast<size_t>(gor.stateAt(i))]);
                table_->addRow(row);
            }
            return;
        }
        // A sequence without positions adds nothing and does not write the header, so a failed run
        // whose sequences gave no rows still prints nothing.
        if (gor.positions.empty()) return;
        header();
        const std::string shownName = tsvCell(name);
        for (size_t i = 0; i < gor.positions.size(); ++i) {
            // The name is escaped once per sequence rather than per row. number() puts the tab in
            // front of each value, which is why the name is appended without one.
            buffer_ += shownName;
            number(gor.positions[i]);
            const char residue = residues[static_cast<size_t>(gor.positions[i] - 1)];
            buffer_ += '\t';
            // Printable ASCII (space excluded) goes in directly. Any other byte goes through
            // tsvCell, which converts CP1252 to UTF-8 and escapes control bytes, so a stray byte
            // cannot break the row.
            if (residue > ' ' && residue < 0x7F)
                buffer_ += residue;
            else
                buffer_ += tsvCell(std::string_view(&residue, 1));
            for (size_t st = 0; st < kGorStates; ++st) number(gor.sums[st][i]);
            buffer_ += '\t';
            buffer_ += kGorStateLetters[static_cast<size_t>(gor.stateAt(i))];
            buffer_ += '\n';
            // The buffer is written once it passes 65536 bytes, so the output leaves in pieces of
            // about 64 KiB plus one row instead of one write per line.
            if (buffer_.size() > (1u << 16)) flush();
        }
    }

    // With --json the table stream does the closing. In TSV, a complete run without rows still
    // gets its header line; a failed run has a header only if a row already wrote it, and any
    // buffered rows are flushed either way.
    void finish(bool complete) {
        if (table_) {
            table_->finish(complete);
            return;
        }
        if (complete) header();
        flush();
    }

private:
    void header() {
        if (headerDone_) return;
        headerDone_ = true;
        buffer_ += "name\tposition\tresidue\thelix\tsheet\tturn\tcoil\tstate\n";
    }
    void number(int value) {
        // 16 bytes hold any int, which needs at most 11 characters with its sign, so to_chars
        // cannot fail and ptr marks the end of the digits.
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        buffer_ += '\t';
        buffer_.append(digits, end);
    }
    void flush() {
        call_.out().write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

    Invocation& call_;
    std::unique_ptr<TableStream> table_;
    std::string buffer_;
    bool headerDone_ = false;
};

// PredictGor runs on each sequence as it is read. Its incomplete flags are ORed over all
// sequences, so the warning goes to stderr once, after the table is closed. A failed read still
// closes the rows printed so far, then returns kExitBadInput.
int runStructure(Invocation& call) {
    StructureRows rows(call);
    bool incomplete = false;
    const bool complete = forEachSequence(call, [&](const InputSequence& sequence, const std::string& residues) {
        const GorPrediction gor = PredictGor(residues);
        incomplete |= gor.incomplete;
        rows.add(sequence.name, residues, gor);
    });
    rows.finish(complete);
    if (incomplete)
        call.err() << "korva structure: the GOR tables hold only part of their rows so far; residues without a row "
                      "counted 0\n";
    return complete ? kExitOk : kExitBadInput;
}

// ----- antigenic -----

struct AntigenicOptions {
    AntigenicSettings settings;
    bool flanks = false;
    // Set only by --extract: the shortest and longest peptide length, both within
    // kMinPeptideLength..kMaxPeptideLength.
    std::optional<std::pair<int, int>> extract;
    CouplingLimits limits;
};

AntigenicOptions readAntigenicOptions(const Invocation& call) {
    AntigenicOptions options;
    // Without --predict only antigenicity is switched on. Each letter given sets its enabled entry
    // to true, and none is ever cleared here; an empty list or an unknown letter throws.
    const std::string predict = call.option("--predict").value_or("a");
    for (std::string_view letter : splitCommas(predict)) {
        const int p = predictionOf(letter);
        if (p < 0) throw UsageError("--predict takes a, h and t separated by commas, not \"" + cp1252ToUtf8(predict) + "\"");
        options.settings.enabled[static_cast<size_t>(p)] = true;
    }
    readPerPrediction(call, "--cutoff", [&](int p, std::string_view value) {
        // A value that parses replaces that prediction's cut-off. Returning false makes
        // readPerPrediction throw.
        const std::optional<double> cutoff = parseDouble(value);
        if (cutoff) options.settings.cutoffs[static_cast<size_t>(p)] = *cutoff;
        return cutoff.has_value();
    });
    readPerPrediction(call, "--run", [&](int p, std::string_view value) {
        const std::optional<long long> run = parseInteger(value);
        // A run must parse as an integer and also be one of kRunChoices; anything else returns
        // false, and so throws.
        if (!run || std::find(kRunChoices.begin(), kRunChoices.end(), *run) == kRunChoices.end()) return false;
        options.settings.runs[static_cast<size_t>(p)] = static_cast<int>(*run);
        return true;
    });
    options.flanks = call.flag("--flank");
    if (const std::optional<std::string> text = call.option("--extract")) {
        // The text is split at the first '-': "8-12" gives 8 and 12, while "12" has no dash, so
        // high stays empty and the option is rejected. Checking low against the minimum, high
        // against the maximum and low <= high keeps both values inside the range.
        const size_t dash = text->find('-');
        const std::optional<long long> low = parseInteger(std::string_view(*text).substr(0, dash));
        const std::optional<long long> high =
            dash == std::string::npos ? std::nullopt : parseInteger(std::string_view(*text).substr(dash + 1));
        if (!low || !high || *low < kMinPeptideLength || *high > kMaxPeptideLength || *low > *high)
            throw UsageError("--extract takes MIN-MAX, lengths from 7 to 25, not \"" + cp1252ToUtf8(*text) + "\"");
        options.extract = std::pair<int, int>(static_cast<int>(*low), static_cast<int>(*high));
    }
    if (const std::optional<std::string> text = call.option("--coupling")) {
        // --extract was read just above, so this sees whether it was given. Each limit only sets
        // its own flag, so a repeated one changes nothing.
        if (!options.extract) throw UsageError("--coupling belongs to --extract");
        for (std::string_view limit : splitCommas(*text)) {
            if (limit == "nterm") options.limits.nTerminal = true;
            else if (limit == "cterm") options.limits.cTerminal = true;
            else if (limit == "lys") options.limits.lys = true;
            else if (limit == "cys") options.limits.cys = true;
            else if (limit == "de") options.limits.acid = true;
            else throw UsageError("--coupling takes nterm, cterm, lys, cys and de, not \"" + cp1252ToUtf8(*text) + "\"");
        }
    }
    return options;
}

int runAntigenic(Invocation& call) {
    const AntigenicOptions options = readAntigenicOptions(call);
    TableStream out({"name", "number", "sequence", "from", "to", "length", "n_term", "c_term", "lys", "cys", "de",
                     "a_score", "h_score", "s_score"},
                    call.out(), call.json());
    // One 14-cell row is reused; each stretch assigns all of its cells anew.
    std::vector<Cell> row(14);
    const bool complete = forEachSequence(call, [&](const InputSequence& sequence, const std::string& residues) {
        const AntigenicPrediction prediction = PredictAntigenicSites(residues, options.settings);
        // With --extract the rows are the peptides found inside the sites, otherwise the sites
        // themselves; MakeSiteRow treats both alike.
        const std::vector<std::pair<int, int>> stretches =
            options.extract ? ExtractPeptides(residues, prediction, options.extract->first, options.extract->second,
                                              options.limits)
                            : prediction.sites;
        // Numbering restarts for each sequence: ++number gives the first stretch 1.
        int number = 0;
        for (const auto& [first, last] : stretches) {
            const SiteRow site = MakeSiteRow(residues, prediction, first, last, options.flanks, ++number);
            row = {std::string(sequence.name), static_cast<long long>(site.number), site.sequence,
                   static_cast<long long>(site.first), static_cast<long long>(site.last),
                   static_cast<long long>(site.length()), std::string(site.nTerminal ? "Yes" : "No"),
                   std::string(site.cTerminal ? "Yes" : "No"), static_cast<long long>(site.lys),
                   static_cast<long long>(site.cys), static_cast<long long>(site.acids), Fixed{site.aScore, 4},
                   Fixed{site.hScore, 4}, site.sScore};
            out.addRow(row);
        }
    });
    out.finish(complete);
    return complete ? kExitOk : kExitBadInput;
}

// ----- wheel -----

int positionOption(const Invocation& call, std::string_view name, int fallback) {
    const std::optional<std::string> text = call.option(name);
    if (!text) return fallback;
    const std::optional<long long> value = parseInteger(*text);
    // Text that is not an integer, or a value outside 1..kMaxResidues, throws a UsageError naming
    // the option.
    if (!value || *value < 1 || *value > kMaxResidues)
        throw UsageError(std::string(name) + " takes a residue number from 1, not \"" + cp1252ToUtf8(*text) + "\"");
    return static_cast<int>(*value);
}

int runWheel(Invocation& call) {
    // wheel takes exactly one sequence, typed as its argument, and reads no file.
    if (call.arguments().size() != 1) throw UsageError("give one SEQUENCE");
    // The defaults are 1 and 8; nothing here checks that --from is at most --to.
    const WheelStretch stretch{positionOption(call, "--from", 1), positionOption(call, "--to", 8)};
    const std::string residues = typedResidues(call.arguments()[0], true);
    // typedResidues can leave nothing from the argument, and that is an input error rather than an
    // empty table.
    if (residues.empty()) throw InputError("the sequence holds no residues");
    TableStream out({"number", "position", "residue", "angle", "ring", "x", "y"}, call.out(), call.json());
    for (const WheelPoint& p : WheelPoints(residues, stretch))
        out.addRow({static_cast<long long>(p.number), static_cast<long long>(p.position), std::string(1, p.residue),
                    static_cast<long long>(p.angle), static_cast<long long>(p.ring), Fixed{p.x, 3}, Fixed{p.y, 3}});
    // The default complete = true means that an empty list of points still prints the header, or
    // "[]" in JSON.
    out.finish();
    return kExitOk;
}

}  // namespace

// By the help text, a sequence of 20 residues gives rows for positions 9 to 12, and one of 16
// gives none.
CommandSpec structureCommand() {
    return {
        .name = "structure",
        .arguments = "[SEQUENCE...]",
        .summary = "GOR I secondary structure sums and predicted states along sequences",
        .description =
            "One row per position 9 .. length - 8 (none for fewer than 17 residues): the sums of the four GOR I\n"
            "tables over the residues 8 either side, in hundredths, as the secondary structure chart draws them,\n"
            "and the state with the largest sum (H helix, E sheet, T turn, C coil; the first of them on a tie).\n"
            "B counts as D; X, Z and other letters count nothing.\n"
            "\"-\" alone reads sequences from standard input, one per line; --fasta reads every entry of a\n"
            "FastA, Swiss-Prot/EMBL, GenBank or library file (\"-\" = standard input, .gz read directly).",
        .options = {kFastaOption},
        .run = runStructure,
    };
}

CommandSpec antigenicCommand() {
    return {
        .name = "antigenic",
        .arguments = "[SEQUENCE...]",
        .summary = "antigenic sites and peptides for synthesis along sequences",
        .description =
            "One row per site: a stretch of residues every chosen prediction marks. Antigenicity (a:\n"
            "Kolaskar-Tongaonkar, (mean over 7 - 1) x 10), hydrophilicity (h: Hopp-Woods mean over 7) and turns\n"
            "(t: GOR I turn sums / 100) mark the residues in runs of at least --run points above the cut-off.\n"
            "An antigenicity cut-off of magnitude 0.01 or less is automatic: 0 for a protein whose mean window\n"
            "antigenicity is 1 or more, else that mean on the curve's scale; the others default to 0. Runs default\n"
            "to a=7, h=5, t=3 (1, 3, 5, 7 or 9). Sequences of 7 residues or fewer have no sites.\n"
            "--extract MIN-MAX lists every peptide of MIN..MAX residues inside a site instead; --coupling keeps\n"
            "those that allow one of the checked couplings (nterm: no K, cterm: no D or E, lys: one K, cys: one C,\n"
            "de: one D or E). --flank adds the two residues either side (\"MW. SITE .QR\").\n"
            "The scores are the mean antigenicity and hydrophilicity curves over the stretch (0 when off);\n"
            "s_score lists the N, Q, C, H and R it holds.",
        .options =
            {
                kFastaOption,
                {"--predict", "a,h,t", "the predictions that must agree (default a)"},
                {"--cutoff", "a=V,h=V,t=V", "cut-offs (default 0; antigenicity 0 is automatic)"},
                {"--run", "a=N,h=N,t=N", "minimum runs of points above the cut-off (default a=7,h=5,t=3)"},
                {"--flank", "", "show two residues either side of each stretch"},
                {"--extract", "MIN-MAX", "list the peptides of MIN..MAX residues (7..25) inside the sites"},
                {"--coupling", "LIMITS", "nterm,cterm,lys,cys,de: keep peptides allowing one of them"},
            },
        .run = runAntigenic,
    };
}

CommandSpec wheelCommand() {
    return {
        .name = "wheel",
        .arguments = "SEQUENCE",
        .summary = "helical wheel positions of a stretch of a sequence",
        .description =
            "One row per residue of the stretch --from .. --to (default 1 .. 8, limited to the sequence and put in\n"
            "order): its angle (100 degrees a residue), ring (a new one every 18 residues, radius 90 + 25 x ring)\n"
            "and its offset from the wheel's centre in screen pixels as the window draws it (x to the right,\n"
            "y downwards; the first residue straight above the centre, the next ones going round anticlockwise).",
        .options =
            {
                {"--from", "N", "first residue of the stretch (default 1)"},
                {"--to", "M", "last residue of the stretch (default 8)"},
            },
        .run = runWheel,
    };
}

}  // namespace korva::cli
