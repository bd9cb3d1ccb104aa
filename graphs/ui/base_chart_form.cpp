/*
 * A chart window base: a QChart with one x and one y value axis, a fixed set of line series on
 * both, a view that turns a left drag into either a zoom or a residue marker, a toolbar and popup
 * menu, and overlay items drawn inside the chart. Plot area and axis range changes all go through
 * updateOverlays, which redoes the ticks and the zero line and places the selection band and
 * marker. Dragging the marker sends underline notices to the parent window; followSelection draws
 * the parent's selection as a band. The Graph control dialog changes view options directly, except
 * line width, which it sends back as a notice. Printing renders the chart scene with a standard
 * palette and optionally black pens.
 */
#include "graphs/ui/base_chart_form.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QStyle>
#include <QChartView>
#include <QCheckBox>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QGraphicsItemGroup>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRubberBand>
#include <QTabWidget>
#include <QToolBar>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/settings.h"
#include "graphs/ui/graph_colours.h"
#include "graphs/ui/scale_dialog.h"
#include "platform/message_sink.h"
#include "platform/qt/colour_scheme.h"
#include "platform/qt/contrast.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

// The chart's view: hands the mouse to the window, draws the zoom band itself so that a band under 12 pixels is
// a click and not a zoom into a sliver.
class ChartView : public QChartView {
public:
    // Zooming uses its own band, so the chart view's rubber band is off; mouse tracking lets
    // button-less moves reach chartMouseMove for the position readout.
    ChartView(QChart* chart, TBaseChartForm* owner) : QChartView(chart, owner), owner_(owner) {
        setRenderHint(QPainter::Antialiasing);
        setRubberBand(QChartView::NoRubberBand);
        setMouseTracking(true);
        band_ = new QRubberBand(QRubberBand::Rectangle, viewport());
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Other buttons keep the chart view's default handling.
        if (event->button() != Qt::LeftButton) return QChartView::mousePressEvent(event);
        const QPointF at = chartPoint(event);
        // In marker mode the press goes to the window; otherwise it starts the zoom band at the
        // pressed pixel.
        if (owner_->markerAction()->isChecked()) {
            owner_->chartMousePress(at);
        } else {
            zooming_ = true;
            start_ = event->position().toPoint();
            band_->setGeometry(QRect(start_, QSize()));
            band_->show();
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (zooming_) band_->setGeometry(QRect(start_, event->position().toPoint()).normalized());
        // Every move is reported, with whether the left button is held.
        owner_->chartMouseMove(chartPoint(event), (event->buttons() & Qt::LeftButton) != 0);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QChartView::mouseReleaseEvent(event);
        // A press not spent on zooming ends as a marker release.
        if (!zooming_) return owner_->chartMouseRelease(chartPoint(event));
        zooming_ = false;
        band_->hide();
        const QRect band = QRect(start_, event->position().toPoint()).normalized();
        // A band under kMinZoomPixels in either direction counts as a click and just vanishes.
        if (band.width() < kMinZoomPixels || band.height() < kMinZoomPixels) return;
        // Corners go pixel to scene to chart to values on series 0's axes; min and max sort them,
        // since screen y grows downward and the drag may go either way.
        const QPointF a = chart()->mapToValue(chart()->mapFromScene(mapToScene(band.topLeft())), owner_->series(0));
        const QPointF b = chart()->mapToValue(chart()->mapFromScene(mapToScene(band.bottomRight())), owner_->series(0));
        owner_->axisX()->setRange(std::min(a.x(), b.x()), std::max(a.x(), b.x()));
        owner_->axisY()->setRange(std::min(a.y(), b.y()), std::max(a.y(), b.y()));
    }
    // A double click brings back the full scale.
    void mouseDoubleClickEvent(QMouseEvent*) override { owner_->fullScale(); }
    void contextMenuEvent(QContextMenuEvent* event) override { owner_->popupMenu()->exec(event->globalPos()); }

private:
    // Viewport pixels become chart item coordinates, the space of the overlay items and of
    // mapToValue.
    QPointF chartPoint(QMouseEvent* event) const { return chart()->mapFromScene(mapToScene(event->position().toPoint())); }

    TBaseChartForm* owner_;
    QRubberBand* band_;
    QPoint start_;
    bool zooming_ = false;
};

namespace {

// An axis step of 1, 2 or 5 times a power of ten giving about ten labels.
double niceStep(double span) {
    // A zero, negative or NaN span gives 1. Span 37: raw 3.7, decade 1, first factor reaching it
    // is 5. Span 0.8: raw 0.08, decade 0.01, gives 0.1.
    if (!(span > 0)) return 1;
    const double raw = span / 10;
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (decade * factor >= raw) return decade * factor;
    return decade * 10;
}

}  // namespace

TBaseChartForm::TBaseChartForm(QWidget* parent) : GraphWindowBase(parent) {
    chart_ = new QChart;
    chart_->legend()->setAlignment(Qt::AlignBottom);
    axisX_ = new QValueAxis;
    axisY_ = new QValueAxis;
    axisX_->setTitleText(QStringLiteral("Residue"));
    axisX_->setLabelFormat(QStringLiteral("%d"));
    axisY_->setGridLineVisible(false);
    axisX_->setGridLineVisible(false);
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    // The label format must follow the range before the chart lays the axis out: set later (with the ticks, once
    // the plot area is known), the labels keep the room of the old format and are cut to "...".
    connect(axisY_, &QValueAxis::rangeChanged, this, [this](qreal low, qreal high) {
        axisY_->setLabelFormat(niceStep(high - low) >= 1 ? QStringLiteral("%d") : QStringLiteral("%.2f"));
    });
    // All series share both axes, which is why values can be mapped against series 0 for any of
    // them.
    for (int i = 0; i < kChartSeries; ++i) {
        auto* line = new QLineSeries;
        line->setName(QStringLiteral("s%1").arg(i + 1));
        chart_->addSeries(line);
        line->attachAxis(axisX_);
        line->attachAxis(axisY_);
        series_[static_cast<size_t>(i)] = line;
        // The legend lists only the first series unless a derived window fills the others.
        chart_->legend()->markers(line).front()->setVisible(i == 0);
    }
    // The chart follows the window's palette; printing swaps this briefly.
    qt::FollowPalette(chart_, palette());
    applySeriesColours();

    view_ = new ChartView(chart_, this);
    // Overlay items are children of the chart item, stacked marker above band above zero line.
    markerItem_ = new QGraphicsPathItem(chart_);
    markerItem_->setPen(QPen(Qt::red, 1));
    markerItem_->setZValue(20);
    bandItem_ = new QGraphicsRectItem(chart_);
    bandItem_->setPen(Qt::NoPen);
    bandItem_->setBrush(QColor(0, 120, 215, 50));
    bandItem_->setZValue(10);
    bandItem_->hide();
    zeroItems_ = new QGraphicsItemGroup(chart_);
    zeroItems_->setZValue(5);

    toolBar_ = new QToolBar(this);
    popup_ = new QMenu(this);
    // Adds a toolbar action and, when menuText is not empty, a popup entry calling the same slot.
    auto add = [this](const QString& text, const QString& menuText, auto slot) {
        QAction* action = toolBar_->addAction(text);
        connect(action, &QAction::triggered, this, slot);
        if (!menuText.isEmpty()) connect(popup_->addAction(menuText), &QAction::triggered, this, slot);
        return action;
    };
    add(QStringLiteral("Full scale"), QStringLiteral("&Full Scale"), &TBaseChartForm::fullScale);
    add(QStringLiteral("Set scale"), QStringLiteral("&Set scale"), &TBaseChartForm::askForScale);
    gridAction_ = toolBar_->addAction(QStringLiteral("Grid on/off"));
    gridAction_->setCheckable(true);
    connect(gridAction_, &QAction::toggled, this, &TBaseChartForm::setGrid);
    markerAction_ = toolBar_->addAction(QStringLiteral("Sequence marker"));
    markerAction_->setCheckable(true);
    // The marker stays unavailable until a derived window calls setMarkerAllowed(true).
    markerAction_->setEnabled(false);
    connect(markerAction_, &QAction::toggled, this, &TBaseChartForm::setMarkerMode);
    controlAction_ = toolBar_->addAction(QStringLiteral("Graph control"));
    controlAction_->setCheckable(true);
    connect(controlAction_, &QAction::toggled, this, &TBaseChartForm::showGraphControl);
    add(QStringLiteral("Save to disk"), QStringLiteral("Save to &file"), [this] { savePicture(); });
    // The toolbar's Copy has no popup entry; the popup's bitmap and metafile entries both call
    // copyPicture too.
    add(QStringLiteral("Copy"), QString(), &TBaseChartForm::copyPicture);
    connect(popup_->addAction(QStringLiteral("&Copy as bitmap")), &QAction::triggered, this, &TBaseChartForm::copyPicture);
    connect(popup_->addAction(QStringLiteral("Copy as &metafile")), &QAction::triggered, this, &TBaseChartForm::copyPicture);
    add(QStringLiteral("Print"), QStringLiteral("&Print"), [this] { printWindow(); });
    add(QStringLiteral("Exit"), QStringLiteral("E&xit"), [this] { closeWindow(); });
    popup_->addSeparator();

    info_ = new QLabel(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(toolBar_);
    layout->addWidget(view_, 1);
    bottomRow_ = new QHBoxLayout;
    bottomRow_->addWidget(info_, 1);
    layout->addLayout(bottomRow_);
    control_ = new GraphControlDialog(this);
    // Closing the dialog with Done unchecks the toolbar button, so they stay in step.
    connect(control_, &GraphControlDialog::done, this, [this] { controlAction_->setChecked(false); });

    // Any change to plot area or either axis range redoes ticks, zero line, band and marker.
    connect(chart_, &QChart::plotAreaChanged, this, &TBaseChartForm::updateOverlays);
    connect(axisX_, &QValueAxis::rangeChanged, this, &TBaseChartForm::updateOverlays);
    connect(axisY_, &QValueAxis::rangeChanged, this, &TBaseChartForm::updateOverlays);
    resize(760, 480);
}

TBaseChartForm::~TBaseChartForm() = default;

QChartView* TBaseChartForm::chartView() const { return view_; }

void TBaseChartForm::applySeriesColours() {
    for (int i = 0; i < kChartSeries; ++i) {
        // Series i takes settings colour 7 + i; pens and legend markers both follow it.
        const QColor colour = graphs::settingsColour(7 + i);
        QLineSeries* line = series_[static_cast<size_t>(i)];
        // The settings' dark curve colours vanish on a dark chart: lightened there just enough to read.
        line->setPen(QPen(qt::ReadableOnDark(graphs::halfBright(colour), chart_->backgroundBrush().color()), wide_ ? 2 : 1));
        for (QLegendMarker* marker : chart_->legend()->markers(line)) marker->setBrush(colour);
    }
}

void TBaseChartForm::setMarkerAllowed(bool allowed) {
    // The action's enabled state follows, so the marker button is grey when not allowed.
    markerAllowed_ = allowed;
    markerAction_->setEnabled(allowed);
}

GraphRange TBaseChartForm::fullScaleRange() const {
    // With no points at all the range stays 0 to 1 on both axes; the first point found replaces
    // those defaults.
    double minX = 0, maxX = 1, minY = 0, maxY = 1;
    bool any = false;
    for (QLineSeries* line : series_) {
        for (const QPointF& point : line->points()) {
            if (!any) minX = maxX = point.x(), minY = maxY = point.y(), any = true;
            minX = std::min(minX, point.x());
            maxX = std::max(maxX, point.x());
            minY = std::min(minY, point.y());
            maxY = std::max(maxY, point.y());
        }
    }
    return MakeGraphRange(static_cast<int>(std::floor(minX)), static_cast<int>(std::ceil(maxX)),
                          static_cast<int>(std::floor(minY)), static_cast<int>(std::ceil(maxY)));
}

void TBaseChartForm::fullScale() { setScale(fullScaleRange()); }

void TBaseChartForm::setScale(const GraphRange& range) {
    // GraphRange's x bounds set the x axis; its y bounds set the y axis.
    axisX_->setRange(range.firstX, range.lastX);
    axisY_->setRange(range.lowY, range.highY);
}

void TBaseChartForm::askForScale() {
    // The current axes are rounded to whole numbers before the dialog shows them; a cancelled
    // dialog leaves the scale alone.
    const GraphRange current =
        MakeGraphRange(static_cast<int>(std::lround(axisX_->min())), static_cast<int>(std::lround(axisX_->max())),
                       static_cast<int>(std::lround(axisY_->min())), static_cast<int>(std::lround(axisY_->max())));
    if (const std::optional<GraphRange> range = graphs::askScale(this, current)) setScale(*range);
}

void TBaseChartForm::setGrid(bool on) {
    // Keeps the toolbar button in step when called from elsewhere; the toggled signal then calls
    // back with the same value.
    if (gridAction_->isChecked() != on) gridAction_->setChecked(on);
    axisX_->setGridLineVisible(on);
    axisY_->setGridLineVisible(on);
}

void TBaseChartForm::setMarkerMode(bool on) {
    if (markerAction_->isChecked() != on) {
        markerAction_->setChecked(on);
        return;   // the toggled signal comes back here
    }
    // Leaving marker mode removes the marker and the parent's underlines.
    if (!on) {
        clearMarker();
        sendToParent({qt::Notification::ClearUnderlines});
    }
}

void TBaseChartForm::showGraphControl(bool on) {
    // Same round trip as marker mode: the button is set and its toggled signal calls back to show
    // or hide.
    if (controlAction_->isChecked() != on) {
        controlAction_->setChecked(on);
        return;
    }
    control_->setVisible(on);
}

void TBaseChartForm::setLegendHidden(bool hidden) { chart_->legend()->setVisible(!hidden); }

void TBaseChartForm::setZoom90(bool on) {
    // The view drawn at 90 %: the chart keeps a twentieth of the view free on each side.
    const int x = on ? view_->width() / 20 : 0;
    const int y = on ? view_->height() / 20 : 0;
    chart_->setMargins(QMargins(x + 4, y + 4, x + 4, y + 4));
}

void TBaseChartForm::setSeriesWidth(bool wide) {
    // The width flag is read by applySeriesColours and setBlackAndWhite.
    wide_ = wide;
    applySeriesColours();
}

void TBaseChartForm::setSeriesColour(int index, const QColor& colour) {
    // Indices out of range and invalid colours are ignored; the colour is written to settings,
    // then pens and dialog buttons refresh.
    if (index < 0 || index >= kChartSeries || !colour.isValid()) return;
    graphs::setSettingsColour(7 + index, colour);
    applySeriesColours();
    control_->refreshColourButtons();
}

void TBaseChartForm::setBlackAndWhite(bool on) {
    // Switching off restores the settings colours.
    if (!on) return applySeriesColours();
    for (QLineSeries* line : series_) {
        line->setPen(QPen(Qt::black, wide_ ? 2 : 1));
        for (QLegendMarker* marker : chart_->legend()->markers(line)) marker->setBrush(Qt::black);
    }
}

// --- Marker, selection band and the zero line ------------------------------------------------------------------

int TBaseChartForm::residueAt(double chartX) const {
    // Chart x is mapped at the plot's middle height and rounded: 12.6 gives residue 13; results
    // are clamped to 1 through the length, and to 1 when the length is 0.
    const QPointF value = chart_->mapToValue(QPointF(chartX, chart_->plotArea().center().y()), series_[0]);
    const int residue = static_cast<int>(std::lround(value.x()));
    return std::clamp(residue, 1, std::max(1, record_.length));
}

void TBaseChartForm::clearMarker() {
    // An empty path hides the marker; a start of 0 also stops updateOverlays from redrawing it.
    markerItem_->setPath(QPainterPath());
    markerStart_ = markerEnd_ = 0;
    markerDragging_ = false;
    markerLabel_.clear();
}

void TBaseChartForm::sendToParent(const qt::Notice& notice) {
    // Without a parent window the notice goes nowhere.
    if (ChildWindow* parent = parentWindow()) qt::sendNotice(parent, notice);
}

void TBaseChartForm::chartMousePress(QPointF at) {
    // Presses count only when the marker is allowed and its mode is on.
    if (!markerAllowed_ || !markerAction_->isChecked()) return;
    // The parent's old underlines go before the new marker starts at the pressed residue.
    sendToParent({qt::Notification::ClearUnderlines});
    clearMarker();
    markerPress_ = at;
    markerCurrentX_ = at.x();
    markerStart_ = markerEnd_ = residueAt(at.x());
    markerDragging_ = true;
    markerLabel_ = QStringLiteral("[%1] ").arg(markerStart_);
    updateOverlays();
    info_->setText(infoText());
}

void TBaseChartForm::chartMouseMove(QPointF at, bool dragging) {
    mouse_ = at;
    // The marker follows only a drag that began with a marker press.
    if (markerDragging_ && dragging) {
        markerCurrentX_ = at.x();
        const int residue = residueAt(at.x());
        if (residue != markerEnd_) {
            markerEnd_ = residue;
            // Moving back over residues must take their underline away again, so the range is set afresh.
            sendToParent({qt::Notification::ClearUnderlines});
            // Dragging back from residue 20 to 15 underlines 15 to 20.
            const int first = std::min(markerStart_, markerEnd_);
            const int last = std::max(markerStart_, markerEnd_);
            sendToParent(qt::UnderlineRangeNotice{first, last, qt::UnderlineMode::Set}.encode());
        }
        markerLabel_ = QStringLiteral("[%1-%2]  ").arg(markerStart_).arg(markerEnd_);
        updateOverlays();
    }
    info_->setText(infoText());
}

void TBaseChartForm::chartMouseRelease(QPointF at) {
    if (!markerDragging_) return;
    // The release point is applied as a last drag step before dragging stops.
    chartMouseMove(at, true);
    markerDragging_ = false;   // the marker stays drawn until the next press
}

QString TBaseChartForm::infoText() const {
    // A negative stored mouse x gives only the marker label, without the x and y readout.
    if (mouse_.x() < 0) return markerLabel_;
    const QPointF value = chart_->mapToValue(mouse_, series_[0]);
    // x has xDecimals_ decimals, y one.
    return markerLabel_ + QString::asprintf("x: %5.*f   y: %5.*f", xDecimals_, value.x(), 1, value.y());
}

// An empty rectangle means no selection band is shown.
QRectF TBaseChartForm::selectionBand() const { return bandItem_->isVisible() ? bandItem_->rect() : QRectF(); }

QStringList TBaseChartForm::zeroLineLabels() const { return zeroLabels_; }

std::vector<QRectF> TBaseChartForm::zeroLineLabelBoxes() const {
    std::vector<QRectF> boxes;
    for (QGraphicsItem* item : zeroItems_->childItems())
        if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item)) boxes.push_back(text->mapRectToParent(text->boundingRect()));
    return boxes;
}

