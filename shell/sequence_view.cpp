/*
 * Lays out the on-screen sequence view, hit-tests clicks on it, keeps its selections, and builds
 * the panel and clipboard texts. LayoutSequence turns window metrics into residues per line, a
 * line count and scroll values. ResiduePixel, HitTest and BuildLine all index lines by that same
 * residuesPerLine, so each needs the layout made for the current metrics. SelectionSet holds three
 * range slots, a current slot and a drag flag, moved by press, drag and release or by key.
 * ComputePanels and both copy functions read its active ranges, falling back to one residue or the
 * whole record. UnderlineRange, also behind ClearUnderlines, is the only code here that writes to
 * the record, and only its underline bit.
 */
#include "shell/sequence_view.h"

#include <algorithm>
#include <cstdio>

#include "core/element_table.h"
#include "core/mass_table.h"
#include "core/residue_labels.h"
#include "core/sequence_mass.h"
#include "core/sequence_record.h"

namespace korva {

namespace {

constexpr int kHeaderLines = 2;   // the view keeps two lines' room below the last full line
constexpr int kHitSlack = 2;      // pixels a click may land left of a cell and still count

// Negative lengths count as 0 and longer ones stop at kMaxResidues. Every loop below uses this
// bounded length.
int clampedLength(const SequenceRecord& record) { return std::clamp(record.length, 0, kMaxResidues); }

// Drops the last character, the hyphen after the code, so "Ala-" gives "Ala".
std::string code3(const MassTable& table, const SequenceRecord& record, int position) {
    std::string text = ResidueText(table, record, position, position, kThreeLetterText);
    if (!text.empty()) text.pop_back();
    return text;
}

std::string label(const MassTable& table, const SequenceRecord& record, int position) {
    return code3(table, record, position) + ResidueLabel(record, position);
}

// Formats one double into at most 63 characters; snprintf truncates longer output.
std::string formatted(const char* format, double a) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a);
    return buffer;
}

}  // namespace

// Five pixels come off the paint width before counting whole characters. The number columns then
// come off those characters, and three-letter mode divides the rest by the cell width. modulo5
// rounds down to a multiple of 5, so 93 becomes 90. The maximum keeps a narrow window at
// kMinResiduesPerLine or more.
SequenceLayout LayoutSequence(int length, const ViewMetrics& metrics) {
    SequenceLayout layout;
    const int charWidth = std::max(metrics.charWidth, 1);
    const int lineHeight = std::max(metrics.lineHeight, 1);
    const int columns = (metrics.paintWidth - 5) / charWidth;
    int perLine = metrics.threeLetter ? (columns - kNumberColumns) / kThreeLetterCell : columns - kNumberColumns;
    if (metrics.modulo5) perLine -= perLine % 5;
    layout.residuesPerLine = std::max(perLine, kMinResiduesPerLine);
    layout.cellWidth = charWidth * (metrics.threeLetter ? kThreeLetterCell : 1);
    length = std::max(length, 0);
    // Rounds up: 250 residues at 60 a line need 5 lines, and an empty record needs none.
    layout.lines = (length + layout.residuesPerLine - 1) / layout.residuesPerLine;
    // Two lines of the height are kept free, and at least one line counts as visible.
    layout.visibleLines = std::max(metrics.paintHeight / lineHeight - kHeaderLines, 1);
    // Shown whenever the lines do not fit, however small the window: hiding it in a short window left the
    // residues below out of reach.
    layout.scrollBar = layout.lines > layout.visibleLines;
    if (layout.scrollBar) {
        // The maximum leaves half a screen past the end: 50 lines with 20 visible give 40. A page
        // step is two lines short of the visible count, 18 in that case.
        layout.scrollMaximum = std::max(layout.lines - layout.visibleLines / 2, 1);
        layout.pageStep = std::max(layout.visibleLines - 2, 1);
    }
    return layout;
}

// Residues count from 1, and n below 1 is taken as 1. With 60 per line, n = 125 has index 124, so
// row 2 and column 4. y is relative to firstLine, so rows scrolled above the view get a negative
// y.
CellPoint ResiduePixel(const SequenceLayout& layout, const ViewMetrics& metrics, int n, int firstLine) {
    const int index = std::max(n, 1) - 1;
    const int charWidth = std::max(metrics.charWidth, 1);
    const int column = index % layout.residuesPerLine;
    return {metrics.leftMargin + (kNumberColumns * charWidth) + column * layout.cellWidth,
            metrics.lineHeight * (index / layout.residuesPerLine - firstLine)};
}

