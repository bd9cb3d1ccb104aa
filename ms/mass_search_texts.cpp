/*
 * Turns mass search results into text. BuildMassSearchLines flattens each result's hits into
 * display lines that carry range, charge, deviation, flags and formatted text, and CheckLines sets
 * or clears their ticks. BuildMassSearchReport reads only the ticked hit lines: it spreads them
 * over four colour layers, computes coverage and writes the summary of identified and unidentified
 * masses. The remaining functions render those lines or that report for the clipboard, a
 * tab-separated export, a coverage file or a precision plot. Report peptides hold pointers into
 * the line span, so the lines must stay alive and unmoved while the report is used.
 */
#include "ms/mass_search_texts.h"

#include "digest/coverage_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace korva {

namespace {

// vsnprintf returns the length the full text would need. Clamping to 0..511 cuts longer output at
// the buffer end and turns a negative error return into an empty string.
std::string format(const char* pattern, ...) {
    char buffer[512];
    va_list args;
    va_start(args, pattern);
    const int n = std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return std::string(buffer, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
}

// The width matters to callers that pad to it. For example, 1234.5 becomes " 1234.5000" (10
// characters) with four decimals, or " 1234.50" (8 characters) without.
std::string massText(double mass, bool fourDecimals) { return format(fourDecimals ? "%10.4f" : "%8.2f", mass); }

// Start and end are 1-based and inclusive, so "ACDEF" with 2-4 gives "CDE". A reversed range or
// one outside the residues gives an empty string.
std::string peptideOf(std::string_view residues, int start, int end) {
    if (start < 1 || end < start || static_cast<size_t>(end) > residues.size()) return {};
    return std::string(residues.substr(start - 1, end - start + 1));
}

// The request's monoisotopic option decides which of the entry's two masses is used.
double modificationMass(const ModificationEntry& entry, const MassSearchRequest& request) {
    return (request.options & kSearchMonoisotopic) ? entry.monoMass : entry.averageMass;
}

// The ppm value is rounded to the nearest integer; a deviation of 0.05 at 1000 Da gives 50. A zero
// expected mass gives 0 instead of dividing by zero.
long roundedPpm(double deviation, double expected) {
    return expected != 0 ? std::lround(deviation / expected * 1e6) : 0;
}

const char* unitText(DeviationUnit unit) {
    switch (unit) {
    case DeviationUnit::Da: return "Da.";
    case DeviationUnit::Percent: return "%";
    case DeviationUnit::Ppm: return "ppm";
    }
    // Reached only for a value outside the three enumerators, which is then labelled as percent.
    return "%";
}

}  // namespace

// A stored setting in 1..3 is cast directly to the unit. Any other value falls back to the older
// flag: ppm when it is set, percent otherwise.
DeviationUnit DeviationUnitFromSetting(int stored, bool diffAsPpm) {
    if (stored >= 1 && stored <= 3) return static_cast<DeviationUnit>(stored);
    return diffAsPpm ? DeviationUnit::Ppm : DeviationUnit::Percent;
}

std::string MassSearchHeader(const MassSearchLineOptions& options) {
    if (options.tabular)
        return options.fourDecimals ? "   Search      Found     Dev.  Modif.   From- To   Sequence"
                                    : "   Search    Found   Dev.  Modif.   From- To   Sequence";
    // The column titles follow the widths of the hit lines built below, once in list form and once
    // in tabular form.
    return options.fourDecimals ? "   #    Mass     Ch.  Dev. From- To   Sequence" : "   #    Mass   Ch.  Dev. From- To   Sequence";
}

std::string LineDeviationText(double deviation, double expected, DeviationUnit unit) {
    switch (unit) {
    case DeviationUnit::Da: return format("%6.2f", deviation);
    // Percent and ppm are taken relative to the expected mass. A zero expected mass prints 0
    // rather than dividing.
    case DeviationUnit::Percent: return format("%6.2f", expected != 0 ? deviation / expected * 100 : 0.0);
    case DeviationUnit::Ppm: return format("%6ld", roundedPpm(deviation, expected));
    }
    return {};
}

std::string ReportDeviationText(double deviation, double expected, DeviationUnit unit) {
    switch (unit) {
    case DeviationUnit::Da: return format("%7.3f", deviation);
    case DeviationUnit::Percent: return format("%7.4f", expected != 0 ? deviation / expected * 100 : 0.0);
    // The trailing blank makes the ppm field 7 characters wide, like the Da and percent fields.
    case DeviationUnit::Ppm: return format("%6ld ", roundedPpm(deviation, expected));
    }
    return {};
}

std::vector<std::string> ModificationListLines(const MassSearchRequest& request, const ModificationTable* modifications) {
    // Without a table, or with a maximum of zero modifications, only the single "none" line is
    // returned.
    if (!modifications || request.maxModifications <= 0) return {"- No modification list enabled"};
    std::vector<std::string> lines{format("- Mass list checked for modifications [%d*]:", request.maxModifications)};
    // Only active entries that have a name are listed, and never more than kMaxModificationEntries
    // even if count is larger.
    for (int e = 0; e < modifications->count && e < kMaxModificationEntries; ++e) {
        const ModificationEntry& mod = modifications->entries[e];
        if (!mod.active || mod.name.empty()) continue;
        lines.push_back(format("%12s (%6.3f Da)  [%s]", mod.name.c_str(), modificationMass(mod, request), mod.residues.c_str()));
    }
    return lines;
}

std::vector<MassSearchLine> BuildMassSearchLines(const MassSearchRequest& request,
                                                 std::span<const MassSearchResult> results,
                                                 const MassSearchEngine& engine, const ModificationTable* modifications,
                                                 const MassSearchLineOptions& options) {
    // In list form, each result gets a heading line, and its hits are numbered from 1. A
    // modification heading restarts the numbering whenever the modification or copy count changes.
    // In tabular form, only the first hit row shows the measured mass. A result without hits gets
    // a single no-match line.
    std::vector<MassSearchLine> lines;
    const bool four = options.fourDecimals;
    for (const MassSearchResult& result : results) {
        const std::string measured = massText(result.measured, four);
        // The blank has the measured column's width so that later tabular rows of the same result
        // stay aligned.
        const std::string blank(measured.size(), ' ');
        bool first = true;
        auto hitLine = [&](const MassHit& hit) {
            MassSearchLine line;
            line.start = hit.start;
            line.end = hit.end;
            line.entry = result.entry;
            line.charge = hit.charge;
            line.measured = result.measured;
            line.modification = hit.modification;
            line.copies = hit.copies;
            if (hit.modification >= 0 && modifications)
                line.modificationMass = hit.copies * modificationMass(modifications->entries[hit.modification], request);
            line.computed = hit.computed + line.modificationMass;
            line.deviation = hit.deviation;
            if (engine.nTermFits(hit.start)) line.flags |= kLineNTermFits;
            if (engine.cTermFits(hit.end)) line.flags |= kLineCTermFits;
            // The missed-cleavage count is capped at 3 before it is stored in the colour bits, so
            // 5 missed cleavages are stored as 3.
            line.flags |= std::min(engine.missedCleavages(hit.start, hit.end), 3) << kLineColourShift;
            return line;
        };
        auto modName = [&](const MassHit& hit) {
            // The name is cut to 9 characters to fit the %9s column.
            return modifications ? modifications->entries[hit.modification].name.substr(0, 9) : std::string();
        };
        if (!options.tabular) {
            lines.push_back({.entry = result.entry, .measured = result.measured, .kind = kLineHeading,
                             .text = format("Searching for mass: %s +/-%2.4f", measured.c_str(),
                                            request.tolerance.width(result.measured))});
        }
        int number = 0;
        // The sentinels differ from every valid index, so the first modified hit of each result
        // always opens a heading.
        int lastMod = -2, lastCopies = -1;
        for (const MassHit& hit : result.hits) {
            MassSearchLine line = hitLine(hit);
            const std::string computed = massText(line.computed, four);
            // The expected mass is the computed mass minus the deviation, the same base used by
            // the report and the export.
            const std::string dev = LineDeviationText(line.deviation, line.computed - line.deviation, options.unit);
            const bool modified = hit.modification >= 0;
            if (options.tabular) {
                const std::string& search = first ? measured : blank;
                if (modified) {
                    line.kind = kLineModHitTabular;
                    line.text = format("%s/%s%s %9s %4d-%4d", search.c_str(), computed.c_str(), dev.c_str(),
                                       modName(hit).c_str(), hit.start, hit.end);
                } else {
                    line.kind = first ? kLineFirstHit : kLineFurtherHit;
                    line.text = format("%s/%s%s  -        %4d-%4d", search.c_str(), computed.c_str(), dev.c_str(),
                                       hit.start, hit.end);
                }
            } else {
                // Unmodified hits never open a heading or reset the number, so they continue the
                // count of the group before them.
                if (modified && (hit.modification != lastMod || hit.copies != lastCopies)) {
                    const ModificationEntry* mod = modifications ? &modifications->entries[hit.modification] : nullptr;
                    lines.push_back({.entry = result.entry, .measured = result.measured, .kind = kLineModHeading,
                                     .text = format("Checking modification [*%d]: %s (%4.4f) [%s]", hit.copies,
                                                    mod ? mod->name.c_str() : "", line.modificationMass,
                                                    mod ? mod->residues.c_str() : "")});
                    lastMod = hit.modification;
                    lastCopies = hit.copies;
                    number = 0;
                }
                ++number;
                if (modified) {
                    line.kind = kLineModHit;
                    line.text = format("%2d %s  [%s]%s %4d-%4d", number, computed.c_str(), modName(hit).c_str(),
                                       dev.c_str(), hit.start, hit.end);
                } else {
                    line.kind = kLineHit;
                    line.text = format("%2d %s  [%d]%s %4d-%4d", number, computed.c_str(), hit.charge, dev.c_str(),
                                       hit.start, hit.end);
                }
            }
            first = false;
            lines.push_back(std::move(line));
        }
        if (result.hits.empty())
            lines.push_back({.entry = result.entry, .measured = result.measured, .kind = kLineNoMatch,
                             .text = options.tabular ? measured + "  no match" : "  no match"});
    }
    // Beyond the cap a line is shown but is no hit any more.
    for (size_t i = kMaxResultLines; i < lines.size(); ++i) {
        lines[i].start = lines[i].end = 0;
        lines[i].flags = 0;
    }
    // An empty line separates the hits from the modification list that follows.
    lines.push_back({});
    for (std::string& text : ModificationListLines(request, modifications)) lines.push_back({.text = std::move(text)});
    return lines;
}

void CheckLines(std::vector<MassSearchLine>& lines, CheckCommand command) {
    for (MassSearchLine& line : lines) {
        // Only hit lines are touched. PerfectFits ticks exactly the lines whose two ends fit and
        // clears all the others; Invert flips each line's current tick.
        if (!line.isHit()) continue;
        bool on = line.checked();
        switch (command) {
        case CheckCommand::PerfectFits: on = line.bothEndsFit(); break;
        case CheckCommand::All: on = true; break;
        case CheckCommand::None: on = false; break;
        case CheckCommand::Invert: on = !on; break;
        }
        line.flags = on ? (line.flags | kLineChecked) : (line.flags & ~kLineChecked);
    }
}

std::string AbbreviatedPeptide(std::string_view peptide, size_t longest) {
    // Peptides that already fit, or a limit below 6, are returned whole. Otherwise a 30-residue
    // peptide with a limit of 24 keeps head 10 and tail 10 around "....", giving 24 characters.
    if (peptide.size() <= longest || longest < 6) return std::string(peptide);
    const size_t head = (longest - 4) / 2;
    const size_t tail = longest - 4 - head;
    return std::string(peptide.substr(0, head)) + "...." + std::string(peptide.substr(peptide.size() - tail));
}

MassSearchReport BuildMassSearchReport(const MassSearchRequest& request, std::span<const MassSearchResult> results,
                                       std::span<const MassSearchLine> lines, const MassSearchEngine& engine,
                                       const ModificationTable* modifications, DeviationUnit unit, bool pmfNotes) {
    MassSearchReport report;
    const std::string_view residues = engine.residues();
    const int n = static_cast<int>(residues.size());
    // A residue r is reported as a site when the engine counts a missed cleavage between r and
    // r+1.
    for (int r = 1; r < n; ++r)
        if (engine.missedCleavages(r, r + 1)) report.sites.push_back(r);

    // Each peptide takes the colour layer least used over its range, so overlapping peptides part into layers.
    std::array<std::vector<int>, 4> used;
    // Each layer array has n+2 entries, so every residue index up to n is in range.
    for (auto& layer : used) layer.assign(n + 2, 0);
    std::vector<MassHit> ranges;
    std::vector<double> allMeasured;
    for (const MassSearchResult& result : results) allMeasured.push_back(result.measured);
    std::vector<int> acceptedPerEntry(request.entries.size(), 0);
    for (const MassSearchLine& line : lines) {
        if (!line.isHit() || !line.checked()) continue;
        // The layer with the smallest summed use over the peptide's range wins, and ties keep the
        // lowest layer. For example, after 1-10 takes layer 0, a peptide 5-12 sees a use of 6 in
        // layer 0 and 0 in layer 1, so it takes layer 1.
        int best = 0;
        long bestUse = -1;
        for (int layer = 0; layer < 4; ++layer) {
            long use = 0;
            for (int r = line.start; r <= line.end && r <= n; ++r) use += used[layer][r];
            if (bestUse < 0 || use < bestUse) best = layer, bestUse = use;
        }
        for (int r = line.start; r <= line.end && r <= n; ++r) ++used[best][r];
        ranges.push_back({line.start, line.end});
        // Accepted lines per entry later decide whether the summary shows bracketed per-entry
        // counts.
        if (line.entry >= 0 && static_cast<size_t>(line.entry) < acceptedPerEntry.size()) ++acceptedPerEntry[line.entry];
        // The report keeps a pointer to the line in the span, not a copy.
        report.peptides.push_back({best, &line, {}, {}});
    }
    report.coverage = HitCoverage(residues, ranges);

    // A mass with hits none of which is ticked is not unidentified: the report says so apart, and says why it is
    // empty before anything is ticked.
    std::vector<char> hasHit(request.entries.size(), 0);
    bool anyTicked = false;
    for (const MassSearchLine& line : lines) {
        if (!line.isHit()) continue;
        anyTicked = anyTicked || line.checked();
        if (line.entry >= 0 && static_cast<size_t>(line.entry) < hasHit.size()) hasHit[static_cast<size_t>(line.entry)] = 1;
    }
    // Counts every result whose entry has any hit line, ticked or not.
    int massesWithHits = 0;
    for (const MassSearchResult& result : results)
        if (static_cast<size_t>(result.entry) < hasHit.size() && hasHit[static_cast<size_t>(result.entry)]) ++massesWithHits;

    std::vector<std::string>& out = report.lines;
    out.push_back(format("  Residue coverage: %d%%  [%d of %d]", report.coverage.percent(), report.coverage.covered,
                         report.coverage.length));
    if (!anyTicked && massesWithHits > 0)
        out.push_back(format("  Nothing is ticked yet: %d of %d masses have hits; the report covers the ticked ones",
                             massesWithHits, static_cast<int>(results.size())));
    out.push_back({});
    int plain = 0, modified = 0;
    std::vector<char> plainEntry(request.entries.size(), 0), modifiedEntry(request.entries.size(), 0);
    // The second pass runs only when a table is present and modifications were allowed, so no
    // empty modified section is written otherwise.
    const bool modificationsSearched = modifications && request.maxModifications > 0;
    for (int pass = 0; pass < 2; ++pass) {
        const bool mods = pass == 1;
        if (mods && !modificationsSearched) break;
        out.push_back(mods ? "- Peptides identified with modifications:" : "- Peptides identified without modifications:");
        out.push_back("     input    found     dev.   mc  from-to sequence");
        for (MassSearchReportLine& p : report.peptides) {
            const MassSearchLine& line = *p.line;
            // The first pass writes only unmodified peptides and the second only modified ones, so
            // every ticked line appears exactly once.
            if (line.isModified() != mods) continue;
            const std::string peptide = peptideOf(residues, line.start, line.end);
            std::string tail = AbbreviatedPeptide(peptide, 24);
            if (mods && modifications && line.modification >= 0)
                tail = modifications->entries[line.modification].name + " " + tail;
            // A blank between number and mass: run together, "1" and "2037.084" read as 12037.084.
            p.text = format("%2d %8.3f / %8.3f %s %3d  %3d-%3d %s", line.entry + 1, line.measured, line.computed,
                            ReportDeviationText(line.deviation, line.computed - line.deviation, unit).c_str(),
                            engine.missedCleavages(line.start, line.end), line.start, line.end, tail.c_str());
            // Tryptic notes are only computed for unmodified peptides, and only when the caller
            // asked for them.
            if (!mods && pmfNotes) p.notes = TrypticNotes(peptide, line.measured, allMeasured, request.tolerance);
            std::string text = p.text;
            for (const std::string& note : p.notes) text += "  " + note;
            out.push_back(std::move(text));
            const size_t entry = static_cast<size_t>(line.entry);
            // Each entry is marked once per category, so the bracketed numbers count distinct
            // entries rather than lines.
            if (entry < plainEntry.size()) (mods ? modifiedEntry : plainEntry)[entry] = 1;
            ++(mods ? modified : plain);
        }
        out.push_back({});
    }
    // The bracketed distinct-entry counts appear only when some entry has more than one accepted
    // peptide; otherwise they would equal the plain counts.
    const bool several = std::any_of(acceptedPerEntry.begin(), acceptedPerEntry.end(), [](int c) { return c > 1; });
    std::vector<double> missing, unticked;
    for (const MassSearchResult& result : results) {
        const auto entry = static_cast<size_t>(result.entry);
        // Results with an accepted peptide are skipped. The others go to the unticked list if
        // their entry has any hit line, and to the missing list if it has none.
        if (entry >= acceptedPerEntry.size() || acceptedPerEntry[entry] != 0) continue;
        (hasHit[entry] ? unticked : missing).push_back(result.measured);
    }
    const int missingCount = static_cast<int>(missing.size());
    std::string counts;
    if (several)
        counts = format("  Peptide hits: %d [%d]   Modified: %d [%d]    Not identified: %d", plain,
                        static_cast<int>(std::count(plainEntry.begin(), plainEntry.end(), 1)), modified,
                        static_cast<int>(std::count(modifiedEntry.begin(), modifiedEntry.end(), 1)), missingCount);
    else
        counts = format("  Peptide hits: %d   Modified: %d    Not identified: %d", plain, modified, missingCount);
    if (!unticked.empty()) counts += format("    Hits not ticked: %d", static_cast<int>(unticked.size()));
    out.push_back(std::move(counts));
    auto massRows = [&out](const std::vector<double>& masses) {
        // Masses are written five to a row, each 10 characters wide.
        for (size_t i = 0; i < masses.size(); i += 5) {
            std::string row;
            for (size_t j = i; j < masses.size() && j < i + 5; ++j) row += format("%10.2f", masses[j]);
            out.push_back(std::move(row));
        }
    };
    if (!unticked.empty()) {
        out.push_back("- Mass values with hits, none ticked:");
        massRows(unticked);
    }
    out.push_back("- Mass values not identified:");
    massRows(missing);
    out.push_back({});
    for (std::string& text : ModificationListLines(request, modifications)) out.push_back(std::move(text));
    return report;
}

namespace {

// Colours of the four report layers as the coverage map stores them (red, green, blue and orange, as 0x00BBGGRR).
constexpr std::array<int, 4> kLayerColours = {0x0000FF, 0x00A000, 0xFF0000, 0x0080FF};

}  // namespace

std::string MassSearchCoverageFile(std::string_view sequenceName, std::string_view residues,
                                   const MassSearchReport& report, bool multipleLevels) {
    auto element = [](int number, const MassSearchReportLine& p) {
        const MassSearchLine& line = *p.line;
        CoverageElement e;
        e.number = number;
        e.first = line.start;
        e.last = line.end;
        e.label = format("%d-%d", line.start, line.end);
        e.comment = format("%.4f", line.measured);
        return e;
    };
    std::vector<CoverageLevel> levels;
    // With one level, every peptide is numbered in report order under the first colour. Otherwise
    // each of the four layers gets its own level, numbering restarts per level, and empty layers
    // are left out.
    if (!multipleLevels) {
        CoverageLevel& level = levels.emplace_back();
        level = {"Mass search", "Peptide", kLayerColours[0], {}};
        int number = 0;
        for (const MassSearchReportLine& p : report.peptides) level.elements.push_back(element(number++, p));
        return CoverageFileText(sequenceName, residues, levels);
    }
    for (int layer = 0; layer < 4; ++layer) {
        CoverageLevel level{format("Mass search %d", layer + 1), "Peptide", kLayerColours[layer], {}};
        int number = 0;
        for (const MassSearchReportLine& p : report.peptides)
            if (p.layer == layer) level.elements.push_back(element(number++, p));
        if (!level.elements.empty()) levels.push_back(std::move(level));
    }
    return CoverageFileText(sequenceName, residues, levels);
}

std::string MassSearchReportCopy(const ReportHeader& header, std::string_view residues, const MassSearchReport& report) {
    std::string text = "Sequence name:\t" + header.name + "\r\n";
    text += "File origin:\t" + header.origin + "\r\n";
    text += format("Total mass (Av/Mo):\t%11.4f / %11.4f Da\r\n", header.averageMass, header.monoMass);
    text += std::string("Deviation: ") + unitText(header.unit) + "\r\n";
    text += format("Ave. to mono. switch: %d Da.\r\n\r\n", header.switchMass);
    for (const std::string& line : report.lines) text += line + "\r\n";
    text += "\r\nCoverage map:\r\n";
    // A residue under an unmodified peptide shows "=", one only under modified peptides "-".
    std::string marks(residues.size(), ' ');
    for (const MassSearchReportLine& p : report.peptides) {
        const char mark = p.line->isModified() ? '-' : '=';
        for (int r = p.line->start; r <= p.line->end && static_cast<size_t>(r) <= residues.size(); ++r)
            if (marks[r - 1] != '=') marks[r - 1] = mark;
    }
    // Residues are written 60 to a row, each followed by its mark row with the trailing blanks
    // trimmed.
    for (size_t i = 0; i < residues.size(); i += 60) {
        text += std::string(residues.substr(i, 60)) + "\r\n";
        std::string row = marks.substr(i, 60);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        text += row + "\r\n";
    }
    text += "== unmodified,  -- modified\r\n";
    return text;
}

std::string MassSearchLinesCopy(std::span<const MassSearchLine> lines, std::string_view residues, bool checkedOnly) {
    std::string text;
    for (const MassSearchLine& line : lines) {
        // With checkedOnly, headings, no-match lines and unticked hits are all left out.
        if (checkedOnly && !(line.isHit() && line.checked())) continue;
        text += line.text;
        if (line.isHit()) text += "  " + peptideOf(residues, line.start, line.end);
        text += "\r\n";
    }
    return text;
}

std::string MassSearchExport(std::span<const MassSearchLine> lines, std::string_view residues,
                             const ModificationTable* modifications, DeviationUnit unit) {
    std::string text = std::string("input\tmeasured\tcharge\tcomputed\tdeviation (") + unitText(unit) +
                       ")\tstart\tend\tmodification\tcopies\tchecked\tsequence\r\n";
    for (const MassSearchLine& line : lines) {
        if (!line.isHit()) continue;
        std::string dev = LineDeviationText(line.deviation, line.computed - line.deviation, unit);
        // The fixed-width padding is stripped so that the tab-separated field holds only the
        // number.
        dev.erase(0, dev.find_first_not_of(' '));
        const std::string mod =
            line.modification >= 0 && modifications ? modifications->entries[line.modification].name : std::string();
        text += format("%d\t%.4f\t%d\t%.4f\t%s\t%d\t%d\t%s\t%d\t%d\t", line.entry + 1, line.measured, line.charge,
                       line.computed, dev.c_str(), line.start, line.end, mod.c_str(), line.copies,
                       line.checked() ? 1 : 0) +
                peptideOf(residues, line.start, line.end) + "\r\n";
    }
    return text;
}

std::string CheckedMassValues(std::span<const MassSearchLine> lines) {
    std::string text;
    for (const MassSearchLine& line : lines)
        if (line.isHit() && line.checked()) text += format("%10.4f\r\n", line.measured);
    return text;
}

std::string LinkedHitText(const LinkedHit& hit, double measured, std::string_view residues) {
    auto piece = [&](std::pair<int32_t, int32_t> range) {
        const std::string p = peptideOf(residues, range.first, range.second);
        // Pieces longer than 10 residues keep their first and last 4, so a 12-residue piece
        // becomes 10 characters.
        return p.size() > 10 ? p.substr(0, 4) + ".." + p.substr(p.size() - 4) : p;
    };
    return format("%3d-%3d  %4d-%3d %4d-%3d  %10.4f %10.4f %4ld%13s%13s", hit.cysA, hit.cysB, hit.first.first,
                  hit.first.second, hit.second.first, hit.second.second, measured, hit.computed, std::lround(hit.ppm),
                  piece(hit.first).c_str(), piece(hit.second).c_str());
}

std::vector<std::pair<double, double>> PrecisionPoints(std::span<const MassSearchLine> lines, bool checkedOnly) {
    std::vector<std::pair<double, double>> points;
    for (const MassSearchLine& line : lines) {
        if (!line.isHit() || (checkedOnly && !line.checked())) continue;
        const double expected = line.computed - line.deviation;
        // The ppm value is relative to the expected mass. Lines with a non-positive expected mass
        // are skipped, and collection stops at kMaxPrecisionPoints.
        if (expected <= 0) continue;
        points.push_back({line.measured, line.deviation / expected * 1e6});
        if (static_cast<int>(points.size()) >= kMaxPrecisionPoints) break;
    }
    return points;
}

void CalibrateRequest(MassSearchRequest& request, const CalibrationFit& fit) {
    // Every entry is calibrated, including the ones that are switched off.
    for (Peak& entry : request.entries) entry.mass = ApplyCalibration(entry.mass, fit);
}

}  // namespace korva
