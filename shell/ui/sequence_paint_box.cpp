#include "shell/ui/sequence_paint_box.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "core/settings.h"

namespace korva {

namespace {

// Settings keep colours as 0x00BBGGRR.
QColor settingsColour(int n) {
    const uint32_t value = globalSettings().colours[static_cast<size_t>(n - 1)];
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

constexpr int kCol4Modified = 4, kCol5Underlined = 5, kCol6Highlighted = 6, kCol11Ticks = 11, kCol12Marks = 12;
const QColor kBracketColours[] = {Qt::red, QColor(224, 128, 0), QColor(224, 0, 128), QColor(224, 224, 224)};

QFont sequenceFont() {
    const Settings& settings = globalSettings();
    QFont font(QString::fromStdString(settings.defaults.fontName), std::max(settings.defaults.fontSize, 6));
    font.setStyleHint(QFont::Monospace);
    // A missing face falls back to a fixed-pitch one, never to a proportional font that breaks the columns.
    if (!QFontInfo(font).fixedPitch()) {
        for (const char* family : {"Liberation Mono", "DejaVu Sans Mono"}) {
            font.setFamily(family);
            if (QFontInfo(font).fixedPitch()) break;
        }
        if (!QFontInfo(font).fixedPitch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    }
    return font;
}

}  // namespace

SequencePaintBox::SequencePaintBox(SequenceRecord& record, QWidget* parent) : QWidget(parent), record_(record) {
    setFont(sequenceFont());
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        firstLine_ = value;
        update();
    });
    metrics_.modulo5 = (globalSettings().defaults.displayFlags & kDisplayModulo5) != 0;
    relayout();
}

void SequencePaintBox::setThreeLetter(bool on) {
    metrics_.threeLetter = on;
    relayout();
}

void SequencePaintBox::resetFont() {
    setFont(sequenceFont());
    relayout();
}

void SequencePaintBox::setShowCleavages(bool on) {
    showCleavages_ = on;
    update();
}

void SequencePaintBox::relayout() {
    const QFontMetrics fm(font());
    metrics_.charWidth = std::max(fm.horizontalAdvance(QLatin1Char('H')), 1);
    metrics_.lineHeight = std::max(fm.height(), 1);
    metrics_.leftMargin = 2;
    metrics_.paintHeight = height();
    metrics_.paintWidth = width();
    layout_ = LayoutSequence(record_.length, metrics_);
    if (layout_.scrollBar) {
        // The bar takes room from the lines: lay out again for the narrower box.
        metrics_.paintWidth = width() - scrollBar_->sizeHint().width();
        layout_ = LayoutSequence(record_.length, metrics_);
    }
    scrollBar_->setVisible(layout_.scrollBar);
    scrollBar_->setGeometry(width() - scrollBar_->sizeHint().width(), 0, scrollBar_->sizeHint().width(), height());
    scrollBar_->setRange(0, layout_.scrollMaximum);
    scrollBar_->setPageStep(layout_.pageStep);
    firstLine_ = std::clamp(firstLine_, 0, layout_.scrollMaximum);
    scrollBar_->setValue(firstLine_);
    update();
}

void SequencePaintBox::scrollToLine(int line) { scrollBar_->setValue(std::clamp(line, 0, layout_.scrollMaximum)); }

int SequencePaintBox::residueAt(QPoint point) const {
    return HitTest(layout_, metrics_, record_.length, firstLine_, point.x(), point.y());
}

QPoint SequencePaintBox::residuePoint(int n) const {
    const CellPoint at = ResiduePixel(layout_, metrics_, n, firstLine_);
    return {at.x, at.y};
}

void SequencePaintBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintLines(painter, firstLine_, height(), event->rect(), true);
}

