#pragma once
// The residues of a sequence as the sequence window draws them: numbered lines, highlight backgrounds,
// underlines, marks and cross-link brackets, with the three mouse selections and the arrow keys. Only the
// visible lines are painted, so a 10,000-residue protein scrolls and selects without lag.
#include <QRawFont>
#include <QWidget>

#include <array>
#include <vector>

#include "shell/sequence_view.h"

class QPainter;
class QScrollBar;

namespace korva {

struct SequenceRecord;

class SequencePaintBox : public QWidget {
    Q_OBJECT
public:
    explicit SequencePaintBox(SequenceRecord& record, QWidget* parent = nullptr);

    void setThreeLetter(bool on);
    // Cleavage positions of the last digest drawn in the underline colour (display bit 7).
    void setShowCleavages(bool on);
    bool threeLetter() const { return metrics_.threeLetter; }
    // The sequence font of the settings (FONTNAME, FONTSIZE), or a fixed-pitch face when that one is missing.
    void resetFont();
    // Layout again after the record or the font changed.
    void relayout();

    const SelectionSet& selections() const { return selections_; }
    // Picking: left clicks pick residues (residuePicked) instead of selecting them, until a right-button release
    // ends the mode (pickingEnded). `inverted` residues are drawn inverted meanwhile.
    void startPicking(std::vector<int> inverted);
    void setInverted(std::vector<int> inverted);
    bool picking() const { return picking_; }
    const SequenceLayout& layout() const { return layout_; }
    const ViewMetrics& metrics() const { return metrics_; }
    int firstLine() const { return firstLine_; }
    void scrollToLine(int line);
    // The residue under a point of this widget, 0 for none.
    int residueAt(QPoint point) const;
    // Top-left of residue n's cell in this widget.
    QPoint residuePoint(int n) const;
    // Every line, with numbers, styling and cross-links but without selections, for a picture of the sequence.
    QSize pictureSize() const;
    void paintAll(QPainter& painter) const;

signals:
    // A selection changed: the current one, 0/0 when there is none.
    void selectionChanged(int first, int last);
    // The mouse is over residue n (0 = none): the window refreshes its panels.
    void residueHovered(int n);
    void residuePicked(int n);
    void pickingEnded();
    // A double click on residue n (0 = none); it selects nothing.
    void residueDoubleClicked(int n);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void announce(const SelectionSet& before);
    void repaintSelections(const SelectionSet& before);
    void ensureGlyphs() const;
    void paintLines(QPainter& painter, int top, int height, const QRect& dirty, bool withSelections) const;

    SequenceRecord& record_;
    ViewMetrics metrics_;
    SequenceLayout layout_;
    SelectionSet selections_;
    QScrollBar* scrollBar_ = nullptr;
    int firstLine_ = 0;
    bool showCleavages_ = false;
    bool picking_ = false;
    std::vector<int> inverted_;
    // The sequence font's glyphs by Latin-1 code, for drawing whole lines as glyph runs.
    mutable QRawFont rawFont_;
    mutable QFont glyphFont_;
    mutable std::array<quint32, 256> glyphIndex_{};
};

}  // namespace korva
