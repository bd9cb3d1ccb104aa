#include "core/isotope_session.h"

#include <algorithm>
#include <cmath>

namespace korva {

namespace {

// Far beyond what a pattern is computed for (kMaxIsotopeAtoms), yet no overflow.
constexpr long long kMaxAtomCount = 1'000'000'000'000;

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

IsotopeRows CalculateIsotopeRows(const AtomCounts& atoms, const IsotopeTables& tables, const IsotopeRequest& request) {
    IsotopeRows out;
    const double threshold = std::clamp(std::isfinite(request.threshold) ? request.threshold : 0.0, 0.0, 1.0);
    auto row = [&](long long peak, double mass, double abundance, double highest) {
        out.rows.push_back({peak, mass, IonMz(mass, request.charge, request.protonMass), abundance,
                            highest > 0 ? abundance * 100 / highest : 0.0});
    };
    if (request.kind == IsotopePatternKind::Fine) {
        const FineIsotopeStructure fine = CalculateFineStructure(atoms, tables.isotopes, threshold);
        out.problem = fine.problem;
        for (const Isotopologue& p : fine.peaks)
            row(std::llround(p.mass - fine.lightestMass), p.mass, p.abundance, fine.maxAbundance);
        std::sort(out.rows.begin(), out.rows.end(), [](const IsotopeRow& a, const IsotopeRow& b) { return a.mass < b.mass; });
        return out;
    }
    const IsotopeDistribution d = request.kind == IsotopePatternKind::Aggregated
                                      ? AggregatedIsotopeDistribution(atoms, tables.isotopes)
                                      : CalculateIsotopeDistribution(atoms, tables);
    out.problem = d.problem;
    for (size_t k = 0; k < d.abundance.size(); ++k) {
        if (d.abundance[k] < threshold * d.maxAbundance || d.abundance[k] == 0) continue;
        const double mass = d.meanMass.empty() ? d.lightestMass + static_cast<double>(k) : d.meanMass[k];
        row(static_cast<long long>(k), mass, d.abundance[k], d.maxAbundance);
    }
    return out;
}

AtomCounts ParseChemicalFormula(std::string_view text, std::string& problem) {
    AtomCounts atoms;
    problem.clear();
    size_t i = 0;
    while (i < text.size()) {
        if (!isUpper(text[i])) {
            problem = "expected an element symbol (a capital letter) at character " + std::to_string(i + 1);
            return {};
        }
        std::string symbol(1, text[i++]);
        if (i < text.size() && isLower(text[i])) symbol += text[i++];
        long long count = 0;
        const size_t digits = i;
        while (i < text.size() && isDigit(text[i])) {
            count = count * 10 + (text[i++] - '0');
            if (count > kMaxAtomCount) {
                problem = "the count of " + symbol + " is more than " + std::to_string(kMaxAtomCount);
                return {};
            }
        }
        atoms.push_back({symbol, i == digits ? 1 : count});
    }
    if (atoms.empty()) problem = "no formula";
    return atoms;
}

}  // namespace korva
