#pragma once
// The masses of the common N-glycoforms of a peptide: complex glycans of one to five antennae with their sialic
// acids, high-mannose and hybrid glycans, each with or without core fucose and bisecting N-acetylhexosamine.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/element_table.h"

namespace korva {

struct GlycanBlock {
    std::string name;
    std::string formula;
    MassTriple mass{};
};
constexpr int kGlycanBlocks = 13;
enum GlycanBlockIndex : int { kGlycanCore = 0, kDeoxyhexose = 3, kHexose = 5, kHexNAc = 8, kNeuAc = 10 };
// The thirteen building blocks, weighed from their formulas with the elements given.
std::array<GlycanBlock, kGlycanBlocks> GlycanBlocks(const ElementTable& elements);

struct GlycanComposition {
    int hex = 0;
    int hexNAc = 0;
    int dHex = 0;
    int neuAc = 0;
};
// "Hex5HexNAc4dHex1NeuAc2", kinds of count 0 left out.
std::string CompositionText(const GlycanComposition& composition);

enum class GlycanFamily { Complex, HighMannoseHybrid };

struct GlycoformSettings {
    MassType massType = kAverageMass;
    bool fucose = false;      // an extra core fucose
    bool bisecting = false;   // a bisecting HexNAc
};

// One mass of the tables, with what it is made of.
struct Glycoform {
    std::string family;   // "complex", "high-mannose" or "hybrid"
    int fucose = 0;       // core fucoses carried
    bool bisecting = false;
    std::string chains;   // "None", "Mono".."Penta"; "-" for high mannose
    std::string variant;  // column heading: "Bare", "+1Sia", "+2Man", "+Man+Sia"...
    GlycanComposition composition;
    double mass = 0;      // peptide mass plus glycan
};

// The lines of one family with the glycoforms they show, in the order shown.
struct GlycoformPage {
    std::vector<std::string> lines;
    std::vector<Glycoform> forms;
};

using GlycanBlockTable = std::array<GlycanBlock, kGlycanBlocks>;

double GlycanMass(const GlycanBlockTable& blocks, MassType type, const GlycanComposition& composition);
// "Peptide mass: ... Da (Average)".
std::string GlycoformHeading(double peptideMass, MassType type);
// Each family starts with an empty line, as the display runs them one after another.
GlycoformPage ComplexGlycoforms(const GlycanBlockTable& blocks, double peptideMass, const GlycoformSettings& settings);
GlycoformPage HighMannoseHybridGlycoforms(const GlycanBlockTable& blocks, double peptideMass,
                                          const GlycoformSettings& settings);
// The display: the heading, then the family chosen.
std::vector<std::string> GlycoformLines(const GlycanBlockTable& blocks, double peptideMass,
                                        const GlycoformSettings& settings, GlycanFamily family);

enum class GlycoLineStyle { Plain, Red, Blue };
// The first line red, lines beginning "B", "C" or "H" blue (bold in print).
GlycoLineStyle GlycoformLineStyle(int index, std::string_view line);

struct GlycoPeptide {
    std::string peptide;
    double mass = 0;
};
struct GlycoCopyOptions {
    bool complex = true;
    bool highMannose = false;
    bool allVariants = false;   // the four fucose/bisecting runs instead of the settings as they are
};
// The copy panel's text (CR LF after every line) for the peptides given.
std::string GlycoformCopyText(const GlycanBlockTable& blocks, const std::vector<GlycoPeptide>& peptides,
                              const GlycoformSettings& settings, const GlycoCopyOptions& options);
// The fucose/bisecting runs a copy makes: the four combinations, or the settings as they are.
std::vector<GlycoformSettings> GlycoformRuns(const GlycoformSettings& settings, bool allVariants);

// Residue numbers (1-based) of every N in N?S, N?T or N?C, with ? any residue.
std::vector<int> FindSequons(std::string_view residues);

}  // namespace korva
