// "ISOTOPES.TXT" may be edited by hand: any bytes must read into a table that keeps its invariants, and the
// patterns computed with it must stay distributions.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/isotope_distribution.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const korva::StableIsotopeTable table = korva::ReadStableIsotopes(text).table;
    korva::AtomCounts atoms;
    for (const korva::ElementIsotopes& e : table.elements) {
        if (e.isotopes.empty()) std::abort();
        double sum = 0;
        for (size_t i = 0; i < e.isotopes.size(); ++i) {
            if (i > 0 && e.isotopes[i].massNumber <= e.isotopes[i - 1].massNumber) std::abort();
            if (!(e.isotopes[i].abundance > 0) || !(e.isotopes[i].mass > 0)) std::abort();
            sum += e.isotopes[i].abundance;
        }
        if (std::fabs(sum - 1) > 1e-9) std::abort();
        if (atoms.size() < 3) atoms.push_back({e.symbol, 4});
    }
    const korva::IsotopeDistribution d = korva::AggregatedIsotopeDistribution(atoms, table);
    double total = 0;
    for (size_t k = 0; k < d.abundance.size(); ++k) {
        total += d.abundance[k];
        if (!std::isfinite(d.meanMass[k])) std::abort();
    }
    if (!d.problem.empty() || std::fabs(total - 1) > 1e-9) std::abort();
    const korva::FineIsotopeStructure fine = korva::CalculateFineStructure(atoms, table, 1e-3);
    if (fine.peaks.empty()) std::abort();
    for (const korva::Isotopologue& p : fine.peaks)
        if (!(p.abundance >= fine.maxAbundance * 1e-3 * (1 - 1e-9)) || !std::isfinite(p.mass)) std::abort();
    return 0;
}
