#include "core/ui/base_seq_window.h"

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

qt::ChildWindow* tBaseSeq::openResult(WindowKind kind, int slot) {
    return openChild(slot, [this, kind] { return windowFactory().make(kind, this); });
}

void tBaseSeq::adoptAndShow(int slot, qt::ChildWindow* window) {
    adoptChild(slot, window);
    showInArea(window);
}

}  // namespace korva
