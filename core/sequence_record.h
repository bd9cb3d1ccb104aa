#pragma once
// One sequence: residues with their attribute bytes, name, termini, modified residues, cross-links, chains,
// the numbering offset and two position lists. A plain value: copying it copies everything; the annotation
// lines (tAnnotList) and the file origin (SequenceOrigin) travel beside it.
//
// Invariants (every editor and reader keeps them):
// - residues[0..length-1] hold the sequence (position p at index p-1); bytes from length on are 0.
// - every stored position (modifications, cross-links, marks, cleavage list) lies in 1..length.
// - attribute bit kModifiedBit of p is set exactly when some modification slot has position p.
// - contentFlags carries kHasModifications when a modification slot is in use, kHasCrossLinks when a
//   cross-link is.
// - chainCount >= 1; after AssignChains, chainStart[1..chainCount] are the separators opening each chain
//   (0 for chain 1) and chainStart[chainCount + 1] == length + 1.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/chains.h"           // chains and residue labels of a record have headers of their own
#include "core/mass_table.h"
#include "core/residue_labels.h"

namespace korva {

constexpr int kMaxResidues = 10000;
constexpr int kMaxModifications = 20;
constexpr int kMaxCrossLinks = 30;
constexpr int kChainSlots = 8;
constexpr int kMaxChains = 7;            // the chain routine never makes more, whatever the separators say
constexpr int kMaxMarks = 100;
constexpr int kMaxCleavagePositions = 4000;
constexpr size_t kSequenceNameLength = 255;
constexpr size_t kSequenceIdLength = 12;
constexpr size_t kGroupNameLength = 20;
constexpr size_t kGroupFormulaLength = 20;
// An origin is usually a file path, and a path cut short names another file (or none): keep any Linux path
// whole (PATH_MAX), so that saving in place always goes back to the file the sequence came from.
constexpr size_t kOriginTextLength = 4096;
constexpr char kChainSeparator = '-';
constexpr std::string_view kDefaultChainLetters = "abcdefgh";

// Attribute byte of a residue.
constexpr uint8_t kHighlightBits = 0x07;    // highlight colours 1..3
constexpr uint8_t kUnderlineBit = 0x08;
constexpr uint8_t kModifiedBit = 0x10;      // a modification slot holds this position
constexpr int kChainShift = 5;              // bits 5..7: chain number - 1
constexpr uint8_t kChainBits = 0xE0;

// contentFlags bits.
constexpr uint16_t kHasModifications = 0x01;
constexpr uint16_t kHasCrossLinks = 0x02;

// A modified residue or a terminal group. Masses come from the formula when the slot is filled; a slot is
// free when its position is 0 (terminal slots keep position 0).
struct GroupSlot {
    std::string name;      // at most 20 characters
    std::string formula;   // at most 20 characters, formula grammar of the mass tables
    MassTriple mass{};     // by MassType
    double chargePK = 0;   // pK of a charged modification, 0 = uncharged
    int32_t position = 0;
    int32_t chargeSign = 0;   // +1 basic, -1 acidic, 0 none
};

struct SequenceRecord;
// True when two records describe the same molecule: residues, termini, modifications and cross-links alike
// (names, highlights and cleavage sites aside). A result window made from one no longer shows the other.
bool SameChemistry(const SequenceRecord& a, const SequenceRecord& b);

struct SequenceRecord {
    std::array<char, kMaxResidues> residues{};
    std::array<uint8_t, kMaxResidues> attributes{};
    std::string name;            // at most 255 characters
    std::string id;              // at most 12 characters (readers store at most 10)
    int32_t activeStart = 1;
    int32_t length = 0;
    int32_t chainCount = 1;
    int32_t numberingOffset = 0;
    uint16_t contentFlags = 0;
    std::array<GroupSlot, kMaxModifications> modifications{};   // slot k is modifications[k - 1]
    GroupSlot nTerminus;
    GroupSlot cTerminus;
    // Positions of the last cleavage display; the list ends at the first entry below 1.
    std::array<int16_t, kMaxCleavagePositions> cleavageList{};
    std::array<uint16_t, kMaxCrossLinks> linkFirst{};    // 0 = free
    std::array<uint16_t, kMaxCrossLinks> linkSecond{};
    // Indexed by chain number 1..8 (index 0 unused).
    std::array<int32_t, kChainSlots + 1> chainStart{};
    std::string chainLetters{kDefaultChainLetters};
    uint8_t changed = 0;
    int16_t markCount = 0;
    std::array<int16_t, kMaxMarks> marks{};

