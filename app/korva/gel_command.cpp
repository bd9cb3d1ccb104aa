// korva gel: the spots of the simulated 2D gel (mass and pI of proteins, their trimmed and phosphorylated forms
// and tails) as the window computes them, for sequences given as arguments or every entry of a FastA database.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/cys_option.h"
#include "app/korva/sequence_input.h"
#include "app/korva/table_writer.h"
#include "core/chains.h"
#include "core/isoelectric_point.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "core/settings.h"
#include "graphs/gel_2d.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"
#include "seqio/fasta_reader.h"

namespace korva::cli {

namespace {

constexpr int kMassDecimals = 2;
constexpr int kPIDecimals = 3;
constexpr int kMaxTrimSteps = 1000;

// Returns fallback when the option is absent. Otherwise the value must lie within low..high and,
// when allowed is non-empty, also be in allowed. For example, --trim 4 is inside 0..20 but is
// still rejected unless kGelTrimSizes holds 4.
int choice(const Invocation& call, std::string_view option, int fallback, const std::vector<int>& allowed,
           int low, int high, const std::string& says) {
    const std::optional<std::string> text = call.option(option);
    if (!text) return fallback;
    const std::optional<long long> value = parseInteger(*text);
    const bool ok = value && *value >= low && *value <= high &&
                    (allowed.empty() || std::find(allowed.begin(), allowed.end(), *value) != allowed.end());
    if (!ok) throw UsageError(std::string(option) + " takes " + says + ", not \"" + cp1252ToUtf8(*text) + "\"");
    return static_cast<int>(*value);
}

// In table mode there is no stream, so add and finish do nothing. The window's text export is
// written elsewhere.
class GelRows {
public:
    GelRows(Invocation& call, bool table)
        : call_(call), table_(table),
          out_(table ? nullptr
                     : std::make_unique<TableStream>(
                           std::vector<std::string>{"name", "kind", "first", "last", "phospho", "mass", "pI"},
                           call.out(), call.json())) {}

