/*
 * Builds what a digest comparison shows: a scatter of the peptides of several digests over two
 * chosen quantities, the text copied from it, and a table of peptides whose monoisotopic masses
 * lie close. Digests are named by letters in list order. BuildScatter either gives each peptide
 * its own point coloured by digest or, when counting, merges peptides within the axis tolerances
 * into one point whose colour steps from blue toward red. BuildComparedTable groups the peptides
 * by mass, and SortComparedLines and ComparedTableText then order the lines and flatten them.
 */
#include "digest/digest_comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace korva {

namespace {

// ComparedDigestColour starts two entries in and wraps after the fourteenth.
constexpr std::array<DigestRgb, 14> kPalette = {{
    {255, 153, 0}, {255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 0, 255}, {0, 128, 0}, {0, 0, 128},
    {0, 128, 128}, {128, 0, 128}, {0, 255, 255}, {255, 255, 0}, {128, 0, 0}, {128, 128, 0}, {128, 128, 128},
}};

// Looked up by the AxisQuantity value, so the entries must stay in that enum's order.
constexpr std::array<AxisInfo, kAxisQuantities> kAxes = {{
    {"Mass", "Mass", 0.5, 0, 5000},
    {"HPLC", "HPLC index", 0.1, 0, 40},
    {"pI", "pI", 0.1, 0, 10},
    {"Hydrophobicity", "Hydrophobicity", 1.0, -1000, 1000},
}};

constexpr DigestRgb kRampStart{0, 0, 255};

// Text longer than 255 characters is truncated by snprintf.
std::string format(const char* pattern, auto... values) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, values...);
    return buffer;
}

}  // namespace

// 65 is 'A': index 0 gives 'A', index 1 gives 'B'.
char DigestLetter(int index) { return static_cast<char>(65 + index); }

std::string DigestDisplayName(const ComparedDigest& digest) {
    return digest.sequenceName.substr(0, kComparedNameLength) + " -> " + digest.enzymeName;
}

// Digest 0 gets the third entry {0, 0, 255}; digest 12 wraps to entry 0.
DigestRgb ComparedDigestColour(int index) { return kPalette[static_cast<size_t>(index + 2) % kPalette.size()]; }

std::string PeptideResidues(const ComparedDigest& digest, const PeptideRecord& peptide) {
    // A peptide whose 1-based inclusive start..end is not inside the residues gives an empty
    // string.
    if (peptide.start < 1 || peptide.end < peptide.start || static_cast<size_t>(peptide.end) > digest.residues.size())
        return {};
    return digest.residues.substr(static_cast<size_t>(peptide.start - 1), static_cast<size_t>(peptide.end - peptide.start + 1));
}

const AxisInfo& AxisInfoOf(AxisQuantity quantity) { return kAxes[static_cast<size_t>(quantity)]; }

double AxisValue(const PeptideRecord& peptide, AxisQuantity quantity) {
    switch (quantity) {
    case AxisQuantity::Mass: return peptide.mass[kMonoMass];
    case AxisQuantity::Hplc: return peptide.retention;
    case AxisQuantity::PI: return peptide.pI;
    case AxisQuantity::Hydrophobicity: return peptide.hydrophobicity;
    }
    return 0;
}

AxisRange AxisRangeOf(AxisQuantity quantity, bool expanded) {
    const AxisInfo& info = AxisInfoOf(quantity);
    // Expanded widens both ends by half: mass 0..5000 becomes 0..7500, and hydrophobicity
    // -1000..1000 becomes -1500..1500.
    const double factor = expanded ? 1.5 : 1.0;
    return {info.low * factor, info.high * factor};
}

DigestRgb StepColour(DigestRgb colour, ColourChange speed) {
    // The step is speed's underlying value plus one; with step 1, blue drops by 8 and red rises by
    // 4. Each channel stops changing once the change would leave 0..255.
    const int step = static_cast<int>(speed) + 1;
    const int blueDrop = 8 * step;
    const int redRise = 4 * step;
    if (colour.b >= blueDrop) colour.b = static_cast<uint8_t>(colour.b - blueDrop);
    if (colour.r + redRise <= 255) colour.r = static_cast<uint8_t>(colour.r + redRise);
    return colour;
}

std::vector<DigestRgb> ColourRamp(ColourChange speed) {
    std::vector<DigestRgb> ramp;
    DigestRgb colour = kRampStart;
    // kRampStrokes colours, starting at kRampStart, each one StepColour of the one before.
    for (int k = 0; k < kRampStrokes; ++k) {
        ramp.push_back(colour);
        colour = StepColour(colour, speed);
    }
    return ramp;
}

