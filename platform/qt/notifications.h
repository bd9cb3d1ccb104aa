#pragma once
// Numbered notifications between windows. Every window of korva3 talks to the others with these numbers and
// two integer parameters; a notification is either sent (handled before the call returns) or posted (queued
// and handled when the event loop comes back to it, after the sender is done).
//
// Where a notification points at a file (ImportWebResult, the end of a sibling program) the path travels in
// `text`, so no window has to agree with another on a fixed file name in a shared folder.
#include <QPointer>
#include <QString>
#include <QMdiArea>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>


namespace korva::qt {

enum class Notification : int {
    MassesChanged = 1125,
    ChildClosed = 1126,
    OpenCommandLineFile = 1127,
    StartDigestMassSearch = 1128,
    OpenLastFile = 1129,
    SaveSequenceAs = 1130,
    SaveSequence = 1131,
    UnderlineRange = 1225,
    ClearUnderlines = 1226,
    ApplyHighlights = 1228,
    CopyToClipboard = 1229,
    PrintWindow = 1230,
    OpenDotPlot = 1325,
    ExportToClipboard = 1326,
    OpenMassSearch = 1328,
    AnnotationChanged = 1329,
    SelectionChanged = 1330,
    QuickHighlightCommand = 1331,
    SettingsChanged = 1332,
    ShowPendingMessage = 1333,
    StartPeakAnalysis = 1334,
    DigestWithPreset = 1335,
    TransferCalibration = 1336,
    SetSeriesWidth = 1337,
    ImportWebResult = 1338,
    RedoBlast = 1340,
    CopyAsGraphics = 1341,
};

// The name of a notification as the tables spell it ("MassesChanged"); "?" for a number that is none.
const char* notificationName(Notification id);

struct Notice {
    Notification id{};
    int64_t wParam = 0;
    int64_t lParam = 0;
    QString text;   // a file path or message text handed along; empty for most notifications
};

// A window that takes notifications. Returns whether it handled the notice.
class NotificationTarget {
public:
    virtual ~NotificationTarget() = default;
    virtual bool handleNotice(const Notice& notice) = 0;
};

// Delivers `notice` to `target` at once. False when the target is gone or takes no notifications.
bool sendNotice(QWidget* target, const Notice& notice);
// Queues `notice` for `target`; it is dropped quietly when the target is destroyed before its turn.
void postNotice(QWidget* target, Notice notice);

// Reaches the windows of the running program: the main window, the multiple-document area's active child, every
// child, or the children a window created. Children are the widgets inside the area's sub-windows.
class NotificationRouter {
public:
    static NotificationRouter& instance();

    // The main window and its document area; the router forgets both when either is destroyed.
    void attach(QWidget* mainWindow, QMdiArea* area);

    QWidget* mainWindow() const { return main_; }
    QMdiArea* area() const { return area_; }
    QWidget* activeChild() const;
    // Every child, in the area's creation order.
    std::vector<QWidget*> children() const;
    // The children whose parent window (ChildWindow::parentWindow) is `parent`, in creation order.
    std::vector<QWidget*> childrenOf(const QWidget* parent) const;

    bool sendToMain(const Notice& notice);
    void postToMain(const Notice& notice);
    bool sendToActiveChild(const Notice& notice);
    void postToActiveChild(const Notice& notice);
    // Returns how many children handled it.
    int sendToAllChildren(const Notice& notice);
    void postToAllChildren(const Notice& notice);
    int sendToChildrenOf(const QWidget* parent, const Notice& notice);

    // Test hook: called for every delivery, before the target handles it (posted notices when they arrive).
    using Observer = std::function<void(QWidget* target, const Notice& notice)>;
    void setObserverForTesting(Observer observer) { observer_ = std::move(observer); }
    void observe(QWidget* target, const Notice& notice) const {
        if (observer_) observer_(target, notice);
    }

private:
    QPointer<QWidget> main_;
    QPointer<QMdiArea> area_;
    Observer observer_;
};

inline NotificationRouter& router() { return NotificationRouter::instance(); }

}  // namespace korva::qt
