#pragma once
// How a sequence reaches a new window. Whoever opens a sequence (the library reader, text import, the editor,
// database or web retrieval) fills the pending sequence and then creates a sequence window, which copies it.
// A window that creates a result window first names its own record as the parent sequence (and, for a pair of
// sequences, the second one); the new window copies what it needs while it is created. The two references
// are only valid during that creation.
#include <string_view>

#include "core/annotation_list.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"

namespace korva {

struct PendingSequenceData {
    SequenceRecord record;
    SequenceOrigin origin;
    tAnnotList annotations;
};

// The one transfer record of the program.
PendingSequenceData& PendingSequence();
// Empties the pending record (termini from `terminals`), its annotations and its origin, then sets the origin
// text (a file path, "New sequence", ...).
void ResetPendingSequence(const TerminalGroupTable& terminals, std::string_view originText);

const SequenceRecord* ParentSequence();
const SequenceRecord* SecondSequence();
void SetParentSequence(const SequenceRecord* record);
void SetSecondSequence(const SequenceRecord* record);

// Names the parent (and second) sequence for the lifetime of the object, while a window creates a child.
class ScopedParentSequence {
public:
    explicit ScopedParentSequence(const SequenceRecord* parent, const SequenceRecord* second = nullptr);
    ~ScopedParentSequence();
    ScopedParentSequence(const ScopedParentSequence&) = delete;
    ScopedParentSequence& operator=(const ScopedParentSequence&) = delete;
};

}  // namespace korva