    void add(std::string_view name, const GelVariant& v) {
        if (table_) return;
        out_->addRow({std::string(name), std::string(GelSpotKindName(v.kind)), static_cast<long long>(v.first),
                      static_cast<long long>(v.last), static_cast<long long>(v.phosphates),
                      Fixed{v.mass, kMassDecimals}, Fixed{v.pI, kPIDecimals}});
    }
    void finish(bool complete) {
        if (out_) out_->finish(complete);
    }

private:
    Invocation& call_;
    bool table_;
    std::unique_ptr<TableStream> out_;
};

int runDatabase(Invocation& call, const std::string& path, const std::string& shown, const MassTable& table,
                const GelEnvironment& env, bool tableOnly) {
    // The file check and the format test run only for a named file, not for "-" (standard input).
    if (path != "-") {
        requireInputFile(path, shown);
        if (CheckGelDatabase(path) != GelFileCheck::Accepted)
            throw InputError(shown + ": Database not in correct FastA format.");
    }
    FastaReader reader;
    if (!reader.open(path)) throw InputError("cannot read " + shown + ": " + reader.error());
    GelRows rows(call, tableOnly);
    FastaEntry entry;
    uint64_t entries = 0;
    uint64_t empty = 0;
    uint64_t leftUnread = 0;
    while (reader.next(entry)) {
        // Entries beyond kGelMaxDatabaseEntries are still read so they can be counted. The residue
        // limit is set to 0, and the entry only adds to leftUnread.
        if (entries >= kGelMaxDatabaseEntries) {
            reader.setResidueLimit(0);
            ++leftUnread;
            continue;
        }
        ++entries;
        // An empty result is an entry with no residues A..Y. It is counted, and no row is added.
        const std::optional<GelVariant> v = GelDatabaseVariant(table, env, entry.header, entry.residues);
        if (!v) {
            ++empty;
            continue;
        }
        rows.add(entry.name(), *v);
    }
    // A read error is checked after the loop. Rows are finished with complete set to false first,
    // and then the error is thrown.
    const bool failed = reader.failed();
    rows.finish(!failed);
    if (failed) throw InputError(shown + ": " + reader.error());
    if (empty > 0) call.err() << "korva gel: " << empty << " entries without residues A..Y have no spot\n";
    if (leftUnread > 0)
        call.err() << "korva gel: read the first " << kGelMaxDatabaseEntries << " entries; " << leftUnread
                   << " left unread\n";
    return kExitOk;
}

int runGel(Invocation& call) {
    // --trim, --steps and --phospho are parsed before the engine loads, so bad values fail early.
    // --steps defaults to kGelInitialTrimSteps.
    const int t = choice(call, "--trim", 0, {kGelTrimSizes.begin(), kGelTrimSizes.end()}, 0, 20,
                         "0, 1, 2, 3, 5, 10 or 20");
    const int n = choice(call, "--steps", kGelInitialTrimSteps, {}, 1, kMaxTrimSteps, "a number from 1 to 1000");
    const int k = choice(call, "--phospho", 0, {}, 0, kGelMaxPhosphates, "a number from 0 to 4");
    const bool tails = call.flag("--tails");
    const bool tableOnly = call.flag("--table");
    // The raw value is kept so that "-" can be recognised and the name can be shown in messages as
    // typed.
    const std::optional<std::string> fasta = call.rawOption("--fasta");
    const std::vector<std::string>& arguments = call.arguments();
    if (fasta && !arguments.empty()) throw UsageError("give sequences or --fasta FILE, not both");
    if (!fasta && arguments.empty()) throw UsageError("missing SEQUENCE... or --fasta FILE");
    // --table writes the text export, not the row stream, so it has no JSON form.
    if (tableOnly && call.json()) throw UsageError("--table and --json exclude each other");

    // A file name is made absolute before the engine's start-up changes the current folder.
    const std::string path = !fasta ? std::string() : *fasta == "-" ? std::string("-") : *call.pathOption("--fasta");
    // Input items are also read before loadEngine.
    std::vector<std::string> items = fasta ? std::vector<std::string>{} : call.inputItems();
    call.loadEngine();
    MassTable table = globalMassTable();
    applyCysOption(call, table);
    GelEnvironment env;
    // --pk-set is parsed after the engine loads because its default comes from the loaded
    // settings' advanced defaults. The range is kStandardPkSet..kUserPkSet.
    env.pkSet = choice(call, "--pk-set", PkSetFromAdvanced(globalSettings().defaults.advanced), {}, kStandardPkSet,
                       kUserPkSet, "1, 2, 3 or 4");
    if (fasta) return runDatabase(call, path, *fasta, table, env, tableOnly);

    std::vector<GelSequence> sequences;
    auto record = std::make_unique<SequenceRecord>();
    // Every item is checked before anything is printed, so the first bad item ends the command
    // with no output.
    for (const std::string& item : items) {
        const std::string residues = typedResidues(item, true);
        if (residues.empty()) throw InputError(cp1252ToUtf8(item) + ": no residues");
        // The message shows only the first 20 characters of an over-long item.
        if (residues.size() > static_cast<size_t>(kMaxResidues))
            throw InputError(cp1252ToUtf8(item.substr(0, 20)) + "...: " + std::to_string(residues.size()) +
                             " residues, more than the " + std::to_string(kMaxResidues) + " a sequence holds");
        if (const std::string missing = table.codesWithoutFormula(residues); !missing.empty())
            throw InputError(cp1252ToUtf8(item) + ": no mass-table formula for " + missing);
        InitRecord(*record, table.terminals);
        SetResidues(*record, residues);
        AssignChains(*record, false);
        // The name keeps at most 255 characters of the item.
        record->name = item.substr(0, 255);
        sequences.emplace_back(table, *record, env);
    }
    // Table mode prints the listed variants. When list.total exceeds the listed count, stderr says
    // how many the table holds.
    if (tableOnly) {
        const GelVariantList list = ListGelVariants(sequences, t, n, k);
        call.out() << GelVariantTable(list);
        if (list.total > list.listed.size())
            call.err() << "korva gel: the table holds the first " << kGelMaxVariants << " of " << list.total
                       << " variants\n";
        return kExitOk;
    }
    GelRows rows(call, false);
    // Rows for each sequence come in this order: the protein, then its trimmed and phosphorylated
    // variants, then the tails if --tails was given.
    for (const GelSequence& s : sequences) {
        rows.add(s.name(), s.protein());
        for (const GelVariant& v : s.variants(t, n, k)) rows.add(s.name(), v);
        if (tails)
            for (const GelVariant& v : s.tails()) rows.add(s.name(), v);
    }
    // Every row has been produced by this point, so the stream is finished as complete.
    rows.finish(true);
    return kExitOk;
}

}  // namespace

CommandSpec gelCommand() {
    return {
        .name = "gel",
        .arguments = "[SEQUENCE...]",
        .summary = "spots of the simulated 2D gel: mass and pI of proteins and their trimmed and phosphorylated forms",
        .description =
            "Each SEQUENCE (one-letter codes, lower case read as upper case, \"-\" alone reads standard input) is\n"
            "listed as a protein, then its variants as the gel window draws them: with --trim T, for j = 1..N\n"
            "while j*T is below the length, the N-trim j*T+1..L and the C-trim 1..L-j*T; with --phospho K, the\n"
            "intact protein carrying 1..K phosphates (each adds HPO3 and an acidic group of pK 1.0). --tails adds\n"
            "every N-terminal tail s..L and C-terminal tail 1..e. mass: average, in Da; pI: cysteines not\n"
            "titrated, the settings' pK set unless --pk-set, solved to 0.001.\n"
            "--fasta reads a FastA database as the window loads it (LF or CR LF, .gz read directly, the header\n"
            "test of the window): residues A..Y after raising lower case, any length; entries without residues\n"
            "are left out and counted on stderr; at most the first 100000 entries are read (the rest counted on\n"
            "stderr).\n"
            "--table writes the window's table export instead: name, mass (Da) and pI (two decimals) of the first\n"
            "500 variants, tab-separated, without header.",
        .options =
            {
                {"--fasta", "FILE", "every entry of a FastA database (\"-\" = standard input, .gz read directly)"},
                {"--trim", "T", "residues per trim step: 0 (none, default), 1, 2, 3, 5, 10 or 20"},
                {"--steps", "N", "number of trim steps, 1..1000 (default 5)"},
                {"--phospho", "K", "phosphorylated forms with 1..K phosphates, K = 0..4 (default 0)"},
                {"--tails", "", "also every N- and C-terminal tail"},
                {"--table", "", "the window's table export of the variants"},
                {"--pk-set", "N", "1 standard, 2 free amino acids, 3 third set, 4 user defined (mass file)"},
                {"--cys", "STATE", "reduced or oxidised: the cysteine state of the mass table for this run"},
            },
        .run = runGel,
    };
}

}  // namespace korva::cli
