#include "platform/qt/child_window.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>

#include "platform/qt/screen_fit.h"

namespace korva::qt {

ChildWindow::ChildWindow(QWidget* parent) : QWidget(parent) {}

ChildWindow::~ChildWindow() {
    // A window destroyed without a close (the program ends) still frees its slot.
    if (parent_ && parentSlot_ > 0 && parent_->child(parentSlot_) == this) parent_->slots_[parentSlot_] = nullptr;
}

ChildWindow* ChildWindow::child(int slot) const {
    if (slot < 1 || slot > kChildSlots) return nullptr;
    return slots_[slot];
}

bool ChildWindow::raiseChild(int slot) {
    ChildWindow* window = child(slot);
    if (!window) return false;
    QWidget* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (!frame) frame = window;
    if (frame->isMinimized()) frame->showNormal();
    frame->show();
    frame->raise();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    else
        frame->activateWindow();
    return true;
}

bool ChildWindow::adoptChild(int slot, ChildWindow* window) {
    if (!window || slot < 1 || slot > kChildSlots || slots_[slot]) return false;
    slots_[slot] = window;
    window->parent_ = this;
    window->parentSlot_ = slot;
    return true;
}

QMdiSubWindow* ChildWindow::showInArea(ChildWindow* window) {
    QMdiArea* area = router().area();
    if (!area || !window) return nullptr;
    const int before = static_cast<int>(area->subWindowList().size());
    // The frame sizes itself from the window's size hint and would forget a size the window chose for itself.
    const QSize chosen = window->testAttribute(Qt::WA_Resized) ? window->size() : QSize();
    QMdiSubWindow* sub = area->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // No toolkit logo in every title bar: an empty icon of the right size.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    sub->setWindowIcon(QIcon(blank));
    // New windows step down and right from the top-left corner, so none hides another completely.
    const int step = 26 * (before % 10);
    sub->move(step, step);
    window->show();
    if (chosen.isValid()) sub->resize(chosen + (sub->size() - window->size()));
    // A window laid out for a larger area, or shown at a larger scale, keeps its frame inside the area: its status
    // panels and lower buttons would otherwise sit below the area's edge.
    if (const QRect available = area->viewport()->rect(); !available.isEmpty()) {
        const QRect inside = FitWindowToScreen(sub->geometry(), QSize(0, 0), available);
        if (inside != sub->geometry()) sub->setGeometry(inside);
    }
    area->setActiveSubWindow(sub);
    return sub;
}

bool ChildWindow::closeWindow() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) return sub->close();
    return close();
}

bool ChildWindow::handleNotice(const Notice& notice) {
    if (notice.id != Notification::ChildClosed) return false;
    const int slot = ChildClosedNotice::decode(notice).slot;
    if (slot >= 1 && slot <= kChildSlots) slots_[slot] = nullptr;
    return true;
}

void ChildWindow::closeEvent(QCloseEvent* event) {
    if (closed_) {
        event->accept();
        return;
    }
    // Children first, those in slots and any other window that names this one as its parent.
    std::vector<QPointer<ChildWindow>> children;
    for (int slot = 1; slot <= kChildSlots; ++slot)
        if (slots_[slot]) children.emplace_back(slots_[slot]);
    for (QWidget* widget : router().childrenOf(this))
        if (auto* window = qobject_cast<ChildWindow*>(widget)) children.emplace_back(window);
    for (const QPointer<ChildWindow>& window : children) {
        if (window && !window->closeWindow()) {
            event->ignore();
            return;
        }
    }
    if (!mayClose()) {
        event->ignore();
        return;
    }
    closed_ = true;
    if (parent_ && parentSlot_ > 0)
        sendNotice(parent_, ChildClosedNotice{parentSlot_}.encode());
    event->accept();
}

}  // namespace korva::qt