Scatter BuildScatter(const std::vector<ComparedDigest>& digests, const ScatterSettings& settings) {
    Scatter scatter;
    const double xTolerance = AxisInfoOf(settings.x).tolerance;
    const double yTolerance = AxisInfoOf(settings.y).tolerance;
    for (size_t d = 0; d < digests.size(); ++d) {
        const std::vector<PeptideRecord>& peptides = digests[d].peptides;
        for (size_t k = 0; k < peptides.size(); ++k) {
            // Once the cap is reached, the rest of this digest is counted as left out; each later
            // digest then adds its whole count on its first peptide.
            if (scatter.points.size() >= static_cast<size_t>(kMaxScatterPoints)) {
                scatter.leftOut += static_cast<int64_t>(peptides.size() - k);
                break;
            }
            const PeptideRecord& p = peptides[k];
            const double x = AxisValue(p, settings.x);
            const double y = AxisValue(p, settings.y);
            const char letter = DigestLetter(static_cast<int>(d));
            if (settings.byCount) {
                // Counting mode: a peptide merges into the first point, from any digest, that is
                // within both tolerances of it. It raises that point's count, adds its letter
                // while the label has room, and makes the point one step redder.
                auto near = std::find_if(scatter.points.begin(), scatter.points.end(), [&](const ScatterPoint& q) {
                    return std::abs(q.x - x) <= xTolerance && std::abs(q.y - y) <= yTolerance;
                });
                if (near != scatter.points.end()) {
                    ++near->count;
                    if (near->label.size() < kMaxPointLabel) near->label += letter;
                    near->colour = StepColour(near->colour, settings.speed);
                    continue;
                }
                // A new point starts blue with count 1 and keeps its digest and peptide index for
                // ClickText.
                scatter.points.push_back({x, y, kRampStart, std::string(1, letter), 1, static_cast<int>(d), static_cast<int>(k)});
            } else {
                // The digest letter and the peptide number, e.g. "B  7", cut to kMaxPointLabel.
                std::string label = std::string(1, letter) + format(" %2d", p.number);
                label.resize(std::min(label.size(), kMaxPointLabel));
                scatter.points.push_back({x, y, ComparedDigestColour(static_cast<int>(d)), label, 1, static_cast<int>(d),
                                          static_cast<int>(k)});
            }
        }
    }
    return scatter;
}

std::string PlotLabel(const ScatterPoint& point, bool byCount) {
    if (!byCount) return point.label;
    // A point of one peptide gets a blank label, so only merged points show a number.
    return point.count >= 2 ? std::to_string(point.count) : " ";
}

bool DrawnAsSquare(const ScatterPoint& point, const ScatterSettings& settings) {
    return settings.byCount && point.count >= settings.dotChange;
}

std::string ClickText(const ScatterPoint& point, const std::vector<ComparedDigest>& digests, bool byCount) {
    std::string text = format("%s  -  x:%6.1f  y:%6.1f", point.label.c_str(), point.x, point.y) + "  #";
    // Counting labels hold digest letters, so the first two letters stand in for the residues.
    if (byCount) return text + point.label.substr(0, 2);
    // The point keeps which peptide it is: a label's number would be ambiguous once numbers pass two digits.
    if (point.digest >= 0 && static_cast<size_t>(point.digest) < digests.size()) {
        const ComparedDigest& digest = digests[static_cast<size_t>(point.digest)];
        if (point.peptide >= 0 && static_cast<size_t>(point.peptide) < digest.peptides.size())
            text += PeptideResidues(digest, digest.peptides[static_cast<size_t>(point.peptide)]);
    }
    return text;
}

std::string ScatterInfo(const Scatter& scatter) {
    std::string text = std::to_string(scatter.points.size()) + " points";
    if (scatter.leftOut > 0)
        text += format("; %lld peptides not plotted (at most %d points)", static_cast<long long>(scatter.leftOut),
                       kMaxScatterPoints);
    return text;
}

