/*
 * Digests one record with each of the first eight enzymes of the list and turns the results into
 * bin statistics, cut marks, coverage map levels, counters, chart series, a coverage file and
 * printed reports. CleavageAnalysis compiles the specificities once when it is built and makes
 * each slot's peptide builder on first use. Each call to digest rewrites the record's cleavage
 * list, so the list ends with the sites of whichever slot ran last. buildMap fills retentionKnown_
 * and mapStatistics_, and applyLimits reads retentionKnown_ back for the same map, so buildMap has
 * to run first.
 */
#include "digest/cleavage_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "digest/retention_model.h"
#include "platform/text_util.h"

namespace korva {

namespace {

// snprintf cuts anything longer than 159 characters, so the result is always terminated but may be
// truncated.
std::string format(const char* pattern, auto... values) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, pattern, values...);
    return buffer;
}

// Four bins from `first` on: the first one three wide after the bar, the rest five wide. For bins
// 2, 10, 4, 0 this gives "|  2    10     4     0 ", and the bar makes it a fixed-font line.
std::string binRow(const CleavageStatistics& s, int first) {
    std::string row = "|" + format("%3d ", s.bins[first]);
    for (int b = first + 1; b < first + 4; ++b) row += format("%5d ", s.bins[b]);
    return row;
}

// Slot n is bit n - 1; for example, ticked = 5 (binary 101) ticks slots 1 and 3.
bool ticks(uint32_t ticked, int slot) { return (ticked >> (slot - 1)) & 1u; }

}  // namespace

int AnalysisBin(double averageMass) {
    // The negated test also sends NaN into bin 0, together with zero and negative masses.
    if (!(averageMass > 0)) return 0;
    const double bin = std::trunc(averageMass) / kAnalysisBinWidth;
    // For example, 1499.9 truncates to 1499, and 1499 / 500 is 2.998, which lands in bin 2; 3600
    // gives 7.2, which is capped to the last bin, 7.
    return bin >= kAnalysisBins - 1 ? kAnalysisBins - 1 : static_cast<int>(bin);
}

CleavageStatistics StatisticsOf(std::span<const PeptideRecord> peptides) {
    CleavageStatistics s;
    s.peptides = static_cast<int>(peptides.size());
    // The first peptide seeds both extremes, so an empty span leaves minMass and maxMass at 0.
    bool first = true;
    for (const PeptideRecord& p : peptides) {
        const double mass = p.mass[kAverageMass];
        ++s.bins[AnalysisBin(mass)];
        if (first || mass < s.minMass) s.minMass = mass;
        if (first || mass > s.maxMass) s.maxMass = mass;
        first = false;
        if (p.start == p.end) ++s.singles;
    }
    return s;
}

void AnalysisLimits::normalise() {
    if (highMass < lowMass) std::swap(lowMass, highMass);
    if (highRetention < lowRetention) std::swap(lowRetention, highRetention);
}

bool AnalysisLimits::passes(double mass, double retention, bool retentionKnown) const {
    if (noLimits) return true;
    // Both ends are strict, so with the default limits a peptide of exactly 500 Da is hidden.
    if (!(lowMass < mass && mass < highMass)) return false;
    return !retentionKnown || (lowRetention < retention && retention < highRetention);
}

int ReadLimitField(std::string_view text, int fallback) {
    const std::string trimmed(trimBlanks(text));
    if (trimmed.empty()) return fallback;
    char* end = nullptr;
    // The whole trimmed text has to parse: "12abc" returns the fallback, and isfinite also rejects
    // "inf" and "nan".
    const double value = std::strtod(trimmed.c_str(), &end);
    if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(value)) return fallback;
    constexpr double kLimit = std::numeric_limits<int>::max() / 2;
    // Clamping to half of INT_MAX before rounding keeps the cast from overflowing; lround rounds
    // halves away from zero, so "2.5" gives 3.
    return static_cast<int>(std::lround(std::clamp(value, -kLimit, kLimit)));
}

std::string AnalysisCounters::uncoveredText() const { return format("%3d%6.1f%%", uncovered, uncoveredPercent()); }
std::string AnalysisCounters::singleText() const { return format("%3d%6.1f%%", single, singlePercent()); }

