/*
 * Keeps a SequenceRecord's residues, per-residue attribute bytes, modification slots, cross-links,
 * marks and cleavage list in step as they are set and edited. A used modification slot has a
 * non-zero position and a free one has position 0; used slots may sit between free ones until
 * CompactModifications packs and sorts them. Cross-links are read only up to the first pair whose
 * first end is 0, so additions append and removals close the gap. Each residue's kModifiedBit and
 * the record's kHasModifications and kHasCrossLinks flags mirror those slots. Positions are
 * checked against the current length, so residues must be set before modifications or links.
 */
#include "core/sequence_record.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

namespace korva {

namespace {

std::string cut(std::string_view text, size_t limit) { return std::string(text.substr(0, limit)); }

bool anyModification(const SequenceRecord& record) {
    return std::any_of(record.modifications.begin(), record.modifications.end(),
                       [](const GroupSlot& slot) { return slot.position != 0; });
}

bool anyCrossLink(const SequenceRecord& record) {
    for (int k = 0; k < kMaxCrossLinks; ++k)
        if (record.linkFirst[k] != 0 || record.linkSecond[k] != 0) return true;
    return false;
}

void setFlag(SequenceRecord& record, uint16_t flag, bool on) {
    record.contentFlags = on ? (record.contentFlags | flag) : (record.contentFlags & ~flag);
}

}  // namespace

// Resetting the whole origin first means a path that cannot be statted, or is not a regular file,
// leaves fileSize at the value of a fresh SequenceOrigin rather than at the previous file's size.
void SetOrigin(SequenceOrigin& origin, std::string_view text, int32_t number) {
    origin = SequenceOrigin{};
    origin.text = cut(text, kOriginTextLength);
    origin.recordNumber = number;
    // The full text names the file even when the stored copy had to be cut.
    struct stat info {};
    const std::string path(text);
    if (!path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        origin.fileSize = static_cast<int64_t>(info.st_size);
}

// Both termini start as group 0 of the table, the same groups PeptideMass uses for an end that is
// not the record's own. A null origin is left alone.
void InitRecord(SequenceRecord& record, const TerminalGroupTable& terminals, SequenceOrigin* origin) {
    record = SequenceRecord{};
    SetTerminalGroup(record.nTerminus, terminals.nTerminal[0]);
    SetTerminalGroup(record.cTerminus, terminals.cTerminal[0]);
    if (origin) *origin = SequenceOrigin{};
}

// Copies at most kMaxResidues bytes and returns false when the text was longer. Modifications,
// cross-links and marks are left as they are, even past a shorter new length;
// DropPositionsBeyondLength removes those.
bool SetResidues(SequenceRecord& record, std::string_view text) {
    const int oldLength = std::clamp(record.length, 0, kMaxResidues);
    const int length = static_cast<int>(std::min<size_t>(text.size(), kMaxResidues));
    std::copy_n(text.data(), length, record.residues.data());
    std::fill_n(record.attributes.data(), length, uint8_t{0});
    // Only the tail that held residues needs clearing, which keeps a reused record cheap for batch runs.
    if (oldLength > length) {
        // Example: an old length of 10 and a new one of 4 clear indices 4..9 of both arrays, while
        // a longer new text clears nothing here.
        std::fill(record.residues.begin() + length, record.residues.begin() + oldLength, '\0');
        std::fill(record.attributes.begin() + length, record.attributes.begin() + oldLength, uint8_t{0});
    }
    record.length = length;
    return text.size() <= static_cast<size_t>(kMaxResidues);
}

// The mass is taken over from the group as it stands and is not recomputed from the possibly cut
// formula.
void SetTerminalGroup(GroupSlot& slot, const TerminalGroup& group) {
    slot.name = cut(group.name, kGroupNameLength);
    slot.formula = cut(group.formula, kGroupFormulaLength);
    slot.mass = group.mass;
}

// Unlike SetTerminalGroup, the masses come from the stored formula, after it has been cut to
// kGroupFormulaLength.
void SetGroupFormula(GroupSlot& slot, const ElementTable& elements, std::string_view name, std::string_view formula) {
    slot.name = cut(name, kGroupNameLength);
    slot.formula = cut(formula, kGroupFormulaLength);
    slot.mass = FormulaMasses(elements, slot.formula);
}

int AddModification(SequenceRecord& record, const GroupSlot& slot) {
    if (slot.position < 1 || slot.position > record.length) return 0;
    for (int k = 0; k < kMaxModifications; ++k) {
        if (record.modifications[k].position != 0) continue;
        record.modifications[k] = slot;
        record.attributes[slot.position - 1] |= kModifiedBit;
        record.contentFlags |= kHasModifications;
        return k + 1;
    }
    return 0;
}

// Every slot is scanned in slot order, because free slots can lie between used ones.
const GroupSlot* FindModification(const SequenceRecord& record, int position) {
    for (const GroupSlot& slot : record.modifications)
        if (slot.position == position) return &slot;
    return nullptr;
}

void ClearModifications(SequenceRecord& record) {
    record.modifications.fill(GroupSlot{});
    const int length = std::clamp(record.length, 0, kMaxResidues);
    for (int p = 0; p < length; ++p) record.attributes[p] &= static_cast<uint8_t>(~kModifiedBit);
    setFlag(record, kHasModifications, false);
}

// Stops at the first pair whose first end is 0, so a pair after a gap would not be counted;
// AddCrossLink and the removals in this file keep the pairs packed.
int CrossLinkCount(const SequenceRecord& record) {
    int count = 0;
    while (count < kMaxCrossLinks && record.linkFirst[count] != 0) ++count;
    return count;
}

bool InCrossLink(const SequenceRecord& record, int position) {
    const int count = CrossLinkCount(record);
    for (int k = 0; k < count; ++k)
        if (record.linkFirst[k] == position || record.linkSecond[k] == position) return true;
    return false;
}

// Returns the 1-based slot, or 0 when the table is full or either end is outside 1..length. Equal
// ends and repeated pairs are not rejected.
int AddCrossLink(SequenceRecord& record, int first, int second) {
    const auto inside = [&](int p) { return p >= 1 && p <= record.length; };
    const int slot = CrossLinkCount(record);
    if (slot >= kMaxCrossLinks || !inside(first) || !inside(second)) return 0;
    record.linkFirst[slot] = static_cast<uint16_t>(first);
    record.linkSecond[slot] = static_cast<uint16_t>(second);
    record.contentFlags |= kHasCrossLinks;
    return slot + 1;
}

// Survivors move to the front in their old order, and each removal is counted in the result.
// Example: modification positions {12, 0, 3} with length 10 become {3}, and 1 is returned.
int DropPositionsBeyondLength(SequenceRecord& record) {
    const int length = std::clamp(record.length, 0, kMaxResidues);
    int dropped = 0;
    int kept = 0;
    for (int k = 0; k < kMaxModifications; ++k) {
        const GroupSlot slot = record.modifications[k];
        if (slot.position == 0) continue;
        if (slot.position < 0 || slot.position > length) {
            ++dropped;
            continue;
        }
        record.modifications[kept++] = slot;
    }
    for (int k = kept; k < kMaxModifications; ++k) record.modifications[k] = GroupSlot{};
    kept = 0;
    for (int k = 0; k < kMaxCrossLinks; ++k) {
        const uint16_t first = record.linkFirst[k], second = record.linkSecond[k];
        if (first == 0) continue;
        record.linkFirst[k] = record.linkSecond[k] = 0;
        if (first > length || second > length) {
            ++dropped;
            continue;
        }
        record.linkFirst[kept] = first;
        record.linkSecond[kept++] = second;
    }
    kept = 0;
    const int marks = std::clamp<int>(record.markCount, 0, kMaxMarks);
    for (int k = 0; k < marks; ++k) {
        const int16_t mark = record.marks[k];
        record.marks[k] = 0;
        if (mark > length) {
            ++dropped;
            continue;
        }
        record.marks[kept++] = mark;
    }
    record.markCount = static_cast<int16_t>(kept);

    // Rebuilding every bit from the kept slots clears the bits of dropped positions but keeps a
    // bit wherever another slot still names that position.
    for (int p = 0; p < length; ++p) record.attributes[p] &= static_cast<uint8_t>(~kModifiedBit);
    for (const GroupSlot& slot : record.modifications)
        if (slot.position != 0) record.attributes[slot.position - 1] |= kModifiedBit;
    setFlag(record, kHasModifications, anyModification(record));
    // Kept links were packed to the front, so the first pair alone tells whether any remain.
    setFlag(record, kHasCrossLinks, record.linkFirst[0] != 0);
    return dropped;
}

// Everything after the position moves one place left, and later positions in modifications,
// cross-links and marks drop by one. A mark at the deleted position is removed.
void DeleteResidue(SequenceRecord& record, int position) {
    const int length = record.length;
    if (position < 1 || position > length) return;
    std::move(record.residues.begin() + position, record.residues.begin() + length,
              record.residues.begin() + position - 1);
    std::move(record.attributes.begin() + position, record.attributes.begin() + length,
              record.attributes.begin() + position - 1);
    record.residues[length - 1] = '\0';
    record.attributes[length - 1] = 0;
    record.length = length - 1;

    for (GroupSlot& slot : record.modifications)
        if (slot.position > position) --slot.position;
    for (int k = 0; k < kMaxCrossLinks; ++k) {
        if (record.linkFirst[k] > position) --record.linkFirst[k];
        if (record.linkSecond[k] > position) --record.linkSecond[k];
    }
    // Marks and the cleavage display hold positions too; left alone they would point past the end.
    int kept = 0;
    for (int k = 0; k < std::clamp<int>(record.markCount, 0, kMaxMarks); ++k) {
        int mark = record.marks[k];
        if (mark == position) continue;
        record.marks[kept++] = static_cast<int16_t>(mark > position ? mark - 1 : mark);
    }
    for (int k = kept; k < record.markCount && k < kMaxMarks; ++k) record.marks[k] = 0;
    record.markCount = static_cast<int16_t>(kept);
    // A cut lies after its residue. A cut after the residue that went now lies after the one before it (kept as
    // it was, a cut after the last residue would point past the end); where that is the sequence start or a cut
    // already there, it goes, and the list closes up behind it.
    int sites = 0;
    // Example: cuts {3, 5, 8} with residue 5 deleted become {3, 4, 7}. Cuts {3, 4} with residue 4
    // deleted turn 4 into 3, which equals the cut before it, leaving {3}. A value below 1 ends the
    // list.
    for (int k = 0; k < kMaxCleavagePositions; ++k) {
        int site = record.cleavageList[k];
        if (site < 1) break;
        if (site >= position) --site;
        if (site < 1 || (sites > 0 && record.cleavageList[sites - 1] == site)) continue;
        record.cleavageList[sites++] = static_cast<int16_t>(site);
    }
    // The 0 after the last kept cut ends the list; a full list needs none.
    if (sites < kMaxCleavagePositions) record.cleavageList[sites] = 0;
    record.changed = 1;
}

// Removes at most one modification slot and one cross-link at the position per call, shifting the
// later entries down. linkCount is the caller's count: only that many pairs are searched, and it
// is decremented when a link goes.
void RemoveModificationAt(SequenceRecord& record, int position, int& linkCount) {
    if (position < 1) return;
    for (int k = 0; k < kMaxModifications; ++k) {
        if (record.modifications[k].position != position) continue;
        std::move(record.modifications.begin() + k + 1, record.modifications.end(), record.modifications.begin() + k);
        record.modifications[kMaxModifications - 1] = GroupSlot{};
        // The residue keeps its modified bit while another slot still names the position.
        if (position <= record.length && !FindModification(record, position))
            record.attributes[position - 1] &= static_cast<uint8_t>(~kModifiedBit);
        setFlag(record, kHasModifications, anyModification(record));
        break;
    }
    const int count = std::clamp(linkCount, 0, kMaxCrossLinks);
    for (int k = 0; k < count; ++k) {
        if (record.linkFirst[k] != position && record.linkSecond[k] != position) continue;
        std::move(record.linkFirst.begin() + k + 1, record.linkFirst.end(), record.linkFirst.begin() + k);
        std::move(record.linkSecond.begin() + k + 1, record.linkSecond.end(), record.linkSecond.begin() + k);
        record.linkFirst[kMaxCrossLinks - 1] = 0;
        record.linkSecond[kMaxCrossLinks - 1] = 0;
        --linkCount;
        setFlag(record, kHasCrossLinks, anyCrossLink(record));
        break;
    }
}

// Slot k here means slots[k - 1]. With no used slot, n stays 1 and nothing moves.
void CompactModifications(SequenceRecord& record) {
    auto& slots = record.modifications;   // slot k is slots[k - 1]
    int n = 1;
    for (int k = kMaxModifications; k >= 1; --k) {
        if (slots[k - 1].position != 0) {
            n = k;
            break;
        }
    }
    // Slots k+1..m are in use throughout, so a free slot k always trades places with a used one.
    int m = n;
    // Example: positions {0, 7, 0, 3} give n = 4. Slot 3 swaps with slot 4, giving {0, 7, 3, 0}
    // and m = 3; slot 1 swaps with slot 3, giving {3, 7, 0, 0} and m = 2.
    for (int k = n; k >= 1; --k) {
        if (slots[k - 1].position == 0) {
            std::swap(slots[k - 1], slots[m - 1]);
            --m;
        }
    }
    // For positive positions, after each inner pass slot p holds the largest position of slots
    // 1..p, so slots 1..m end in ascending order. A slot with a negative position never takes part
    // in a swap.
    for (int p = m; p >= 2; --p)
        for (int q = 1; q <= p - 1; ++q)
            if (slots[p - 1].position > 0 && slots[p - 1].position < slots[q - 1].position)
                std::swap(slots[p - 1], slots[q - 1]);
    // Attribute bits are left alone, since no position changes, only the slot that holds it.
    setFlag(record, kHasModifications, slots[0].position != 0);
}

namespace {

// Position and both charge fields count as well, so the same group at another position differs.
bool sameGroup(const GroupSlot& a, const GroupSlot& b) {
    return a.position == b.position && a.name == b.name && a.formula == b.formula && a.mass == b.mass &&
           a.chargePK == b.chargePK && a.chargeSign == b.chargeSign;
}

}  // namespace

// Modifications are compared slot by slot, so equal modifications held in different slots compare
// unequal. Cross-links are compared over both whole arrays, not just up to CrossLinkCount.
bool SameChemistry(const SequenceRecord& a, const SequenceRecord& b) {
    if (a.sequence() != b.sequence() || !sameGroup(a.nTerminus, b.nTerminus) || !sameGroup(a.cTerminus, b.cTerminus))
        return false;
    for (size_t k = 0; k < a.modifications.size(); ++k)
        if (!sameGroup(a.modifications[k], b.modifications[k])) return false;
    return a.linkFirst == b.linkFirst && a.linkSecond == b.linkSecond;
}

}  // namespace korva
