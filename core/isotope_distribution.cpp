// Isotope patterns by repeated squaring with trimmed tails; the fine structure as a pruned product of each
// element's own isotopologues.
#include "core/isotope_distribution.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace korva {

namespace {

// A stretch of peaks starting `offset` Da above the lightest molecule. `weighted` (aggregated patterns only)
// holds, per peak, the sum over its molecules of abundance x (mass - (lightest + index) Da): kept as a small
// deviation so that mean masses of large molecules lose no digits.
struct Spread {
    long long offset = 0;
    std::vector<double> p;
    std::vector<double> weighted;
};

// Drops the leading and trailing peaks below kNegligibleShare of the largest.
void trim(Spread& s) {
    if (s.p.empty()) return;
    const double floor = *std::max_element(s.p.begin(), s.p.end()) * kNegligibleShare;
    size_t first = 0, end = s.p.size();
    while (first + 1 < end && s.p[first] < floor) ++first;
    while (end > first + 1 && s.p[end - 1] < floor) --end;
    if (first == 0 && end == s.p.size()) return;
    s.offset += static_cast<long long>(first);
    s.p = std::vector<double>(s.p.begin() + first, s.p.begin() + end);
    if (!s.weighted.empty()) s.weighted = std::vector<double>(s.weighted.begin() + first, s.weighted.begin() + end);
}

Spread convolve(const Spread& a, const Spread& b) {
    Spread c;
    c.offset = a.offset + b.offset;
    c.p.assign(a.p.size() + b.p.size() - 1, 0.0);
    const bool weighted = !a.weighted.empty();
    if (weighted) c.weighted.assign(c.p.size(), 0.0);
    for (size_t i = 0; i < a.p.size(); ++i) {
        const double pa = a.p[i];
        double* out = c.p.data() + i;
        for (size_t j = 0; j < b.p.size(); ++j) out[j] += pa * b.p[j];
        if (weighted) {
            const double wa = a.weighted[i];
            double* wout = c.weighted.data() + i;
            for (size_t j = 0; j < b.p.size(); ++j) wout[j] += wa * b.p[j] + pa * b.weighted[j];
        }
    }
    trim(c);
    return c;
}

// `base` raised to `count` atoms.
Spread power(Spread base, long long count) {
    Spread result{0, {1.0}, base.weighted.empty() ? std::vector<double>{} : std::vector<double>{0.0}};
    while (count > 0) {
        if (count & 1) result = convolve(result, base);
        count >>= 1;
        if (count > 0) base = convolve(base, base);
    }
    return result;
}

// One element's isotopes as a spread, by mass number above the lightest.
Spread elementSpread(const ElementIsotopes& element, bool weighted) {
    const Isotope& lightest = element.isotopes.front();
    Spread s;
    s.p.assign(static_cast<size_t>(element.isotopes.back().massNumber - lightest.massNumber + 1), 0.0);
    if (weighted) s.weighted.assign(s.p.size(), 0.0);
    for (const Isotope& isotope : element.isotopes) {
        const auto k = static_cast<size_t>(isotope.massNumber - lightest.massNumber);
        s.p[k] = isotope.abundance;
        if (weighted) s.weighted[k] = isotope.abundance * (isotope.mass - lightest.mass - static_cast<double>(k));
    }
    return s;
}

std::string checkCounts(const AtomCounts& atoms) {
    for (const AtomCount& atom : atoms) {
        if (atom.count < 0) return "a negative count of " + atom.symbol + " (atoms removed) has no isotope pattern";
        if (atom.count > kMaxIsotopeAtoms)
            return std::to_string(atom.count) + " atoms of " + atom.symbol + ", more than the " +
                   std::to_string(kMaxIsotopeAtoms) + " a pattern is computed for";
    }
    return {};
}

std::string unknownElements(const std::vector<std::string>& symbols) {
    if (symbols.empty()) return {};
    std::string text = "no isotope table knows ";
    for (size_t i = 0; i < symbols.size(); ++i) text += (i ? ", " : "") + symbols[i];
    return text;
}

constexpr long long kCountBound = 1'000'000'000'000'000;

// Merges repeated symbols and drops zero counts.
AtomCounts merged(const AtomCounts& atoms) {
    std::map<std::string, long long> total;
    AtomCounts out;
    for (const AtomCount& atom : atoms) {
        if (!total.count(atom.symbol)) out.push_back({atom.symbol, 0});
        // Held far past any cap, so that a long formula cannot overflow the sum.
        total[atom.symbol] = std::clamp(total[atom.symbol] + std::clamp(atom.count, -kCountBound, kCountBound),
                                        -kCountBound, kCountBound);
    }
    AtomCounts kept;
    for (AtomCount& atom : out)
        if (total[atom.symbol] != 0) kept.push_back({atom.symbol, total[atom.symbol]});
    return kept;
}

IsotopeDistribution finish(const Spread& s, double lightestMass, bool weighted) {
    IsotopeDistribution d;
    d.lightestMass = lightestMass;
    const auto size = static_cast<size_t>(s.offset) + s.p.size();
    d.abundance.assign(size, 0.0);
    std::copy(s.p.begin(), s.p.end(), d.abundance.begin() + s.offset);
    if (weighted) {
        d.meanMass.assign(size, 0.0);
        for (size_t k = 0; k < size; ++k) {
            const size_t i = k - static_cast<size_t>(s.offset);
            const double deviation = k >= static_cast<size_t>(s.offset) && s.p[i] > 0 ? s.weighted[i] / s.p[i] : 0.0;
            d.meanMass[k] = lightestMass + static_cast<double>(k) + deviation;
        }
    }
    // The global maximum: with chlorine or bromine peak 1 is lower than peak 0 and peak 2 higher.
    const auto top = std::max_element(d.abundance.begin(), d.abundance.end());
    d.maxAbundance = *top;
    d.maxPeak = static_cast<int>(top - d.abundance.begin());
    return d;
}

IsotopeDistribution failed(std::string problem) {
    IsotopeDistribution d;
    d.problem = std::move(problem);
    return d;
}

}  // namespace

