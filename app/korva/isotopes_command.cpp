// korva isotopes: the isotope pattern of sequences and formulas: nominal (one peak per dalton), aggregated (each
// peak at its mean mass) or the fine structure (every isotopologue), with m/z at a charge.
#include <cmath>
#include <memory>
#include <string>

#include "app/korva/cli.h"
#include "app/korva/sequence_input.h"
#include "core/isotope_session.h"
#include "core/mass_table.h"
#include "core/sequence_mass.h"
#include "core/sequence_record.h"
#include "core/settings.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"
#include "seqio/sequence_source.h"

namespace korva::cli {

namespace {

// Decimal places of the printed columns: mass and mz at 6, abundance at 12 and relative at 6.
// addRows wraps each value in a Fixed cell with these.
constexpr int kMassDecimals = 6;
constexpr int kAbundanceDecimals = 12;
constexpr int kRelativeDecimals = 6;
// Limit of --charge in both signs. It is checked on the long long before the cast to int, so every
// accepted value fits an int.
constexpr long long kMaxCharge = 1000;

// Turns the options into a request. Whatever is not given keeps its IsotopeRequest default, and
// any bad value throws a UsageError before anything is loaded.
IsotopeRequest readRequest(const Invocation& call) {
    IsotopeRequest request;
    // Both flags together are refused up front; otherwise the later assignment would decide the
    // kind without a word.
    if (call.flag("--aggregated") && call.flag("--fine")) throw UsageError("give --aggregated or --fine, not both");
    if (call.flag("--aggregated")) request.kind = IsotopePatternKind::Aggregated;
    if (call.flag("--fine")) request.kind = IsotopePatternKind::Fine;
    if (const std::optional<std::string> text = call.option("--threshold")) {
        const std::optional<double> value = parseDouble(*text);
        // The negated comparison also rejects NaN, since every comparison with NaN is false. For
        // example, 0 and 1.5 fail, while 1e-6 and 1 pass.
        if (!value || !(*value > 0 && *value <= 1))
            throw UsageError("--threshold takes a number above 0 and at most 1, not \"" + cp1252ToUtf8(*text) + "\"");
        request.threshold = *value;
    }
    if (const std::optional<std::string> text = call.option("--charge")) {
        const std::optional<long long> value = parseInteger(*text);
        // The range is inclusive: -1000 and 1000 pass, and 1001 fails with the same message as
        // text that is no integer.
        if (!value || *value < -kMaxCharge || *value > kMaxCharge)
            throw UsageError("--charge takes a whole number from -1000 to 1000, not \"" + cp1252ToUtf8(*text) + "\"");
        request.charge = static_cast<int>(*value);
    }
    return request;
}

// The two tables of the system folder; the aggregated pattern and the fine structure need exact masses.
IsotopeTables loadTables(Invocation& call, const IsotopeRequest& request) {
    // Read from the global settings; runIsotopes calls this only after call.loadEngine().
    const std::string folder = globalSettings().folders.systemFolder;
    IsotopeTables tables;
    // Both tables are tried whatever the kind. Each result, when present, carries the table and a
    // list of problems found in it.
    auto nominal = LoadIsotopeTable(folder);
    auto isotopes = LoadStableIsotopes(folder);
    // Aggregated and fine patterns need the stable-isotope table; a nominal pattern can make do
    // with either table.
    if (!isotopes && request.kind != IsotopePatternKind::Nominal)
        throw InputError("cannot read " + std::string(kStableIsotopesFile) + " in the system folder " + folder);
    // Reached with both tables missing only for the nominal kind, since the check above throws
    // first for the other kinds.
    if (!nominal && !isotopes)
        throw InputError("cannot read " + std::string(kIsotopeTableFile) + " in the system folder " + folder);
    if (nominal) {
        // Problems of a table that did load go to stderr, one line each. They do not set warned_,
        // so the exit code does not change.
        for (const std::string& problem : nominal->problems)
            call.err() << "korva isotopes: " << kIsotopeTableFile << ": " << cp1252ToUtf8(problem) << '\n';
        tables.nominal = std::move(nominal->table);
    }
    if (isotopes) {
        for (const std::string& problem : isotopes->problems)
            call.err() << "korva isotopes: " << kStableIsotopesFile << ": " << cp1252ToUtf8(problem) << '\n';
        tables.isotopes = std::move(isotopes->table);
    }
    return tables;
}

// Takes formulas and sequences one at a time and writes one row per isotope peak. Input without a
// pattern gets a warning and no rows rather than ending the run.
class IsotopeRun {
public:
    // Keeps references to the call and both tables, which must outlive the run. request_ is a
    // copy, so the proton mass is set here without changing the caller's request.
    IsotopeRun(Invocation& call, const MassTable& table, const IsotopeTables& tables, const IsotopeRequest& request)
        : call_(call), table_(table), tables_(tables), request_(request), record_(std::make_unique<SequenceRecord>()),
          out_({"name", "peak", "mass", "mz", "abundance", "relative"}, call.out(), call.json()) {
        // The reused record is set up once from the table's terminal groups; the plain path reads
        // its nTerminus and cTerminus.
        InitRecord(*record_, table_.terminals);
        request_.protonMass = table_.elements.protonMass;
    }

