// korva peplist: measured masses against a list of peptide sequences, each peptide whole or every stretch of it.
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/cys_option.h"
#include "core/formula.h"
#include "core/mass_table.h"
#include "dbsearch/mass_list_input.h"
#include "dbsearch/peptide_list_search.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

// Collects the measured masses from exactly one source, either typed --mass values or a --masses
// file. File masses are returned as the reader gives them. Only typed masses go through the range
// check and the cut to kMaxSearchMasses.
std::vector<double> readMasses(Invocation& call) {
    const std::vector<std::string> typed = call.optionValues("--mass");
    const std::optional<std::string> file = call.option("--masses");
    // typed.empty() == !file is true in two cases: neither option was given, or both were. Either
    // way it throws, so exactly one source passes.
    if (typed.empty() == !file) throw UsageError("give the measured masses with --mass M... or --masses FILE");
    std::vector<double> masses;
    if (file) {
        // A file name of "-" is read through /dev/stdin. Any other path is resolved from the raw
        // option text, while the decoded text is kept for messages.
        const std::string path = *file == "-" ? std::string("/dev/stdin") : call.inputPath(*call.rawOption("--masses"));
        requireInputFile(path, *file);
        const MassListReading reading = ReadMassListFile(path);
        if (!reading.ok) throw InputError("Error reading file: " + cp1252ToUtf8(*file));
        return reading.masses;
    }
    for (const std::string& text : typed) {
        const std::optional<double> v = parseDouble(text);
        // Written as !(v > 0 && v < 1e7) so that a NaN, which fails every comparison, is rejected
        // as well.
        if (!v || !(*v > 0 && *v < 1e7)) throw UsageError("--mass takes a mass in Da, not \"" + cp1252ToUtf8(text) + "\"");
        masses.push_back(*v);
    }
    // Surplus typed masses are not an error. The first kMaxSearchMasses are kept in command-line
    // order, the rest are dropped, and the cut is reported on the error stream.
    if (masses.size() > static_cast<size_t>(kMaxSearchMasses)) {
        call.err() << "korva peplist: " << TooManyMassesMessage(static_cast<int>(masses.size())) << "\n";
        masses.resize(kMaxSearchMasses);
    }
    return masses;
}