AtomCounts AtomCountsOf(const ElementTable& elements, const ElementCounts& counts) {
    AtomCounts atoms;
    for (int slot = 1; slot <= kElementSlots; ++slot)
        if (counts[slot] != 0 && !elements.symbol[slot].empty()) atoms.push_back({elements.symbol[slot], counts[slot]});
    return atoms;
}

IsotopeDistribution CalculateIsotopeDistribution(const AtomCounts& given, const IsotopeTables& tables) {
    const AtomCounts atoms = merged(given);
    if (std::string problem = checkCounts(atoms); !problem.empty()) return failed(problem);
    std::vector<std::string> unknown;
    for (const AtomCount& atom : atoms)
        if (!tables.nominal.find(atom.symbol) && !tables.isotopes.find(atom.symbol)) unknown.push_back(atom.symbol);
    if (!unknown.empty()) return failed(unknownElements(unknown));

    Spread total{0, {1.0}, {}};
    double lightestMass = 0;
    for (const AtomCount& atom : atoms) {
        const IsotopeElement* listed = tables.nominal.find(atom.symbol);
        const ElementIsotopes* all = tables.isotopes.find(atom.symbol);
        Spread base;
        if (listed) base.p.assign(listed->abundance.begin(), listed->abundance.begin() + listed->isotopeCount);
        else base = elementSpread(*all, false);
        lightestMass += static_cast<double>(atom.count) * (all ? all->isotopes.front().mass : listed->mass);
        total = convolve(total, power(base, atom.count));
    }
    return finish(total, lightestMass, false);
}

