// Arbitrary bytes as the three files of a digest database (".INF", ".DA2", ".NAM", cut apart at the first two
// "\x01\x02\x03" markers): a set the readers take must parse whole, with as many proteins and names as ".INF" says.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "dbsearch/digest_database.h"

namespace {

void put(const std::string& path, std::string_view bytes) {
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

std::string_view piece(std::string_view& rest) {
    constexpr std::string_view kMarker = "\x01\x02\x03";
    const size_t at = rest.find(kMarker);
    const std::string_view head = rest.substr(0, at);
    rest = at == std::string_view::npos ? std::string_view{} : rest.substr(at + kMarker.size());
    return head;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string base = [] {
        const auto path = std::filesystem::temp_directory_path() / ("korva_digest_set_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return (path / "set").string();
    }();
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view inf = piece(rest), da2 = piece(rest), nam = rest;
    put(base + ".INF", inf);
    put(base + ".DA2", da2);
    put(base + ".NAM", nam);
    const auto info = korva::ParseDigestInfo(inf);
    if (!info) return 0;
    if (!korva::CheckDigestSet(base, *info).empty()) return 0;
    const auto proteins = korva::ParseDa2(da2);
    const auto names = korva::ParseNam(nam, false);
    if (!proteins || proteins->size() != static_cast<size_t>(info->entries)) __builtin_trap();
    if (nam.size() != korva::kNamRecordSize * static_cast<size_t>(info->entries)) __builtin_trap();
    (void)names;
    return 0;
}