void TBaseChartForm::updateZeroLine() {
    // Old line, labels and ticks are deleted before the zero line is drawn again.
    for (QGraphicsItem* item : zeroItems_->childItems()) {
        zeroItems_->removeFromGroup(item);
        delete item;
    }
    zeroLabels_.clear();
    // Ticks are anchored at 0 with the nice step: an x span of 120 gives step 20, ticks at 0, 20,
    // and on up to 120.
    const double step = niceStep(axisX_->max() - axisX_->min());
    axisX_->setTickType(QValueAxis::TicksDynamic);
    axisX_->setTickAnchor(0);
    axisX_->setTickInterval(step);
    const double yStep = niceStep(axisY_->max() - axisY_->min());
    axisY_->setTickType(QValueAxis::TicksDynamic);
    axisY_->setTickAnchor(0);
    axisY_->setTickInterval(yStep);
    axisY_->setLabelFormat(yStep >= 1 ? QStringLiteral("%d") : QStringLiteral("%.2f"));
    // Only a y range strictly straddling zero gets the zero line; a range ending at 0 keeps the
    // normal axis labels.
    const bool atZero = axisY_->min() < 0 && axisY_->max() > 0;
    // Hidden labels would let the chart take their room and squeeze the axis title to an ellipsis; clear ones
    // keep the layout.
    const QColor ink = chart_->titleBrush().color();
    axisX_->setLabelsBrush(atZero ? QBrush(Qt::transparent) : QBrush(ink));
    zeroLineMode_ = atZero;
    if (!atZero) return;
    // Below zero the residue numbers would sit far from the curve's middle: they go to the zero line, on the
    // side of it the curves leave free there (below when both are free), so that no curve runs through a number.
    const QRectF plot = chart_->plotArea();
    // The zero line runs the plot's full width at the pixel height of y = 0.
    const QPointF left = chart_->mapToPosition(QPointF(axisX_->min(), 0), series_[0]);
    auto* line = new QGraphicsLineItem(plot.left(), left.y(), plot.right(), left.y());
    line->setPen(QPen(Qt::gray, 1));
    zeroItems_->addToGroup(line);
    std::vector<QLineF> curve;   // the visible curves' segments on screen
    // Only segments that reach into the shown x range are collected, hidden series skipped.
    for (QLineSeries* s : series_) {
        if (!s->isVisible()) continue;
        const QList<QPointF> points = s->points();
        for (qsizetype i = 1; i < points.size(); ++i)
            if (points[i].x() >= axisX_->min() && points[i - 1].x() <= axisX_->max())
                curve.emplace_back(chart_->mapToPosition(points[i - 1], s), chart_->mapToPosition(points[i], s));
    }
    // A label box counts as crossed when a segment ends inside it or cuts one of its four edges.
    const auto crosses = [&](const QRectF& box) {
        const QLineF edges[] = {{box.topLeft(), box.topRight()}, {box.topRight(), box.bottomRight()},
                                {box.bottomRight(), box.bottomLeft()}, {box.bottomLeft(), box.topLeft()}};
        for (const QLineF& segment : curve) {
            if (box.contains(segment.p1()) || box.contains(segment.p2())) return true;
            for (const QLineF& edge : edges)
                if (segment.intersects(edge) == QLineF::BoundedIntersection) return true;
        }
        return false;
    };
    const QFont font = axisX_->labelsFont();
    // Starts at the first multiple of the step in range; the tiny tolerance keeps the last tick
    // despite rounding in the repeated adds.
    for (double x = std::ceil(axisX_->min() / step) * step; x <= axisX_->max() + step * 1e-9; x += step) {
        const QPointF at = chart_->mapToPosition(QPointF(x, 0), series_[0]);
        auto* text = new QGraphicsSimpleTextItem(QString::number(x, 'f', 0));
        text->setFont(font);
        text->setBrush(ink);
        const QSizeF size = text->boundingRect().size();
        const QRectF below(QPointF(at.x() - size.width() / 2, at.y() + 2), size);
        const QRectF above(QPointF(at.x() - size.width() / 2, at.y() - 2 - size.height()), size);
        // A label moves above the line only when below is crossed and above is free.
        text->setPos(crosses(below) && !crosses(above) ? above.topLeft() : below.topLeft());
        zeroItems_->addToGroup(text);
        zeroLabels_ << text->text();
        // Each label gets a 3-pixel tick down from the zero line.
        auto* tick = new QGraphicsLineItem(at.x(), at.y(), at.x(), at.y() + 3);
        tick->setPen(QPen(ink, 1));
        zeroItems_->addToGroup(tick);
    }
}

