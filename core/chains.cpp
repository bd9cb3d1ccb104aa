// The chain routine of a sequence record: separators collapse, chains are numbered into the attribute bytes.
#include "core/chains.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/sequence_record.h"
#include "platform/message_sink.h"

namespace korva {

namespace {

bool hasSeparatorRun(const char* residues, int length) {
    const char* end = residues + length;
    for (const char* p = residues; p < end;) {
        const auto* hit = static_cast<const char*>(std::memchr(p, kChainSeparator, static_cast<size_t>(end - p)));
        if (!hit || hit + 1 >= end) return false;
        if (hit[1] == kChainSeparator) return true;
        p = hit + 1;
    }
    return false;
}

// Sets the chain bits of attributes [from, to) to chain.
void paintChain(SequenceRecord& record, int from, int to, int chain) {
    const auto bits = static_cast<uint8_t>((chain - 1) << kChainShift);
    uint8_t* attributes = record.attributes.data();
    for (int i = from; i < to; ++i) attributes[i] = static_cast<uint8_t>((attributes[i] & ~kChainBits) | bits);
}

// Removes the second and later separator of every run. A position that pointed at a removed separator now
// points at the one kept before it, so no slot or link is lost.
void collapseSeparatorRuns(SequenceRecord& record) {
    const int length = std::clamp(record.length, 0, kMaxResidues);
    if (!hasSeparatorRun(record.residues.data(), length)) return;

    std::vector<int> newPosition(static_cast<size_t>(length) + 1, 0);
    int kept = 0;
    for (int i = 0; i < length; ++i) {
        const bool repeat = i > 0 && record.residues[i] == kChainSeparator && record.residues[i - 1] == kChainSeparator;
        if (!repeat) {
            record.residues[kept] = record.residues[i];
            record.attributes[kept] = record.attributes[i];
            ++kept;
        }
        newPosition[i + 1] = kept;
    }
    std::fill(record.residues.begin() + kept, record.residues.begin() + length, '\0');
    std::fill(record.attributes.begin() + kept, record.attributes.begin() + length, uint8_t{0});
    record.length = kept;

    auto remap = [&](int position) { return position >= 1 && position <= length ? newPosition[position] : position; };
    for (GroupSlot& slot : record.modifications) {
        slot.position = remap(slot.position);
        if (slot.position >= 1 && slot.position <= kept) record.attributes[slot.position - 1] |= kModifiedBit;
    }
    for (int k = 0; k < kMaxCrossLinks; ++k) {
        record.linkFirst[k] = static_cast<uint16_t>(remap(record.linkFirst[k]));
        record.linkSecond[k] = static_cast<uint16_t>(remap(record.linkSecond[k]));
    }
    for (int k = 0; k < std::clamp<int>(record.markCount, 0, kMaxMarks); ++k)
        record.marks[k] = static_cast<int16_t>(remap(record.marks[k]));
    for (int16_t& site : record.cleavageList) {
        if (site < 1) break;
        site = static_cast<int16_t>(remap(site));
    }
}

}  // namespace

int AssignChains(SequenceRecord& record, bool report) {
    collapseSeparatorRuns(record);
    const int length = std::clamp(record.length, 0, kMaxResidues);
    const char* residues = record.residues.data();
    record.chainStart.fill(0);
    int chain = 1;
    int excess = 0;
    for (int from = 0;;) {
        const auto* hit = static_cast<const char*>(std::memchr(residues + from, kChainSeparator,
                                                               static_cast<size_t>(length - from)));
        const int separator = hit ? static_cast<int>(hit - residues) : length;
        paintChain(record, from, separator, chain);
        if (!hit) break;
        if (chain < kMaxChains) {
            ++chain;
            record.chainStart[chain] = separator + 1;   // the separator belongs to the chain it opens
        } else {
            ++excess;
            if (report) showError("Maximum number of chains exceeded");
        }
        paintChain(record, separator, separator + 1, chain);
        from = separator + 1;
    }
    record.chainCount = chain;
    record.chainStart[chain + 1] = length + 1;
    return excess;
}

}  // namespace korva
