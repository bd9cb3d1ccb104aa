// korva glycoforms: the masses of the common N-glycoforms of peptides, as the N-glycosylation window lists them.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/enzyme_option.h"
#include "app/korva/modification_options.h"
#include "app/korva/sequence_input.h"
#include "app/korva/table_writer.h"
#include "app/korva/terminal_option.h"
#include "core/mass_table.h"
#include "core/sequence_mass.h"
#include "core/settings.h"
#include "digest/digest_request.h"
#include "digest/enzyme_list.h"
#include "digest/glycoforms.h"
#include "digest/peptide_list.h"
#include "digest/peptide_view.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

constexpr int kGlycoDecimals = 4;

// --enzyme: the arguments are proteins, digested as the peptide window digests them.
std::optional<DigestRequest> digestOption(const Invocation& call, const MassTable& table) {
    const std::optional<std::string> enzyme = call.option("--enzyme");
    if (!enzyme) {
        if (call.option("--missed")) throw UsageError("--missed needs --enzyme");
        return std::nullopt;
    }
    const EnzymeList list = EnzymeList::fromSettings(globalSettings());
    const std::optional<int> slot = list.find(*enzyme);
    if (!slot || list.slot(*slot).specificity.empty())
        throw InputError("--enzyme: no enzyme \"" + cp1252ToUtf8(*enzyme) + "\" with a specificity in the settings");
    DigestRequest request;
    request.enzymeName = list.slot(*slot).name;
    request.specificity = list.slot(*slot).specificity;
    request.partials = static_cast<int16_t>(readMissedOption(call));
    request.nTerminal = table.terminals.nTerminal[0];
    request.cTerminal = table.terminals.cTerminal[0];
    // Every peptide, whatever its mass: the glycoforms are what is asked for.
    request.lowMass = 0;
    request.highMass = 1'000'000;
    return request;
}

int runGlycoforms(Invocation& call) {
    // The two mass flags exclude each other. With neither flag, the settings below use
    // kAverageMass.
    if (call.flag("--average") && call.flag("--mono")) throw UsageError("give --average or --mono, not both");
    SequenceInput input(call, {.noun = "peptides", .arguments = "PEPTIDE...", .fastaRecords = false});
    ModificationOptions modifications(call);
    // loadEngine runs after the options are read from the call. The modification load and the
    // global mass table are used only after it.
    call.loadEngine();
    modifications.load();
    const MassTable& table = globalMassTable();
    // The glycan building blocks are derived from the element masses of the loaded table. Every
    // run and every peptide shares them.
    const GlycanBlockTable blocks = GlycanBlocks(table.elements);
    // The mass type chosen here has two uses: it weighs the glycan blocks, and it selects the
    // peptide mass, both through ProteinMass and through the p.mass index in the digest branch.
    // Peptide and glycan are therefore always weighed alike.
    const GlycoformSettings settings{call.flag("--mono") ? kMonoMass : kAverageMass, call.flag("--fucose"),
                                     call.flag("--bisecting")};
    // Each run yields its own complex and high-mannose/hybrid pages for every peptide. The number
    // of output rows per peptide therefore grows with the number of runs GlycoformRuns returns.
    const std::vector<GlycoformSettings> runs = GlycoformRuns(settings, call.flag("--all-variants"));
    // An empty result leaves the terminus that InitRecord gave the record, as the checks after
    // InitRecord show.
    const std::optional<GroupSlot> nTerminus = terminalOption(call, "--nterm", table, table.terminals.nTerminal);
    const std::optional<GroupSlot> cTerminus = terminalOption(call, "--cterm", table, table.terminals.cTerminal);

    const std::optional<DigestRequest> digest = digestOption(call, table);
    // There are nine columns, one for each of the nine cells of row that emit fills.
    TableStream out({"peptide", "peptide_mass", "family", "fucose", "bisecting", "chains", "variant", "composition", "mass"},
                    call.out(), call.json());
    // One row buffer is reused for every glycoform. Cells 0 and 1 are set once per peptide and
    // cells 2 to 8 once per form, so every cell is overwritten before each addRow.
    std::vector<Cell> row(9, std::string());
    auto record = std::make_unique<SequenceRecord>();
    // Made once: a whole record per peptide would cost more than its ladder. --mod clears its slots each time.
    InitRecord(*record, table.terminals);
    // The terminal groups are set once, before any peptide is read, so every peptide of the run
    // has the same chosen termini.
    if (nTerminus) record->nTerminus = *nTerminus;
    if (cTerminus) record->cTerminus = *cTerminus;
    // Any skipped peptide or digest error turns the exit status into bad input, even when all
    // input was read.
    bool warned = false;
    // warn returns void, so the callback can write "return warn(...)" to report and then skip the
    // rest of that sequence.
    const auto warn = [&](std::string_view label, const std::string& text) {
        warned = true;
        call.err() << "korva glycoforms: " << cp1252ToUtf8(label) << ": " << cp1252ToUtf8(text) << '\n';
    };
    const bool complete = input.forEach([&](const InputSequence& sequence) {
        // Entries from a sequence source are taken as they stand. Typed text is passed through
        // typedResidues first.
        const std::string residues = sequence.entry ? std::string(sequence.text) : typedResidues(sequence.text, true);
        // A code without a formula is reported before the empty check. The message names each such
        // code found in the residues.
        const std::string missing = table.codesWithoutFormula(residues);
        if (!missing.empty()) return warn(sequence.label, "no mass-table formula for " + missing);
        if (residues.empty()) return warn(sequence.label, "an empty peptide");
        SetResidues(*record, residues);
        // apply returns an empty string on success. Any other text names the problem, and the
        // peptide is skipped without rows.
        const std::string problem = modifications.apply(*record);
        if (!problem.empty()) return warn(sequence.label, problem);
        // This call goes through the modification options, not through warn, so here it never sets
        // warned.
        modifications.warnOnOxidisedCysteine(table, residues);
        // For each run, emit writes the complex page first and then the high-mannose/hybrid page,
        // with forms in page order. For example, four runs give eight pages of rows for one
        // peptide.
        const auto emit = [&](const std::string& peptide, double peptideMass) {
            row[0] = peptide;
            row[1] = Fixed{peptideMass, kGlycoDecimals};
        for (const GlycoformSettings& run : runs)
            for (const GlycoformPage& page : {ComplexGlycoforms(blocks, peptideMass, run),
                                              HighMannoseHybridGlycoforms(blocks, peptideMass, run)})
                for (const Glycoform& form : page.forms) {
                    row[2] = form.family;
                    // The fucose count is written as an integer, and bisecting becomes 0 or 1.
                    row[3] = static_cast<long long>(form.fucose);
                    row[4] = static_cast<long long>(form.bisecting ? 1 : 0);
                    row[5] = form.chains;
                    row[6] = form.variant;
                    row[7] = CompositionText(form.composition);
                    row[8] = Fixed{form.mass, kGlycoDecimals};
                    out.addRow(row);
                }
        };
        // Without --enzyme each argument is one peptide. The peptide column holds its name rather
        // than its residues.
        if (!digest) {
            // The peptide as the peptide window weighs it: its termini and modifications count.
            return emit(std::string(sequence.name), ProteinMass(table, *record, settings.massType));
        }
        // A protein: its digest peptides that hold the N of a sequon, with the peptide window's masses.
        const std::vector<int> sequons = FindSequons(record->sequence());
        // Digest errors are reported, but the peptides the digest did return are still searched
        // and listed.
        const RecordDigest result = DigestForWindow(*record, *digest, GlobalDigestEnvironment());
        for (const std::string& error : result.errors) warn(sequence.label, error);
        // A peptide is kept if any sequon N lies inside it. For example, with an N at 12 and a
        // peptide spanning 10 to 15, the peptide column holds residues[9..14], six letters.
        for (const PeptideRecord& p : result.peptides.peptides)
            if (std::any_of(sequons.begin(), sequons.end(), [&](int n) { return n >= p.start && n <= p.end; }))
                emit(residues.substr(static_cast<size_t>(p.start - 1), static_cast<size_t>(p.end - p.start + 1)),
                     p.mass[settings.massType]);
    });
    // complete is false when forEach stopped before the end of the input. The stream is told so
    // when it finishes.
    out.finish(complete);
    // Success requires both that all input was read and that no sequence raised a warning.
    return complete && !warned ? kExitOk : kExitBadInput;
}

}  // namespace

