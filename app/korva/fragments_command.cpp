// korva fragments: the MS/MS fragment ions of peptides, with the ion table of the settings file.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/cys_option.h"
#include "app/korva/modification_options.h"
#include "app/korva/sequence_input.h"
#include "app/korva/terminal_option.h"
#include "core/settings.h"
#include "ms/fragment_ions.h"
#include "ms/fragment_texts.h"
#include "ms/ion_definitions.h"
#include "platform/ini_file.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

constexpr int kMzDecimals = 5;

// Both bounds are inclusive. Without --charges the range is 1..1.
struct ChargeRange {
    int low = 1;
    int high = 1;
};

// Accepts "N" or "LOW-HIGH". "2" has no dash, so the whole text is parsed and low = high = 2.
// "1-3" gives 1..3. "3-1" is rejected because high is below low.
ChargeRange chargeOption(const Invocation& call) {
    const std::optional<std::string> text = call.option("--charges");
    if (!text) return {};
    const size_t dash = text->find('-');
    const std::optional<long long> low = parseInteger(text->substr(0, dash));
    const std::optional<long long> high = dash == std::string::npos ? low : parseInteger(text->substr(dash + 1));
    // The upper bound is kMaxFragmentCharge, while the message states 1-9.
    if (!low || !high || *low < 1 || *high < *low || *high > kMaxFragmentCharge)
        throw UsageError("--charges takes a charge or a range within 1-9 (\"1-3\"), not \"" + cp1252ToUtf8(*text) + "\"");
    return {static_cast<int>(*low), static_cast<int>(*high)};
}

