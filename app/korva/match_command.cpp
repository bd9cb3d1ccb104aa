// korva match: measured masses matched against the stretches of sequences within a tolerance, with enzyme fits,
// charge passes and modification copies.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/cys_option.h"
#include "app/korva/modification_options.h"
#include "app/korva/sequence_input.h"
#include "app/korva/table_writer.h"
#include "core/mass_table.h"
#include "core/settings.h"
#include "core/tolerance.h"
#include "digest/cleavage_rules.h"
#include "digest/enzyme_list.h"
#include "digest/peptide_list.h"
#include "ms/mass_search.h"
#include "ms/mass_search_session.h"
#include "ms/mass_search_texts.h"
#include "ms/multi_mass_search.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"
#include "seqio/peak_file.h"

namespace korva::cli {

namespace {

// Five decimals for measured masses, computed masses and deviations in hit rows and stderr notes.
constexpr int kMassDecimals = 5;


// Returns the first error message of the sink on one line, or an empty string, which the caller
// takes as no error. Warnings and notes are left for the caller to forward.
std::string firstError(const RecordingSink& sink) {
    for (const auto& entry : sink.entries)
        if (entry.kind == MessageKind::Error) {
            return oneLine(entry.text);
        }
    return "";
}

// The measured masses of --mass (repeatable) or --masses FILE, read by the peak-list readers.
std::vector<double> readMasses(Invocation& call) {
    const std::vector<std::string> typed = call.optionValues("--mass");
    const std::optional<std::string> file = call.option("--masses");
    // The test is true both when neither source is given (empty list, no file) and when both are,
    // so exactly one must be present.
    if (typed.empty() == !file) throw UsageError("give --mass M (repeatable) or --masses FILE, not both");
    std::vector<double> masses;
    for (const std::string& text : typed) {
        const std::optional<double> m = parseDouble(text);
        // Each typed mass must be finite and above kCompactMassFloor; the message quotes the text
        // as typed.
        if (!m || !std::isfinite(*m) || *m <= kCompactMassFloor)
            throw UsageError("--mass takes a mass above 0.1 Da, not \"" + cp1252ToUtf8(text) + "\"");
        masses.push_back(*m);
    }
    // The count cap is checked on the typed masses only; masses read from a file are not counted
    // here.
    if (masses.size() > static_cast<size_t>(kMaxPeaks)) throw UsageError("at most 300 masses are searched at once");
    // At this point masses holds only typed values, and with no file they are the whole result.
    if (!file) return masses;

    SpectrumChoice choice;
    // --spectrum and --precursors pick different spectrum choices, so one excludes the other; with
    // neither, the choice keeps its default.
    if (call.option("--spectrum") && call.flag("--precursors")) throw UsageError("--spectrum and --precursors exclude each other");
    if (const auto n = call.option("--spectrum")) {
        const std::optional<long long> k = parseInteger(*n);
        if (!k || *k < 1) throw UsageError("--spectrum takes a position from 1, not \"" + cp1252ToUtf8(*n) + "\"");
        choice = {SpectrumChoice::By::Position, *k};
    } else if (call.flag("--precursors")) {
        choice = {SpectrumChoice::By::Precursors, 0};
    }
    const std::string path = call.inputPath(*file);
    requireInputFile(path, *file);
    PeakInput peakInput;
    if (!peakInput.open(path)) throw InputError(*file + ": " + oneLine(peakInput.error()));
    const PeakFileType type = peakInput.type();
    // A spectrum choice is refused for a plain peak list. The check follows open, which is what
    // determines the file type.
    if (choice.by != SpectrumChoice::By::None && !IsSpectrumType(type))
        throw UsageError(*file + ": --spectrum and --precursors need a spectrum file, not a " +
                         std::string(PeakFileTypeName(type)));
    auto list = std::make_unique<PeakList>();
    RecordingSink sink;
    {
        // While the reader runs, its messages go into the sink. The first error aborts the run,
        // and every other message is passed on to stderr, prefixed with the file name.
        ScopedMessageSink scoped(sink);
        peakInput.read(*list, false, choice);
    }
    if (const std::string error = firstError(sink); !error.empty()) throw InputError(*file + ": " + error);
    for (const auto& entry : sink.entries)
        if (entry.kind != MessageKind::Error) call.err() << "korva match: " << *file << ": " << oneLine(entry.text) << '\n';
    // Only peaks that are switched on and above kCompactMassFloor are kept, so a file whose peaks
    // all fail these tests ends in the no-masses error.
    for (const Peak& peak : list->entries)
        if (peak.on && peak.mass > kCompactMassFloor) masses.push_back(peak.mass);
    if (masses.empty()) throw InputError(*file + ": no masses");
    return masses;
}

int readCharges(const Invocation& call) {
    // The default is "1", and a leading "1-" is cut off, so "1-3" and "3" both give 3, while "2-3"
    // goes to parseInteger whole. The result must lie from 1 to kMaxSearchCharge.
    const std::string text = call.option("--charges").value_or("1");
    const std::string last = text.rfind("1-", 0) == 0 ? text.substr(2) : text;
    const std::optional<long long> z = parseInteger(last);
    if (!z || *z < 1 || *z > kMaxSearchCharge)
        throw UsageError("--charges takes 1-N with N from 1 to 7, not \"" + cp1252ToUtf8(text) + "\"");
    return static_cast<int>(*z);
}

std::string readSpecificity(const Invocation& call) {
    // A --rule text is returned as given and is checked later by MatchRun. --enzyme is looked up
    // in the settings' enzyme list and must have a non-empty specificity. An empty result means no
    // enzyme.
    const std::optional<std::string> enzyme = call.option("--enzyme");
    const std::optional<std::string> rule = call.option("--rule");
    if (enzyme && rule) throw UsageError("give --enzyme or --rule, not both");
    if (rule) return *rule;
    if (!enzyme) return "";
    const EnzymeList list = EnzymeList::fromSettings(globalSettings());
    const std::optional<int> slot = list.find(*enzyme);
    if (!slot || list.slot(*slot).specificity.empty())
        throw InputError("--enzyme: no enzyme \"" + cp1252ToUtf8(*enzyme) + "\" with a specificity in the settings");
    return list.slot(*slot).specificity;
}

// Holds the parsed command line. request is copied for each sequence, so per-sequence changes such
// as calibration never reach the next one.
struct Options {
    MassSearchRequest request;
    // The highest charge tried; above 1, the multi-charge search bit is added for each sequence.
    int maxCharge = 1;
    std::string specificity;
    bool report = false;
    bool calibrate = false;
    bool linked = false;
    std::vector<std::pair<int, int>> bonds;   // --bond, for every sequence
    bool classify = false;
    std::optional<MultiPage> page;   // --page: the page's text instead of the table
    MultiUnit unit = MultiUnit::Ppm;
    std::vector<double> measured;    // as given, for the information page
};

std::vector<std::pair<int, int>> readBonds(const Invocation& call) {
    // Each --bond is A:B with two distinct positive integers no larger than kMaxResidues: "12:45"
    // gives {12, 45}, while "12" or "12:12" is a usage error. The pairs keep their order and are
    // used for every sequence.
    std::vector<std::pair<int, int>> bonds;
    for (const std::string& text : call.optionValues("--bond")) {
        const size_t colon = text.find(':');
        const std::optional<long long> a = colon == std::string::npos ? std::nullopt : parseInteger(text.substr(0, colon));
        const std::optional<long long> b = colon == std::string::npos ? std::nullopt : parseInteger(text.substr(colon + 1));
        if (!a || !b || *a < 1 || *b < 1 || *a == *b || *a > kMaxResidues || *b > kMaxResidues)
            throw UsageError("--bond takes two cysteine positions A:B, not \"" + cp1252ToUtf8(text) + "\"");
        bonds.push_back({static_cast<int>(*a), static_cast<int>(*b)});
    }
    return bonds;
}

// Searches one sequence per add call and writes rows to a TableStream; finish ends the stream
// after the last sequence. The column set is chosen once: bond rows for --ss, coverage rows for
// --report, hit rows otherwise. With --classify the stream receives no rows, and the rows wait in
// pending_ for printClassified.
class MatchRun {
public:
    MatchRun(Invocation& call, const Options& options, const MassTable& table, const ModificationTable* mods)
        : call_(call), options_(options), table_(table), mods_(mods),
          out_(options.linked   ? std::vector<std::string>{"protein", "input", "measured", "cys_a", "cys_b", "start_a",
                                                        "end_a", "start_b", "end_b", "computed", "ppm", "sequence_a",
                                                        "sequence_b"}
               : options.report ? std::vector<std::string>{"protein", "covered", "length", "coverage", "hits",
                                                          "modified", "not_identified"}
                              : std::vector<std::string>{"protein", "input", "measured", "charge", "computed",
                                                         "deviation", "ppm", "start", "end", "missed", "n_fit",
                                                         "c_fit", "modification", "copies", "sequence"},
               call.out(), call.json()) {
        // An invalid rule stops the run here, before any sequence is searched.
        if (!options.specificity.empty() && !CleavageSpecificity(options.specificity, AllResidues(table)).valid())
            throw InputError(CleavageStatusMessage(CleavageStatus::InvalidRule, options.specificity));
    }

