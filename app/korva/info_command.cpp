// korva info: what the sequence information dialog shows beyond "korva mass" and "korva pi": residues and
// chains, the molar absorbance and the pI of the three pK sets with cysteine as cystine and as thiol; or the
// composition, or the table of multiply charged ions.
#include <cmath>
#include <memory>
#include <string>

#include "app/korva/cli.h"
#include "app/korva/sequence_input.h"
#include "core/isoelectric_point.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"
#include "seqio/sequence_source.h"
#include "shell/sequence_info.h"

namespace korva::cli {

namespace {

constexpr int kPIDecimals = 4;
constexpr int kAbsorbanceDecimals = 4;
constexpr int kPercentDecimals = 2;
constexpr int kMassDecimals = 4;
// This is the upper limit for --ions. The error text repeats the value 1000.
constexpr long long kMaxIonCharges = 1000;

enum class InfoTable { Summary, Composition, Ions };

// orNan returns a Fixed holding NaN when the value is unknown, keeping the column's decimals. Per
// the description, NaN prints as "nan", or null in JSON.
Fixed orNan(double value, bool known, int decimals) { return {known ? value : std::nan(""), decimals}; }

// InfoRun receives each sequence through one of its two add overloads and builds the dialog's
// SequenceInfo for it. It then writes rows of the chosen table kind to one stream. warned records
// whether any sequence was skipped or flagged.
class InfoRun {
public:
    InfoRun(Invocation& call, const MassTable& table, InfoTable kind, int charges, bool negative)
        : call_(call), table_(table), kind_(kind), charges_(charges), negative_(negative),
          record_(std::make_unique<SequenceRecord>()), out_(columns(kind), call.out(), call.json()) {
        InitRecord(*record_, table_.terminals);
    }

    // Typed residues are checked against the residue limit before the shared record is touched.
    // The record is then refilled and its chains assigned.
    void add(std::string_view name, std::string_view residues, uint64_t length, std::string_view label) {
        if (length > static_cast<uint64_t>(kMaxResidues))
            return warn(label, std::to_string(length) + " residues, more than the " + std::to_string(kMaxResidues) +
                                   " a sequence holds; nothing computed");
        SetResidues(*record_, residues);
        AssignChains(*record_, false);
        addRecord(name, *record_, label);
    }

    // An entry brings its own record, so record_ is not used. A cut entry is refused as well as an
    // overlong one.
    void add(std::string_view name, const SequenceEntry& entry, std::string_view label) {
        if (entry.cut || entry.length > static_cast<uint64_t>(kMaxResidues))
            return warn(label, "more than the " + std::to_string(kMaxResidues) + " residues a sequence holds; nothing computed");
        addRecord(name, *entry.record, label);
    }

    bool warned() const { return warned_; }
    void finish(bool complete) { out_.finish(complete); }

private:
    // The Summary table has ten columns. After name, residues, chains and absorbance come six pI
    // columns, ordered as the loop in addRecord fills them.
    static std::vector<std::string> columns(InfoTable kind) {
        switch (kind) {
            case InfoTable::Composition: return {"name", "class", "count", "percent"};
            case InfoTable::Ions: return {"name", "charge", "average", "monoisotopic"};
            case InfoTable::Summary: break;
        }
        return {"name", "residues", "chains", "absorbance", "pi1_ss", "pi1_sh", "pi2_ss", "pi2_sh", "pi3_ss", "pi3_sh"};
    }

    void addRecord(std::string_view name, const SequenceRecord& record, std::string_view label) {
        // A sequence with any code lacking a mass-table formula yields no row.
        if (const std::string missing = table_.codesWithoutFormula(record.sequence()); !missing.empty())
            return warn(label, "no mass-table formula for " + missing + "; nothing computed");
        // The dialog's recipe, without its isotope page.
        const SequenceInfo info =
            BuildSequenceInfo(table_, record, SequenceOrigin{}, {{}, CysState(table_) == 0, nullptr});
        // A sequence with no residues is warned about but still gets its row, with NaN wherever
        // residues are divided by.
        if (info.residues == 0) warn(label, "no residues");
        const std::string shownName(name);
        switch (kind_) {
            case InfoTable::Summary: {
                std::vector<Cell> row{shownName, static_cast<long long>(info.residues),
                                      static_cast<long long>(info.chains),
                                      orNan(info.extinction / info.averageMass, info.averageMass > 0, kAbsorbanceDecimals)};
                for (const auto& set : info.pI)
                    for (double pI : set) row.push_back(orNan(pI, pI > 0, kPIDecimals));
                out_.addRow(row);
                break;
            }
            case InfoTable::Composition:
                for (size_t k = 0; k < info.classes.size(); ++k)
                    out_.addRow({shownName, std::string(kCompositionClassNames[k]), static_cast<long long>(info.classes[k]),
                                 orNan(info.classes[k] * 100.0 / info.residues, info.residues > 0, kPercentDecimals)});
                break;
            case InfoTable::Ions:
                for (const IonRow& ion : IonRows(info, negative_, charges_))
                    out_.addRow({shownName, static_cast<long long>(negative_ ? -ion.charge : ion.charge),
                                 Fixed{ion.average, kMassDecimals}, Fixed{ion.mono, kMassDecimals}});
                break;
        }
    }

