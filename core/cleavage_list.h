#pragma once
// A record's cleavage list as a list of sites, and the manual cleavage that a sequence window edits click by
// click: the window cannot reach the digest library, so these record operations live beside the record.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/sequence_record.h"

namespace korva {

constexpr std::string_view kManualCleavageHint =
    "Left-click on each residues after which cleavage is to take place.\r\rEnd by right-clicking the mouse.";
// A sequence window whose digest dialog asked for manual cleavage carries this property (true) when the dialog
// closes: the sites are picked on the sequence, and digest command kManualPickedCommand then makes the peptides.
constexpr const char* kManualPickingProperty = "korvaManualPicking";
constexpr int kManualPickedCommand = 3;

// The sites held by a record's cleavage list: the leading slots with a value in 1..length.
std::vector<int32_t> CleavageSites(const SequenceRecord& record);
// Writes ascending sites into the record's list (at most kMaxCleavagePositions), free slots 0.
void StoreCleavageSites(SequenceRecord& record, std::span<const int32_t> sites);
// Manual cleavage: the list emptied and closed with the length.
void StartManualCleavage(SequenceRecord& record);
// A click on residue r (r < length) puts r into the ascending list or takes it out. False when nothing changed
// (r outside 1..length-1, or a full list).
bool ToggleCleavageSite(SequenceRecord& record, int residue);

}  // namespace korva
