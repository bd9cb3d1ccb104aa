#pragma once
// What the dialog "Select N- and C-terminus" offers and does: the groups of the terminal-group table a record's
// termini may be set to, which one is chosen at first, and the composition line shown under each list.
#include <string>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_record.h"

namespace korva {

constexpr size_t kCompositionLabelLength = 33;

// The names of groups 0, 1, 2, ... up to the first group without a name.
std::vector<std::string> TerminusChoices(const std::array<TerminalGroup, kTerminalGroups>& groups);
// The lowest offered group whose name and formula both equal the slot's; 0 when none does.
int PreselectedTerminus(const std::array<TerminalGroup, kTerminalGroups>& groups, const GroupSlot& current);
// "Composition: " and the group's formula, at most 33 characters; "" for a group number outside the list.
std::string TerminusCompositionLabel(const std::array<TerminalGroup, kTerminalGroups>& groups, int group);
// Copies the chosen groups whole (name, formula, masses) into the record's termini. A group number that is not
// offered leaves that terminus as it is.
void SetRecordTermini(SequenceRecord& record, const TerminalGroupTable& groups, int nGroup, int cGroup);

}  // namespace korva
