/*
 * Turns a saved peptide-mass search result into a sortable table, text reports, printouts and
 * combined hit lists. DigestResultModel holds the result, a row-to-slot order, per-slot caches
 * (full names, linear fits, unfitted flags) and a generation counter. After load or construction,
 * open() judges where the search's digest database is and optimises the first slots at once; the
 * rest go out as job copies (takePendingJobs, RunOptimizeJob, applyOptimized) or one at a time
 * (optimizeNext, optimizeAll). OptimizeRecord re-reads a protein's peptides from ".DA2", and its
 * FastA entry when needed, to rescore it with a linear mass fit and cleavage rules.
 * DigestReportLines and the print functions format these records as lines.
 */
#include "dbsearch/digest_result.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "core/isoelectric_point.h"
#include "dbsearch/digest_result_layout.h"
#include "dbsearch/digest_search.h"
#include "dbsearch/digest_search_scan.h"
#include "dbsearch/fasta_database.h"
#include "dbsearch/pml_file.h"
#include "seqio/database_entry.h"
#include "digest/cleavage_rules.h"
#include "platform/file_util.h"
#include "platform/number_format.h"
#include "platform/text_util.h"

namespace korva {

namespace {

using ll = long long;

// Masses within this much of a mass the protein explained count as explained when a search is redone.
constexpr double kRedoSameMassDa = 0.1;
// Taken from a matched peptide mass whose run starts with Q; the rescoring adds a one-peptide
// weight when the lowered mass falls strictly inside any search window.
constexpr int32_t kAmmoniaLossMilli = 17027;
// Added to a matched mass whose run holds an M for the same kind of test. The two Da values below
// bound this shift in the report's MetOx lines.
constexpr int32_t kOxidationMilli = 15995;
constexpr double kOxidationLowDa = 15.995;
constexpr double kOxidationHighDa = 15.999;
// At most this many candidate runs are listed under one measured mass in the report. Only the
// first of them enters the average difference.
constexpr int kReportCandidatesPerMass = 5;
// Masses per line in the report's optional peptide list. A shorter last line is flushed as well.
constexpr int kPeptidesPerReportLine = 5;
// Length cap on a combined list, applied while the two sorted lists are merged.
constexpr int kMaxCombinedEntries = 400;
// Measured masses per printed line of the "Input data" block.
constexpr int kPrintColumns = 6;

// Weights are indexed by run length (peptides joined by missed cleavages), clamped into
// 1..kOverlapWeights. So a length of 0 or below takes the single-peptide weight, and a longer run
// takes the last weight.
int32_t weightOf(const DigestSearchRecord& search, int runLength) {
    return search.overlapWeights[static_cast<size_t>(std::clamp(runLength, 1, kOverlapWeights) - 1)];
}

// Water in whole mDa, from the average mass of the table's first entry, rounded half to even.
// FormRunCandidates and the graph use it to join peptides.
int32_t waterMilli(const MassTable& table) {
    return static_cast<int32_t>(roundHalfEven(1000.0 * table.entries[0].mass[kAverageMass]));
}

// Mass numbers are 1-based. Null for 0, negative numbers, or numbers past the search's count or
// the row array, so callers can skip matches that no longer point at a row.
const MassRow* rowOf(const DigestSearchRecord& search, int massNumber) {
    if (massNumber < 1 || massNumber > search.massCount || massNumber > kMaxSearchMasses) return nullptr;
    return &search.rows[static_cast<size_t>(massNumber - 1)];
}

// A row compares either the monoisotopic or the average value of a candidate, as its valueKind
// says.
int32_t valueOfKind(const RunCandidate& c, const MassRow& row) {
    return row.valueKind == kValueKindMono ? c.mono : c.average;
}

// The window bounds are exclusive here, unlike the inclusive test in the linear-fit scoring. A
// value exactly on a window edge gives no rule bonus.
bool anyWindowStrictlyHolds(const DigestSearchRecord& search, int64_t value) {
    for (int k = 0; k < search.massCount && k < kMaxSearchMasses; ++k) {
        const MassRow& row = search.rows[static_cast<size_t>(k)];
        if (value > row.windowLow && value < row.windowHigh) return true;
    }
    return false;
}

// RunResidueRange gives 1-based inclusive residue bounds for a run of cleavage peptides. Empty
// text when the run has no range or ends past the record, so callers must accept an empty
// sequence.
std::string runSequence(const ResultEntry& entry, int start, int length) {
    const auto range = RunResidueRange(entry.sites, start, length);
    if (!range || range->second > entry.record.length) return {};
    return std::string(entry.record.sequence().substr(static_cast<size_t>(range->first - 1),
                                                     static_cast<size_t>(range->second - range->first + 1)));
}


}  // namespace

// Copies the search and display settings the model needs. perMille is on only while the ppm
// display flag is off; the enzyme names keep their order, so a search's 1-based enzyme number
// indexes them.
DigestResultSettings DigestResultSettingsFrom(const Settings& settings) {
    DigestResultSettings s;
    const DigestSearchParams& p = settings.digestSearch;
    s.optimize = p.optimize;
    s.mode = p.mode;
    s.pkSet = PkSetFromAdvanced(settings.defaults.advanced);
    s.perMille = (settings.defaults.displayFlags & kDisplayDiffAsPpm) == 0;
    s.digestFolder = settings.folders.digestFolder;
    s.overlapWeights = p.overlapWeights;
    s.precisionBonus2 = p.precisionBonus2;
    s.precisionBonus4 = p.precisionBonus4;
    s.compositionBonus = p.compositionBonus;
    s.sequenceBonus = p.sequenceBonus;
    s.scoreMode = p.scoreMode;
    for (const EnzymePreset& enzyme : settings.enzymes) s.enzymeNames.push_back(enzyme.name);
    return s;
}

// Strips exactly a three-letter DA2, INF or NAM extension, in any case, to get the set's base.
// "C:/db/TRYP.da2" gives "C:/db/TRYP"; "swiss.fasta" and "TRYP.NAM64" come back unchanged.
std::string DigestBaseOf(const std::string& databasePath) {
    const std::string name = fileNameOf(databasePath);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot + 4 == name.size()) {
        std::string ext = name.substr(dot + 1);
        for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (ext == "DA2" || ext == "INF" || ext == "NAM") return databasePath.substr(0, databasePath.size() - 4);
    }
    return databasePath;
}

// Reads a hit's FastA entry, recomputes its cleavage sites with the database's condition, and
// marks every residue that a matched run covers. Null with `error` set when the data file number
// is unusable or the read fails.
std::optional<ResultEntry> ReadResultEntry(const ProteinScore& protein, const DigestInfo& database,
                                           const MassTable& table, std::string& error) {
    int file = protein.dataFile;
    const int files = static_cast<int>(database.dataFiles.size());
    // A file number above 1 that the set does not have falls back to the first data file.
    if (file > 1 && (file > kMaxDigestDataFiles || file > files)) file = 1;
    // Only a number below 1, or a database listing no data files, is refused.
    if (file < 1 || file > files) {
        error = "The entry's data file is not known";
        return std::nullopt;
    }
    ResultEntry entry;
    if (!ReadEntryAt(database.dataFiles[static_cast<size_t>(file - 1)], static_cast<int64_t>(protein.entryOffset),
                     entry.record, error))
        return std::nullopt;
    // The id is the indexer's accession of the stored header, cut to the record's id width.
    entry.record.id = HeaderAccession(protein.accession).substr(0, kSequenceIdLength);
    // With no cleavage condition the sites stay empty, so no highlighting is done below.
    if (!database.condition.empty()) {
        findCleavageSites(entry.record, database.condition, false, table);
        entry.sites = CleavageSites(entry.record);
    }
    // At least two sites are needed before any run can have a residue range.
    if (entry.sites.size() >= 2) {
        for (const DigestMatch& m : protein.matches) {
            const auto range = RunResidueRange(entry.sites, m.startPeptide, m.runLength);
            if (!range) continue;
            for (int r = range->first; r <= std::min(range->second, entry.record.length); ++r) {
                uint8_t& a = entry.record.attributes[static_cast<size_t>(r - 1)];
                // Clears the residue's highlight and underline bits, then sets highlight 1 and the
                // underline. Other attribute bits stay.
                a = static_cast<uint8_t>((a & ~(kHighlightBits | kUnderlineBit)) | 1 | kUnderlineBit);
            }
        }
    }
    return entry;
}

