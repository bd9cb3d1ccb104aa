// korva cleavage: the first eight enzymes of the enzyme list compared on each protein: peptides, one-residue
// peptides, mass bins and extremes, and the residues the peptides inside a mass and retention window leave
// uncovered or cover once.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/cys_option.h"
#include "app/korva/sequence_input.h"
#include "core/chains.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "digest/cleavage_analysis.h"
#include "digest/coverage_map.h"
#include "digest/retention_model.h"
#include "platform/file_util.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"
#include "platform/text_util.h"

namespace korva::cli {

namespace {

// Decimals of the min_mass and max_mass cells.
constexpr int kMassDecimals = 3;

// "LOW-HIGH", either end may be negative ("-20-80").
std::optional<std::pair<double, double>> readRange(std::string_view text) {
    // The separator is the first '-' after index 0 that follows a digit or '.'. A '-' that starts
    // a negative number is therefore passed over. For example, "-20-80" splits at index 3 into -20
    // and 80, and "500--100" into 500 and -100. The first such dash decides: if either side fails
    // to parse, there is no range. LOW above HIGH is not refused here.
    for (size_t dash = 1; dash < text.size(); ++dash) {
        if (text[dash] != '-' || !(std::isdigit(static_cast<unsigned char>(text[dash - 1])) || text[dash - 1] == '.'))
            continue;
        const std::optional<double> low = parseDouble(text.substr(0, dash));
        const std::optional<double> high = parseDouble(text.substr(dash + 1));
        if (low && high && std::isfinite(*low) && std::isfinite(*high)) return std::pair{*low, *high};
        return std::nullopt;
    }
    return std::nullopt;
}

// "1-8", "1,3,5-6": bit n - 1 for slot n.
uint32_t readSlots(const Invocation& call) {
    const std::optional<std::string> text = call.option("--slots");
    // Without --slots, all eight bits are set and every slot is compared.
    if (!text) return 0xFF;
    // The lambda always throws. Its uint32_t return type only lets it stand in return expressions.
    auto refuse = [&]() -> uint32_t {
        throw UsageError("--slots takes slots 1 to 8 as a list or range (1-8, 1,3,5), not \"" + cp1252ToUtf8(*text) +
                         "\"");
    };
    uint32_t slots = 0;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view item = trimBlanks(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const size_t dash = item.find('-');
        // Numbers are parsed as doubles and must be whole, so "1.5" or "2.0-3.5" is refused. For
        // example, "1,3,5-6" sets bits 0, 2, 4 and 5, giving 0x35.
        const std::optional<double> first = parseDouble(item.substr(0, dash));
        const std::optional<double> last =
            dash == std::string_view::npos ? first : parseDouble(item.substr(dash + 1));
        if (!first || !last || *first < 1 || *last > kAnalysisSlots || *first > *last || *first != std::floor(*first) ||
            *last != std::floor(*last))
            return refuse();
        for (int n = static_cast<int>(*first); n <= static_cast<int>(*last); ++n) slots |= 1u << (n - 1);
    }
    // A list that names no slot is refused rather than giving an empty selection.
    return slots ? slots : refuse();
}

AnalysisLimits readLimits(const Invocation& call) {
    AnalysisLimits limits;
    limits.noLimits = call.flag("--no-limits");
    if (const std::optional<std::string> mass = call.option("--mass-range")) {
        const auto range = readRange(*mass);
        if (!range) throw UsageError("--mass-range takes LOW-HIGH in Da (500-5000), not \"" + cp1252ToUtf8(*mass) + "\"");
        // The limits are whole numbers. Each end is rounded to the nearest, so 499.6-5000.4
        // becomes 500 and 5000.
        limits.lowMass = static_cast<int>(std::lround(range->first));
        limits.highMass = static_cast<int>(std::lround(range->second));
    }
    if (const std::optional<std::string> hplc = call.option("--hplc-range")) {
        const auto range = readRange(*hplc);
        if (!range) throw UsageError("--hplc-range takes LOW-HIGH in minutes (0-100), not \"" + cp1252ToUtf8(*hplc) + "\"");
        limits.lowRetention = static_cast<int>(std::lround(range->first));
        limits.highRetention = static_cast<int>(std::lround(range->second));
    }
    limits.normalise();
    return limits;
}

// Options are all read before the input and engine, so usage errors appear before any work.
int runCleavage(Invocation& call) {
    const uint32_t slots = readSlots(call);
    const AnalysisLimits limits = readLimits(call);
    const bool report = call.flag("--report");
    if (report && call.json()) throw UsageError("--report prints text; it takes no --json");
    const std::optional<std::string> coverageTarget = call.pathOption("--coverage");
    SequenceInput input(call, {.arguments = "SEQUENCE...", .fastaRecords = false});
    call.loadEngine();

    // A copy, so that --cys changes this run's table as the Cys button changes the program's.
    MassTable table = globalMassTable();
    applyCysOption(call, table);
    DigestEnvironment environment = GlobalDigestEnvironment();
    environment.table = &table;
    environment.titrateCys = CysState(table) == 1;
    CleavageAnalysis analysis(EnzymeList::fromSettings(globalSettings()), environment);
    const CoverageEnvironment coverageEnvironment{table, globalRetentionModel()};

    bool warned = false;
    // Each chosen slot is digested once on an empty record, only to learn whether its enzyme
    // definition is refused. A refused slot is named on stderr once, before any protein, and makes
    // the exit code 1.
    for (int n = 1; n <= kAnalysisSlots; ++n) {
        if (!(slots & (1u << (n - 1)))) continue;
        auto probe = std::make_unique<SequenceRecord>();
        const std::string error = analysis.firstError(analysis.digest(*probe, n));
        if (!error.empty()) {
            call.err() << "korva cleavage: slot " << n << " (" << cp1252ToUtf8(analysis.enzyme(n).name)
                       << "): " << cp1252ToUtf8(oneLine(error)) << "\n";
            warned = true;
        }
    }

    // The headers follow the cell order of the rows built below: five fixed columns, one bin per
    // label, then min, max, uncovered and single.
    std::vector<std::string> columns = {"protein", "slot", "enzyme", "peptides", "double_sites"};
    for (std::string_view label : kAnalysisBinLabels) columns.push_back("bin_" + std::string(label));
    for (const char* c : {"min_mass", "max_mass", "uncovered", "single"}) columns.emplace_back(c);
    std::unique_ptr<TableStream> out;
    // Report mode prints text directly, so no table stream exists.
    if (!report) out = std::make_unique<TableStream>(columns, call.out(), call.json());

    auto own = std::make_unique<SequenceRecord>();
    bool firstProtein = true;
    const bool complete = input.forEach([&](const InputSequence& sequence) {
        SequenceRecord* record = own.get();
        // Entries of formats other than FastA bring their own record with modifications. FastA and
        // typed text are rebuilt in the reused `own` record.
        if (sequence.entry && sequence.entry->format != SequenceFileFormat::Fasta) {
            record = sequence.entry->record.get();
        } else {
            InitRecord(*own, table.terminals);
            const std::string residues = sequence.entry ? std::string(sequence.text) : typedResidues(sequence.text, true);
            SetResidues(*own, residues);
            AssignChains(*own, false);
            own->name = std::string(sequence.name);
        }
        // An entry's length counts every residue it had, while the record holds only what fitted.
        // The difference is warned about and only the held part is analysed.
        const uint64_t length = sequence.entry ? sequence.entry->length : static_cast<uint64_t>(record->length);
        if (length > static_cast<uint64_t>(record->length)) {
            call.err() << "korva cleavage: " << cp1252ToUtf8(sequence.label) << ": " << length
                       << " residues; the first " << record->length << " are analysed\n";
            warned = true;
        }
        // The coverage map is built once per protein and shared by all its slots.
        tCovSeq map(*record, coverageEnvironment);
        analysis.buildMap(*record, map);
        const std::string name(sequence.name);
        for (int n = 1; n <= kAnalysisSlots; ++n) {
            // Slots whose definition was refused or is empty are skipped, both in the table and in
            // the report.
            if (!(slots & (1u << (n - 1))) || !analysis.usable(n)) continue;
            if (report) {
                for (const AnalysisReportLine& line :
                     SingleCleavageReport(analysis.enzyme(n), analysis.mapStatistics(n)))
                    call.out() << cp1252ToUtf8(line.shown()) << "\n";
                for (const std::string& line : AnalysisSequenceLines(record->sequence())) call.out() << line << "\n";
                call.out() << "\n";
                continue;
            }
            // Only this slot's bit is passed, so the counters cover this enzyme's peptides alone.
            const AnalysisCounters counters = analysis.applyLimits(map, 1u << (n - 1), limits);
            const CleavageStatistics& s = analysis.mapStatistics(n);
            std::vector<Cell> row = {name, static_cast<long long>(n), analysis.enzyme(n).name,
                                     static_cast<long long>(s.peptides), static_cast<long long>(s.singles)};
            for (int bin : s.bins) row.emplace_back(static_cast<long long>(bin));
            row.emplace_back(Fixed{s.minMass, kMassDecimals});
            row.emplace_back(Fixed{s.maxMass, kMassDecimals});
            row.emplace_back(static_cast<long long>(counters.uncovered));
            row.emplace_back(static_cast<long long>(counters.single));
            out->addRow(row);
        }
        // The coverage file comes from the first protein only and is written atomically. A write
        // failure throws InputError, which ends the run with exit code 1.
        if (coverageTarget && firstProtein) {
            const WriteResult written = writeFileAtomically(*coverageTarget, analysis.coverageFile(*record, slots));
            if (!written) throw InputError("--coverage: " + written.error);
        } else if (coverageTarget) {
            static bool told = false;
            if (!told) call.err() << "korva cleavage: --coverage holds the first protein only\n";
            told = true;
        }
        firstProtein = false;
    });
    if (out) out->finish(complete);
    // A warning or an incomplete input both give kExitBadInput.
    return warned || !complete ? kExitBadInput : kExitOk;
}

}  // namespace

// Registers the command. Its help text is printed by printCommandHelp.
CommandSpec cleavageCommand() {
    return {
        .name = "cleavage",
        .arguments = "[SEQUENCE...]",
        .summary = "compare the first eight enzymes of the enzyme list on each protein",
        .description =
            "Each protein is digested, without missed cleavages, by each of the enzymes in slots 1 to 8 of the\n"
            "enzyme list (--slots chooses some of them; slots whose definition is empty or refused are left out, a\n"
            "refused one named on stderr with exit code 1). One row per protein and slot: the enzyme, its number\n"
            "of peptides, the one-residue peptides (two cuts side by side), the peptides per 500 Da of average mass\n"
            "(bin_500 counts 0 to under 500 Da, ..., bin_4000 everything from 3500 Da up), the smallest and largest\n"
            "average mass, and the residues that no peptide inside the range limits covers (uncovered) and that one\n"
            "covers (single). A peptide passes the limits when low < mass < high (monoisotopic, Da) and low <\n"
            "retention < high (predicted minutes; a peptide the model cannot place passes); the limits are whole\n"
            "numbers, 500-5000 Da and 0-100 minutes unless --mass-range and --hplc-range say otherwise, and\n"
            "--no-limits counts every peptide. A protein above 10000 residues is analysed over its first 10000, with\n"
            "a warning and exit code 1. --report prints each slot's single cleavage report and the sequence in\n"
            "lines of 50 instead of the table. --coverage FILE writes the first protein's digests of the chosen\n"
            "slots as a coverage file, one level per slot.",
        .options =
            {
                kFastaOption,
                {"--slots", "LIST", "enzyme slots to compare, 1 to 8 (1-8, 1,3,5); default all eight"},
                {"--mass-range", "LOW-HIGH", "mass limits of the counters in Da (default 500-5000)"},
                {"--hplc-range", "LOW-HIGH", "retention limits of the counters in minutes (default 0-100)"},
                {"--no-limits", "", "count every peptide, whatever its mass and retention"},
                {"--cys", "STATE", "reduced or oxidised: the cysteine state of the mass table for this run"},
                {"--report", "", "print the single cleavage reports instead of the table"},
                {"--coverage", "FILE", "write the first protein's digests as a coverage file"},
            },
        .run = runCleavage,
    };
}

}  // namespace korva::cli