    void warn(std::string_view label, const std::string& text) {
        warned_ = true;
        call_.err() << "korva info: " << cp1252ToUtf8(label) << ": " << cp1252ToUtf8(text) << '\n';
    }

    Invocation& call_;
    const MassTable& table_;
    InfoTable kind_;
    int charges_;
    bool negative_;
    std::unique_ptr<SequenceRecord> record_;
    TableStream out_;
    bool warned_ = false;
};

int runInfo(Invocation& call) {
    InfoTable kind = InfoTable::Summary;
    int charges = 0;
    // --composition and --ions exclude each other.
    if (call.flag("--composition") && call.option("--ions")) throw UsageError("give --composition or --ions, not both");
    if (call.flag("--composition")) kind = InfoTable::Composition;
    if (const std::optional<std::string> text = call.option("--ions")) {
        const std::optional<long long> value = parseInteger(*text);
        // The number of charges must parse as an integer from 1 to kMaxIonCharges.
        if (!value || *value < 1 || *value > kMaxIonCharges)
            throw UsageError("--ions takes a number of charges from 1 to 1000, not \"" + cp1252ToUtf8(*text) + "\"");
        kind = InfoTable::Ions;
        charges = static_cast<int>(*value);
    } else if (call.flag("--negative")) {
        // --negative is refused unless --ions is given.
        throw UsageError("--negative goes with --ions");
    }
    SequenceInput input(call, {.fastaRecords = false});
    call.loadEngine();
    const MassTable& table = globalMassTable();
    input.source().setMassTable(&table);
    InfoRun run(call, table, kind, charges, call.flag("--negative"));
    // addEach passes each input sequence to the matching add overload of run.
    const bool complete = input.addEach(run, true);
    run.finish(complete);
    // Incomplete input means bad input even when no sequence warned.
    if (!complete) return kExitBadInput;
    return run.warned() ? kExitBadInput : kExitOk;
}

}  // namespace

CommandSpec infoCommand() {
    return {
        .name = "info",
        .arguments = "[SEQUENCE...]",
        .summary = "residues, molar absorbance and pI of three pK sets; composition; multiply charged ions",
        .description =
            "Each SEQUENCE is written in one-letter codes (lower case is read as upper case; \"-\" separates\n"
            "chains; \"-\" alone reads sequences from standard input); --fasta reads every entry of a sequence\n"
            "file, library records and flat-file entries with their modifications, up to the 10000 residues a\n"
            "sequence holds.\n"
            "residues: without chain separators. absorbance: the molar extinction coefficient at 280 nm over the\n"
            "average mass (cystines counted when the mass file's cysteine is oxidised). pi1_ss .. pi3_sh: the\n"
            "isoelectric point with pK sets 1 (standard), 2 (free amino acids) and 3, cysteine as cystine (ss) or\n"
            "titrated thiol (sh). What cannot be computed (a percentage of no residues, a pI that cannot be found)\n"
            "is \"nan\" (null in JSON).\n"
            "--composition: the count and percent of each residue class (Xxx: any other code).\n"
            "--ions N: m/z of the ions of charge 1..N from the average and monoisotopic mass, protons added (with\n"
            "--negative removed; the charge column is then negative).",
        .options =
            {
                kFastaOption,
                {"--composition", "", "the residue composition instead"},
                {"--ions", "N", "the ions of charge 1..N instead"},
                {"--negative", "", "with --ions: negative ions"},
            },
        .run = runInfo,
    };
}

}  // namespace korva::cli
