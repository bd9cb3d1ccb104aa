// korva mass: integer, average and monoisotopic mass and elemental formula of sequences, given as arguments
// or read from a sequence file of any size.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/cys_option.h"
#include "app/korva/modification_options.h"
#include "app/korva/sequence_input.h"
#include "app/korva/terminal_option.h"
#include "core/mass_table.h"
#include "core/sequence_mass.h"
#include "core/sequence_record.h"
#include "platform/number_format.h"
#include "platform/text_case.h"
#include "platform/text_codec.h"
#include "seqio/sequence_source.h"

namespace korva::cli {

namespace {

constexpr int kMassDecimals = 5;

class MassRun {
public:
    MassRun(Invocation& call, const MassTable& table, const ModificationOptions& modifications)
        : call_(call), table_(table), modifications_(modifications), record_(std::make_unique<SequenceRecord>()),
          out_({"name", "length", "integer", "average", "monoisotopic", "formula"}, call.out(), call.json()) {
        InitRecord(*record_, table_.terminals);
        nTerminus_ = terminalOption(call, "--nterm", table_, table_.terminals.nTerminal);
        cTerminus_ = terminalOption(call, "--cterm", table_, table_.terminals.cTerminal);
        if (nTerminus_) record_->nTerminus = *nTerminus_;
        if (cTerminus_) record_->cTerminus = *cTerminus_;
        termini_ = ParseFormula(table_.elements, record_->nTerminus.formula);
        termini_ += ParseFormula(table_.elements, record_->cTerminus.formula);
        plan_.emplace(table_, termini_);
        // Blanks and control bytes weigh nothing by design (readers drop them anyway).
        for (int code = 0; code < 256; ++code)
            weighable_[code] = code < 33 || table_.hasFormula(static_cast<char>(code));
    }

    // One row of bare residues (an argument, a FastA entry); `length` counts every residue, also those beyond
    // what `residues` holds.
    void add(std::string_view name, std::string_view residues, uint64_t length, std::string_view label) {
        // A plain single chain weighs from its residue counts alone, whatever its length (titin has 34,350
        // residues), to what its record would weigh; a --mod and chain breaks need the positions a record keeps.
        if (length > 0 && residues.size() == length && modifications_.empty() &&
            residues.find(kChainSeparator) == std::string_view::npos) {
            addPlain(name, residues, label);
            return;
        }
        if (tooLong(name, length, label)) return;
        // The termini alone are no protein: a mass of 18 for an empty entry would pass for a result.
        if (length == 0) {
            warn(label, "no residues; no mass printed");
            addRow(name, 0, nullptr, ResidueTally{});
            return;
        }
        SequenceRecord& record = *record_;
        SetResidues(record, residues);
        AssignChains(record, false);
        modifications_.warnOnOxidisedCysteine(table_, residues);
        weigh(name, record, modifications_.apply(record), label);
    }

    // One row of an entry that comes with its record (a library record, a Swiss-Prot/EMBL or GenBank entry):
    // its modifications and terminal groups weigh with it, as in a sequence window. The command line has the
    // last word: --nterm/--cterm replace the entry's own groups, and every --mod goes on top of its
    // modifications. The record is changed in place; it is the reader's, and read afresh for the next entry.
    void add(std::string_view name, SequenceEntry& entry, std::string_view label) {
        if (tooLong(name, entry.length, label)) return;
        if (entry.cut) {
            warn(label, "more than the " + std::to_string(kMaxResidues) + " residues a sequence holds; no mass printed");
            addRow(name, static_cast<long long>(entry.length), nullptr, ResidueTally{});
            return;
        }
        SequenceRecord& record = *entry.record;
        if (nTerminus_) record.nTerminus = *nTerminus_;
        if (cTerminus_) record.cTerminus = *cTerminus_;
        modifications_.warnOnOxidisedCysteine(table_, record.sequence());
        weigh(name, record, modifications_.addTo(record), label);
    }