// Styles go by the first character only: the "|" bin lines, the "Enzyme:" line (E) and "Peptide
// distribution:" (P); every other line is plain.
ReportLineStyle StyleOfReportLine(std::string_view line) {
    if (line.starts_with('|')) return ReportLineStyle::FixedBlue;
    if (line.starts_with('E')) return ReportLineStyle::Red;
    if (line.starts_with('P')) return ReportLineStyle::Blue;
    return ReportLineStyle::Plain;
}

std::string AnalysisReportLine::shown() const { return text.starts_with('|') ? text.substr(1) : text; }

std::vector<AnalysisReportLine> SingleCleavageReport(const CleavageRule& enzyme, const CleavageStatistics& s) {
    // Ten lines, the last one empty. Each header row labels the bin boundaries above its binRow.
    const std::vector<std::string> texts = {
        "Enzyme: " + enzyme.name + "    [Parameters: " + enzyme.specificity + "]",
        "Total number of peptides: " + std::to_string(s.peptides),
        "Double cleavage sites: " + std::to_string(s.singles),
        "Peptide distribution:",
        "|0   500  1000  1500  2000",
        binRow(s, 0),
        "|   2500  3000  3500   >",
        binRow(s, 4),
        format("Mass range:%8.3f Da -%9.3f Da", s.minMass, s.maxMass),
        "",
    };
    std::vector<AnalysisReportLine> lines;
    for (const std::string& t : texts) lines.push_back({t, StyleOfReportLine(t)});
    return lines;
}

// For 120 residues this gives lines ending with the counts 50, 100 and 120, the last line holding
// 20 residues. Empty input gives no lines.
std::vector<std::string> AnalysisSequenceLines(std::string_view residues) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < residues.size(); at += kAnalysisSequenceLine) {
        const std::string_view part = residues.substr(at, kAnalysisSequenceLine);
        lines.push_back(std::string(part) + format(" %4d", static_cast<int>(at + part.size())));
    }
    return lines;
}

std::string SpacedResidues(std::string_view residues) {
    std::string out;
    for (size_t i = 0; i < residues.size(); ++i) {
        // The dot goes before residue indices 10, 20 and so on, so "ABCDEFGHIJKL" becomes
        // "ABCDEFGHIJ.KL"; exactly ten residues get no trailing dot.
        if (i > 0 && i % 10 == 0) out += '.';
        out += residues[i];
    }
    return out;
}

CleavageAnalysis::CleavageAnalysis(const EnzymeList& enzymes, const DigestEnvironment& environment)
    : enzymes_(enzymes), environment_(environment) {
    // Without a residue table no specificity is compiled, and digest returns an empty result for
    // every slot.
    if (!environment_.table) return;
    const ResidueSet all = AllResidues(*environment_.table);
    for (int n = 1; n <= kAnalysisSlots; ++n)
        if (enzymes_.slot(n).specificity.size() >= 2)
            specificities_[n - 1] = CleavageSpecificity(enzymes_.slot(n).specificity, all);
}

bool CleavageAnalysis::usable(int slot) const {
    // The range check comes first so the array is never indexed outside 0..7.
    return slot >= 1 && slot <= kAnalysisSlots && specificities_[slot - 1].valid();
}

int32_t CleavageAnalysis::colour(int slot) {
    return slot >= 1 && slot <= kAnalysisSlots ? kAnalysisColours[slot - 1] : 0;
}