// This is the inverse of ResiduePixel, with a 2-pixel slack on the left. Clicks left of the first
// cell clamp to column 0 and clicks right of the last cell to the last column. Past the end of a
// short last line the result is capped at length: with 250 residues at 60 a line, a far-right
// click on row 4 gives min(300, 250) = 250. Clicks above the top or below the last line give 0.
int HitTest(const SequenceLayout& layout, const ViewMetrics& metrics, int length, int firstLine, int x, int y) {
    if (length <= 0 || y < 0) return 0;
    const int lineHeight = std::max(metrics.lineHeight, 1);
    const int row = y / lineHeight + firstLine;
    if (row < 0 || row >= layout.lines) return 0;
    const int left = metrics.leftMargin + kNumberColumns * std::max(metrics.charWidth, 1) - kHitSlack;
    const int column = std::min(std::max(x - left, 0) / std::max(layout.cellWidth, 1), layout.residuesPerLine - 1);
    return std::min(row * layout.residuesPerLine + column + 1, length);
}

// Lines are 0-based, and a negative line or one starting past the end gives an empty SequenceLine.
// The number is the displayed number of the line's first residue. Only residues with a highlight,
// underline or modified bit, or a cleavage, are listed in styled; the rest draw plain.
SequenceLine BuildLine(const MassTable& table, const SequenceRecord& record, const SequenceLayout& layout, int line,
                       const LineOptions& options) {
    SequenceLine out;
    const int length = clampedLength(record);
    const int first = line * layout.residuesPerLine + 1;
    if (line < 0 || first > length) return out;
    out.first = first;
    out.last = std::min(first + layout.residuesPerLine - 1, length);
    char number[16];
    std::snprintf(number, sizeof number, "%4d", DisplayNumber(record, first));
    out.number = number;
    if (options.threeLetter) {
        for (int p = out.first; p <= out.last; ++p) out.text += code3(table, record, p) + '-';
    } else {
        // One-letter text is a direct slice of residues from first to last.
        out.text.assign(record.residues.data() + first - 1, static_cast<size_t>(out.last - first + 1));
    }
    std::vector<bool> cleaved;
    if (options.showCleavages) {
        cleaved.assign(static_cast<size_t>(out.last - out.first + 1), false);
        // The cleavage list is read up to its first entry below 1, which ends it. Entries outside
        // this line are skipped.
        for (int16_t position : record.cleavageList) {
            if (position < 1) break;
            if (position >= out.first && position <= out.last) cleaved[static_cast<size_t>(position - out.first)] = true;
        }
    }
    for (int p = out.first; p <= out.last; ++p) {
        const uint8_t attributes = record.attributes[p - 1];
        const bool cleavage = !cleaved.empty() && cleaved[static_cast<size_t>(p - out.first)];
        if ((attributes & (kHighlightBits | kUnderlineBit | kModifiedBit)) == 0 && !cleavage) continue;
        StyledResidue residue{.position = p, .cleavage = cleavage};
        // The highest set colour bit decides the background, so bits 1 and 4 together give colour
        // 3.
        for (int colour = 3; colour >= 1; --colour) {
            if (attributes & (1u << (colour - 1))) {
                residue.background = colour;
                break;
            }
        }
        // Ink follows the same priority as the printed report: modified over underlined over
        // highlighted.
        if (attributes & kModifiedBit) residue.ink = ResidueInk::Modified;
        else if (attributes & kUnderlineBit) residue.ink = ResidueInk::Underlined;
        else if (residue.background) residue.ink = ResidueInk::Highlighted;
        out.styled.push_back(residue);
    }
    // Only the first markCount entries are used, clamped to 0..kMaxMarks. They are sorted so the
    // line lists them left to right.
    for (int k = 0; k < std::clamp<int>(record.markCount, 0, kMaxMarks); ++k) {
        const int position = record.marks[static_cast<size_t>(k)];
        if (position >= out.first && position <= out.last) out.marked.push_back(position);
    }
    std::sort(out.marked.begin(), out.marked.end());
    if (options.decadeTicks)
        for (int p = (out.first + 9) / 10 * 10; p <= out.last; p += 10) out.decades.push_back(p);
    return out;
}