    bool warned() const { return warned_; }
    void finish(bool complete) { out_.finish(complete); }

private:
    void warn(std::string_view label, const std::string& text) {
        warned_ = true;
        call_.err() << "korva mass: " << cp1252ToUtf8(label) << ": " << cp1252ToUtf8(text) << '\n';
    }

    // A row of "nan" for what a record cannot hold; true when that was the case.
    bool tooLong(std::string_view name, uint64_t length, std::string_view label) {
        if (length <= static_cast<uint64_t>(kMaxResidues)) return false;
        warn(label, std::to_string(length) + " residues, more than the " + std::to_string(kMaxResidues) +
                        " a sequence holds; no mass printed");
        addRow(name, static_cast<long long>(length), nullptr, ResidueTally{});
        return true;
    }

    // The row of a record whose modifications are in place; `problem` says why they could not all be put there.
    void weigh(std::string_view name, const SequenceRecord& record, const std::string& problem, std::string_view label) {
        if (!problem.empty()) {
            warn(label, problem + "; no mass printed");
            addRow(name, record.length, nullptr, ResidueTally{});
            return;
        }
        // One pass over the residues; the check, the three masses and the formula all come from the tally.
        const ResidueTally tally = TallyResidues(record, 1, record.length);
        if (const std::string missing = missingCodes(tally); !missing.empty()) {
            warn(label, "no mass-table formula for " + missing + "; no mass printed");
            addRow(name, record.length, nullptr, tally);
            return;
        }
        addRow(name, record.length, &record, tally);
    }

    void addPlain(std::string_view name, std::string_view residues, std::string_view label) {
        const ResidueTally tally = TallyResidues(residues);
        const long long length = static_cast<long long>(residues.size());
        if (const std::string missing = missingCodes(tally); !missing.empty()) {
            warn(label, "no mass-table formula for " + missing + "; no mass printed");
            addRow(name, length, nullptr, tally);
            return;
        }
        const GroupSlot& n = record_->nTerminus;
        const GroupSlot& c = record_->cTerminus;
        const MassTriple mass = PlainMasses(table_, tally, n, c);
        std::get<std::string>(row_[0]).assign(name);
        row_[1] = length;
        row_[2] = static_cast<long long>(roundHalfEven(mass[kIntegerMass]));
        row_[3] = Fixed{mass[kAverageMass], kMassDecimals};
        row_[4] = Fixed{mass[kMonoMass], kMassDecimals};
        row_[5] = FormulaFromCounts(table_.elements, plan_->compose(tally));
        out_.addRow(row_);
    }

    std::string missingCodes(const ResidueTally& tally) const {
        std::string missing;
        for (int k = 0; k < tally.codeCount; ++k) {
            const uint8_t code = tally.codes[k];
            if (weighable_[code]) continue;
            missing += missing.empty() ? "" : ", ";
            missing += static_cast<char>(code);
        }
        return missing;
    }

    // The cells are assigned in place (row_ keeps its strings' buffers from row to row), which matters when a
    // database of millions of entries goes through here.
    void addRow(std::string_view name, long long length, const SequenceRecord* record, const ResidueTally& tally) {
        std::get<std::string>(row_[0]).assign(name);
        row_[1] = length;
        if (!record) {
            const Fixed none{std::nan(""), 0};
            row_[2] = none;
            row_[3] = none;
            row_[4] = none;
            row_[5] = std::string();
            out_.addRow(row_);
            return;
        }
        const MassTriple mass = PeptideMasses(table_, *record, 1, record->length, tally);
        row_[2] = static_cast<long long>(roundHalfEven(mass[kIntegerMass]));
        row_[3] = Fixed{mass[kAverageMass], kMassDecimals};
        row_[4] = Fixed{mass[kMonoMass], kMassDecimals};
        // A modification known only by its masses has no atoms to show: no formula rather than one that leaves
        // its weight out.
        if (CompositionHoldsModifications(table_, *record, 1, record->length))
            row_[5] = FormulaFromCounts(table_.elements, ElementComposition(table_, *record, 1, record->length, tally));
        else
            row_[5] = std::string();
        out_.addRow(row_);
    }