    std::string_view sequence() const { return {residues.data(), static_cast<size_t>(length)}; }
    char residueAt(int position) const { return residues[position - 1]; }
    // Chain number 1..8 of a position, from its attribute bits.
    int chainOf(int position) const { return ((attributes[position - 1] & kChainBits) >> kChainShift) + 1; }
};

// Where a sequence came from; kept beside the record and copied into each sequence window.
struct SequenceOrigin {
    std::string text;          // a file path (never cut), or "New sequence", "Import from clipboard"
    int32_t recordNumber = 0;  // 1-based record within a library file, 0 otherwise
    int64_t fileSize = -1;     // size of the named file when the sequence was read, -1 when there is no such file
};

// Clears the origin, stores text (cut to kOriginTextLength) and number, and records the current size of the file text names.
void SetOrigin(SequenceOrigin& origin, std::string_view text, int32_t number);

// Empties the record: all zero, activeStart 1, chainCount 1, chain letters "abcdefgh", termini = group 0 of
// each list of `terminals`. Clears `origin` too when one is given.
void InitRecord(SequenceRecord& record, const TerminalGroupTable& terminals, SequenceOrigin* origin = nullptr);

// Replaces the residues with `text` (kept as is, bytes and all) and clears their attributes; slots, links and
// chains are the caller's to redo. Returns false when text was longer than kMaxResidues and was cut.
bool SetResidues(SequenceRecord& record, std::string_view text);

// Fills a terminal slot from a group of the terminal-group table (name, formula, masses).
void SetTerminalGroup(GroupSlot& slot, const TerminalGroup& group);
// Fills name and formula (each cut to 20) and the masses of the formula; position and charge are untouched.
void SetGroupFormula(GroupSlot& slot, const ElementTable& elements, std::string_view name, std::string_view formula);

// Puts `slot` into the first free modification slot and marks its residue. Returns the slot number 1..20, or
// 0 when every slot is taken or the position is outside 1..length (the record is then unchanged).
int AddModification(SequenceRecord& record, const GroupSlot& slot);
// The first modification slot (1..20 order) with this position, nullptr when none.
const GroupSlot* FindModification(const SequenceRecord& record, int position);

// Empties every modification slot; the modified bits and kHasModifications follow.
void ClearModifications(SequenceRecord& record);

// The cross-links in use fill link slots 1..n without a gap: n.
int CrossLinkCount(const SequenceRecord& record);
// Whether a cross-link in use has an end at `position`.
bool InCrossLink(const SequenceRecord& record, int position);
// Puts a link between `first` and `second` into the first free link slot and sets kHasCrossLinks. Returns the
// link number 1..30, or 0 when every link is taken or a position is outside 1..length (the record is then
// unchanged). Whether a residue may carry two links is the caller's rule.
int AddCrossLink(SequenceRecord& record, int first, int second);

// For a record whose positions were stored before its residues were known (a reader whose tags come first):
// removes every modification, cross-link and mark beyond the length, the rest keeping their order, then sets
// the modified bits and content flags from what is left. Returns how many were removed.
int DropPositionsBeyondLength(SequenceRecord& record);

// Removes residue p: later residues, attributes and every position above p move down one; the last residue
// byte becomes 0 and `changed` becomes 1. Modifications and cross-links at p are the caller's to remove first
// (RemoveModificationAt); a mark at p is dropped. Nothing happens when p is outside 1..length.
void DeleteResidue(SequenceRecord& record, int position);

// Removes the first modification slot at p (later slots move down, slot 20 is cleared) and the first of the
// first `linkCount` cross-links with an end at p (later links move down, linkCount decreases). Content flags
// and the modified bit of p follow. Nothing changes when p is in no slot and no cross-link.
void RemoveModificationAt(SequenceRecord& record, int position, int& linkCount);

// After the modification slots were edited: moves the used slots to 1..m in ascending order of position
// (equal positions in no particular order) and sets kHasModifications exactly when slot 1 is in use.
void CompactModifications(SequenceRecord& record);

}  // namespace korva
