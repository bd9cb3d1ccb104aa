#pragma once
// The peptides of several digests side by side: their letters, names and colours, the scatter of two peptide
// quantities (a point per peptide, or crowded spots merged and counted), the text of a clicked point, the sorted
// copies, and the table of peptides that are shared between digests or unique to one within a mass tolerance.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "digest/peptide_list.h"

namespace korva {

constexpr int kMaxComparedDigests = 50;
constexpr int kMaxScatterPoints = 5000;
constexpr int kMaxComparedPeptides = 5000;   // rows of the peptide table
constexpr size_t kMaxPointLabel = 12;
constexpr size_t kComparedNameLength = 40;

struct DigestRgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    friend bool operator==(const DigestRgb&, const DigestRgb&) = default;
};

// One digest as the comparison keeps it: a copy, so that a closed peptide window changes nothing.
struct ComparedDigest {
    std::string sequenceName;
    std::string enzymeName;
    std::string residues;   // the digested sequence; peptide ranges index it from 1
    std::vector<PeptideRecord> peptides;
};

// "A" for the first digest (index 0), "B" for the second...
char DigestLetter(int index);
// The first 40 characters of the sequence name + " -> " + the enzyme.
std::string DigestDisplayName(const ComparedDigest& digest);
// The colour of the digest at `index` (0-based).
DigestRgb ComparedDigestColour(int index);
// The peptide's residues (empty when its range lies outside the sequence).
std::string PeptideResidues(const ComparedDigest& digest, const PeptideRecord& peptide);

enum class AxisQuantity { Mass = 0, Hplc = 1, PI = 2, Hydrophobicity = 3 };
constexpr int kAxisQuantities = 4;

struct AxisInfo {
    const char* name;       // in the axis boxes
    const char* copyName;   // in the copy menu
    double tolerance;       // two peptides closer than this merge into one point
    double low;
    double high;
};
const AxisInfo& AxisInfoOf(AxisQuantity quantity);
double AxisValue(const PeptideRecord& peptide, AxisQuantity quantity);
struct AxisRange {
    double low = 0;
    double high = 0;
};
// The quantity's range, 1.5 times as wide when expanded.
AxisRange AxisRangeOf(AxisQuantity quantity, bool expanded);

// How fast a merged point turns from blue to red.
enum class ColourChange { Slow = 0, Medium = 1, Fast = 2 };
// One step of the ramp: blue drops while it can, red rises while it stays within 255.
DigestRgb StepColour(DigestRgb colour, ColourChange speed);
constexpr int kRampStrokes = 29;
// The strokes of the ramp preview, stepped from blue.
std::vector<DigestRgb> ColourRamp(ColourChange speed);

struct ScatterPoint {
    double x = 0;
    double y = 0;
    DigestRgb colour;
    std::string label;   // at most 12 characters
    int count = 1;
    int digest = 0;      // of the point's first peptide
    int peptide = 0;     // its index in that digest's list
};

struct ScatterSettings {
    AxisQuantity x = AxisQuantity::Mass;
    AxisQuantity y = AxisQuantity::Hplc;
    bool byCount = false;
    ColourChange speed = ColourChange::Slow;
    int dotChange = 2;   // a merged point of at least this count is drawn as a square
};

struct Scatter {
    std::vector<ScatterPoint> points;
    int64_t leftOut = 0;   // peptides not plotted once the points were full
};
Scatter BuildScatter(const std::vector<ComparedDigest>& digests, const ScatterSettings& settings);

// What a point shows beside it: by count its count from 2 on and a blank below, by digest its label.
std::string PlotLabel(const ScatterPoint& point, bool byCount);
bool DrawnAsSquare(const ScatterPoint& point, const ScatterSettings& settings);
// "label  -  x: ...  y: ...  #" + the peptide's sequence (by digest) or the first two letters of the label.
std::string ClickText(const ScatterPoint& point, const std::vector<ComparedDigest>& digests, bool byCount);
// The info line under the chart, saying how many peptides were left out.
std::string ScatterInfo(const Scatter& scatter);

enum class CopyOrder { Protein, X, Y };
// "Proteins:", a line per digest, "Peptides:" and a line per point in the order asked; lines end with CR LF.
std::string CopySortedText(const std::vector<ComparedDigest>& digests, const std::vector<ScatterPoint>& points,
                           bool byCount, CopyOrder order);

// One line of the peptide table; a group heading carries no peptide (digest -1) and a mass of 0.
struct ComparedLine {
    std::string text;
    int digest = -1;
    int peptide = -1;
    double mass = 0;
};
struct ComparedTable {
    std::vector<ComparedLine> lines;
    int total = 0;         // peptides taken
    int64_t leftOut = 0;   // peptides past the table's limit
};
// Identical: groups of peptides within `maxDiff` of each other, each under a line of its letters. Different:
// the peptides no other one lies within `maxDiff` of.
ComparedTable BuildComparedTable(const std::vector<ComparedDigest>& digests, bool identical, double maxDiff);
// The peptide lines by ascending mass, the group headings where they were.
void SortComparedLines(std::vector<ComparedLine>& lines);
// The table as copied: every line with CR LF.
std::string ComparedTableText(const std::vector<ComparedLine>& lines);

}  // namespace korva
