#pragma once
// The base of every window that carries a sequence: a sequence window copies the pending sequence when it is
// created, a result window copies its parent's record (ParentSequence). Each keeps its own copy, so closing or
// editing one window never changes what another shows.
#include "core/annotation_list.h"
#include "core/sequence_record.h"
#include "platform/qt/child_window.h"

namespace korva {

class tBaseSeq : public qt::ChildWindow {
    Q_OBJECT
public:
    enum class Source { Pending, Parent };
    explicit tBaseSeq(Source source, QWidget* parent = nullptr);

    const SequenceRecord& record() const { return record_; }
    SequenceRecord& record() { return record_; }
    const SequenceOrigin& origin() const { return origin_; }
    SequenceOrigin& origin() { return origin_; }
    const tAnnotList& annotations() const { return annotations_; }

    // Opens the result window of `slot`: when the slot holds one it comes to the front and nothing is made;
    // otherwise `make` runs with this window's record as the parent sequence, and the window it returns takes
    // the slot and is shown. Returns the new window, or null.
    template <typename Make>
    qt::ChildWindow* openChild(int slot, Make make);

private:
    void adoptAndShow(int slot, qt::ChildWindow* window);
    void setAsParent(bool on);

protected:
    SequenceRecord record_;
    SequenceOrigin origin_;
    tAnnotList annotations_;
};

template <typename Make>
qt::ChildWindow* tBaseSeq::openChild(int slot, Make make) {
    if (raiseChild(slot)) return nullptr;
    setAsParent(true);
    qt::ChildWindow* window = make();
    setAsParent(false);
    if (window) adoptAndShow(slot, window);
    return window;
}

}  // namespace korva