// Brackets come out smaller end first. Their colour cycles 0, 1, 2 by the number of brackets kept
// so far, so skipped slots do not break the cycle. With reduced Cys every bracket takes colour 3.
std::vector<LinkBracket> CrossLinkBrackets(const SequenceRecord& record, bool cysReduced) {
    std::vector<LinkBracket> brackets;
    const int length = clampedLength(record);
    for (int k = 0; k < kMaxCrossLinks; ++k) {
        const int a = record.linkFirst[static_cast<size_t>(k)];
        const int b = record.linkSecond[static_cast<size_t>(k)];
        if (a < 1 || b < 1 || a > length || b > length) continue;
        const int colour = cysReduced ? 3 : static_cast<int>(brackets.size() % 3);
        brackets.push_back({std::min(a, b), std::max(a, b), colour});
    }
    return brackets;
}

// --- Selections ------------------------------------------------------------------------------------------------

bool SelectionSet::press(int n, bool shift) {
    // Without Shift a press starts over in slot 1. With Shift it takes the first inactive of the
    // three slots, and it fails when all three are in use. The new range is the pressed residue
    // alone, anchored there. A press at 0 leaves the slot inactive and starts no drag.
    if (!shift) {
        clear();
        current_ = 1;
    } else {
        int next = 0;
        for (int k = 1; k <= 3; ++k) {
            if (!selections_[k - 1].active) {
                next = k;
                break;
            }
        }
        if (next == 0) return false;
        current_ = next;
    }
    selections_[current_ - 1] = {n, n, n, n > 0};
    dragging_ = n > 0;
    return true;
}

bool SelectionSet::drag(int n) {
    // The range spans from the anchor to n in either direction, so dragging left of the press
    // point selects n..anchor. Returns true only when first or last changed, and it also marks the
    // slot active.
    if (!dragging_ || current_ == 0 || n <= 0) return false;
    Selection& s = selections_[current_ - 1];
    const int first = std::min(s.anchor, n), last = std::max(s.anchor, n);
    if (first == s.first && last == s.last) return false;
    s.first = first;
    s.last = last;
    s.active = true;
    return true;
}

void SelectionSet::release() {
    dragging_ = false;
    if (current_ == 0) return;
    Selection& s = selections_[current_ - 1];
    // A range that is still a single residue on release is dropped, so a plain click selects
    // nothing.
    if (s.first == s.last) s = {};
    // current falls to 0 when slot 1 is empty, or back to 1 when the current slot was the one
    // dropped.
    if (!selections_[0].active) current_ = 0;
    else if (!s.active) current_ = 1;
}

bool SelectionSet::key(SelectionKey key, unsigned modifiers, int length, int topResidue) {
    if (length <= 0) return false;
    const bool shift = modifiers & kShift, control = modifiers & kControl;
    if (current_ == 0 || !selections_[current_ - 1].active) {
        // Starting with the keys alone: Shift+Right opens a two-residue selection at the top of the view.
        if (!(shift && key == SelectionKey::Right) || length < 2) return false;
        // Clamped to 1..length-1 so the second residue stays inside the record; a one-residue
        // record cannot start a selection.
        const int start = std::clamp(topResidue, 1, length - 1);
        clear();
        current_ = 1;
        selections_[0] = {start, start + 1, start, true};
        return true;
    }
    Selection& s = selections_[current_ - 1];
    const Selection before = s;
    // Right with Shift moves the whole range one residue right, Control drops its first residue,
    // and plain Right adds one at the end. Left mirrors this: Shift moves left, Control adds one
    // at the start, and plain Left drops the last. No key moves past 1 or length, and shrinking
    // always leaves at least one residue.
    if (key == SelectionKey::Right) {
        if (shift) {
            if (s.last < length) ++s.first, ++s.last;
        } else if (control) {
            if (s.first < s.last) ++s.first;
        } else if (s.last < length) {
            ++s.last;
        }
    } else {
        if (shift) {
            if (s.first > 1) --s.first, --s.last;
        } else if (control) {
            if (s.first > 1) --s.first;
        } else if (s.first < s.last) {
            --s.last;
        }
    }
    // True only when first or last changed; the anchor is left as it was.
    return s.first != before.first || s.last != before.last;
}

