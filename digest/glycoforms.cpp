/*
 * Builds the N-glycoform mass tables of a peptide as text lines, each mass with a matching record,
 * and the copy-panel text over several peptides. GlycanBlocks weighs the building blocks from
 * their formulas, and GlycanMass prices a composition against the core. The internal PageBuilder
 * writes each table cell's text and its Glycoform record in one step, so page.lines and page.forms
 * follow the same order. The public page functions drive PageBuilder table by table, and
 * GlycoformLines and GlycoformCopyText put headings in front of the pages they return.
 */
#include "digest/glycoforms.h"

#include <cstdio>

#include "core/formula.h"

namespace korva {

namespace {

struct BlockText {
    const char* name;
    const char* formula;
};
// The rows must stay in GlycanBlockIndex order (core 0, deoxyhexose 3, hexose 5,
// N-acetylhexosamine 8, NeuAc 10), because GlycanMass reads masses by those indices. The last row
// is blank, and GlycanBlocks leaves its mass at zero.
constexpr std::array<BlockText, kGlycanBlocks> kBlockTexts{{
    {"Core", "C34H56O25N2"},
    {"deoxypentose", "C5H8O3"},
    {"pentose", "C5H8O4"},
    {"deoxyhexose", "C6H10O4"},
    {"hexosamine", "C6H11N1O4"},
    {"hexose", "C6H10O5"},
    {"hexuronic acid", "C6H8O6"},
    {"heptose", "C7H12O6"},
    {"N-acetylhexosamine", "C8H13N1O5"},
    {"muronic acid", "C11H17N1O7"},
    {"NeuAc", "C11H17N1O8"},
    {"NeuGc", "C11H17N1O9"},
    {"", ""},
}};

// Index n is the number of antennae. The labels are padded to five characters so the rows line up,
// and trimmed strips that padding for Glycoform::chains.
constexpr std::array<const char*, 6> kChainNames{"None ", "Mono ", "Di   ", "Tri  ", "Tetra", "Penta"};

// Formats a single double with a printf pattern. snprintf cuts any result longer than 47
// characters.
std::string format(const char* pattern, double value) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// Only trailing blanks are dropped; leading ones stay.
std::string trimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

// Builds lines and the glycoforms they show side by side, so the table and the rows never disagree.
class PageBuilder {
public:
    // The block table is held by reference, so it must outlive the builder. The settings are kept
    // as a copy.
    PageBuilder(const GlycanBlockTable& blocks, double peptideMass, const GlycoformSettings& settings)
        : blocks_(blocks), peptide_(peptideMass), settings_(settings) {}

    // Starts every complex and hybrid form from Hex3HexNAc2. Bisecting adds one HexNAc, and the
    // fucose setting plus extraFucose give the dHex count. With both flags on and extraFucose 1
    // this is Hex3HexNAc3dHex2.
    GlycanComposition core(int extraFucose) const {
        return {3, 2 + (settings_.bisecting ? 1 : 0), (settings_.fucose ? 1 : 0) + extraFucose, 0};
    }
    // Shows the core mass, then the mass of each extra that is switched on, all in the settings'
    // mass type.
    std::string coreLine() const {
        std::string line = format("Core %7.2fDa", blocks_[kGlycanCore].mass[settings_.massType]);
        if (settings_.fucose) line += format(" + fucose %6.2fDa", blocks_[kDeoxyhexose].mass[settings_.massType]);
        if (settings_.bisecting) line += format(" + bisecting %6.2fDa", blocks_[kHexNAc].mass[settings_.massType]);
        return line;
    }
    double fucoseMass() const { return blocks_[kDeoxyhexose].mass[settings_.massType]; }