// The slots to print: those of the letters given, else the shown ones.
std::vector<int> slotOption(const Invocation& call, const IonTable& ions) {
    // Slot numbers run from 1 to kIonSlots, and slot s is ions[s-1].
    std::vector<int> slots;
    const std::optional<std::string> text = call.option("--ions");
    if (!text) {
        // Without --ions, the result is every slot that is marked shown and has a label, in table
        // order.
        for (int s = 1; s <= kIonSlots; ++s)
            if (ions[static_cast<size_t>(s - 1)].shown && !ions[static_cast<size_t>(s - 1)].label.empty()) slots.push_back(s);
        return slots;
    }
    // wanted is indexed by slot number, leaving index 0 unused. Duplicates in the list therefore
    // collapse, and output follows table order, not list order: "y,b,b" prints b first whenever
    // b's slot comes before y's.
    std::vector<bool> wanted(kIonSlots + 1, false);
    size_t start = 0;
    // The condition start <= size lets the empty piece after a trailing comma be checked. An empty
    // word never matches a label, so "b," is an error.
    while (start <= text->size()) {
        const size_t comma = text->find(',', start);
        const std::string word = text->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int found = 0;
        // The first slot whose label equals the word wins.
        for (int s = 1; s <= kIonSlots && !found; ++s)
            if (!word.empty() && ions[static_cast<size_t>(s - 1)].label == word) found = s;
        if (!found) {
            // The error lists every labelled ion type, shown or not.
            std::string labels;
            for (const IonDefinition& ion : ions)
                if (!ion.label.empty()) labels += (labels.empty() ? "" : ",") + ion.label;
            throw UsageError("--ions: \"" + cp1252ToUtf8(word) + "\" is no ion type of the table (" +
                             cp1252ToUtf8(labels) + ")");
        }
        wanted[static_cast<size_t>(found)] = true;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    for (int s = 1; s <= kIonSlots; ++s)
        if (wanted[static_cast<size_t>(s)]) slots.push_back(s);
    return slots;
}

// Each --loss fills the next row in the order given. Unused rows keep their value-initialised
// state.
std::array<NeutralLoss, kNeutralLossRows> lossOption(const Invocation& call) {
    std::array<NeutralLoss, kNeutralLossRows> losses{};
    const std::vector<std::string> values = call.optionValues("--loss");
    // The limit is kNeutralLossRows, while the message states 8.
    if (values.size() > static_cast<size_t>(kNeutralLossRows)) throw UsageError("--loss: at most 8 neutral losses");
    for (size_t k = 0; k < values.size(); ++k) {
        // "3:-18.01" gives position 3 and mass -18.01. The test uses fabs, so negative masses pass
        // when their size is above 0.1. Text without a colon leaves both parts empty and is
        // rejected.
        const size_t colon = values[k].find(':');
        const std::optional<long long> position =
            colon == std::string::npos ? std::nullopt : parseInteger(values[k].substr(0, colon));
        const std::optional<double> mass =
            colon == std::string::npos ? std::nullopt : parseDouble(values[k].substr(colon + 1));
        if (!position || *position < 1 || *position > kMaxResidues || !mass || !std::isfinite(*mass) ||
            std::fabs(*mass) <= 0.1)
            throw UsageError("--loss takes POSITION:MASS (a residue number and a mass above 0.1 Da), not \"" +
                             cp1252ToUtf8(values[k]) + "\"");
        losses[k] = {static_cast<int>(*position), *mass, true};
    }
    return losses;
}

// The ion table of the settings file the engine was loaded with (defaults where it keeps none).
IonTable settingsIonTable(const MassTable& table) {
    // The settings file is read from disk on each call. Its ion table is built with the element
    // table of the table passed in.
    IniFile settings;
    settings.load(globalSettings().settingsFile);
    return ReadIonTable(settings, table.elements);
}

// Built once per run, after the engine is loaded. add is called once per peptide and finish once
// at the end. record_ and input_ are reused from peptide to peptide.
class FragmentRun {
public:
    FragmentRun(Invocation& call, const MassTable& table, const IonTable& ions, const ModificationOptions& mods)
        : call_(call), table_(table), ions_(ions), modifications_(mods), record_(std::make_unique<SequenceRecord>()),
          tableMode_(call.flag("--table") && !call.json()) {
        if (!tableMode_)
            out_ = std::make_unique<TableStream>(std::vector<std::string>{"peptide", "ion", "position", "charge", "mz", "fragment"},
                                                 call.out(), call.json());
        // All options are parsed here, so a bad --ions, --charges, --loss, --nterm or --cterm
        // fails before any peptide is processed.
        slots_ = slotOption(call, ions_);
        charges_ = chargeOption(call);
        input_.losses = lossOption(call);
        input_.massType = call.flag("--average") ? kAverageMass : kMonoMass;
        // An empty optional means the peptide's own record terminal is used in add.
        nTerminus_ = terminalOption(call, "--nterm", table_, table_.terminals.nTerminal);
        cTerminus_ = terminalOption(call, "--cterm", table_, table_.terminals.cTerminal);
    }

    // Any problem is reported through warn and returns with no output for that peptide. The
    // remaining peptides still run, and warned_ turns the exit code into kExitBadInput.
    void add(std::string_view name, std::string_view residues, std::string_view label) {
        SequenceRecord& record = *record_;
        // The reused record is reset before each peptide so that nothing from the previous one
        // remains.
        InitRecord(record, table_.terminals);
        SetResidues(record, residues);
        // The formula check runs before the length check, so a one-residue peptide without a
        // formula reports the formula.
        for (char c : residues)
            if (!table_.hasFormula(c)) return warn(label, std::string("no mass-table formula for ") + c);
        if (residues.size() < 2) return warn(label, "a peptide of fewer than two residues has no fragments");
        const std::string problem = modifications_.apply(record);
        if (!problem.empty()) return warn(label, problem);
        modifications_.warnOnOxidisedCysteine(table_, residues);
        input_.peptide = std::string(residues);
        input_.nTerminus = nTerminus_ ? *nTerminus_ : record.nTerminus;
        input_.cTerminus = cTerminus_ ? *cTerminus_ : record.cTerminus;
        // input_ persists between peptides, so its modifications are cleared first. Only slots
        // with a positive position are carried over.
        input_.modifications.clear();
        for (const GroupSlot& slot : record.modifications)
            if (slot.position > 0) input_.modifications.push_back({slot, true});
        const FragmentIons f = ComputeFragments(table_, ions_, input_, table_.elements.protonMass);
        if (tableMode_) return printTable(f);
        printRows(name, f);
    }

    bool warned() const { return warned_; }
    // finish only passes completeness to the row stream. Table mode has no stream, so finish does
    // nothing there.
    void finish(bool complete) {
        if (out_) out_->finish(complete);
    }

private:
    void warn(std::string_view label, const std::string& text) {
        warned_ = true;
        call_.err() << "korva fragments: " << cp1252ToUtf8(label) << ": " << cp1252ToUtf8(text) << '\n';
    }

    // Works on a copy whose shown marks follow the chosen slots, so --ions also narrows the text
    // table.
    void printTable(const FragmentIons& f) {
        // The table as the window copies it, with the line ends of this system.
        IonTable shown = ions_;
        for (int s = 1; s <= kIonSlots; ++s)
            shown[static_cast<size_t>(s - 1)].shown = std::find(slots_.begin(), slots_.end(), s) != slots_.end();
        std::string text = FragmentCopyText(f, shown, ImmoniumIons(table_, f.peptide), {3, charges_.high}, false);
        // Carriage returns are removed so the text uses LF.
        std::string lf;
        for (char c : text)
            if (c != '\r') lf += c;
        call_.out() << cp1252ToUtf8(lf) << '\n';
    }

    // A NaN m/z is a cell the table shows as a dash, and it prints no row. row_ is overwritten for
    // every row.
    void row(std::string_view name, const std::string& ion, int position, int charge, double mz, std::string_view fragment) {
        if (std::isnan(mz)) return;
        row_[0] = std::string(name);
        row_[1] = ion;
        row_[2] = static_cast<long long>(position);
        row_[3] = static_cast<long long>(charge);
        row_[4] = Fixed{mz, kMzDecimals};
        row_[5] = std::string(fragment);
        out_->addRow(row_);
    }

    // Loops with charge outermost, then slot, then ion number 1..n-1. For "ACDEF" (n = 5), number
    // 2 of an N-terminal slot uses i = 2 and fragment "AC". Number 2 of a C-terminal slot uses i =
    // 5-2+1 = 4 and fragment substr(3) = "EF".
    void printRows(std::string_view name, const FragmentIons& f) {
        const int n = f.length();
        const std::string_view peptide = f.peptide;
        for (int z = charges_.low; z <= charges_.high; ++z) {
            for (int s : slots_) {
                const std::string label = IonLabel(ions_[static_cast<size_t>(s - 1)]);
                for (int number = 1; number < n; ++number) {
                    const bool nTerminal = IsNTerminalSlot(s);
                    const int i = nTerminal ? number : n - number + 1;
                    row(name, label, number, z, f.mz(s, i, z),
                        nTerminal ? peptide.substr(0, static_cast<size_t>(i)) : peptide.substr(static_cast<size_t>(i - 1)));
                }
            }
        }
        // LossPage holds one row per residue i. b-H2O gets number i and the first i residues. The
        // y losses get number n-i+1 and the residues from i on. All of them are at charge 1, and
        // NaN entries are skipped by row.
        if (call_.flag("--losses")) {
            const std::vector<LossRow> losses = LossPage(f);
            for (int i = 1; i <= n; ++i) {
                const LossRow& r = losses[static_cast<size_t>(i - 1)];
                row(name, "b-H2O", i, 1, r.bWater, peptide.substr(0, static_cast<size_t>(i)));
                row(name, "y-NH3", n - i + 1, 1, r.yAmmonia, peptide.substr(static_cast<size_t>(i - 1)));
                row(name, "y-H2O", n - i + 1, 1, r.yWater, peptide.substr(static_cast<size_t>(i - 1)));
            }
        }
        // The position is that of the residue's first occurrence in the peptide, counted from 1.
        if (call_.flag("--immonium"))
            for (const ImmoniumIon& ion : ImmoniumIons(table_, peptide))
                row(name, "imm", static_cast<int>(peptide.find(ion.residue)) + 1, 1, ion.mass, std::string(1, ion.residue));
        // Each internal fragment gives two rows: its mass and its mass less CO.
        if (call_.flag("--internal"))
            for (const InternalFragment& fragment : InternalFragments(f, input_, table_)) {
                row(name, "int", fragment.first, 1, fragment.mass, fragment.residues);
                row(name, "int-28", fragment.first, 1, fragment.massLessCO, fragment.residues);
            }
    }

    Invocation& call_;
    const MassTable& table_;
    const IonTable& ions_;
    const ModificationOptions& modifications_;
    std::unique_ptr<SequenceRecord> record_;
    std::vector<int> slots_;
    ChargeRange charges_;
    FragmentInput input_;
    std::optional<GroupSlot> nTerminus_;
    std::optional<GroupSlot> cTerminus_;
    bool tableMode_ = false;
    std::unique_ptr<TableStream> out_;   // none when the table is printed as text
    // Six cells start as strings and are overwritten by row before each addRow.
    std::vector<Cell> row_ = std::vector<Cell>(6, std::string());
    bool warned_ = false;
};

// --average and --mono exclude each other. The mass type itself is chosen in FragmentRun from
// --average alone.
int runFragments(Invocation& call) {
    if (call.flag("--average") && call.flag("--mono")) throw UsageError("give --average or --mono, not both");
    SequenceInput input(call, {.noun = "peptides", .arguments = "PEPTIDE...", .fastaRecords = false});
    ModificationOptions modifications(call);
    call.loadEngine();
    modifications.load();
    // A copy, so that --cys changes this run's table as the Cys button changes the program's.
    MassTable table = globalMassTable();
    applyCysOption(call, table);
    // The ion table is read with the elements of the --cys-adjusted copy.
    const IonTable ions = settingsIonTable(table);
    FragmentRun run(call, table, ions, modifications);
    // forEach returns false when the input was not read completely. The rows already printed are
    // still finished, with complete set to false.
    const bool complete = input.forEach([&](const InputSequence& sequence) {
        // Entries read from a file are taken as they are. Typed text goes through typedResidues.
        const std::string residues = sequence.entry ? std::string(sequence.text) : typedResidues(sequence.text, true);
        run.add(sequence.name, residues, sequence.label);
    });
    run.finish(complete);
    // Both incomplete input and any warned peptide give kExitBadInput.
    if (!complete) return kExitBadInput;
    return run.warned() ? kExitBadInput : kExitOk;
}

}  // namespace

