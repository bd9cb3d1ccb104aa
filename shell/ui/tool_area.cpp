#include "shell/ui/tool_area.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace korva {
namespace {

// The dotted handle a toolbar is dragged by.
class ToolGrip : public QWidget {
public:
    explicit ToolGrip(QWidget* parent) : QWidget(parent) {
        setFixedWidth(8);
        setCursor(Qt::SizeAllCursor);
        setToolTip(QStringLiteral("Drag to move this toolbar"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        for (int y = 4; y < height() - 3; y += 3) {
            painter.drawPoint(2, y);
            painter.drawPoint(5, y);
        }
    }
};

}  // namespace

ToolArea::ToolArea(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ToolArea::addControl(QWidget* control) {
    auto* frame = new QWidget(this);
    frame->setObjectName(control->objectName() + QStringLiteral("Frame"));
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 2, 0);
    layout->setSpacing(0);
    auto* grip = new ToolGrip(frame);
    grip->installEventFilter(this);
    layout->addWidget(grip);
    layout->addWidget(control);
    frame->setFixedHeight(kToolRowHeight - 2);
    frame->adjustSize();
    controls_.push_back(Control{frame, grip, std::nullopt});
    relayout();
}

bool ToolArea::isControlVisible(int index) const {
    return index >= 0 && index < controlCount() && !controls_[index].frame->isHidden();
}

void ToolArea::setControlVisible(int index, bool visible) {
    if (index < 0 || index >= controlCount()) return;
    Control& control = controls_[index];
    // A bar placed beyond the present right edge would come back out of sight: it joins the flow instead.
    if (visible && control.placement && control.placement->left + control.frame->sizeHint().width() > width())
        control.placement.reset();
    control.frame->setVisible(visible);
    relayout();
    emit layoutChanged();
}

void ToolArea::applyVisibility(int32_t mask) {
    for (int i = 0; i < controlCount(); ++i) controls_[i].frame->setVisible(IsToolVisible(mask, i));
    relayout();
}

int32_t ToolArea::visibilityMask() const {
    int32_t mask = 0;
    for (int i = 0; i < controlCount(); ++i)
        if (isControlVisible(i)) mask |= int32_t{1} << i;
    return mask;
}

void ToolArea::applyLayout(const std::string& layout) {
    const auto placements = ParseToolLayout(layout, controlCount());
    for (size_t i = 0; i < placements.size(); ++i)
        if (placements[i]) controls_[i].placement = placements[i];
    relayout();
}

std::string ToolArea::layoutString() const {
    std::vector<std::pair<int, int>> topLeft;
    for (const Control& control : controls_) topLeft.emplace_back(control.frame->y(), control.frame->x());
    return BuildToolLayout(topLeft);
}

void ToolArea::placeControl(int index, int row, int left) {
    if (index < 0 || index >= controlCount()) return;
    controls_[index].placement = ToolPlacement{std::clamp(row, 1, kToolRows), std::clamp(left, 1, kMaxToolLeft - 1)};
    relayout();
    emit layoutChanged();
}

void ToolArea::relayout() {
    // Controls without a place of their own flow from the left, wrapping to the next row at the right edge.
    int row = 1;
    int x = 2;
    const int width = std::max(this->width(), 400);
    for (Control& control : controls_) {
        QWidget* frame = control.frame;
        frame->adjustSize();
        frame->resize(frame->sizeHint().width(), kToolRowHeight - 2);
        if (control.placement) {
            frame->move(control.placement->left, ToolTop(control.placement->row));
            continue;
        }
        if (frame->isHidden()) continue;
        if (x > 2 && x + frame->width() > width && row < kToolRows) {
            ++row;
            x = 2;
        }
        frame->move(x, ToolTop(row));
        x += frame->width() + 4;
    }
    setFixedHeight(rowsInUse() * kToolRowHeight + 2);
}

int ToolArea::rowsInUse() const {
    int rows = 1;
    for (const Control& control : controls_)
        if (!control.frame->isHidden()) rows = std::max(rows, (control.frame->y() - 2) / kToolRowHeight + 1);
    return std::clamp(rows, 1, kToolRows);
}

QSize ToolArea::sizeHint() const { return {600, rowsInUse() * kToolRowHeight + 2}; }

void ToolArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) relayout();
}

bool ToolArea::eventFilter(QObject* watched, QEvent* event) {
    auto index = std::find_if(controls_.begin(), controls_.end(), [watched](const Control& c) { return c.grip == watched; });
    if (index == controls_.end()) return QWidget::eventFilter(watched, event);
    const int i = static_cast<int>(index - controls_.begin());
    QWidget* frame = index->frame;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) break;
            dragging_ = i;
            dragOffset_ = mouse->position().toPoint();
            frame->raise();
            return true;
        }
        case QEvent::MouseMove: {
            if (dragging_ != i) break;
            const QPoint at = mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()) - dragOffset_;
            frame->move(std::max(1, at.x()), std::clamp(at.y(), 0, (kToolRows - 1) * kToolRowHeight + 2));
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (dragging_ != i) break;
            dragging_ = -1;
            // Snap to the row the control was dropped on.
            const int row = std::clamp((frame->y() + kToolRowHeight / 2 - 2) / kToolRowHeight + 1, 1, kToolRows);
            placeControl(i, row, frame->x());
            return true;
        }
        default: break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace korva
