// korva charge: the titration curves the charge windows draw (net charge from pH 0 to 14, cysteines titrated and
// bridged), as rows or as the windows' charge table, for sequences given as arguments or read from a file.
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/korva/cli.h"
#include "app/korva/sequence_input.h"
#include "app/korva/table_writer.h"
#include "core/isoelectric_point.h"
#include "core/mass_table.h"
#include "core/sequence_mass.h"
#include "core/sequence_record.h"
#include "core/settings.h"
#include "graphs/charge_curve.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"
#include "seqio/library_file.h"
#include "seqio/library_record.h"
#include "seqio/residue_text.h"
#include "seqio/sequence_source.h"

namespace korva::cli {

namespace {

// Parsed options of one run. The defaults hold until readOptions overrides them. stepTenths is
// both the pH step in tenths and the stride of the write loops over the curve points.
struct ChargeOptions {
    int pkSet = kStandardPkSet;
    int stepTenths = kChargeTableStepHalf;
    std::optional<std::pair<int, int>> range;   // residues first..last of every sequence
    bool table = false;
};

// The dash is searched from index 1, so a leading '-' is never taken as the separator. For
// example, "5-20" splits at index 1 into {5, 20}. "-3-5" splits at index 2 into first = -3, which
// the check refuses. Text without a dash leaves both ends empty, which is refused too.
std::pair<int, int> parseRange(const std::string& text) {
    const size_t dash = text.find('-', 1);
    std::optional<long long> first, last;
    if (dash != std::string::npos) {
        first = parseInteger(std::string_view(text).substr(0, dash));
        last = parseInteger(std::string_view(text).substr(dash + 1));
    }
    // Only the bounds any sequence could meet are checked here. Whether LAST fits a given sequence
    // is checked per sequence in rangeOf.
    if (!first || !last || *first < 1 || *last < *first || *last > kMaxResidues)
        throw UsageError("--range takes FIRST-LAST with 1 <= FIRST <= LAST <= " + std::to_string(kMaxResidues) +
                         ", not \"" + cp1252ToUtf8(text) + "\"");
    return {static_cast<int>(*first), static_cast<int>(*last)};
}

// Starts from the settings' pK set, so the result depends on the engine's settings being loaded.
// Call::option returns the last value of a repeated option, so "--step 1 --step 0.1" gives 0.1.
// Usage errors are thrown as UsageError.
ChargeOptions readOptions(const Invocation& call) {
    ChargeOptions options;
    options.pkSet = PkSetFromAdvanced(globalSettings().defaults.advanced);
    if (const std::optional<std::string> text = call.option("--pk-set")) {
        const std::optional<long long> set = parseInteger(*text);
        if (!set || *set < kStandardPkSet || *set > kUserPkSet)
            throw UsageError("--pk-set takes 1, 2, 3 or 4, not \"" + cp1252ToUtf8(*text) + "\"");
        options.pkSet = static_cast<int>(*set);
    }
    if (const std::optional<std::string> text = call.option("--step")) {
        const std::optional<int> step = ChargeTableStepFromText(*text);
        if (!step) throw UsageError("--step takes 1, 0.5 or 0.1, not \"" + cp1252ToUtf8(*text) + "\"");
        options.stepTenths = *step;
    }
    if (const std::optional<std::string> text = call.option("--range")) options.range = parseRange(*text);
    options.table = call.flag("--table");
    // --table writes plain text lines straight to the output, which JSON rows cannot carry.
    if (options.table && call.json()) throw UsageError("--table and --json exclude each other");
    return options;
}

// Column order is the index order of row_ in write and the order of writeHeader.
constexpr std::array<std::string_view, 4> kColumns = {"name", "pH", "charge_reduced", "charge_oxidised"};

// Takes sequences one by one and computes both titration curves for each. It warns and skips when
// a sequence is cut, empty, outside --range or has codes without a formula. Output goes to one of
// three sinks: the charge table text, a TableStream for JSON, or hand-built tab-separated rows.
// warned_ remembers any warning, so the caller can exit with kExitBadInput.
class ChargeRun {
public:
    ChargeRun(Invocation& call, const MassTable& table, const ChargeOptions& options)
        : call_(call), table_(table), options_(options), record_(std::make_unique<SequenceRecord>()) {
        InitRecord(*record_, table_.terminals);
        // out_ exists only for JSON rows. In plain row mode write builds the lines itself, and in
        // table mode out_ stays null.
        if (!options_.table && call.json())
            out_ = std::make_unique<TableStream>(std::vector<std::string>(kColumns.begin(), kColumns.end()), call.out(),
                                                 true);
    }