    void add(std::string_view name, const DigestSequence& sequence, std::vector<std::pair<int, int>> bonds = {}) {
        // The session builds the search engine from this sequence, the mass table, the specificity
        // and the sequence's bonds; the engine is used only while the session is in scope.
        const MassSearchSession session(sequence, table_, options_.specificity, std::move(bonds));
        const MassSearchEngine& engine = *session.engine();
        if (options_.linked) return linked(name, session);
        // A local copy of the shared request carries the charge settings and any calibration for
        // this sequence only.
        MassSearchRequest request = options_.request;
        if (options_.maxCharge > 1) request.options |= kSearchMultiCharged;
        request.maxCharge = options_.maxCharge;
        std::vector<MassSearchResult> results = engine.run(request, mods_);
        // The cap notes come from the first search, before any recalibration.
        tellHitCap(name, results);
        if (options_.calibrate) {
            // The straight line through the deviations (ppm) of every hit, as the precision graph fits it; the
            // recalibrated masses are searched again.
            CalibrationFit fit;
            // The points come from this search's hits, as deviation in ppm against mass.
            const auto points = PrecisionPoints(BuildMassSearchLines(request, results, engine, mods_, {}), false);
            if (FitLinearCalibration(points, fit)) {
                call_.err() << cp1252ToUtf8(std::string(name)) << ": calibration " << formatFixed(fit.slope, 6)
                            << " ppm/Da x mass " << (fit.intercept < 0 ? "- " : "+ ")
                            << formatFixed(std::abs(fit.intercept), 3) << " ppm from " << points.size() << " hits\n";
                // Only the local request is recalibrated, and the results of the second search
                // replace those of the first.
                CalibrateRequest(request, fit);
                results = engine.run(request, mods_);
            } else {
                call_.err() << cp1252ToUtf8(std::string(name))
                            << ": not calibrated: fewer than two hits of different masses\n";
            }
        }
        // Report and classify modes consume the results themselves and write no hit rows here.
        if (options_.report) return report(name, engine, results);
        if (options_.classify) return collect(name, engine, sequence.residues, results);
        const std::string protein(name);
        for (const MassSearchResult& result : results) {
            // entry is the zero-based index of the measured mass; rows show it counted from 1.
            const long long input = result.entry + 1;
            if (result.hits.empty()) {
                // A mass without hits fills the 15 hit columns with protein, input and measured
                // plus twelve empty cells.
                out_.addRow({protein, input, Fixed{result.measured, kMassDecimals}, "", "", "", "", "", "", "", "",
                             "", "", "", ""});
                continue;
            }
            for (const MassHit& hit : result.hits) out_.addRow(hitRow(protein, engine, sequence.residues, result, hit));
        }
    }
    void finish(bool complete) {
        // Without --classify the stream is finished with complete as given. With it, the stream
        // that received no rows is finished with false, and the classified table is printed only
        // when every sequence was read.
        if (!options_.classify) return out_.finish(complete);
        out_.finish(false);
        if (complete) printClassified();
    }

private:
    std::vector<Cell> hitRow(const std::string& protein, const MassSearchEngine& engine, std::string_view residues,
                             const MassSearchResult& result, const MassHit& hit) const {
        // The expected mass is recovered from the computed mass and the deviation, and ppm is the
        // deviation relative to it. For example, computed 1000.50 and deviation 0.01 give expected
        // 1000.49 and about 10.0 ppm.
        const double expected = hit.computed - hit.deviation;
        // The name is read from mods_ only for an index of 0 or more; a negative index leaves the
        // column empty.
        const std::string mod = hit.modification >= 0 ? mods_->entries[hit.modification].name : "";
        // start and end are 1-based and inclusive: start 3 and end 5 take residues.substr(2, 3).
        return {protein, static_cast<long long>(result.entry + 1), Fixed{result.measured, kMassDecimals},
                static_cast<long long>(hit.charge), Fixed{hit.computed, kMassDecimals},
                Fixed{hit.deviation, kMassDecimals}, Fixed{hit.deviation / expected * 1e6, 2},
                static_cast<long long>(hit.start), static_cast<long long>(hit.end),
                static_cast<long long>(engine.missedCleavages(hit.start, hit.end)),
                static_cast<long long>(engine.nTermFits(hit.start)), static_cast<long long>(engine.cTermFits(hit.end)),
                mod, static_cast<long long>(hit.copies),
                std::string(residues.substr(hit.start - 1, hit.end - hit.start + 1))};
    }

