// korva peptide: what the peptide information shows for a stretch of each sequence: its range labels, length and
// share, formula, masses, charge, pI with cysteines as cystines and as thiols, retention and Bull-Breese sum, or
// with --isotopes its first twenty isotope peaks.
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/cys_option.h"
#include "app/korva/sequence_input.h"
#include "core/isoelectric_point.h"
#include "core/isotope_table.h"
#include "core/mass_table.h"
#include "core/sequence_mass.h"
#include "core/sequence_record.h"
#include "core/settings.h"
#include "digest/peptide_information.h"
#include "digest/retention_model.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"
#include "seqio/sequence_source.h"

namespace korva::cli {

namespace {

// Decimal places used for each kind of printed number.
constexpr int kMassDecimals = 6;
constexpr int kPIDecimals = 4;
constexpr int kChargeDecimals = 2;
constexpr int kMinuteDecimals = 4;
constexpr int kPercentDecimals = 1;
constexpr int kAbundanceDecimals = 6;
// Upper bound accepted by --ph in this command.
constexpr int kHighestSettingsPH = 12;

// A 1-based, inclusive span of residue positions.
struct Range {
    int first = 0;
    int last = 0;
};

// Parses FIRST-LAST. The search for '-' starts at index 1, so a leading minus stays part of FIRST:
// "-3-5" gives FIRST -3, which fails the check below. "5-20" gives 5 and 20. Only the upper bound
// kMaxResidues is checked here; whether LAST fits a given sequence is checked per record in
// addRecord.
std::optional<Range> readRange(const Invocation& call) {
    const std::optional<std::string> text = call.option("--range");
    if (!text) return std::nullopt;
    const size_t dash = text->find('-', 1);
    const auto first = dash == std::string::npos ? std::nullopt : parseInteger(text->substr(0, dash));
    const auto last = dash == std::string::npos ? std::nullopt : parseInteger(text->substr(dash + 1));
    if (!first || !last || *first < 1 || *last < *first || *last > kMaxResidues)
        throw UsageError("--range takes FIRST-LAST, residue positions from 1 with FIRST <= LAST, not \"" +
                         cp1252ToUtf8(*text) + "\"");
    return Range{static_cast<int>(*first), static_cast<int>(*last)};
}

// With no --model the default model is used. Otherwise load messages are captured, and the first
// one is appended to the error text when loading fails. The name shown in messages comes from
// rawOption, while the path loaded comes from pathOption.
RetentionModel readModel(const Invocation& call) {
    const std::optional<std::string> file = call.rawOption("--model");
    if (!file) return DefaultRetentionModel();
    RecordingSink quiet;
    // While scoped is alive, messages go to quiet instead of their usual output; the redirection
    // ends when the function returns.
    ScopedMessageSink scoped(quiet);
    const std::optional<RetentionModel> loaded = LoadRetentionFile(*call.pathOption("--model"));
    if (!loaded) {
        const std::string why = quiet.entries.empty() ? std::string() : ": " + quiet.entries.front().text;
        throw InputError("cannot use HPLC parameter file " + *file + cp1252ToUtf8(why));
    }
    return *loaded;
}

// The pK set and the charge pH start from the stored settings. --pk-set may override the pK set
// with a value in kStandardPkSet..kUserPkSet, and --ph may override the pH with a whole number
// from 0 to kHighestSettingsPH.
void readSettings(const Invocation& call, PeptideInfoEnvironment& environment) {
    const Settings& settings = globalSettings();
    environment.pkSet = PkSetFromAdvanced(settings.defaults.advanced);
    if (const std::optional<std::string> text = call.option("--pk-set")) {
        const std::optional<long long> set = parseInteger(*text);
        if (!set || *set < kStandardPkSet || *set > kUserPkSet)
            throw UsageError("--pk-set takes 1, 2, 3 or 4, not \"" + cp1252ToUtf8(*text) + "\"");
        environment.pkSet = static_cast<int>(*set);
    }
    environment.chargeAtPH = settings.peptide.chargeAtPh;
    if (const std::optional<std::string> text = call.option("--ph")) {
        const std::optional<long long> pH = parseInteger(*text);
        if (!pH || *pH < 0 || *pH > kHighestSettingsPH)
            throw UsageError("--ph takes a whole number from 0 to 12, not \"" + cp1252ToUtf8(*text) + "\"");
        environment.chargeAtPH = static_cast<int>(*pH);
    }
}

// The nominal isotope table is required and its absence throws. The stable-isotope table is
// optional: when it cannot be loaded, tables.isotopes keeps its default value.
IsotopeTables loadTables() {
    const std::string folder = globalSettings().folders.systemFolder;
    auto nominal = LoadIsotopeTable(folder);
    if (!nominal) throw InputError("cannot read " + std::string(kIsotopeTableFile) + " in the system folder " + folder);
    IsotopeTables tables;
    tables.nominal = std::move(nominal->table);
    if (auto isotopes = LoadStableIsotopes(folder)) tables.isotopes = std::move(isotopes->table);
    return tables;
}

// Receives each input sequence through one of the add overloads, picks the fast plain path or the
// record path, and writes one row per sequence. With --isotopes it writes one row per isotope peak
// instead. warned_ records whether any sequence was skipped, which decides the exit code.
class PeptideRun {
public:
    PeptideRun(Invocation& call, const PeptideInfoEnvironment& environment, std::optional<Range> range, bool isotopes)
        : call_(call), environment_(environment), range_(range), isotopes_(isotopes),
          record_(std::make_unique<SequenceRecord>()),
          out_(isotopes ? std::vector<std::string>{"name", "k", "mass", "abundance", "relative"}
                        : std::vector<std::string>{"name", "first", "last", "range", "length", "percent", "formula",
                                                   "mono", "average", "charge", "pi_ss", "pi_sh", "retention", "bb"},
               call.out(), call.json()) {
        // The shared record is set up with the table's terminals once. The atoms of its N- and
        // C-termini are counted once and given to the composition plan used by addPlain.
        InitRecord(*record_, environment_.table->terminals);
        ElementCounts termini = ParseFormula(environment_.table->elements, record_->nTerminus.formula);
        termini += ParseFormula(environment_.table->elements, record_->cTerminus.formula);
        plan_.emplace(*environment_.table, termini);
        // A lookup by byte, filled for all 256 values, lets addPlain test each residue without a
        // table query.
        for (int code = 0; code < 256; ++code) weighable_[code] = environment_.table->hasFormula(static_cast<char>(code));
    }