IsotopeDistribution AggregatedIsotopeDistribution(const AtomCounts& given, const StableIsotopeTable& isotopes) {
    const AtomCounts atoms = merged(given);
    if (std::string problem = checkCounts(atoms); !problem.empty()) return failed(problem);
    std::vector<std::string> unknown;
    for (const AtomCount& atom : atoms)
        if (!isotopes.find(atom.symbol)) unknown.push_back(atom.symbol);
    if (!unknown.empty()) return failed(unknownElements(unknown));

    Spread total{0, {1.0}, {0.0}};
    double lightestMass = 0;
    for (const AtomCount& atom : atoms) {
        const ElementIsotopes& element = *isotopes.find(atom.symbol);
        lightestMass += static_cast<double>(atom.count) * element.isotopes.front().mass;
        total = convolve(total, power(elementSpread(element, true), atom.count));
    }
    return finish(total, lightestMass, true);
}

namespace {

// The isotopologues of one element that reach the threshold, as abundance relative to the element's most
// abundant one, most abundant first.
struct ElementLevel {
    std::vector<double> ratio;
    std::vector<double> mass;
    double modeAbundance = 0;
};

// Empty when more than kMaxIsotopologues reach the threshold.
ElementLevel elementIsotopologues(const ElementIsotopes& element, long long count, double logThreshold) {
    const size_t m = element.isotopes.size();
    std::vector<double> logP(m), mass(m);
    for (size_t i = 0; i < m; ++i) logP[i] = std::log(element.isotopes[i].abundance), mass[i] = element.isotopes[i].mass;
    const double n = static_cast<double>(count);
    auto logProb = [&](const std::vector<long long>& k) {
        double value = std::lgamma(n + 1);
        for (size_t i = 0; i < m; ++i) value += static_cast<double>(k[i]) * logP[i] - std::lgamma(static_cast<double>(k[i]) + 1);
        return value;
    };
    // The mode: the expected counts rounded down, the rest to the most abundant isotope, then single moves of
    // one atom between isotopes while they gain.
    std::vector<long long> mode(m);
    long long placed = 0;
    size_t top = 0;
    for (size_t i = 0; i < m; ++i) {
        mode[i] = static_cast<long long>(std::floor(n * element.isotopes[i].abundance));
        placed += mode[i];
        if (element.isotopes[i].abundance > element.isotopes[top].abundance) top = i;
    }
    mode[top] += count - placed;
    double modeLog = logProb(mode);
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t from = 0; from < m; ++from)
            for (size_t to = 0; to < m; ++to) {
                if (from == to || mode[from] == 0) continue;
                --mode[from], ++mode[to];
                const double value = logProb(mode);
                if (value > modeLog + 1e-12) modeLog = value, moved = true;
                else ++mode[from], --mode[to];
            }
    }
    // Every composition within the threshold is reached from the mode by single moves through compositions
    // within it: the multinomial is log-concave.
    struct Found { double logValue; double mass; };
    std::vector<Found> found;
    std::set<std::vector<long long>> seen{mode};
    std::vector<std::vector<long long>> stack{mode};
    while (!stack.empty()) {
        std::vector<long long> k = std::move(stack.back());
        stack.pop_back();
        const double value = logProb(k);
        double sum = 0;
        for (size_t i = 0; i < m; ++i) sum += static_cast<double>(k[i]) * mass[i];
        found.push_back({value - modeLog, sum});
        if (found.size() > kMaxIsotopologues) return {};
        for (size_t from = 0; from < m; ++from)
            for (size_t to = 0; to < m; ++to) {
                if (from == to || k[from] == 0) continue;
                --k[from], ++k[to];
                if (!seen.count(k) && logProb(k) - modeLog >= logThreshold) {
                    seen.insert(k);
                    stack.push_back(k);
                }
                ++k[from], --k[to];
            }
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.logValue > b.logValue; });
    ElementLevel level;
    level.modeAbundance = std::exp(modeLog);
    for (const Found& f : found) level.ratio.push_back(std::exp(f.logValue)), level.mass.push_back(f.mass);
    return level;
}

