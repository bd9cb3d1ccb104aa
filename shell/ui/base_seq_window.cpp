#include "shell/ui/base_seq_window.h"

#include "shell/pending_sequence.h"

namespace korva {

tBaseSeq::tBaseSeq(Source source, QWidget* parent) : qt::ChildWindow(parent) {
    if (source == Source::Pending) {
        const PendingSequenceData& pending = PendingSequence();
        record_ = pending.record;
        origin_ = pending.origin;
        annotations_ = pending.annotations;
    } else if (const SequenceRecord* parentRecord = ParentSequence()) {
        record_ = *parentRecord;
    }
}

void tBaseSeq::setAsParent(bool on) {
    if (on)
        SetParentSequence(&record_);
    else
        SetParentSequence(nullptr);
}

void tBaseSeq::adoptAndShow(int slot, qt::ChildWindow* window) {
    adoptChild(slot, window);
    showInArea(window);
}

}  // namespace korva
