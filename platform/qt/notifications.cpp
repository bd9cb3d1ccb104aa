#include "platform/qt/notifications.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>

#include "platform/qt/child_window.h"

namespace korva::qt {

const char* notificationName(Notification id) {
    switch (id) {
        case Notification::MassesChanged: return "MassesChanged";
        case Notification::ChildClosed: return "ChildClosed";
        case Notification::OpenCommandLineFile: return "OpenCommandLineFile";
        case Notification::StartDigestMassSearch: return "StartDigestMassSearch";
        case Notification::OpenLastFile: return "OpenLastFile";
        case Notification::SaveSequenceAs: return "SaveSequenceAs";
        case Notification::SaveSequence: return "SaveSequence";
        case Notification::UnderlineRange: return "UnderlineRange";
        case Notification::ClearUnderlines: return "ClearUnderlines";
        case Notification::ApplyHighlights: return "ApplyHighlights";
        case Notification::CopyToClipboard: return "CopyToClipboard";
        case Notification::PrintWindow: return "PrintWindow";
        case Notification::OpenDotPlot: return "OpenDotPlot";
        case Notification::ExportToClipboard: return "ExportToClipboard";
        case Notification::OpenMassSearch: return "OpenMassSearch";
        case Notification::AnnotationChanged: return "AnnotationChanged";
        case Notification::SelectionChanged: return "SelectionChanged";
        case Notification::QuickHighlightCommand: return "QuickHighlightCommand";
        case Notification::SettingsChanged: return "SettingsChanged";
        case Notification::ShowPendingMessage: return "ShowPendingMessage";
        case Notification::StartPeakAnalysis: return "StartPeakAnalysis";
        case Notification::DigestWithPreset: return "DigestWithPreset";
        case Notification::TransferCalibration: return "TransferCalibration";
        case Notification::SetSeriesWidth: return "SetSeriesWidth";
        case Notification::ImportWebResult: return "ImportWebResult";
        case Notification::RedoBlast: return "RedoBlast";
        case Notification::CopyAsGraphics: return "CopyAsGraphics";
    }
    return "?";
}

bool sendNotice(QWidget* target, const Notice& notice) {
    auto* handler = dynamic_cast<NotificationTarget*>(target);
    if (!handler) return false;
    router().observe(target, notice);
    return handler->handleNotice(notice);
}

void postNotice(QWidget* target, Notice notice) {
    if (!target) return;
    QPointer<QWidget> guard(target);
    // Queued on the target itself, so the call is dropped with the target if it dies first.
    QMetaObject::invokeMethod(
        target, [guard, notice = std::move(notice)] { if (guard) sendNotice(guard, notice); },
        Qt::QueuedConnection);
}

NotificationRouter& NotificationRouter::instance() {
    static NotificationRouter router;
    return router;
}

void NotificationRouter::attach(QWidget* mainWindow, QMdiArea* area) {
    main_ = mainWindow;
    area_ = area;
}

QWidget* NotificationRouter::activeChild() const {
    if (!area_) return nullptr;
    QMdiSubWindow* sub = area_->activeSubWindow();
    // A freshly added window is active before the area has seen a focus change; the current one counts then.
    if (!sub) sub = area_->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

std::vector<QWidget*> NotificationRouter::children() const {
    std::vector<QWidget*> result;
    if (!area_) return result;
    for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder))
        if (sub->widget()) result.push_back(sub->widget());
    return result;
}

std::vector<QWidget*> NotificationRouter::childrenOf(const QWidget* parent) const {
    std::vector<QWidget*> result;
    if (!parent) return result;
    for (QWidget* child : children())
        if (auto* window = qobject_cast<ChildWindow*>(child); window && window->parentWindow() == parent)
            result.push_back(child);
    return result;
}

bool NotificationRouter::sendToMain(const Notice& notice) { return sendNotice(main_, notice); }
void NotificationRouter::postToMain(const Notice& notice) { postNotice(main_, notice); }
bool NotificationRouter::sendToActiveChild(const Notice& notice) { return sendNotice(activeChild(), notice); }
void NotificationRouter::postToActiveChild(const Notice& notice) { postNotice(activeChild(), notice); }

int NotificationRouter::sendToAllChildren(const Notice& notice) {
    int handled = 0;
    // Guarded: a child may close another while it handles the notice.
    std::vector<QPointer<QWidget>> targets;
    for (QWidget* child : children()) targets.emplace_back(child);
    for (const QPointer<QWidget>& child : targets)
        if (child && sendNotice(child, notice)) ++handled;
    return handled;
}

void NotificationRouter::postToAllChildren(const Notice& notice) {
    for (QWidget* child : children()) postNotice(child, notice);
}

int NotificationRouter::sendToChildrenOf(const QWidget* parent, const Notice& notice) {
    int handled = 0;
    std::vector<QPointer<QWidget>> targets;
    for (QWidget* child : childrenOf(parent)) targets.emplace_back(child);
    for (const QPointer<QWidget>& child : targets)
        if (child && sendNotice(child, notice)) ++handled;
    return handled;
}

}  // namespace korva::qt
