#include "shell/cross_link_editor.h"

#include <algorithm>
#include <set>

#include "platform/message_sink.h"

namespace korva {

CrossLinkEditor::CrossLinkEditor(const SequenceRecord& record) : record_(record) {
    for (int i = 0; i < kMaxCrossLinks; ++i) {
        const CrossLink link{record.linkFirst[i], record.linkSecond[i]};
        if (inSequence(link.first) && inSequence(link.second)) links_.push_back(link);
    }
}

std::string CrossLinkEditor::linkText(const MassTable& table, int index) const {
    const CrossLink& link = links_.at(index);
    return ResidueCodeLabel(table, record_, link.first) + "-" + ResidueCodeLabel(table, record_, link.second);
}

std::vector<int> CrossLinkEditor::positionsOf(char code) const {
    std::vector<int> positions;
    for (int p = 1; p <= record_.length; ++p)
        if (record_.residueAt(p) == code) positions.push_back(p);
    return positions;
}

std::string CrossLinkEditor::positionLabel(const MassTable& table, int position) const {
    if (!inSequence(position)) return "Error";
    return table.entryFor(record_.residueAt(position)).name;
}

void CrossLinkEditor::warnRepeats() const {
    std::set<int> seen;
    for (const CrossLink& link : links_) {
        if (!seen.insert(link.first).second || !seen.insert(link.second).second) {
            showWarning("Multiple occurrence of sequence position");
            return;
        }
    }
}

CrossLinkEditResult CrossLinkEditor::add(int first, int second) {
    if (!inSequence(first) || !inSequence(second)) {
        showWarning("Cross-link not added: both positions must lie within the sequence (1 to " +
                    std::to_string(record_.length) + ").");
        return CrossLinkEditResult::OutOfRange;
    }
    if (links_.size() >= static_cast<size_t>(kMaxCrossLinks)) {
        showWarning("Cross-link not added: a sequence holds at most " + std::to_string(kMaxCrossLinks) + " cross-links.");
        return CrossLinkEditResult::Full;
    }
    links_.push_back({first, second});
    warnRepeats();
    return CrossLinkEditResult::Done;
}

CrossLinkEditResult CrossLinkEditor::remove(int index) {
    if (index < 0 || index >= static_cast<int>(links_.size())) {
        showWarning("No cross-link selected!");
        return CrossLinkEditResult::NoSelection;
    }
    links_.erase(links_.begin() + index);
    return CrossLinkEditResult::Done;
}

CrossLinkEditResult CrossLinkEditor::replace(int index, int first, int second) {
    if (index < 0 || index >= static_cast<int>(links_.size())) {
        showWarning("No cross-link selected to replace.");
        return CrossLinkEditResult::NoSelection;
    }
    const CrossLink old = links_[index];
    links_.erase(links_.begin() + index);
    const CrossLinkEditResult result = add(first, second);
    if (result != CrossLinkEditResult::Done) {
        links_.insert(links_.begin() + index, old);
        return result;
    }
    // The replacement keeps the place of the link it replaces.
    std::rotate(links_.begin() + index, links_.end() - 1, links_.end());
    return result;
}

bool CrossLinkEditor::applyTo(SequenceRecord& record) const {
    std::array<uint16_t, kMaxCrossLinks> first{}, second{};
    for (size_t i = 0; i < links_.size() && i < first.size(); ++i) {
        first[i] = static_cast<uint16_t>(links_[i].first);
        second[i] = static_cast<uint16_t>(links_[i].second);
    }
    const bool changed = first != record.linkFirst || second != record.linkSecond;
    if (changed) record.changed = 1;
    record.linkFirst = first;
    record.linkSecond = second;
    if (first[0] != 0)
        record.contentFlags |= kHasCrossLinks;
    else
        record.contentFlags &= static_cast<uint16_t>(~kHasCrossLinks);
    return changed;
}

}  // namespace korva