    // --classify: every sequence is one protein; the rows wait until all of them are searched.
    void collect(std::string_view name, const MassSearchEngine& engine, std::string_view residues,
                 const std::vector<MassSearchResult>& results) {
        // position is both the protein's index in proteins_ and the key that pending rows use to
        // find its letter and classes.
        const int position = static_cast<int>(proteins_.size());
        proteins_.push_back(MultiProteinFromResults(position, name, residues, results, mods_));
        const std::string protein(name);
        int kept = 0;
        bool dropped = false;
        for (const MassSearchResult& result : results) {
            if (result.hits.empty()) {
                std::vector<Cell> row = {protein, static_cast<long long>(result.entry + 1),
                                         Fixed{result.measured, kMassDecimals}};
                // Padding to the 15 hit columns keeps the three classification columns added later
                // aligned with the hit rows.
                row.resize(15, std::string());
                pending_.push_back({position, -1, std::move(row)});
                continue;
            }
            for (const MassHit& hit : result.hits) {
                // kept counts hits over all masses of the protein and doubles as the hit index
                // into its classes. Once it reaches kMaxMultiHits every later hit is dropped,
                // because the break only leaves the current mass. Masses without hits still get
                // rows.
                if (kept == kMaxMultiHits) {
                    dropped = true;
                    break;
                }
                pending_.push_back({position, kept++, hitRow(protein, engine, residues, result, hit)});
            }
        }
        // One note per protein, however many hits were dropped.
        if (dropped)
            call_.err() << "korva match: " << cp1252ToUtf8(protein) << ": more than " << kMaxMultiHits
                        << " hits; only the first " << kMaxMultiHits << " are classified and listed\n";
    }

