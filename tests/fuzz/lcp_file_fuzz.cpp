// HPLC parameter files are exchanged between users: any bytes must read without failing, a model that reads
// holds only finite numbers, and writing it and reading it again gives the same model.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "digest/retention_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<korva::RetentionModel> model = korva::ParseRetentionFile(text);
    if (!model) return 0;
    for (double value : model->coefficient)
        if (!std::isfinite(value)) __builtin_trap();
    for (double value : model->constant)
        if (!std::isfinite(value)) __builtin_trap();
    if (korva::ParseRetentionFile(korva::RetentionFileText(*model)) != model) __builtin_trap();
    // The prediction must answer for any model: a finite time or none.
    if (const auto minutes = korva::PredictRetention(*model, "LVNELTEFAK", 1163.31))
        if (!std::isfinite(*minutes)) __builtin_trap();
    return 0;
}