void SequencePaintBox::paintLines(QPainter& painter, int top, int height, const QRect& dirty, bool withSelections) const {
    const auto residuePoint = [&](int n) {
        const CellPoint at = ResiduePixel(layout_, metrics_, n, top);
        return QPoint(at.x, at.y);
    };
    painter.setFont(font());
    const QFontMetrics fm(font());
    const MassTable& table = globalMassTable();
    const LineOptions options{.threeLetter = metrics_.threeLetter,
                              .showCleavages = showCleavages_,
                              .decadeTicks = (globalSettings().defaults.advanced & 0x10) == 0};
    const int cw = metrics_.charWidth, lh = metrics_.lineHeight, cell = layout_.cellWidth;
    const int rows = height / lh + 1;
    for (int row = std::max(dirty.top() / lh, 0); row <= std::min(dirty.bottom() / lh, rows); ++row) {
        const SequenceLine line = BuildLine(table, record_, layout_, top + row, options);
        if (line.first == 0) break;
        const int y = row * lh;
        const int x0 = metrics_.leftMargin + kNumberColumns * cw;
        painter.setPen(QColor(0, 0, 128));
        painter.drawText(metrics_.leftMargin, y + fm.ascent(), QString::fromLatin1(line.number.c_str()));
        painter.setPen(palette().color(QPalette::Text));
        // Cell by cell: a font's fractional advances would otherwise let long lines drift off the cell grid
        // that hit testing, highlights and ticks use.
        const int perCell = metrics_.threeLetter ? kThreeLetterCell : 1;
        for (int p = line.first; p <= line.last; ++p) {
            const size_t at = static_cast<size_t>(p - line.first) * static_cast<size_t>(perCell);
            painter.drawText(x0 + (p - line.first) * cell, y + fm.ascent(),
                             QString::fromLatin1(line.text.data() + at, perCell));
        }
        for (const StyledResidue& r : line.styled) {
            const int x = x0 + (r.position - line.first) * cell;
            const QRect box(x, y, cell, lh);
            if (r.background) painter.fillRect(box, settingsColour(r.background));
            QFont styled = font();
            QColor ink = palette().color(QPalette::Text);
            switch (r.ink) {
                case ResidueInk::Modified: ink = settingsColour(kCol4Modified); break;
                case ResidueInk::Underlined:
                    ink = settingsColour(kCol5Underlined);
                    styled.setUnderline(true);
                    break;
                case ResidueInk::Highlighted: ink = settingsColour(kCol6Highlighted); break;
                case ResidueInk::Plain: if (r.cleavage) ink = settingsColour(kCol5Underlined); break;
            }
            painter.setFont(styled);
            painter.setPen(ink);
            const size_t at = static_cast<size_t>(r.position - line.first) * (metrics_.threeLetter ? 4 : 1);
            painter.drawText(x, y + fm.ascent(), QString::fromLatin1(line.text.substr(at, metrics_.threeLetter ? 4 : 1).c_str()));
            painter.setFont(font());
        }
        painter.setPen(settingsColour(kCol12Marks));
        for (int p : line.marked) painter.drawRect(x0 + (p - line.first) * cell, y, cell - 1, lh - 1);
        painter.setPen(settingsColour(kCol11Ticks));
        for (int p : line.decades) {
            const int x = x0 + (p - line.first) * cell;
            if (metrics_.threeLetter) {
                QFont small = font();
                small.setPointSize(std::max(font().pointSize() - 3, 6));
                painter.setFont(small);
                painter.drawText(x + 3 * cw, y + fm.ascent(), QString::number(p / 10));
                painter.setFont(font());
            } else {
                painter.drawLine(x + cw / 2, y + lh - 2, x + cw / 2, y + lh);
            }
        }
    }
    const bool reduced = CysState(table) != 0;
    for (const LinkBracket& b : CrossLinkBrackets(record_, reduced)) {
        const QPoint a = residuePoint(b.first) + QPoint(cell / 2, lh - 1);
        const QPoint c = residuePoint(b.second) + QPoint(cell / 2, lh - 1);
        if (std::max(a.y(), c.y()) < 0 || std::min(a.y(), c.y()) > height) continue;
        painter.setPen(QPen(kBracketColours[b.colour], 2));
        const int drop = 3;
        if (a.y() == c.y()) {
            painter.drawPolyline(QPolygon({a, a + QPoint(0, drop), c + QPoint(0, drop), c}));
        } else {
            painter.drawLine(a, a + QPoint(0, drop));
            painter.drawLine(c, c + QPoint(0, drop));
        }
    }
    if (!withSelections) return;
    // Selections are shown inverted, as the highlight backgrounds they cover stay readable through them.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    for (int k = 1; k <= 3; ++k) {
        const Selection& s = selections_[k];
        if (!s.active) continue;
        for (int p = s.first; p <= s.last;) {
            const int lineEnd = std::min(s.last, ((p - 1) / layout_.residuesPerLine + 1) * layout_.residuesPerLine);
            const QPoint at = residuePoint(p);
            if (at.y() > height) break;
            if (at.y() + lh >= 0) painter.fillRect(QRect(at.x(), at.y(), (lineEnd - p + 1) * cell, lh), Qt::white);
            p = lineEnd + 1;
        }
    }
}

