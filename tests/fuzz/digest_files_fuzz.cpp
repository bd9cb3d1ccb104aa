// Arbitrary bytes as the files of a digest database: ".DA2", ".NAM" (both kinds), ".INF", the description
// record of result files, and the header lines the maker labels.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "dbsearch/digest_database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto proteins = korva::ParseDa2(bytes)) {
        for (const auto& protein : *proteins)
            if (protein.peptides.size() > static_cast<size_t>(korva::kMaxDigestPeptides)) __builtin_trap();
    }
    for (bool wide : {false, true})
        if (const auto names = korva::ParseNam(bytes, wide))
            for (const auto& name : *names)
                if (name.dataFile < 1 || name.dataFile > korva::kMaxDigestDataFiles) __builtin_trap();
    if (const auto info = korva::ParseDigestInfo(bytes)) {
        if (info->dataFiles.empty() || info->dataFiles.size() > 4) __builtin_trap();
        // What was read survives its own round trip.
        const auto again = korva::ParseDigestInfo(korva::WriteDigestInfoText(*info));
        if (!again) __builtin_trap();
    }
    std::array<uint8_t, korva::kDescriptionRecordSize> record{};
    std::memcpy(record.data(), data, std::min(size, record.size()));
    const korva::DigestInfo decoded = korva::DecodeDescriptionRecord(record);
    if (decoded.comment.size() > 80 || decoded.dataFiles.size() > 4) __builtin_trap();
    (void)korva::DetectDigestFormat(bytes, "SWISS.DAT");
    const size_t split = bytes.find('\n');
    for (int format = -1; format <= 6; ++format) {
        const auto labels = korva::DigestEntryLabels(format, bytes.substr(0, split),
                                                     split == std::string_view::npos ? std::string_view{} : bytes.substr(split + 1));
        if (labels.accession.size() != 10 || labels.description.size() != 30) __builtin_trap();
    }
    return 0;
}