    // Adds one cell to the current line and its glycoform.
    void cell(const char* pattern, const std::string& family, const std::string& chains, const std::string& variant,
              const GlycanComposition& c) {
        // The form records c.dHex as its fucose count, so the second table's added fucose shows up
        // in those records.
        const double mass = peptide_ + GlycanMass(blocks_, settings_.massType, c);
        line_ += format(pattern, mass);
        page.forms.push_back({family, c.dHex, settings_.bisecting, chains, variant, c, mass});
    }
    // A cell line is opened by start, filled by cell and pushed only by end, which also empties
    // line_. The line method pushes a whole line at once.
    void start(std::string text) { line_ = std::move(text); }
    void end() { page.lines.push_back(std::move(line_)); line_.clear(); }
    void line(std::string text) { page.lines.push_back(std::move(text)); }

    // Row n (0..5 antennae) adds n hexoses and n HexNAc to the core and has n+1 cells, one for
    // each of 0..n sialic acids, so one table adds 21 forms. The "Di" row, for example, is
    // Hex5HexNAc4 with NeuAc 0, 1 and 2.
    void complexTable(int extraFucose) {
        line("Chains   Bare    +1Sia    +2Sia    +3Sia    +4Sia    +5Sia");
        const GlycanComposition base = core(extraFucose);
        for (int n = 0; n <= 5; ++n) {
            start(kChainNames[static_cast<size_t>(n)]);
            // Each row copies base again, so the antenna counts do not accumulate from row to row;
            // neuAc is overwritten in each cell.
            GlycanComposition c = base;
            c.hex += n;
            c.hexNAc += n;
            for (int k = 0; k <= n; ++k) {
                c.neuAc = k;
                cell("%9.2f", "complex", trimmed(kChainNames[static_cast<size_t>(n)]),
                     k == 0 ? "Bare" : "+" + std::to_string(k) + "Sia", c);
            }
            end();
        }
    }

    // The Mono row is the core plus Hex4HexNAc1 (Hex7HexNAc3 without bisecting) and shows the
    // first four variants. The Di row has one more hexose and HexNAc and shows all six. Each call
    // adds ten forms.
    void hybridRows(int extraFucose) {
        // The hybrid base: the core, three further mannoses and one antenna.
        GlycanComposition b = core(extraFucose);
        b.hex += 3 + 1;
        b.hexNAc += 1;
        struct Variant {
            const char* name;
            int hex;
            int sia;
        };
        constexpr std::array<Variant, 6> variants{{{"Bare", 0, 0}, {"+Man", 1, 0}, {"+Sia", 0, 1},
                                                    {"+Man+Sia", 1, 1}, {"+2Sia", 0, 2}, {"+Man+2Sia", 1, 2}}};
        for (int chains = 1; chains <= 2; ++chains) {
            start(chains == 1 ? "Mono   " : "Di     ");
            const int shown = chains == 1 ? 4 : 6;
            for (int v = 0; v < shown; ++v) {
                // Each variant starts again from b, so its extra mannose and sialic acids never
                // carry into the next cell.
                GlycanComposition c = b;
                c.hex += variants[static_cast<size_t>(v)].hex;
                c.neuAc += variants[static_cast<size_t>(v)].sia;
                cell("%9.2f", "hybrid", chains == 1 ? "Mono" : "Di", variants[static_cast<size_t>(v)].name, c);
            }
            end();
            // Moves the base from one antenna to two for the Di row.
            b.hex += 1;
            b.hexNAc += 1;
        }
    }