CommandSpec fragmentsCommand() {
    return {
        .name = "fragments",
        .arguments = "PEPTIDE...",
        .summary = "MS/MS fragment ions (a, b, c, x, y, z and side-chain ions) of peptides",
        .description =
            "Prints one row per ion: ion is the ion type's label with its proton marks (' one, \" two protons\n"
            "added), position the ion number (b3 holds residues 1-3, y4 the last four), fragment its residues.\n"
            "The ion types are the twelve of the settings file's MSMS section (defaults where it keeps none).\n"
            "Backbone ions carry hydrogen atoms where a proton is often counted, so they lie one electron mass\n"
            "(0.00055 Da / charge) above proton-based tables. Cells the table shows as a dash print no row.\n"
            "\"-\" reads peptides from standard input, one per line; --fasta reads every entry of a sequence file,\n"
            "of which the first 10,000 residues are taken (a longer entry is said on stderr, exit code 1).\n"
            "A --mod on a cysteine while the mass table weighs cysteine oxidised (S-S, as shipped) is said on stderr:\n"
            "the modifications are masses added to a free thiol, so --cys reduced is likely what is meant.\n"
            "--table prints the fragment table as the MS/MS window copies it.",
        .options =
            {
                kFastaOption,
                {"--ions", "LIST", "ion types by label, e.g. a,b,c,x,y,z,d,v,w (default: the shown ones)"},
                {"--charges", "RANGE", "charge or range of charges, 1-9 (default 1)"},
                {"--average", "", "average masses"},
                {"--mono", "", "monoisotopic masses (the default)"},
                {"--nterm", "GROUP", "N-terminal group: a name of the terminal-group table or a formula"},
                {"--cterm", "GROUP", "C-terminal group: a name of the terminal-group table or a formula"},
                {"--cys", "STATE", "reduced or oxidised: the cysteine state of the mass table for this run"},
                {"--mod", "POSITION:NAME", "a modification of the table on residue POSITION (repeatable)"},
                {"--mod-file", "FILE", "the modification file to take --mod names from instead of the settings' one"},
                {"--loss", "POSITION:MASS", "a neutral loss at residue POSITION (repeatable, at most 8)"},
                {"--immonium", "", "also the immonium ions (ion imm)"},
                {"--internal", "", "also the P-, D-, E-, H- and K-directed internal fragments (int, int-28)"},
                {"--losses", "", "also b-H2O, y-NH3 and y-H2O where S, T or R allow them"},
                {"--table", "", "the fragment table as text instead of rows"},
            },
        .run = runFragments,
    };
}

}  // namespace korva::cli
