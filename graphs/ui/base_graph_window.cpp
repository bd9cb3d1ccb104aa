/*
 * Draws numbered curves, as polylines of integer values or as sticks, with axes, legends and the
 * parent's selection band on one canvas, and lets the user zoom by dragging a rubber band. Setters
 * store data and ask the canvas to repaint. paintGraph then builds a Layout (text sizes, plot
 * rectangle, data-to-pixel transform) from the current range and draws everything from it; screen
 * painting, saved or copied pictures and printing all go through this one routine. Mouse events
 * from GraphCanvas reach canvasMouse, which maps pixels back through canvasTransform. current_ is
 * the shown range and initial_ is the range fullScale returns to.
 */
#include "graphs/ui/base_graph_window.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRubberBand>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

#include "core/settings.h"
#include "graphs/ui/graph_colours.h"
#include "graphs/ui/scale_dialog.h"
#include "platform/message_sink.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/contrast.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

// The drawing surface: paints through the window's one routine and hands the mouse to it.
class GraphCanvas : public QWidget {
public:
    // Mouse tracking lets plain moves, with no button held, reach canvasMouse, so the X/Y info
    // line follows the pointer.
    explicit GraphCanvas(TBaseGraphWin* owner) : QWidget(owner), owner_(owner) {
        setMouseTracking(true);
        setMinimumSize(200, 120);
        setAutoFillBackground(true);
        // The view's colours: white paper on a light desktop, as before, and a dark card on a dark one.
        QPalette palette = this->palette();
        // The auto-filled background takes the palette's Base colour; paintGraph reads Window as
        // the paper colour when it adjusts curve colours for contrast.
        palette.setColor(QPalette::Window, palette.color(QPalette::Base));
        setPalette(palette);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // On screen the selection band is drawn and the colours follow the desktop.
        owner_->paintGraph(painter, rect(), false);
    }
    // All three mouse handlers go to one method, which tells them apart by event type.
    void mousePressEvent(QMouseEvent* event) override { owner_->canvasMouse(event); }
    void mouseMoveEvent(QMouseEvent* event) override { owner_->canvasMouse(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { owner_->canvasMouse(event); }

private:
    TBaseGraphWin* owner_;
};

// Text metrics, plot rectangle and transform are built together, so painting and mouse mapping use
// the same geometry.
struct TBaseGraphWin::Layout {
    TextMetrics text;
    PlotRect plot;
    GraphTransform transform;
};

namespace {

// Printed curves 1 to 4 take these dash styles in order (index i - 1), so they stay distinct in
// black and white; curves above 4 are printed solid.
constexpr Qt::PenStyle kPrintStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine};

QRect toQRect(const PlotRect& plot) { return QRect(plot.left, plot.top, plot.width, plot.height); }

}  // namespace

TBaseGraphWin::TBaseGraphWin(QWidget* parent) : GraphWindowBase(parent) {
    // Curves are numbered from 1, and curve i takes settings colour 6 + i: curve 1 gets colour 7
    // and curve 4 gets colour 10.
    for (int i = 1; i <= kGraphCurves; ++i) curve(i).colour = graphs::settingsColour(6 + i);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    toolBar_ = new QToolBar(this);
    // Each toolbar action's triggered signal is connected either to a member slot or to a lambda.
    auto add = [this](const QString& text, auto slot) {
        QAction* action = toolBar_->addAction(text);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(QStringLiteral("Full scale"), &TBaseGraphWin::fullScale);
    add(QStringLiteral("Set scale"), &TBaseGraphWin::askForScale);
    add(QStringLiteral("Save to disk"), [this] { savePicture(); });
    add(QStringLiteral("Copy"), &TBaseGraphWin::copyPicture);
    add(QStringLiteral("Print"), [this] { printWindow(); });
    add(QStringLiteral("Exit"), [this] { closeWindow(); });
    layout->addWidget(toolBar_);
    canvas_ = new GraphCanvas(this);
    layout->addWidget(canvas_, 1);
    info_ = new QLabel(this);
    layout->addWidget(info_);
    band_ = new QRubberBand(QRubberBand::Rectangle, canvas_);
    resize(720, 460);
}

void TBaseGraphWin::setRange(int firstX, int lastX, int lowY, int highY) {
    // initial_ is the range that fullScale restores.
    initial_ = MakeGraphRange(firstX, lastX, lowY, highY);
    setCurrentRange(initial_);
}

void TBaseGraphWin::setCurrentRange(const GraphRange& range) {
    // Every shown range, whether from setRange, the scale dialog or a zoom, is rebuilt through
    // MakeGraphRange in the same way.
    current_ = MakeGraphRange(range.firstX, range.lastX, range.lowY, range.highY);
    canvas_->update();
}

void TBaseGraphWin::setAxisTitles(const QString& x, const QString& y) {
    // Both titles are cut to 80 characters.
    xTitle_ = x.left(80);
    yTitle_ = y.left(80);
}

void TBaseGraphWin::setCurveValues(int index, std::vector<int64_t> values) {
    // Values past kMaxGraphValues are dropped before the vector is moved into the curve.
    if (values.size() > static_cast<size_t>(kMaxGraphValues)) values.resize(kMaxGraphValues);
    curve(index).values = std::move(values);
    canvas_->update();
}

void TBaseGraphWin::setCurveSticks(int index, std::vector<QPointF> sticks) {
    // Sticks past kMaxGraphSticks are dropped in the same way.
    if (sticks.size() > static_cast<size_t>(kMaxGraphSticks)) sticks.resize(kMaxGraphSticks);
    curve(index).sticks = std::move(sticks);
    canvas_->update();
}

TBaseGraphWin::Layout TBaseGraphWin::layoutFor(const QRect& area, const QFontMetrics& metrics) const {
    TextMetrics text;
    text.height = metrics.height();
    text.widthW = metrics.horizontalAdvance(QLatin1Char('W'));
    // The widest label: one of the limits, or one between them where labels have decimals.
    const int labelWidth = std::max({metrics.horizontalAdvance(yLabel(current_.lowY)),
                                     metrics.horizontalAdvance(yLabel(current_.highY)),
                                     metrics.horizontalAdvance(yLabel(current_.lowY + 1))});
    // PlotArea sets the margins from the text sizes, the axis options and the widest y label, and
    // the transform maps current_ into the plot rectangle that results.
    const PlotRect plot =
        PlotArea(PlotRect{area.left(), area.top(), area.width(), area.height()}, text, axisOptions_, labelWidth);
    return Layout{text, plot, GraphTransform(plot, current_)};
}

// Mouse mapping uses the canvas font, as screen painting does, so a pixel maps to the same data
// point that was drawn there.
GraphTransform TBaseGraphWin::canvasTransform() const {
    return layoutFor(canvas_->rect(), QFontMetrics(canvas_->font())).transform;
}

void TBaseGraphWin::paintGraph(QPainter& painter, const QRect& area, bool printing, bool colour) const {
    painter.save();
    // The metrics are taken for the painter's device, so on a printer the margins and labels scale
    // to the printer's resolution.
    const QFontMetrics metrics(painter.font(), painter.device());
    const Layout layout = layoutFor(area, metrics);
    const PlotRect& plot = layout.plot;
    const GraphTransform& transform = layout.transform;
    const int h = layout.text.height;
    const int w = layout.text.widthW;
    // Paper is white; the screen follows the desktop, the curves' colours lightened where they would not read.
    const QColor ink = printing ? QColor(Qt::black) : canvas_->palette().color(QPalette::Text);
    const QColor paper = printing ? QColor(Qt::white) : canvas_->palette().color(QPalette::Window);
    // With colour off, every curve takes the ink colour. Printing keeps each curve's own colour,
    // and the screen passes it through ReadableOnDark against the paper colour.
    const auto curveColour = [&](const QColor& own) {
        if (!colour) return ink;
        return printing ? own : qt::ReadableOnDark(own, paper);
    };
    painter.setPen(QPen(ink, 1));

    // Frame, and the zero line where y = 0 lies inside the plot.
    painter.drawLine(plot.left, plot.top, plot.left, plot.bottom());
    painter.drawLine(plot.left, plot.bottom(), plot.right(), plot.bottom());
    // When the whole range is below zero, the frame is closed on all four sides.
    if (current_.highY < 0) painter.drawRect(toQRect(plot));
    const int baseline = transform.baseline();
    // The grey zero line is drawn only strictly inside the plot, since at either edge the frame
    // already lies there.
    if (baseline < plot.bottom() && baseline > plot.top) {
        painter.setPen(QPen(Qt::gray, 1));
        painter.drawLine(plot.left, baseline, plot.right(), baseline);
        painter.setPen(QPen(ink, 1));
    }

    // The x axis: ticks, labels, title.
    if (!(axisOptions_ & kHideXTicks)) {
        for (const AxisTick& tick : XTicks(transform, tickStep_, layout.text)) {
            painter.drawLine(tick.pixel, plot.bottom(), tick.pixel, plot.bottom() + tick.length);
            if (tick.labelled)
                painter.drawText(QRect(tick.pixel - 4 * w, plot.bottom() + h / 2, 8 * w, h), Qt::AlignHCenter | Qt::AlignTop,
                                 xLabel(tick.value));
        }
    }
    if (!(axisOptions_ & kHideXTitle)) {
        // The title sits one text height lower when tick labels are shown, plus a quarter-height
        // gap; with h = 16 that is 20 pixels below the axis.
        const int top = plot.bottom() + (axisOptions_ & kHideXTicks ? 0 : h) + h / 4;
        painter.drawText(QRect(plot.left, top, plot.width, h), Qt::AlignHCenter | Qt::AlignTop, xTitle_);
    }
    // The y axis: ticks, labels right-aligned beside them, and the title's letters stacked in the margin.
    if (!(axisOptions_ & kHideYTicks)) {
        for (const AxisTick& tick : YTicks(transform, yMultiplier_, layout.text)) {
            painter.drawLine(plot.left - tick.length, tick.pixel, plot.left, tick.pixel);
            if (tick.labelled) {
                // Labels are right-aligned in a box that runs from the area's left edge to half a
                // text height short of the plot.
                const QRect box(area.left(), tick.pixel - h / 2, plot.left - area.left() - h / 2 - 1, h);
                painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, yLabel(tick.value));
            }
        }
    }
    if (!(axisOptions_ & kHideYTitle) && !yTitle_.isEmpty()) {
        const int column = area.left() + (w * 3 / 2 + 1) / 2;
        // The stacked letters are centred on the plot height: 5 letters at h = 16 in a 300-pixel
        // plot start 110 pixels below its top.
        const int top = plot.top + (plot.height - static_cast<int>(yTitle_.size()) * h) / 2;
        for (int i = 0; i < yTitle_.size(); ++i)
            painter.drawText(QRect(column - w, top + i * h, 2 * w, h), Qt::AlignCenter, yTitle_.mid(i, 1));
    }

    // The clip is widened by one pixel upward, rightward and downward, so lines on the top and
    // right edges are not cut off.
    painter.setClipRect(toQRect(plot).adjusted(0, -1, 1, 1));
    // The selection band of the parent's residues, on screen only.
    if (!printing && selectionEnabled_ && selectionFirst_ > 0) {
        // half is half the pixel width of one x unit, and at least 1. With a plot width of 600 and
        // an xSpan of 100, half is 3, so the band runs from 3 pixels before the first residue to 3
        // pixels past the last. A selectionFirst_ of 0 means there is no selection.
        const int half = std::max(1, plot.width / std::max(1, current_.xSpan) / 2);
        const int x1 = transform.pixelX(selectionFirst_) - half;
        const int x2 = transform.pixelX(selectionLast_) + half;
        painter.fillRect(QRect(QPoint(x1, plot.top), QPoint(x2, plot.bottom())), QColor(0, 120, 215, 50));
    }
    for (int i = 1; i <= kGraphCurves; ++i) {
        // Curve i is shown when bit i + 2 of curveMask_ is set: curve 1 needs bit 3 (value 8).
        if (!(curveMask_ & (1 << (i + 2)))) continue;
        const tGraph& graph = curve(i);
        QPen pen(curveColour(graph.colour), printing ? 2 : graph.lineWidth);
        if (printing && i <= 4) pen.setStyle(kPrintStyles[i - 1]);
        painter.setPen(pen);
        if (!graph.sticks.empty()) {
            QPen barPen = pen;
            barPen.setWidth(printing ? 5 : graph.barWidth);
            for (const QPointF& stick : graph.sticks) {
                // Sticks are drawn only when x lies in the half-open range [firstX, lastX).
                if (stick.x() < current_.firstX || stick.x() >= current_.lastX) continue;
                const double x = transform.pixelX(stick.x());
                const double top = transform.pixelY(stick.y());
                painter.setPen(pen);
                painter.drawLine(QPointF(x, baseline), QPointF(x, top));
                if (graph.stickBars) {
                    // barHalfWidth is in x data units and is turned into pixels here; the bar
                    // crosses the stick a third of the way up from the baseline.
                    const double half = plot.width * graph.barHalfWidth / current_.xSpan;
                    const double y = baseline + (top - baseline) / 3;
                    painter.setPen(barPen);
                    painter.drawLine(QPointF(x - half, y), QPointF(x + half, y));
                }
            }
            // A curve with sticks never draws its values as a polyline.
            continue;
        }
        const std::vector<PixelPoint> points = CurvePoints(transform, graph.values);
        QPolygon polygon(static_cast<int>(points.size()));
        for (size_t k = 0; k < points.size(); ++k) polygon.setPoint(static_cast<int>(k), points[k].x, points[k].y);
        painter.drawPolyline(polygon);
    }
    // This hook lets derived windows draw inside the same clip and transform; the base version
    // draws nothing.
    paintMoreCurves(painter, transform, printing, colour);
    painter.setClipping(false);

    // Legends: a stroke of the curve's pen and its name, spread along the top in sixths of the width.
    for (int i = 1; i <= kGraphCurves; ++i) {
        const tGraph& graph = curve(i);
        if (!(curveMask_ & (1 << (i + 2))) || graph.legend.isEmpty()) continue;
        QPen pen(curveColour(graph.colour), printing ? 2 : std::max(1, graph.lineWidth));
        if (printing && i <= 4) pen.setStyle(kPrintStyles[i - 1]);
        const int x = LegendX(plot, layout.text, i);
        const int y = plot.top + h;
        painter.setPen(pen);
        painter.drawLine(x, y, x + 3 * h, y);
        painter.setPen(ink);
        // The name's baseline is set half an ascent below the stroke, which roughly centres the
        // text on it.
        painter.drawText(QPoint(x + 3 * h + w / 2, y + metrics.ascent() / 2 - 1), graph.legend);
    }
    painter.restore();
}

QString TBaseGraphWin::infoText() const {
    // A negative x gives an empty info line.
    if (mouse_.x() < 0) return {};
    const GraphTransform transform = canvasTransform();
    // Pixels go back to data through the transform the canvas was painted with.
    return QStringLiteral("X=%1  Y=%2").arg(transform.dataX(mouse_.x())).arg(transform.dataY(mouse_.y()));
}

void TBaseGraphWin::updateInfo() { info_->setText(infoText()); }

void TBaseGraphWin::canvasMouse(QEvent* event) {
    // The only callers are GraphCanvas's three mouse handlers, so the event is always a mouse
    // event.
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    mouse_ = at;
    // Only a left press starts a drag; the rubber band starts at zero size at the press point.
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        dragging_ = true;
        dragStart_ = at;
        band_->setGeometry(QRect(at, QSize()));
        band_->show();
    } else if (event->type() == QEvent::MouseMove && dragging_) {
        band_->setGeometry(QRect(dragStart_, at).normalized());
    } else if (event->type() == QEvent::MouseButtonRelease && dragging_) {
        dragging_ = false;
        band_->hide();
        // On release, the rectangle between the press and release points is handed to ZoomedRange,
        // and its result becomes the shown range.
        setCurrentRange(ZoomedRange(canvasTransform(), current_, dragStart_.x(), dragStart_.y(), at.x(), at.y()));
    }
    // The info line is refreshed after every mouse event, including plain moves.
    updateInfo();
}