    // Public so that the page functions can move the finished lines and forms out.
    GlycoformPage page;

private:
    const GlycanBlockTable& blocks_;
    double peptide_;
    GlycoformSettings settings_;
    std::string line_;
};

}  // namespace

// Each block is weighed by parsing its formula and summing the element masses. The blank block is
// skipped and keeps a zero mass.
std::array<GlycanBlock, kGlycanBlocks> GlycanBlocks(const ElementTable& elements) {
    std::array<GlycanBlock, kGlycanBlocks> blocks;
    for (int k = 0; k < kGlycanBlocks; ++k) {
        GlycanBlock& block = blocks[static_cast<size_t>(k)];
        block.name = kBlockTexts[static_cast<size_t>(k)].name;
        block.formula = kBlockTexts[static_cast<size_t>(k)].formula;
        if (block.formula.empty()) continue;
        block.mass = CountsMasses(elements, ParseFormula(elements, block.formula));
    }
    return blocks;
}

// Counts of zero or less are left out. Hex5HexNAc4dHex0NeuAc2 gives "Hex5HexNAc4NeuAc2", and an
// all-zero composition gives an empty string.
std::string CompositionText(const GlycanComposition& c) {
    std::string text;
    const auto add = [&](const char* name, int count) {
        if (count > 0) text += name + std::to_string(count);
    };
    add("Hex", c.hex);
    add("HexNAc", c.hexNAc);
    add("dHex", c.dHex);
    add("NeuAc", c.neuAc);
    return text;
}

// For example, Hex5HexNAc4dHex1 costs the core plus two hexoses, two HexNAc and one deoxyhexose.
// Counts below the core's give negative terms.
double GlycanMass(const GlycanBlockTable& blocks, MassType type, const GlycanComposition& c) {
    // Every glycoform is built on the core, which holds three hexoses and two HexNAc.
    return blocks[kGlycanCore].mass[type] + (c.hex - 3) * blocks[kHexose].mass[type] +
           (c.hexNAc - 2) * blocks[kHexNAc].mass[type] + c.dHex * blocks[kDeoxyhexose].mass[type] +
           c.neuAc * blocks[kNeuAc].mass[type];
}

// The mass is printed eight wide with two decimals: 1234.5 gives " 1234.50". Any type other than
// kMonoMass is labelled "Average".
std::string GlycoformHeading(double peptideMass, MassType type) {
    return "Peptide mass: " + format("%8.2f", peptideMass) + " Da (" + (type == kMonoMass ? "Monoiso." : "Average") + ")";
}

// Builds two complex tables. The first uses the core as the settings define it; the second adds
// one more fucose to every form, and its heading appends that fucose's mass to the core line.
GlycoformPage ComplexGlycoforms(const GlycanBlockTable& blocks, double peptideMass, const GlycoformSettings& settings) {
    PageBuilder b(blocks, peptideMass, settings);
    b.line("");
    b.line("Complex type glycosylation");
    b.line(b.coreLine());
    b.complexTable(0);
    b.line("");
    b.line(b.coreLine() + format(" + fucose %6.2fDa", b.fucoseMass()));
    b.complexTable(1);
    return std::move(b.page);
}

// The high-mannose forms are Hex5+k HexNAc2 for k 0..6, built directly rather than through core().
// The fucose and bisecting settings therefore do not reach them, and their records carry 0 fucose
// and no bisecting. Two hybrid blocks follow, without and with an added fucose.
GlycoformPage HighMannoseHybridGlycoforms(const GlycanBlockTable& blocks, double peptideMass,
                                          const GlycoformSettings& settings) {
    PageBuilder b(blocks, peptideMass, settings);
    b.line("");
    b.line("High mannose type glycosylation");
    b.line(format("Core %7.2fDa", blocks[kGlycanCore].mass[settings.massType]));
    b.line("Bare      +1Man    +2Man    +3Man    +4Man    +5Man    +6Man");
    b.start("");
    for (int k = 0; k <= 6; ++k) {
        const GlycanComposition c{5 + k, 2, 0, 0};
        // The extras of the core do not apply to high mannose.
        const double mass = peptideMass + GlycanMass(blocks, settings.massType, c);
        b.page.forms.push_back({"high-mannose", 0, false, "-", k == 0 ? "Bare" : "+" + std::to_string(k) + "Man", c, mass});
    }
    // Reads forms 0..6, which holds because the seven high-mannose forms are the first pushed to
    // this page. The first column is eight wide under "Bare" and the others nine.
    std::string row = format("%8.2f", b.page.forms[0].mass);
    for (int k = 1; k <= 6; ++k) row += format("%9.2f", b.page.forms[static_cast<size_t>(k)].mass);
    b.line(row);
    b.line("");
    b.line("Hybrid type glycosylation");
    b.line(b.coreLine());
    b.line("Chains    Bare     +Man     +Sia   +Man+Sia  +2Sia   +Man+2Sia");
    b.hybridRows(0);
    b.line("");
    b.line(b.coreLine() + format(" + fucose %7.2fDa", b.fucoseMass()));
    b.hybridRows(1);
    return std::move(b.page);
}

std::vector<std::string> GlycoformLines(const GlycanBlockTable& blocks, double peptideMass,
                                        const GlycoformSettings& settings, GlycanFamily family) {
    // The heading comes first, and the page's own lines begin with an empty one, so the second
    // line is blank.
    std::vector<std::string> lines{GlycoformHeading(peptideMass, settings.massType)};
    const GlycoformPage page = family == GlycanFamily::Complex
                                   ? ComplexGlycoforms(blocks, peptideMass, settings)
                                   : HighMannoseHybridGlycoforms(blocks, peptideMass, settings);
    lines.insert(lines.end(), page.lines.begin(), page.lines.end());
    return lines;
}

// Index 0 is the heading that GlycoformLines puts first. The lines starting with B, C or H are the
// family titles, core lines and column headings. Data rows start with a chain label such as
// "None", "Mono" or "Di", or with the high-mannose numbers, so they stay plain.
GlycoLineStyle GlycoformLineStyle(int index, std::string_view line) {
    if (index == 0) return GlycoLineStyle::Red;
    if (line.starts_with('B') || line.starts_with('C') || line.starts_with('H')) return GlycoLineStyle::Blue;
    return GlycoLineStyle::Plain;
}

// With allVariants the settings' own flags are ignored. The four runs, as fucose and bisecting,
// come in the order off/off, off/on, on/off, on/on, all keeping the settings' mass type.
std::vector<GlycoformSettings> GlycoformRuns(const GlycoformSettings& settings, bool allVariants) {
    if (!allVariants) return {settings};
    std::vector<GlycoformSettings> runs;
    for (bool fucose : {false, true})
        for (bool bisecting : {false, true}) runs.push_back({settings.massType, fucose, bisecting});
    return runs;
}

// Each peptide gets its own header, preceded by an empty line through the leading CR LF. For each
// run the complex page comes before the high-mannose page. With neither option set, only the
// headers are written.
std::string GlycoformCopyText(const GlycanBlockTable& blocks, const std::vector<GlycoPeptide>& peptides,
                              const GlycoformSettings& settings, const GlycoCopyOptions& options) {
    std::string text;
    const auto add = [&](const std::vector<std::string>& lines) {
        for (const std::string& line : lines) text += line + "\r\n";
    };
    for (const GlycoPeptide& p : peptides) {
        text += "\r\n  Peptide: " + p.peptide + "    Mass: " + format("%8.2f", p.mass) + " Da (" +
                (settings.massType == kMonoMass ? "Monoiso." : "Average") + ")\r\n";
        for (const GlycoformSettings& run : GlycoformRuns(settings, options.allVariants)) {
            if (options.complex) add(ComplexGlycoforms(blocks, p.mass, run).lines);
            if (options.highMannose) add(HighMannoseHybridGlycoforms(blocks, p.mass, run).lines);
        }
    }
    return text;
}

// Every N with at least two residues after it is checked, so a sequence shorter than three gives
// no marks. In "ANGT" the N at index 1 has a T at index 3, giving mark 2. Overlapping sequons are
// each marked.
std::vector<int> FindSequons(std::string_view residues) {
    std::vector<int> marks;
    for (size_t k = 0; k + 2 < residues.size(); ++k) {
        const char third = residues[k + 2];
        if (residues[k] == 'N' && (third == 'S' || third == 'T' || third == 'C')) marks.push_back(static_cast<int>(k) + 1);
    }
    return marks;
}

}  // namespace korva
