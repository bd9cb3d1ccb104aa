// Numbers in files and fields go through parseDouble and parseInteger; format strings are the program's own, but
// their parser must still survive any text. Parsed numbers must come back from their own formatting.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/number_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (std::optional<long long> n = korva::parseInteger(input)) {
        if (korva::parseInteger(korva::pascalFormat("%d", {*n})) != *n) std::abort();
        if (*n >= 0 && korva::parseInteger("$" + korva::pascalFormat("%x", {*n})) != *n) std::abort();
    }
    if (std::optional<double> v = korva::parseDouble(input)) {
        if (!std::isfinite(*v)) std::abort();
        if (std::fabs(*v) < 1e12) {
            std::optional<double> back = korva::parseDouble(korva::formatFixed(*v, 6, 20));
            if (!back || std::fabs(*back - *v) > 0.5e-6 + 1e-15 * std::fabs(*v)) std::abort();
        }
        const std::string e = korva::pascalFormat("%.17e", {*v});
        if (korva::parseDouble(e) != *v) std::abort();
    }
    (void)korva::pascalFormat(input, {42LL, -1.5, "text", 7LL, 1e300});
    return 0;
}