    // A sequence given as text. length may count more residues than residues holds, so the size
    // check uses length.
    void add(std::string_view name, std::string_view residues, uint64_t length, std::string_view label) {
        if (length > static_cast<uint64_t>(kMaxResidues)) {
            warn(label, std::to_string(length) + " residues, more than the " + std::to_string(kMaxResidues) +
                            " a sequence holds; nothing computed");
            return;
        }
        // A whole chain of residues needs no record: peptides by the hundred thousand go this way.
        if (!range_ && !isotopes_ && !residues.empty() && residues.find(kChainSeparator) == std::string_view::npos) {
            addPlain(name, residues, label);
            return;
        }
        SequenceRecord& record = *record_;
        // Residues are loaded and chains assigned on the shared record, overwriting the previous
        // sequence.
        SetResidues(record, residues);
        AssignChains(record, false);
        addRecord(name, record, label);
    }

    // An entry that arrives with its own record. entry.cut means it was too long for a record, so
    // it is skipped with a warning.
    void add(std::string_view name, const SequenceEntry& entry, std::string_view label) {
        if (entry.cut) {
            warn(label, "more than the " + std::to_string(kMaxResidues) + " residues a sequence holds; nothing computed");
            return;
        }
        addRecord(name, *entry.record, label);
    }

    // True once any sequence drew a warning. runPeptide turns it into exit code kExitBadInput.
    bool warned() const { return warned_; }
    void finish(bool complete) { out_.finish(complete); }

private:
    // Each warning sets warned_ and writes the label and text to the error stream.
    void warn(std::string_view label, const std::string& text) {
        warned_ = true;
        call_.err() << "korva peptide: " << cp1252ToUtf8(label) << ": " << cp1252ToUtf8(text) << '\n';
    }

