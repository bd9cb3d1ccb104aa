// Arbitrary bytes as the FastA database a digest database is made of; what is made must read back whole.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/mass_table.h"
#include "dbsearch/digest_database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const korva::MassTable table = korva::defaultMassTable();
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / ("korva_digest_maker_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    const std::string fasta = folder + "/input.fasta";
    std::FILE* file = std::fopen(fasta.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    korva::DigestBuildRequest request;
    request.databasePath = fasta;
    request.base = folder + "/fuzz";
    request.condition = "/K/R-\\P";
    request.peptideList = true;
    const korva::DigestBuildResult result = korva::BuildDigestDatabase(request, table);
    if (result.status != korva::DigestBuildStatus::Done) __builtin_trap();
    const korva::OnLineStatus online = korva::DatabaseOnLine(request.base);
    if (!online.ok || online.info.entries != result.entries) __builtin_trap();
    return 0;
}
