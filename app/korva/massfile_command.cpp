// korva massfile: checks, edits and saves a mass file the way the mass file editor does.
#include <string>

#include "app/korva/cli.h"
#include "core/settings.h"
#include "platform/file_util.h"
#include "platform/text_codec.h"
#include "shell/mass_file_editor.h"

namespace korva::cli {

namespace {

// Six decimals for the average and monoisotopic masses that printEntries shows, two for pK.
constexpr int kMassDecimals = 6;
constexpr int kPkDecimals = 2;

// Maps the --pk-set word to a transfer. Any other word, compared with case, is a usage error that
// quotes the word converted from cp1252 to UTF-8.
PkTransfer pkTransferOf(const std::string& name) {
    if (name == "standard") return PkTransfer::Standard;
    if (name == "free") return PkTransfer::FreeAminoAcids;
    if (name == "third") return PkTransfer::Third;
    if (name == "clear") return PkTransfer::Clear;
    throw UsageError("--pk-set takes standard, free, third or clear, not \"" + cp1252ToUtf8(name) + "\"");
}

MassTable readMassFile(Invocation& call, const std::string& shown) {
    // The first raw argument is resolved as an input path, while its raw text is what the messages
    // show.
    const std::string path = call.inputPath(call.rawArguments()[0]);
    requireInputFile(path, "mass file " + shown);
    const auto text = readWholeFile(path);
    if (!text) throw InputError("cannot read mass file " + shown);
    // A NUL byte anywhere marks the file as binary and stops the run before parsing.
    if (text->find('\0') != std::string::npos) throw InputError("mass file " + shown + " is a binary file");
    // Parsing starts from a copy of the global mass table, not from an empty one.
    MassTable table = globalMassTable();
    ReadMassFileText(table, *text);
    return table;
}

// "--set A=C3H5N1O1": the composition of the row that carries the code (the one the lookup reaches).
void setComposition(MassFileEditor& editor, const std::string& assignment) {
    // The first '=' must sit at index 1, so exactly one character precedes it. "A=C3H5N1O1" gives
    // code "A" and formula "C3H5N1O1", while "AB=C2", "=C2" and a text without '=' are usage
    // errors.
    const size_t equals = assignment.find('=');
    if (equals != 1) throw UsageError("--set takes CODE=FORMULA with a one-letter CODE, not \"" +
                                      cp1252ToUtf8(assignment) + "\"");
    const std::string code = assignment.substr(0, 1);
    const std::string formula = assignment.substr(2);
    // Scanning from the last residue row down stops at the last row with the code, which is the
    // row a duplicated code leaves reachable.
    for (int row = kResidueRows - 1; row >= 0; --row) {
        if (editor.cell(MassGrid::Residues, row, kResidueCode) != code) continue;
        editor.setCell(MassGrid::Residues, row, kResidueComposition, formula);
        // The editor judges the formula after setting it. A problem aborts the run before anything
        // is saved.
        if (const std::string problem = editor.cellProblem(MassGrid::Residues, row, kResidueComposition);
            !problem.empty())
            throw InputError("--set " + cp1252ToUtf8(assignment) + ": " + cp1252ToUtf8(problem));
        return;
    }
    // Reached only when no residue row holds the code.
    throw InputError("--set " + cp1252ToUtf8(assignment) + ": no entry carries the code " + cp1252ToUtf8(code));
}

void printEntries(Invocation& call, const MassTable& masses) {
    Table table({"entry", "code", "code3", "name", "formula", "average", "monoisotopic", "pK", "sign"});
    // Entries with code 0 are left out; the entry column keeps the table index, so gaps show.
    for (int e = 0; e < kMassEntries; ++e) {
        const MassEntry& entry = masses.entries[e];
        if (entry.code == 0) continue;
        table.addRow({static_cast<long long>(e), std::string(1, entry.code), entry.code3, entry.name, entry.formula,
                      Fixed{entry.mass[kAverageMass], kMassDecimals}, Fixed{entry.mass[kMonoMass], kMassDecimals},
                      Fixed{entry.pK, kPkDecimals}, static_cast<long long>(entry.chargeSign)});
    }
    call.print(table);
}

int runMassFile(Invocation& call) {
    // Order matters here. The engine loads before the file is read against the global table, and
    // --pk-set applies before the --set assignments, which run in the order given. readBack then
    // yields the edited table that --check, --print and the default listing use.
    call.loadEngine();
    const std::string shown = call.rawArguments()[0];
    const MassTable table = readMassFile(call, shown);
    const std::optional<std::string> out = call.rawOption("--out");
    // The editor saves beside the folder it was given: the system folder in the workbench, the output's here.
    const std::string folder = out ? folderOf(call.inputPath(*out)) : globalSettings().folders.systemFolder;
    MassFileEditor editor(table, fileNameOf(shown), folder);
    if (const auto set = call.option("--pk-set")) editor.transferPk(pkTransferOf(*set));
    for (const std::string& assignment : call.optionValues("--set")) setComposition(editor, assignment);
    const MassTable edited = editor.readBack();

    int exit = kExitOk;
    // Faults set the exit code to kExitBadInput but do not stop --out or --print.
    if (call.flag("--check")) {
        Table faults({"entry", "code", "problem"});
        for (const MassFileFault& fault : MassFileFaults(edited))
            faults.addRow({static_cast<long long>(fault.entry),
                           fault.code == 0 ? std::string() : std::string(1, fault.code), fault.problem});
        if (!faults.rows().empty()) exit = kExitBadInput;
        call.print(faults);
    }
    if (out) {
        // SavedMassFileName gives the name the editor will save under; an empty name is refused
        // before saveAs writes anything.
        const std::string name = SavedMassFileName(*out);
        if (name.empty()) throw UsageError("--out names no file: " + *out);
        const WriteResult written = editor.saveAs(*out);
        if (!written) throw InputError(oneLine(written.error));
        // When the saved name differs from the file name --out gave, stderr reports the name the
        // editor actually used.
        if (name != fileNameOf(*out)) call.err() << "korva massfile: saved as " << editor.massFileName() << "\n";
    }
    if (call.flag("--print")) {
        Table printout({"line"});
        printout.addRow({editor.massFileLabel()});
        for (const std::string& line : MassTablePrintLines(edited)) printout.addRow({line});
        // With JSON the lines form a one-column table. As text, each line is printed alone through
        // tsvCell with no header.
        if (call.json()) {
            call.print(printout);
        } else {
            for (const auto& row : printout.rows()) call.out() << tsvCell(std::get<std::string>(row[0])) << "\n";
        }
    }
    // The entry listing is the output only when none of --check, --print and --out was given.
    if (!call.flag("--check") && !call.flag("--print") && !out) printEntries(call, edited);
    return exit;
}

}  // namespace

// Exactly one positional argument, the mass file.
CommandSpec massFileCommand() {
    return {
        .name = "massfile",
        .arguments = "FILE",
        .summary = "check, edit and save a mass file as the mass file editor does",
        .description =
            "Reads the mass file FILE against the element table of the settings, applies --pk-set and --set,\n"
            "and prints its entries (entry, code, code3, name, formula, average, monoisotopic, pK, sign), or\n"
            "what --check and --print ask for. --check lists entry, code and problem for every formula that\n"
            "names an element the table lacks or that the formula rules read otherwise than written (CH4 is\n"
            "the symbol CH; write C1H4), and every code that a later entry carries too (the earlier one is\n"
            "never reached); the exit code is 1 when it finds any. --out saves under the editor's name rules:\n"
            "the name without its folder and extension cut to 20 characters, then \".MSS\", in the folder NAME\n"
            "gives (the current folder for a bare name; the workbench lists the mass files of its system\n"
            "folder).",
        .minArguments = 1,
        .maxArguments = 1,
        .options = {{"--check", "", "list the faults the file holds; exit 1 when there are any"},
                    {"--pk-set", "SET", "copy side-chain pK values: standard, free, third, or clear them all"},
                    {"--set", "CODE=FORMULA", "set the composition of the entry CODE (repeatable)"},
                    {"--out", "NAME", "save the edited file (NAME cut to 20 characters, \".MSS\" added)"},
                    {"--print", "", "the printout of the mass file editor as text"}},
        .run = runMassFile,
    };
}

}  // namespace korva::cli
