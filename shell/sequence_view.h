#pragma once
// What a sequence view draws and where, with no toolkit: the line layout, residue <-> pixel, the per-line runs a
// painter draws, the three mouse/key selections, the panel texts, underlines and the copy text. The sequence
// window and the result windows that show residues share it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct MassTable;
struct SequenceRecord;

constexpr int kNumberColumns = 5;   // four for the line's first number and one blank
constexpr int kMinResiduesPerLine = 2;
constexpr int kThreeLetterCell = 4; // "Ala-"

// Pixel sizes of the view, from the sequence font and the paint box.
struct ViewMetrics {
    int charWidth = 8;
    int lineHeight = 16;
    int paintWidth = 600;
    int paintHeight = 120;
    bool threeLetter = false;
    bool modulo5 = false;    // DISP_MOD5: whole groups of five residues a line
    int leftMargin = 0;
};

struct SequenceLayout {
    int residuesPerLine = kMinResiduesPerLine;
    int lines = 0;
    int visibleLines = 1;
    bool scrollBar = false;
    int scrollMaximum = 0;   // the highest first visible line
    int pageStep = 1;
    int cellWidth = 8;       // pixels of one residue: one character, or four in three-letter mode
};

SequenceLayout LayoutSequence(int length, const ViewMetrics& metrics);

struct CellPoint {
    int x = 0;
    int y = 0;
};

// Top-left pixel of residue n's cell with `firstLine` the first visible line (may be negative or below the view).
CellPoint ResiduePixel(const SequenceLayout& layout, const ViewMetrics& metrics, int n, int firstLine);
// The residue under a point, 0 for none (below the last line). A point right of a line's end gives the line's
// last residue, left of the residues its first.
int HitTest(const SequenceLayout& layout, const ViewMetrics& metrics, int length, int firstLine, int x, int y);

// How a residue drawn on its own looks.
enum class ResidueInk : uint8_t { Plain, Highlighted, Underlined, Modified };

struct StyledResidue {
    int position = 0;
    int background = 0;      // highlight colour 1..3 (COL1..COL3), 0 = none
    ResidueInk ink = ResidueInk::Plain;
    bool cleavage = false;   // after a cleavage position of the last digest display
};

// One visible line as a painter draws it: the number, the text, then the residues drawn again on their own.
struct SequenceLine {
    int first = 0;
    int last = 0;
    std::string number;      // displayed number of `first`, right-aligned in four characters
    std::string text;        // one-letter codes, or "Xxx-" per residue
    std::vector<StyledResidue> styled;
    std::vector<int> marked; // framed residues
    std::vector<int> decades;// every tenth residue (ticks or decade numbers), unless switched off
};

struct LineOptions {
    bool threeLetter = false;
    bool showCleavages = false;   // display bit 7
    bool decadeTicks = true;      // unless ADVANCED bit 4
};

// Line `line` (0-based) of the layout; empty first/last for a line past the end.
SequenceLine BuildLine(const MassTable& table, const SequenceRecord& record, const SequenceLayout& layout, int line,
                       const LineOptions& options);

// A cross-link drawn as a bracket below its two residues; colours cycle red, orange, purple, or all grey when
// cysteines are reduced.
struct LinkBracket {
    int first = 0;
    int second = 0;
    int colour = 0;          // 0 red, 1 orange, 2 purple, 3 grey
};
std::vector<LinkBracket> CrossLinkBrackets(const SequenceRecord& record, bool cysReduced);

// --- Selections ------------------------------------------------------------------------------------------------

struct Selection {
    int first = 0;
    int last = 0;
    int anchor = 0;
    bool active = false;
};

enum class SelectionKey { Left, Right };
enum SelectionModifier : unsigned { kNoModifier = 0, kShift = 1, kControl = 2 };

// Three selections made with the mouse (Shift adds one) and changed with the arrow keys.
class SelectionSet {
public:
    // Left press on residue n (0 = none). False when Shift asks for a fourth selection (the caller beeps).
    bool press(int n, bool shift);
    // The mouse moved with the button held over residue n (0 = none: ignored).
    bool drag(int n);
    // Release: a selection of one residue goes, so a click selects nothing.
    void release();
    // An arrow key; true when a selection changed. Shift+Right without a selection starts one at `topResidue`.
    bool key(SelectionKey key, unsigned modifiers, int length, int topResidue);
    void clear();

    const Selection& operator[](int k) const { return selections_[k - 1]; }
    int current() const { return current_; }   // 1..3, 0 = none
    bool any() const;
    // The residue the panels show after a key.
    int focus() const;

private:
    std::array<Selection, 3> selections_{};
    int current_ = 0;
    bool dragging_ = false;
};

// --- Panels ----------------------------------------------------------------------------------------------------

struct PanelTexts {
    std::string selected;       // "[Cys34]" or "[12-40]"
    std::string peptideMass;    // "  123.45 Da" or "  123.45 Da[2]"
    std::string proteinMass;    // "12345.67 Da"
    std::array<std::string, 6> charged{};   // "1M+ ... / M1+ ..."
    std::array<double, 3> selectedMH{};     // MH1+, MH2+, MH3+ of the selections (0 without)
};

// Panels for residue r (0 = none); masses by display bit 2.
PanelTexts ComputePanels(const MassTable& table, const SequenceRecord& record, const SelectionSet& selections,
                         int r, bool monoisotopic);

// --- Underlines and copy ---------------------------------------------------------------------------------------

enum class UnderlineAction { Clear = 0, Toggle = 1, Set = 2 };
// Underlines residues first..last (swapped when reversed), clamped to the sequence; a range reaching outside it
// always sets.
void UnderlineRange(SequenceRecord& record, int first, int last, UnderlineAction action);
void ClearUnderlines(SequenceRecord& record);

// The residues of every active selection, or of the whole sequence, one range a line ("\n"-separated); three-letter
// codes joined by "-" in three-letter mode.
std::string SelectionCopyText(const MassTable& table, const SequenceRecord& record, const SelectionSet& selections,
                              bool threeLetter);

// The same ranges as HTML for programs that paste formatted text: a fixed-pitch block, highlighted residues on
// their colour (`colours` = COL1..COL16 as 0x00BBGGRR), underlined ones underlined, modified ones in COL4.
std::string SelectionCopyHtml(const MassTable& table, const SequenceRecord& record, const SelectionSet& selections,
                              bool threeLetter, const std::array<uint32_t, 16>& colours);

}  // namespace korva