void TBaseChartForm::updateOverlays() {
    updateZeroLine();
    const QRectF plot = chart_->plotArea();
    // A first residue of 0 or less means no selection, so the band is hidden.
    if (selectionFirst_ > 0) {
        // The band covers the points of the first and the last residue, half a residue either side.
        const double x1 = chart_->mapToPosition(QPointF(selectionFirst_ - 0.5, 0), series_[0]).x();
        const double x2 = chart_->mapToPosition(QPointF(selectionLast_ + 0.5, 0), series_[0]).x();
        bandItem_->setRect(QRectF(QPointF(std::max(plot.left(), x1), plot.top()),
                                  QPointF(std::min(plot.right(), x2), plot.bottom())));
        bandItem_->show();
    } else {
        bandItem_->hide();
    }
    // The marker is drawn in pixels from the press point to the current x, with 9-pixel end bars.
    if (markerStart_ > 0) {
        const double row = markerPress_.y();
        const double x1 = markerPress_.x();
        const double x2 = markerCurrentX_;
        QPainterPath path;
        path.moveTo(x1, row);
        path.lineTo(x2, row);
        for (double x : {x1, x2}) {
            path.moveTo(x, row - 4.5);
            path.lineTo(x, row + 4.5);
        }
        markerItem_->setPath(path);
    }
}