    // A --formula value is parsed to atom counts and named by its own text in the rows and
    // warnings. ParseChemicalFormula reports failure only through problem.
    void addFormula(const std::string& text) {
        std::string problem;
        const AtomCounts atoms = ParseChemicalFormula(text, problem);
        if (!problem.empty()) {
            warn(text, "no formula: " + problem + " (write symbols with a capital: C6H12O6, CH2Br2)");
            return;
        }
        addRows(text, atoms, text);
    }

    // A typed sequence or a FastA entry; `length` counts every residue, also those beyond what `residues` holds.
    void add(std::string_view name, std::string_view residues, uint64_t length, std::string_view label) {
        if (length == 0) return warn(label, "no residues; no pattern");
        if (const std::string missing = table_.codesWithoutFormula(residues); !missing.empty())
            return warn(label, "no mass-table formula for " + missing + "; no pattern");
        // A plain chain is counted from its residues alone, at any length; chain breaks need a record.
        if (residues.find(kChainSeparator) == std::string_view::npos) {
            // Tallies each residue code once and adds the two terminal groups held in record_; no
            // record is filled on this path.
            const ElementCounts counts =
                PlainComposition(table_, TallyResidues(residues), record_->nTerminus, record_->cTerminus);
            return addRows(name, AtomCountsOf(table_.elements, counts), label);
        }
        // Only sequences with chain separators get here, and these must fit one SequenceRecord.
        // One residue beyond kMaxResidues gives a warning and no rows.
        if (length > static_cast<uint64_t>(kMaxResidues))
            return warn(label, "more than the " + std::to_string(kMaxResidues) + " residues a sequence of several chains may have");
        // SetResidues overwrites the reused record, and AssignChains then works out its chains
        // from the separators before the composition is taken.
        SetResidues(*record_, residues);
        AssignChains(*record_, false);
        addRecord(name, *record_, label);
    }

    // An entry read with its record: its modifications and terminal groups count.
    void add(std::string_view name, const SequenceEntry& entry, std::string_view label) {
        // A cut entry, or one longer than a record, would give the composition of only part of the
        // molecule, so it gets a warning and no rows.
        if (entry.cut || entry.length > static_cast<uint64_t>(kMaxResidues))
            return warn(label, "more than the " + std::to_string(kMaxResidues) + " residues a record holds; no pattern");
        addRecord(name, *entry.record, label);
    }

    bool warned() const { return warned_; }
    void finish(bool complete) { out_.finish(complete); }

private:
    // Shared by chained sequences and record entries. The composition spans positions 1 to
    // record.length, with the record's modifications and terminal groups.
    void addRecord(std::string_view name, const SequenceRecord& record, std::string_view label) {
        if (record.length < 1) return warn(label, "no residues; no pattern");
        if (const std::string missing = table_.codesWithoutFormula(record.sequence()); !missing.empty())
            return warn(label, "no mass-table formula for " + missing + "; no pattern");
        // A modification given by its masses alone has no atoms to add, so the atom counts would
        // leave its weight out; such records get no pattern.
        if (!CompositionHoldsModifications(table_, record, 1, record.length))
            return warn(label, "a modification given by its masses alone has no atoms; no pattern");
        addRows(name, AtomCountsOf(table_.elements, ElementComposition(table_, record, 1, record.length)), label);
    }

    // Every row of one pattern carries the same name. A problem from CalculateIsotopeRows, such as
    // too many atoms, becomes a warning instead of rows.
    void addRows(std::string_view name, const AtomCounts& atoms, std::string_view label) {
        const IsotopeRows rows = CalculateIsotopeRows(atoms, tables_, request_);
        if (!rows.problem.empty()) return warn(label, rows.problem);
        for (const IsotopeRow& row : rows.rows)
            out_.addRow({std::string(name), row.peak, Fixed{row.mass, kMassDecimals}, Fixed{row.mz, kMassDecimals},
                         Fixed{row.abundance, kAbundanceDecimals}, Fixed{row.relative, kRelativeDecimals}});
    }