// Rescores one protein. Its scores are reset, its peptides are re-read from ".DA2" by position,
// and the optional linear fit and cleavage rules add points. ok is false with the reason when a
// read fails.
OptimizeOutcome OptimizeRecord(ProteinScore& p, const DigestSearchRecord& search, const ResultDatabase& where,
                               const DigestInfo& database, const DigestResultSettings& settings,
                               const MassTable& table) {
    OptimizeOutcome out;
    const int32_t bits = settings.optimize;
    // The rules need residues, so they run only when the FastA files are on line.
    const bool tryptic = (bits & kOptimizeTrypticRules) != 0 && where.onLine;
    if (settings.wantPI() || tryptic) {
        std::string error;
        out.entry = ReadResultEntry(p, database, table, error);
        // An entry read failure returns before the stored scores are touched.
        if (!out.entry) {
            out.ok = false;
            out.error = error;
            return out;
        }
    }
    // From here a ".DA2" failure leaves the record with zero optimised score and fit fields.
    p.optimizedScore = 0;
    p.meanFitDifference = 0;
    p.fitCount = 0;
    std::string error;
    // The protein's position is the integer index of its peptide count in ".DA2".
    const std::optional<DigestProtein> protein = ReadDa2ProteinAt(where.base + ".DA2", p.position, &error);
    if (!protein) {
        out.ok = false;
        out.error = error;
        return out;
    }
    const auto peptideCount = static_cast<int64_t>(protein->peptides.size());
    int64_t points = 0;

    if (bits & kOptimizeLinearFit) {
        std::vector<FitPoint> fitPoints;
        for (const DigestMatch& m : p.matches)
            if (const MassRow* row = rowOf(search, m.massNumber)) fitPoints.push_back({m.peptideMass, row->target});
        out.fit = FitMatches(fitPoints);
        out.fitted = true;
        const int count = std::min(search.massCount, static_cast<int16_t>(kMaxSearchMasses));
        int64_t differenceSum = 0;
        if (count > 0) {
            const MassRow& first = search.rows[0];
            const MassRow& last = search.rows[static_cast<size_t>(count - 1)];
            // Candidates are every run of up to the optimisation's missed-cleavage count, joined
            // with water. Each one is moved by the fit and then tested against all rows again.
            for (const RunCandidate& c : FormRunCandidates(protein->peptides, bits & kOptimizeMissedMask,
                                                           waterMilli(table))) {
                if (c.runLength == 0 || c.average <= 0 || c.mono <= 0) continue;
                RunCandidate fitted = c;
                // Fitted values are clamped to 0..INT32_MAX, so a steep or negative fit cannot
                // wrap around.
                fitted.average = static_cast<int32_t>(std::clamp<int64_t>(out.fit.apply(c.average), 0, INT32_MAX));
                fitted.mono = static_cast<int32_t>(std::clamp<int64_t>(out.fit.apply(c.mono), 0, INT32_MAX));
                // Skips a candidate at once when its fitted average lies below the first row's
                // window or its fitted mono above the last row's.
                if (fitted.average < first.windowLow || fitted.mono > last.windowHigh) continue;
                for (int j = 0; j < count; ++j) {
                    const MassRow& row = search.rows[static_cast<size_t>(j)];
                    const int32_t value = valueOfKind(fitted, row);
                    // Inclusive window. One candidate can match several rows, and each match
                    // scores and is recorded.
                    if (value < row.windowLow || value > row.windowHigh) continue;
                    const int64_t difference = std::llabs(static_cast<int64_t>(value) - row.target);
                    points += weightOf(search, c.runLength);
                    // Integer quarter and half of the tolerance. With a tolerance of 100, a
                    // difference of 20 earns bonus4, 40 earns bonus2, and 60 earns only the run
                    // weight.
                    if (difference < row.tolerance / 4) points += search.precisionBonus4;
                    else if (difference < row.tolerance / 2) points += search.precisionBonus2;
                    differenceSum += difference;
                    // Each fit match keeps its run, the 1-based mass number, the ppm against the
                    // target, and the fitted value.
                    out.fitMatches.push_back({static_cast<int16_t>(c.startPeptide), static_cast<int16_t>(c.runLength),
                                              static_cast<int16_t>(j + 1),
                                              static_cast<int16_t>(MatchPpm(value, row.target)), value});
                }
            }
        }
        p.fitCount = static_cast<int32_t>(out.fitMatches.size());
        // Integer mean of the absolute differences; it stays 0 when nothing matched after the fit.
        if (p.fitCount > 0) p.meanFitDifference = static_cast<int32_t>(differenceSum / p.fitCount);
    }

    if (tryptic && out.entry) {
        ResultEntry& entry = *out.entry;
        // The rules read the record's own matches; after a fit they are walked by the fit's count, but never
        // past the matches the record holds.
        const size_t walked = std::min(p.matches.size(),
                                       p.fitCount > 0 ? static_cast<size_t>(p.fitCount) : p.matches.size());
        for (size_t k = 0; k < walked; ++k) {
            const DigestMatch& m = p.matches[k];
            const std::string sequence = runSequence(entry, m.startPeptide, m.runLength);
            if (m.runLength > 1) {
                const int explained = ExplainedMissedCleavages(sequence, m.runLength);
                if (explained > 0)
                    points += weightOf(search, std::max(m.runLength - explained, 1)) - weightOf(search, m.runLength);
            }
            // A run starting with Q whose mass, less the ammonia shift, also falls in a window
            // earns one extra single-peptide weight.
            if (!sequence.empty() && sequence[0] == 'Q' &&
                anyWindowStrictlyHolds(search, int64_t{m.peptideMass} - kAmmoniaLossMilli))
                points += weightOf(search, 1);
            // Likewise a run containing M whose mass plus the oxidation shift falls in a window.
            if (sequence.find('M') != std::string::npos &&
                anyWindowStrictlyHolds(search, int64_t{m.peptideMass} + kOxidationMilli))
                points += weightOf(search, 1);
        }
    }

    // With fit matches, the points are normalised by the score mode over the protein's peptide
    // count. Without the fit bit, the search score is added to the rule points. With the fit bit
    // but no fit matches, the raw points stand.
    int64_t optimized = points;
    if (p.fitCount > 0) optimized = NormalisedScore(points, search.scoreMode, static_cast<int32_t>(peptideCount));
    if (!(bits & kOptimizeLinearFit)) optimized += p.score;
    p.optimizedScore = static_cast<int32_t>(std::clamp<int64_t>(optimized, INT32_MIN, INT32_MAX));

    // The pI needs the entry, so it is computed only when the entry was read and has residues.
    if (settings.wantPI() && out.entry && out.entry->record.length > 0) {
        p.pI = IsoelectricPoint(table, out.entry->record, 1, out.entry->record.length, settings.pkSet, false, false,
                                0, 0, kSummaryPITolerance);
    }
    return out;
}

namespace {

// A number without the zeros a fixed width would add: what was typed reads back as typed.
std::string trimmedNumber(double value, int decimals) {
    // Zeros are stripped only after a decimal point, so "100" stays "100" while "1.500" gives
    // "1.5" and "2.000" gives "2".
    std::string text = formatFixed(value, decimals);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return text;
}

}  // namespace

