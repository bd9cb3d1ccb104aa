// korva ladder: the masses of every N-terminal and C-terminal fragment of peptides, as the ladder window lists them.
#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/cys_option.h"
#include "app/korva/modification_options.h"
#include "app/korva/sequence_input.h"
#include "app/korva/table_writer.h"
#include "app/korva/terminal_option.h"
#include "core/mass_table.h"
#include "core/settings.h"
#include "digest/ladder.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

// Absent means 0. For example, "2" gives 2, while "3" or "-2" throws a UsageError.
int chargeOption(const Invocation& call) {
    const std::optional<std::string> text = call.option("--charge");
    if (!text) return 0;
    const std::optional<long long> z = parseInteger(*text);
    if (!z || *z < -1 || *z > 2) throw UsageError("--charge takes -1, 0, 1 or 2, not \"" + cp1252ToUtf8(*text) + "\"");
    return static_cast<int>(*z);
}

// Compared as text, so only the exact strings 2 and 4 pass; "04" or "4.0" are refused, and absence
// means 4.
int decimalsOption(const Invocation& call) {
    const std::optional<std::string> text = call.option("--decimals");
    if (!text) return 4;
    if (*text != "2" && *text != "4") throw UsageError("--decimals takes 2 or 4, not \"" + cp1252ToUtf8(*text) + "\"");
    return *text == "2" ? 2 : 4;
}

// Order of steps: options are checked and the input opened before loadEngine. The modification
// file, the mass table and the terminal groups are used only after it.
int runLadder(Invocation& call) {
    if (call.flag("--average") && call.flag("--mono")) throw UsageError("give --average or --mono, not both");
    SequenceInput input(call, {.noun = "peptides", .arguments = "PEPTIDE...", .fastaRecords = false});
    ModificationOptions modifications(call);
    LadderInput ladder;
    ladder.charge = chargeOption(call);
    ladder.decimals = decimalsOption(call);
    call.loadEngine();
    modifications.load();
    // A copy, so that --cys changes this run's table as the Cys button changes the program's.
    MassTable table = globalMassTable();
    // Changes only this local copy, which every later step of the run uses.
    applyCysOption(call, table);
    // The window's opening type unless one is asked for.
    ladder.massType = call.flag("--mono")      ? kMonoMass
                      : call.flag("--average") ? kAverageMass
                      : (globalSettings().peptide.options & 2) != 0 ? kAverageMass : kMonoMass;
    // Each result is empty when its option is absent. parentN and parentC tell ComputeLadder
    // whether the whole peptide carries a given group.
    const std::optional<GroupSlot> nTerminus = terminalOption(call, "--nterm", table, table.terminals.nTerminal);
    const std::optional<GroupSlot> cTerminus = terminalOption(call, "--cterm", table, table.terminals.cTerminal);
    ladder.parentN = nTerminus.has_value();
    ladder.parentC = cTerminus.has_value();
    if (nTerminus) ladder.nTerminus = *nTerminus;
    if (cTerminus) ladder.cTerminus = *cTerminus;

    // TSV is written here rather than cell by cell: a ladder run prints some fifty rows per peptide, and the
    // general writer's per-cell work was most of its time. The cells are the same text (tsvCell, formatFixed).
    std::unique_ptr<TableStream> json;
    // JSON rows go through the general writer. In TSV mode json stays null and rows are built in
    // buffer.
    if (call.json())
        json = std::make_unique<TableStream>(std::vector<std::string>{"peptide", "ladder", "index", "first", "last", "fragment", "mass"},
                                             call.out(), true);
    // One seven-cell row is reused for every JSON row, and each cell is overwritten before addRow.
    std::vector<Cell> row(7, std::string());
    std::string buffer;
    bool headed = false;
    // Writes the header once, right before the first non-empty buffer, then the buffered rows. A
    // flush with nothing buffered and no header yet writes nothing.
    const auto flush = [&] {
        if (!headed && !buffer.empty()) {
            call.out() << "peptide\tladder\tindex\tfirst\tlast\tfragment\tmass\n";
            headed = true;
        }
        call.out().write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        buffer.clear();
    };
    // to_chars writes into 16 bytes, room for any int of at most 11 characters. The returned
    // pointer marks the end of the digits, and a tab follows.
    const auto appendInteger = [&](int value) {
        char digits[16];
        buffer.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
        buffer += '\t';
    };
    auto record = std::make_unique<SequenceRecord>();
    // Made once: a whole record per peptide would cost more than its ladder. --mod clears its slots each time.
    InitRecord(*record, table.terminals);
    bool warned = false;
    // Sets warned, which makes the exit code kExitBadInput; the peptide gets no rows.
    const auto warn = [&](std::string_view label, const std::string& text) {
        warned = true;
        call.err() << "korva ladder: " << cp1252ToUtf8(label) << ": " << cp1252ToUtf8(text) << '\n';
    };
    const bool complete = input.forEach([&](const InputSequence& sequence) {
        // Entry text is used as it stands; typed text is first turned into residues by
        // typedResidues.
        const std::string residues = sequence.entry ? std::string(sequence.text) : typedResidues(sequence.text, true);
        const std::string missing = table.codesWithoutFormula(residues);
        if (!missing.empty()) return warn(sequence.label, "no mass-table formula for " + missing);
        // The reused record takes this peptide's residues. apply then places the --mod requests on
        // it and returns a problem text when one cannot be placed.
        SetResidues(*record, residues);
        const std::string problem = modifications.apply(*record);
        if (!problem.empty()) return warn(sequence.label, problem);
        modifications.warnOnOxidisedCysteine(table, residues);
        ladder.peptide = residues;
        // The modifications over positions 1 to the peptide's length, in the form ComputeLadder
        // takes them.
        ladder.modifications = LadderModifications(*record, 1, static_cast<int>(residues.size()));
        const Ladder result = ComputeLadder(table, ladder);
        // In TSV the escaped name and its tab are made once per peptide and reused by every rung;
        // in JSON this string stays empty.
        const std::string name = json ? std::string() : tsvCell(sequence.name) + '\t';
        // Residue letters print as they are; anything else goes through the writer's escaping.
        const bool plain = std::all_of(residues.begin(), residues.end(), [](char c) { return c > ' ' && c < 0x7f; });
        // The N ladder comes first, then C; pointers to the rung lists avoid copying them.
        for (const auto& [side, rungs] : {std::pair{"N", &result.nTerminal}, std::pair{"C", &result.cTerminal}}) {
            for (const LadderRung& rung : *rungs) {
                // first and last are 1-based and inclusive. For example, first 2 and last 5 give
                // offset 1 and length 4.
                const std::string_view fragment = std::string_view(residues).substr(
                    static_cast<size_t>(rung.first - 1), static_cast<size_t>(rung.last - rung.first + 1));
                if (json) {
                    row[0] = std::string(sequence.name);
                    row[1] = std::string(side);
                    row[2] = static_cast<long long>(rung.index);
                    row[3] = static_cast<long long>(rung.first);
                    row[4] = static_cast<long long>(rung.last);
                    row[5] = std::string(fragment);
                    row[6] = Fixed{rung.mass, ladder.decimals};
                    json->addRow(row);
                    continue;
                }
                buffer += name;
                buffer += side;
                buffer += '\t';
                appendInteger(rung.index);
                appendInteger(rung.first);
                appendInteger(rung.last);
                if (plain) buffer += fragment;
                else buffer += tsvCell(fragment);
                buffer += '\t';
                buffer += formatFixed(rung.mass, ladder.decimals);
                buffer += '\n';
            }
        }
        // Checked once per peptide, so a peptide's rows are never split between flushes; output
        // goes out once the buffer passes 65,536 bytes.
        if (buffer.size() > (1u << 16)) flush();
        // A peptide longer than kMaxLadderRungs residues gets this note on stderr, naming the cap
        // of 100 fragments. The note does not set warned.
        if (residues.size() > static_cast<size_t>(kMaxLadderRungs))
            call.err() << "korva ladder: " << cp1252ToUtf8(sequence.label) << ": the 100 longest fragments of each ladder\n";
    });
    if (json) {
        json->finish(complete);
    } else {
        // Writes what is still buffered, and the header with it if any rows exist.
        flush();
        // An empty but complete table still has its header, as every command's table has.
        if (!headed && complete) call.out() << "peptide\tladder\tindex\tfirst\tlast\tfragment\tmass\n";
    }
    // Incomplete input or any warning gives kExitBadInput.
    return complete && !warned ? kExitOk : kExitBadInput;
}

}  // namespace