QSize SequencePaintBox::pictureSize() const {
    const int columns = layout_.residuesPerLine * (metrics_.threeLetter ? kThreeLetterCell : 1) + kNumberColumns + 1;
    return {metrics_.leftMargin + columns * metrics_.charWidth, std::max(layout_.lines, 1) * metrics_.lineHeight + 4};
}

void SequencePaintBox::paintAll(QPainter& painter) const {
    painter.setFont(font());
    const QSize size = pictureSize();
    painter.fillRect(QRect(QPoint(0, 0), size), palette().color(QPalette::Base));
    paintLines(painter, 0, size.height(), QRect(QPoint(0, 0), size), false);
}

void SequencePaintBox::resizeEvent(QResizeEvent*) { relayout(); }

void SequencePaintBox::announce() {
    const int current = selections_.current();
    if (current == 1 && selections_[1].active) emit selectionChanged(selections_[1].first, selections_[1].last);
    else emit selectionChanged(0, 0);
    update();
}

void SequencePaintBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setFocus();
    if (!selections_.press(residueAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier)) {
        QApplication::beep();
        return;
    }
    update();
}

void SequencePaintBox::mouseMoveEvent(QMouseEvent* event) {
    const int n = residueAt(event->position().toPoint());
    emit residueHovered(n);
    if ((event->buttons() & Qt::LeftButton) && selections_.drag(n)) announce();
}

void SequencePaintBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    selections_.release();
    announce();
}

void SequencePaintBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    emit residueDoubleClicked(residueAt(event->position().toPoint()));
}

void SequencePaintBox::keyPressEvent(QKeyEvent* event) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
        case Qt::Key_Up: scrollToLine(firstLine_ - 1); return;
        case Qt::Key_Down: scrollToLine(firstLine_ + 1); return;
        case Qt::Key_PageUp: scrollToLine(firstLine_ - layout_.pageStep); return;
        case Qt::Key_PageDown: scrollToLine(firstLine_ + layout_.pageStep); return;
        case Qt::Key_Home: if (control) scrollToLine(0); return;
        case Qt::Key_End: if (control) scrollToLine(layout_.scrollMaximum); return;
        case Qt::Key_Left:
        case Qt::Key_Right: {
            unsigned modifiers = kNoModifier;
            if (event->modifiers() & Qt::ShiftModifier) modifiers |= kShift;
            if (control) modifiers |= kControl;
            const SelectionKey key = event->key() == Qt::Key_Left ? SelectionKey::Left : SelectionKey::Right;
            if (selections_.key(key, modifiers, record_.length, firstLine_ * layout_.residuesPerLine + 1)) {
                emit residueHovered(selections_.focus());
                announce();
            }
            return;
        }
        default: QWidget::keyPressEvent(event);
    }
}

void SequencePaintBox::wheelEvent(QWheelEvent* event) {
    scrollToLine(firstLine_ - event->angleDelta().y() / 40);
    event->accept();
}

}  // namespace korva
