// korva exclusion: the precursor in-/exclusion list of a digest: every protein's peptides with their partial and
// variable forms at the chosen charges, one list sorted and thinned to a minimum difference.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/cys_option.h"
#include "app/korva/enzyme_option.h"
#include "app/korva/modification_options.h"
#include "app/korva/sequence_input.h"
#include "app/korva/table_writer.h"
#include "core/mass_table.h"
#include "core/modification_apply.h"
#include "core/modification_table.h"
#include "core/settings.h"
#include "digest/cleavage_rules.h"
#include "digest/digest_session.h"
#include "digest/peptide_list.h"
#include "ms/exclusion_list.h"
#include "platform/file_util.h"
#include "platform/number_format.h"
#include "platform/text_case.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

// m/z values in the printed table get six decimals.
constexpr int kMzDecimals = 6;

// Charges index the array directly, and slot 0 stays unused. The loop runs while start <= size, so
// the piece after the last comma is parsed too. For "1,3", start 0 reads 1; then find returns
// npos, clamped to 3, and 3 is read; start 4 ends the loop. A repeated charge just sets its flag
// again.
std::array<bool, kMaxExclusionCharge + 1> readCharges(const Invocation& call) {
    std::array<bool, kMaxExclusionCharge + 1> charges{};
    const std::string text = call.option("--charges").value_or("1");
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::optional<long long> z = parseInteger(text.substr(start, comma - start));
        if (!z || *z < 1 || *z > kMaxExclusionCharge)
            throw UsageError("--charges takes charges from 1 to 4 separated by commas, not \"" + cp1252ToUtf8(text) + "\"");
        charges[static_cast<size_t>(*z)] = true;
        start = comma + 1;
    }
    return charges;
}

ExclusionOptions readOptions(const Invocation& call) {
    ExclusionOptions o;
    o.partial = call.flag("--partial");
    o.modifiedOnly = call.flag("--modified-only");
    if (const auto variable = call.option("--variable")) {
        if (equalsNoCase(*variable, "met-ox")) o.variable = VariableModification::Oxidation;
        else if (equalsNoCase(*variable, "pyro-glu")) o.variable = VariableModification::PyroGlu;
        else throw UsageError("--variable takes met-ox or pyro-glu, not \"" + cp1252ToUtf8(*variable) + "\"");
    }
    o.charges = readCharges(call);
    // Giving both flags is an error; with neither, mono is the default.
    if (call.flag("--average") && call.flag("--mono")) throw UsageError("--average and --mono exclude each other");
    o.massType = call.flag("--average") ? kAverageMass : kMonoMass;
    // Any finite --min-diff is accepted here; runExclusion applies the lower bound later.
    if (const auto d = call.option("--min-diff")) {
        const std::optional<double> value = parseDouble(*d);
        if (!value || !std::isfinite(*value)) throw UsageError("--min-diff takes a mass difference, not \"" + cp1252ToUtf8(*d) + "\"");
        o.minDifference = *value;
    }
    if (const auto f = call.option("--format")) {
        const std::optional<long long> n = parseInteger(*f);
        if (!n || *n < 1 || *n > kExclusionFormats) throw UsageError("--format takes 1 to 5, not \"" + cp1252ToUtf8(*f) + "\"");
        // The number 1..kExclusionFormats is cast straight to ExclusionFormat.
        o.format = static_cast<ExclusionFormat>(*n);
    }
    if (const auto w = call.option("--rt-window")) {
        const std::optional<double> value = parseDouble(*w);
        // The test !(*value >= 0) also rejects NaN, which a plain < 0 check would let through.
        if (!value || !(*value >= 0) || !std::isfinite(*value))
            throw UsageError("--rt-window takes minutes, not \"" + cp1252ToUtf8(*w) + "\"");
        o.retentionWindow = *value;
    }
    return o;
}

struct MassRange {
    double low = 0, high = 0;
};

