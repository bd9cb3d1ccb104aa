/*
 * Tabulates, for each peptide of a digest, its protonated mass and the masses it would have with
 * one to four copies of a modification. A WhatIfSession keeps the mass table, the display
 * settings, the whole residue string and the peptide ranges. openingLines lists the plain masses.
 * calculate checks the modification, counts each peptide's sites and fills a WhatIfResult whose
 * lines, values and mass entries stay in step row by row. The two free functions turn that result
 * into clipboard text.
 */
#include "digest/modification_whatif.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/formula.h"
#include "platform/text_case.h"

namespace korva {

namespace {

// Output longer than 255 characters is cut short by the fixed buffer.
std::string format(const char* pattern, auto... values) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, values...);
    return buffer;
}

}  // namespace

std::string WhatIfResidueSet(const MassTable& table, std::string_view text) {
    std::string set;
    for (char c : text) {
        const char code = asciiUpper(c);
        // Upper-cases each letter and keeps only the table's residue codes, once each: "sTs" gives
        // "ST" when S and T are codes. The 21st distinct code and any after it are dropped.
        if (set.size() >= kMaxWhatIfResidues) break;
        if (table.isResidueCode(code) && set.find(code) == std::string::npos) set += code;
    }
    return set;
}

WhatIfSession::WhatIfSession(const MassTable& table, WhatIfEnvironment environment, std::string residues,
                             std::vector<PeptideRecord> peptides)
    : table_(table), environment_(environment), residues_(std::move(residues)), peptides_(std::move(peptides)) {}

double WhatIfSession::protonated(const PeptideRecord& peptide) const {
    return peptide.mass[environment_.massType] + environment_.proton;
}

std::string WhatIfSession::number(double value, int width) const {
    return format("%*.*f", width, environment_.decimals, value);
}

std::string WhatIfSession::sequenceOf(const PeptideRecord& peptide) const {
    // Gives an empty sequence for a range that starts before 1, runs backward or passes the end of
    // the residues.
    if (peptide.start < 1 || peptide.end < peptide.start || static_cast<size_t>(peptide.end) > residues_.size()) return {};
    const std::string_view all(residues_);
    const std::string_view own = all.substr(static_cast<size_t>(peptide.start - 1), static_cast<size_t>(peptide.end - peptide.start + 1));
    // A range longer than 25 residues shows its first 25 followed by "..".
    return own.size() > kWhatIfSequenceLength ? std::string(own.substr(0, kWhatIfSequenceLength)) + ".." : std::string(own);
}

std::vector<std::string> WhatIfSession::openingLines() const {
    std::vector<std::string> lines{"Num From- To     Mass"};
    const int width = environment_.decimals + 7;
    for (const PeptideRecord& p : peptides_)
        lines.push_back(format("%3d  %3d-%3d ", p.number, p.start, p.end) + number(protonated(p), width));
    return lines;
}

WhatIfResult WhatIfSession::calculate(const WhatIfModification& modification) const {
    WhatIfResult result;
    result.residueSet = WhatIfResidueSet(table_, modification.residues);
    const std::string_view typed(modification.formula);
    // An empty formula, or one made only of spaces and control characters, counts as blank.
    const bool blank = std::all_of(typed.begin(), typed.end(), [](char c) { return static_cast<unsigned char>(c) < 33; });
    const ElementCounts counts = ParseFormula(table_.elements, typed);
    const MassTriple masses = FormulaMasses(table_.elements, typed);
    result.modificationMass = masses[environment_.massType];
    // A failed check returns valid false with no lines, but residueSet and modificationMass are
    // still filled in.
    if (result.residueSet.empty() || blank || counts.none() || !std::isfinite(result.modificationMass) ||
        result.modificationMass == 0)
        return result;
    result.valid = true;
    const int d = environment_.decimals;
    result.status = format("Modified residues: %s   Mass:%8.4f [%s]", result.residueSet.c_str(), result.modificationMass,
                           environment_.massType == kMonoMass ? "Monoiso." : "Average");
    result.header = "Num From- To     Mass ";
    // The header always names all four modification columns, whatever sites the peptides have.
    for (int k = 1; k <= kMaxWhatIfModifications; ++k) result.header += format("%*sx%d", d + 6, "mod.", k);
    result.header += format(" %*s", d + 7, "Sequence");
    for (size_t row = 0; row < peptides_.size(); ++row) {
        const PeptideRecord& p = peptides_[row];
        const double m = protonated(p);
        int sites = 0;
        // Sites are the residues of the set within the peptide's range, clipped to the residue
        // string.
        for (int32_t k = std::max(p.start, 1); k <= p.end && static_cast<size_t>(k) <= residues_.size(); ++k)
            if (result.residueSet.find(residues_[static_cast<size_t>(k - 1)]) != std::string::npos) ++sites;
        std::string line = format("%3d  %3d-%3d ", p.number, p.start, p.end) + number(m, d + 7);
        std::vector<double> values{m};
        // Entry 0 of each row is the unmodified mass.
        result.masses.push_back({static_cast<int>(row), 0, m});
        const int shown = std::min(sites, kMaxWhatIfModifications);
        for (int k = 1; k <= shown; ++k) {
            const double modified = m + k * result.modificationMass;
            line += " " + number(modified, d + 7);
            values.push_back(modified);
            result.masses.push_back({static_cast<int>(row), k, modified});
        }
        // Each missing column pads d + 8 characters, a value's space plus its width. With 2
        // decimals, a peptide with 2 sites gets 20 spaces, so its sequence lines up with the
        // others.
        line += std::string(static_cast<size_t>((kMaxWhatIfModifications - shown) * (d + 8)), ' ');
        line += "  " + sequenceOf(p);
        result.lines.push_back(std::move(line));
        result.values.push_back(std::move(values));
    }
    return result;
}

std::string WhatIfListText(const WhatIfResult& result) {
    std::string text;
    if (!result.valid) return text;
    text += result.header + "\r\n";
    for (const std::string& line : result.lines) text += line + "\r\n";
    return text;
}

std::string WhatIfMassListText(const WhatIfResult& result, int decimals) {
    std::string text = "   # mod  mass\r\n";
    for (const WhatIfMassEntry& e : result.masses)
        text += format("%4d %2d %*.*f\r\n", e.row, e.modifications, decimals + 5, decimals, e.mass);
    return text;
}

}  // namespace korva
