#include "seqio/library_record.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "core/modification_table.h"
#include "platform/number_format.h"
#include "platform/text_util.h"
#include "seqio/residue_text.h"

namespace korva {

namespace {

constexpr char kNameEnd = '$';
constexpr char kRecordEnd = '*';
constexpr char kTagStart = '\\';
constexpr size_t kTagLength = 3;
constexpr std::string_view kAnnotationStart = "\\AN";
constexpr std::string_view kAnnotationEnd = "\\END";
constexpr std::string_view kAnnotationPrefix = "\\ ";
// Highlight characters keep the highlight, underline and modified bits and lift them into " ".."?".
constexpr uint8_t kAttributeTextBits = 0x1F;
constexpr uint8_t kAttributeTextBase = 0x20;
// Exact masses of a slot whose formula cannot give them back ("mass only", a bare number). Older readers
// ignore unknown tags, so the line costs them nothing.
constexpr std::string_view kSlotMassTag = "\\MM";

bool isTagLine(std::string_view line) { return !line.empty() && line.front() == kTagStart; }
bool contains(std::string_view line, char c) { return line.find(c) != std::string_view::npos; }

// Keeps the line structure whole: a line break or other control byte inside a field would split the record.
std::string lineSafe(std::string_view text) {
    std::string safe(text);
    for (char& c : safe)
        if (static_cast<uint8_t>(c) < 32) c = ' ';
    return safe;
}

// Residue bytes that the reader could mistake for structure, or would skip and so shift every later position.
char residueSafe(char c) {
    if (static_cast<uint8_t>(c) <= 32 || c == kNameEnd || c == kRecordEnd || c == kTagStart) return 'X';
    return c;
}

// Walks the lines of one record after its name line and says what each is; the one place that decides where a
// record ends, shared by the reader and the record finder.
class RecordScanner {
public:
    enum class Kind { Annotation, AnnotationEnd, Tag, Residues, LastResidues, NextRecord };