// The order of steps matters. The mass table is copied and the cysteine option applied before the
// peptides are parsed and weighed, because both use that table. All settings are checked before
// the masses are read.
int runPeplist(Invocation& call) {
    call.loadEngine();
    MassTable table = globalMassTable();
    applyCysOption(call, table);
    const std::optional<std::string> file = call.option("--peptides");
    // Exactly one of --peptides or positional PEPTIDE arguments is accepted; giving both or
    // neither throws.
    if (file.has_value() == !call.arguments().empty())
        throw UsageError("give the peptides with --peptides FILE or as PEPTIDE arguments");
    PeptideListReading reading;
    if (file) {
        const std::string path = call.inputPath(*call.rawOption("--peptides"));
        requireInputFile(path, *file);
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file as raw bytes, with no newline translation.
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        // A NUL byte marks a binary file, which is rejected before parsing.
        if (text.find('\0') != std::string::npos) throw InputError("File not found or unknown file format");
        // The last argument is false for file text and true for text built from arguments.
        reading = ParsePeptideList(text, table, false);
    } else {
        std::string text;
        // Each argument becomes one line, so every argument is parsed as one peptide line.
        for (const std::string& a : call.arguments()) text += a + "\n";
        reading = ParsePeptideList(text, table, true);
    }
    // Parser notices, such as cuts to the list limits, are reported but are not fatal. Only a list
    // with no usable peptide stops the run.
    for (const std::string& notice : reading.notices) call.err() << "korva peplist: " << cp1252ToUtf8(notice) << "\n";
    if (reading.peptides.empty()) throw InputError("no peptide with residue letters");

    const std::string terminal = call.option("--terminal").value_or("H2O1");
    // The terminal formula is checked against the table's elements, and a non-empty problem text
    // means it is unusable. ComputePeptideMasses then fills in the peptide masses in place.
    if (const std::string problem = FormulaTextProblem(table.elements, terminal); !problem.empty())
        throw InputError("--terminal: " + cp1252ToUtf8(problem));
    ComputePeptideMasses(reading.peptides, table, terminal);

    PeptideListSettings settings;
    // Giving both flags is an error. --average alone leaves mono false, which is the same as the
    // default.
    if (call.flag("--average") && call.flag("--mono")) throw UsageError("--average and --mono exclude each other");
    settings.mono = call.flag("--mono");
    if (const auto ppm = call.option("--ppm")) {
        const std::optional<long long> v = parseInteger(*ppm);
        // Rejects values outside kMinListPpm..kMaxListPpm as well as text that is not a whole
        // number.
        if (!v || *v < kMinListPpm || *v > kMaxListPpm)
            throw UsageError("--ppm takes a whole number from 10 to 200, not \"" + cp1252ToUtf8(*ppm) + "\"");
        settings.ppm = static_cast<int>(*v);
    }
    if (const auto ion = call.option("--ion")) {
        // "MH" and "M+H" are two spellings of the same proton-added form.
        if (*ion == "M") settings.ion = IonForm::Neutral;
        else if (*ion == "MH" || *ion == "M+H") settings.ion = IonForm::ProtonAdded;
        else if (*ion == "M-H") settings.ion = IonForm::ProtonLost;
        else throw UsageError("--ion takes M, MH or M-H, not \"" + cp1252ToUtf8(*ion) + "\"");
    }
    const std::vector<double> masses = readMasses(call);
    const bool fragments = call.flag("--fragments");
    // --fragments searches every contiguous stretch of each peptide; without it each peptide is
    // searched whole.
    const PeptideListResult result = fragments ? SearchPeptideFragments(reading.peptides, masses, table, settings)
                                               : SearchPeptideList(reading.peptides, masses, table, settings);
    if (!result.ok) throw InputError(result.error);

    Table out({"mass", "name", "sequence", "start", "end", "computed", "difference", "ppm"});
    // Merge walk over the hits. It relies on result.hits being ordered by massIndex, and the
    // cursor next only moves forward, so each hit is printed once under its own mass.
    size_t next = 0;
    for (size_t k = 0; k < masses.size(); ++k) {
        bool any = false;
        for (; next < result.hits.size() && result.hits[next].massIndex == k; ++next) {
            const PeptideListHit& h = result.hits[next];
            const ListPeptide& p = reading.peptides[h.peptide];
            // h.start and h.end are 1-based and inclusive. For example, start 3 and end 5 give
            // substr(2, 3), which is residues 3 to 5.
            out.addRow({Fixed{masses[k], 4}, p.name,
                        p.sequence.substr(static_cast<size_t>(h.start - 1), static_cast<size_t>(h.end - h.start + 1)),
                        static_cast<long long>(h.start), static_cast<long long>(h.end), Fixed{h.computed, 6},
                        Fixed{h.difference, 6}, static_cast<long long>(h.ppm)});
            any = true;
        }
        // A mass with no hit still gets one row, with only its mass filled in.
        if (!any) out.addRow({Fixed{masses[k], 4}, "", "", "", "", "", "", ""});
    }
    call.print(out);
    // The status is printed to the error stream without its first character.
    call.err() << result.status.substr(1) << "\n";
    return kExitOk;
}

}  // namespace

// Describes the command's name, help text and options, and names runPeplist as the function that
// runs it.
CommandSpec peplistCommand() {
    return {
        .name = "peplist",
        .arguments = "[PEPTIDE...]",
        .summary = "peptide list mass search: measured masses against given peptides or their stretches",
        .description =
            "Matches each measured mass against a list of peptides (--peptides FILE: a FastA file, one peptide per\n"
            "entry, or one per line; or PEPTIDE arguments), each peptide whole with the terminal composition, or\n"
            "with --fragments every contiguous stretch of each (residues plus one water; --terminal is not used).\n"
            "A hit lies strictly within ppm x mass of the mass less the ion correction. Lists take 250 peptides of\n"
            "255 residues and 300 masses; what is cut is said on standard error. A mass without hits gives one row\n"
            "with empty hit fields. The status line goes to standard error.",
        .minArguments = 0,
        .maxArguments = -1,
        .options =
            {
                {"--peptides", "FILE", "the peptide list: FastA or one peptide per line"},
                {"--mass", "M", "a measured mass in Da (may be repeated)"},
                {"--masses", "FILE", "the measured masses from a peak list file of any format"},
                {"--fragments", "", "search every stretch of every peptide"},
                {"--ppm", "N", "precision 10..200 ppm (default 50)"},
                {"--ion", "M|MH|M-H", "the form of the measured masses (default M)"},
                {"--average", "", "average masses (the default)"},
                {"--mono", "", "monoisotopic masses"},
                {"--terminal", "FORMULA", "the terminal composition of whole peptides (default H2O1)"},
                {"--cys", "STATE", "cysteine reduced or oxidised"},
            },
        .run = runPeplist,
    };
}

}  // namespace korva::cli