std::string CopySortedText(const std::vector<ComparedDigest>& digests, const std::vector<ScatterPoint>& points,
                           bool byCount, CopyOrder order) {
    std::string text = "Proteins:\r\n";
    for (size_t d = 0; d < digests.size(); ++d)
        text += format(" %c  %s\r\n", DigestLetter(static_cast<int>(d)), DigestDisplayName(digests[d]).c_str());
    text += "Peptides:\r\n";
    std::vector<size_t> index(points.size());
    std::iota(index.begin(), index.end(), size_t{0});
    if (order == CopyOrder::X)
        std::stable_sort(index.begin(), index.end(), [&](size_t a, size_t b) { return points[a].x < points[b].x; });
    else if (order == CopyOrder::Y)
        std::stable_sort(index.begin(), index.end(), [&](size_t a, size_t b) { return points[a].y < points[b].y; });
    for (size_t k : index) {
        const ScatterPoint& p = points[k];
        text += byCount ? format(" %12s #%2d %7.2f %7.2f", p.label.c_str(), p.count, p.x, p.y)
                        : format(" %4s %7.2f %7.2f", p.label.c_str(), p.x, p.y);
        text += "\r\n";
    }
    return text;
}

ComparedTable BuildComparedTable(const std::vector<ComparedDigest>& digests, bool identical, double maxDiff) {
    struct Taken {
        int digest;
        int peptide;
        double mass;
    };
    ComparedTable table;
    std::vector<Taken> taken;
    for (size_t d = 0; d < digests.size(); ++d)
        for (size_t k = 0; k < digests[d].peptides.size(); ++k) {
            // Every peptide past kMaxComparedPeptides is counted as left out, in all digests.
            if (taken.size() >= static_cast<size_t>(kMaxComparedPeptides)) {
                ++table.leftOut;
                continue;
            }
            taken.push_back({static_cast<int>(d), static_cast<int>(k), digests[d].peptides[k].mass[kMonoMass]});
        }
    table.total = static_cast<int>(taken.size());
    const auto lineOf = [&](const Taken& t) {
        const ComparedDigest& digest = digests[static_cast<size_t>(t.digest)];
        const PeptideRecord& p = digest.peptides[static_cast<size_t>(t.peptide)];
        return ComparedLine{format("%c %4d-%4d %8.3f ", DigestLetter(t.digest), p.start, p.end, t.mass) +
                                PeptideResidues(digest, p),
                            t.digest, t.peptide, t.mass};
    };
    std::vector<bool> used(taken.size(), false);
    // Grouping is greedy: each unused peptide claims every later unused one whose mass is within
    // maxDiff (strictly) of its own. With masses 1000.0, 1000.4 and 1000.8 and maxDiff 0.5, the
    // first takes 1000.4 and 1000.8 stays alone.
    for (size_t i = 0; i < taken.size(); ++i) {
        if (used[i]) continue;
        std::vector<size_t> partners;
        for (size_t j = i + 1; j < taken.size(); ++j)
            if (!used[j] && std::abs(taken[j].mass - taken[i].mass) < maxDiff) {
                used[j] = true;
                partners.push_back(j);
            }
        // Identical mode writes each group as a heading of its digest letters, then its members.
        // Otherwise only peptides that claimed no partner are written, and claimed partners are
        // dropped in both modes.
        if (identical) {
            if (partners.empty()) continue;
            std::string letters(1, DigestLetter(taken[i].digest));
            for (size_t j : partners) letters += DigestLetter(taken[j].digest);
            // Digest and peptide -1 and mass 0 mark a heading, which SortComparedLines leaves in
            // place.
            table.lines.push_back({letters, -1, -1, 0});
            table.lines.push_back(lineOf(taken[i]));
            for (size_t j : partners) table.lines.push_back(lineOf(taken[j]));
        } else if (partners.empty()) {
            table.lines.push_back(lineOf(taken[i]));
        }
    }
    return table;
}

void SortComparedLines(std::vector<ComparedLine>& lines) {
    // Headings (and any line of 1 Da or less) keep their places; the peptide lines around them are ordered.
    std::vector<size_t> places;
    std::vector<ComparedLine> moved;
    for (size_t k = 0; k < lines.size(); ++k)
        if (lines[k].mass > 1) {
            places.push_back(k);
            moved.push_back(lines[k]);
        }
    std::stable_sort(moved.begin(), moved.end(), [](const ComparedLine& a, const ComparedLine& b) { return a.mass < b.mass; });
    // The sorted lines go back into the same slots, so sorting runs across the whole table: with
    // headings at 0 and 3, slots 1, 2, 4 and 5 get the four smallest masses in order.
    for (size_t k = 0; k < places.size(); ++k) lines[places[k]] = std::move(moved[k]);
}

std::string ComparedTableText(const std::vector<ComparedLine>& lines) {
    std::string text;
    for (const ComparedLine& line : lines) text += line.text + "\r\n";
    return text;
}

}  // namespace korva