std::string PrecisionText(const Tolerance& tolerance) {
    // The tolerance in ppm with up to three decimals, e.g. "10 ppm" or "12.5 ppm".
    return trimmedNumber(tolerance.in(Tolerance::Unit::Ppm).value, 3) + " ppm";
}

std::string DigestFooterText(int64_t elapsedMs, int32_t optimize, int unfitted) {
    std::string text = "Search time:" + formatFixed(static_cast<double>(elapsedMs) / 1000.0, 1, 5) +
                       " sec. - Optimization: ";
    // The missed-cleavage count is shown only with the linear fit, e.g. "2 Overlap(s) + Linear fit
    // + PMS" when both bits are set.
    if (optimize & kOptimizeLinearFit)
        text += std::to_string(optimize & kOptimizeMissedMask) + " Overlap(s)" + " + Linear fit";
    if (optimize & kOptimizeTrypticRules) text += " + PMS";
    if (unfitted > 0) text += " (no line through the matches of " + std::to_string(unfitted) + ")";
    return text;
}

// --- The model -------------------------------------------------------------------------------------------------

DigestResultModel::DigestResultModel(SavedDigestResult result, DigestResultSettings settings, const MassTable& table)
    : result_(std::move(result)), settings_(std::move(settings)), table_(table) {
    // Rows are built here so that the order and the per-slot caches exist before open or any other
    // call.
    rebuildRows();
}

// The ten titles, in the column numbers that cell and sortBy switch on.
const std::array<const char*, 10>& DigestResultModel::columnTitles() {
    static const std::array<const char*, 10> titles = {"#",  "Hits", "Score", "Opt.Sc.", "Name",
                                                       "ID", "Cov.", "pI",    "kDa.",    "Av.Dev."};
    return titles;
}

void DigestResultModel::rebuildRows() {
    // A new generation makes applyOptimized drop any job handed out before this rebuild.
    ++generation_;
    order_.clear();
    const int filled = std::clamp<int>(result_.table.filled, 0, kResultSlots);
    for (int k = 0; k < filled; ++k)
        if (result_.table.slots[static_cast<size_t>(k)].matchCount >= 1) order_.push_back(k);
    // The caches are indexed by slot, not by row, and so sized to every slot.
    fullNames_.assign(kResultSlots, std::string());
    unfitted_.assign(kResultSlots, 0);
    fits_.assign(kResultSlots, LinearFit{});
    // The new rows are sorted by the column chosen before, and the active row goes back to the
    // first.
    sortBy(sortColumn_);
    active_ = 0;
}

const ProteinScore& DigestResultModel::protein(int row) const {
    // Goes from row to slot through the sort order. at() throws on a slot outside the table.
    return result_.table.slots.at(static_cast<size_t>(slotOf(row)));
}

std::string DigestResultModel::cell(int row, int column) const {
    const int slot = slotOf(row);
    const ProteinScore& p = result_.table.slots[static_cast<size_t>(slot)];
    switch (column) {
    // Column 0 is the 1-based slot, i.e. the hit's original rank, not its current row.
    case 0: return std::to_string(slot + 1);
    case 1: return std::to_string(p.matchCount) + "/" + std::to_string(p.fitCount);
    case 2: return std::to_string(p.score);
    case 3: return std::to_string(p.optimizedScore);
    case 4: return fullNames_[static_cast<size_t>(slot)].empty() ? p.description : fullNames_[static_cast<size_t>(slot)];
    case 5: return p.accession;
    case 6: return std::to_string(p.coverage);
    case 7: return formatFixed(p.pI, 2);
    // Protein masses are in mDa. Adding half a million rounds to the nearest kDa: 52,499,999 gives
    // 52 and 52,500,000 gives 53.
    case 8: return std::to_string((int64_t{p.proteinMass} + 500000) / 1000000);
    case 9: return std::to_string(p.meanPpm) + "/" + std::to_string(p.meanFitDifference);
    default: return {};
    }
}

void DigestResultModel::sortBy(int column) {
    sortColumn_ = column;
    const auto& slots = result_.table.slots;
    // Numeric key of a column. Text columns and column 0 are ordered separately below.
    auto key = [&](int slot) -> double {
        const ProteinScore& p = slots[static_cast<size_t>(slot)];
        switch (column) {
        case 1: return p.matchCount;
        case 2: return p.score;
        case 3: return p.optimizedScore;
        case 6: return p.coverage;
        case 7: return p.pI;
        case 8: return p.proteinMass;
        case 9: return p.meanPpm;
        default: return 0;
        }
    };
    auto nameOf = [&](int slot) -> const std::string& {
        const std::string& full = fullNames_[static_cast<size_t>(slot)];
        return full.empty() ? slots[static_cast<size_t>(slot)].description : full;
    };
    // Numbers sort from the best down, texts and the rank upwards; ties keep the ranking.
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        switch (column) {
        // The rank column sorts by slot. Name and ID sort as plain byte strings, and every other
        // column descends by its key.
        case 0: return a < b;
        case 4: return nameOf(a) < nameOf(b);
        case 5: return slots[static_cast<size_t>(a)].accession < slots[static_cast<size_t>(b)].accession;
        default: return key(a) > key(b);
        }
    });
}

namespace {

// The base of a result's digest database, also of one a raw FastA search made.
std::string databaseBase(const DigestSearchRecord& search, const DigestResultSettings& settings) {
    // The base is taken from the stored database path first.
    std::string base = DigestBaseOf(search.database);
    if (!fileExists(base + ".DA2") && !fileExists(base + ".INF")) {
        // A raw FastA search: its digest database sits beside the FastA file under the enzyme's name.
        const int enzyme = search.enzymeNumber;
        // The enzyme number is 1-based into the configured names. Out of range, the stripped path
        // is kept as the base.
        if (enzyme >= 1 && enzyme <= static_cast<int>(settings.enzymeNames.size()))
            base = RawFastaDigestBase(search.database, settings.enzymeNames[static_cast<size_t>(enzyme - 1)]);
    }
    return base;
}

}  // namespace

void DigestResultModel::checkDatabase(std::vector<std::string>& messages) {
    // Everything is reset first. A result with no database path (cleared by load on a mismatch)
    // then has no ".DA2" and is not on line.
    where_ = {};
    if (result_.record.database.empty()) return;
    where_.base = databaseBase(result_.record, settings_);
    where_.da2 = fileExists(where_.base + ".DA2");
    // The input dialog sets the on-line bit when every data file is there; a search from elsewhere (the command
    // line, an older file) is judged the same way now.
    const auto& files = result_.database.dataFiles;
    // On line when the saved search says so, or when the set lists data files and every one of
    // them exists now.
    where_.onLine = (result_.record.options & kSearchOptionOnLine) != 0 ||
                    (!files.empty() && std::all_of(files.begin(), files.end(), [](const std::string& f) { return fileExists(f); }));
    (void)messages;
}

