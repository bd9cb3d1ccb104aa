// korva pi: isoelectric point, net charge and extinction coefficient of sequences, given as arguments or read
// from a FastA file of any size.
#include <cmath>
#include <memory>
#include <string>

#include "app/korva/cli.h"
#include "app/korva/sequence_input.h"
#include "core/isoelectric_point.h"
#include "core/mass_table.h"
#include "core/sequence_mass.h"
#include "core/sequence_record.h"
#include "core/settings.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"
#include "seqio/library_file.h"
#include "seqio/library_record.h"
#include "seqio/residue_text.h"
#include "seqio/sequence_source.h"

namespace korva::cli {

namespace {

constexpr int kPIDecimals = 4;
constexpr int kChargeDecimals = 2;
constexpr double kLowestPH = 0.0;
constexpr double kHighestPH = 14.0;

// What every row is computed with: the settings of the sequence summary, bar what the options change.
struct PIOptions {
    int pkSet = kStandardPkSet;
    double pH = 7.0;
    bool cystinesCounted = true;   // the cysteine state of the mass table is oxidised
};

PIOptions readOptions(const Invocation& call, const MassTable& table) {
    const Settings& settings = globalSettings();
    PIOptions options;
    options.pkSet = PkSetFromAdvanced(settings.defaults.advanced);
    if (const std::optional<std::string> text = call.option("--pk-set")) {
        const std::optional<long long> set = parseInteger(*text);
        if (!set || *set < kStandardPkSet || *set > kUserPkSet)
            throw UsageError("--pk-set takes 1, 2, 3 or 4, not \"" + cp1252ToUtf8(*text) + "\"");
        options.pkSet = static_cast<int>(*set);
    }
    options.pH = settings.peptide.chargeAtPh;
    if (const std::optional<std::string> text = call.option("--ph")) {
        const std::optional<double> pH = parseDouble(*text);
        if (!pH || !(*pH >= kLowestPH && *pH <= kHighestPH))
            throw UsageError("--ph takes a number from 0 to 14, not \"" + cp1252ToUtf8(*text) + "\"");
        options.pH = *pH;
    }
    options.cystinesCounted = CysState(table) == 0;
    return options;
}

class PIRun {
public:
    PIRun(Invocation& call, const MassTable& table, const PIOptions& options)
        : call_(call), table_(table), options_(options), record_(std::make_unique<SequenceRecord>()),
          out_({"name", "length", "pI", "charge", "extinction"}, call.out(), call.json()) {
        InitRecord(*record_, table_.terminals);
    }

    // One row; `length` counts every residue, also those beyond what `residues` holds.
    void add(std::string_view name, std::string_view residues, uint64_t length, std::string_view label) {
        // A plain single chain is computed from its residue counts, at any length (titin has 34,350 residues):
        // for two residues or more that gives what its record gives, without copying it into one. Several chains
        // need the record's positions, and a lone residue takes its free amino acid's pI there.
        if (length >= 2 && residues.size() == length && residues.find(kChainSeparator) == std::string_view::npos) {
            addPlain(name, residues, label);
            return;
        }
        if (tooLong(name, length, label)) return;
        SequenceRecord& record = *record_;
        SetResidues(record, residues);
        AssignChains(record, false);
        addRecord(name, record, label);
    }

    // One row for an entry read with its record (a library record, a Swiss-Prot/EMBL or GenBank entry), whose
    // modifications count as korva mass weighs them.
    void add(std::string_view name, const SequenceEntry& entry, std::string_view label) {
        if (tooLong(name, entry.length, label)) return;
        if (entry.cut) {
            skip(name, entry.length, label,
                 "more than the " + std::to_string(kMaxResidues) + " residues a sequence holds; nothing computed");
            return;
        }
        addRecord(name, *entry.record, label);
    }