    // A typed sequence or a FastA entry; `length` counts every residue, also those beyond what `residues` holds.
    void add(std::string_view name, std::string_view residues, uint64_t length, std::string_view label) {
        // A smaller `residues` means the text was read only up to kMaxPlainResidues. A partial
        // curve would be wrong, so nothing is written.
        if (residues.size() != length) {
            warn(label, std::to_string(length) + " residues, more than the " + std::to_string(kMaxPlainResidues) +
                            " read; nothing computed");
            return;
        }
        // One chain is computed from its residue counts at any length; chains need the record's positions.
        if (residues.find(kChainSeparator) == std::string_view::npos) {
            std::optional<std::pair<int, int>> range = rangeOf(static_cast<int64_t>(residues.size()), label);
            if (!range) return;
            // The first and last positions are 1-based. For example, "ACDEFG" with --range 2-4
            // takes substr(1, 3) = "CDE", with front 'C' and back 'E' giving the terminal
            // residues.
            const std::string_view part = residues.substr(static_cast<size_t>(range->first - 1),
                                                          static_cast<size_t>(range->second - range->first + 1));
            if (!formulasKnown(part, label)) return;
            write(name, ComputeChargeCurves(table_, ResidueCounts(part), part.front(), part.back(), options_.pkSet));
            return;
        }
        // The record holds at most kMaxResidues residues, so the length is checked before
        // SetResidues overwrites record_.
        if (length > static_cast<uint64_t>(kMaxResidues)) {
            warn(label, std::to_string(length) + " residues, more than the " + std::to_string(kMaxResidues) +
                            " a sequence of several chains holds; nothing computed");
            return;
        }
        // record_ is overwritten on every call. Its chains are rebuilt from the separators before
        // the range is applied.
        SetResidues(*record_, residues);
        AssignChains(*record_, false);
        addRecord(name, *record_, label);
    }

    // An entry read with its record: its modifications and chains count.
    void add(std::string_view name, const SequenceEntry& entry, std::string_view label) {
        // A cut entry's record holds only part of the sequence, so it is skipped.
        if (entry.cut) {
            warn(label, "more than the " + std::to_string(kMaxResidues) + " residues a sequence holds; nothing computed");
            return;
        }
        addRecord(name, *entry.record, label);
    }

    // The range is checked against the record's length, and formulas only on the chosen slice of
    // its sequence. The curves are then computed from the record itself, so its modifications and
    // chains count. Empty curves mean the slice held nothing but chain separators.
    void addRecord(std::string_view name, const SequenceRecord& record, std::string_view label) {
        std::optional<std::pair<int, int>> range = rangeOf(record.length, label);
        if (!range) return;
        if (!formulasKnown(record.sequence().substr(static_cast<size_t>(range->first - 1),
                                                    static_cast<size_t>(range->second - range->first + 1)),
                           label))
            return;
        const std::optional<ChargeCurvePair> curves =
            ComputeChargeCurves(table_, record, range->first, range->second, options_.pkSet);
        if (!curves) {
            warn(label, "chain separators only; nothing computed");
            return;
        }
        write(name, *curves);
    }

    bool warned() const { return warned_; }
    // As TableStream finishes: an empty table that is complete still has its header.
    void finish(bool complete) {
        // In table mode nothing is written. If the input was incomplete and no row came, the
        // output stays empty.
        if (out_) out_->finish(complete);
        else if (!options_.table && complete && !headerWritten_) writeHeader();
    }
    // A public path to warn, so runLibrary can report record problems and still set warned_.
    void note(std::string_view label, const std::string& text) { warn(label, text); }

private:
    void warn(std::string_view label, const std::string& text) {
        warned_ = true;
        // Label and text are converted from CP1252 to UTF-8 before they reach stderr.
        call_.err() << "korva charge: " << cp1252ToUtf8(label) << ": " << cp1252ToUtf8(text) << '\n';
    }

    // The residues asked for, checked against the length; none (with a warning) when they are not there.
    std::optional<std::pair<int, int>> rangeOf(int64_t length, std::string_view label) {
        if (length < 1) {
            warn(label, "no residues; nothing computed");
            return std::nullopt;
        }
        // Without --range the whole sequence is used. The length is clamped to INT32_MAX to fit
        // the int pair.
        if (!options_.range) return std::pair<int, int>{1, static_cast<int>(std::min<int64_t>(length, INT32_MAX))};
        // FIRST is already at least 1 and at most LAST, so only LAST is compared. For example,
        // length 300 with --range 10-400 warns and gives nothing.
        if (options_.range->second > length) {
            warn(label, "--range " + std::to_string(options_.range->first) + "-" + std::to_string(options_.range->second) +
                            " lies beyond its " + std::to_string(length) + " residues; nothing computed");
            return std::nullopt;
        }
        return options_.range;
    }

