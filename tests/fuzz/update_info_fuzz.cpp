// Arbitrary bytes as the update notice: read, and its message composed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "external/update_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<korva::UpdateInfo> info = korva::ParseUpdateInfo(text);
    if (!info) return 0;
    if (!text.starts_with("[UPDATES]") && !text.starts_with("\xEF\xBB\xBF[UPDATES]")) __builtin_trap();
    if (info->info.find('|') != std::string::npos || info->newsNumber < 0) __builtin_trap();
    korva::UpdateMessage(*info, 7.0);
    return 0;
}
