#pragma once
// The base of every window inside the multiple-document area. A child window may itself create result windows
// and keeps them in a table of 20 numbered slots, one per kind of result (a sequence window keeps its peptide
// windows in 1..3, its mass search result in 4, and so on). A command whose slot is taken brings the existing
// window to the front instead of making a second one. A child tells its parent when it closes (ChildClosed,
// wParam = its slot), and closing a window closes its children first.
#include <QPointer>
#include <QWidget>

#include <array>

#include "platform/qt/notifications.h"

class QMdiSubWindow;

namespace korva::qt {

constexpr int kChildSlots = 20;

class ChildWindow : public QWidget, public NotificationTarget {
    Q_OBJECT
public:
    explicit ChildWindow(QWidget* parent = nullptr);
    ~ChildWindow() override;

    // The window that created this one, or null for a top-level child such as a sequence window.
    ChildWindow* parentWindow() const { return parent_; }
    // This window's slot in its parent's table, 0 when it has none.
    int parentSlot() const { return parentSlot_; }

    // The child in slot 1..20, null when the slot is free (or the number is no slot).
    ChildWindow* child(int slot) const;
    // When slot 1..20 holds a child, shows it, brings it to the front and returns true; a command checks this
    // before it creates a result window.
    bool raiseChild(int slot);
    // Puts `child` into a free slot 1..20 and makes this window its parent. False (nothing changed) when the
    // slot is taken or no slot.
    bool adoptChild(int slot, ChildWindow* child);

    // Adds the window to the program's document area (NotificationRouter) and shows it; returns its frame,
    // null when there is no area. The frame is deleted when it closes.
    static QMdiSubWindow* showInArea(ChildWindow* window);
    // Closes the window through its frame in the area (or itself outside one). False when it refused.
    bool closeWindow();

    // Sequence windows (and the windows that carry a sequence) answer true; the main window enables the
    // sequence commands by it.
    virtual bool isSequenceWindow() const { return false; }

    // Handles ChildClosed (empties the slot); derived windows handle their own notices and pass the rest here.
    bool handleNotice(const Notice& notice) override;

protected:
    // Asked when the window is about to close, after its children have closed: a window with unsaved
    // changes asks the user here. False keeps it open.
    virtual bool mayClose() { return true; }
    void closeEvent(QCloseEvent* event) override;

private:
    std::array<QPointer<ChildWindow>, kChildSlots + 1> slots_{};   // index 0 unused
    QPointer<ChildWindow> parent_;
    int parentSlot_ = 0;
    bool closed_ = false;
};

}  // namespace korva::qt
