// korva digestdb: the digest database (.DA2, .NAM, .INF and optionally .TXT) of a FastA protein database.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/korva/cli.h"
#include "core/mass_table.h"
#include "core/settings.h"
#include "dbsearch/digest_database.h"
#include "digest/enzyme_list.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

namespace fs = std::filesystem;

// Name and cleavage specificity handed to the build as its enzyme and condition; a rule given as
// text gets the name "Rule".
struct Rule {
    std::string name;
    std::string specificity;
};

// Counts the two options so that both (sum 2) and neither (sum 0) are usage errors. A --rule text
// is taken as it is, without any check. An --enzyme text goes to the settings' enzyme list as
// typed.
Rule readRule(const Invocation& call) {
    const std::optional<std::string> enzyme = call.option("--enzyme");
    const std::optional<std::string> rule = call.option("--rule");
    if ((enzyme ? 1 : 0) + (rule ? 1 : 0) != 1) throw UsageError("give exactly one of --enzyme NAME|N and --rule TEXT");
    if (rule) return {"Rule", *rule};
    const EnzymeList list = EnzymeList::fromSettings(globalSettings());
    const std::optional<int> slot = list.find(*enzyme);
    // An enzyme that is found but has an empty specificity is refused with the same message as a
    // name that is not found.
    if (!slot || list.slot(*slot).specificity.empty())
        throw InputError("--enzyme: no enzyme \"" + cp1252ToUtf8(*enzyme) + "\" with a specificity in the settings");
    return {list.slot(*slot).name, list.slot(*slot).specificity};
}

// Edits the caller's copy of the mass table only. The two formulas differ by one hydrogen, and
// "oxidized" is accepted as a second spelling. Any other word is a usage error before the table is
// touched.
void setCysteine(MassTable& table, const std::string& state) {
    const char* formula = nullptr;
    if (state == "reduced") formula = "C3H5N1O1S1";
    else if (state == "oxidised" || state == "oxidized") formula = "C3H4N1O1S1";
    else throw UsageError("--cys takes reduced or oxidised, not \"" + cp1252ToUtf8(state) + "\"");
    // The lookup maps a residue letter to its entry index, and 0 there means the letter has no
    // entry.
    const uint8_t entry = table.lookup[static_cast<uint8_t>('C')];
    if (entry == 0) throw InputError("the mass table has no cysteine");
    table.entries[entry].formula = formula;
    // Called after the formula is replaced so the table is brought up to date with the new
    // cysteine.
    RecomputeMassTable(table);
}