SlotDigest CleavageAnalysis::digest(SequenceRecord& record, int slot) {
    SlotDigest d;
    d.slot = slot;
    // Sized before any early return, so callers can index the cut marks by residue even for a slot
    // that yields nothing; a negative length counts as 0.
    d.cutMarks.assign(static_cast<size_t>(std::max(record.length, 0)), 0);
    // An out-of-range slot, a missing table or a specificity shorter than two characters returns
    // not usable and with no error message.
    if (slot < 1 || slot > kAnalysisSlots || !environment_.table) return d;
    const CleavageRule& rule = enzymes_.slot(slot);
    if (rule.specificity.size() < 2) return d;
    if (!specificities_[slot - 1].valid()) {
        d.status = CleavageStatus::InvalidRule;
        d.error = CleavageStatusMessage(d.status, rule.specificity);
        return d;
    }
    d.usable = true;
    const SiteSearchResult found = findCleavageSites(record, specificities_[slot - 1], false);
    d.status = found.status;
    // A site search that is not Ok still goes on to build peptides from the sites it left.
    if (found.status != CleavageStatus::Ok) d.error = CleavageStatusMessage(found.status, rule.specificity);
    const std::vector<int32_t> sites = CleavageSites(record);
    // Sites are 1-based residue positions: site s marks residue s - 1, and positions outside
    // 1..length are skipped.
    for (const int32_t s : sites)
        if (s >= 1 && s <= record.length) d.cutMarks[static_cast<size_t>(s - 1)] = 1;

    std::optional<PeptideListBuilder>& builder = builders_[slot - 1];
    // The builder's parameters come from the slot's name the first time only; enzymes_ is a
    // private copy, so that name does not change afterwards.
    if (!builder) {
        DigestParameters parameters;
        parameters.cnbr = CnbrProductOf(rule.name);
        parameters.fields = 0;   // masses are all the analysis reads
        builder.emplace(environment_, parameters);
    }
    const RecordDigestSequence sequence(record, *environment_.table);
    builder->build(sequence.sequence(), sites, d.peptides);
    d.statistics = StatisticsOf(d.peptides.peptides);
    return d;
}

std::string CleavageAnalysis::firstError(const SlotDigest& digest) {
    if (digest.error.empty() || digest.slot < 1 || digest.slot > kAnalysisSlots) return {};
    // For example, slot 3 owns bit 4; once it is set, later calls stay silent until
    // setReportedSlots clears it.
    const uint32_t bit = 1u << (digest.slot - 1);
    if (reported_ & bit) return {};
    reported_ |= bit;
    return digest.error;
}

void CleavageAnalysis::buildMap(SequenceRecord& record, tCovSeq& map, std::vector<std::string>* errors) {
    map.clearAll();
    map.residuesPerLine = kAnalysisMapLine;
    const RetentionModel* model = environment_.retention;
    for (int n = 1; n <= kAnalysisSlots; ++n) {
        const int l = n - 1;
        // The colour is set even for levels that stay empty.
        map.setLevelColour(l, colour(n));
        // Reset on every build so values from an earlier map never line up with this map's
        // elements.
        retentionKnown_[l].clear();
        mapStatistics_[l] = {};
        if (!usable(n)) {
            // An unusable slot is still digested so that its error message can be reported; its
            // level and statistics stay empty.
            const SlotDigest rejected = digest(record, n);
            if (errors) {
                if (std::string e = firstError(rejected); !e.empty()) errors->push_back(std::move(e));
            }
            continue;
        }
        const SlotDigest d = digest(record, n);
        mapStatistics_[l] = d.statistics;
        if (errors) {
            if (std::string e = firstError(d); !e.empty()) errors->push_back(std::move(e));
        }
        // One peptide or none means the enzyme did not cut the record, so the level is left
        // untitled and empty.
        if (d.peptides.peptides.size() <= 1) continue;
        // The name is shortened by 7 characters, the length of " digest", so that the whole title
        // fits in kCoverageTitleLength.
        map.setLevelText(l, enzymes_.slot(n).name.substr(0, kCoverageTitleLength - 7) + " digest", "Digest");
        for (const PeptideRecord& p : d.peptides.peptides) {
            CoverageElement e;
            e.number = p.number;
            e.first = p.start;
            e.last = p.end;
            e.label = format("%8.2f", p.mass[kMonoMass]);
            e.comment = "Pep " + std::to_string(p.number);
            // When the map takes no more elements, the level stops here. retentionKnown_ is pushed
            // only after a successful add, so it stays index-aligned with the level's elements.
            if (!map.addElement(l, std::move(e))) break;
            // The element is read back as the map stored it, because its retention and mass were
            // never set on e.
            const CoverageElement& added = map.level(l).elements.back();
            // The map keeps 0 where the model predicts nothing; only a 0 needs asking again.
            retentionKnown_[l].push_back(added.retention != 0 ||
                                         (model && PredictRetention(*model, map.record(), added.first, added.last,
                                                                    {}, added.mass).has_value()));
        }
    }
}