    void printClassified() {
        // proteins_ is moved into the classifier, so this can run only once.
        const MultiSearchResult result = ClassifyMultiSearch(options_.measured, std::move(proteins_));
        // The fit summary always goes to stderr, leaving stdout for the table or the page.
        const std::string fit = MultiFitText(result);
        call_.err() << "korva match: " << fit << "\n";
        // A requested page replaces the table: its text is printed and the pending rows are
        // discarded.
        if (options_.page) {
            call_.out() << cp1252ToUtf8(MultiCopyPage(result, *options_.page, 0, options_.unit));
            return;
        }
        // classes is indexed by protein position and then by hit index, the two numbers kept in
        // each pending row.
        const auto classes = MultiHitClasses(result);
        Table table({"protein", "input", "measured", "charge", "computed", "deviation", "ppm", "start", "end", "missed",
                     "n_fit", "c_fit", "modification", "copies", "sequence", "letter", "class", "group"});
        for (Pending& row : pending_) {
            row.cells.push_back(result.proteins[row.protein].letter);
            // Rows without hits get the protein's letter and empty class and group cells.
            if (row.hit < 0) {
                row.cells.push_back(std::string());
                row.cells.push_back(std::string());
            } else {
                const MultiHitClass& c = classes[row.protein][row.hit];
                row.cells.push_back(std::string(c.common ? "common" : "unique"));
                row.cells.push_back(static_cast<long long>(c.proteins));
            }
            table.addRow(std::move(row.cells));
        }
        if (!call_.json()) return call_.print(table);
        // For JSON the rows are rendered on their own and wrapped with the fit. Trailing newlines
        // are trimmed so that the closing brace follows the array directly.
        std::ostringstream rows;
        writeJson(table, rows);
        std::string text = rows.str();
        while (!text.empty() && text.back() == '\n') text.pop_back();
        std::ostringstream fitJson;
        // Twelve significant digits for slope and intercept. With no fit both are null, and the
        // point count is still given.
        fitJson.precision(12);
        if (result.hasFit)
            fitJson << "{\"slope\":" << result.fit.slope << ",\"intercept\":" << result.fit.intercept;
        else
            fitJson << "{\"slope\":null,\"intercept\":null";
        fitJson << ",\"points\":" << result.points.size() << "}";
        call_.out() << "{\"fit\":" << fitJson.str() << ",\"rows\":" << text << "}\n";
    }

