// korva whatif: the masses the peptides of a digest would show with a modification on one to four of its sites.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/cys_option.h"
#include "app/korva/enzyme_option.h"
#include "app/korva/sequence_input.h"
#include "core/mass_table.h"
#include "core/modification_table.h"
#include "digest/cleavage_rules.h"
#include "digest/digest_session.h"
#include "digest/modification_whatif.h"
#include "digest/peptide_view.h"
#include "digest/retention_model.h"
#include "platform/number_format.h"
#include "platform/text_case.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

constexpr int kMassDecimals = 6;
constexpr std::array<std::string_view, 8> kSortNames = {"num", "mass", "hplc", "bb", "charge", "pi", "sequence", "start"};

// The rows as the peptide window shows them: --hide-below, --sort and --reverse, as korva digest reads them.
PeptideArrangement readArrangement(const Invocation& call) {
    PeptideArrangement arrangement;
    if (const auto sort = call.option("--sort")) {
        const auto it = std::find_if(kSortNames.begin(), kSortNames.end(), [&](std::string_view n) { return equalsNoCase(n, *sort); });
        if (it == kSortNames.end())
            throw UsageError("--sort takes num, mass, hplc, bb, charge, pi, sequence or start, not \"" + cp1252ToUtf8(*sort) + "\"");
        arrangement.sort = static_cast<int>(it - kSortNames.begin());
    }
    arrangement.reverse = call.flag("--reverse");
    if (const auto below = call.option("--hide-below")) {
        const std::optional<double> mass = parseDouble(*below);
        if (!mass || !std::isfinite(*mass)) throw UsageError("--hide-below takes a mass in Da, not \"" + cp1252ToUtf8(*below) + "\"");
        arrangement.hideBelow = *mass;
    }
    return arrangement;
}
constexpr uint64_t kMaxWhatIfDigestPeptides = 2'000'000;

// The modification of the table by name, as the window's menu offers them: active, named and with a formula.
const ModificationEntry* tableModification(std::string_view name) {
    const ModificationTable& table = globalModificationTable();
    for (int e = 0; e < table.count; ++e) {
        const ModificationEntry& entry = table.entries[static_cast<size_t>(e)];
        if (entry.active && !entry.name.empty() && !entry.massOnly && equalsNoCase(entry.name, name)) return &entry;
    }
    return nullptr;
}

WhatIfModification readModification(const Invocation& call) {
    const std::optional<std::string> mod = call.option("--mod");
    const std::optional<std::string> formula = call.option("--formula");
    const std::optional<std::string> residues = call.option("--residues");
    if (mod) {
        if (formula || residues) throw UsageError("give --mod NAME or --formula F --residues ST, not both");
        return {*mod, {}, {}};
    }
    if (!formula || !residues) throw UsageError("give --mod NAME, or --formula F with --residues ST");
    return {call.option("--name").value_or(""), *residues, *formula};
}

void readMassRange(const Invocation& call, DigestParameters& parameters) {
    const std::optional<std::string> text = call.option("--mass-range");
    if (!text) return;
    const size_t dash = text->find('-', 1);
    const std::optional<double> low = dash == std::string::npos ? std::nullopt : parseDouble(text->substr(0, dash));
    const std::optional<double> high = dash == std::string::npos ? std::nullopt : parseDouble(text->substr(dash + 1));
    if (!low || !high || *low < 0 || *high < *low)
        throw UsageError("--mass-range takes LOW-HIGH in Da (500-2000), not \"" + cp1252ToUtf8(*text) + "\"");
    parameters.options |= kLimitMassRange;
    parameters.lowMass = *low;
    parameters.highMass = *high;
}

