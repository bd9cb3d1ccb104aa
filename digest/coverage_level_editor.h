#pragma once
// The level editor's grid of one coverage level: every element as a row of four cells (first, last, label,
// comment) plus free rows, the clipboard paste into free rows, and the level OK rebuilds from the rows.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "digest/coverage_map.h"

namespace korva {

// Free rows below the elements for typing or pasting more.
constexpr int kCoverageEditorFreeRows = 199;

struct CoverageEditorRow {
    std::array<std::string, 4> cells;   // first, last, label, comment
};

class CoverageLevelEditor {
public:
    // A copy of `level`: elements whose first residue is positive, each as a row, then the free rows.
    explicit CoverageLevelEditor(const CoverageLevel& level);

    std::string title;
    int32_t colour = 0;
    std::string kind;   // kept through the edit
    std::vector<CoverageEditorRow> rows;

    void clearRow(int row);
    // "Clear all": title, colour and every row emptied.
    void clearAll();
    // Whether the clipboard text is something Paste takes: a coverage text of more than three lines.
    static bool canPaste(std::string_view text);
    // Every element line ("#...") from the fourth line on goes into the next row whose first cell is empty,
    // searching down from the row after the last one written; rows are added when none is left. Returns how many
    // lines were taken.
    int paste(std::string_view text);
    // The level the rows give: rows whose first cell is a positive integer, in grid order, shown.
    CoverageLevel result() const;
    // Rows whose first cell holds something that is not a positive integer, and would be dropped by result().
    int droppedRows() const;

private:
    void ensureFreeRows();
};

// Clears level `l` of the map and puts `edited` in its place; lanes, masses and retentions are computed anew.
// Returns how many elements did not fit the map.
int ReplaceCoverageLevel(tCovSeq& map, int l, const CoverageLevel& edited);

}  // namespace korva