AnalysisCounters CleavageAnalysis::applyLimits(tCovSeq& map, uint32_t ticked, const AnalysisLimits& limits) const {
    uint32_t levels = 0;
    for (int n = 1; n <= kAnalysisSlots; ++n) {
        const int l = n - 1;
        const CoverageLevel& level = map.level(l);
        for (size_t k = 0; k < level.elements.size(); ++k) {
            const CoverageElement& e = level.elements[k];
            // A level without retention flags, such as one built outside buildMap, treats every
            // element as having a known retention.
            const bool known = k < retentionKnown_[l].size() ? retentionKnown_[l][k] : true;
            // Every element of every level is set, so an unticked slot hides its whole level.
            map.setShown(l, k, ticks(ticked, n) && limits.passes(e.mass, e.retention, known));
        }
        // Only slots 1..8 contribute, so bits of `ticked` above bit 7 are ignored.
        if (ticks(ticked, n)) levels |= 1u << l;
    }
    AnalysisCounters c;
    c.length = map.length();
    if (c.length <= 0) return c;
    const CoverageCounts counts = map.countCoverage(0, 0, levels);
    // With no level ticked, countCoverage's answer is overridden: every residue counts as
    // uncovered and none as singly covered.
    c.uncovered = levels ? counts.uncovered : c.length;
    c.single = levels ? counts.single : 0;
    return c;
}

std::vector<AnalysisSeries> CleavageAnalysis::chartSeries(SequenceRecord& record, uint32_t ticked) {
    std::vector<AnalysisSeries> series;
    for (int n = 1; n <= kAnalysisSlots; ++n) {
        if (!ticks(ticked, n)) continue;
        // Each ticked slot is digested again, which rewrites the record's cleavage list; an
        // unusable slot gives all-zero bars.
        const SlotDigest d = digest(record, n);
        series.push_back({n, enzymes_.slot(n).name, colour(n), d.statistics.bins});
    }
    return series;
}

std::string CleavageAnalysis::coverageFile(SequenceRecord& record, uint32_t ticked) {
    std::vector<CoverageLevel> levels;
    for (int n = 1; n <= kAnalysisSlots; ++n) {
        if (!ticks(ticked, n)) continue;
        const SlotDigest d = digest(record, n);
        CoverageLevel level;
        // Unlike buildMap, the title is the name alone and every peptide goes in, even when the
        // digest is a single peptide, with only number and range set.
        level.title = enzymes_.slot(n).name.substr(0, kCoverageTitleLength);
        level.kind = "Digest";
        level.colour = colour(n);
        for (const PeptideRecord& p : d.peptides.peptides) {
            CoverageElement e;
            e.number = p.number;
            e.first = p.start;
            e.last = p.end;
            level.elements.push_back(std::move(e));
        }
        levels.push_back(std::move(level));
    }
    return CoverageFileText(record.name, record.sequence(), levels);
}

// --- Printing ---------------------------------------------------------------------------------------------------

std::string CoveragePrintCountLine(const AnalysisCounters& c) {
    // For example, 12 uncovered residues of 240 print as "No coverage: 12 [ 5.0%]".
    return format("No coverage: %d [%4.1f%%];   Single coverage: %d [%4.1f%%]", c.uncovered, c.uncoveredPercent(),
                  c.single, c.singlePercent());
}

std::string CoveragePrintLimitLine(const AnalysisLimits& l) {
    // With the default limits this prints "Range limits:  500 < mass < 5000  -   0 < HPLC < 100".
    return format("Range limits: %4.0f < mass < %4.0f  -  %2.0f < HPLC < %3.0f", static_cast<double>(l.lowMass),
                  static_cast<double>(l.highMass), static_cast<double>(l.lowRetention),
                  static_cast<double>(l.highRetention));
}