std::optional<MassRange> readMassRange(const Invocation& call) {
    const std::optional<std::string> text = call.option("--mass-range");
    if (!text) return std::nullopt;
    // The dash is searched from index 1, so a minus sign in front of LOW is not taken as the
    // separator. "500-2000" splits at 3 into 500 and 2000, and "-5-10" splits at 2 into -5 and 10.
    // LOW equal to HIGH passes.
    const size_t dash = text->find('-', 1);
    const std::optional<double> low = dash == std::string::npos ? std::nullopt : parseDouble(text->substr(0, dash));
    const std::optional<double> high = dash == std::string::npos ? std::nullopt : parseDouble(text->substr(dash + 1));
    if (!low || !high || !std::isfinite(*low) || !std::isfinite(*high) || *low > *high)
        throw UsageError("--mass-range takes LOW-HIGH in Da (500-2000), not \"" + cp1252ToUtf8(*text) + "\"");
    return MassRange{*low, *high};
}

// Every option is read and checked before loadEngine. The modification table is loaded only after
// it, and the digest runs over a copy of the global mass table that --cys has changed and that the
// sequence source was pointed at.
int runExclusion(Invocation& call) {
    SequenceInput input(call, {.residueLimit = SIZE_MAX, .fastaRecords = false});
    const int missed = readMissedOption(call);
    const std::optional<MassRange> range = readMassRange(call);
    ExclusionOptions options = readOptions(call);
    ModificationOptions modificationOptions(call, INT32_MAX);
    call.loadEngine();
    const ModificationTable& modifications = modificationOptions.load();
    std::vector<const ModificationEntry*> fixed;
    // A leading '>' or '<' is dropped from a --fixed name before the case-insensitive lookup. The
    // first entry with that name wins, and an unknown name stops the run.
    for (std::string name : call.optionValues("--fixed")) {
        if (!name.empty() && (name.front() == '>' || name.front() == '<')) name.erase(0, 1);
        const ModificationEntry* entry = nullptr;
        for (int e = 0; e < modifications.count && !entry; ++e)
            if (equalsNoCase(modifications.entries[e].name, name)) entry = &modifications.entries[e];
        if (!entry) throw InputError("--fixed: no modification \"" + cp1252ToUtf8(name) + "\"");
        fixed.push_back(entry);
    }
    const EnzymeChoice enzyme = readEnzymeOption(call);
    // The table is a copy, so --cys changes masses for this run only. The source and the session
    // both hold its address.
    MassTable table = globalMassTable();
    applyCysOption(call, table);
    input.source().setMassTable(&table);
    const CleavageSpecificity specificity = cleavageOf(enzyme, table);
    DigestParameters parameters;
    parameters.partials = missed;
    parameters.cnbr = enzyme.cnbr;
    // Retention is computed only for the MassChargeWindow format, the one whose lines carry a
    // retention window.
    parameters.fields = options.format == ExclusionFormat::MassChargeWindow ? unsigned{kPeptideRetention} : 0u;
    if (range) {
        // The mass range reaches the digest as a limit flag plus its two bounds.
        parameters.options |= kLimitMassRange;
        parameters.lowMass = range->low;
        parameters.highMass = range->high;
    }
    DigestEnvironment environment = digestEnvironmentOver(table);
    // A typed rule has no name, so the session is named by the rule text instead.
    DigestSession session(environment, enzyme.name.empty() ? enzyme.specificity : enzyme.name, specificity, parameters, {});

    std::vector<std::string> proteins;
    std::vector<ExclusionPeptide> peptides;
    PeptideList list;
    std::vector<uint8_t> attributes;
    std::vector<MassTriple> modMass;
    std::vector<double> pK;
    bool warned = false;
    // Digests one protein and appends its peptides, recording the protein's index in proteins as
    // their source. The per-residue arrays are shared between proteins and rebuilt only when some
    // --fixed or --mod exists; otherwise the sequence goes in with no modification data.
    auto add = [&](std::string_view name, std::string_view label, std::string_view residues) {
        DigestSequence sequence;
        sequence.residues = residues;
        // Both termini take the first N- and C-terminal entries of the table.
        sequence.nTerminus = table.terminals.nTerminal[0].mass;
        sequence.cTerminus = table.terminals.cTerminal[0].mass;
        const bool anyMods = !fixed.empty() || !modificationOptions.requests().empty();
        if (anyMods) {
            attributes.assign(residues.size(), 0);
            modMass.assign(residues.size(), MassTriple{});
            pK.assign(residues.size(), 0.0);
            // Marks residue i as modified with the slot's masses, its integer mass rounded half to
            // even, and a pK signed by the charge sign (0 for a neutral slot). A later put on the
            // same residue replaces an earlier one, so a --mod overrides a --fixed.
            auto put = [&](size_t i, const GroupSlot& slot) {
                attributes[i] = kModifiedBit;
                modMass[i] = slot.mass;
                modMass[i][kIntegerMass] = static_cast<double>(roundHalfEven(slot.mass[kIntegerMass]));
                pK[i] = (slot.chargeSign == 1 || slot.chargeSign == -1) ? slot.chargeSign * slot.chargePK : 0.0;
            };
            // Every fixed modification goes on each residue it fits; positions are passed 1-based.
            for (const ModificationEntry* entry : fixed)
                for (size_t i = 0; i < residues.size(); ++i)
                    if (ModificationFitsResidue(*entry, residues, static_cast<int>(i + 1)))
                        put(i, ModificationSlot(*entry, static_cast<int>(i + 1)));
            for (const ModificationOptions::Request& mod : modificationOptions.requests()) {
                const ModificationEntry* fitting = nullptr;
                // A position past the end finds no entry. A request that fits nowhere is reported
                // and skipped, and it turns the exit code to kExitBadInput, though the list is
                // still produced.
                if (static_cast<size_t>(mod.position) <= residues.size())
                    for (int e = 0; e < modifications.count && !fitting; ++e)
                        if (equalsNoCase(modifications.entries[e].name, mod.name) &&
                            ModificationFitsResidue(modifications.entries[e], residues, mod.position))
                            fitting = &modifications.entries[e];
                if (!fitting) {
                    call.err() << "korva exclusion: " << cp1252ToUtf8(label) << ": --mod " << cp1252ToUtf8(mod.name) << " at "
                               << mod.position << " does not fit; left out\n";
                    warned = true;
                    continue;
                }
                // The 1-based --mod position becomes a 0-based array index.
                put(static_cast<size_t>(mod.position - 1), ModificationSlot(*fitting, mod.position));
            }
            sequence.attributes = attributes;
            sequence.modificationMass = modMass;
            sequence.modificationPK = pK;
        }
        list.clear();
        session.digestSequence(sequence, list);
        const auto source = static_cast<int32_t>(proteins.size());
        proteins.emplace_back(name);
        for (const PeptideRecord& p : list.peptides) {
            // Peptide bounds are 1-based and inclusive: start 3, end 5 takes substr(2, 3).
            ExclusionPeptide e{p, std::string(residues.substr(static_cast<size_t>(p.start - 1), static_cast<size_t>(p.end - p.start + 1))), {}, source};
            // The masses of the peptide's modified residues are collected in residue order.
            if (anyMods)
                for (int r = p.start; r <= p.end; ++r)
                    if (attributes[static_cast<size_t>(r - 1)]) e.modifications.push_back(modMass[static_cast<size_t>(r - 1)]);
            peptides.push_back(std::move(e));
        }
    };
    const bool complete = input.forEach([&](const InputSequence& sequence) {
        // A typed sequence goes through typedResidues first; a file entry's text is used as it is.
        if (!sequence.entry) add(sequence.name, sequence.label, typedResidues(sequence.text, true));
        else add(sequence.name, sequence.label, sequence.text);
    });
    // Input that could not be read in full ends the run before any list is built.
    if (!complete) return kExitBadInput;
    // The check covers all proteins together, not each one separately.
    if (options.modifiedOnly && std::none_of(peptides.begin(), peptides.end(),
                                             [](const ExclusionPeptide& p) { return !p.modifications.empty(); }))
        throw InputError("--modified-only: no peptide carries a modification");

    // The warning is based on the value as typed; EffectiveMinDifference then supplies the value
    // the list actually uses.
    if (options.minDifference < kSmallestMinDifference)
        call.err() << "korva exclusion: --min-diff below 0.001 is taken as 0.01\n";
    options.minDifference = EffectiveMinDifference(options.minDifference);
    const ExclusionEnvironment exclusionEnvironment = MakeExclusionEnvironment(table.elements);
    // One list is built from the peptides of all proteins at once.
    const std::vector<ExclusionEntry> entries = ComputeExclusionList(peptides, options, exclusionEnvironment);

    // The file is written before the table is printed, each line ending in CR LF and the file
    // replaced whole. The 24 bytes a line is only an initial reserve.
    if (const auto out = call.pathOption("--out")) {
        std::string text;
        text.reserve(entries.size() * 24);
        for (const ExclusionEntry& e : entries) {
            AppendExclusionLine(text, e, options);
            text += "\r\n";
        }
        const WriteResult written = writeFileAtomically(*out, text);
        if (!written) throw InputError("--out: " + written.error);
    }
    // The name is table_ because table already holds the mass table. Rows go out through the
    // stream as text or JSON, as call.json() says.
    TableStream table_({"mz", "charge", "form", "protein", "start", "end", "sequence"}, call.out(), call.json());
    // massType picks which element of each entry's mass array is shown.
    const int t = options.massType;
    for (const ExclusionEntry& e : entries) {
        // e.peptide points into peptides, which no longer changes from here on, and p.source
        // indexes proteins.
        const ExclusionPeptide& p = *e.peptide;
        table_.addRow({Fixed{e.mass[t], kMzDecimals}, static_cast<long long>(e.charge), ExclusionFormText(e, options.variable),
                       cp1252ToUtf8(proteins[static_cast<size_t>(p.source)]), static_cast<long long>(p.peptide.start),
                       static_cast<long long>(p.peptide.end), cp1252ToUtf8(p.residues)});
    }
    table_.finish();
    // A --mod that did not fit still yields the whole list, but the exit code is kExitBadInput.
    return warned ? kExitBadInput : kExitOk;
}

}  // namespace

