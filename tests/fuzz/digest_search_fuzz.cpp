// Arbitrary bytes as a digest mass search: the first 20,000 as the search record (zero-filled when short), the
// rest as the ".DA2" it scans. Whatever they hold, the scan ends, stays inside the file and keeps the table sane.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "dbsearch/digest_search_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    korva::SearchRecordBytes raw{};
    std::memcpy(raw.data(), data, std::min(size, raw.size()));
    korva::DigestSearchRecord record = korva::DecodeSearchRecord(raw);
    const int count = korva::PrepareMassRows(record);
    if (count < 0 || count > korva::kMaxSearchMasses || record.ladderCount > korva::kMaxLadderTags) __builtin_trap();
    if (korva::PrepareMassRows(record) != count) __builtin_trap();   // preparing twice changes nothing

    static const std::string path = "/tmp/korva_digest_search_fuzz_" + std::to_string(::getpid()) + ".DA2";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > raw.size()) std::fwrite(data + raw.size(), 1, size - raw.size(), f);
        std::fclose(f);
    } else {
        return 0;
    }
    const korva::DigestScorer scorer(record, 18015);
    korva::DigestRanking ranking;
    korva::DigestSearchCounters counters;
    korva::DigestScanOptions options;
    options.threads = 1 + static_cast<int>(size % 3);
    const korva::DigestScanStatus status = korva::ScanDigestProteins(
        path, scorer, {}, options, [&](const korva::DigestCandidate& c) { ranking.push(c); }, counters);
    if (!status.ok) return 0;
    if (counters.bytes != static_cast<int64_t>(size > raw.size() ? size - raw.size() : 0)) __builtin_trap();
    korva::DigestResultTable table;
    if (!korva::FillResultTable(path, scorer, ranking, table)) __builtin_trap();
    for (int s = 0; s < korva::kResultSlots; ++s) {
        const korva::ProteinScore& p = table.slots[static_cast<size_t>(s)];
        if (s > 0 && s < korva::kResultSlots - 1 && p.score > table.slots[static_cast<size_t>(s - 1)].score) __builtin_trap();
        if (p.matches.size() > static_cast<size_t>(korva::kMaxMatchRecords)) __builtin_trap();
        for (const korva::DigestMatch& m : p.matches)
            if (m.massNumber < 1 || m.massNumber > count || m.runLength < 1 || m.runLength > 4) __builtin_trap();
    }
    return 0;
}
