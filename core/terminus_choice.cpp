#include "core/terminus_choice.h"

namespace korva {

namespace {

constexpr std::string_view kCompositionPrefix = "Composition: ";

int offeredCount(const std::array<TerminalGroup, kTerminalGroups>& groups) {
    int n = 0;
    while (n < kTerminalGroups && !groups[n].name.empty()) ++n;
    return n;
}

}  // namespace

std::vector<std::string> TerminusChoices(const std::array<TerminalGroup, kTerminalGroups>& groups) {
    std::vector<std::string> names;
    for (int g = 0; g < offeredCount(groups); ++g) names.push_back(groups[g].name);
    return names;
}

int PreselectedTerminus(const std::array<TerminalGroup, kTerminalGroups>& groups, const GroupSlot& current) {
    for (int g = 0; g < offeredCount(groups); ++g)
        if (groups[g].name == current.name && groups[g].formula == current.formula) return g;
    return 0;
}

std::string TerminusCompositionLabel(const std::array<TerminalGroup, kTerminalGroups>& groups, int group) {
    if (group < 0 || group >= kTerminalGroups) return {};
    return (std::string(kCompositionPrefix) + groups[group].formula).substr(0, kCompositionLabelLength);
}

void SetRecordTermini(SequenceRecord& record, const TerminalGroupTable& groups, int nGroup, int cGroup) {
    if (nGroup >= 0 && nGroup < offeredCount(groups.nTerminal)) SetTerminalGroup(record.nTerminus, groups.nTerminal[nGroup]);
    if (cGroup >= 0 && cGroup < offeredCount(groups.cTerminal)) SetTerminalGroup(record.cTerminus, groups.cTerminal[cGroup]);
}

}  // namespace korva