CommandSpec exclusionCommand() {
    return {
        .name = "exclusion",
        .arguments = "[SEQUENCE...]",
        .summary = "precursor in-/exclusion list of a digest: m/z of every peptide at the chosen charges",
        .description =
            "Digests each SEQUENCE or every entry of --fasta FILE as korva digest does (--enzyme, --rule or --cnbr;\n"
            "--missed, --mass-range, --cys, --mod, --fixed) and lists the precursors of all of them in one list:\n"
            "mz, charge, form, protein, start, end, sequence. Forms: full; with --partial also bare (every\n"
            "modification off) and \"partial 1+3\" (the modifications kept, of the first five); with --variable an\n"
            "\"ox\" (one O on a peptide with M) or \"pyro\" (N-terminal Q less NH3) copy of each. Each charge of\n"
            "--charges (1..4, default 1) is (M + z x proton) / z of the neutral mass. The list is sorted by the mass\n"
            "written (--mono, the default, or --average), and an entry closer than --min-diff (default 0.01; below\n"
            "0.001 taken as 0.01) to the last kept one is left out. --out writes the lines (CR LF) of --format:\n"
            "1 mass, 2 mass,charge, 3 mass,-1,-1,charge,0,-1,-1,8, 4 mass,-1,charge, 5 mass,charge,start,end with\n"
            "the predicted retention -/+ --rt-window minutes (default 2; empty without a prediction).",
        .minArguments = 0,
        .options =
            {
                kFastaOption,
                {"--enzyme", "NAME|N", "an enzyme of the settings' list, by name or slot number"},
                {"--rule", "TEXT", "a cleavage specificity (\"/K/R-\\P\")"},
                {"--cnbr", "PRODUCT", "cyanogen bromide: homoserine or lactone"},
                {"--missed", "N", "missed cleavages, 0..100 (default 0)"},
                {"--mass-range", "LOW-HIGH", "only peptides whose average mass lies in LOW..HIGH Da"},
                {"--cys", "STATE", "reduced or oxidised: the cysteine state of the mass table for this run"},
                {"--mod", "POSITION:NAME", "a modification of the table on residue POSITION (repeatable)"},
                {"--fixed", "NAME", "a modification on every residue it may sit on (repeatable)"},
                {"--mod-file", "FILE", "the modification file to take names from instead of the settings' one"},
                {"--partial", "", "also the bare and partially modified forms of modified peptides"},
                {"--modified-only", "", "only peptides that carry a modification"},
                {"--variable", "MOD", "met-ox or pyro-glu: a copy of each peptide it fits"},
                {"--charges", "LIST", "charges from 1 to 4 (default 1)"},
                {"--average", "", "average masses"},
                {"--mono", "", "monoisotopic masses (default)"},
                {"--min-diff", "D", "the least difference between two entries (default 0.01)"},
                {"--format", "N", "line format of --out, 1..5 (default 1)"},
                {"--rt-window", "MIN", "minutes either side of the predicted retention, format 5 (default 2)"},
                {"--out", "FILE", "write the list's lines to FILE (replaced whole)"},
            },
        .run = runExclusion,
    };
}

}  // namespace korva::cli
