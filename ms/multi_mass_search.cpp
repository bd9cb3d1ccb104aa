/*
 * Classifies one mass list's hits over several proteins. MultiProteinFromResults turns each
 * protein's mass search results into lettered hits with peptides, up to kMaxMultiHits.
 * ClassifyMultiSearch groups the hits by mass-list entry and leading residues. A group found in
 * one protein is unique, one found in several is common, and each group with a positive measured
 * mass becomes a chart point for a linear calibration fit. The page and copy functions render the
 * proteins and the unique and common reference lists as text. They and MultiHitClasses read what
 * ClassifyMultiSearch filled, with proteinsSharing index-aligned to common.
 */
#include "ms/multi_mass_search.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

namespace korva {

namespace {

// Output longer than 511 characters is cut off by vsnprintf, for example a line with a very long
// peptide.
std::string printed(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// A hit's residues as the grouping compares them. Only the hit's own residues count: a short hit compared with
// what follows it would call one peptide in two proteins with different neighbours unique.
std::string_view groupKey(const MultiHit& hit) {
    // The key views hit.peptide, so it stays valid only while that string is neither changed nor
    // moved. An empty peptide gives an empty key.
    std::string_view p = hit.peptide;
    return p.substr(0, std::min<size_t>(5, p.size()));
}

// Printed in the ppm column when the measured value is not positive.
constexpr int kPpmUnknown = 999;

}  // namespace

// Counts in letters without a zero digit: 0 gives A, 25 Z, 26 AA, 27 AB. For 26, n = 27 gives 'A'
// and then n = 1 gives another 'A'. A negative position gives an empty string.
std::string ProteinLetter(int position) {
    std::string letters;
    for (int n = position + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

MultiProtein MultiProteinFromResults(int position, std::string_view name, std::string_view residues,
                                     std::span<const MassSearchResult> results, const ModificationTable* modifications) {
    MultiProtein protein;
    protein.letter = ProteinLetter(position);
    protein.name = std::string(name);
    for (const MassSearchResult& result : results)
        for (const MassHit& hit : result.hits) {
            // The cap counts hits over all results together; the rest are dropped silently.
            if (protein.hits.size() >= static_cast<size_t>(kMaxMultiHits)) return protein;
            MultiHit h;
            h.first = hit.start;
            h.last = hit.end;
            h.modification = hit.modification;
            if (modifications && hit.modification >= 0 &&
                static_cast<size_t>(hit.modification) < modifications->entries.size())
                h.modificationName = modifications->entries[hit.modification].name;
            h.entry = result.entry;
            h.measured = result.measured;
            // The deviation is per charge, with a charge below 1 taken as 1: 0.02 Da at charge 2
            // gives 0.01.
            h.difference = hit.deviation / std::max(1, hit.charge);
            h.found = h.measured + h.difference;
            // A range outside the residues leaves the peptide empty, so such hits share an empty
            // group key.
            if (hit.start >= 1 && static_cast<size_t>(hit.end) <= residues.size() && hit.end >= hit.start)
                h.peptide = std::string(residues.substr(hit.start - 1, hit.end - hit.start + 1));
            protein.hits.push_back(std::move(h));
        }
    return protein;
}

MultiSearchResult ClassifyMultiSearch(std::vector<double> masses, std::vector<MultiProtein> proteins) {
    MultiSearchResult result;
    result.masses = std::move(masses);
    result.proteins = std::move(proteins);
    for (MultiProtein& p : result.proteins)
        for (MultiHit& h : p.hits) h.used = false;
    std::vector<std::pair<double, double>> xy;
    auto label = [](double x, double y) { return printed("%7.2f  %3.0f", x, y); };
    // Every hit's group, found in one pass; the groups then come out in the order of their first hit by measured
    // mass, protein and hit, the order the lists have always shown.
    std::map<std::pair<int, std::string_view>, std::vector<MultiHitRef>> groups;
    // The map's string_view keys point into result.proteins' hits, which are not resized or moved
    // from here on, so the keys stay valid.
    for (size_t pi = 0; pi < result.proteins.size(); ++pi)
        for (size_t hi = 0; hi < result.proteins[pi].hits.size(); ++hi) {
            const MultiHit& hit = result.proteins[pi].hits[hi];
            groups[{hit.entry, groupKey(hit)}].push_back({static_cast<int>(pi), static_cast<int>(hi)});
        }
    std::vector<std::vector<MultiHitRef>*> order;
    for (auto& [key, group] : groups) order.push_back(&group);
    auto firstOf = [&](const std::vector<MultiHitRef>* g) {
        const MultiHitRef& r = g->front();
        return std::tuple(result.proteins[r.protein].hits[r.hit].entry, r.protein, r.hit);
    };
    // Hits enter each group in protein and hit order, so front() is its first hit; sorting on
    // (entry, protein, hit) orders the groups by entry index.
    std::sort(order.begin(), order.end(), [&](auto* a, auto* b) { return firstOf(a) < firstOf(b); });
    for (const std::vector<MultiHitRef>* group : order) {
        const MultiHit& hit = result.proteins[group->front().protein].hits[group->front().hit];
        // Groups with an entry outside the mass list are skipped: their hits stay unused, appear
        // in neither list, and get no point.
        if (hit.entry < 0 || hit.entry >= static_cast<int>(result.masses.size())) continue;
        std::set<int> spanned;
        for (const MultiHitRef& r : *group) {
            result.proteins[r.protein].hits[r.hit].used = true;
            spanned.insert(r.protein);
        }
        // Proteins, not hits: a repeat inside one protein is still explained by that protein alone.
        const int count = static_cast<int>(spanned.size());
        MultiChartPoint point;
        point.x = hit.measured;
        // Ratio x 100000: a difference of 0.05 at 1000 gives 5.
        point.y = hit.measured > 0 ? hit.difference / hit.measured * 100000.0 : 0;
        point.common = count > 1;
        point.proteins = count;
        if (count == 1) {
            result.unique.insert(result.unique.end(), group->begin(), group->end());
            point.label = label(point.x, point.y);
        } else {
            result.common.insert(result.common.end(), group->begin(), group->end());
            // One count per hit of the group keeps proteinsSharing aligned index by index with
            // common.
            result.proteinsSharing.insert(result.proteinsSharing.end(), group->size(), count);
            point.label = label(point.x, point.y) + printed(" [%d]", count);
        }
        // Points need a positive measured value; such a group still enters the unique or common
        // list.
        if (hit.measured > 0) {
            xy.push_back({point.x, point.y});
            result.points.push_back(std::move(point));
        }
    }
    // The fit uses exactly the plotted points.
    result.hasFit = FitLinearCalibration(xy, result.fit);
    return result;
}

// Unique and unused hits keep a default-constructed class; common hits get their sharing count via
// the aligned proteinsSharing.
std::vector<std::vector<MultiHitClass>> MultiHitClasses(const MultiSearchResult& result) {
    std::vector<std::vector<MultiHitClass>> classes;
    for (const MultiProtein& p : result.proteins) classes.emplace_back(p.hits.size());
    for (size_t i = 0; i < result.common.size(); ++i)
        classes[result.common[i].protein][result.common[i].hit] = {true, result.proteinsSharing[i]};
    return classes;
}

std::string MultiHitLine(const MultiHit& hit, MultiUnit unit) {
    // The modification column is seven characters: longer names are cut and an empty one becomes
    // seven spaces.
    std::string mod = hit.modificationName.substr(0, 7);
    if (mod.empty()) mod = std::string(7, ' ');
    if (unit == MultiUnit::Ppm) {
        // For example, a difference of 0.01 at 1000 gives 10 ppm.
        const int ppm = hit.measured > 0 ? static_cast<int>(std::lround(hit.difference / hit.measured * 1e6)) : kPpmUnknown;
        return printed("%9.3f /%9.3f  %4d  %7s %4d-%3d  %s", hit.measured, hit.found, ppm, mod.c_str(), hit.first,
                       hit.last, hit.peptide.c_str());
    }
    return printed("%9.3f /%9.3f %6.3f %7s %4d-%3d  %s", hit.measured, hit.found, hit.difference, mod.c_str(), hit.first,
                   hit.last, hit.peptide.c_str());
}

std::string MultiTotalPage(const MultiSearchResult& result, MultiUnit unit) {
    std::string text = std::string(kMultiHitHeading) + "\n";
    for (const MultiProtein& p : result.proteins) {
        text += "> " + p.name + "\n";
        for (const MultiHit& h : p.hits) text += MultiHitLine(h, unit) + "\n";
    }
    return text;
}

std::string MultiUniquePage(const MultiSearchResult& result, MultiUnit unit) {
    std::string text = std::string(kMultiHitHeading) + "\n";
    for (const MultiHitRef& r : result.unique) text += MultiHitLine(result.proteins[r.protein].hits[r.hit], unit) + "\n";
    return text;
}

std::string MultiCommonPage(const MultiSearchResult& result, MultiUnit unit) {
    std::string text = std::string(kMultiHitHeading) + "\n";
    for (const MultiHitRef& r : result.common)
        text += "[" + result.proteins[r.protein].letter + "] " + MultiHitLine(result.proteins[r.protein].hits[r.hit], unit) + "\n";
    return text;
}

std::string MultiIndividualPage(const MultiSearchResult& result, int protein, MultiUnit unit) {
    std::string text = std::string(kMultiHitHeading) + "\n";
    // An unknown protein index gives the heading alone.
    if (protein < 0 || protein >= static_cast<int>(result.proteins.size())) return text;
    for (const MultiHit& h : result.proteins[protein].hits) text += MultiHitLine(h, unit) + "\n";
    return text;
}

std::string MultiInfoPage(const MultiSearchResult& result) {
    std::string text = printed("Input mass values [%d]:", static_cast<int>(result.masses.size())) + "\n";
    for (size_t i = 0; i < result.masses.size(); ++i) {
        text += printed("%12.3f", result.masses[i]);
        // A line break follows every fifth value and the last; with no masses, "Proteins:"
        // directly follows the count line.
        if (i % 5 == 4 || i + 1 == result.masses.size()) text += "\n";
    }
    text += "Proteins:\n";
    for (const MultiProtein& p : result.proteins) text += p.letter + " " + p.name + "\n";
    return text;
}

std::string MultiCopyPage(const MultiSearchResult& result, MultiPage page, int protein, MultiUnit unit) {
    switch (page) {
    case MultiPage::Total: return "Complete list:\n" + MultiTotalPage(result, unit);
    case MultiPage::Unique: return "Unique hits:\n" + MultiUniquePage(result, unit);
    case MultiPage::Common: return "Common hits:\n" + MultiCommonPage(result, unit);
    case MultiPage::Individual: {
        // The protein's name line is added only for a valid index.
        const bool known = protein >= 0 && protein < static_cast<int>(result.proteins.size());
        return (known ? "> " + result.proteins[protein].name + "\n" : std::string()) +
               MultiIndividualPage(result, protein, unit);
    }
    case MultiPage::Info: return "Search information:\n" + MultiInfoPage(result);
    }
    return {};
}

std::string MultiCopyAll(const MultiSearchResult& result, MultiUnit unit) {
    // The 0 passed as protein is not used by these pages.
    return MultiCopyPage(result, MultiPage::Info, 0, unit) + "\n" + MultiCopyPage(result, MultiPage::Total, 0, unit) +
           "\n" + MultiCopyPage(result, MultiPage::Unique, 0, unit) + "\n" +
           MultiCopyPage(result, MultiPage::Common, 0, unit);
}

std::string MultiReportText(const MultiSearchResult& result, const MultiReportOptions& options, MultiUnit unit) {
    std::string text = "Multi mass search report\n";
    if (!options.comment.empty()) text += "Comment: " + options.comment + "\n";
    // Sections appear in a fixed order, each only when its option is set.
    if (options.total) text += "\nComplete hit list:\n" + MultiTotalPage(result, unit);
    if (options.uniqueCommon)
        text += "\nUnique hit list:\n" + MultiUniquePage(result, unit) + "\nCommon hit list:\n" + MultiCommonPage(result, unit);
    if (options.info) text += "\nProtein/search information:\n" + MultiInfoPage(result);
    return text;
}

std::string MultiFitText(const MultiSearchResult& result) {
    if (!result.hasFit) return printed("no fit (%d points)", static_cast<int>(result.points.size()));
    // The sign is printed apart from the magnitude, so an intercept of -0.5 shows as "- 0.5".
    return printed("y = %.6g x %c %.4g (%d points)", result.fit.slope, result.fit.intercept < 0 ? '-' : '+',
                   std::abs(result.fit.intercept), static_cast<int>(result.points.size()));
}

}  // namespace korva
