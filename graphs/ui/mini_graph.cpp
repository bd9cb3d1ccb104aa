#include "graphs/ui/mini_graph.h"

#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>

namespace korva {

namespace {

const QColor kBand(195, 255, 255);

QPen screenPen(int list) {
    switch (list) {
        case kMapPeptides:
        case kMapMissedCleavage: return QPen(QColor(192, 192, 192), 1, Qt::DotLine);
        case kMapMatch: return QPen(Qt::blue, 1);
        case kMapModifiedMatch: return QPen(Qt::gray, 1);
        default: return QPen(Qt::black, 1);
    }
}

}  // namespace

tMiniGraph::tMiniGraph(QWidget* parent) : QWidget(parent) { setMinimumHeight(60); }

void tMiniGraph::setWindow(double low, double high) {
    map_.setWindow(low, high);
    update();
}

void tMiniGraph::reset() {
    map_.reset();
    update();
}

void tMiniGraph::setMarks(int list, std::vector<double> masses) {
    map_.setMarks(list, std::move(masses));
    update();
}

void tMiniGraph::paintMap(QPainter& painter, const QRect& area, bool printing) const {
    painter.save();
    const QFontMetrics metrics(painter.font(), painter.device());
    // Printers that report fewer than 16 colours keep a white band; those that report none are taken as colour.
    const int colours = painter.device()->colorCount();
    if (!printing || colours >= 16 || colours <= 0) painter.fillRect(area, kBand);
    const double width = area.width();
    const double height = area.height();
    const double centre = area.top() + height / 2;
    painter.setPen(Qt::black);
    painter.drawLine(QPointF(area.left(), centre), QPointF(area.right(), centre));
    for (const MiniMapTick& tick : map_.ticks()) {
        const double x = area.left() + map_.pixelOf(tick.mass, width);
        const double length = tick.labelled ? height / 10 : height / 20;
        painter.drawLine(QPointF(x, centre - length), QPointF(x, centre + length));
        if (tick.labelled) {
            const QString label = QString::number(tick.mass, 'f', 0);
            painter.drawText(QPointF(x - metrics.horizontalAdvance(label) / 2.0, centre + length + metrics.ascent()), label);
        }
    }
    const double digit = metrics.horizontalAdvance(QLatin1Char('0'));
    int upCaptions = 0;
    int downCaptions = 0;
    for (int list = 0; list < kMiniMapLists; ++list) {
        const MiniMapMarks& marks = map_.list(list);
        QPen pen = screenPen(list);
        if (printing) {
            pen.setWidthF(map_.printedStrokeWidth(list, digit));
            pen.setStyle(Qt::SolidLine);
        }
        painter.setPen(pen);
        const bool down = map_.strokeDown(list);
        const double length = map_.strokeLength(list, height);
        for (double mass : marks.masses) {
            if (mass < map_.low() || mass > map_.high()) continue;
            const double x = area.left() + map_.pixelOf(mass, width);
            painter.drawLine(QPointF(x, centre), QPointF(x, down ? centre + length : centre - length));
        }
        if (marks.caption.empty() || marks.masses.empty()) continue;
        int& slot = down ? downCaptions : upCaptions;
        const double x = area.left() + 2 + 12 * digit * slot++;
        const double y = down ? area.bottom() - metrics.descent() : area.top() + metrics.ascent();
        painter.setPen(pen.color());
        painter.drawText(QPointF(x, y), QStringLiteral("- ") + QString::fromStdString(marks.caption));
    }
    if (map_.anchor() >= 0) {
        const QString text = QString::number(map_.anchor(), 'f', 1);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(area.right() - metrics.horizontalAdvance(text) - 2, area.bottom() - metrics.descent()), text);
    }
    painter.restore();
}

void tMiniGraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintMap(painter, rect(), false);
}

void tMiniGraph::mousePressEvent(QMouseEvent* event) {
    map_.click(map_.massAt(event->position().x(), width()));
    update();
}

}  // namespace korva