    // Checks are made in order: an empty record, codes without a formula, then a range beyond the
    // end. Each failure gives a warning and no row.
    void addRecord(std::string_view name, const SequenceRecord& record, std::string_view label) {
        if (record.length < 1) {
            warn(label, "no residues; nothing computed");
            return;
        }
        const MassTable& table = *environment_.table;
        if (const std::string missing = table.codesWithoutFormula(record.sequence()); !missing.empty()) {
            warn(label, "no mass-table formula for " + missing + "; nothing computed");
            return;
        }
        // Without --range the whole record is used. For example, a 30-residue record with --range
        // 5-40 gets the "lies beyond" warning.
        const Range range = range_.value_or(Range{1, record.length});
        if (range.last > record.length) {
            warn(label, "--range " + std::to_string(range.first) + "-" + std::to_string(range.last) +
                            " lies beyond its " + std::to_string(record.length) + " residues; nothing computed");
            return;
        }
        const PeptideRecord peptide = RangePeptide(record, range.first, range.last, environment_);
        const PeptideInformation info = BuildPeptideInformation(record, peptide, environment_);
        if (isotopes_) {
            addIsotopes(name, info, label);
            return;
        }
        // A NaN with 0 decimals fills a column that has no value.
        const Fixed none{std::nan(""), 0};
        // A pI of zero or below means none was found, so the column gets none.
        const auto pI = [&](double value) { return value > 0 ? Fixed{value, kPIDecimals} : none; };
        // The range column drops as many leading characters as "Residues: " has, leaving only the
        // residue labels.
        out_.addRow({std::string(name), static_cast<long long>(info.first), static_cast<long long>(info.last),
                     info.rangeText.substr(std::string_view("Residues: ").size()), static_cast<long long>(info.length),
                     Fixed{info.percent, kPercentDecimals}, info.formula, Fixed{info.mono, kMassDecimals},
                     Fixed{info.average, kMassDecimals}, Fixed{peptide.charge, kChargeDecimals}, pI(info.piCystine),
                     pI(info.piThiol),
                     std::isfinite(peptide.retention) ? Fixed{peptide.retention, kMinuteDecimals} : none,
                     static_cast<long long>(peptide.hydrophobicity)});
    }

    // Every byte is checked against weighable_ first. The full list of missing codes is built only
    // when a check fails.
    void addPlain(std::string_view name, std::string_view residues, std::string_view label) {
        for (char c : residues)
            if (!weighable_[static_cast<uint8_t>(c)]) {
                warn(label, "no mass-table formula for " + environment_.table->codesWithoutFormula(residues) +
                                "; nothing computed");
                return;
            }
        const PlainPeptideValues v =
            PlainPeptideInformation(residues, record_->nTerminus, record_->cTerminus, *plan_, environment_, &pICache_);
        const Fixed none{std::nan(""), 0};
        const auto pI = [&](double value) { return value > 0 ? Fixed{value, kPIDecimals} : none; };
        const auto length = static_cast<long long>(residues.size());
        // Cell 0 holds a std::string from construction and only ever receives strings, so std::get
        // is valid. The row is always the whole chain: positions 1..length, at 100 percent.
        std::get<std::string>(row_[0]).assign(name);
        row_[1] = 1LL;
        row_[2] = length;
        row_[3] = "1-" + std::to_string(length);
        row_[4] = length;
        row_[5] = Fixed{100.0, kPercentDecimals};
        row_[6] = FormulaFromCounts(environment_.table->elements, v.composition);
        row_[7] = Fixed{v.mass[kMonoMass], kMassDecimals};
        row_[8] = Fixed{v.mass[kAverageMass], kMassDecimals};
        row_[9] = Fixed{v.charge, kChargeDecimals};
        row_[10] = pI(v.piCystine);
        row_[11] = pI(v.piThiol);
        row_[12] = std::isfinite(v.retention) ? Fixed{v.retention, kMinuteDecimals} : none;
        row_[13] = static_cast<long long>(v.hydrophobicity);
        out_.addRow(row_);
    }

    // Unless the peaks were listed, the notice lines are joined with spaces into a single warning.
    // Otherwise kInfoIsotopeLines rows are written, and peak k is at lightestMass + k.
    void addIsotopes(std::string_view name, const PeptideInformation& info, std::string_view label) {
        if (info.isotopeState != PeptideIsotopeState::Listed) {
            std::string why;
            for (const std::string& line : info.isotopeNotice) why += (why.empty() ? "" : " ") + line;
            warn(label, why);
            return;
        }
        for (int k = 0; k < kInfoIsotopeLines; ++k)
            out_.addRow({std::string(name), static_cast<long long>(k),
                         Fixed{info.isotopes.lightestMass + k, kMassDecimals},
                         Fixed{info.isotopes.peak(static_cast<size_t>(k)), kAbundanceDecimals},
                         Fixed{info.isotopes.relative(static_cast<size_t>(k)), kAbundanceDecimals}});
    }