    // One stored row of --classify: the protein's position, the hit's index and the 15 cells, to
    // which letter, class and group are appended.
    struct Pending {
        int protein = 0;
        int hit = -1;   // index into the protein's hit records; -1 for a mass without hits
        std::vector<Cell> cells;
    };
    std::vector<MultiProtein> proteins_;
    std::vector<Pending> pending_;

    void tellHitCap(std::string_view name, const std::vector<MassSearchResult>& results) {
        // The test is at or above kMaxHitsPerMass, so a list filled exactly to the cap also earns
        // the note.
        for (const MassSearchResult& result : results)
            if (result.hits.size() >= static_cast<size_t>(kMaxHitsPerMass))
                call_.err() << "korva match: " << cp1252ToUtf8(std::string(name)) << ": measured mass "
                            << formatFixed(result.measured, kMassDecimals) << " fits " << kMaxHitsPerMass
                            << " stretches or more; only " << kMaxHitsPerMass << " are listed\n";
    }

    void linked(std::string_view name, const MassSearchSession& session) {
        const std::string_view r = session.engine()->residues();
        // A range starting at 0 means no stretch and gives an empty sequence; otherwise its two
        // ends are 1-based and inclusive. number likewise prints 0 as an empty cell.
        auto piece = [&](std::pair<int32_t, int32_t> range) {
            return range.first ? std::string(r.substr(range.first - 1, range.second - range.first + 1)) : std::string();
        };
        auto number = [](int32_t v) -> Cell { return v ? Cell{static_cast<long long>(v)} : Cell{std::string()}; };
        // The shared request is used as parsed, without the per-sequence charge settings. The
        // --bond pairs are passed beside the bonds the session was built with.
        for (const LinkedSearchHit& found : session.searchLinked(options_.request, options_.bonds)) {
            const LinkedHit& hit = found.hit;
            out_.addRow({std::string(name), static_cast<long long>(found.entry + 1), Fixed{found.measured, kMassDecimals},
                         static_cast<long long>(hit.cysA), static_cast<long long>(hit.cysB),
                         number(hit.first.first), number(hit.first.second), number(hit.second.first),
                         number(hit.second.second), Fixed{hit.computed, kMassDecimals}, Fixed{hit.ppm, 2},
                         piece(hit.first), piece(hit.second)});
        }
    }

private:
    // Every hit counts as accepted: the coverage of all of them and the masses nothing explains.
    void report(std::string_view name, const MassSearchEngine& engine, const std::vector<MassSearchResult>& results) {
        // The hits of all masses are pooled for coverage, and each hit counts once, as plain or as
        // modified.
        std::vector<MassHit> all;
        long long plain = 0, modified = 0;
        std::string missing;
        for (const MassSearchResult& result : results) {
            for (const MassHit& hit : result.hits) {
                all.push_back(hit);
                (hit.modification >= 0 ? modified : plain) += 1;
            }
            // Masses without hits are listed space-separated with two decimals; an empty string
            // means every mass was explained.
            if (result.hits.empty()) missing += (missing.empty() ? "" : " ") + formatFixed(result.measured, 2);
        }
        const Coverage coverage = HitCoverage(engine.residues(), all);
        out_.addRow({std::string(name), static_cast<long long>(coverage.covered), static_cast<long long>(coverage.length),
                     static_cast<long long>(coverage.percent()), plain, modified, missing});
    }

