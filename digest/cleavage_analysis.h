#pragma once
// The cleavage analysis: the first eight enzymes of the enzyme list digested one by one (no missed cleavages, no
// options) on one record, with what the analysis window and `korva cleavage` show of each: mass bins, extremes,
// one-residue peptides, cut marks, a coverage map level per enzyme filtered by mass and retention, the counters
// of uncovered and singly covered residues, the chart's series, the single cleavage report, the sequence in
// lines of 50, the coverage file and the two printed reports.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/sequence_record.h"
#include "digest/cleavage_rules.h"
#include "digest/coverage_map.h"
#include "digest/enzyme_list.h"
#include "digest/peptide_list.h"
#include "platform/print_page.h"

namespace korva {

constexpr int kAnalysisSlots = 8;   // slots 1..8 of the enzyme list; 9..15 never take part
constexpr int kAnalysisBins = 8;
constexpr int kAnalysisBinWidth = 500;
constexpr int kAnalysisMapLine = 60;       // residues per line of the map
constexpr int kAnalysisSequenceLine = 50;  // residues per line of the report's sequence
constexpr std::string_view kCleavageAnalysisCaption = "Cleavage analysis -> ";
constexpr std::string_view kCleavageAnalysisTitle = "Cleavage analysis";

// The slot colours, 0x00BBGGRR like the map's levels: red, blue, green, magenta, sky blue, dark green, amber,
// purple.
constexpr std::array<int32_t, kAnalysisSlots> kAnalysisColours = {
    0x0000FF, 0xFF0000, 0x00F000, 0xFF00FF, 0xFFBF00, 0x008000, 0x00C0FF, 0x800080};
constexpr int32_t kCutMarkTint = 0xFFFF00;   // aqua behind residues after which the enzyme cuts

// The upper ends of the bins, the chart's category labels.
constexpr std::array<std::string_view, kAnalysisBins> kAnalysisBinLabels = {"500",  "1000", "1500", "2000",
                                                                           "2500", "3000", "3500", "4000"};

// min(trunc(mass) div 500, 7): exactly 500.0 Da is bin 1, everything from 3500 Da up bin 7.
int AnalysisBin(double averageMass);

struct CleavageStatistics {
    std::array<int, kAnalysisBins> bins{};
    double minMass = 0;   // average masses
    double maxMass = 0;
    int singles = 0;      // one-residue peptides ("Double cleavage sites")
    int peptides = 0;
};
CleavageStatistics StatisticsOf(std::span<const PeptideRecord> peptides);

// The digest of one slot.
struct SlotDigest {
    int slot = 0;
    bool usable = false;
    CleavageStatus status = CleavageStatus::Ok;
    std::string error;                 // the message of a rejected or overfull site search, "" otherwise
    PeptideList peptides;              // in list order; empty when the slot is not usable
    std::vector<uint8_t> cutMarks;     // per residue 1 where the enzyme cuts after it, the last residue included
    CleavageStatistics statistics;
};

// Range limits of the map. Limits are whole numbers; read() swaps a high limit below its low one.
struct AnalysisLimits {
    int lowMass = 500;
    int highMass = 5000;
    int lowRetention = 0;
    int highRetention = 100;
    bool noLimits = false;
    void normalise();
    // Strict at both ends. A peptide without a predicted retention passes the retention limits: the model
    // predicts nothing for it, which says nothing about where it elutes.
    bool passes(double mass, double retention, bool retentionKnown) const;
};
// A limit field's text as a number rounded to an integer; `fallback` when it is none.
int ReadLimitField(std::string_view text, int fallback);

// Residues that no shown element covers and that exactly one does, and their shares of the length.
struct AnalysisCounters {
    int uncovered = 0;
    int single = 0;
    int length = 0;
    double uncoveredPercent() const { return length > 0 ? 100.0 * uncovered / length : 0.0; }
    double singlePercent() const { return length > 0 ? 100.0 * single / length : 0.0; }
    std::string uncoveredText() const;   // "%3d%6.1f%%"
    std::string singleText() const;
};

// One series of the chart.
struct AnalysisSeries {
    int slot = 0;
    std::string title;
    int32_t colour = 0;
    std::array<int, kAnalysisBins> bars{};
};

// One line of the single cleavage report and how it is drawn.
enum class ReportLineStyle { Plain, Red, Blue, FixedBlue };
struct AnalysisReportLine {
    std::string text;   // as built ("|" lines keep their bar)
    ReportLineStyle style = ReportLineStyle::Plain;
    std::string shown() const;   // what is drawn: a "|" line without its bar
};
ReportLineStyle StyleOfReportLine(std::string_view line);
std::vector<AnalysisReportLine> SingleCleavageReport(const CleavageRule& enzyme, const CleavageStatistics& statistics);

// The sequence in lines of 50: "%s %4d", the residues and the count up to the line's end.
std::vector<std::string> AnalysisSequenceLines(std::string_view residues);
// The residues of a line as drawn: a column with "." after every ten.
std::string SpacedResidues(std::string_view residues);

// The analysis of one record over slots 1..8. The environment's tables must outlive it.
class CleavageAnalysis {
public:
    CleavageAnalysis(const EnzymeList& enzymes, const DigestEnvironment& environment);