    Invocation& call_;
    // A copy of the environment. Its pointers to the table, the model and the isotope tables must
    // stay valid for the whole run.
    PeptideInfoEnvironment environment_;
    std::optional<Range> range_;
    bool isotopes_ = false;
    std::unique_ptr<SequenceRecord> record_;   // reused for every sequence: a record is 40 KB
    std::optional<CompositionPlan> plan_;   // the atoms of each code and of the termini, counted once for the run
    // Indexed by the residue byte read as unsigned.
    std::array<bool, 256> weighable_{};
    PlainPICache pICache_;
    TableStream out_;
    std::vector<Cell> row_ = std::vector<Cell>(14, std::string());   // cells keep their buffers from row to row
    bool warned_ = false;
};

// The table, model and isotope tables are locals declared before run, so they outlive the pointers
// held in environment and in the sequence source.
int runPeptide(Invocation& call) {
    // The model file is read before the engine's start-up changes the current folder.
    const RetentionModel model = readModel(call);
    SequenceInput input(call, {.fastaRecords = false});
    const std::optional<Range> range = readRange(call);
    const bool isotopes = call.flag("--isotopes");
    call.loadEngine();
    MassTable table = globalMassTable();
    applyCysOption(call, table);
    // The source gets the table after the cysteine option has been applied to this run's copy.
    input.source().setMassTable(&table);
    PeptideInfoEnvironment environment;
    environment.table = &table;
    environment.retention = &model;
    // Cysteine is titrated only when CysState of the adjusted table is 1.
    environment.titrateCys = CysState(table) == 1;
    readSettings(call, environment);
    std::optional<IsotopeTables> tables;
    if (isotopes) {
        tables.emplace(loadTables());
        // Points into the optional, which stays alive until runPeptide returns.
        environment.isotopes = &*tables;
    }
    PeptideRun run(call, environment, range, isotopes);
    // A false result from addEach means the input was not read in full. The run then ends with
    // kExitBadInput even when no warning was given.
    const bool complete = input.addEach(run, true);
    run.finish(complete);
    if (!complete) return kExitBadInput;
    return run.warned() ? kExitBadInput : kExitOk;
}

}  // namespace

// Describes the command's name, help text and options, and names runPeptide as the function that
// runs it.
CommandSpec peptideCommand() {
    return {
        .name = "peptide",
        .arguments = "[SEQUENCE...]",
        .summary = "peptide information of sequences or a range of them: masses, formula, charge, pI, retention",
        .description =
            "Each SEQUENCE is written in one-letter codes (lower case is read as upper case); \"-\" between\n"
            "residues separates chains, each with its own termini. \"-\" alone reads sequences from standard\n"
            "input, one per line; --fasta reads every entry of a sequence file. --range FIRST-LAST takes residues\n"
            "FIRST..LAST of every sequence (default: all of it); range shows them as the sequence window labels\n"
            "them (chain letters with several chains, the numbering offset of a library record).\n"
            "percent: the range's share of the sequence length. mono, average: as korva mass weighs the range\n"
            "(its own termini only where it reaches the sequence's ends). charge: the net charge at the\n"
            "CHARGEATPH setting (--ph), from the tabulated fractions. pi_ss, pi_sh: the pI with cysteines as\n"
            "cystines and as free thiols (pK set of the settings, --pk-set), \"nan\" where none is found.\n"
            "retention: minutes by the default HPLC model or --model (\"nan\" where it predicts none). bb: the\n"
            "Bull-Breese sum (x 1000). --isotopes lists instead the first 20 isotope peaks (k = 0..19) of the\n"
            "range: mass = monoisotopic mass + k, abundance as a fraction, relative in percent of the highest.\n"
            "A sequence that cannot be computed (a letter without a formula, a range beyond its end) gets a\n"
            "warning on stderr, no row and exit code 1.",
        .options =
            {
                kFastaOption,
                {"--range", "FIRST-LAST", "residues FIRST..LAST of each sequence (default: the whole sequence)"},
                {"--isotopes", "", "the first 20 isotope peaks of each range instead"},
                {"--cys", "STATE", "reduced or oxidised: the cysteine state of the mass table for this run"},
                {"--pk-set", "N", "1 standard, 2 free amino acids, 3 third set, 4 user defined (mass file)"},
                {"--ph", "N", "whole pH of the charge column, 0..12 (default: the CHARGEATPH setting)"},
                {"--model", "FILE", "HPLC parameter file (.lcp) for the retention"},
            },
        .run = runPeptide,
    };
}

}  // namespace korva::cli