void DigestResultModel::open(std::vector<std::string>& messages) {
    checkDatabase(messages);
    // Saved accessions are normalised, and coverage is recomputed from the summed matched masses
    // against the protein mass.
    for (int k = 0; k < std::clamp<int>(result_.table.filled, 0, kResultSlots); ++k) {
        ProteinScore& p = result_.table.slots[static_cast<size_t>(k)];
        // Results saved before the search took the indexer's rule hold the header's first 10 characters.
        p.accession = HeaderAccession(p.accession);
        int64_t matched = 0;
        for (const DigestMatch& m : p.matches) matched += m.peptideMass;
        p.coverage = CoveragePercent(matched, p.proteinMass);
    }
    nextToOptimize_ = kOptimizedOnOpening;
    if (where_.da2) {
        // Only the first kOptimizedOnOpening slots are optimised here. The cursor already points
        // past them for the jobs that follow.
        const int first = std::min<int>(result_.table.filled, kOptimizedOnOpening);
        for (int k = 0; k < first; ++k) {
            if (!optimizeSlot(k, nullptr)) {
                messages.push_back(
                    "Exception occurred\rOptimization or pI may not be calculated\rTry the manual Optimization button");
                // Moving the cursor to the end means takePendingJobs and optimizeNext hand out
                // nothing more.
                nextToOptimize_ = kResultSlots;   // the rest waits for "Optimize search"
                break;
            }
        }
    } else {
        nextToOptimize_ = kResultSlots;
        // Nothing can be optimised: a record never optimised shows its score as "Opt.Sc.".
        for (int k = 0; k < std::clamp<int>(result_.table.filled, 0, kResultSlots); ++k) {
            ProteinScore& p = result_.table.slots[static_cast<size_t>(k)];
            // A record never optimised shows its search score instead of 0.
            if (p.optimizedScore == 0 && p.fitCount == 0) p.optimizedScore = p.score;
        }
    }
    // Scores and coverage changed, so the current order is redone.
    sortBy(sortColumn_);
}

bool DigestResultModel::optimizeSlot(int slot, std::vector<std::string>* messages) {
    ProteinScore& p = result_.table.slots[static_cast<size_t>(slot)];
    // Runs directly on the stored record, so the slot's scores change in place.
    OptimizeOutcome out = OptimizeRecord(p, result_.record, where_, result_.database, settings_, table_);
    if (!out.ok) {
        if (messages) messages->push_back(out.error);
        return false;
    }
    keepOutcome(slot, p, std::move(out));
    return true;
}

void DigestResultModel::keepOutcome(int slot, const ProteinScore& p, OptimizeOutcome out) {
    if (out.entry) fullNames_[static_cast<size_t>(slot)] = out.entry->record.name.substr(0, kFullNameLength);
    // Flagged only when a fit was attempted, had matches, and the line was skipped. footer()
    // counts these flags.
    unfitted_[static_cast<size_t>(slot)] = out.fitted && out.fit.skipped && !p.matches.empty();
    fits_[static_cast<size_t>(slot)] = out.fit;
    // The model keeps one list of fit matches: that of the slot kept last.
    fitMatches_ = std::move(out.fitMatches);
}

std::vector<DigestResultModel::OptimizeJob> DigestResultModel::takePendingJobs() {
    std::vector<OptimizeJob> jobs;
    if (!where_.da2) return jobs;
    const int filled = std::clamp<int>(result_.table.filled, 0, kResultSlots);
    // Each slot from the cursor to the filled count is handed out once as a copy of its record,
    // and the cursor ends at the filled count.
    for (; nextToOptimize_ < filled; ++nextToOptimize_)
        jobs.push_back({nextToOptimize_, result_.table.slots[static_cast<size_t>(nextToOptimize_)], {}});
    return jobs;
}

void RunOptimizeJob(DigestResultModel::OptimizeJob& job, const DigestResultModel::JobContext& context,
                    const MassTable& table) {
    // Works only on the job's copy and the given context; no model member is read or written.
    job.outcome = OptimizeRecord(job.protein, context.search, context.where, context.database, context.settings, table);
}

void DigestResultModel::applyOptimized(OptimizeJob job, int64_t generation) {
    // A job is dropped when the rows were rebuilt or optimizeAll ran since it was handed out, when
    // its slot is out of range, or when it failed.
    if (generation != generation_ || job.slot < 0 || job.slot >= kResultSlots || !job.outcome.ok) return;
    ProteinScore& p = result_.table.slots[static_cast<size_t>(job.slot)];
    // The optimised copy replaces the stored record. The order is not re-sorted here.
    p = std::move(job.protein);
    keepOutcome(job.slot, p, std::move(job.outcome));
}

bool DigestResultModel::optimizeNext() {
    if (!where_.da2) return false;
    const int filled = std::clamp<int>(result_.table.filled, 0, kResultSlots);
    if (nextToOptimize_ >= filled) return false;
    // One slot per call. A slot whose optimisation fails still moves the cursor on, so the calls
    // end.
    optimizeSlot(nextToOptimize_++, nullptr);
    return true;
}

bool DigestResultModel::optimizeAll(std::vector<Message>& messages) {
    if (!(settings_.optimize & kOptimizeAny)) {
        messages.push_back({MessageKind::Information, "No optimization selected in \"System setup\""});
        return false;
    }
    if (!where_.da2) return false;
    ++generation_;   // jobs still out describe the scores before this
    const int filled = std::clamp<int>(result_.table.filled, 0, kResultSlots);
    bool told = false;
    // Every filled slot is redone, but only the first failure is reported.
    for (int k = 0; k < filled; ++k) {
        if (!optimizeSlot(k, nullptr) && !told) {
            messages.push_back({MessageKind::Error, "Exception occurred\rOptimization or pI may not be calculated\r"
                                                    "Try the manual Optimization button"});
            told = true;
        }
    }
    // Nothing is left pending after this.
    nextToOptimize_ = filled;
    sortBy(sortColumn_);
    return true;
}

void DigestResultModel::setActiveRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    active_ = row;
    // The entry and error of the previous row are cleared first, so an off-line database leaves
    // none.
    activeEntry_.reset();
    entryError_.clear();
    const ProteinScore& p = protein(row);
    if (where_.onLine) {
        activeEntry_ = ReadResultEntry(p, result_.database, table_, entryError_);
        // A successful read also fills the name cache, so the Name column shows the full name from
        // then on.
        if (activeEntry_) fullNames_[static_cast<size_t>(slotOf(row))] = activeEntry_->record.name.substr(0, kFullNameLength);
    }
}