    // One row for a whole record, its modifications included (charged ones move the pI and the charge).
    void addRecord(std::string_view name, const SequenceRecord& record, std::string_view label) {
        const Fixed none{std::nan(""), 0};
        const int last = record.length;
        if (last < 1) {
            skip(name, 0, label, "no residues; nothing computed");
            return;
        }
        // What no residue is ("12345", bytes of a binary file) must not pass as a peptide of unknown residues. (A
        // lone residue outside the twenty has no pI anyway, and is told so below.)
        if (const std::string missing = table_.codesWithoutFormula(record.sequence()); last > 1 && !missing.empty()) {
            skip(name, static_cast<uint64_t>(last), label, "no mass-table formula for " + missing + "; nothing computed");
            return;
        }
        const PISolution pI = SolveIsoelectricPoint(table_, record, 1, last, options_.pkSet, false, 0, 0,
                                                    kSummaryPITolerance);
        // A lone residue takes its free amino acid's pI, which only the twenty have: 0 there is no pI.
        const bool noPI = pI.solver == PISolver::Failed || (pI.solver == PISolver::FreeAminoAcid && pI.pI == 0);
        if (pI.solver == PISolver::Failed) warn(label, "Error in pI calculation!");
        else if (noPI) warn(label, "no pI for a single residue outside the twenty standard ones");
        const double charge = ChargeAtPH(table_, record, 1, last, options_.pH, options_.pkSet, 0, false, {},
                                         ChargedModificationPKs(record, 1, last)).charge;
        const int32_t extinction = ExtinctionCoefficient(record, 1, last, options_.cystinesCounted);
        out_.addRow({std::string(name), static_cast<long long>(last),
                     noPI ? none : Fixed{pI.pI, kPIDecimals}, Fixed{charge, kChargeDecimals},
                     static_cast<long long>(extinction)});
    }

    void addPlain(std::string_view name, std::string_view residues, std::string_view label) {
        const auto length = static_cast<uint64_t>(residues.size());
        // One pass over the residues: the check for codes without a formula and the counts both come from it.
        const ResidueTally tally = TallyResidues(residues);
        for (int k = 0; k < tally.codeCount; ++k) {
            if (table_.hasFormula(static_cast<char>(tally.codes[k]))) continue;
            skip(name, length, label, "no mass-table formula for " + table_.codesWithoutFormula(residues) +
                                          "; nothing computed");
            return;
        }
        const ResidueCountArray counts = ResidueCounts(tally);
        const IonisableGroups groups =
            CollectIonisableGroups(table_, counts, residues.front(), residues.back(), options_.pkSet, false);
        const PISolution pI = SolveIsoelectricPoint(groups, kSummaryPITolerance);
        const bool noPI = pI.solver == PISolver::Failed;
        if (noPI) warn(label, "Error in pI calculation!");
        std::get<std::string>(row_[0]).assign(name);
        row_[1] = static_cast<long long>(length);
        row_[2] = noPI ? Fixed{std::nan(""), 0} : Fixed{pI.pI, kPIDecimals};
        row_[3] = Fixed{ChargeOf(groups, options_.pH).charge, kChargeDecimals};
        row_[4] = static_cast<long long>(ExtinctionCoefficient(counts, options_.cystinesCounted));
        out_.addRow(row_);
    }

    // A row of "nan" for a sequence that cannot be computed, with the reason on stderr.
    void skip(std::string_view name, uint64_t length, std::string_view label, const std::string& why) {
        const Fixed none{std::nan(""), 0};
        warn(label, why);
        out_.addRow({std::string(name), static_cast<long long>(length), none, none, none});
    }

    bool warned() const { return warned_; }
    void finish(bool complete = true) { out_.finish(complete); }
    void note(std::string_view label, const std::string& text) { warn(label, text); }

private:
    void warn(std::string_view label, const std::string& text) {
        warned_ = true;
        call_.err() << "korva pi: " << cp1252ToUtf8(label) << ": " << cp1252ToUtf8(text) << '\n';
    }

    // A row of "nan" for what a record cannot hold; true when that was the case.
    bool tooLong(std::string_view name, uint64_t length, std::string_view label) {
        if (length <= static_cast<uint64_t>(kMaxResidues)) return false;
        skip(name, length, label, std::to_string(length) + " residues, more than the " + std::to_string(kMaxResidues) +
                                      " a sequence holds; nothing computed");
        return true;
    }