// Checks the FASTA file itself before loading the engine, so a wrong file fails fast. Then it
// reads the enzyme and masses, fills the build request, builds, and prints one summary row.
int runDigestDb(Invocation& call) {
    const std::string fasta = call.inputPath(call.rawArguments().front());
    requireInputFile(fasta, call.rawArguments().front());
    std::string head;
    {
        std::ifstream in(fasta, std::ios::binary);
        if (!in) throw InputError("cannot read " + call.rawArguments().front());
        // Reads at most 16 KiB, and gcount trims the buffer to what was read: a 500-byte file
        // leaves a 500-character head.
        head.assign(16 * 1024, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<size_t>(in.gcount()));
    }
    // The name file points at bytes of the database itself, so only plain FastA will do.
    if (head.size() >= 2 && static_cast<uint8_t>(head[0]) == 0x1f && static_cast<uint8_t>(head[1]) == 0x8b)
        throw InputError("the database is compressed: unpack it first (gunzip)");
    // A header counts only at byte 0 or right after a newline inside those 16 KiB. A file whose
    // first '>' comes later is refused.
    const bool anyHeader = (!head.empty() && head[0] == '>') || head.find("\n>") != std::string::npos;
    if (!anyHeader || DetectDigestFormat(head, fs::path(fasta).filename().string()) == kFormatUnknown)
        throw InputError("no FastA header (\">\") near the start: make FastA of it with \"korva convert --to fasta\"");

    // Must come before readRule and globalMassTable, which read the settings and tables that
    // loading puts in place.
    call.loadEngine();
    const Rule rule = readRule(call);
    // A copy, so --cys changes the masses of this build only and not the global table.
    MassTable table = globalMassTable();
    if (const auto cys = call.option("--cys")) setCysteine(table, *cys);

    DigestBuildRequest request;
    request.databasePath = fasta;
    request.enzyme = rule.name;
    request.condition = rule.specificity;
    request.massFile = globalSettings().massFile;
    request.peptideList = call.flag("--txt");
    if (const auto comment = call.option("--comment")) request.comment = *comment;
    if (const auto format = call.option("--format")) {
        // Only one digit from '0' to '6' passes: "7", "12" and "" are refused, and "3" becomes 3.
        if (format->size() != 1 || (*format)[0] < '0' || (*format)[0] > '6')
            throw UsageError("--format takes a code from 0 (detect) to 6, not \"" + cp1252ToUtf8(*format) + "\"");
        request.formatOverride = (*format)[0] - '0';
    }
    if (const auto out = call.option("--out")) {
        request.base = call.inputPath(*out);
    } else {
        // Without --out, the base lies in the FASTA file's folder under a name proposed from the
        // enzyme name and the mass file.
        request.base = (fs::path(fasta).parent_path() / ProposedDigestName(rule.name, request.massFile)).string();
    }
    // Only the last path component is checked, so the folder part of --out may hold any
    // characters.
    if (!ValidDigestName(fs::path(request.base).filename().string()))
        throw UsageError("--out: the name of a digest database takes letters, digits and \"_\" only");

    // The timing covers the build alone, not the input checks above.
    const auto started = std::chrono::steady_clock::now();
    const DigestBuildResult result = BuildDigestDatabase(request, table);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (result.status != DigestBuildStatus::Done) {
        std::string error = result.error.empty() ? "Database aborted" : result.error;
        // Carriage returns become spaces so the error message stays on one line.
        for (char& c : error)
            if (c == '\r') c = ' ';
        throw InputError(error);
    }

    Table out({"base", "entries", "peptides", "da2_bytes", "data_files", "capped", "seconds"});
    out.addRow({fs::path(request.base).lexically_normal().string(), static_cast<long long>(result.entries),
                static_cast<long long>(result.peptides), static_cast<long long>(result.da2Bytes),
                static_cast<long long>(result.dataFiles), static_cast<long long>(result.capped),
                std::to_string(seconds).substr(0, std::to_string(seconds).find('.') + 4)});
    call.print(out);
    return kExitOk;
}

}  // namespace

// One FASTA argument exactly; the enzyme comes from --enzyme or --rule.
CommandSpec digestDbCommand() {
    return {
        .name = "digestdb",
        .arguments = "FASTA",
        .summary = "the digest database (peptide masses of every protein) of a FastA protein database",
        .description =
            "Digests every entry of FASTA whole with the enzyme or rule and writes BASE.DA2 (average and\n"
            "monoisotopic mass of each peptide, mDa), BASE.NAM (accession, description, byte offset of each\n"
            "entry; BASE.NAM64 when an offset passes 2 GiB), BASE.INF and with --txt the peptide list BASE.TXT.\n"
            "BASE defaults to four letters of the enzyme and of the mass file next to FASTA; its name takes\n"
            "letters, digits and \"_\". A database named PIR1... takes its PIR2..PIR4 siblings as further data\n"
            "files. Files are built under temporary names of the run and put in place together, under a lock on\n"
            "the folder: a failed, cancelled or killed build leaves an older database untouched, and of two runs at\n"
            "once the set left is one run's. BASE.INF names the identity of its .DA2 and .NAM; pmf, pms and the\n"
            "windows refuse a set whose files do not belong together (make it again). A stopped run's temporaries\n"
            "are removed by the next.\n"
            "A protein past 4,000 peptides keeps its first 4,000 and counts as capped.",
        .minArguments = 1,
        .maxArguments = 1,
        .options =
            {
                {"--enzyme", "NAME|N", "an enzyme of the settings' list, by name or slot number"},
                {"--rule", "TEXT", "a cleavage specificity (\"/K/R-\\P\")"},
                {"--out", "BASE", "folder and name of the digest database files"},
                {"--cys", "STATE", "cysteine reduced or oxidised for the masses"},
                {"--format", "CODE", "header rule 1..6 instead of the detected one (0 detects)"},
                {"--comment", "TEXT", "the comment of the description file"},
                {"--txt", "", "also write the peptide list BASE.TXT (large)"},
            },
        .run = runDigestDb,
    };
}

}  // namespace korva::cli