void SelectionSet::clear() {
    selections_ = {};
    current_ = 0;
    dragging_ = false;
}

bool SelectionSet::any() const {
    return std::any_of(selections_.begin(), selections_.end(), [](const Selection& s) { return s.active; });
}

// The focus is the end of the current range, or 0 without one.
int SelectionSet::focus() const { return current_ ? selections_[current_ - 1].last : 0; }

// --- Panels ----------------------------------------------------------------------------------------------------

PanelTexts ComputePanels(const MassTable& table, const SequenceRecord& record, const SelectionSet& selections, int r,
                         bool monoisotopic) {
    PanelTexts panels;
    const MassType type = monoisotopic ? kMonoMass : kAverageMass;
    const int length = clampedLength(record);
    const double proton = kDefaultProtonMass;
    // The label shows the current range, while the mass sums every active range. MH values are
    // (sum + z·proton)/z, so a sum of 2000 gives MH2+ = 1000 + proton. Without a selection, a
    // valid residue r shows its own mass and the MH values are left unset here.
    if (selections.any() && selections.current() > 0) {
        const Selection& s = selections[selections.current()];
        panels.selected = "[" + label(table, record, s.first) + "-" + label(table, record, s.last) + "]";
        double sum = 0;
        int active = 0;
        for (int k = 1; k <= 3; ++k)
            if (selections[k].active) {
                sum += PeptideMass(table, record, selections[k].first, selections[k].last, type);
                ++active;
            }
        // With several selections the mass is theirs together, which a bare number would hide.
        panels.peptideMass = formatted("%8.2f", sum) + " Da";
        if (active > 1) panels.peptideMass += " (sum of " + std::to_string(active) + ")";
        for (int z = 1; z <= 3; ++z) panels.selectedMH[static_cast<size_t>(z - 1)] = (sum + z * proton) / z;
    } else if (r >= 1 && r <= length) {
        panels.selected = "[" + label(table, record, r) + "]";
        panels.peptideMass = formatted("%8.2f", PeptideMass(table, record, r, r, type)) + " Da";
    }
    // An empty record gives a protein mass of 0.
    const double protein = length > 0 ? PeptideMass(table, record, 1, length, type) : 0.0;
    panels.proteinMass = formatted("%8.2f", protein) + " Da";
    for (int i = 1; i <= 6; ++i) {
        char buffer[96];
        // Each line holds i·M + proton and (M + i·proton)/i, for i from 1 to 6.
        std::snprintf(buffer, sizeof buffer, "%dM+ %8.2f / M%d+ %8.2f", i, i * protein + proton, i,
                      (protein + i * proton) / i);
        panels.charged[static_cast<size_t>(i - 1)] = buffer;
    }
    return panels;
}

// --- Underlines and copy ---------------------------------------------------------------------------------------

void UnderlineRange(SequenceRecord& record, int first, int last, UnderlineAction action) {
    // Reversed bounds are swapped first, so (20, 5) covers 5..20.
    if (first > last) std::swap(first, last);
    const int length = clampedLength(record);
    // Result windows send ranges that reach past the ends (a peptide of a longer entry): those only ever set.
    if (first < 1 || last > length) action = UnderlineAction::Set;
    // After clamping, first = -3 and last = 20 on a 10-residue record set 1..10. Toggle flips each
    // residue on its own, so mixed underlines stay mixed.
    first = std::max(first, 1);
    last = std::min(last, length);
    for (int p = first; p <= last; ++p) {
        uint8_t& a = record.attributes[static_cast<size_t>(p - 1)];
        switch (action) {
            case UnderlineAction::Clear: a &= static_cast<uint8_t>(~kUnderlineBit); break;
            case UnderlineAction::Toggle: a ^= kUnderlineBit; break;
            case UnderlineAction::Set: a |= kUnderlineBit; break;
        }
    }
}

// Only the underline bit is cleared, across the whole record; highlight and modified bits stay.
void ClearUnderlines(SequenceRecord& record) { UnderlineRange(record, 1, clampedLength(record), UnderlineAction::Clear); }