// --- Pictures and printing --------------------------------------------------------------------------------------

void TBaseChartForm::paintPicture(QPainter& painter, const QRect& area) {
    // The whole chart scene area is drawn into the given rectangle.
    chart_->scene()->render(&painter, area, chart_->sceneBoundingRect());
}

QSize TBaseChartForm::shownSize() const { return view_->size(); }

void TBaseChartForm::paintPrintedGraph(QPainter& painter, const QRectF& page, double line, bool colour) {
    // The chart starts five lines down the page.
    const double top = page.top() + 5 * line;
    // A view with no size yet falls back to 800 × 500 for the aspect ratio.
    const QSize shown = shownSize().isEmpty() ? QSize(800, 500) : shownSize();
    // Height keeps the view's aspect, capped to leave three lines: page width 600 with a 760 × 480
    // view gives about 379.
    const double height = std::min(page.height() - top - 3 * line, page.width() * shown.height() / shown.width());
    const QRectF target(page.left(), top, page.width(), height);
    // Black pens are set only for the render and restored right after.
    if (!colour) setBlackAndWhite(true);
    // Paper stays white under a dark desktop.
    qt::FollowPalette(chart_, QApplication::style()->standardPalette());
    chart_->scene()->render(&painter, target, chart_->sceneBoundingRect());
    qt::FollowPalette(chart_, palette());
    if (!colour) setBlackAndWhite(false);
    // The info line goes half a line below the chart.
    painter.drawText(QRectF(page.left(), target.bottom() + line / 2, page.width(), 2 * line), Qt::AlignLeft | Qt::AlignTop,
                     printInfoLine());
}