    // What no residue is ("12345", bytes of a binary file) must not pass as a peptide of unknown residues.
    bool formulasKnown(std::string_view residues, std::string_view label) {
        // codesWithoutFormula lists the codes of the slice that lack a formula; an empty list
        // means every code has one.
        const std::string missing = table_.codesWithoutFormula(residues);
        if (missing.empty()) return true;
        warn(label, "no mass-table formula for " + missing + "; nothing computed");
        return false;
    }

    // The curves hold integer hundredths of charge, indexed by tenths of pH. For example, k = 35
    // is pH 3.5, and reduced[35] = -123 is written as -1.23.
    void write(std::string_view name, const ChargeCurvePair& curves) {
        if (options_.table) {
            std::ostream& out = call_.out();
            // tables_ counts the tables already written, so a blank line separates each table
            // after the first.
            if (tables_++ > 0) out << '\n';
            out << cp1252ToUtf8(name) << '\n';
            for (const std::string& line : ChargeTableLines(curves, options_.stepTenths)) out << line << '\n';
            return;
        }
        if (out_) {
            // Cell 0 was created as a std::string and is only ever assigned, so std::get cannot
            // fail. Cells 1 to 3 are replaced on every pH.
            std::get<std::string>(row_[0]).assign(name);
            for (int k = 0; k < kChargeCurvePoints; k += options_.stepTenths) {
                const auto at = static_cast<size_t>(k);
                row_[1] = Fixed{k / 10.0, 1};
                row_[2] = Fixed{curves.reduced[at] / 100.0, 2};
                row_[3] = Fixed{curves.oxidised[at] / 100.0, 2};
                out_->addRow(row_);
            }
            return;
        }
        // Rows of thousands of peptides: the hundredths are written as integers, the same text as "%.2f" gives.
        if (!headerWritten_) writeHeader();
        const std::string cell = tsvCell(name);
        // block_ keeps its capacity between sequences. Each sequence's rows go to the stream in a
        // single write, and tsvCell runs once per name.
        block_.clear();
        for (int k = 0; k < kChargeCurvePoints; k += options_.stepTenths) {
            const auto at = static_cast<size_t>(k);
            block_ += cell;
            block_ += '\t';
            appendTenths(block_, k);
            block_ += '\t';
            appendHundredths(block_, curves.reduced[at]);
            block_ += '\t';
            appendHundredths(block_, curves.oxidised[at]);
            block_ += '\n';
        }
        call_.out() << block_;
    }

    void writeHeader() {
        // The flag is set first, so finish never adds a second header after rows began.
        headerWritten_ = true;
        std::string line;
        for (std::string_view column : kColumns) line += (line.empty() ? "" : "\t") + std::string(column);
        call_.out() << line << '\n';
    }

    // k starts at 0 and only grows, so tenths is never negative here. For example, 35 gives "3.5"
    // and 140 gives "14.0".
    static void appendTenths(std::string& out, int tenths) {
        out += std::to_string(tenths / 10);
        out += '.';
        out += static_cast<char>('0' + tenths % 10);
    }

    // The sign is written before the magnitude, so -5 becomes "-0.05" rather than "0.-5". Widening
    // to int64 keeps std::abs defined for every int32 value. For example, -123 gives "-1.23", 7
    // gives "0.07" and 0 gives "0.00".
    static void appendHundredths(std::string& out, int32_t hundredths) {
        if (hundredths < 0) out += '-';
        const int64_t magnitude = std::abs(static_cast<int64_t>(hundredths));
        out += std::to_string(magnitude / 100);
        out += '.';
        out += static_cast<char>('0' + magnitude % 100 / 10);
        out += static_cast<char>('0' + magnitude % 10);
    }