    // runIsotopes turns warned_ into kExitBadInput. The label and text are converted from CP1252
    // for the stream.
    void warn(std::string_view label, const std::string& text) {
        warned_ = true;
        call_.err() << "korva isotopes: " << cp1252ToUtf8(label) << ": " << cp1252ToUtf8(text) << '\n';
    }

    Invocation& call_;
    const MassTable& table_;
    const IsotopeTables& tables_;
    IsotopeRequest request_;
    std::unique_ptr<SequenceRecord> record_;
    TableStream out_;
    bool warned_ = false;
};

// Order of steps: options are checked first, the sequence input is opened before loadEngine, and
// the tables and mass table are used only after it.
int runIsotopes(Invocation& call) {
    const IsotopeRequest request = readRequest(call);
    const std::vector<std::string> formulas = call.optionValues("--formula");
    // Sequences are optional beside --formula; the input opens its file before the engine's start-up moves the
    // current folder.
    std::unique_ptr<SequenceInput> input;
    // Input is opened unless --formula stands alone, that is, when there is no --formula or when
    // arguments or --fasta come beside it.
    if (formulas.empty() || !call.arguments().empty() || call.option("--fasta"))
        input = std::make_unique<SequenceInput>(call, SequenceInputOptions{.residueLimit = kMaxPlainResidues,
                                                                           .fastaRecords = false});
    call.loadEngine();
    const MassTable& table = globalMassTable();
    const IsotopeTables tables = loadTables(call, request);
    if (input) input->source().setMassTable(&table);
    IsotopeRun run(call, table, tables, request);
    for (const std::string& formula : formulas) run.addFormula(formula);
    // complete is what addEach reports; with no input there is nothing left unread, and it is
    // true.
    const bool complete = !input || input->addEach(run, true);
    run.finish(complete);
    if (!complete) return kExitBadInput;
    return run.warned() ? kExitBadInput : kExitOk;
}

}  // namespace

// Registration of the command. The limits the help names for --threshold and --charge are the ones
// readRequest enforces.
CommandSpec isotopesCommand() {
    return {
        .name = "isotopes",
        .arguments = "[SEQUENCE...]",
        .summary = "isotope patterns of sequences and elemental formulas",
        .description =
            "Each SEQUENCE is written in one-letter codes (lower case is read as upper case; \"-\" separates\n"
            "chains; \"-\" alone reads sequences from standard input); --fasta reads every entry of a sequence\n"
            "file, library records and flat-file entries with their modifications. --formula gives a formula in\n"
            "the usual notation (C2988H4674N766O828S29, CH2Br2; symbols start with a capital).\n"
            "Default: the nominal pattern, one peak per dalton above the molecule of the lightest isotopes, with\n"
            "the abundances of ATOMDIST.TXT (other elements from ISOTOPES.TXT), mass = lightest mass + peak.\n"
            "--aggregated: the same peaks at their abundance-weighted mean mass; --fine: every isotopologue,\n"
            "with its exact mass (peak = its mass above the lightest, rounded). Both use ISOTOPES.TXT.\n"
            "Rows below --threshold (default 1e-6) times the highest peak are left out. mz is the mass at\n"
            "--charge Z (protons added, or removed when Z is negative; default 0: mz is the neutral mass).\n"
            "abundance is the fraction of all molecules, relative the percent of the highest peak.\n"
            "A pattern is computed for at most 1000000 atoms of an element and a fine structure of at most\n"
            "5000000 isotopologues; beyond, and for an element no isotope table knows, a warning on stderr\n"
            "names the molecule, it gets no rows, and the exit code is 1.",
        .options =
            {
                kFastaOption,
                {"--formula", "TEXT", "an elemental formula (repeatable)"},
                {"--aggregated", "", "each nominal peak at its mean mass"},
                {"--fine", "", "the fine structure: every isotopologue at its exact mass"},
                {"--threshold", "T", "leave out peaks below T times the highest (default 1e-6)"},
                {"--charge", "Z", "m/z at charge Z (default 0: the neutral mass)"},
            },
        .run = runIsotopes,
    };
}

}  // namespace korva::cli
