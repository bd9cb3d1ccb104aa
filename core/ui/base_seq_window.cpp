#include "core/ui/base_seq_window.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include "platform/message_sink.h"

namespace korva {

tBaseSeq::tBaseSeq(Source source, QWidget* parent) : qt::ChildWindow(parent), source_(source) {
    if (source == Source::Pending) {
        const PendingSequenceData& pending = PendingSequence();
        record_ = pending.record;
        origin_ = pending.origin;
        annotations_ = pending.annotations;
    } else if (const SequenceRecord* parentRecord = ParentSequence()) {
        record_ = *parentRecord;
    }
}

void tBaseSeq::setChanged(bool changed) {
    const bool before = isChanged();
    record_.changed = changed ? 1 : 0;
    // The frame shows "*" in the title of a window whose title carries the "[*]" placeholder.
    setWindowModified(changed);
    if (before != changed) emit changedStateChanged(changed);
}

namespace {

constexpr const char* kResultKindProperty = "korvaResultKind";
constexpr const char* kRedoActionName = "redoWithEditedSequence";

}  // namespace

qt::ChildWindow* tBaseSeq::openResult(WindowKind kind, int slot) {
    qt::ChildWindow* window = openChild(slot, [this, kind] { return windowFactory().make(kind, this); });
    // Kept for a redo once this window's sequence is edited.
    if (window) window->setProperty(kResultKindProperty, static_cast<int>(kind));
    return window;
}

void tBaseSeq::setStale(bool stale) {
    if (stale) {
        // Made from a record that is gone: the windows made from this one are out of date as well.
        for (int slot = 1; slot <= qt::kChildSlots; ++slot)
            if (auto* result = dynamic_cast<tBaseSeq*>(child(slot))) result->setStale(true);
    }
    if (stale == stale_) return;
    stale_ = stale;
    redoOffered_ = false;
    const QString marker = QString::fromLatin1(kStaleCaption);
    QString caption = windowTitle();
    if (stale && !caption.startsWith(marker)) setWindowTitle(marker + caption);
    if (!stale && caption.startsWith(marker)) setWindowTitle(caption.mid(marker.size()));
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!frame) return;
    QMenu* menu = frame->systemMenu();
    QAction* action = menu ? menu->findChild<QAction*>(QString::fromLatin1(kRedoActionName)) : nullptr;
    if (stale && menu && !action && property(kResultKindProperty).isValid()) {
        action = menu->addAction(QStringLiteral("&Redo with the edited sequence"));
        action->setObjectName(QString::fromLatin1(kRedoActionName));
        connect(action, &QAction::triggered, this, [this] { redo(); });
    }
    if (action) action->setVisible(stale);
    if (stale && !offerHooked_) {
        offerHooked_ = true;
        // Asked after the activation has settled: the answer may close this window.
        connect(frame, &QMdiSubWindow::aboutToActivate, this, [this] {
            QTimer::singleShot(0, this, [this] { offerRedo(); });
        });
    }
}

void tBaseSeq::offerRedo() {
    if (!stale_ || redoOffered_ || !property(kResultKindProperty).isValid()) return;
    redoOffered_ = true;
    const MessageAnswer answer = messages().show(
        MessageKind::Confirmation,
        "This window shows the sequence as it was before it was edited.\rRedo it with the edited sequence?",
        MessageButtons::YesNo);
    if (answer == MessageAnswer::Yes) redo();
}

bool tBaseSeq::redo() {
    auto* parent = dynamic_cast<tBaseSeq*>(parentWindow());
    const QVariant kind = property(kResultKindProperty);
    if (!parent || !kind.isValid()) return false;
    const int slot = parentSlot();
    if (!closeWindow()) return false;
    // This window is gone from here on: only the parent is used.
    const auto resultKind = static_cast<WindowKind>(kind.toInt());
    if (resultKind == WindowKind::Peptides) parent->setProperty(kDigestSlotProperty, slot);
    parent->openResult(resultKind, slot);
    parent->setProperty(kDigestSlotProperty, QVariant());
    return true;
}

void tBaseSeq::markStaleChildren() {
    for (int slot = 1; slot <= qt::kChildSlots; ++slot)
        if (auto* result = dynamic_cast<tBaseSeq*>(child(slot)))
            if (!result->isStale() && !SameChemistry(result->record(), record_)) result->setStale(true);
}

void tBaseSeq::changeEvent(QEvent* event) {
    // A window that sets its own caption later keeps the mark while it is stale.
    if (event->type() == QEvent::WindowTitleChange && stale_) {
        const QString marker = QString::fromLatin1(kStaleCaption);
        if (!windowTitle().startsWith(marker)) setWindowTitle(marker + windowTitle());
    }
    qt::ChildWindow::changeEvent(event);
}

void tBaseSeq::adoptAndShow(int slot, qt::ChildWindow* window) {
    adoptChild(slot, window);
    showInArea(window);
}

}  // namespace korva
