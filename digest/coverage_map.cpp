/*
 * Keeps a sequence with up to kCoverageLevels levels of peptide elements. Each element takes one
 * bit of a per-residue mask, so overlapping elements of one level fall in different lanes.
 * addElement places an element and computes its mass and retention. countCoverage turns the masks
 * into per-residue counts and the uncovered, single and multiple totals. swapLevels and clearLevel
 * keep the masks, the elements' lane numbers and the used-level bits in step. read parses a
 * tab-separated text into free levels or a new record, and CoverageFileText writes the same format
 * back, with CoverageLines and CoverageWords as the shared splitters.
 */
#include "digest/coverage_map.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "core/chains.h"
#include "core/sequence_mass.h"
#include "platform/number_format.h"

namespace korva {

namespace {

// Output longer than 255 characters is truncated by vsnprintf, which always terminates the buffer.
std::string format(const char* pattern, ...) {
    char buffer[256];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

// The low kCoverageLanes bits set; shifted by kCoverageLanes * L it selects level L's lanes, e.g.
// level 2 gives 0xF << 8 = 0xF00.
constexpr uint32_t kLevelLanes = (1u << kCoverageLanes) - 1;

// Text shorter than `length` is kept whole, since substr clamps the count.
std::string cut(std::string_view text, size_t length) { return std::string(text.substr(0, length)); }

// A field as the file keeps it: no tab or line end inside, and "-" for an empty field another follows.
std::string fieldText(std::string_view text, bool followed) {
    std::string out(text);
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    // The "-" keeps the column when a later field follows: CoverageWords merges runs of tabs, so
    // an empty field would shift the next one left.
    if (out.empty() && followed) return "-";
    return out;
}

// Tabs stay: the name and residue lines are read whole, not split at tabs.
std::string lineText(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

// The reader's inverse of fieldText: "-" reads back as empty, and any other word is returned as it
// is.
std::string_view fieldValue(std::string_view word) { return word == "-" ? std::string_view() : word; }

// A word parseInteger rejects, or a value outside int32, gives 0; read then drops an element whose
// first residue is 0.
int integerOr0(std::string_view word) {
    const auto value = parseInteger(word);
    if (!value || *value < INT32_MIN || *value > INT32_MAX) return 0;
    return static_cast<int>(*value);
}

}  // namespace

// False for a level without elements, so an empty level never counts as shown.
bool CoverageLevel::hasShown() const {
    return std::any_of(elements.begin(), elements.end(), [](const CoverageElement& e) { return e.shown; });
}

tCovSeq::tCovSeq(CoverageEnvironment environment) : environment_(std::move(environment)) {
    // lanes_ and counts_ stay empty here until read makes a new map.
    InitRecord(record_, environment_.table.terminals);
}

tCovSeq::tCovSeq(const SequenceRecord& record, CoverageEnvironment environment)
    : environment_(std::move(environment)), record_(record) {
    // One lane mask and one count per residue, all zero.
    lanes_.assign(static_cast<size_t>(record_.length), 0);
    counts_.assign(static_cast<size_t>(record_.length), 0);
}

uint32_t tCovSeq::shownLevels() const {
    uint32_t mask = 0;
    for (int l = 0; l < kCoverageLevels; ++l)
        if (levels_[l].hasShown()) mask |= 1u << l;
    return mask;
}

// usedLevels_ is not touched, and counts_ keeps its old values until the next countCoverage.
void tCovSeq::clearLevel(int l) {
    levels_[l] = CoverageLevel{};
    // Example for l = 1: kLevelLanes << 4 = 0xF0, so keep = ~0xF0 clears bits 4..7 and leaves the
    // other levels' lanes.
    const uint32_t keep = ~(kLevelLanes << (kCoverageLanes * l));
    for (uint32_t& mask : lanes_) mask &= keep;
}

void tCovSeq::clearAll() {
    for (int l = 0; l < kCoverageLevels; ++l) levels_[l] = CoverageLevel{};
    // usedLevels_ is left as it is.
    std::fill(lanes_.begin(), lanes_.end(), 0u);
    std::fill(counts_.begin(), counts_.end(), uint8_t{0});
}

void tCovSeq::setLevelText(int l, std::string_view title, std::string_view kind) {
    levels_[l].title = cut(title, kCoverageTitleLength);
    levels_[l].kind = cut(kind, kCoverageKindLength);
}

void tCovSeq::setLevelColour(int l, int32_t colour) { levels_[l].colour = colour; }

// A 1-based inclusive range inside the sequence; first > last is refused.
bool tCovSeq::fits(int first, int last) const { return first >= 1 && first <= last && last <= record_.length; }

bool tCovSeq::addElement(int l, CoverageElement element) {
    CoverageLevel& level = levels_[l];
    if (!fits(element.first, element.last) || level.elements.size() >= static_cast<size_t>(kMaxCoverageElements))
        return false;
    // begin..end spans residues first..last: first = 3, last = 5 gives indices 2, 3 and 4.
    const auto begin = lanes_.begin() + (element.first - 1);
    const auto end = lanes_.begin() + element.last;
    // If all lanes are taken somewhere in the range, the lane stays kCoverageLanes - 1, so the
    // element shares the last lane.
    int lane = kCoverageLanes - 1;
    for (int k = 0; k < kCoverageLanes; ++k) {
        const uint32_t bit = 1u << (kCoverageLanes * l + k);
        if (std::none_of(begin, end, [bit](uint32_t mask) { return (mask & bit) != 0; })) {
            lane = k;
            break;
        }
    }
    // element.lane is the global bit number: level 2, lane 1 gives bit 9.
    element.lane = kCoverageLanes * l + lane;
    const uint32_t bit = 1u << element.lane;
    for (auto it = begin; it != end; ++it) *it |= bit;
    usedLevels_ |= 1u << l;
    element.mass = PeptideMass(environment_.table, record_, element.first, element.last, kMonoMass);
    element.retention =
        PredictRetention(environment_.retention, record_, element.first, element.last, {}, element.mass).value_or(0);
    element.label = cut(element.label, kCoverageLabelLength);
    element.comment = cut(element.comment, kCoverageCommentLength);
    level.elements.push_back(std::move(element));
    return true;
}

void tCovSeq::swapLevels(int l) {
    if (l < 0 || l + 1 >= kCoverageLevels) return;
    std::swap(levels_[l], levels_[l + 1]);
    const int low = kCoverageLanes * l;
    const int high = low + kCoverageLanes;
    for (uint32_t& mask : lanes_) {
        // a and b are the lane nibbles of levels l and l + 1; both are cleared and put back
        // crosswise. For l = 0, mask 0x21 becomes 0x12.
        const uint32_t a = (mask >> low) & kLevelLanes;
        const uint32_t b = (mask >> high) & kLevelLanes;
        mask = (mask & ~((kLevelLanes << low) | (kLevelLanes << high))) | (a << high) | (b << low);
    }
    // Lane numbers are global bits, so the elements now on level l drop by kCoverageLanes, and
    // those now on l + 1 rise by it.
    for (CoverageElement& e : levels_[l].elements) e.lane -= kCoverageLanes;
    for (CoverageElement& e : levels_[l + 1].elements) e.lane += kCoverageLanes;
    // The used-level mask follows its levels, so that a swap changes no tint.
    const uint32_t a = (usedLevels_ >> l) & 1u;
    const uint32_t b = (usedLevels_ >> (l + 1)) & 1u;
    // 3u << l covers exactly bits l and l + 1.
    usedLevels_ = (usedLevels_ & ~(3u << l)) | (a << (l + 1)) | (b << l);
}

CoverageCounts tCovSeq::countCoverage(int first, int last, uint32_t levelMask) {
    if (first < 1 || last < first || last > record_.length) {
        first = 1;
        last = record_.length;
    }
    uint32_t shownLanes = 0;
    // A level counts only if it has a shown element and its bit is in levelMask.
    const uint32_t shown = shownLevels() & levelMask;
    bool partlyHidden = false;
    for (int l = 0; l < kCoverageLevels; ++l) {
        if (!(shown & (1u << l))) continue;
        shownLanes |= kLevelLanes << (kCoverageLanes * l);
        // Any hidden element of a counted level switches to the rebuilt masks below.
        for (const CoverageElement& e : levels_[l].elements) partlyHidden |= !e.shown;
    }
    // A hidden element leaves its lane to the shown ones: the lanes are then laid again from shown elements
    // alone, or a filtered-out peptide would still count as coverage.
    std::vector<uint32_t> shownOnly;
    if (partlyHidden) {
        shownOnly.assign(lanes_.size(), 0);
        for (int l = 0; l < kCoverageLevels; ++l) {
            if (!(shown & (1u << l))) continue;
            for (const CoverageElement& e : levels_[l].elements)
                if (e.shown)
                    for (int n = e.first; n <= e.last; ++n) shownOnly[n - 1] |= 1u << e.lane;
        }
    }
    const std::vector<uint32_t>& lanes = partlyHidden ? shownOnly : lanes_;
    // counts_ is reset over the whole sequence, so residues outside first..last read 0.
    counts_.assign(static_cast<size_t>(record_.length), 0);
    CoverageCounts counts;
    for (int n = first; n <= last; ++n) {
        // Example: a residue under lane 0 of level 0 and lane 2 of level 1 has mask 0x41, popcount
        // 2, so it counts as multiple. Elements sharing the last lane count once.
        const int count = std::popcount(lanes[n - 1] & shownLanes);
        counts_[n - 1] = static_cast<uint8_t>(count);
        if (count == 0)
            ++counts.uncovered;
        else if (count == 1)
            ++counts.single;
        else
            ++counts.multiple;
    }
    return counts;
}

// Free means no elements; a level with only a title or colour counts as free. Returns
// kCoverageLevels when none is left.
int tCovSeq::nextFreeLevel(int after) const {
    for (int l = after + 1; l < kCoverageLevels; ++l)
        if (levels_[l].elements.empty()) return l;
    return kCoverageLevels;
}

CoverageReadResult tCovSeq::read(std::string_view text, bool newMap) {
    CoverageReadResult result;
    const std::vector<std::string_view> lines = CoverageLines(text);
    if (lines.empty() || lines[0] != kCoverageFileHeader) {
        result.messages.push_back({MessageKind::Error, std::string(kNotACoverageMap)});
        result.messageLines.push_back(1);
        return result;
    }
    result.recognized = true;
    if (newMap) {
        clearAll();
        InitRecord(record_, environment_.table.terminals);
        if (lines.size() > 1) record_.name = cut(lines[1], kCoverageNameLength);
        std::string letters;
        // Every character at or below the blank (blank, tab, control) is dropped from the residue
        // line.
        if (lines.size() > 2)
            for (char c : lines[2])
                if (static_cast<unsigned char>(c) > ' ') letters += c;
        if (!SetResidues(record_, letters))
        {
            result.messages.push_back(
                {MessageKind::Warning, format("The sequence was cut to %d residues.", static_cast<int>(kMaxResidues))});
            result.messageLines.push_back(3);
        }
        AssignChains(record_, false);
        // Masks and counts are sized to the new sequence before any element is added.
        lanes_.assign(static_cast<size_t>(record_.length), 0);
        counts_.assign(static_cast<size_t>(record_.length), 0);
    }
    int firstSkipped = 0;
    int current = nextFreeLevel(-1);
    // With no LEVEL line as the fourth line, or no free level, nothing is read; with newMap the
    // sequence has already been replaced.
    if (lines.size() < 4 || CoverageWords(lines[3]).empty() || CoverageWords(lines[3])[0] != "LEVEL" ||
        current >= kCoverageLevels) {
        result.messages.push_back({MessageKind::Information, std::string(kNoCoverageLevel)});
        result.messageLines.push_back(4);
        return result;
    }
    // The first level line moves to the first free level; each further one to the next free level after it, so
    // that a used level further down is never filled up with another file's elements.
    current = -1;
    bool started = false;
    for (size_t i = 3; i < lines.size(); ++i) {
        const std::vector<std::string_view> words = CoverageWords(lines[i]);
        // A line with fewer than three fields is ignored.
        if (words.size() < 3) continue;
        if (words[0] == "LEVEL") {
            const int next = started ? nextFreeLevel(current) : nextFreeLevel(-1);
            // The first LEVEL line that finds no free level stops reading; the lines after it are
            // not read.
            if (next >= kCoverageLevels) {
                result.messages.push_back({MessageKind::Information, std::string(kNinthCoverageLevel)});
                result.messageLines.push_back(static_cast<int>(i) + 1);
                break;
            }
            started = true;
            current = next;
            ++result.levelsRead;
            // An empty kind, as older writers left it, shifts the colour into its place: kinds are never numbers.
            if (words.size() == 3 && parseInteger(words[2])) {
                setLevelText(current, fieldValue(words[1]), {});
                setLevelColour(current, integerOr0(words[2]));
            } else {
                setLevelText(current, fieldValue(words[1]), fieldValue(words[2]));
                setLevelColour(current, words.size() > 3 ? integerOr0(words[3]) : 0);
            }
        } else if (words[0].starts_with('#')) {
            CoverageElement element;
            element.first = integerOr0(words[1]);
            element.last = integerOr0(words[2]);
            // An unreadable or non-positive first residue drops the line without counting it as
            // skipped.
            if (element.first <= 0) continue;
            if (words.size() > 3) element.label = fieldValue(words[3]);
            if (words.size() > 4) element.comment = fieldValue(words[4]);
            // An element before any LEVEL line (current is -1), or one addElement refuses, is
            // counted; firstSkipped keeps the first such line.
            if (current < 0 || !addElement(current, std::move(element))) {
                ++result.skippedElements;
                if (firstSkipped == 0) firstSkipped = static_cast<int>(i) + 1;
            }
        }
    }
    if (result.skippedElements > 0) {
        result.messages.push_back(
            {MessageKind::Warning,
             format("%d element(s) outside the sequence or past %d on a level were skipped.", result.skippedElements,
                    kMaxCoverageElements)});
        result.messageLines.push_back(firstSkipped);
    }
    return result;
}

std::string tCovSeq::fileText() const {
    std::vector<CoverageLevel> shown;
    // A level is left out when none of its elements is shown, but a written level keeps its hidden
    // elements too.
    for (const CoverageLevel& level : levels_)
        if (level.hasShown()) shown.push_back(level);
    return CoverageFileText(record_.name, record_.sequence(), shown);
}

std::string CoverageFileText(std::string_view sequenceName, std::string_view residues,
                             std::span<const CoverageLevel> levels) {
    std::string text = std::string(kCoverageFileHeader) + "\r\n";
    text += lineText(sequenceName) + "\r\n" + lineText(residues) + "\r\n";
    for (const CoverageLevel& level : levels) {
        // Title and kind always have a field after them, so an empty one is written "-"; the
        // colour is written in decimal.
        text += "LEVEL\t" + fieldText(level.title, true) + "\t" + fieldText(level.kind, true) + "\t" +
                std::to_string(level.colour) + "\r\n";
        for (const CoverageElement& e : level.elements) {
            text += format("#%d\t%d\t%d\t", e.number, e.first, e.last);
            // With no label and no comment the line ends "#0\t3\t9\t\t", which CoverageWords reads
            // back as the three fields "#0", "3" and "9".
            text += fieldText(e.label, !e.comment.empty()) + "\t" + fieldText(e.comment, false) + "\r\n";
        }
    }
    return text;
}

// Leading, trailing and repeated tabs give no empty words: "a\t\tb\t" gives {"a", "b"}. Blanks are
// not separators.
std::vector<std::string_view> CoverageWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == '\t') ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// CR LF ends one line, so "a\r\n\nb" gives "a", "" and "b". A final line without an end is kept,
// and a trailing end adds no empty line.
std::vector<std::string_view> CoverageLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace korva
