#include "platform/qt/stick_chart.h"

#include "platform/qt/colour_scheme.h"

#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>
#include <optional>

namespace korva::qt {

StickChart::StickChart(QWidget* parent) : QChartView(new QChart, parent) {
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::HorizontalRubberBand);
    xAxis_ = new QValueAxis(this);
    yAxis_ = new QValueAxis(this);
    chart()->addAxis(xAxis_, Qt::AlignBottom);
    chart()->addAxis(yAxis_, Qt::AlignLeft);
    FollowPalette(chart(), palette());
    xAxis_->setLabelFormat(QStringLiteral("%.0f"));
    yAxis_->setLabelFormat(QStringLiteral("%.0f"));
    connect(chart(), &QChart::plotAreaChanged, this, &StickChart::placeLabels);
    connect(xAxis_, &QValueAxis::rangeChanged, this, &StickChart::placeLabels);
    connect(yAxis_, &QValueAxis::rangeChanged, this, &StickChart::placeLabels);
}

void StickChart::setTitles(const QString& title, const QString& xTitle, const QString& yTitle) {
    chart()->setTitle(title);
    xAxis_->setTitleText(xTitle);
    yAxis_->setTitleText(yTitle);
}

void StickChart::clearSeries() {
    for (QLineSeries* s : series_) {
        chart()->removeSeries(s);
        delete s;
    }
    series_.clear();
    for (Labelled& l : labels_) delete l.item;
    labels_.clear();
    xLow_ = 0;
    xHigh_ = 1;
    yHigh_ = 1;
}

void StickChart::addSeries(const QString& name, const QColor& colour, const std::vector<ChartStick>& sticks) {
    auto* series = new QLineSeries;
    series->setName(name);
    series->setColor(colour);
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(sticks.size()) * 3);
    std::vector<ChartStick> sorted = sticks;
    std::sort(sorted.begin(), sorted.end(), [](const ChartStick& a, const ChartStick& b) { return a.x < b.x; });
    const bool first = series_.empty();
    for (const ChartStick& s : sorted) {
        points << QPointF(s.x, 0) << QPointF(s.x, s.height) << QPointF(s.x, 0);
        if (first && &s == &sorted.front()) xLow_ = xHigh_ = s.x;
        xLow_ = std::min(xLow_, s.x);
        xHigh_ = std::max(xHigh_, s.x);
        yHigh_ = std::max(yHigh_, s.height);
        if (!s.label.isEmpty()) {
            auto* item = new QGraphicsSimpleTextItem(s.label, chart());
            item->setBrush(colour);
            QFont font = item->font();
            font.setPointSizeF(std::max(6.0, font.pointSizeF() * 0.8));
            item->setFont(font);
            labels_.push_back({QPointF(s.x, s.height), item});
        }
    }
    series->replace(points);
    chart()->addSeries(series);
    series->attachAxis(xAxis_);
    series->attachAxis(yAxis_);
    series_.push_back(series);
    fitAxes();
}

void StickChart::fitAxes() {
    const double margin = std::max(1.0, (xHigh_ - xLow_) * 0.03);
    xAxis_->setRange(std::max(0.0, xLow_ - margin), xHigh_ + margin);
    yAxis_->setRange(0, yHigh_ * 1.12);
    // Round tick values; six ticks keep the highest stick near the top of the plot after rounding.
    xAxis_->setTickCount(6);
    yAxis_->setTickCount(6);
    xAxis_->applyNiceNumbers();
    yAxis_->applyNiceNumbers();
    placeLabels();
}

void StickChart::resetZoom() {
    chart()->zoomReset();
    fitAxes();
}

void StickChart::zoomTo(double low, double high) {
    if (high <= low) return;
    xAxis_->setRange(low, high);
}

std::vector<QGraphicsSimpleTextItem*> StickChart::visibleLabels() const {
    std::vector<QGraphicsSimpleTextItem*> items;
    for (const Labelled& l : labels_)
        if (l.item->isVisible()) items.push_back(l.item);
    return items;
}

std::vector<std::optional<QPointF>> PlaceLabelBoxes(const std::vector<LabelRequest>& labels, const QRectF& area) {
    // Taller sticks claim their place first: they are the peaks a reader looks for. A label that would cover one
    // already placed climbs a row at a time above its stick; one that finds no free row below the top of the plot
    // is left out until a zoom gives it room, so no two labels are ever drawn over each other.
    std::vector<std::size_t> order(labels.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return labels[a].anchor.y() < labels[b].anchor.y();  // smaller y = taller stick on screen
    });
    std::vector<std::optional<QPointF>> places(labels.size());
    std::vector<QRectF> taken;
    taken.reserve(labels.size());
    for (std::size_t i : order) {
        const LabelRequest& l = labels[i];
        const double left = std::clamp(l.anchor.x() - l.size.width() / 2, area.left(),
                                       std::max(area.left(), area.right() - l.size.width()));
        double top = std::max(area.top(), l.anchor.y() - l.size.height() - 1);
        for (;;) {
            const QRectF box(QPointF(left, top), l.size);
            const auto clash = std::find_if(taken.begin(), taken.end(), [&](const QRectF& t) { return t.intersects(box); });
            if (clash == taken.end()) {
                taken.push_back(box);
                places[i] = box.topLeft();
                break;
            }
            const double above = clash->top() - l.size.height();
            if (above < area.top() - 0.5) break;
            top = above;
        }
    }
    return places;
}

void StickChart::placeLabels() {
    const QRectF area = chart()->plotArea();
    std::vector<LabelRequest> requests;
    std::vector<Labelled*> shown;
    for (Labelled& l : labels_) {
        const bool inside = area.isValid() && l.point.x() >= xAxis_->min() && l.point.x() <= xAxis_->max();
        l.item->setVisible(false);
        if (!inside) continue;
        requests.push_back({chart()->mapToPosition(l.point), l.item->boundingRect().size()});
        shown.push_back(&l);
    }
    const std::vector<std::optional<QPointF>> places = PlaceLabelBoxes(requests, area);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (!places[i]) continue;
        shown[i]->item->setPos(*places[i]);
        shown[i]->item->setVisible(true);
    }
}

void StickChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    placeLabels();
}

void StickChart::mouseReleaseEvent(QMouseEvent* event) {
    // A right click resets the zoom, as the rubber band's own reset does, and the labels follow.
    QChartView::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton) resetZoom();
    placeLabels();
}

PictureSource StickChart::picture() {
    return {[this](QPainter& painter, const QRect& area) { render(&painter, area, rect()); }, size(), chart()->title()};
}

bool StickChart::savePng(const QString& path) { return writePicture(path, picture(), PictureFormat::Png); }

bool StickChart::saveSvg(const QString& path) { return writePicture(path, picture(), PictureFormat::Svg); }

void StickChart::copyPicture() { qt::copyPicture(picture()); }

}  // namespace korva::qt