void TBaseGraphWin::fullScale() { setCurrentRange(initial_); }

void TBaseGraphWin::askForScale() {
    // A cancelled dialog returns an empty optional and leaves the range unchanged.
    if (const std::optional<GraphRange> range = graphs::askScale(this, current_)) setCurrentRange(*range);
}

void TBaseGraphWin::paintPicture(QPainter& painter, const QRect& area) { paintGraph(painter, area, false); }

QSize TBaseGraphWin::shownSize() const { return canvas_->size(); }

void TBaseGraphWin::paintPrintedGraph(QPainter& painter, const QRectF& area, double line, bool colour) {
    // The page origin is taken as 0,0. With a width of 2000 and a line of 50, the margin is 100
    // and the graph starts at x 50 and y 125, 1925 wide and three fifths of the page high.
    const QRect page(0, 0, static_cast<int>(area.width()), static_cast<int>(area.height()));
    const int header = static_cast<int>(line);
    const int margin = page.width() / 20;
    const QRect graph(page.left() + margin / 2, page.top() + 5 * header / 2, page.width() - margin / 2 - margin / 4,
                      page.height() * 3 / 5);
    paintGraph(painter, graph, true, colour);
    // The extra text begins one header line below the graph.
    printExtra(painter, page, graph.bottom() + header);
}

void TBaseGraphWin::paintMoreCurves(QPainter&, const GraphTransform&, bool, bool) const {}

void TBaseGraphWin::printExtra(QPainter& painter, const QRect& page, int top) const {
    if (extraText_.isEmpty()) return;
    painter.drawText(QRect(page.left(), top, page.width(), page.bottom() - top), Qt::AlignLeft | Qt::AlignTop,
                     extraText_);
}

bool TBaseGraphWin::followSelection(int first, int last) {
    // Returns false when the selection band is disabled; otherwise it stores the residues and
    // repaints the canvas.
    if (!selectionEnabled_) return false;
    selectionFirst_ = first;
    selectionLast_ = last;
    canvas_->update();
    return true;
}

}  // namespace korva
