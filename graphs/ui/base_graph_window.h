#pragma once
// The own-drawn graph window: up to seven curves of integer values (or sticks) over a range of x, with its own
// axes, ticks, legends and titles. One routine, paintGraph, draws it for the screen, the printer, PDF, SVG and
// PNG alike; the numbers it draws by come from the engine (graphs/graph_geometry.h).
#include <QColor>
#include <QPointF>
#include <QString>

#include <array>
#include <vector>

#include "graphs/graph_geometry.h"
#include "graphs/ui/graph_window_base.h"

class QLabel;
class QToolBar;
class QRubberBand;

namespace korva {

constexpr int kGraphCurves = 7;
constexpr int kMaxGraphValues = 20001;
constexpr int kMaxGraphSticks = 300;

// One curve of a graph window. values[x] is the value at data x (0 beyond the vector).
struct tGraph {
    std::vector<int64_t> values;
    QColor colour;
    int lineWidth = 1;   // on screen; printing draws 2
    int barWidth = 3;    // on screen; printing draws 5
    // Drawn as vertical sticks at real (x, y) pairs instead of a line when not empty.
    std::vector<QPointF> sticks;
    bool stickBars = false;      // a horizontal bar across each stick at a third of its height
    double barHalfWidth = 0.5;   // in x units
    QString legend;              // at most 20 characters
};

class TBaseGraphWin : public GraphWindowBase {
    Q_OBJECT
public:
    explicit TBaseGraphWin(QWidget* parent = nullptr);

    // --- What derived windows set ------------------------------------------------------------------------------
    // The initial range, which "Full scale" returns to; the range in use becomes the same.
    void setRange(int firstX, int lastX, int lowY, int highY);
    void setTickStep(int step) { tickStep_ = step; }
    void setYMultiplier(int multiplier) { yMultiplier_ = multiplier; }
    void setYDivisor(int divisor) { yDivisor_ = divisor > 0 ? divisor : 1; }
    void setAxisTitles(const QString& x, const QString& y);
    void setAxisOptions(int options) { axisOptions_ = options; }
    void setExtraText(const QString& text) { extraText_ = text.left(80); }
    // Bit i + 2 shows curve i (1..7).
    void setCurveMask(int mask) { curveMask_ = mask; }
    tGraph& curve(int index) { return curves_[static_cast<size_t>(index - 1)]; }
    const tGraph& curve(int index) const { return curves_[static_cast<size_t>(index - 1)]; }
    // Values of curve `index` (1..7), at most kMaxGraphValues.
    void setCurveValues(int index, std::vector<int64_t> values);
    // Sticks of curve `index` instead of a line, at most kMaxGraphSticks.
    void setCurveSticks(int index, std::vector<QPointF> sticks);
    void setSelectionBandEnabled(bool on) { selectionEnabled_ = on; }

    // --- State ---------------------------------------------------------------------------------------------
    const GraphRange& initialRange() const { return initial_; }
    const GraphRange& currentRange() const { return current_; }
    void setCurrentRange(const GraphRange& range);
    int curveMask() const { return curveMask_; }
    QString axisTitleX() const { return xTitle_; }
    QString axisTitleY() const { return yTitle_; }
    // The residues of the last SelectionChanged, 0 when there was none.
    int selectionFirst() const { return selectionFirst_; }
    int selectionLast() const { return selectionLast_; }
    // The info line under the graph for the mouse where it is; "X=..  Y=.." unless a window says otherwise.
    virtual QString infoText() const;
    QWidget* canvas() const { return canvas_; }
    // The mouse on the canvas; x below 0 while it has not been there.
    QPoint mousePosition() const { return mouse_; }

    // --- Drawing -----------------------------------------------------------------------------------------------
    // Draws the whole graph into `area`; `printing` gives the printed line widths and pen styles and no band.
    void paintGraph(QPainter& painter, const QRect& area, bool printing, bool colour = true) const;
    // Where data values lie on the canvas as it is drawn now.
    GraphTransform canvasTransform() const;

    // --- Commands ----------------------------------------------------------------------------------------------
    void fullScale();
    virtual void askForScale();

protected:
    void paintPicture(QPainter& painter, const QRect& area) override;
    QSize shownSize() const override;
    // The caption's page: the graph, then the extra lines.
    void paintPrintedGraph(QPainter& painter, const QRectF& page, double line, bool colour) override;
    bool followSelection(int first, int last) override;
    // The text under an x tick; the value itself by default.
    virtual QString xLabel(int value) const { return QString::number(value); }
    // The text beside a y tick; the value divided by the label divisor by default.
    virtual QString yLabel(int value) const { return QString::number(value / yDivisor_); }
    // Curves beyond the seven, drawn after them inside the plot (clipped); none by default.
    virtual void paintMoreCurves(QPainter& painter, const GraphTransform& transform, bool printing, bool colour) const;
    // Text printed under the graph, from `top` down; by default the extra text.
    virtual void printExtra(QPainter& painter, const QRect& page, int top) const;
    QToolBar* toolBar() const { return toolBar_; }

private:
    friend class GraphCanvas;
    struct Layout;
    Layout layoutFor(const QRect& area, const QFontMetrics& metrics) const;
    void canvasMouse(QEvent* event);
    void updateInfo();

    std::array<tGraph, kGraphCurves> curves_{};
    GraphRange initial_ = MakeGraphRange(0, 100, 0, 50);
    GraphRange current_ = initial_;
    int tickStep_ = 10;
    int yMultiplier_ = 10;
    int yDivisor_ = 1;
    int axisOptions_ = 0;
    int curveMask_ = 8;
    QString xTitle_ = QStringLiteral("X-axis");
    QString yTitle_ = QStringLiteral("Y-axis");
    QString extraText_;
    bool selectionEnabled_ = false;
    int selectionFirst_ = 0;
    int selectionLast_ = 0;
    QPoint mouse_{-1, -1};

    QToolBar* toolBar_ = nullptr;
    QWidget* canvas_ = nullptr;
    QLabel* info_ = nullptr;
    QRubberBand* band_ = nullptr;
    QPoint dragStart_;
    bool dragging_ = false;
};

}  // namespace korva