bool TBaseChartForm::followSelection(int first, int last) {
    // Any first and last are stored as given; the band draws only when first is above 0.
    selectionFirst_ = first;
    selectionLast_ = last;
    updateOverlays();
    return true;
}

bool TBaseChartForm::handleNotice(const qt::Notice& notice) {
    using N = qt::Notification;
    switch (notice.id) {
        case N::SetSeriesWidth:
            // The notice carries the wide flag, as sent by the Graph control dialog.
            setSeriesWidth(qt::SeriesWidthNotice::decode(notice).wide);
            return true;
        case N::SettingsChanged:
            // The settings dialog may have changed the colour table the series are drawn in.
            applySeriesColours();
            control_->refreshColourButtons();
            return true;
        default:
            return GraphWindowBase::handleNotice(notice);
    }
}

// --- Graph control ----------------------------------------------------------------------------------------------

GraphControlDialog::GraphControlDialog(TBaseChartForm* chart) : QDialog(chart, Qt::Tool | Qt::WindowStaysOnTopHint), chart_(chart) {
    setWindowTitle(QStringLiteral("Graph control"));
    auto* layout = new QVBoxLayout(this);
    auto* pages = new QTabWidget(this);
    auto* view = new QWidget(pages);
    auto* viewLayout = new QVBoxLayout(view);
    hideLegend_ = new QCheckBox(QStringLiteral("&Hide legend"), view);
    zoom90_ = new QCheckBox(QStringLiteral("90%"), view);
    wideLines_ = new QCheckBox(QStringLiteral("Wide lines"), view);
    viewLayout->addWidget(hideLegend_);
    viewLayout->addWidget(zoom90_);
    viewLayout->addWidget(wideLines_);
    viewLayout->addStretch();
    pages->addTab(view, QStringLiteral("View"));
    auto* colours = new QWidget(pages);
    auto* colourLayout = new QVBoxLayout(colours);
    auto* box = new QGroupBox(QStringLiteral("Global graph default colors"), colours);
    auto* boxLayout = new QVBoxLayout(box);
    for (int i = 0; i < kChartSeries; ++i) {
        auto* button = new QPushButton(QStringLiteral("Graph %1").arg(i + 1), box);
        boxLayout->addWidget(button);
        colourButtons_[static_cast<size_t>(i)] = button;
        // Each button opens a colour dialog on its series' current settings colour; only an
        // accepted choice is applied.
        connect(button, &QPushButton::clicked, this, [this, i] {
            QColorDialog dialog(graphs::settingsColour(7 + i), this);
            if (qt::runModal(dialog) == QDialog::Accepted) chart_->setSeriesColour(i, dialog.currentColor());
        });
    }
    colourLayout->addWidget(box);
    pages->addTab(colours, QStringLiteral("Color"));
    layout->addWidget(pages);
    auto* doneButton = new QPushButton(QStringLiteral("&Done"), this);
    layout->addWidget(doneButton);
    connect(hideLegend_, &QCheckBox::toggled, chart_, &TBaseChartForm::setLegendHidden);
    connect(zoom90_, &QCheckBox::toggled, chart_, &TBaseChartForm::setZoom90);
    // Wide lines go to the chart as a notice, handled by handleNotice and setSeriesWidth.
    connect(wideLines_, &QCheckBox::toggled, this, [this](bool on) {
        qt::sendNotice(chart_, qt::SeriesWidthNotice{on}.encode());
    });
    connect(doneButton, &QPushButton::clicked, this, [this] {
        // Done only hides the dialog; done() lets the chart uncheck its toolbar button.
        hide();
        emit done();
    });
    refreshColourButtons();
}

void GraphControlDialog::refreshColourButtons() {
    // Each button's text takes its series' settings colour.
    for (int i = 0; i < kChartSeries; ++i) {
        QPalette palette = colourButtons_[static_cast<size_t>(i)]->palette();
        palette.setColor(QPalette::ButtonText, graphs::settingsColour(7 + i));
        colourButtons_[static_cast<size_t>(i)]->setPalette(palette);
    }
}

}  // namespace korva
