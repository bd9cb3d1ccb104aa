#pragma once
// The simulated two-dimensional gel: proteins as spots by isoelectric point (across) and average mass (up),
// from a FastA database and from imported sequences with their trimmed and phosphorylated variants, and the
// integer geometry the window, its printout and the command line share.
//
//   mass ^  . database (blue)    o imported (red)   trims: N green, C fuchsia   phospho: maroon
//        |      .    .  o--.--.--.  (tail lines through every shorter range)
//        +----------------------> pI
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/isoelectric_point.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"

namespace korva {

class FastaReader;

// Reading stops after this many entries: a spot list of a whole proteome must still paint interactively.
constexpr size_t kGelMaxDatabaseEntries = 100000;
constexpr size_t kGelMaxImported = 20;
// Variants beyond this are drawn but neither hovered nor exported.
constexpr size_t kGelMaxVariants = 500;
constexpr size_t kGelLabelLength = 30;
constexpr size_t kGelNameLength = 30;
// Variant names carry this much of their sequence's name, so the numbers in front stay readable.
constexpr size_t kGelShortNameLength = 12;
// The acceptance test looks at this many lines from the top of a database file.
constexpr int kGelHeadLines = 100;
constexpr size_t kGelMinAverageHeaderLength = 14;
constexpr size_t kGelDatabasePathLength = 255;

constexpr double kGelPITolerance = 0.001;
constexpr double kGelPhosphatePK = 1.0;
constexpr int kGelMaxPhosphates = 4;
constexpr std::array<int, 7> kGelTrimSizes{0, 1, 2, 3, 5, 10, 20};
constexpr std::array<int, 6> kGelTrimSteps{1, 5, 10, 20, 30, 50};
constexpr int kGelInitialTrimSteps = 5;

// Data units: pI x 1000 and Da. The reset scale is pI 3..10, 10..200 kDa.
constexpr int32_t kGelResetPIMin = 3000;
constexpr int32_t kGelResetPIMax = 10000;
constexpr int32_t kGelResetMassMin = 10000;
constexpr int32_t kGelResetMassMax = 200000;

struct GelSpot {
    int32_t mass = 0;   // Da, rounded half to even
    int32_t pI = 0;     // pI x 1000, rounded the same way
    std::string label;  // at most kGelLabelLength characters
    bool operator==(const GelSpot&) const = default;
};

// A spot from an exact mass and pI.
GelSpot MakeGelSpot(double mass, double pI, std::string_view label);

// What a spot is; the colour and the kind column of the command line follow it.
enum class GelSpotKind { Database, Protein, NTrim, CTrim, Phospho, NTail, CTail };
std::string_view GelSpotKindName(GelSpotKind kind);

// One computed range of an imported sequence.
struct GelVariant {
    GelSpot spot;
    std::string name;   // at most kGelNameLength characters
    GelSpotKind kind = GelSpotKind::Protein;
    int first = 0;
    int last = 0;
    int phosphates = 0;
    double mass = 0;   // exact, for the command line
    double pI = 0;
};

// --- Database ---------------------------------------------------------------------------------------------
// The header test on the first lines of a file (line ends already taken off, at most kGelHeadLines used): the
// first line begins with ">", and its header lines either average at least kGelMinAverageHeaderLength
// characters or all but at most one carry "/" and ":" as their second and third characters.
bool GelHeaderTest(const std::vector<std::string>& lines);

enum class GelFileCheck { Accepted, Unreadable, NotFasta };
// The first lines of a file (plain or gzip, LF or CR LF) through GelHeaderTest.
GelFileCheck CheckGelDatabase(const std::string& path);

struct GelDatabase {
    std::vector<GelSpot> spots;
    uint64_t entries = 0;     // entries read, empty ones included
    uint64_t empty = 0;       // entries without residues A..Y: no spot
    uint64_t leftUnread = 0;  // entries beyond kGelMaxDatabaseEntries
    bool cancelled = false;
    bool failed = false;
    std::string error;
};

// How database entries are weighed and titrated.
struct GelEnvironment {
    int pkSet = kStandardPkSet;
};

// The spot of one database entry: its residues raised to upper case, only "A".."Y" kept, weighed and titrated
// from their counts and terminal residues at any length. Empty optional when no residue is left.
std::optional<GelSpot> GelDatabaseSpot(const MassTable& table, const GelEnvironment& env, std::string_view header,
                                       std::string_view residues);
// The same with the exact mass and pI, and the residues kept as the range 1..last.
std::optional<GelVariant> GelDatabaseVariant(const MassTable& table, const GelEnvironment& env,
                                             std::string_view header, std::string_view residues);

// Reads every entry of an open reader up to the cap, then counts the rest. `progress` is called now and then
// with the entries read so far; returning false cancels (the spots read so far are kept, cancelled is set).
GelDatabase ReadGelDatabase(FastaReader& reader, const MassTable& table, const GelEnvironment& env,
                            const std::function<bool(uint64_t)>& progress = {});

// Panel 2 after a reading: "N proteins read", and what was left out.
std::string GelDatabaseStatus(const GelDatabase& database);

// --- Imported sequences -----------------------------------------------------------------------------------
// A copy of a sequence window's record taken at import, with its spot and every computed range cached: the
// window may close, and a repaint must not titrate anything again.
class GelSequence {
public:
    GelSequence(const MassTable& table, const SequenceRecord& record, const GelEnvironment& env);
    ~GelSequence();
    GelSequence(GelSequence&&) noexcept;
    GelSequence& operator=(GelSequence&&) noexcept;

