#include "platform/qt/notifications.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>

#include <algorithm>
#include <climits>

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

namespace {

int asInt(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

constexpr int64_t kRangeBase = 65536;

}  // namespace

Notice ChildClosedNotice::encode() const { return {Notification::ChildClosed, slot, 0, {}}; }
ChildClosedNotice ChildClosedNotice::decode(const Notice& notice) { return {asInt(notice.wParam)}; }

Notice OpenDotPlotNotice::encode() const { return {Notification::OpenDotPlot, 0, chart ? 1 : 0, {}}; }
OpenDotPlotNotice OpenDotPlotNotice::decode(const Notice& notice) { return {notice.lParam == 1}; }
Notice CommandLineFileNotice::encode() const { return {Notification::OpenCommandLineFile, 0, argumentIndex, {}}; }
CommandLineFileNotice CommandLineFileNotice::decode(const Notice& notice) { return {asInt(notice.lParam)}; }

Notice LastFileNotice::encode() const { return {Notification::OpenLastFile, recordNumber, 0, {}}; }
LastFileNotice LastFileNotice::decode(const Notice& notice) { return {asInt(notice.wParam)}; }

Notice SaveSequenceNotice::encode() const { return {Notification::SaveSequence, 0, withHighlights ? 1 : 0, {}}; }
SaveSequenceNotice SaveSequenceNotice::decode(const Notice& notice) { return {notice.lParam == 1}; }

Notice UnderlineRangeNotice::encode() const {
    // An end that does not fit would spill into the other: such a range is sent as 0..0, which underlines nothing.
    const auto fits = [](int residue) { return residue >= 0 && residue < kRangeBase; };
    const int64_t range = fits(first) && fits(last) ? int64_t{first} * kRangeBase + last : 0;
    return {Notification::UnderlineRange, static_cast<int64_t>(mode), range, {}};
}

UnderlineRangeNotice UnderlineRangeNotice::decode(const Notice& notice) {
    UnderlineRangeNotice range;
    if (notice.lParam >= 0 && notice.lParam < kRangeBase * kRangeBase) {
        range.first = static_cast<int>(notice.lParam / kRangeBase);
        range.last = static_cast<int>(notice.lParam % kRangeBase);
    }
    range.mode = notice.wParam == 0 ? UnderlineMode::Clear : notice.wParam == 1 ? UnderlineMode::Toggle : UnderlineMode::Set;
    return range;
}

Notice SelectionNotice::encode() const { return {Notification::SelectionChanged, first, last, {}}; }
SelectionNotice SelectionNotice::decode(const Notice& notice) { return {asInt(notice.wParam), asInt(notice.lParam)}; }

Notice QuickHighlightNotice::encode() const { return {Notification::QuickHighlightCommand, 0, command, text}; }
QuickHighlightNotice QuickHighlightNotice::decode(const Notice& notice) { return {asInt(notice.lParam), notice.text}; }

Notice ApplyHighlightsNotice::encode() const { return {Notification::ApplyHighlights, 0, optionBits, {}}; }
ApplyHighlightsNotice ApplyHighlightsNotice::decode(const Notice& notice) {
    return {static_cast<uint32_t>(notice.lParam)};
}

Notice DigestNotice::encode() const { return {Notification::DigestWithPreset, missedCleavages, command, {}}; }
DigestNotice DigestNotice::decode(const Notice& notice) { return {asInt(notice.lParam), asInt(notice.wParam)}; }

Notice SeriesWidthNotice::encode() const { return {Notification::SetSeriesWidth, wide ? 1 : 0, 0, {}}; }
SeriesWidthNotice SeriesWidthNotice::decode(const Notice& notice) { return {notice.wParam == 1}; }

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
