// korva pmf: peptide mass fingerprinting, measured peptide masses searched against a whole digest database (or a
// FastA file, digested on first use) with the proteins ranked by score.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/cys_option.h"
#include "app/korva/pmf_input.h"
#include "app/korva/table_writer.h"
#include "core/mass_table.h"
#include "core/isoelectric_point.h"
#include "core/settings.h"
#include "dbsearch/digest_search.h"
#include "digest/enzyme_list.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"
#include "seqio/database_entry.h"
#include "seqio/peak_list.h"

namespace korva::cli {

// In pms_command.cpp.
bool FinishDigestSearch(Invocation& call, const DigestSearchResult& result);

namespace {

namespace fs = std::filesystem;

// A number without trailing zeros: "0.5", "1000", "12.25".
std::string plainNumber(double value) {
    // Zeros are trimmed only when the text has a decimal point, so a whole number such as 1000
    // keeps its zeros. 12.25 loses only the padding zeros that formatFixed adds after the point.
    std::string text = formatFixed(value, 4);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

// Only '\r' is replaced. An engine message that carries one would otherwise break a standard error
// line.
std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

// An absent option gives the fallback, which callers take from the settings, so leaving an option
// out keeps the settings' value. The range is inclusive: --overlaps 3 passes and --overlaps 4
// throws. The message quotes the raw text converted from CP1252.
long long integerOption(const Invocation& call, std::string_view name, long long low, long long high, long long fallback) {
    const std::optional<std::string> text = call.option(name);
    if (!text) return fallback;
    const std::optional<long long> v = parseInteger(*text);
    if (!v || *v < low || *v > high)
        throw UsageError(std::string(name) + " takes a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not \"" + cp1252ToUtf8(*text) + "\"");
    return *v;
}

// The check is written as !(v >= low && v <= high), so a NaN fails it as well as any value out of
// range.
double numberOption(const Invocation& call, std::string_view name, double low, double high, double fallback) {
    const std::optional<std::string> text = call.option(name);
    if (!text) return fallback;
    const std::optional<double> v = parseDouble(*text);
    if (!v || !(*v >= low && *v <= high))
        throw UsageError(std::string(name) + " takes a number from " + formatFixed(low, 3, 0) + " to " +
                         formatFixed(high, 0, 0) + ", not \"" + cp1252ToUtf8(*text) + "\"");
    return *v;
}

// The parameters: the settings' DIGESTSEARCH section, then an option for each.
void readParameters(const Invocation& call, DigestSearchRecord& r) {
    ApplySearchParams(globalSettings().digestSearch, r);
    r.lowMass = static_cast<int32_t>(integerOption(call, "--low-mass", 0, 1'000'000, r.lowMass));
    r.highMass = static_cast<int32_t>(integerOption(call, "--high-mass", 0, 1'000'000, r.highMass));
    // The record keeps its tolerance in percent, so a ppm value is converted and the current floor
    // is carried over. For example, 10 ppm becomes 0.001 %.
    if (const auto ppm = call.option("--ppm"); ppm)
        r.tolerance = Tolerance{Tolerance::Unit::Ppm, numberOption(call, "--ppm", 0, 1e6, 0), r.tolerance.floor}
                          .in(Tolerance::Unit::Percent);
    // This is read after --ppm, so --min-tolerance wins over the floor carried by the new
    // Tolerance.
    r.tolerance.floor = numberOption(call, "--min-tolerance", 0, 1000, r.tolerance.floor);
    r.monoMassLimit = static_cast<int32_t>(integerOption(call, "--mono-below", 0, 1'000'000, r.monoMassLimit));
    // The ranges checked here fit the narrower field types, so these casts never truncate a value
    // that was accepted.
    r.overlaps = static_cast<int16_t>(integerOption(call, "--overlaps", 0, 3, r.overlaps));
    r.minHits = static_cast<int16_t>(integerOption(call, "--min-hits", 0, 300, r.minHits));
    r.scoreMode = static_cast<uint8_t>(integerOption(call, "--score-mode", 0, 2, r.scoreMode));
    r.precisionBonus2 = static_cast<int32_t>(integerOption(call, "--bonus-half", 0, 10'000, r.precisionBonus2));
    r.precisionBonus4 = static_cast<int32_t>(integerOption(call, "--bonus-quarter", 0, 10'000, r.precisionBonus4));
    r.sequenceBonus = static_cast<int32_t>(integerOption(call, "--sequence-bonus", 0, 10'000, r.sequenceBonus));
    r.compositionBonus = static_cast<int32_t>(integerOption(call, "--composition-bonus", 0, 10'000, r.compositionBonus));
    // Only these three spellings are accepted. Any other text, including a different case, is a
    // usage error.
    if (const auto ion = call.option("--ion")) {
        if (*ion == "M-H") r.ionType = kMassTypeMinusH;
        else if (*ion == "M") r.ionType = kMassTypeNeutral;
        else if (*ion == "M+H") r.ionType = kMassTypePlusH;
        else throw UsageError("--ion takes M-H, M or M+H, not \"" + cp1252ToUtf8(*ion) + "\"");
    }
    // The list is split on commas, and each item must be a whole number from 0 to 10000. The
    // values fill overlapWeights from slot 0, and slots not given keep their settings values. Slot
    // 5 then copies slot 4, so "10,8" sets slots 0 and 1, leaves slots 2 to 4 alone and makes slot
    // 5 equal slot 4.
    if (const auto weights = call.option("--weights")) {
        std::vector<int32_t> values;
        std::stringstream in(*weights);
        std::string item;
        while (std::getline(in, item, ',')) {
            const std::optional<long long> w = parseInteger(item);
            if (!w || *w < 0 || *w > 10'000) throw UsageError("--weights takes up to five whole numbers \"10,8,6,4,2\"");
            values.push_back(static_cast<int32_t>(*w));
        }
        // An empty string yields no item, so "" is refused here along with more than five items.
        if (values.empty() || values.size() > 5) throw UsageError("--weights takes up to five whole numbers \"10,8,6,4,2\"");
        for (size_t k = 0; k < values.size(); ++k) r.overlapWeights[k] = values[k];
        r.overlapWeights[5] = r.overlapWeights[4];
    }
    // This adds a bit to the mode from the settings and never clears one.
    if (call.flag("--keep")) r.mode |= kSearchModeKeepDigestDatabase;
    // Longer text is cut to kInfoTextLength characters.
    if (const auto info = call.option("--info")) r.info = info->substr(0, kInfoTextLength);
}

// "found" comes from the result itself, while the other counts come from its counters.
std::string countersText(const DigestSearchResult& r) {
    const DigestSearchCounters& c = r.counters;
    return "proteins " + std::to_string(c.proteins) + ", searched " + std::to_string(c.proteinsSearched) +
           ", peptides " + std::to_string(c.peptides) + ", candidates " + std::to_string(c.candidates) + ", found " +
           std::to_string(r.found) + ", matches " + std::to_string(c.matches) + ", bytes " + std::to_string(c.bytes) +
           ", ms " + std::to_string(r.elapsedMs) + (r.cancelled ? ", cancelled" : "");
}

// Every value is a number or a boolean, so the object needs no string escaping.
std::string countersJson(const DigestSearchResult& r) {
    const DigestSearchCounters& c = r.counters;
    return "{\"proteins\":" + std::to_string(c.proteins) + ",\"searched\":" + std::to_string(c.proteinsSearched) +
           ",\"peptides\":" + std::to_string(c.peptides) + ",\"candidates\":" + std::to_string(c.candidates) +
           ",\"found\":" + std::to_string(r.found) + ",\"matches\":" + std::to_string(c.matches) +
           ",\"bytes\":" + std::to_string(c.bytes) + ",\"ms\":" + std::to_string(r.elapsedMs) +
           ",\"cancelled\":" + (r.cancelled ? "true" : "false") + "}";
}

// What the search left out or widened on its own, said once per run: proteins outside the mass range, and masses
// matched within the Da floor instead of the ppm the user asked for.
void reportLimits(Invocation& call, const DigestSearchRecord& record, const DigestSearchResult& result,
                  const std::string& block) {
    // With a block name, the lead reads "korva pmf: BLOCK: ". The excluded count is all proteins
    // minus those searched. Nothing is said for a cancelled search.
    const std::string lead = "korva pmf: " + (block.empty() ? std::string() : cp1252ToUtf8(block) + ": ");
    const int64_t excluded = result.counters.proteins - result.counters.proteinsSearched;
    if (excluded > 0 && !result.cancelled)
        call.err() << lead << excluded << " of " << result.counters.proteins << " proteins lie outside the mass range "
                   << record.lowMass << "-" << record.highMass << " kDa and were not searched (--low-mass, --high-mass)\n";
}

// This is called once before any search, with the shared record, so it speaks once per run and
// sums the masses of every block.
void reportFloor(Invocation& call, const DigestSearchRecord& record, const std::vector<PmfSearch>& searches) {
    const double ppm = record.tolerance.in(Tolerance::Unit::Ppm).value;
    const double floor = record.tolerance.floor;
    // A floor of zero, a negative floor or a NaN floor never widens anything, so there is nothing
    // to say.
    if (!(floor > 0)) return;
    // Below this mass the floor is wider than the ppm tolerance.
    const double crossing = ppm > 0 ? floor / ppm * 1e6 : std::numeric_limits<double>::infinity();
    int widened = 0, total = 0;
    for (const PmfSearch& search : searches)
        for (int k = 0; k < search.record.massCount && k < kMaxSearchMasses; ++k) {
            const double mass = search.record.rows[static_cast<size_t>(k)].mass;
            if (mass <= 0) continue;
            ++total;
            if (mass < crossing) ++widened;
        }
    if (widened == 0) return;
    call.err() << "korva pmf: the smallest tolerance, " << plainNumber(floor) << " Da (--min-tolerance), is wider than "
               << plainNumber(ppm) << " ppm for " << widened << " of " << total << " masses (those below "
               << plainNumber(std::round(crossing)) << " Da): they are matched within " << plainNumber(floor) << " Da\n";
}

// The accession as `korva find` gives it: the identifier between the first separators of the header's first word
// (">sp|P68143|ACTB_HUMAN" gives "P68143"), read from the entry itself when its FastA file is there, else from the
// 10 characters the name file keeps.
std::string accessionOf(const ProteinScore& p, const std::vector<std::string>& dataFiles) {
    // The fallback header word is built from the stored accession. It is replaced only when
    // dataFile is a valid 1-based index and the bytes at entryOffset begin with '>'. A file that
    // fails to open or read leaves gcount at 0, so the header is empty and the fallback stays.
    std::string word = ">" + p.accession;
    if (p.dataFile >= 1 && p.dataFile <= dataFiles.size()) {
        std::ifstream in(dataFiles[p.dataFile - 1], std::ios::binary);
        in.seekg(static_cast<std::streamoff>(p.entryOffset));
        std::string header(kDatabaseLineLength, '\0');
        in.read(header.data(), static_cast<std::streamsize>(header.size()));
        // A read cut short at the end of the file keeps only the bytes actually read.
        header.resize(static_cast<size_t>(in.gcount()));
        if (header.starts_with('>')) word = header.substr(0, header.find_first_of(" \t\r\n"));
    }
    // Trailing spaces are trimmed from the identifier. When no identifier is found, the header
    // word without its '>' is returned, also trimmed.
    std::string id(SplitHeaderId(word));
    while (!id.empty() && id.back() == ' ') id.pop_back();
    if (!id.empty()) return id;
    std::string plain = word.substr(1);
    while (!plain.empty() && plain.back() == ' ') plain.pop_back();
    return plain;
}

// The order of steps is: engine, parameters, database and context, the searches read from the
// input, then one RunDigestSearch per search. All rows and counters are printed only after the
// loop, so an error in a later block throws before anything reaches standard output.
int runPmf(Invocation& call) {
    call.loadEngine();
    DigestSearchRecord record;
    readParameters(call, record);

    const std::optional<std::string> db = call.pathOption("--db");
    if (!db) throw UsageError("--db DIGESTDB|FASTA names the database");
    record.database = *db;
    DigestSearchContext context;
    context.table = globalMassTable();
    // The cysteine option changes the context's own copy of the mass table.
    applyCysOption(call, context.table);
    context.enzymes = EnzymeList::fromSettings(globalSettings());
    context.massFile = globalSettings().massFile;
    context.digestFolder = globalSettings().folders.digestFolder;
    context.pkSet = PkSetFromAdvanced(globalSettings().defaults.advanced);
    // 0 means one thread per core, as the help text says, and the default is 1.
    context.threads = static_cast<int>(integerOption(call, "--threads", 0, 256, 1));
    // The enzyme is looked up by name or number in the settings' list, and its slot must have a
    // specificity. Without --enzyme, slot 1, the list's first enzyme, is used.
    if (const auto enzyme = call.option("--enzyme")) {
        const std::optional<int> slot = context.enzymes.find(*enzyme);
        if (!slot || context.enzymes.slot(*slot).specificity.empty())
            throw InputError("--enzyme: no enzyme \"" + cp1252ToUtf8(*enzyme) + "\" with a specificity in the settings");
        record.enzymeNumber = *slot;
    } else {
        record.enzymeNumber = 1;
    }
    // The length is checked after the enzyme has been resolved, so an unknown enzyme is reported
    // first.
    if (record.database.size() > kSearchDatabasePathLength)
        throw InputError("--db: the path is longer than 255 characters");

    // One search, or one per block of a mass list file, each row then led by its block's name.
    const std::vector<PmfSearch> searches = readPmfSearches(call, record);
    const bool byBlock = call.option("--pml").has_value();
    // A result file and the report describe a single search, so these options are refused as soon
    // as --pml is present.
    if (byBlock && (call.flag("--optimize") || call.option("--out") || call.option("--report")))
        throw InputError("--optimize, --out and --report take one search; --pml runs one per block");
    // --matches gives one row per matched mass, and otherwise there is one row per protein. In
    // both cases the block's name is put in front of each row when running by block.
    const bool matches = call.flag("--matches");
    std::vector<std::string> columns =
        matches ? std::vector<std::string>{"rank", "mass", "start_peptide", "run_length", "peptide_mass", "ppm"}
                : std::vector<std::string>{"rank", "protein", "accession", "description", "score", "matches",
                                           "kda", "mean_ppm", "data_file", "offset"};
    if (byBlock) columns.insert(columns.begin(), "block");
    Table table(columns);
    std::vector<std::string> counters;
    reportFloor(call, record, searches);
    for (const PmfSearch& search : searches) {
        // One failing search throws at once and ends the command, including all remaining blocks.
        const DigestSearchResult result = RunDigestSearch(search.record, context);
        if (!result.ok) throw InputError(oneLine(result.error));
        for (const Message& warning : result.warnings) call.err() << "korva pmf: " << oneLine(warning.text) << "\n";
        reportLimits(call, search.record, result, search.block);
        // --optimize, --out and --report print the result as the result window opens it (pms_command.cpp); a
        // result file holds one search, so they take a single search, not a mass list file's blocks.
        if (!byBlock && FinishDigestSearch(call, result)) return kExitOk;

        std::vector<std::string> dataFiles;
        // The list of data files named in BASE.INF is used for the data_file column and for
        // reading headers. Without it, data_file stays blank and the accession falls back to the
        // stored field.
        if (const std::optional<DigestInfo> info = ReadDigestInfo(result.base + ".INF", nullptr, context.digestFolder))
            dataFiles = info->dataFiles;
        auto addRow = [&](std::vector<Cell> row) {
            if (byBlock) row.insert(row.begin(), search.block);
            table.addRow(std::move(row));
        };
        // Slots are 1-based, and the rank is the slot's position. Proteins without a match are
        // skipped without renumbering, so if slot 2 has no match the ranks printed are 1 and 3.
        for (int s = 0; s < result.table.filled; ++s) {
            const ProteinScore& p = result.table.slot(s + 1);
            if (p.matchCount < 1) continue;
            const long long rank = s + 1;
            if (matches) {
                for (const DigestMatch& m : p.matches) {
                    // massNumber is a 1-based index into the record's mass rows. An index out of
                    // range is shown as 0.
                    const double measured = m.massNumber >= 1 && m.massNumber <= result.record.massCount
                                                ? result.record.rows[static_cast<size_t>(m.massNumber - 1)].mass
                                                : 0.0;
                    // peptideMass is divided by 1000 and shown with three decimals.
                    addRow({rank, Fixed{measured, 4}, static_cast<long long>(m.startPeptide),
                            static_cast<long long>(m.runLength), Fixed{m.peptideMass / 1000.0, 3},
                            static_cast<long long>(m.ppm)});
                }
                continue;
            }
            const std::string dataFile =
                p.dataFile >= 1 && p.dataFile <= dataFiles.size() ? dataFiles[p.dataFile - 1] : std::string();
            addRow({rank, static_cast<long long>(p.proteinNumber), accessionOf(p, dataFiles), p.description,
                    static_cast<long long>(p.score), static_cast<long long>(p.matchCount),
                    static_cast<long long>((int64_t{p.proteinMass} + 500'000) / 1'000'000),
                    static_cast<long long>(p.meanPpm), dataFile, static_cast<long long>(p.entryOffset)});
        }
        // In text mode, each counter line is led by its block's name when running by block.
        counters.push_back(call.json() ? countersJson(result)
                                        : (byBlock ? search.block + ": " : std::string()) + countersText(result));
    }
    // readPmfSearches returns at least one search or throws, so counters holds at least one entry
    // here. A single search gives one counters object, while blocks give an array with one object
    // per search, in file order.
    if (call.json()) {
        std::ostringstream rows;
        writeJson(table, rows);
        std::string text = rows.str();
        while (!text.empty() && text.back() == '\n') text.pop_back();
        std::string counted = counters.front();
        if (byBlock) {
            counted = "[";
            for (size_t k = 0; k < counters.size(); ++k) counted += (k ? "," : "") + counters[k];
            counted += "]";
        }
        call.out() << "{\"counters\":" << counted << ",\"rows\":" << text << "}\n";
    } else {
        // In text mode, the table goes to standard output and the counters go to standard error.
        call.print(table);
        for (const std::string& line : counters) call.err() << "korva pmf: " << line << "\n";
    }
    return kExitOk;
}

// `korva pmf --help`: each default with where it comes from, so that nobody searches with 30-80 kDa and a 0.5 Da
// floor without knowing it.
void printDefaults(Invocation& call, std::ostream& out) {
    // If the engine fails to load, the failure is printed in the help text and the defaults are
    // left out, rather than failing `--help`.
    try {
        call.loadEngine();
    } catch (const InputError& e) {
        out << "\ndefaults: not shown, " << e.what() << "\n";
        return;
    }
    const Settings& settings = globalSettings();
    const std::string& file = settings.settingsFile;
    const bool readable = fileExists(file);
    // A key counts as set in the file when reading it with a sentinel default returns something
    // other than that sentinel. Otherwise the value is reported as built in. A missing file marks
    // every value built in.
    auto source = [&](const std::string& key) {
        static const std::string kAbsent = "\x7f";
        if (readable && ReadSettingText(file, "DIGESTSEARCH", key, kAbsent) != kAbsent) return "[DIGESTSEARCH] " + key;
        return "built in (the file has no " + key + ")";
    };
    // The option and its value are padded to 28 columns. A longer pair gets two spaces before the
    // source instead.
    auto line = [&](std::string option, const std::string& value, const std::string& from) {
        option = "  " + option + " " + value;
        if (option.size() < 28) option.resize(28, ' ');
        else option += "  ";
        out << option << from << '\n';
    };
    const DigestSearchParams& d = settings.digestSearch;
    out << "\ndefaults, from the settings file " << file << (readable ? "" : " (not there: every value built in)")
        << "; an option overrides its value:\n";
    line("--low-mass", std::to_string(d.lowMass), source("LOWMASS") + ", kDa");
    line("--high-mass", std::to_string(d.highMass), source("HIMASS") + ", kDa");
    const double ppm = d.tolerance.in(Tolerance::Unit::Ppm).value;
    const double percent = d.tolerance.in(Tolerance::Unit::Percent).value;
    line("--ppm", plainNumber(ppm), source("PRECISION") + " (" + plainNumber(percent) + " %)");
    // The crossing is the same formula that reportFloor uses. A floor of 0.5 Da at 10 ppm shows
    // 50000 Da.
    line("--min-tolerance", plainNumber(d.tolerance.floor),
         source("MINPREC") + ", Da: wider than --ppm for masses below " +
             (ppm > 0 ? plainNumber(std::round(d.tolerance.floor / ppm * 1e6)) + " Da" : std::string("any mass")));
    line("--mono-below", std::to_string(d.monoMassLimit),
         source("MONOMS") + ", Da: masses below it are monoisotopic, the others average");
    static constexpr std::string_view kIons[] = {"M-H", "M", "M+H"};
    // Values 0 to 2 are shown as their ion names, and any other value as its number.
    line("--ion", d.ionType < 3 ? std::string(kIons[d.ionType]) : std::to_string(d.ionType), source("IONTYPE"));
    line("--overlaps", std::to_string(d.overlap), source("OVERLAP"));
    line("--min-hits", std::to_string(d.minHits), source("MINHITS"));
    line("--score-mode", std::to_string(d.scoreMode), source("SCOREMODE"));
    line("--bonus-half", std::to_string(d.precisionBonus2), source("PRC2"));
    line("--bonus-quarter", std::to_string(d.precisionBonus4), source("PRC4"));
    std::string weights;
    // Only slots 0 to 4 are printed. Slot 5, which --weights sets from slot 4, is not shown.
    for (int k = 0; k < 5; ++k) weights += (k ? "," : "") + std::to_string(d.overlapWeights[static_cast<size_t>(k)]);
    line("--weights", weights, source("OVERLAP0") + " .. OVERLAP4");
    line("--sequence-bonus", std::to_string(d.sequenceBonus), source("SEQUENCE"));
    line("--composition-bonus", std::to_string(d.compositionBonus), source("COMPOS"));
    const EnzymeList enzymes = EnzymeList::fromSettings(settings);
    line("--enzyme", enzymes.slot(1).name.empty() ? std::string("(none)") : cp1252ToUtf8(enzymes.slot(1).name),
         "the first enzyme of the settings' list");
    line("--cys", "as the mass file", "the cysteine of the mass file " + settings.massFile);
    line("--threads", "1", "built in");
}

}  // namespace

// The maximum argument count lets at most kMaxSearchMasses typed masses through. runPmf does the
// work, and printDefaults adds the defaults to `--help`.
CommandSpec pmfCommand() {
    return {
        .name = "pmf",
        .arguments = "MASS...",
        .summary = "peptide mass fingerprinting: measured masses against a digest database, proteins ranked",
        .description =
            "Searches the measured peptide masses (Da; \"-\" reads them from standard input) against every protein\n"
            "of a digest database (BASE.DA2 as korva digestdb makes it) and prints the best proteins by score.\n"
            "A mass may carry a residue tag, MASS:RESIDUES:sequence|composition|nterm, and :RESIDUES is a ladder\n"
            "tag. As in the input dialog, masses below 200 Da are dropped (said on standard error) and 300 are taken.\n"
            "A FastA file as --db is digested with --enzyme (default the first of the settings) into a digest\n"
            "database beside it, made again when the file, enzyme rule, mass file or cysteine state changed.\n"
            "Parameters default to the settings' digest search section (listed below with their values). Standard\n"
            "error says how many proteins the mass range left out and when the --min-tolerance floor is wider than\n"
            "--ppm. A mass above 2147483.647 Da (the largest a digest database holds) is refused. With --json the\n"
            "output is an object with \"counters\" and \"rows\" (with --report: rows of rank, line, text);\n"
            "otherwise the counters go to standard error.",
        .minArguments = 0,
        .maxArguments = kMaxSearchMasses,
        .options =
            {
                {"--db", "DIGESTDB|FASTA", "the digest database (BASE or BASE.DA2) or a FastA file"},
                {"--masses", "FILE", "read the masses from a peak list file of any format (\"-\": standard input)"},
                {"--pml", "FILE", "one search per block of a mass list file; rows led by the block's name"},
                {"--block", "NAME", "search only this block of the --pml file (may be repeated)"},
                {"--enzyme", "NAME|N", "enzyme of the settings' list for a FastA database"},
                {"--low-mass", "KDA", "lowest protein mass searched"},
                {"--high-mass", "KDA", "highest protein mass searched"},
                {"--ppm", "PPM", "tolerance in ppm"},
                {"--min-tolerance", "DA", "smallest tolerance in Da"},
                {"--mono-below", "DA", "masses below this are matched against monoisotopic peptide masses"},
                {"--overlaps", "N", "missed cleavages 0..3"},
                {"--min-hits", "N", "masses a protein must explain"},
                {"--ion", "FORM", "M-H, M or M+H: the form of the measured masses"},
                {"--score-mode", "N", "0 raw, 1 x 16 / peptides, 2 x 8 / sqrt(peptides)"},
                {"--bonus-half", "N", "points for an error below half the tolerance"},
                {"--bonus-quarter", "N", "points for an error below a quarter of the tolerance"},
                {"--weights", "LIST", "points for runs of 1..5 peptides, \"10,8,6,4,2\""},
                {"--sequence-bonus", "N", "points for a sequence tag or ladder"},
                {"--composition-bonus", "N", "points for a composition tag"},
                {"--keep", "", "search a FastA file's digest database as it is, never make it"},
                {"--cys", "STATE", "cysteine reduced or oxidised (FastA digests)"},
                {"--info", "TEXT", "a name for the search"},
                {"--threads", "N", "threads scoring proteins (0: one per core; default 1)"},
                {"--matches", "", "list each protein's matched masses instead"},
                {"--optimize", "", "re-score every protein as the result window does (the settings' OPTIMIZE)"},
                {"--out", "FILE.pms", "save the result for korva pms and the result window"},
                {"--report", "RANK|all", "the detailed report of a rank, or of all, instead of the table"},
            },
        .run = runPmf,
        .settingsHelp = printDefaults,
    };
}

}  // namespace korva::cli