std::string SelectionCopyText(const MassTable& table, const SequenceRecord& record, const SelectionSet& selections,
                              bool threeLetter) {
    std::vector<std::pair<int, int>> ranges;
    // Active ranges are taken in slot order and joined by newlines. With none active, the whole
    // record is copied.
    for (int k = 1; k <= 3; ++k)
        if (selections[k].active) ranges.emplace_back(selections[k].first, selections[k].last);
    if (ranges.empty()) ranges.emplace_back(1, clampedLength(record));
    std::string text;
    for (const auto& [first, last] : ranges) {
        if (!text.empty()) text += '\n';
        if (!threeLetter) {
            if (last >= first) text.append(record.residues.data() + first - 1, static_cast<size_t>(last - first + 1));
            continue;
        }
        // Every residue, however long the range: the text builder below holds 59 codes a call.
        std::string codes;
        // Each call's text ends in a hyphen, so the chunks join with hyphens between them and only
        // the final one is removed below.
        for (int p = first; p <= last; p += kMaxThreeLetterResidues)
            codes += ResidueText(table, record, p, std::min(last, p + kMaxThreeLetterResidues - 1), kThreeLetterText);
        if (!codes.empty()) codes.pop_back();
        text += codes;
    }
    return text;
}

}  // namespace korva

namespace korva {

namespace {

// The colour is 0x00BBGGRR, so the low byte prints first, as red: 0x0000FF gives "#ff0000".
std::string htmlColour(uint32_t bgr) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
    return buffer;
}

// Residue codes are letters, but a record read from a file may hold anything: only these need escaping here.
void appendEscaped(std::string& html, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '<': html += "&lt;"; break;
            case '>': html += "&gt;"; break;
            case '&': html += "&amp;"; break;
            default: html += c;
        }
    }
}

}  // namespace

// Uses the same ranges and fallback as SelectionCopyText, with each range kept to 1..length here.
// Each residue's style takes its background from the highest highlight colour and its ink from
// COL4 when modified. An underline is only a text decoration, with no ink colour.
std::string SelectionCopyHtml(const MassTable& table, const SequenceRecord& record, const SelectionSet& selections,
                              bool threeLetter, const std::array<uint32_t, 16>& colours) {
    std::vector<std::pair<int, int>> ranges;
    for (int k = 1; k <= 3; ++k)
        if (selections[k].active) ranges.emplace_back(selections[k].first, selections[k].last);
    if (ranges.empty()) ranges.emplace_back(1, clampedLength(record));
    std::string html = "<pre style=\"font-family:monospace\">";
    bool firstRange = true;
    for (const auto& [first, last] : ranges) {
        if (!firstRange) html += '\n';
        firstRange = false;
        // One span per run of residues that look alike, so a long plain stretch stays plain text.
        std::string style;
        std::string run;
        const auto flush = [&] {
            if (run.empty()) return;
            if (style.empty()) appendEscaped(html, run);
            else {
                html += "<span style=\"" + style + "\">";
                appendEscaped(html, run);
                html += "</span>";
            }
            run.clear();
        };
        for (int p = std::max(first, 1); p <= std::min(last, clampedLength(record)); ++p) {
            const uint8_t bits = record.attributes[static_cast<size_t>(p - 1)];
            std::string next;
            if (bits & kHighlightBits) {
                const int colour = (bits & 0x04) ? 3 : (bits & 0x02) ? 2 : 1;
                next += "background-color:" + htmlColour(colours[static_cast<size_t>(colour - 1)]) + ";";
            }
            if (bits & kModifiedBit) next += "color:" + htmlColour(colours[3]) + ";";
            if (bits & kUnderlineBit) next += "text-decoration:underline;";
            // A change of style closes the pending run first, so each span holds residues with
            // identical CSS.
            if (next != style) {
                flush();
                style = next;
            }
            if (threeLetter) {
                run += code3(table, record, p);
                // Hyphens go between codes within the range, not after its last one.
                if (p < last) run += '-';
            } else {
                run += record.residueAt(p);
            }
        }
        // The last run of each range is written before the newline or the closing tag.
        flush();
    }
    html += "</pre>";
    return html;
}

}  // namespace korva