    Invocation& call_;
    const MassTable& table_;
    const ModificationOptions& modifications_;
    std::unique_ptr<SequenceRecord> record_;   // reused for every sequence: a record is 40 KB
    std::optional<GroupSlot> nTerminus_;       // --nterm and --cterm as given
    std::optional<GroupSlot> cTerminus_;
    ElementCounts termini_{};                  // the atoms of the two terminal groups, for plain sequences
    std::optional<CompositionPlan> plan_;      // their atoms with each code's, counted once for the run
    std::array<bool, 256> weighable_{};
    TableStream out_;
    std::vector<Cell> row_ = std::vector<Cell>(6, std::string());
    bool warned_ = false;
};

int runMass(Invocation& call) {
    // Any sequence file is read (FastA, Swiss-Prot/EMBL, GenBank, library), told apart by its content.
    SequenceInput input(call, {.residueLimit = kMaxPlainResidues, .fastaRecords = false});
    ModificationOptions modifications(call);
    call.loadEngine();
    modifications.load();
    MassTable table = globalMassTable();
    applyCysOption(call, table);
    input.source().setMassTable(&table);

    MassRun run(call, table, modifications);
    const bool complete = input.addEach(run, false);
    run.finish(complete);
    if (!complete) return kExitBadInput;
    return run.warned() ? kExitBadInput : kExitOk;
}

}  // namespace

CommandSpec massCommand() {
    return {
        .name = "mass",
        .arguments = "SEQUENCE...",
        .summary = "masses and elemental formula of protein and peptide sequences",
        .description =
            "Each SEQUENCE is written in one-letter codes of the mass file; \"-\" between residues separates\n"
            "chains (each break adds the water of a pair of termini). \"-\" alone reads sequences from standard\n"
            "input, one per line. With --fasta every entry of a FastA, Swiss-Prot/EMBL, GenBank or library file is weighed (\"-\" reads standard\n"
            "input; gzip-compressed files are read directly) and named by its header up to the first blank.\n"
            "A library record and a Swiss-Prot/EMBL or GenBank entry weigh with their own modifications (library\n"
            "records, MOD_RES features) and terminal groups; FastA entries and arguments carry none.\n"
            "A sequence with a letter that has no formula in the mass file gets a warning on stderr, \"nan\"\n"
            "masses and exit code 1, as does one longer than the 10000 residues a record holds that comes with\n"
            "its record (library, Swiss-Prot/EMBL, GenBank) or takes a --mod; plain sequences weigh at any length.\n"
            "--mod puts a modification of the modification table (see \"korva mods\") on a residue of every\n"
            "sequence; one that does not sit on that residue gives the same warning.\n"
            "The command line wins over a file: --nterm and --cterm replace an entry's own terminal groups, and\n"
            "a --mod on a residue the entry already modifies takes the place of that modification.\n"
            "formula is left empty when a modification was given by its masses alone (\"mass only\").",
        .options =
            {
                {"--fasta", "FILE", "weigh every entry of a sequence file (\"-\" = standard input, .gz read directly)"},
                {"--nterm", "GROUP", "N-terminal group: a name of the terminal-group table or a formula (wins over a file's)"},
                {"--cterm", "GROUP", "C-terminal group: a name of the terminal-group table or a formula (wins over a file's)"},
                {"--cys", "STATE", "reduced or oxidised: the cysteine state of the mass table for this run"},
                {"--mod", "POSITION:NAME", "a modification of the table on residue POSITION (repeatable)"},
                {"--mod-file", "FILE", "the modification file to take --mod names from instead of the settings' one"},
            },
        .run = runMass,
    };
}

}  // namespace korva::cli