    // options_ and table_ are references, so the Options and MassTable given to the constructor
    // must outlive the run. mods_ is null when no modifications are searched.
    Invocation& call_;
    const Options& options_;
    const MassTable& table_;
    const ModificationTable* mods_;
    // Writes to the invocation's stdout, as JSON or as a table, as the invocation chooses.
    TableStream out_;
};

// The sequence input is set up first, and its forEach later supplies the sequences. All options
// are then parsed and checked, the engine and tables are prepared, and each sequence goes through
// one MatchRun.
int runMatch(Invocation& call) {
    // Entries of any length are searched whole; only a record (with its modifications) stops at 10,000 residues.
    SequenceInput input(call, {.residueLimit = SIZE_MAX});
    Options options;
    // Masses are read and checked before the other options, so a bad peak file fails early.
    const std::vector<double> masses = readMasses(call);
    const std::string tolText = call.option("--tolerance").value_or("0.1%");
    std::string why;
    const std::optional<Tolerance> tolerance = ParseTolerance(tolText, &why);
    // A tolerance must parse and be positive; the parser's reason, when it gives one, is appended
    // to the message.
    if (!tolerance || tolerance->value <= 0)
        throw UsageError("--tolerance takes 0.1%, 10ppm or 0.02Da, not \"" + cp1252ToUtf8(tolText) + "\"" +
                         (why.empty() ? "" : ": " + why));
    options.request.tolerance = *tolerance;
    const std::string ion = call.option("--ion").value_or("MH");
    // The ion choice assigns the options outright, so it must come before the flags that are OR-ed
    // in below; "MH" and "M+H" are the same.
    if (ion == "MH" || ion == "M+H") options.request.options = kSearchIonPlusH;
    else if (ion == "M-H") options.request.options = kSearchIonMinusH;
    else if (ion == "M") options.request.options = 0;
    else throw UsageError("--ion takes M, MH or M-H, not \"" + cp1252ToUtf8(ion) + "\"");
    if (call.flag("--mono") && call.flag("--average")) throw UsageError("give --mono or --average, not both");
    // Monoisotopic unless --average; giving both is refused on the line before.
    if (!call.flag("--average")) options.request.options |= kSearchMonoisotopic;
    options.maxCharge = readCharges(call);
    const std::string fits = call.option("--fits").value_or("exact");
    // Only exact and mark are accepted, and mark adds the fit-marking bit.
    if (fits == "mark") options.request.options |= kSearchMarkFits;
    else if (fits != "exact") throw UsageError("--fits takes exact or mark, not \"" + cp1252ToUtf8(fits) + "\"");
    const std::optional<long long> maxMods = parseInteger(call.option("--max-mods").value_or("0"));
    // --max-mods defaults to 0 and must lie from 0 to kMaxModificationCopies.
    if (!maxMods || *maxMods < 0 || *maxMods > kMaxModificationCopies) throw UsageError("--max-mods takes 0..4");
    options.request.maxModifications = static_cast<int>(*maxMods);
    options.report = call.flag("--report");
    options.calibrate = call.flag("--calibrate");
    options.linked = call.flag("--ss");
    options.bonds = readBonds(call);
    // Mode conflicts are checked after all the flags are read: --ss excludes --report and
    // --calibrate, and --classify excludes all three.
    if (options.linked && options.report) throw UsageError("--ss and --report exclude each other");
    if (options.linked && options.calibrate) throw UsageError("--ss and --calibrate exclude each other");
    options.classify = call.flag("--classify");
    if (options.classify && (options.linked || options.report || options.calibrate))
        throw UsageError("--classify excludes --ss, --report and --calibrate");
    // --page needs --classify and prints text, so it refuses --json; any other page word is a
    // usage error.
    if (const auto page = call.option("--page")) {
        if (!options.classify) throw UsageError("--page needs --classify");
        if (call.json()) throw UsageError("--page prints text; it takes no --json");
        if (*page == "total") options.page = MultiPage::Total;
        else if (*page == "unique") options.page = MultiPage::Unique;
        else if (*page == "common") options.page = MultiPage::Common;
        else if (*page == "info") options.page = MultiPage::Info;
        else throw UsageError("--page takes total, unique, common or info, not \"" + cp1252ToUtf8(*page) + "\"");
    }
    // --unit is accepted only with --page. "da" and "Da" switch to Da, and "ppm" keeps the
    // default.
    if (const auto unit = call.option("--unit")) {
        if (!options.page) throw UsageError("--unit needs --page");
        if (*unit == "da" || *unit == "Da") options.unit = MultiUnit::Da;
        else if (*unit != "ppm") throw UsageError("--unit takes ppm or da, not \"" + cp1252ToUtf8(*unit) + "\"");
    }
    // The measured masses are kept as given for the classifier, before the request's entries are
    // prepared.
    options.measured = masses;
    ModificationOptions modOptions(call);
    // The engine is loaded only after the options are validated, so usage errors need no engine;
    // the enzyme lookup comes after it.
    call.loadEngine();
    options.specificity = readSpecificity(call);
    // The enzyme field is 1 whenever a specificity was found, and 0 otherwise.
    options.request.enzyme = options.specificity.empty() ? 0 : 1;
    // Each mass becomes an active peak whose ion state is taken from the request after --ion has
    // set its options.
    for (double m : masses) {
        Peak peak;
        peak.mass = m;
        peak.on = 1;
        peak.ionState = static_cast<int>(options.request.ion()) - 1;
        options.request.entries.push_back(peak);
    }
    PrepareMassSearchEntries(options.request);
    const ModificationTable* mods = nullptr;
    // The modification table is loaded only when copies are searched; otherwise mods stays null.
    if (options.request.maxModifications > 0) mods = &modOptions.load();
    // --cys changes a copy of the global table, used for this run only.
    MassTable table = globalMassTable();
    applyCysOption(call, table);

    MatchRun run(call, options, table, mods);
    // forEach returns false when the input stopped early; that decides how the output is finished
    // and what the exit code is.
    const bool complete = input.forEach([&](const InputSequence& sequence) {
        // A record's own modifications, termini and disulfide bonds are used only for a non-FASTA
        // entry that is not truncated and whose record length matches the entry length. Anything
        // else falls back to plain residues.
        if (sequence.entry && sequence.entry->format != SequenceFileFormat::Fasta && !sequence.entry->truncated() &&
            sequence.entry->record && static_cast<uint64_t>(sequence.entry->record->length) == sequence.entry->length) {
            // A record brings its modifications and termini.
            const SequenceRecord& rec = *sequence.entry->record;
            const RecordDigestSequence record(rec, table);
            run.add(sequence.name, record.sequence(), DisulfideBonds(rec));
            return;
        }
        // File entries keep their text, while typed sequences go through typedResidues.
        const std::string residues = sequence.entry ? std::string(sequence.text) : typedResidues(sequence.text, true);
        DigestSequence plain;
        plain.residues = residues;
        // Plain sequences take the first N-terminal and C-terminal groups of the mass table.
        plain.nTerminus = table.terminals.nTerminal[0].mass;
        plain.cTerminus = table.terminals.cTerminal[0].mass;
        run.add(sequence.name, plain);
    });
    run.finish(complete);
    // An incomplete input still finishes what was searched but exits with kExitBadInput.
    return complete ? kExitOk : kExitBadInput;
}

}  // namespace

// The spec sets no argument counts; every run goes to runMatch.
CommandSpec matchCommand() {
    return {
        .name = "match",
        .arguments = "SEQUENCE...",
        .summary = "stretches of sequences whose mass fits measured masses (peptide mass fingerprint)",
        .description =
            "Finds in each SEQUENCE (or every entry of --fasta FILE) every stretch whose computed mass lies\n"
            "within --tolerance of a measured mass (--mass, repeatable, or every peak of --masses FILE in any\n"
            "peak-list or spectrum format; --precursors takes the precursors of a spectrum file's MS/MS spectra).\n"
            "Measured masses are [M+H]+ (--ion MH, the default), M or [M-H]-; --charges 1-N also tries them as the\n"
            "m/z of ions of charge 2..N. With --enzyme or --rule only runs of whole fragments are listed (--fits\n"
            "exact, the default); --fits mark lists every stretch and flags the ends that fit (n_fit, c_fit).\n"
            "--max-mods N also searches for 1..N copies of each active modification of the modification file on\n"
            "residues it may sit on. computed is the neutral mass of the stretch; deviation is computed less\n"
            "charge x (measured less the ion). A mass without hits gives one row with empty hit fields; at most 300\n"
            "hits of one mass are listed (said on stderr when more fit). --report prints\n"
            "the coverage of all hits per sequence and the masses nothing explains instead of the hits.\n"
            "--calibrate fits a straight line through the deviations (ppm) of the hits against their masses, takes\n"
            "it out of the measured masses and searches again (said on stderr per sequence); measured is then the\n"
            "recalibrated value.\n"
            "--ss lists instead the pairs of stretches around the two cysteines of each bond (read from an\n"
            "entry's cross-links, or given with --bond) whose summed mass fits, and single stretches holding both.\n"
            "--classify takes every sequence as one protein, lettered A, B, ... in input order (AA after Z), and\n"
            "adds letter, class and group to each hit: unique when only one protein explains the hit with the\n"
            "same residues (its first five at most) for the same measured mass, common when several do; group\n"
            "is the number of proteins sharing it. At most 1000 hits per protein are classified. The straight\n"
            "line through the hits' deviations (difference / mass x 100,000 against mass) goes to stderr, and\n"
            "with --json the output is {\"fit\": {slope, intercept, points}, \"rows\": [...]}. --page total, unique,\n"
            "common or info prints that page's text instead of the table (--unit ppm, the default, or da).",
        .options =
            {
                kFastaOption,
                {"--mass", "M", "a measured mass (repeatable)"},
                {"--masses", "FILE", "the measured masses of a peak-list or spectrum file"},
                {"--spectrum", "N", "the N-th spectrum of a spectrum file"},
                {"--precursors", "", "the precursors (MH+) of a spectrum file's MS/MS spectra (the 300 most intense)"},
                {"--tolerance", "TOL", "0.1% (default), 10ppm or 0.02Da"},
                {"--ion", "ION", "MH (default), M or M-H"},
                {"--mono", "", "monoisotopic masses (default)"},
                {"--average", "", "average masses"},
                {"--charges", "1-N", "charges 1..N, N up to 7 (default 1)"},
                {"--enzyme", "NAME|N", "an enzyme of the settings' list, by name or slot number"},
                {"--rule", "TEXT", "a cleavage specificity (\"/K/R-\\P\")"},
                {"--fits", "exact|mark", "only runs of whole fragments (default), or every stretch marked"},
                {"--mod-file", "FILE", "the modification file instead of the settings' one"},
                {"--max-mods", "N", "copies of a modification per stretch, 0..4 (default 0)"},
                {"--cys", "STATE", "reduced or oxidised: the cysteine state of the mass table for this run"},
                {"--ss", "", "pairs of peptides joined by the disulfide bonds of the entries and of --bond"},
                {"--bond", "A:B", "a disulfide bond between the cysteines at A and B (repeatable)"},
                {"--report", "", "coverage and unexplained masses per sequence instead of the hits"},
                {"--calibrate", "", "take a linear mass error fitted to the hits out and search again"},
                {"--classify", "", "unique or common hits over all sequences given, each one protein"},
                {"--page", "PAGE", "with --classify: the text of page total, unique, common or info"},
                {"--unit", "ppm|da", "with --page: the unit of the differences (default ppm)"},
            },
        .run = runMatch,
    };
}

}  // namespace korva::cli
