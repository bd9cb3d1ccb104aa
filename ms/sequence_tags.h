#pragma once
// Sequence tags: chains of peaks whose successive differences are residue masses, read out of a peak list (with
// chemically assisted fragmentation, steps of a residue followed by G or P too), and the report the tag window
// and `korva tags` show.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/mass_table.h"

namespace korva {

constexpr int kMaxSequenceTags = 100;
constexpr int kMaxTagElements = 100;
constexpr double kDefaultTagPrecision = 0.1;
constexpr double kMinTagPrecision = 0.001;
constexpr double kMaxTagPrecision = 2;
// No single residue, nor a residue with G or P, is heavier.
constexpr double kMaxTagStep = 285;
// A y1 ion is lighter than this.
constexpr double kMaxY1Mass = 220;
// A residue code above these is a two-residue step of chemically assisted fragmentation.
constexpr int kFollowedByG = 64;
constexpr int kFollowedByP = 128;
// The sync pattern of a tag is cut to this many letters.
constexpr size_t kMaxSyncLetters = 12;

// One peak of a tag. code: the mass-table entry (1..33) of the residue linking it to the previous element, plus
// kFollowedByG or kFollowedByP for a CAF step; 0 for the first element.
struct TagElement {
    double mass = 0;
    int code = 0;
    double deviation = 0;   // difference minus the residue mass, Da

    bool operator==(const TagElement&) const = default;
};

// Invariant: at least two elements, masses ascending, at most kMaxTagElements.
struct SequenceTag {
    std::vector<TagElement> elements;
    int y1 = 0;   // mass-table entry of K or R when the first element is its y1 ion, else 0

    bool operator==(const SequenceTag&) const = default;
};

struct TagOptions {
    double precision = kDefaultTagPrecision;
    MassType type = kMonoMass;
    bool caf = false;   // chemically assisted fragmentation: CAF steps, and y1 of K as homoarginine
};

struct TagAnalysis {
    std::vector<SequenceTag> tags;   // at most kMaxSequenceTags
    bool exceeded = false;           // more tags were there
    double precision = kDefaultTagPrecision;
};

// The residue a difference stands for, as a code (see TagElement); 0 when none lies within the precision.
struct TagStep {
    int code = 0;
    double deviation = 0;
};

// The residue test of two peaks, precomputed for one mass table and options.
class TagResidues {
public:
    TagResidues(const MassTable& table, const TagOptions& options);
    TagStep step(double difference) const;
    // y1 of K or R within the precision of `mass` (below kMaxY1Mass): its entry, else 0.
    int y1Anchor(double mass) const;
    double minStep() const { return minStep_; }

private:
    struct Candidate { double mass; int code; };
    std::vector<Candidate> singles_, pairs_;
    double precision_ = kDefaultTagPrecision;
    double minStep_ = 0;
    double y1K_ = 0, y1R_ = 0;
    int entryK_ = 0, entryR_ = 0;
};

// The settings word SEQTAGMODE: bits 1..15 the precision in thousandths of a dalton, bit 16 average masses,
// bit 17 the compact report, bit 18 sequence sync.
struct TagWindowMode {
    double precision = kDefaultTagPrecision;
    MassType type = kMonoMass;
    bool compact = false;
    bool sync = false;
};
TagWindowMode DecodeTagWindowMode(int32_t word);
int32_t EncodeTagWindowMode(const TagWindowMode& mode);
// The precision typed into the window or given on the command line is usable.
inline bool IsTagPrecision(double value) { return value >= kMinTagPrecision && value <= kMaxTagPrecision; }

// Precision outside 0.001..2 is refused by the caller; here it is clamped.
TagAnalysis FindSequenceTags(std::span<const double> peaks, const MassTable& table, const TagOptions& options);

// The one-letter codes of the tag from its y1 residue on, a CAF step as both its letters; `asBIons` reverses.
std::string TagText(const SequenceTag& tag, const MassTable& table, bool asBIons = false);
// The letters the sequence window looks for: TagText cut to kMaxSyncLetters.
std::string TagSyncPattern(const SequenceTag& tag, const MassTable& table);
// Mean absolute deviation of the linked elements.
double TagMeanDeviation(const SequenceTag& tag);

enum class TagReportForm { Compact, Full };
struct TagReportOptions {
    TagReportForm form = TagReportForm::Full;
    bool massDeltas = false;   // the full form's third line: step differences instead of deviations
};
// The header line.
std::string TagReportHeader(const TagAnalysis& analysis);
// The three lines of tag `index` (0-based; numbered from 1).
std::vector<std::string> TagReportLines(const SequenceTag& tag, int index, const MassTable& table,
                                        const TagReportOptions& options);
// The whole report: header, three lines per tag, an empty line and the legend.
std::vector<std::string> TagReport(const TagAnalysis& analysis, const MassTable& table,
                                   const TagReportOptions& options);

}  // namespace korva
