#pragma once
// The coverage map: a sequence with up to eight levels of peptides (boxes under the residues), the lanes each
// peptide takes, the per-residue coverage counts, and the coverage file ("COVERAGE MAP") that keeps it. The
// peptide window, the mass search and the cleavage analysis write their maps through CoverageFileText here, so
// every coverage file korva writes comes from one writer.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "digest/retention_model.h"
#include "platform/message.h"

namespace korva {

constexpr int kCoverageLevels = 8;
constexpr int kCoverageLanes = 4;   // lanes per level; a fifth overlapping element shares the last lane
// A level holds what a cleavage list can give: a tryptic digest of 10,000 residues has about 1,100 peptides.
constexpr int kMaxCoverageElements = 4000;
constexpr size_t kCoverageNameLength = 255;
constexpr size_t kCoverageTitleLength = 40;
constexpr size_t kCoverageKindLength = 12;
constexpr size_t kCoverageLabelLength = 16;
constexpr size_t kCoverageCommentLength = 40;
constexpr std::string_view kCoverageFileHeader = "COVERAGE MAP";

// Texts of the reader, shown as the message kinds the reader gives them.
constexpr std::string_view kNotACoverageMap = "Not recognized as a coverage map!";
constexpr std::string_view kNoCoverageLevel = "Invalid file or coverage levels > 8";
constexpr std::string_view kNinthCoverageLevel = "Number of coverage levels > 8\rLevel not inserted";

enum class CoverageLabelMode { None = 1, Label = 2, Mass = 4, Comment = 8, FirstLast = 16 };

struct CoverageElement {
    int32_t number = 0;   // the producer's running number; 0 when read from a file
    int32_t first = 0;    // residues first..last, inclusive
    int32_t last = 0;
    double mass = 0;        // monoisotopic mass of first..last, computed when added
    double retention = 0;   // predicted retention of first..last (0 when there is none), computed when added
    std::string label;      // at most 16 characters
    std::string comment;    // at most 40 characters
    int lane = 0;           // coverage bit 4L + lane, given when added
    bool shown = true;
};

struct CoverageLevel {
    std::string title;   // at most 40 characters
    std::string kind;    // at most 12: "Digest", "Peptide", "Mass search"
    int32_t colour = 0;  // 0x00BBGGRR
    std::vector<CoverageElement> elements;   // at most kMaxCoverageElements

    bool hasShown() const;
};

// Residue counts of a range: no coverage, exactly one element, two or more.
struct CoverageCounts {
    int uncovered = 0;
    int single = 0;
    int multiple = 0;
    int covered() const { return single + multiple; }
};

// What the element masses and retentions are computed from.
struct CoverageEnvironment {
    MassTable table = defaultMassTable();
    RetentionModel retention = DefaultRetentionModel();
};

// The outcome of reading a coverage text: the messages to show (in order) and how many element lines were
// skipped because they do not fit the map.
struct CoverageReadResult {
    bool recognized = false;   // the text was a coverage map (levels may still have been refused)
    int levelsRead = 0;
    int skippedElements = 0;
    std::vector<Message> messages;
    std::vector<int> messageLines;   // per message the 1-based line it is about (for skipped elements the first)
};

class tCovSeq {
public:
    explicit tCovSeq(CoverageEnvironment environment = {});
    // A map of a copy of `record`.
    tCovSeq(const SequenceRecord& record, CoverageEnvironment environment = {});

    const std::string& name() const { return record_.name; }
    std::string_view residues() const { return record_.sequence(); }
    int length() const { return record_.length; }
    const SequenceRecord& record() const { return record_; }

    const CoverageLevel& level(int l) const { return levels_[l]; }
    const std::array<CoverageLevel, kCoverageLevels>& levels() const { return levels_; }
    // Bit L: level L has received an element since the map was made (never cleared).
    uint32_t usedLevels() const { return usedLevels_; }
    // Bit L: level L has shown elements.
    uint32_t shownLevels() const;
    // Bits 4L..4L+3 of residue n (1-based): the lanes of level L that cover it.
    uint32_t laneMask(int position) const { return lanes_[position - 1]; }

    void clearLevel(int l);
    void clearAll();
    void setLevelText(int l, std::string_view title, std::string_view kind);
    void setLevelColour(int l, int32_t colour);

    // Puts `element` on level `l` in the first of its lanes that is free over first..last (the last lane when
    // none is) and computes its mass and retention. False, and nothing changes, when the level is full or the
    // range is not inside the sequence.
    bool addElement(int l, CoverageElement element);
    // Shows or hides element k of level l (a filter of the owner); counts and drawing follow.
    void setShown(int l, size_t k, bool shown) { levels_[l].elements[k].shown = shown; }
    // Whether first..last can be an element of this map.
    bool fits(int first, int last) const;

    // Swaps levels l and l + 1 with the lanes they cover.
    void swapLevels(int l);

    // Coverage counts of residues first..last (the whole sequence when the range is not inside it), counting
    // only lanes of levels with shown elements (and of those only the levels of `levelMask`, bit L for level L).
    // Counts of residues outside the range are 0.
    CoverageCounts countCoverage(int first = 0, int last = 0, uint32_t levelMask = 0xFF);
    // Per residue the number of shown-level lanes that cover it, as of the last countCoverage.
    const std::vector<uint8_t>& residueCounts() const { return counts_; }

    CoverageLabelMode labelMode = CoverageLabelMode::None;
    int residuesPerLine = 60;
    int leftOffset = 0;
    int topOffset = 0;

    // Reads a coverage text: `newMap` replaces sequence and levels, otherwise the text's levels go into the
    // free levels of this map.
    CoverageReadResult read(std::string_view text, bool newMap);
    // The coverage file of this map: the levels with shown elements, every element of each.
    std::string fileText() const;

private:
    int nextFreeLevel(int after) const;

    CoverageEnvironment environment_;
    SequenceRecord record_;
    std::array<CoverageLevel, kCoverageLevels> levels_;
    std::vector<uint32_t> lanes_;   // one mask per residue
    std::vector<uint8_t> counts_;
    uint32_t usedLevels_ = 0;
};

// The one writer of coverage files: every level given, each with every element. Lines end with CR LF. An empty title, kind or label is written "-" so that
// readers that merge runs of tabs keep the columns (an empty comment, the last field, stays empty); tabs, CR and
// LF inside a text are written as blanks.
std::string CoverageFileText(std::string_view sequenceName, std::string_view residues,
                             std::span<const CoverageLevel> levels);

// Fields of a line as the reader splits it: at tabs, a run of tabs counting as one separator.
std::vector<std::string_view> CoverageWords(std::string_view line);
// A text's lines, at CR LF, LF or CR.
std::vector<std::string_view> CoverageLines(std::string_view text);

}  // namespace korva