    Kind classify(std::string_view line) {
        if (annotation_) {
            if (isTagLine(line)) {
                if (line.starts_with(kAnnotationEnd)) {
                    annotation_ = false;
                    return Kind::AnnotationEnd;
                }
                return Kind::Annotation;
            }
            // The writer prefixes every annotation line; anything else means the block lost its "\END".
            annotation_ = false;
        }
        if (isTagLine(line)) {
            if (line.starts_with(kAnnotationStart)) annotation_ = true;
            return Kind::Tag;
        }
        if (contains(line, kNameEnd)) return Kind::NextRecord;
        if (contains(line, kRecordEnd)) return Kind::LastResidues;
        return Kind::Residues;
    }

private:
    bool annotation_ = false;
};

// Tabs separate like blanks: hand-edited libraries carry them, although the writer never does.
bool isSeparator(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string_view> splitWords(std::string_view text) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSeparator(text[i])) ++i;
        size_t start = i;
        while (i < text.size() && !isSeparator(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

std::string_view word(const std::vector<std::string_view>& words, size_t index) {
    return index < words.size() ? words[index] : std::string_view();
}

// A word read as a decimal number rounded to the nearest integer; 0 when it is empty, no number, begins with
// "E" (an exponent alone) or lies outside what any position or offset can be.
int64_t roundedNumber(std::string_view text) {
    if (text.empty() || text.front() == 'E' || text.front() == 'e') return 0;
    std::optional<double> value = parseDouble(text);
    if (!value || !std::isfinite(*value) || std::fabs(*value) > 2.0e9) return 0;
    return roundHalfEven(*value);
}

bool isPosition(int64_t n) { return n >= 1 && n <= kMaxResidues; }

std::optional<int> decimalInteger(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string exactNumber(double value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

// The fields of "\MR pos formula name", "\NT 1 formula name" and "\CT pos formula name". Fields are
// separated by exactly one blank and the name is the rest of the line, so names with blanks come back whole;
// "mass only" is the one formula with a blank in it.
struct GroupLine {
    int64_t position = 0;
    std::string_view formula;
    std::string_view name;
};

GroupLine parseGroupLine(std::string_view line) {
    GroupLine group;
    std::string_view rest = line.substr(std::min(kTagLength, line.size()));
    size_t i = 0;
    while (i < rest.size() && isSeparator(rest[i])) ++i;
    size_t start = i;
    while (i < rest.size() && !isSeparator(rest[i])) ++i;
    group.position = roundedNumber(rest.substr(start, i - start));
    if (i < rest.size()) ++i;
    rest.remove_prefix(i);
    size_t formulaLength = rest.find_first_of(" \t");
    if (rest.starts_with(kMassOnlyFormula) &&
        (rest.size() == kMassOnlyFormula.size() || isSeparator(rest[kMassOnlyFormula.size()])))
        formulaLength = kMassOnlyFormula.size();
    if (formulaLength == std::string_view::npos) formulaLength = rest.size();
    group.formula = rest.substr(0, formulaLength);
    rest.remove_prefix(formulaLength);
    if (!rest.empty()) rest.remove_prefix(1);
    group.name = rest;
    return group;
}

// A formula that cannot give the slot's masses back: they were typed or taken from a "mass only" entry.
bool massesNotFromFormula(const GroupSlot& slot) {
    if (slot.formula == kMassOnlyFormula) return true;
    return std::none_of(slot.formula.begin(), slot.formula.end(),
                        [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

void readTerminus(GroupSlot& slot, const GroupLine& line, const TerminalGroup& freeGroup, const ElementTable& elements) {
    SetGroupFormula(slot, elements, line.name, line.formula);
    if (slot.name.empty()) SetTerminalGroup(slot, freeGroup);
}

// What the lines of one record build up beside the record itself while they are read.
struct RecordReading {
    std::string residues;
    std::string highlights;   // capped at one character per residue a record can hold
    int lastSlot = -1;        // the slot the latest "\MR" filled: its "\MC" and "\MM" follow it
    bool residuesCut = false;
    std::string droppedResidues;
};

// "\MR pos formula name": the next free slot. Positions beyond the residues are dropped once they are known.
void readModification(std::string_view line, const ElementTable& elements, SequenceRecord& record,
                      RecordReading& reading) {
    const GroupLine group = parseGroupLine(line);
    if (!isPosition(group.position)) return;
    for (int k = 0; k < kMaxModifications; ++k) {
        GroupSlot& slot = record.modifications[k];
        if (slot.position != 0) continue;
        SetGroupFormula(slot, elements, group.name, group.formula);
        slot.position = static_cast<int32_t>(group.position);
        reading.lastSlot = k;
        return;
    }
}

// The slot an "\MC" or "\MM" line at `position` belongs to: the one the "\MR" before it filled, else the first
// with that position.
GroupSlot* slotAt(SequenceRecord& record, const RecordReading& reading, int64_t position) {
    if (reading.lastSlot >= 0 && record.modifications[reading.lastSlot].position == position)
        return &record.modifications[reading.lastSlot];
    if (position == 0) return nullptr;
    for (GroupSlot& candidate : record.modifications)
        if (candidate.position == position) return &candidate;
    return nullptr;
}

// "\MC pos sign pK": the charge of a modification; a pK of 0.1 or less means none.
void readCharge(GroupSlot& slot, const std::vector<std::string_view>& words) {
    const int64_t sign = roundedNumber(word(words, 2));
    const std::optional<double> pK = parseDouble(word(words, 3));
    if ((sign == 1 || sign == -1) && pK && std::isfinite(*pK) && *pK > 0.1) {
        slot.chargeSign = static_cast<int32_t>(sign);
        slot.chargePK = *pK;
    }
}

// "\MM pos integer average mono": masses the slot's formula cannot give back.
void readSlotMasses(GroupSlot& slot, const std::vector<std::string_view>& words) {
    for (int type = kIntegerMass; type <= kMonoMass; ++type) {
        const std::optional<double> mass = parseDouble(word(words, 1 + type));
        if (mass && std::isfinite(*mass)) slot.mass[type] = *mass;
    }
}

// "\SS first second": the next free link; checked against the residues once they are known.
void readCrossLink(SequenceRecord& record, int64_t first, int64_t second) {
    if (!isPosition(first) || !isPosition(second)) return;
    for (int k = 0; k < kMaxCrossLinks; ++k) {
        if (record.linkFirst[k] != 0) continue;
        record.linkFirst[k] = static_cast<uint16_t>(first);
        record.linkSecond[k] = static_cast<uint16_t>(second);
        return;
    }
}

// "\CL mark...": the marked positions, as many as a record holds.
void readMarks(SequenceRecord& record, const std::vector<std::string_view>& words) {
    for (size_t w = 1; w < words.size() && record.markCount < kMaxMarks; ++w) {
        const std::optional<int> mark = decimalInteger(words[w]);
        if (mark && *mark >= 1 && *mark <= kMaxMarkPosition) record.marks[record.markCount++] = static_cast<int16_t>(*mark);
    }
}

// One tag line. Unknown tags are passed over, so that files of later writers still read.
void readTag(std::string_view line, const MassTable& table, SequenceRecord& record, RecordReading& reading) {
    const std::string_view tag = line.substr(0, kTagLength);
    const std::vector<std::string_view> words = splitWords(line);
    const int64_t n = roundedNumber(word(words, 1));
    if (tag == "\\MR") {
        readModification(line, table.elements, record, reading);
    } else if (tag == "\\MC" || tag == kSlotMassTag) {
        GroupSlot* slot = slotAt(record, reading, n);
        if (!slot) return;
        if (tag == "\\MC") readCharge(*slot, words);
        else readSlotMasses(*slot, words);
    } else if (tag == "\\SS") {
        readCrossLink(record, n, roundedNumber(word(words, 2)));
    } else if (tag == "\\NT") {
        readTerminus(record.nTerminus, parseGroupLine(line), table.terminals.nTerminal[0], table.elements);
    } else if (tag == "\\CT") {
        // The terminal slots keep position 0 like every record the editors make; the "\CT" position is written
        // only for older readers.
        readTerminus(record.cTerminus, parseGroupLine(line), table.terminals.cTerminal[0], table.elements);
    } else if (tag == "\\ID") {
        record.id = std::string(word(words, 1).substr(0, kLibraryIdLength));
    } else if (tag == "\\OF") {
        record.numberingOffset = static_cast<int32_t>(n);
    } else if (tag == "\\CL") {
        readMarks(record, words);
    } else if (tag == "\\HU") {
        const std::string_view characters = line.substr(kTagLength);
        const size_t room = kMaxResidues - reading.highlights.size();
        reading.highlights.append(characters.substr(0, std::min(room, characters.size())));
    } else if (tag == "\\CC") {
        const std::string_view given = word(words, 1).substr(0, kChainLetterCount);
        record.chainLetters = std::string(given) + std::string(kDefaultChainLetters.substr(given.size()));
    }
}

// The residues of a residue line by the rule of every reader, digits being codes in korva's own format; the "*"
// that ends a record's last line is no residue.
void readResidueLine(std::string_view line, const MassTable& table, RecordReading& reading) {
    const std::string residues = SequenceResidues(line, table, &reading.droppedResidues, DigitsIn::Codes);
    const size_t room = static_cast<size_t>(kMaxResidues) - std::min(reading.residues.size(), static_cast<size_t>(kMaxResidues));
    reading.residues.append(residues, 0, std::min(room, residues.size()));
    if (residues.size() > room) reading.residuesCut = true;
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
    text = withoutByteOrderMark(text);
    std::vector<std::string> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '\n' && c != '\r') {
            ++i;
            continue;
        }
        lines.emplace_back(text.substr(start, i - start));
        ++i;
        if (c == '\r' && i < text.size() && text[i] == '\n') ++i;
        start = i;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string NameFromNameLine(std::string_view line) {
    // Older files may carry text after the "$"; their readers took the line without its last character.
    if (!line.empty() && line.back() == kNameEnd) line.remove_suffix(1);
    else if (line.size() < kLibraryNameLength) line = line.substr(0, line.empty() ? 0 : line.size() - 1);
    return std::string(line.substr(0, kLibraryNameLength));
}

size_t RecordEnd(const std::vector<std::string>& lines, size_t startLine, bool* closed) {
    RecordScanner scanner;
    if (closed) *closed = false;
    for (size_t i = startLine + 1; i < lines.size(); ++i) {
        switch (scanner.classify(lines[i])) {
            case RecordScanner::Kind::NextRecord: return i;
            case RecordScanner::Kind::LastResidues:
                if (closed) *closed = true;
                return i + 1;
            default: break;
        }
    }
    return lines.size();
}

std::vector<std::string> ResidueLines(const SequenceRecord& record) {
    std::vector<std::string> lines;
    const int length = std::clamp(record.length, 0, kMaxResidues);
    for (int from = 0;; from += kLibraryResiduesPerLine) {
        int count = std::min(kLibraryResiduesPerLine, length - from);
        std::string line;
        for (int i = 0; i < count; ++i) line += residueSafe(record.residues[from + i]);
        if (count < kLibraryResiduesPerLine) {
            lines.push_back(line + kRecordEnd);
            break;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<size_t> FindRecordStarts(const std::vector<std::string>& lines) {
    std::vector<size_t> starts;
    size_t i = 0;
    while (i < lines.size()) {
        if (!contains(lines[i], kNameEnd)) {
            ++i;
            continue;
        }
        starts.push_back(i);
        i = RecordEnd(lines, i);
    }
    return starts;
}

std::vector<std::string> WriteRecordLines(const SequenceRecord& record, const tAnnotList& annotations,
                                          bool withHighlights, const MassTable& table) {
    std::vector<std::string> lines;
    const int length = std::clamp(record.length, 0, kMaxResidues);
    lines.push_back(lineSafe(std::string_view(record.name).substr(0, kLibraryNameLength)) + kNameEnd);

    for (const GroupSlot& slot : record.modifications) {
        if (slot.position == 0) continue;
        lines.push_back("\\MR " + std::to_string(slot.position) + " " + lineSafe(slot.formula) + " " +
                        lineSafe(slot.name));
        if (slot.chargeSign == 1 || slot.chargeSign == -1)
            lines.push_back(pascalFormat("\\MC %d %d %f", {static_cast<long long>(slot.position),
                                                           static_cast<long long>(slot.chargeSign), slot.chargePK}));
        if (massesNotFromFormula(slot))
            lines.push_back(std::string(kSlotMassTag) + " " + std::to_string(slot.position) + " " +
                            exactNumber(slot.mass[kIntegerMass]) + " " + exactNumber(slot.mass[kAverageMass]) + " " +
                            exactNumber(slot.mass[kMonoMass]));
    }
    for (int k = 0; k < kMaxCrossLinks; ++k) {
        if (record.linkFirst[k] == 0) continue;
        lines.push_back("\\SS " + std::to_string(record.linkFirst[k]) + " " + std::to_string(record.linkSecond[k]));
    }
    if (record.nTerminus.formula != table.terminals.nTerminal[0].formula)
        lines.push_back("\\NT 1 " + lineSafe(record.nTerminus.formula) + " " + lineSafe(record.nTerminus.name));
    if (record.cTerminus.formula != table.terminals.cTerminal[0].formula)
        lines.push_back("\\CT " + std::to_string(length) + " " + lineSafe(record.cTerminus.formula) + " " +
                        lineSafe(record.cTerminus.name));
    if (record.numberingOffset != 0) lines.push_back("\\OF " + std::to_string(record.numberingOffset));
    // Every mark the record holds: a limit below the record's capacity would drop them all on the next save.
    const int markCount = std::clamp<int>(record.markCount, 0, kMaxMarks);
    if (markCount > 0) {
        std::string marks = "\\CL";
        for (int k = 0; k < markCount; ++k) {
            marks += ' ';
            marks += std::to_string(record.marks[k]);
        }
        lines.push_back(marks);
    }
    if (record.chainLetters != kDefaultChainLetters)
        lines.push_back("\\CC " + lineSafe(std::string_view(record.chainLetters).substr(0, kChainLetterCount)));
    if (!annotations.lines.empty()) {
        lines.emplace_back(kAnnotationStart);
        for (const std::string& line : annotations.lines) lines.push_back(std::string(kAnnotationPrefix) + lineSafe(line));
        lines.emplace_back(kAnnotationEnd);
    }
    if (!record.id.empty()) lines.push_back("\\ID " + lineSafe(record.id));

    if (withHighlights) {
        for (int from = 0;; from += kLibraryResiduesPerLine) {
            int count = std::min(kLibraryResiduesPerLine, length - from);
            std::string line = "\\HU";
            for (int i = 0; i < count; ++i)
                line += static_cast<char>((record.attributes[from + i] & kAttributeTextBits) | kAttributeTextBase);
            lines.push_back(std::move(line));
            if (count < kLibraryResiduesPerLine) break;
        }
    }
    for (std::string& line : ResidueLines(record)) lines.push_back(std::move(line));
    return lines;
}

RecordReadResult ReadRecord(const std::vector<std::string>& lines, size_t startLine, const MassTable& table,
                            SequenceRecord& record, tAnnotList& annotations) {
    RecordReadResult result;
    InitRecord(record, table.terminals);
    annotations.clear();
    if (startLine >= lines.size()) {
        result.nextLine = lines.size();
        return result;
    }
    record.name = NameFromNameLine(lines[startLine]);

    RecordReading reading;
    RecordScanner scanner;
    size_t i = startLine + 1;
    for (; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const RecordScanner::Kind kind = scanner.classify(line);
        if (kind == RecordScanner::Kind::NextRecord) break;
        if (kind == RecordScanner::Kind::Annotation) {
            annotations.lines.emplace_back(line.substr(std::min<size_t>(2, line.size())));
        } else if (kind == RecordScanner::Kind::Tag) {
            readTag(line, table, record, reading);
        } else if (kind == RecordScanner::Kind::Residues || kind == RecordScanner::Kind::LastResidues) {
            readResidueLine(line, table, reading);
            if (kind == RecordScanner::Kind::LastResidues) {
                ++i;
                break;
            }
        }
    }
    result.nextLine = i;
    result.residuesCut = reading.residuesCut;
    result.droppedResidues = std::move(reading.droppedResidues);

    SetResidues(record, reading.residues);
    const size_t length = static_cast<size_t>(record.length);
    for (size_t p = 0; p < reading.highlights.size() && p < length; ++p)
        record.attributes[p] = static_cast<uint8_t>(reading.highlights[p]) & kAttributeTextBits;
    // The tags come before the residues: only now can their positions be checked.
    result.droppedPositions = DropPositionsBeyondLength(record);
    return result;
}

}  // namespace korva