// Every product of one isotopologue per element whose ratio stays at or above the threshold. Each list is
// sorted by falling ratio and later elements can only lower it, so a loop stops at the first that falls short.
// Run twice: once counting (`out` null), once writing into storage of exactly that size, since growing a
// vector of a million isotopologues costs more than the enumeration itself.
// The count stops early once it passes `limit`.
size_t combine(const std::vector<ElementLevel>& levels, size_t e, double ratio, double mass, double threshold,
               double modeAbundance, std::vector<Isotopologue>* out, size_t limit) {
    const ElementLevel& level = levels[e];
    if (e + 1 == levels.size()) {
        // The innermost element runs for every isotopologue: its cut is found once and the run appended whole.
        const double least = threshold / ratio;
        const auto end = std::partition_point(level.ratio.begin(), level.ratio.end(),
                                              [least](double r) { return r >= least; });
        const auto count = static_cast<size_t>(end - level.ratio.begin());
        if (out) {
            const double scale = ratio * modeAbundance;
            for (size_t i = 0; i < count; ++i) out->push_back({mass + level.mass[i], scale * level.ratio[i]});
        }
        return count;
    }
    size_t count = 0;
    for (size_t i = 0; i < level.ratio.size(); ++i) {
        const double r = ratio * level.ratio[i];
        if (r < threshold) break;
        count += combine(levels, e + 1, r, mass + level.mass[i], threshold, modeAbundance, out, limit);
        if (count > limit) break;
    }
    return count;
}

FineIsotopeStructure tooMany(FineIsotopeStructure fine) {
    fine.peaks.clear();
    fine.maxAbundance = 0;
    fine.problem = "more than " + std::to_string(kMaxIsotopologues) +
                   " isotopologues reach the threshold; a higher threshold lists fewer";
    return fine;
}

}  // namespace

FineIsotopeStructure CalculateFineStructure(const AtomCounts& given, const StableIsotopeTable& isotopes,
                                            double threshold) {
    FineIsotopeStructure fine;
    const AtomCounts atoms = merged(given);
    if (std::string problem = checkCounts(atoms); !problem.empty()) {
        fine.problem = problem;
        return fine;
    }
    std::vector<std::string> unknown;
    for (const AtomCount& atom : atoms)
        if (!isotopes.find(atom.symbol)) unknown.push_back(atom.symbol);
    if (!unknown.empty()) {
        fine.problem = unknownElements(unknown);
        return fine;
    }
    if (!(threshold >= 1e-300)) threshold = 1e-300;   // NaN too
    threshold = std::min(threshold, 1.0);
    // A hair below the threshold, so that an isotopologue exactly at it is not lost to rounding in the products.
    const double logThreshold = std::log(threshold) - 1e-9;
    std::vector<ElementLevel> levels;
    double modeAbundance = 1;
    for (const AtomCount& atom : atoms) {
        const ElementIsotopes& element = *isotopes.find(atom.symbol);
        fine.lightestMass += static_cast<double>(atom.count) * element.isotopes.front().mass;
        levels.push_back(elementIsotopologues(element, atom.count, logThreshold));
        if (levels.back().ratio.empty()) return tooMany(std::move(fine));
        modeAbundance *= levels.back().modeAbundance;
    }
    fine.maxAbundance = modeAbundance;
    if (levels.empty()) {
        fine.peaks.push_back({0.0, 1.0});
        fine.maxAbundance = 1;
        return fine;
    }
    // The element with the most isotopologues innermost: the innermost loop is the only one that runs long.
    std::stable_sort(levels.begin(), levels.end(),
                     [](const ElementLevel& a, const ElementLevel& b) { return a.ratio.size() < b.ratio.size(); });
    const double least = threshold * (1 - 1e-12);
    const size_t count = combine(levels, 0, 1.0, 0.0, least, modeAbundance, nullptr, kMaxIsotopologues);
    if (count > kMaxIsotopologues) return tooMany(std::move(fine));
    fine.peaks.reserve(count);
    combine(levels, 0, 1.0, 0.0, least, modeAbundance, &fine.peaks, count);
    return fine;
}

double IonMz(double mass, int charge, double protonMass) {
    if (charge == 0) return mass;
    return (mass + charge * protonMass) / std::abs(charge);
}

}  // namespace korva