std::vector<std::string> DigestResultModel::massListLines() const {
    std::vector<std::string> lines = {"Input\tDatabase\tDifference"};
    const ProteinScore* p = rowCount() > 0 ? &protein(active_) : nullptr;
    for (int j = 1; j <= std::min<int>(result_.record.massCount, kMaxSearchMasses); ++j) {
        std::string line = pascalFormat("%9.3f", {result_.record.rows[static_cast<size_t>(j - 1)].mass}) + "\t";
        const DigestMatch* match = nullptr;
        // When several matches share a mass number, the last one listed is shown.
        if (p)
            for (const DigestMatch& m : p->matches)
                if (m.massNumber == j) match = &m;
        if (match)
            line += pascalFormat("%9.3f\t%5d", {match->peptideMass / 1000.0, static_cast<ll>(match->ppm)});
        else
            line += "No match";
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string DigestResultModel::fitHint() const {
    // The 1-based active row, with the intercept a and slope b of that row's fit.
    return pascalFormat("%d a: %7.4f b: %9.6f", {static_cast<ll>(active_ + 1), activeFit().intercept, activeFit().slope});
}

std::string DigestResultModel::massPanel() const {
    if (rowCount() == 0) return "Mass: ";
    // Integer division truncates to whole Da: 52,499,999 mDa shows "52499 Da".
    return "Mass: " + std::to_string(protein(active_).proteinMass / 1000) + " Da";
}

std::string DigestResultModel::precisionPanel() const {
    if (rowCount() == 0) return "Av. prec.: ";
    return "Av. prec.: " + std::to_string(protein(active_).meanPpm) + " ppm";
}

std::string SearchLimitNotes(const DigestSearchRecord& search, const DigestResultTable& table, int rows) {
    std::vector<std::string> notes;
    // Each applicable limit adds a note, and the notes are joined with " - ".
    if (rows == 0) notes.push_back("No protein with " + std::to_string(search.minHits) + " or more hits");
    const int64_t outside = table.proteinsInDatabase - table.proteinsSearched;
    if (outside > 0 && table.proteinsInDatabase > 0)
        notes.push_back(std::to_string(outside) + " of " + std::to_string(table.proteinsInDatabase) + " proteins outside " +
                        std::to_string(search.lowMass) + "-" + std::to_string(search.highMass) + " kDa not searched");
    const double percent = search.tolerance.in(Tolerance::Unit::Percent).value;
    int masses = 0, widened = 0;
    for (int k = 0; k < std::min<int>(search.massCount, kMaxSearchMasses); ++k) {
        const MassRow& row = search.rows[static_cast<size_t>(k)];
        if (!row.ok || row.mass <= 0) continue;
        ++masses;
        // The floor widens a mass whose relative window is smaller. At 0.001 % (10 ppm) a 1000 Da
        // mass gets 0.01 Da, so a 0.05 Da floor widens it.
        if (search.tolerance.floor > row.mass * percent / 100.0) ++widened;
    }
    if (widened > 0) {
        const double floor = search.tolerance.floor;
        notes.push_back(std::to_string(widened) + " of " + std::to_string(masses) + " masses within the " +
                        formatFixed(floor, floor < 0.1 ? 3 : 2) + " Da floor, wider than " +
                        std::to_string(std::llround(percent * 1e4)) + " ppm");
    }
    std::string text;
    for (const std::string& note : notes) text += (text.empty() ? "" : " - ") + note;
    return text;
}

std::string DigestResultModel::footer() const {
    int unfitted = 0;
    // Counts the slots whose fit was skipped.
    for (uint8_t u : unfitted_) unfitted += u;
    std::string text = DigestFooterText(result_.elapsedMs, settings_.optimize, unfitted);
    if (result_.cancelled) text += " - cancelled search";
    // An empty or thin result names the limits that kept proteins or masses out, so a first search is not
    // left without a reason.
    if (const std::string notes = SearchLimitNotes(result_.record, result_.table, rowCount()); !notes.empty())
        text += " - " + notes;
    return text;
}

PrecisionPoints DigestResultModel::graphPointsOf(int row) const {
    PrecisionPoints g;
    if (row < 0 || row >= rowCount()) return g;
    const ProteinScore& p = protein(row);
    if (where_.da2) {
        std::string error;
        if (const auto da2 = ReadDa2ProteinAt(where_.base + ".DA2", p.position, &error)) {
            // The peptides are capped at kMaxMatchRecords.
            const size_t n = std::min<size_t>(da2->peptides.size(), kMaxMatchRecords);
            const int32_t water = waterMilli(table_);
            for (size_t k = 0; k < n; ++k) {
                g.peptides.push_back(da2->peptides[k][0] / 1000.0);
                // Each neighbouring pair joined by one missed cleavage, less one water. 1,000,000
                // + 1,500,000 - 18,015 mDa plots at 2481.985 Da.
                if (k + 1 < n) g.pairs.push_back((da2->peptides[k][0] + da2->peptides[k + 1][0] - water) / 1000.0);
            }
        }
    }
    for (int j = 1; j <= std::min<int>(result_.record.massCount, kMaxSearchMasses); ++j) {
        const double mass = result_.record.rows[static_cast<size_t>(j - 1)].mass;
        const DigestMatch* match = nullptr;
        for (const DigestMatch& m : p.matches)
            if (m.massNumber == j) match = &m;
        // The last match listed for a mass decides its point. Masses without one are plotted
        // apart.
        if (match) g.matched.push_back({mass, static_cast<double>(match->ppm), match->runLength});
        else g.unmatched.push_back(mass);
    }
    return g;
}

std::string DigestResultModel::clipboardText() const {
    // Rows in the current sort order with CRLF line ends. The Av.Dev. column is left out, and kDa
    // uses the same rounding as the table.
    std::string text = "#\tHit\tScore\tOpt.Sc.\tName\tID\tCov.\tpI\tkDa.\r\n";
    for (int row = 0; row < rowCount(); ++row) {
        const ProteinScore& p = protein(row);
        text += pascalFormat("%d\t%d/%d\t%d\t%d\t%s\t%s\t%d\t%.1f\t%d\r\n",
                             {static_cast<ll>(slotOf(row) + 1), static_cast<ll>(p.matchCount),
                              static_cast<ll>(p.fitCount), static_cast<ll>(p.score), static_cast<ll>(p.optimizedScore),
                              std::string_view(p.description), std::string_view(p.accession),
                              static_cast<ll>(p.coverage), p.pI,
                              static_cast<ll>((int64_t{p.proteinMass} + 500000) / 1000000)});
    }
    return text;
}

std::vector<std::string> DigestResultModel::databaseInformation() const {
    const DigestInfo& d = result_.database;
    std::vector<std::string> lines = {" Database: \t" + result_.record.database, " Comment: \t" + d.comment,
                                      " Enzyme: \t" + d.enzyme, " Cleavage: \t" + d.condition};
    // Protein counts are listed only for a search that ran to its end.
    if (!result_.cancelled) {
        lines.push_back(" Proteins: \t" + std::to_string(result_.table.proteinsInDatabase));
        lines.push_back(" Searched: \t" + std::to_string(result_.table.proteinsSearched));
    }
    return lines;
}

std::vector<std::string> DigestResultModel::report(int row, bool listPeptides) {
    if (row < 0 || row >= rowCount()) return {pascalFormat("Active row: %d\rTable size: %d", {static_cast<ll>(row + 1), static_cast<ll>(rowCount())})};
    ReportInput in;
    in.result = &result_;
    in.slot = slotOf(row);
    in.hitNumber = row + 1;
    in.hitCount = rowCount();
    std::string error;
    std::optional<ResultEntry> entry;
    // The entry is read only on line. Otherwise the problem text tells an unknown database path
    // apart from absent FastA files.
    if (where_.onLine) entry = ReadResultEntry(protein(row), result_.database, table_, error);
    else
        in.entryProblem = result_.record.database.empty() ? "the search's database is unknown or was made again since"
                                                          : "the database's FastA files are not there";
    // An on-line read failure passes its own error, or a generic text when there is none.
    if (where_.onLine && !entry) in.entryProblem = error.empty() ? "the entry could not be read" : error;
    in.entry = entry ? &*entry : nullptr;
    // Without ".DA2" the peptide list stays empty, so the report has no candidates and every mass
    // shows "No match".
    if (where_.da2)
        if (const auto da2 = ReadDa2ProteinAt(where_.base + ".DA2", protein(row).position, &error))
            in.peptides = da2->peptides;
    in.perMille = settings_.perMille;
    in.listPeptides = listPeptides;
    in.water = waterMilli(table_);
    in.table = &table_;
    in.pkSet = settings_.pkSet;
    return DigestReportLines(in);
}

DigestSearchRecord DigestResultModel::redoRecord(bool notIdentified) const {
    // With notIdentified, the masses the active protein explains are left out of the new search.
    const ProteinScore* active = notIdentified && rowCount() > 0 ? &protein(active_) : nullptr;
    return RedoSearchRecord(result_.record, settings_, active);
}

bool DigestResultModel::load(const std::string& path, std::string& message) {
    PmsParse parse = LoadPms(path);
    if (!parse.result) {
        message = PmsErrorMessage(parse.error);
        return false;
    }
    // On a parse failure the model is left as it was; from here the loaded result replaces it.
    result_ = std::move(*parse.result);
    // A database rebuilt since (other entries, enzyme or mass file) would give wrong highlights and scores.
    // The digest database a raw FastA search made is found as the window finds it, not taken for missing.
    const std::string base = result_.record.database.empty() ? std::string() : databaseBase(result_.record, settings_);
    if (!base.empty()) {
        const std::optional<DigestInfo> now = ReadDigestInfo(base + ".INF", nullptr, settings_.digestFolder);
        // The identity tells a database made again from the same entries, and a set mixed since, apart.
        const bool rebuilt = now && HasDigestSetIdentity(*now) && HasDigestSetIdentity(result_.database) &&
                             now->spare2 != result_.database.spare2;
        if (!now || now->entries != result_.database.entries || now->condition != result_.database.condition ||
            now->massFile != result_.database.massFile || rebuilt ||
            (HasDigestSetIdentity(*now) && !CheckDigestSet(base, *now).empty())) {
            message = "Database version error.\rUnable to calculate precision!";
            // Clearing the path makes checkDatabase find no database, so nothing is optimised or
            // highlighted. The load itself still succeeds with the message set.
            result_.record.database.clear();
        }
    }
    std::vector<std::string> ignored;
    // Rebuilding the rows starts a new generation, so jobs from the previous result are ignored.
    checkDatabase(ignored);
    rebuildRows();
    return true;
}

// --- Report --------------------------------------------------------------------------------------------------

std::vector<std::string> DigestReportLines(const ReportInput& in) {
    const SavedDigestResult& r = *in.result;
    const DigestSearchRecord& search = r.record;
    const ProteinScore& p = r.table.slots[static_cast<size_t>(in.slot)];
    const ResultEntry* entry = in.entry;
    std::vector<std::string> lines;
    // Report order: hit and score, name, ID, mass and pI, sequence with coverage, mass hits, MetOx
    // hits, search settings, then the optional peptide list and ladders.
    lines.push_back(pascalFormat("Hit no.: %d of %d", {static_cast<ll>(in.hitNumber), static_cast<ll>(in.hitCount)}) +
                    "    Score: " + std::to_string(p.score));
    for (std::string& line : ReportNameLines(entry ? entry->record.name : p.description)) lines.push_back(line);
    lines.push_back("ID: " + (entry ? entry->record.id : p.accession));
    double pI = p.pI;
    // With an entry and a mass table, the pI is recomputed; otherwise the stored one is shown.
    if (entry && entry->record.length > 0 && in.table)
        pI = IsoelectricPoint(*in.table, entry->record, 1, entry->record.length, in.pkSet, false, false, 0, 0,
                              kSummaryPITolerance);
    lines.push_back(pascalFormat("Mass (av): %9.2f Da    pI: %4.2f", {p.proteinMass / 1000.0, pI}));
    lines.emplace_back();

    const std::string_view sequence = entry ? entry->record.sequence() : std::string_view();
    std::vector<uint8_t> covered(sequence.size(), 0);
    // A residue is covered when any matched run's range includes it. Ranges past the sequence are
    // cut at its end.
    if (entry)
        for (const DigestMatch& m : p.matches)
            if (const auto range = RunResidueRange(entry->sites, m.startPeptide, m.runLength))
                for (int k = range->first; k <= std::min<int>(range->second, static_cast<int>(sequence.size())); ++k)
                    covered[static_cast<size_t>(k - 1)] = 1;
    for (std::string& line : ReportSequenceLines(sequence, covered)) lines.push_back(line);
    if (sequence.empty()) {
        lines.push_back("Coverage: not known, " + (in.entryProblem.empty() ? std::string("the entry is empty")
                                                                          : in.entryProblem));
    } else {
        const auto inside = std::count(covered.begin(), covered.end(), uint8_t{1});
        // E.g. 45 covered residues out of 300 print "Coverage: 15.0%".
        lines.push_back(pascalFormat("Coverage: %4.1f%%", {100.0 * static_cast<double>(inside) / sequence.size()}));
    }
    lines.emplace_back();

    // Candidates use the search's own overlap count, not the optimisation setting, so the report
    // shows the runs the search could match.
    const std::vector<RunCandidate> candidates = FormRunCandidates(in.peptides, search.overlaps, in.water);
    auto hitLine = [&](const MassRow& row, const RunCandidate& c, int32_t value) {
        // Difference in Da. 0/00 mode gives parts per thousand of the computed value: 1,000,000
        // against a target of 999,900 is 0.100 Da and 0.10.
        const double difference = (value - row.target) / 1000.0;
        std::string line = pascalFormat("%9.3f %10.3f%3s/%d", {row.mass, value / 1000.0,
                                                              std::string_view(row.valueKind == kValueKindMono ? "M" : "A"),
                                                              static_cast<ll>(c.runLength)});
        if (in.perMille)
            line += pascalFormat("%7.3f%6.2f", {difference, value > 0 ? (value - row.target) * 1000.0 / value : 0.0});
        else
            line += pascalFormat("%7.3f%6d", {difference, static_cast<ll>(MatchPpm(value, row.target))});
        if (entry) {
            if (const auto range = RunResidueRange(entry->sites, c.startPeptide, c.runLength))
                line += pascalFormat(" %4d-%4d  %s", {static_cast<ll>(range->first), static_cast<ll>(range->second),
                                                      std::string_view(runSequence(*entry, c.startPeptide, c.runLength))});
        }
        return line;
    };
    lines.emplace_back("Peptide mass hits:");
    lines.emplace_back(in.perMille ? " Measured   Computed AM/ov Diff  0/00    Res    Seq"
                                   : " Measured   Computed AM/ov Diff   ppm    Res    Seq");
    int matched = 0;
    double sumDifference = 0, sumError = 0;
    const int masses = std::min<int>(search.massCount, kMaxSearchMasses);
    for (int j = 0; j < masses; ++j) {
        const MassRow& row = search.rows[static_cast<size_t>(j)];
        int shown = 0;
        for (const RunCandidate& c : candidates) {
            if (c.runLength == 0) continue;
            const int32_t value = valueOfKind(c, row);
            // Strict window bounds, as in the rule bonus.
            if (value <= row.windowLow || value >= row.windowHigh) continue;
            // Only the first candidate per mass enters the matched count and the averages, so a
            // mass with five candidates counts once.
            if (shown == 0) {
                ++matched;
                sumDifference += std::abs(value - row.target) / 1000.0;
                sumError += in.perMille ? std::abs((value - row.target) * 1000.0 / value)
                                        : std::abs(static_cast<double>(MatchPpm(value, row.target)));
            }
            lines.push_back(hitLine(row, c, value));
            if (++shown == kReportCandidatesPerMass) break;
        }
        if (shown == 0) lines.push_back(pascalFormat("%9.3f   No match", {row.mass}));
    }
    if (matched == 0)
        lines.emplace_back("Average difference: none, no mass matched");
    else
        lines.push_back(pascalFormat(in.perMille ? "Average difference:%12.2f%6.2f" : "Average difference:%12.2f%6.0f",
                                     {sumDifference / matched, sumError / matched}));
    lines.push_back(pascalFormat("Matches: %d     Mismatches: %d", {static_cast<ll>(matched), static_cast<ll>(masses - matched)}));
    lines.emplace_back();
    lines.emplace_back("Potential MetOx mass hits:");
    if (entry) {
        for (const RunCandidate& c : candidates) {
            if (c.runLength == 0) continue;
            if (runSequence(*entry, c.startPeptide, c.runLength).find('M') == std::string::npos) continue;
            for (int j = 0; j < masses; ++j) {
                const MassRow& row = search.rows[static_cast<size_t>(j)];
                const int32_t value = valueOfKind(c, row);
                const double low = value / 1000.0 + kOxidationLowDa, high = value / 1000.0 + kOxidationHighDa;
                // A candidate with M is listed under every row whose window overlaps the band of
                // value + 15.995 to 15.999 Da. The line shows the value plus the oxidation shift.
                if (high < row.windowLow / 1000.0 || low > row.windowHigh / 1000.0) continue;
                lines.push_back(hitLine(row, c, value + kOxidationMilli));
            }
        }
    }
    lines.emplace_back();
    lines.push_back("Search database: " + search.database + "  (" + r.database.comment + ")");
    lines.push_back(pascalFormat("Total proteins: %d      Proteins searched: %d",
                                 {static_cast<ll>(r.table.proteinsInDatabase), static_cast<ll>(r.table.proteinsSearched)}));
    lines.push_back(pascalFormat("Search mass range: %d - %d kDa", {static_cast<ll>(search.lowMass), static_cast<ll>(search.highMass)}));
    lines.push_back(pascalFormat("Min. hits: %d       Max. overlap: %d", {static_cast<ll>(search.minHits), static_cast<ll>(search.overlaps)}));
    lines.push_back("Precision: " + PrecisionText(search.tolerance) + "   - Min. prec.: " +
                    trimmedNumber(search.tolerance.floor, 4) + " Da");
    if (in.listPeptides) {
        lines.emplace_back();
        lines.emplace_back("Peptide mass data (no overlap - Da):");
        std::string line;
        for (size_t k = 0; k < in.peptides.size(); ++k) {
            // A peptide whose average value lies below monoMassLimit × 1000 is listed by its
            // monoisotopic mass with "m", others by the average with "a". With a limit of 2000, a
            // 1,500,000 peptide is shown monoisotopic.
            const bool mono = in.peptides[k][0] < int64_t{search.monoMassLimit} * 1000;
            line += pascalFormat(mono ? "%12.3f m" : "%12.3f a", {in.peptides[k][mono ? 1 : 0] / 1000.0});
            if ((k + 1) % kPeptidesPerReportLine == 0 || k + 1 == in.peptides.size()) {
                lines.push_back(std::move(line));
                line.clear();
            }
        }
    }
    if (search.ladderCount > 0) {
        const auto& t = search.ladderTags;
        lines.push_back(pascalFormat("Sequence ladders:%13s%13s%13s%13s", {std::string_view(t[0]), std::string_view(t[1]),
                                                                         std::string_view(t[2]), std::string_view(t[3])}));
    }
    return lines;
}

// --- Redo, combining, mass list blocks -------------------------------------------------------------------------

DigestSearchRecord RedoSearchRecord(const DigestSearchRecord& search, const DigestResultSettings& settings,
                                    const ProteinScore* dropMatchedBy) {
    DigestSearchRecord redo = search;
    // A redo keeps the search's masses and limits, but takes the scoring weights, bonuses, score
    // mode and mode from the current settings.
    redo.overlapWeights = settings.overlapWeights;
    redo.precisionBonus2 = settings.precisionBonus2;
    redo.precisionBonus4 = settings.precisionBonus4;
    redo.compositionBonus = settings.compositionBonus;
    redo.sequenceBonus = settings.sequenceBonus;
    redo.scoreMode = settings.scoreMode;
    redo.mode = settings.mode;
    ++redo.redoCount;
    if (!dropMatchedBy) return redo;
    std::vector<double> explained;
    for (const DigestMatch& m : dropMatchedBy->matches)
        if (const MassRow* row = rowOf(search, m.massNumber)) explained.push_back(row->mass);
    std::vector<MassRow> kept;
    const int count = std::clamp<int>(search.massCount, 0, kMaxSearchMasses);
    for (int k = 0; k < count; ++k) {
        const MassRow& row = search.rows[static_cast<size_t>(k)];
        const bool drop = std::any_of(explained.begin(), explained.end(),
                                      [&](double m) { return std::abs(row.mass - m) <= kRedoSameMassDa; });
        if (!drop) kept.push_back(row);
    }
    // The kept rows move to the front in their order, and every slot after them is cleared.
    redo.rows.fill(MassRow{});
    std::copy(kept.begin(), kept.end(), redo.rows.begin());
    redo.massCount = static_cast<int16_t>(kept.size());
    return redo;
}

std::vector<CombinedProtein> CombinedList(const SavedDigestResult& result) {
    std::vector<CombinedProtein> list;
    for (int k = 0; k < std::clamp<int>(result.table.filled, 0, kResultSlots); ++k) {
        const ProteinScore& p = result.table.slots[static_cast<size_t>(k)];
        // Every filled slot goes in, also those without matches, keyed by the normalised
        // accession.
        list.push_back({p.score, p.proteinMass, HeaderAccession(p.accession), p.description});
    }
    return list;
}

std::vector<CombinedProtein> CombineLists(std::vector<CombinedProtein> a, std::vector<CombinedProtein> b) {
    std::vector<uint8_t> merged(b.size(), 0);
    for (CombinedProtein& pa : a) {
        // Proteins without an accession are not one protein.
        if (trimBlanks(pa.accession).empty()) continue;
        for (size_t k = 0; k < b.size(); ++k) {
            // Every entry of b with the same accession adds to the first a entry that has it. Its
            // score is then zeroed, so a later duplicate in a gains nothing.
            if (b[k].accession != pa.accession) continue;
            pa.score += b[k].score;
            b[k].score = 0;
            merged[k] = 1;
        }
    }
    // A protein whose score went into the first list is not listed a second time.
    std::vector<CombinedProtein> rest;
    for (size_t k = 0; k < b.size(); ++k)
        if (!merged[k]) rest.push_back(std::move(b[k]));
    auto byScore = [](const CombinedProtein& x, const CombinedProtein& y) { return x.score > y.score; };
    std::stable_sort(a.begin(), a.end(), byScore);
    std::stable_sort(rest.begin(), rest.end(), byScore);
    std::vector<CombinedProtein> out;
    size_t i = 0, j = 0;
    while (out.size() < static_cast<size_t>(kMaxCombinedEntries) && (i < a.size() || j < rest.size())) {
        // Both lists are already sorted by score descending. On equal scores the first list goes
        // first, and output stops at the cap.
        if (j >= rest.size() || (i < a.size() && a[i].score >= rest[j].score)) out.push_back(a[i++]);
        else out.push_back(rest[j++]);
    }
    return out;
}

CombineOutcome CombineFiles(const std::vector<std::string>& paths, const std::function<void(const std::string&)>& progress) {
    CombineOutcome out;
    std::vector<std::string> files;
    // Paths that do not exist are dropped without a message before the count is judged.
    for (const std::string& path : paths)
        if (fileExists(path)) files.push_back(path);
    // Past kMaxCombinedFiles, the list is cut, keeping the first files in the given order.
    if (files.size() > static_cast<size_t>(kMaxCombinedFiles)) {
        out.messages.push_back({MessageKind::Information, "Only the first 10 files will be combined"});
        files.resize(kMaxCombinedFiles);
    }
    // Fewer than two existing files leaves done false.
    if (files.size() < 2) {
        out.messages.push_back({MessageKind::Information, "You have to select more than 1 file in order to combine!"});
        return out;
    }
    std::vector<CombinedProtein> combined;
    for (size_t k = 0; k < files.size(); ++k) {
        if (progress) progress("Loading file " + fileNameOf(files[k]));
        const PmsParse parse = LoadPms(files[k]);
        if (!parse.result) {
            out.messages.push_back({MessageKind::Error, "File " + fileNameOf(files[k]) + " is incompatible"});
            // The first file seeds the list, so its failure ends the run. A later failing file is
            // only skipped.
            if (k == 0) return out;
            continue;
        }
        if (k > 0 && progress) progress("Comparing files");
        // Each further file is merged into the running list.
        combined = k == 0 ? CombinedList(*parse.result) : CombineLists(std::move(combined), CombinedList(*parse.result));
    }
    out.proteins = std::move(combined);
    out.done = true;
    return out;
}

std::vector<std::string> CombinedLines(const std::vector<CombinedProtein>& proteins) {
    std::vector<std::string> lines = {"#\tScore\tMass\tID\tName"};
    for (size_t k = 0; k < proteins.size(); ++k) {
        const CombinedProtein& p = proteins[k];
        lines.push_back(pascalFormat("%d\t%d\t%10.2f\t%s\t%s", {static_cast<ll>(k + 1), static_cast<ll>(p.score),
                                                                p.proteinMass / 1000.0, std::string_view(p.accession),
                                                                std::string_view(p.description)}));
    }
    return lines;
}

bool AppendMassListBlock(const std::string& path, const std::string& name, const DigestSearchRecord& search,
                         std::string& error) {
    std::vector<double> masses;
    for (int k = 0; k < std::clamp<int>(search.massCount, 0, kMaxSearchMasses); ++k)
        masses.push_back(search.rows[static_cast<size_t>(k)].mass);
    // A search's name may be long; a block's name holds 40 characters, and the search's are the ones it gets.
    const WriteResult written = AppendPmlBlock(path, std::string_view(name).substr(0, kPmlNameLength), masses);
    // The error is written only on failure.
    if (!written.ok) error = written.error;
    return written.ok;
}

// --- Printing ------------------------------------------------------------------------------------------------

void PrintDigestReport(PrintPage& page, const std::vector<std::string>& lines, const PrecisionPoints* graph) {
    PrintHeader(page, "Peptide MS search report");
    MeasurePrintFont(page, 9);
    page.device->setFontFamily("Courier New");
    const auto pieces = ReportPrintPieces(lines);
    for (size_t k = 0; k < lines.size(); ++k) {
        // The precision graph, twice the page's vertical resolution high, goes just before the
        // mass-hit table.
        if (graph && lines[k].starts_with("Peptide mass hits:")) PrintPrecisionGraph(page, *graph, page.resolutionY * 2);
        // The pieces of a line share its y: only the first moves down.
        int x = 0;
        bool first = true;
        for (const ReportPiece& piece : pieces[k]) {
            // PrintSegment returns the x after the text, so bold and normal pieces follow each
            // other on one line.
            x = PrintSegment(page, piece.text, first ? page.heightXy : 0, x, piece.bold);
            first = false;
        }
    }
}

void DigestResultModel::print(PrintPage& page, int pages) const {
    // A page count below 1 prints nothing.
    if (pages < 1) return;
    const SavedDigestResult& r = result_;
    const DigestSearchRecord& s = r.record;
    PrintHeader(page, "Peptide mass search results");
    MeasurePrintFont(page, 10);
    const int step = page.heightXy;
    PrintStyledLine(page, "Peptide mass database search", step, 0, PrintFontStyle::Bold);
    PrintLine(page, "Searchdata info: " + s.info, step, 0);
    // The measured masses are listed only when printing fits on one page.
    if (pages == 1) {
        static const char* const kinds[] = {"M-H", "M", "M+H"};
        // Ion types above 2 show as "M+H".
        PrintLine(page, "Input data (" + std::to_string(s.massCount) + "; " + kinds[std::min<int>(s.ionType, 2)] + "):",
                  step, 0);
        std::string line;
        for (int k = 0; k < std::clamp<int>(s.massCount, 0, kMaxSearchMasses); ++k) {
            const MassRow& row = s.rows[static_cast<size_t>(k)];
            line += row.residues.empty() ? pascalFormat("%10.3f", {row.mass})
                                         : pascalFormat("%10.3f  [%s]", {row.mass, std::string_view(row.residues)});
            line += "  ";
            // Six masses to a line, each with its residues in brackets when it has any. A shorter
            // last line is printed after the loop.
            if ((k + 1) % kPrintColumns == 0) {
                PrintLine(page, line, step, 0);
                line.clear();
            }
        }
        if (!line.empty()) PrintLine(page, line, step, 0);
    }
    if (s.ladderCount > 0)
        PrintLine(page, pascalFormat("Sequence ladders:%14s%14s%14s%14s",
                                     {std::string_view(s.ladderTags[0]), std::string_view(s.ladderTags[1]),
                                      std::string_view(s.ladderTags[2]), std::string_view(s.ladderTags[3])}),
                  step, 0);
    PrintStyledLine(page, "Search parameters:", step, 0, PrintFontStyle::Bold);
    PrintLine(page, "Precision: " + PrecisionText(s.tolerance), step, 0);
    PrintLine(page, pascalFormat("Min. hits: %3d", {static_cast<ll>(s.minHits)}), step, 0);
    PrintLine(page, pascalFormat("Max. overlap: %2d", {static_cast<ll>(s.overlaps)}), step, 0);
    PrintLine(page, pascalFormat("Mass range: %d - %d kDa", {static_cast<ll>(s.lowMass), static_cast<ll>(s.highMass)}), step, 0);
    PrintLine(page, "Database: " + s.database + "  (" + r.database.comment + ")", step, 0);
    PrintLine(page, pascalFormat("Number of hits: %d", {static_cast<ll>(rowCount())}), step, 0);
    PrintLine(page, pascalFormat("Proteins total / searched: %d / %d",
                                 {static_cast<ll>(r.table.proteinsInDatabase), static_cast<ll>(r.table.proteinsSearched)}),
              step, 0);
    static const char* const modes[] = {"Linear", "Score/NumPep", "Score/SQRT(NumPep)"};
    // Score modes above 2 print as the last name.
    PrintLine(page, modes[std::min<int>(s.scoreMode, 2)], step, 0);
    PrintLine(page, footer(), step, 0);
    const auto& w = s.overlapWeights;
    PrintLine(page,
              pascalFormat("Scoring parameters: (0) %d - (1) %d - (2) %d - (3) %d - (4) %d - (\xBD) %d - (\xBC) %d - (S) %d - (C) %d",
                           {static_cast<ll>(w[0]), static_cast<ll>(w[1]), static_cast<ll>(w[2]), static_cast<ll>(w[3]),
                            static_cast<ll>(w[4]), static_cast<ll>(s.precisionBonus2), static_cast<ll>(s.precisionBonus4),
                            static_cast<ll>(s.sequenceBonus), static_cast<ll>(s.compositionBonus)}),
              step, 0);
    // The table: columns at fixed multiples of a character width.
    const int cw = page.widthX;
    const int columns[] = {0, 5 * cw, 11 * cw, 18 * cw, 60 * cw, 72 * cw, 79 * cw, 85 * cw};
    auto printRow = [&](const std::array<std::string, 8>& cells, bool bold) {
        for (size_t c = 0; c < cells.size(); ++c) {
            // Only the first cell moves the line down. The other cells are drawn at the same y at
            // their fixed column, and the style is reset to normal after each one.
            if (c == 0) PrintSegment(page, cells[c], step, columns[c], bold);
            else {
                page.device->setFontStyle(bold ? PrintFontStyle::Bold : PrintFontStyle::Normal);
                page.device->drawText(page.left + columns[c], page.y, cells[c]);
                page.device->setFontStyle(PrintFontStyle::Normal);
            }
        }
    };
    PrintLine(page, "", step, 0);
    printRow({"Hit", "Score", "Opt.Sc.", "Name", "ID", "pI", "Cov", "Mass"}, true);
    for (int row = 0; row < rowCount(); ++row) {
        // Rows stop once printing has passed the requested page count.
        if (page.page > pages) break;
        const ProteinScore& p = protein(row);
        const std::string& full = fullNames_[static_cast<size_t>(slotOf(row))];
        std::string mass = std::to_string(roundHalfEven(p.proteinMass / 1000.0));
        // Rounded whole Da with a space before the last three digits: 52345 prints "52 345".
        if (mass.size() > 3) mass.insert(mass.size() - 3, " ");
        // Shows "-" when no pI was computed; otherwise two decimals, cut to six characters.
        std::string pI = p.pI > 0 ? formatFixed(p.pI, 2).substr(0, 6) : "-";
        printRow({std::to_string(slotOf(row) + 1), std::to_string(p.score), std::to_string(p.optimizedScore),
                  (full.empty() ? p.description : full).substr(0, 40), p.accession, pI, std::to_string(p.coverage), mass},
                 false);
    }
}

}  // namespace korva