// Registration of the command; chargeOption and decimalsOption enforce the values its option help
// lists.
CommandSpec ladderCommand() {
    return {
        .name = "ladder",
        .arguments = "PEPTIDE...",
        .summary = "ladder sequencing: the masses of every N-terminal and C-terminal fragment of peptides",
        .description =
            "Prints one row per fragment: ladder N holds the peptide shortened from its C-terminal end (index 1\n"
            "the whole peptide), ladder C the peptide shortened from its N-terminal end; first and last are\n"
            "residue numbers. Each rung is a full peptide: free termini (water) unless --nterm or --cterm give\n"
            "the parent's groups, which the whole peptide carries while the shorter fragments end in the free\n"
            "group of the mass type at their cut. Charges add hydrogen atoms (not protons), so charged rungs lie\n"
            "one electron mass (0.00055 Da / charge) above proton-based m/z; charge 2 is divided by 2.\n"
            "At most the 100 longest fragments of each ladder are listed (said on stderr when it bites).\n"
            "The mass type is the ladder window's opening type (average as shipped) unless --average or --mono\n"
            "is given; masses have 4 decimals unless --decimals 2 asks for what the window shows at opening.",
        .options =
            {
                kFastaOption,
                {"--mod", "POSITION:NAME", "a modification of the table on residue POSITION (repeatable)"},
                {"--mod-file", "FILE", "the modification file to take --mod names from instead of the settings' one"},
                {"--charge", "Z", "charge state -1, 0, 1 or 2 (default 0)"},
                {"--average", "", "average masses"},
                {"--mono", "", "monoisotopic masses"},
                {"--nterm", "GROUP", "parent N-terminal group: a name of the terminal-group table or a formula"},
                {"--cterm", "GROUP", "parent C-terminal group: a name of the terminal-group table or a formula"},
                {"--decimals", "N", "2 or 4 (default 4)"},
                {"--cys", "STATE", "reduced or oxidised: the cysteine state of the mass table for this run"},
            },
        .run = runLadder,
    };
}

}  // namespace korva::cli
