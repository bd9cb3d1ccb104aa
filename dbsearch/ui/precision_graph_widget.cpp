/*
 * Draws the precision graph of a set of points on a white ground. setPoints stores the points and
 * schedules a repaint. drawing() has LayOutPrecisionGraph fit strokes and texts to the widget's
 * current size and font, and paintEvent renders exactly those shapes.
 */
#include "dbsearch/ui/precision_graph_widget.h"

#include <QPainter>

#include "platform/qt/qt_text.h"

namespace korva {

namespace {
// Colours arrive packed with red in the low byte and blue in bits 16 to 23, so 0x0000FF gives pure
// red.
QColor colourOf(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
}  // namespace

PrecisionGraphWidget::PrecisionGraphWidget(QWidget* parent) : QWidget(parent) {
    setToolTip(QString::fromLatin1(kPrecisionGraphTitle.data(), static_cast<int>(kPrecisionGraphTitle.size())));
}

void PrecisionGraphWidget::setPoints(PrecisionPoints points) {
    points_ = std::move(points);
    update();
}

PrecisionDrawing PrecisionGraphWidget::drawing() const {
    const QFontMetrics metrics(font());
    // A 2-pixel margin on every side: a 600 by 150 widget is laid out in 596 by 146 starting at
    // (2,2). The line height and the width of a '0' let the layout size its labels.
    return LayOutPrecisionGraph(points_, 2, 2, width() - 4, height() - 4, metrics.height(),
                                metrics.horizontalAdvance(QLatin1Char('0')));
}

void PrecisionGraphWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The marks' colours are chosen for white, as on paper.
    painter.fillRect(rect(), Qt::white);
    const PrecisionDrawing d = drawing();
    for (const GraphStroke& s : d.strokes) {
        QPen pen(colourOf(s.colour), s.width, s.dashed ? Qt::DashLine : Qt::SolidLine);
        painter.setPen(pen);
        painter.drawLine(s.x1, s.y1, s.x2, s.y2);
    }
    const QFontMetrics metrics(font());
    for (const GraphText& t : d.texts) {
        const QString text = qt::fromCp1252(t.text);
        int x = t.x;
        // Right alignment puts the text's end at x, and centring puts its middle there.
        if (t.rightAligned) x -= metrics.horizontalAdvance(text);
        if (t.centred) x -= metrics.horizontalAdvance(text) / 2;
        painter.setPen(colourOf(t.colour));
        painter.drawText(x, t.y + metrics.ascent(), text);
    }
}

}  // namespace korva
