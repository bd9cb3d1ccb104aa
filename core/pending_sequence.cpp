#include "core/pending_sequence.h"

#include <memory>

namespace korva {
namespace {

const SequenceRecord* parentSequence = nullptr;
const SequenceRecord* secondSequence = nullptr;

}  // namespace

PendingSequenceData& PendingSequence() {
    // On the heap: a record is tens of kilobytes and lives for the run.
    static const std::unique_ptr<PendingSequenceData> pending = std::make_unique<PendingSequenceData>();
    return *pending;
}

void ResetPendingSequence(const TerminalGroupTable& terminals, std::string_view originText) {
    PendingSequenceData& pending = PendingSequence();
    InitRecord(pending.record, terminals, &pending.origin);
    pending.annotations.clear();
    SetOrigin(pending.origin, originText, 0);
}

const SequenceRecord* ParentSequence() { return parentSequence; }
const SequenceRecord* SecondSequence() { return secondSequence; }
void SetParentSequence(const SequenceRecord* record) { parentSequence = record; }
void SetSecondSequence(const SequenceRecord* record) { secondSequence = record; }

ScopedParentSequence::ScopedParentSequence(const SequenceRecord* parent, const SequenceRecord* second) {
    parentSequence = parent;
    secondSequence = second;
}

ScopedParentSequence::~ScopedParentSequence() {
    parentSequence = nullptr;
    secondSequence = nullptr;
}

}  // namespace korva