    const CleavageRule& enzyme(int slot) const { return enzymes_.slot(slot); }
    // At least two characters of specificity, accepted by the site search.
    bool usable(int slot) const;
    static int32_t colour(int slot);

    // Digests the record with the slot's enzyme: the record's cleavage list holds its sites afterwards.
    SlotDigest digest(SequenceRecord& record, int slot);
    // The message of a rejected specificity the first time a slot gives it, "" every later time: a window
    // recomputes on every tick and paint, and one box per slot says all there is to say.
    std::string firstError(const SlotDigest& digest);
    // The slots whose message was given (bit n - 1), kept when a window makes its analysis again.
    uint32_t reportedSlots() const { return reported_; }
    void setReportedSlots(uint32_t mask) { reported_ = mask; }

    // Clears the eight levels and fills level n - 1 with the digest of slot n (every peptide), titled with the
    // slot name + " digest"; a slot that is not usable, or cuts nowhere, leaves its level empty. The record's
    // cleavage list ends with the last usable slot's sites. Per level and element, whether the retention model
    // predicts a retention for it.
    void buildMap(SequenceRecord& record, tCovSeq& map, std::vector<std::string>* errors = nullptr);
    const std::array<std::vector<bool>, kAnalysisSlots>& retentionKnown() const { return retentionKnown_; }
    // The statistics of slot n as the last buildMap found them (all zero for a slot that is not usable).
    const CleavageStatistics& mapStatistics(int slot) const { return mapStatistics_[slot - 1]; }

    // Shows the elements of the ticked slots (bit n - 1 for slot n) that pass the limits and counts the
    // coverage of what is shown. With no slot ticked every residue is uncovered.
    AnalysisCounters applyLimits(tCovSeq& map, uint32_t ticked, const AnalysisLimits& limits) const;

    // Series of the ticked slots in slot order.
    std::vector<AnalysisSeries> chartSeries(SequenceRecord& record, uint32_t ticked);
    // The coverage file of the ticked slots: each slot's whole digest, limits aside.
    std::string coverageFile(SequenceRecord& record, uint32_t ticked);

private:
    EnzymeList enzymes_;
    DigestEnvironment environment_;
    std::array<CleavageSpecificity, kAnalysisSlots> specificities_;
    // Made on first use: a builder's residue tables cost more than a protein's digest.
    std::array<std::optional<PeptideListBuilder>, kAnalysisSlots> builders_;
    std::array<std::vector<bool>, kAnalysisSlots> retentionKnown_;
    std::array<CleavageStatistics, kAnalysisSlots> mapStatistics_{};
    uint32_t reported_ = 0;
};

// --- The printed reports ----------------------------------------------------------------------------------------

// What the coverage page prints above its map: the ticked slots' names in their colours, the counters and the
// limits. The map itself is drawn by the caller below page.y.
struct CoveragePrintHeading {
    std::vector<std::pair<std::string, int32_t>> enzymes;   // name and colour of each slot in slotNumbers
    std::vector<int> slotNumbers;
    AnalysisCounters counters;
    AnalysisLimits limits;
};
std::string CoveragePrintCountLine(const AnalysisCounters& counters);
std::string CoveragePrintLimitLine(const AnalysisLimits& limits);
void PrintCoverageHeading(PrintPage& page, const CoveragePrintHeading& heading, int mapFontPoints,
                          std::string_view mapFontFamily);

// The single cleavage reports of the ticked slots, each row a report line with 50 residues beside it (cut
// residues in bold), an empty line after each slot.
struct PrintedCleavageReport {
    std::vector<AnalysisReportLine> lines;
    std::string residues;
    std::vector<uint8_t> cutMarks;
};
void PrintCleavageReports(PrintPage& page, std::span<const PrintedCleavageReport> reports,
                          std::string_view sequenceFontFamily, std::string_view reportFontFamily);

}  // namespace korva
