#include "core/cleavage_list.h"

#include <algorithm>

namespace korva {

std::vector<int32_t> CleavageSites(const SequenceRecord& record) {
    std::vector<int32_t> sites;
    for (int16_t site : record.cleavageList) {
        if (site < 1 || site > record.length) break;
        sites.push_back(site);
    }
    return sites;
}

void StoreCleavageSites(SequenceRecord& record, std::span<const int32_t> sites) {
    record.cleavageList.fill(0);
    const size_t n = std::min(sites.size(), record.cleavageList.size());
    for (size_t k = 0; k < n; ++k) record.cleavageList[k] = static_cast<int16_t>(sites[k]);
}

void StartManualCleavage(SequenceRecord& record) {
    record.cleavageList.fill(0);
    if (record.length > 0) record.cleavageList[0] = static_cast<int16_t>(std::min(record.length, kMaxResidues));
}

bool ToggleCleavageSite(SequenceRecord& record, int residue) {
    if (residue < 1 || residue >= record.length) return false;
    std::vector<int32_t> sites = CleavageSites(record);
    const auto it = std::lower_bound(sites.begin(), sites.end(), residue);
    if (it != sites.end() && *it == residue) {
        sites.erase(it);
    } else {
        if (sites.size() >= static_cast<size_t>(kMaxCleavagePositions)) return false;
        sites.insert(it, residue);
    }
    if (sites.empty() || sites.back() != record.length) {
        if (sites.size() >= static_cast<size_t>(kMaxCleavagePositions)) return false;
        sites.push_back(record.length);
    }
    StoreCleavageSites(record, sites);
    return true;
}

}  // namespace korva