    const std::string& name() const { return name_; }
    int length() const;
    const GelSpot& spot() const { return spot_.spot; }
    const GelVariant& protein() const { return spot_; }

    // N-trims j*t+1..L and C-trims 1..L-j*t for j = 1..n while j*t < L, then the intact sequence with
    // 1..k phosphates; empty for t = 0 apart from the phosphorylated forms. Cached per (t, n, k).
    const std::vector<GelVariant>& variants(int t, int n, int k) const;
    // The tail points: ranges s..L for s = 2..L (N-tails), then 1..e for e = L-1 down to 1 (C-tails). Computed
    // once, from prefix counts.
    const std::vector<GelVariant>& tails() const;

private:
    GelVariant range(int first, int last, int phosphates, GelSpotKind kind, std::string name) const;

    struct Cache;
    std::unique_ptr<SequenceRecord> record_;
    std::unique_ptr<MassTable> table_;
    GelEnvironment env_;
    std::string name_;
    GelVariant spot_;
    std::unique_ptr<Cache> cache_;
};

// The variant list of a display: each sequence's variants in turn while fewer than kGelMaxVariants are held.
struct GelVariantList {
    std::vector<const GelVariant*> listed;
    size_t total = 0;   // listed and unlisted
};
GelVariantList ListGelVariants(const std::vector<GelSequence>& sequences, int t, int n, int k);

// The table export, one line per listed variant: name, tab, mass in Da, tab, pI with two decimals.
std::string GelVariantTable(const GelVariantList& list);

// --- Geometry ----------------------------------------------------------------------------------------------
struct GelPoint {
    int x = 0;
    int y = 0;
};

struct GelLimits {
    int32_t pIMin = kGelResetPIMin;
    int32_t pIMax = kGelResetPIMax;
    int32_t massMin = kGelResetMassMin;
    int32_t massMax = kGelResetMassMax;
    int32_t pISpan() const { return pIMax - pIMin; }
    int32_t massSpan() const { return massMax - massMin; }
    bool operator==(const GelLimits&) const = default;
};

// The scale as whole pH units and kDa, as the scale dialog shows and returns it.
struct GelScaleValues {
    int pIFirst = 3;
    int pILast = 10;
    int massLow = 10;
    int massHigh = 200;
    bool operator==(const GelScaleValues&) const = default;
};
constexpr int kGelScalePIFirstMin = -1;
constexpr int kGelScalePIFirstMax = 13;
constexpr int kGelScalePILastMin = 0;
constexpr int kGelScalePILastMax = 14;
constexpr int kGelScaleMassLowMax = 490;
constexpr int kGelScaleMassHighMax = 500;
constexpr int kGelScaleMassStep = 10;

// The data/pixel mapping of a plot area of width x height pixels. Products are 64-bit (a 3.8 MDa protein on a
// tall plot passes 32 bits), and no computation divides by a span or a size below 1.
class GelGeometry {
public:
    const GelLimits& limits() const { return limits_; }
    void reset() { limits_ = {}; }
    // False, limits unchanged, when a span would be below 1.
    bool setLimits(GelLimits limits);

    // The pixel of a spot; empty while the plot or a span is empty.
    std::optional<GelPoint> map(int32_t pI, int32_t mass, int width, int height) const;
    // Data values under a pixel; empty while the plot or a span is empty.
    std::optional<std::pair<int32_t, int32_t>> dataAt(int x, int y, int width, int height) const;
    // Two pixels in data units, at least 1.
    int32_t pITolerance(int width) const;
    int32_t massTolerance(int height) const;

    // A rubber band released at (x1, y1): false (a click, or a rectangle without area) leaves the scale.
    bool zoom(int x0, int y0, int x1, int y1, int width, int height);

    GelScaleValues scaleValues() const;
    // After the scale dialog: reversed pairs swapped; false (scale kept) when a pair is equal.
    bool setScaleValues(GelScaleValues values);

private:
    GelLimits limits_;
};

// The last of the imported spots, then the listed variants, within the tolerances of (pI, mass).
const std::string* FindGelSpot(const std::vector<GelSequence>& sequences, const GelVariantList& variants,
                               int32_t pI, int32_t mass, int32_t pITolerance, int32_t massTolerance);

// Texts of the window.
std::string GelScaleText(const GelLimits& limits);                                 // panel 1
std::string GelHoverText(int32_t pI, int32_t mass, const std::string* spotName);   // panel 0
std::string GelTrimCaption(int t);
std::string GelTrimStepsCaption(int n);
std::string GelPhosphoCaption(int k);

// Grid lines strictly inside the limits: masses every 25 kDa (major every 100 kDa), pH every unit (major at
// multiples of 7).
struct GelGridLine {
    int32_t value = 0;   // Da or pI x 1000
    bool major = false;
};
std::vector<GelGridLine> GelMassGrid(const GelLimits& limits);
std::vector<GelGridLine> GelPHGrid(const GelLimits& limits);

// The printed page below its common header, for a printer text height h and a left margin.
struct GelPageLayout {
    struct Line {
        int y = 0;   // baseline
        std::string text;
    };
    std::vector<Line> lines;   // database, status, pI range, mass range
    int plotLeft = 0;
    int plotTop = 0;
    int plotWidth = 0;
    int plotHeight = 0;
    int dotHalfSize = 1;
};
GelPageLayout GelPrintLayout(int pageWidth, int margin, int textHeight, const std::string& databasePath,
                             const std::string& status, const GelLimits& limits);

}  // namespace korva