void PrintCoverageHeading(PrintPage& page, const CoveragePrintHeading& heading, int mapFontPoints,
                          std::string_view mapFontFamily) {
    PrintDevice& device = *page.device;
    device.setFontFamily(mapFontFamily);
    device.setFontSize(mapFontPoints + 1);
    device.setFontStyle(PrintFontStyle::Bold);
    // The page is split into nine columns, and slot n's name starts in column n - 1; enzymes must
    // be at least as long as slotNumbers.
    const int column = device.pageWidth() / 9;
    bool first = true;
    for (size_t i = 0; i < heading.slotNumbers.size(); ++i) {
        const int n = heading.slotNumbers[i];
        device.setTextColours(static_cast<uint32_t>(heading.enzymes[i].second), PrintDevice::kWhite);
        // Only the first name advances by half a tenth step; the later ones pass 0 and print on
        // the same line.
        PrintLine(page, heading.enzymes[i].first, first ? page.stepTenth / 2 : 0, column * (n - 1));
        first = false;
    }
    device.setFontStyle(PrintFontStyle::Normal);
    device.setTextColours(0xFF0000, PrintDevice::kWhite);   // blue
    PrintLine(page, CoveragePrintCountLine(heading.counters), page.stepQuarter, 0);
    PrintLine(page, CoveragePrintLimitLine(heading.limits), page.stepSixth, 0);
    // Black is restored so that whatever the caller prints next is not blue.
    device.setTextColours(PrintDevice::kBlack, PrintDevice::kWhite);
}

void PrintCleavageReports(PrintPage& page, std::span<const PrintedCleavageReport> reports,
                          std::string_view sequenceFontFamily, std::string_view reportFontFamily) {
    PrintDevice& device = *page.device;
    device.setFontSize(10);
    device.setFontFamily(sequenceFontFamily);
    const int w = device.textWidth("X");
    // Residues start 13 character widths left of the page centre, measured from the left margin.
    const int origin = device.pageWidth() / 2 - 13 * w - page.left;
    for (const PrintedCleavageReport& report : reports) {
        const int length = static_cast<int>(report.residues.size());
        // Enough rows for the longer of the report text and the sequence, which is split into rows
        // of 50.
        const int rows = std::max(static_cast<int>(report.lines.size()), length / kAnalysisSequenceLine + 1);
        for (int s = 0; s < rows; ++s) {
            // Checked before each row, so an aborted print job stops mid-report.
            if (device.aborted()) return;
            const bool fixed = s < static_cast<int>(report.lines.size()) && report.lines[s].text.starts_with('|');
            // Bar lines need the fixed-width font so their bin columns line up.
            device.setFontFamily(fixed ? sequenceFontFamily : reportFontFamily);
            PrintLine(page, s < static_cast<int>(report.lines.size()) ? report.lines[s].shown() : "", page.stepSixth, 0);
            device.setFontFamily(sequenceFontFamily);
            const int from = s * kAnalysisSequenceLine;
            // Rows past the end of the sequence carry only the report text.
            if (from >= length) continue;
            const int to = std::min(from + kAnalysisSequenceLine, length);
            for (int r = from; r < to; ++r) {
                const int i = r - from;   // i - 1 of the printed row, from 0
                // Cut marks are bounds-checked, so a shorter mark vector prints the remaining
                // residues in normal weight.
                const bool cut = static_cast<size_t>(r) < report.cutMarks.size() && report.cutMarks[r];
                if (cut) device.setFontStyle(PrintFontStyle::Bold);
                // Adding i / 10 leaves a one-column gap after every ten residues; for example,
                // residue 23 of a row sits at column 25.
                PrintLine(page, std::string(1, report.residues[r]), 0, origin + (i + i / 10) * w);
                if (cut) device.setFontStyle(PrintFontStyle::Normal);
            }
            // The running residue count is printed at column 53 of the residue area.
            PrintLine(page, format("%4d", to), 0, origin + 53 * w);
        }
        PrintLine(page, "", page.stepSixth, 0);
    }
}

}  // namespace korva