    Invocation& call_;
    const MassTable& table_;
    ChargeOptions options_;
    std::unique_ptr<SequenceRecord> record_;   // reused for every sequence: a record is 40 KB
    std::unique_ptr<TableStream> out_;
    // Four cells in kColumns order. The first is a string so that write can assign the name in
    // place.
    std::vector<Cell> row_ = std::vector<Cell>(4, std::string());
    std::string block_;
    bool headerWritten_ = false;
    int tables_ = 0;
    bool warned_ = false;
};

// The file is read before the engine loads, so an unreadable library fails with InputError without
// start-up. Options are read after loadEngine, so the settings' pK set is known.
int runLibrary(Invocation& call, const std::string& path, const std::string& shownName) {
    std::optional<LibraryText> library = LoadLibraryText(path);
    if (!library) throw InputError("cannot read " + shownName);
    call.loadEngine();
    const MassTable& table = globalMassTable();
    ChargeRun run(call, table, readOptions(call));
    auto record = std::make_unique<SequenceRecord>();
    tAnnotList annotations;
    for (size_t start : library->starts) {
        // record and annotations are reused across records. ReadRecord fills the record from the
        // line where each record starts.
        const RecordReadResult read = ReadRecord(library->lines, start, table, *record, annotations);
        AssignChains(*record, false);
        const std::string label = record->name.empty() ? "record at line " + std::to_string(start + 1) : record->name;
        // Dropped residues only warn, and the record is still computed. A cut record is skipped.
        if (!read.droppedResidues.empty()) run.note(label, DroppedResiduesText(read.droppedResidues));
        if (read.residuesCut) {
            run.note(label, "more than the " + std::to_string(kMaxResidues) + " residues a sequence holds; nothing computed");
            continue;
        }
        run.addRecord(record->name, *record, label);
    }
    // Every record of a loaded library is visited, so the output is reported complete.
    run.finish(true);
    return run.warned() ? kExitBadInput : kExitOk;
}

int runCharge(Invocation& call) {
    // Typed and standard-input sequences are read up to kMaxPlainResidues. add then sees a length
    // beyond that as cut.
    SequenceInput input(call, {.otherFileOptions = {"--in"}, .residueLimit = kMaxPlainResidues, .fastaRecords = false});
    // Usage is checked before anything is read; the pK set of the settings is known only after start-up.
    readOptions(call);
    // --in goes the library route only when openInOrFindLibrary yields a path. Otherwise the input
    // continues through SequenceInput. The raw value names the file as the user typed it.
    if (input.otherFileOption() == "--in")
        if (const std::optional<std::string> library = openInOrFindLibrary(call, input))
            return runLibrary(call, *library, *call.rawOption("--in"));
    call.loadEngine();
    const ChargeOptions options = readOptions(call);
    const MassTable& table = globalMassTable();
    ChargeRun run(call, table, options);
    const bool complete = input.addEach(run, true);
    run.finish(complete);
    // Incomplete input exits with kExitBadInput whether or not anything warned.
    if (!complete) return kExitBadInput;
    return run.warned() ? kExitBadInput : kExitOk;
}

}  // namespace

// Registers the command. printCommandHelp prints the description and options as given here, and
// runCommand calls run after parsing.
CommandSpec chargeCommand() {
    return {
        .name = "charge",
        .arguments = "[SEQUENCE...]",
        .summary = "net charge from pH 0 to 14 (titration curves) of sequences",
        .description =
            "Each SEQUENCE is written in one-letter codes (lower case is read as upper case); \"-\" between\n"
            "residues separates chains, each with its own termini. \"-\" alone reads sequences from standard\n"
            "input, one per line. With --fasta every entry of a FastA, Swiss-Prot/EMBL, GenBank or library file\n"
            "is computed (\"-\" = standard input, .gz read directly); --in reads a sequence library or FastA file.\n"
            "Library records and flat-file entries come with their modifications: charged ones count.\n"
            "One row per pH from 0.0 to 14.0 in steps of --step (default 0.5): charge_reduced titrates the\n"
            "cysteines as free thiols (\"Reduced (SH)\"), charge_oxidised leaves them out as cystines\n"
            "(\"Oxidized (SS)\"). Both come from the same exact model as the pI of korva pi, rounded to\n"
            "hundredths, so each crosses zero at that pI. --table prints the charge windows' table instead:\n"
            "the name, \"pH    Net charge\", \"      red  -  ox\" and one line per pH.\n"
            "pK set: the settings' choice unless --pk-set. An empty sequence, one of chain separators only,\n"
            "a --range beyond its end or codes without a mass-table formula get a warning on stderr, no rows\n"
            "and exit code 1.",
        .options =
            {
                kFastaOption,
                {"--in", "FILE", "every record of a sequence library or FastA file"},
                {"--range", "FIRST-LAST", "residues FIRST..LAST of every sequence (default: all)"},
                {"--step", "STEP", "pH step: 1, 0.5 (default) or 0.1"},
                {"--pk-set", "N", "1 standard, 2 free amino acids, 3 third set, 4 user defined (mass file)"},
                {"--table", "", "the charge table of the windows instead of rows"},
            },
        .run = runCharge,
    };
}

}  // namespace korva::cli