int runWhatIf(Invocation& call) {
    SequenceInput input(call, {.residueLimit = SIZE_MAX, .fastaRecords = false});
    WhatIfModification modification = readModification(call);
    const bool massList = call.flag("--mass-list");
    DigestParameters parameters;
    parameters.partials = readMissedOption(call);
    readMassRange(call, parameters);
    const PeptideArrangement arrangement = readArrangement(call);
    // Only a sort reads the peptides' other values.
    parameters.fields = arrangement.sort >= 0 ? kAllPeptideFields : 0u;
    call.loadEngine();
    if (!call.option("--formula")) {
        const ModificationEntry* entry = tableModification(modification.name);
        if (!entry)
            throw InputError("--mod: no active modification \"" + cp1252ToUtf8(modification.name) +
                             "\" with a formula in the modification table");
        modification = {entry->name, entry->residues, entry->formula};
    }
    const EnzymeChoice enzyme = readEnzymeOption(call);
    MassTable table = globalMassTable();
    applyCysOption(call, table);
    input.source().setMassTable(&table);
    const CleavageSpecificity specificity = cleavageOf(enzyme, table);
    parameters.cnbr = enzyme.cnbr;
    DigestEnvironment environment = digestEnvironmentOver(table);
    const RetentionModel model = DefaultRetentionModel();
    environment.retention = arrangement.sort >= 0 ? &model : nullptr;
    DigestSession session(environment, enzyme.name, specificity, parameters, TerminalChoice{});
    const WhatIfEnvironment whatIf{call.flag("--average") ? kAverageMass : kMonoMass, kMassDecimals,
                                   table.elements.protonMass};
    // The modification is checked once, on no peptides, so that a bad one fails before any output.
    const WhatIfResult check = WhatIfSession(table, whatIf, "", {}).calculate(modification);
    if (!check.valid) {
        call.err() << "korva whatif: " << kWhatIfInputError << " (residues \"" << cp1252ToUtf8(modification.residues)
                   << "\", formula \"" << cp1252ToUtf8(modification.formula) << "\")\n";
        return kExitBadInput;
    }
    call.err() << "korva whatif: " << cp1252ToUtf8(check.status) << '\n';

    std::optional<TableStream> out;
    if (massList)
        out.emplace(std::vector<std::string>{"row", "mods", "mass"}, call.out(), call.json());
    else
        out.emplace(std::vector<std::string>{"number", "start", "end", "mh", "mh_1", "mh_2", "mh_3", "mh_4", "sequence"},
                    call.out(), call.json());
    bool warned = false;
    long long rowBase = 0;
    std::vector<int32_t> sites;
    const bool complete = input.forEach([&](const InputSequence& sequence) {
        const std::string residues = sequence.entry ? std::string(sequence.text) : typedResidues(sequence.text, true);
        specificity.findSites(residues, sites);
        const auto fragments = static_cast<uint64_t>(
            sites.size() + std::count(residues.begin(), residues.end(), kChainSeparator) + 1);
        if (fragments * static_cast<uint64_t>(parameters.partials + 1) > kMaxWhatIfDigestPeptides) {
            call.err() << "korva whatif: " << cp1252ToUtf8(sequence.label) << ": too many peptides; lower --missed\n";
            warned = true;
            return;
        }
        DigestSequence digestInput;
        digestInput.residues = residues;
        digestInput.nTerminus = table.terminals.nTerminal[0].mass;
        digestInput.cTerminus = table.terminals.cTerminal[0].mass;
        PeptideList list;
        session.digestSequence(digestInput, list);
        if (arrangement.changesRows()) ArrangePeptides(list.peptides, arrangement, residues);
        const WhatIfSession whatIfSession(table, whatIf, residues, std::move(list.peptides));
        const WhatIfResult result = whatIfSession.calculate(modification);
        if (massList) {
            for (const WhatIfMassEntry& e : result.masses)
                out->addRow({rowBase + e.row, static_cast<long long>(e.modifications), Fixed{e.mass, kMassDecimals}});
        } else {
            for (size_t k = 0; k < result.values.size(); ++k) {
                const PeptideRecord& p = whatIfSession.peptides()[k];
                std::vector<Cell> row{static_cast<long long>(p.number), static_cast<long long>(p.start),
                                      static_cast<long long>(p.end)};
                for (size_t m = 0; m <= static_cast<size_t>(kMaxWhatIfModifications); ++m)
                    row.push_back(m < result.values[k].size() ? Cell{Fixed{result.values[k][m], kMassDecimals}}
                                                              : Cell{std::string()});
                row.push_back(residues.substr(static_cast<size_t>(p.start - 1), static_cast<size_t>(p.end - p.start + 1)));
                out->addRow(row);
            }
        }
        rowBase += static_cast<long long>(result.values.size());
    });
    out->finish(complete);
    if (!complete) return kExitBadInput;
    return warned ? kExitBadInput : kExitOk;
}

}  // namespace

CommandSpec whatIfCommand() {
    return {
        .name = "whatif",
        .arguments = "SEQUENCE...",
        .summary = "masses of a digest's peptides with a modification on 1 to 4 of their sites",
        .description =
            "Digests each SEQUENCE (or every entry of --fasta FILE) as korva digest does and lists for each peptide\n"
            "its protonated mass (monoisotopic, --average for average) and that mass plus k times the\n"
            "modification's for k = 1 .. min(sites, 4), a site being a residue of --residues (case does not matter;\n"
            "letters that are no residue code are dropped). The modification is --mod NAME, an active entry of the\n"
            "modification table with a formula, or --formula F (a formula as in korva formula, \"-H1N1+O1\" for a\n"
            "deamidation) with --residues. A formula that weighs nothing or residues without a code are refused.\n"
            "Rows follow the peptide window's order: --hide-below, --sort and --reverse as in korva digest.\n"
            "--mass-list lists every mass shown as row (from 0), number of modifications and mass.",
        .options =
            {
                kFastaOption,
                {"--enzyme", "NAME|N", "an enzyme of the settings' list, by name or slot number"},
                {"--rule", "TEXT", "a cleavage specificity (\"/K/R-\\P\")"},
                {"--cnbr", "PRODUCT", "cyanogen bromide: homoserine or lactone"},
                {"--missed", "N", "missed cleavages, 0..100 (default 0)"},
                {"--mass-range", "LOW-HIGH", "only peptides whose average mass lies in LOW..HIGH Da"},
                {"--cys", "STATE", "reduced or oxidised: the cysteine state of the mass table for this run"},
                {"--sort", "ORDER", "the rows as the peptide window sorts them: num, mass, hplc, bb, charge, pi, sequence, start"},
                {"--reverse", "", "the rows in reverse order"},
                {"--hide-below", "DA", "leave out peptides whose average mass is at or below DA"},
                {"--mod", "NAME", "a modification of the modification table"},
                {"--formula", "F", "the modification's formula"},
                {"--residues", "LETTERS", "the residues it sits on (\"ST\")"},
                {"--name", "TEXT", "a name for a typed modification"},
                {"--average", "", "average masses in place of monoisotopic ones"},
                {"--mass-list", "", "one row per mass shown: row, mods, mass"},
            },
        .run = runWhatIf,
    };
}

}  // namespace korva::cli
