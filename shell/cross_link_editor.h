#pragma once
// What the cross-link editor (TEditLinksDlg) does: it keeps the sequence's cross-linked residue pairs as a list,
// adds, replaces and deletes pairs, and writes them back into the record's two position arrays.
#include <string>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_record.h"

namespace korva {

struct CrossLink {
    int first = 0;
    int second = 0;
    bool operator==(const CrossLink&) const = default;
};

enum class CrossLinkEditResult { Done, OutOfRange, Full, NoSelection };

class CrossLinkEditor {
public:
    // Takes the record's pairs whose two positions lie in 1..length.
    explicit CrossLinkEditor(const SequenceRecord& record);

    const std::vector<CrossLink>& links() const { return links_; }
    // "Cys34-Cys102": three-letter code and position of each end.
    std::string linkText(const MassTable& table, int index) const;
    // Every position of the residue `code` in the sequence, ascending.
    std::vector<int> positionsOf(char code) const;
    // The name of the residue at a position, "Error" outside the sequence.
    std::string positionLabel(const MassTable& table, int position) const;

    // "&Add new": appends the pair when both positions lie in the sequence and fewer than 30 links are listed;
    // a refusal says why. A residue linked to itself or a position used twice is warned about, and kept.
    CrossLinkEditResult add(int first, int second);
    // "&Delete" the link at `index` (-1: none selected, which is said).
    CrossLinkEditResult remove(int index);
    // "&Replace": the link at `index` becomes the pair; a pair that cannot be added leaves the old link in place.
    CrossLinkEditResult replace(int index, int first, int second);

    // "&OK": copies the pairs into the record's arrays; marks the record changed when they differ and sets the
    // cross-link content flag when the first pair is in use. True when the arrays changed.
    bool applyTo(SequenceRecord& record) const;

private:
    bool inSequence(int position) const { return position >= 1 && position <= record_.length; }
    void warnRepeats() const;

    const SequenceRecord& record_;
    std::vector<CrossLink> links_;
};

}  // namespace korva
