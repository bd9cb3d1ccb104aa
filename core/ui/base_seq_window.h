#pragma once
// The base of every window that carries a sequence: a sequence window copies the pending sequence when it is
// created, a result window copies its parent's record (ParentSequence). Each keeps its own copy, so closing or
// editing one window never changes what another shows.
//
// It sits below every subsystem's window library on purpose: the peptide, fragment, mass-search and graph
// windows derive from it while the sequence window opens them, and they reach one another only through this
// base and the WindowFactory.
#include "core/annotation_list.h"
#include "core/pending_sequence.h"
#include "core/sequence_record.h"
#include "core/ui/window_factory.h"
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

    // A window made from the pending sequence is a document of its own: it is saved, exported and asked about
    // unsaved changes. A result window only shows a copy of its parent's sequence.
    bool isDocument() const { return source_ == Source::Pending; }
    bool isChanged() const { return record_.changed != 0; }
    // Marks the record saved or unsaved and says so in the caption.
    void setChanged(bool changed);

    enum class ChangesAnswer { Cancel, Saved, Discarded };
    // Asks the user whether to save unsaved changes before the window closes: Cancel keeps it open, Saved
    // means it was saved, Discarded that the changes may go. A window with nothing to save answers Discarded
    // without asking.
    virtual ChangesAnswer askAboutChanges() { return ChangesAnswer::Discarded; }
    // The user has answered for this window already (the program's exit asks every window before any closes):
    // it closes without asking a second time.
    void closeWithoutAsking() { closeWithoutAsking_ = true; }

    // Opens the result window of `slot`: when the slot holds one it comes to the front and nothing is made;
    // otherwise `make` runs with this window's record as the parent sequence, and the window it returns takes
    // the slot and is shown. Returns the new window, or null.
    template <typename Make>
    qt::ChildWindow* openChild(int slot, Make make);
    // The same for a window of `kind` made by the WindowFactory; null also when no maker is registered.
    qt::ChildWindow* openResult(WindowKind kind, int slot);
    qt::ChildWindow* openResult(WindowKind kind) { return openResult(kind, SequenceWindowSlot(kind)); }

    // A result window whose parent's sequence was edited after it was made is stale: its caption starts with
    // kStaleCaption, its frame's menu offers "Redo with the edited sequence", and the next time it comes to the
    // front the user is asked once whether to redo it. Its own result windows are stale with it.
    void setStale(bool stale);
    bool isStale() const { return stale_; }
    // Makes the window again from its parent's record: closes it and opens the same kind in the same slot.
    // False when it was not opened by kind or refused to close.
    bool redo();
    // Marks stale every result window made from a record this one's no longer matches (SameChemistry).
    void markStaleChildren();

signals:
    void changedStateChanged(bool changed);

protected:
    void changeEvent(QEvent* event) override;

    SequenceRecord record_;
    SequenceOrigin origin_;
    tAnnotList annotations_;
    bool closeWithoutAsking_ = false;

private:
    void adoptAndShow(int slot, qt::ChildWindow* window);
    void offerRedo();

    Source source_;
    bool stale_ = false;
    bool redoOffered_ = false;
    bool offerHooked_ = false;
};

constexpr const char* kStaleCaption = "[sequence edited] ";

template <typename Make>
qt::ChildWindow* tBaseSeq::openChild(int slot, Make make) {
    if (raiseChild(slot)) return nullptr;
    qt::ChildWindow* window = nullptr;
    {
        // Named only while the child is made: it copies what it needs, and the record may move afterwards.
        ScopedParentSequence parent(&record_);
        window = make();
    }
    if (window) adoptAndShow(slot, window);
    return window;
}

}  // namespace korva