// No argument count is set here. Proteins from --fasta are accepted only when --enzyme is given,
// as the description states.
CommandSpec glycoformsCommand() {
    return {
        .name = "glycoforms",
        .arguments = "PEPTIDE...",
        .summary = "masses of the common N-glycoforms of peptides (complex, high mannose, hybrid)",
        .description =
            "Prints one row per glycoform: the peptide's mass (with its termini and modifications) plus the glycan.\n"
            "Families: complex (no antenna to five, bare and with up to one sialic acid per antenna, then the same\n"
            "with one more core fucose), high-mannose (Man5 and up to six more mannoses; never fucosylated or\n"
            "bisected), hybrid (the core, three mannoses and one antenna; with a second antenna; then with one more\n"
            "fucose). --fucose adds a core fucose and --bisecting a bisecting HexNAc to the complex and hybrid\n"
            "cores; --all-variants lists the four combinations of both. The composition counts Hex, HexNAc,\n"
            "dHex and NeuAc (the core is Hex3HexNAc2). Average masses unless --mono; four decimals (the window\n"
            "shows two).\n"
            "With --enzyme the arguments (or --fasta entries) are proteins: they are digested as the peptide window\n"
            "digests them (no mass limits) and the peptides holding the N of a sequon (N?S, N?T, N?C) are listed,\n"
            "each with the peptide window's mass.",
        .options =
            {
                kFastaOption,
                {"--average", "", "average masses (the default)"},
                {"--mono", "", "monoisotopic masses"},
                {"--fucose", "", "an extra core fucose"},
                {"--bisecting", "", "a bisecting HexNAc"},
                {"--all-variants", "", "the four runs without and with fucose and bisecting"},
                {"--mod", "POSITION:NAME", "a modification of the table on residue POSITION (repeatable)"},
                {"--mod-file", "FILE", "the modification file to take --mod names from instead of the settings' one"},
                {"--enzyme", "NAME", "digest proteins with an enzyme of the settings and keep the sequon peptides"},
                {"--missed", "N", "missed cleavages of the digest (default 0)"},
                {"--nterm", "GROUP", "N-terminal group: a name of the terminal-group table or a formula"},
                {"--cterm", "GROUP", "C-terminal group: a name of the terminal-group table or a formula"},
            },
        .run = runGlycoforms,
    };
}

}  // namespace korva::cli
