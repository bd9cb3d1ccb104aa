/*
 * Holds a coverage level as editable text rows of four cells (first, last, label, comment) and
 * turns them back into a level. Rows come from an existing level, from typing, or from pasted
 * coverage-file text. After building or pasting, ensureFreeRows leaves a fixed number of empty
 * rows at the end. result() keeps only rows whose first cell is a positive number, and
 * droppedRows() counts the others that hold text, so a caller can warn before ReplaceCoverageLevel
 * writes the level into the map.
 */
#include "digest/coverage_level_editor.h"

#include "platform/number_format.h"

namespace korva {

namespace {

// Accepts only 1..INT32_MAX; unparsable text, zero and negative values give nothing.
std::optional<int> positive(std::string_view cell) {
    const auto value = parseInteger(cell);
    if (!value || *value <= 0 || *value > INT32_MAX) return std::nullopt;
    return static_cast<int>(*value);
}

// Unparsable or out-of-range text gives 0.
int integerOr0(std::string_view cell) {
    const auto value = parseInteger(cell);
    return value && *value >= INT32_MIN && *value <= INT32_MAX ? static_cast<int>(*value) : 0;
}

}  // namespace

CoverageLevelEditor::CoverageLevelEditor(const CoverageLevel& level)
    : title(level.title), colour(level.colour), kind(level.kind) {
    // Elements whose first residue is 0 or less are left out of the rows.
    for (const CoverageElement& e : level.elements)
        if (e.first > 0)
            rows.push_back({{std::to_string(e.first), std::to_string(e.last), e.label, e.comment}});
    ensureFreeRows();
}

void CoverageLevelEditor::ensureFreeRows() {
    size_t used = rows.size();
    while (used > 0 && rows[used - 1].cells[0].empty()) --used;
    rows.resize(used + kCoverageEditorFreeRows);
}

void CoverageLevelEditor::clearRow(int row) {
    if (row >= 0 && row < static_cast<int>(rows.size())) rows[row] = {};
}

void CoverageLevelEditor::clearAll() {
    title.clear();
    colour = 0;
    // The kind is left as it is.
    rows.assign(kCoverageEditorFreeRows, {});
}

bool CoverageLevelEditor::canPaste(std::string_view text) {
    const std::vector<std::string_view> lines = CoverageLines(text);
    // Needs at least four lines, the first being the coverage file header.
    return lines.size() > 3 && lines[0] == kCoverageFileHeader;
}

int CoverageLevelEditor::paste(std::string_view text) {
    if (!canPaste(text)) return 0;
    const std::vector<std::string_view> lines = CoverageLines(text);
    int taken = 0;
    size_t next = 0;
    // Lines from the fourth on are read. Only those whose first word begins with "#" are element
    // lines: their next four words fill the cells, and "-" stands for an empty cell.
    for (size_t i = 3; i < lines.size(); ++i) {
        const std::vector<std::string_view> words = CoverageWords(lines[i]);
        if (words.empty() || !words[0].starts_with('#')) continue;
        while (next < rows.size() && !rows[next].cells[0].empty()) ++next;
        if (next >= rows.size()) rows.resize(rows.size() + 1);
        CoverageEditorRow& row = rows[next++];
        for (size_t w = 1; w < 5; ++w)
            row.cells[w - 1] = w < words.size() && words[w] != "-" ? std::string(words[w]) : std::string();
        ++taken;
    }
    ensureFreeRows();
    return taken;
}

CoverageLevel CoverageLevelEditor::result() const {
    CoverageLevel level;
    level.title = title.substr(0, kCoverageTitleLength);
    level.kind = kind;
    level.colour = colour;
    for (const CoverageEditorRow& row : rows) {
        const auto first = positive(row.cells[0]);
        if (!first) continue;
        CoverageElement e;
        e.first = *first;
        // An unparsable last becomes 0.
        e.last = integerOr0(row.cells[1]);
        e.label = row.cells[2].substr(0, kCoverageLabelLength);
        e.comment = row.cells[3].substr(0, kCoverageCommentLength);
        e.shown = true;
        level.elements.push_back(std::move(e));
    }
    return level;
}

int CoverageLevelEditor::droppedRows() const {
    int dropped = 0;
    for (const CoverageEditorRow& row : rows)
        if (!row.cells[0].empty() && !positive(row.cells[0])) ++dropped;
    return dropped;
}

int ReplaceCoverageLevel(tCovSeq& map, int l, const CoverageLevel& edited) {
    map.clearLevel(l);
    map.setLevelText(l, edited.title, edited.kind);
    map.setLevelColour(l, edited.colour);
    int refused = 0;
    for (const CoverageElement& e : edited.elements)
        if (!map.addElement(l, e)) ++refused;
    return refused;
}

}  // namespace korva
