// "ATOMDIST.TXT" may be edited by hand: any bytes must read into a table that keeps its invariants, and a pattern
// computed with it must stay a distribution.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/isotope_distribution.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    korva::IsotopeTables tables;
    tables.nominal = korva::ReadIsotopeTable(text).table;
    if (tables.nominal.elements.size() > static_cast<size_t>(korva::kMaxIsotopeTableElements)) std::abort();
    korva::AtomCounts atoms;
    for (const korva::IsotopeElement& e : tables.nominal.elements) {
        double sum = 0;
        for (double a : e.abundance) {
            if (!(a >= 0 && a <= 1)) std::abort();
            sum += a;
        }
        if (std::fabs(sum - 1) > 1e-9 || !(e.mass > 0) || e.symbol.empty() || e.symbol.size() > 2) std::abort();
        if (e.isotopeCount != (e.abundance[2] > 0 ? 3 : 2)) std::abort();
        atoms.push_back({e.symbol, 7});
    }
    const korva::IsotopeDistribution d = korva::CalculateIsotopeDistribution(atoms, tables);
    if (!d.problem.empty()) std::abort();
    double sum = 0;
    for (double a : d.abundance) sum += a;
    if (std::fabs(sum - 1) > 1e-9 || d.maxAbundance != d.abundance[static_cast<size_t>(d.maxPeak)]) std::abort();
    return 0;
}