    Invocation& call_;
    const MassTable& table_;
    PIOptions options_;
    std::unique_ptr<SequenceRecord> record_;   // reused for every sequence: a record is 40 KB
    TableStream out_;
    std::vector<Cell> row_ = std::vector<Cell>(5, std::string());   // cells keep their buffers from row to row
    bool warned_ = false;
};

// Every record of a sequence library, in file order.
int runLibrary(Invocation& call, const std::string& path, const std::string& shownName) {
    std::optional<LibraryText> library = LoadLibraryText(path);
    if (!library) throw InputError("cannot read " + shownName);
    call.loadEngine();
    const MassTable& table = globalMassTable();
    PIRun run(call, table, readOptions(call, table));
    auto record = std::make_unique<SequenceRecord>();
    tAnnotList annotations;
    for (size_t start : library->starts) {
        const RecordReadResult read = ReadRecord(library->lines, start, table, *record, annotations);
        AssignChains(*record, false);
        const std::string label = record->name.empty() ? "record at line " + std::to_string(start + 1) : record->name;
        if (!read.droppedResidues.empty()) run.note(label, DroppedResiduesText(read.droppedResidues));
        if (read.residuesCut) {
            run.skip(record->name, static_cast<uint64_t>(record->length), label,
                     "more than the " + std::to_string(kMaxResidues) + " residues a sequence holds; nothing computed");
            continue;
        }
        run.addRecord(record->name, *record, label);
    }
    run.finish();
    return run.warned() ? kExitBadInput : kExitOk;
}

int runPI(Invocation& call) {
    SequenceInput input(call, {.otherFileOptions = {"--in"}, .residueLimit = kMaxPlainResidues, .fastaRecords = false});
    if (input.otherFileOption() == "--in")
        if (const std::optional<std::string> library = openInOrFindLibrary(call, input))
            return runLibrary(call, *library, *call.rawOption("--in"));
    call.loadEngine();
    const MassTable& table = globalMassTable();
    PIRun run(call, table, readOptions(call, table));
    // Typed residues with lower case raised: a "k" is a lysine here, not a residue of no kind that would silently
    // move the pI.
    const bool complete = input.addEach(run, true);
    run.finish(complete);
    if (!complete) return kExitBadInput;
    return run.warned() ? kExitBadInput : kExitOk;
}

}  // namespace

CommandSpec piCommand() {
    return {
        .name = "pi",
        .arguments = "[SEQUENCE...]",
        .summary = "isoelectric point, net charge and extinction coefficient of sequences",
        .description =
            "Each SEQUENCE is written in one-letter codes (lower case is read as upper case); \"-\" between\n"
            "residues separates chains, each with its own termini. \"-\" alone reads sequences from standard\n"
            "input, one per line. With --fasta every entry of a FastA, Swiss-Prot/EMBL, GenBank or library file is computed (\"-\" = standard input,\n"
            ".gz read directly) and named by its header up to the first blank; library records and flat-file\n"
            "entries come with their modifications (charged ones move the pI and the charge) and termini.\n"
            "pI: cysteines as cystines (not titrated), solved to 0.00005 charge units. charge: the net charge at\n"
            "--ph (default: the CHARGEATPH setting), exact model. extinction: 1/(M cm) at 280 nm, cystines\n"
            "counted when the mass file's cysteine is oxidised. pK set: the settings' choice unless --pk-set.\n"
            "--in reads a sequence library (every record, with its termini and modifications) or a FastA file.\n"
            "Plain sequences of one chain are computed at any length; a library record or flat-file entry longer\n"
            "than the 10000 residues a record holds, an empty sequence, or one whose pI cannot be\n"
            "found (a lone residue outside the twenty among them) gets a warning on stderr, \"nan\" and exit\n"
            "code 1.",
        .options =
            {
                {"--fasta", "FILE", "every entry of a FastA file (\"-\" = standard input, .gz read directly)"},
                {"--in", "FILE", "every record of a sequence library or FastA file"},
                {"--ph", "PH", "pH of the charge column, 0..14 (default: the CHARGEATPH setting)"},
                {"--pk-set", "N", "1 standard, 2 free amino acids, 3 third set, 4 user defined (mass file)"},
            },
        .run = runPI,
    };
}

}  // namespace korva::cli
