/*
 * Places proteins on a simulated two-dimensional gel by average mass and isoelectric point, both
 * stored as integers: mass rounded, pI times 1000. Proteins come from one of two places. A FASTA
 * database is first judged on its opening lines, then read entry by entry up to a cap. Imported
 * records are held by GelSequence, which derives trimmed, phosphorylated and tail forms on demand
 * and caches them. GelGeometry keeps the visible pI and mass limits and converts between those
 * values and pixels in both directions, using floor division. The remaining functions find the
 * spot under the cursor and build captions, tables, grid lines and the print layout.
 */
#include "graphs/gel_2d.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>
#include <utility>

#include "core/formula.h"
#include "core/sequence_mass.h"
#include "core/standard_residues.h"
#include "seqio/fasta_reader.h"

namespace korva {

namespace {

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Values past the int32 range
// saturate, and NaN, which fails both comparisons, gives INT32_MIN.
int32_t roundHalfEven(double value) {
    // nearbyint follows the current rounding mode, which nothing in the program changes from to-nearest-even.
    const double r = std::nearbyint(value);
    if (!(r > -2147483648.0 && r < 2147483647.0)) return r > 0 ? INT32_MAX : INT32_MIN;
    return static_cast<int32_t>(r);
}

// substr with a length past the end keeps the whole text, so short text comes back unchanged.
std::string cut(std::string_view text, size_t length) { return std::string(text.substr(0, length)); }

// Every pattern is passed four doubles; extra ones are ignored. Output past 159 characters is cut.
std::string format(const char* pattern, double a, double b = 0, double c = 0, double d = 0) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, pattern, a, b, c, d);
    return buffer;
}

// Rounds toward minus infinity where C++ division truncates toward zero: -7 / 2 gives -4, not -3.
// b must not be 0.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

int32_t clamp32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The terminal groups an inner range is weighed with: group 0 of each list, as an emptied record holds them.
struct InnerTermini {
    GroupSlot n;
    GroupSlot c;
};
// The record exists only to read its two groups after InitRecord; it is freed on return.
InnerTermini innerTermini(const MassTable& table) {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table.terminals);
    return {record->nTerminus, record->cTerminus};
}

// The average mass of one H1P1O3 unit, added once per phosphorylation in GelSequence::range.
double phosphateMass(const MassTable& table) {
    return FormulaMasses(table.elements, "H1P1O3")[kAverageMass];
}

}  // namespace

// Example: mass 12345.6 and pI 6.4523 give 12346 and 6452. The label is cut to kGelLabelLength.
GelSpot MakeGelSpot(double mass, double pI, std::string_view label) {
    return {roundHalfEven(mass), roundHalfEven(pI * 1000.0), cut(label, kGelLabelLength)};
}

std::string_view GelSpotKindName(GelSpotKind kind) {
    switch (kind) {
        case GelSpotKind::Database: return "database";
        case GelSpotKind::Protein: return "protein";
        case GelSpotKind::NTrim: return "N-trim";
        case GelSpotKind::CTrim: return "C-trim";
        case GelSpotKind::Phospho: return "phospho";
        case GelSpotKind::NTail: return "N-tail";
        case GelSpotKind::CTail: return "C-tail";
    }
    return "";
}

// --- Database ---------------------------------------------------------------------------------------------

bool GelHeaderTest(const std::vector<std::string>& lines) {
    // Only the first kGelHeadLines lines are looked at, and lines not starting with '>' are
    // skipped. The average-length test is written as characters >= headers x minimum to avoid
    // dividing; headers is at least 1 because the first line is a header. Passing either test
    // accepts the file.
    if (lines.empty() || !lines.front().starts_with('>')) return false;
    size_t headers = 0;
    size_t characters = 0;
    size_t unlike = 0;   // headers without "/" and ":" as their second and third characters
    const size_t count = std::min(lines.size(), static_cast<size_t>(kGelHeadLines));
    for (size_t i = 0; i < count; ++i) {
        const std::string& line = lines[i];
        if (!line.starts_with('>')) continue;
        ++headers;
        characters += line.size();
        if (!(line.size() >= 3 && line[1] == '/' && line[2] == ':')) ++unlike;
    }
    return characters >= headers * kGelMinAverageHeaderLength || unlike <= 1;
}

// Reads at most kGelHeadLines lines, in gzgets pieces of up to 4095 bytes, joining the pieces
// until a newline arrives.
GelFileCheck CheckGelDatabase(const std::string& path) {
    // gzread passes a plain file through unchanged, so one reader serves both.
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) return GelFileCheck::Unreadable;
    std::vector<std::string> lines;
    std::string line;
    char buffer[4096];
    bool readAny = false;
    while (static_cast<int>(lines.size()) < kGelHeadLines) {
        const char* got = gzgets(file, buffer, sizeof buffer);
        if (!got) break;
        readAny = true;
        line += got;
        if (line.empty() || line.back() != '\n') {
            // A line still without a newline after 65536 characters is closed there, and its rest
            // is read as further lines.
            if (line.size() < 65536) continue;   // a long line is judged on its start
        }
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        lines.push_back(std::move(line));
        line.clear();
    }
    // A last line with no closing newline still counts.
    if (!line.empty() && static_cast<int>(lines.size()) < kGelHeadLines) lines.push_back(line);
    int error = Z_OK;
    gzerror(file, &error);
    gzclose(file);
    // A file with no bytes at all is NotFasta, not Unreadable. A read error counts only when it
    // left no line to test.
    if (!readAny) return GelFileCheck::NotFasta;
    if (error != Z_OK && error != Z_STREAM_END && lines.empty()) return GelFileCheck::Unreadable;
    return GelHeaderTest(lines) ? GelFileCheck::Accepted : GelFileCheck::NotFasta;
}

std::optional<GelSpot> GelDatabaseSpot(const MassTable& table, const GelEnvironment& env, std::string_view header,
                                       std::string_view residues) {
    std::optional<GelVariant> v = GelDatabaseVariant(table, env, header, residues);
    if (!v) return std::nullopt;
    return std::move(v->spot);
}

// Lower-case a..y is raised to upper case and only A..Y is kept, so digits, gaps, '*' and 'z' or
// 'Z' drop out. A record with none of these letters gives no variant.
std::optional<GelVariant> GelDatabaseVariant(const MassTable& table, const GelEnvironment& env,
                                             std::string_view header, std::string_view residues) {
    // `kept` is thread_local and cleared, not rebuilt, so each thread reuses its capacity across
    // proteins.
    static thread_local std::string kept;
    kept.clear();
    for (char c : residues) {
        if (c >= 'a' && c <= 'y') c = static_cast<char>(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Y') kept.push_back(c);
    }
    if (kept.empty()) return std::nullopt;
    // The termini are rebuilt only when a table at a different address comes in on this thread.
    static thread_local const MassTable* cachedTable = nullptr;
    static thread_local InnerTermini termini;
    if (cachedTable != &table) {
        termini = innerTermini(table);
        cachedTable = &table;
    }
    const ResidueTally tally = TallyResidues(kept);
    const double mass = PlainMasses(table, tally, termini.n, termini.c)[kAverageMass];
    double pI = 0;
    // A single residue takes the free amino acid's pI. Longer chains solve for pI from their
    // ionisable groups, with the first and last residues as the chain ends.
    if (kept.size() == 1) {
        pI = FreeAminoAcidPI(kept.front());
    } else {
        const IonisableGroups groups =
            CollectIonisableGroups(table, ResidueCounts(tally), kept.front(), kept.back(), env.pkSet, false);
        pI = SolveIsoelectricPoint(groups, kGelPITolerance).pI;
    }
    GelVariant v;
    v.kind = GelSpotKind::Protein;
    v.first = 1;
    v.last = static_cast<int>(std::min<size_t>(kept.size(), INT32_MAX));
    v.mass = mass;
    v.pI = pI;
    v.spot = MakeGelSpot(mass, pI, header);
    v.name = v.spot.label;
    return v;
}

GelDatabase ReadGelDatabase(FastaReader& reader, const MassTable& table, const GelEnvironment& env,
                            const std::function<bool(uint64_t)>& progress) {
    constexpr uint64_t kProgressEvery = 1000;
    GelDatabase database;
    FastaEntry entry;
    // Entries are counted before their spot is made, so `entries` includes those without residues,
    // which are also counted in `empty`.
    while (reader.next(entry)) {
        if (database.entries >= kGelMaxDatabaseEntries) {
            // Past the cap only the headers are counted, to say how many were left out.
            reader.setResidueLimit(0);
            ++database.leftUnread;
            continue;
        }
        ++database.entries;
        // The header line as the file has it, ">" included, names the spot.
        std::optional<GelSpot> spot = GelDatabaseSpot(table, env, ">" + entry.header.substr(0, kGelLabelLength),
                                                      entry.residues);
        // The ">" takes one of the kGelLabelLength characters MakeGelSpot keeps, so the label
        // holds one header character fewer than the cut above allows.
        if (spot) database.spots.push_back(std::move(*spot));
        else ++database.empty;
        // Progress gets the count every 1000 entries. A false return stops at once with
        // `cancelled` set, and the reader's failure is then not checked.
        if (progress && database.entries % kProgressEvery == 0 && !progress(database.entries)) {
            database.cancelled = true;
            return database;
        }
    }
    if (reader.failed()) {
        database.failed = true;
        database.error = reader.error();
    }
    return database;
}

std::string GelDatabaseStatus(const GelDatabase& database) {
    // Example: "1200 proteins read, 3 without residues (cancelled)".
    std::string text = std::to_string(database.entries) + " proteins read";
    if (database.empty > 0) text += ", " + std::to_string(database.empty) + " without residues";
    if (database.leftUnread > 0)
        text += ", " + std::to_string(database.leftUnread) + " left unread (at most " +
                std::to_string(kGelMaxDatabaseEntries) + ")";
    if (database.cancelled) text += " (cancelled)";
    return text;
}

// --- Imported sequences -----------------------------------------------------------------------------------

struct GelSequence::Cache {
    // Variant lists keyed by (t, n, k). Inserting a node into a std::map never moves existing
    // nodes, so references from variants() and pointers held in a GelVariantList stay valid as
    // more keys are added.
    std::map<std::tuple<int, int, int>, std::vector<GelVariant>> variants;
    std::optional<std::vector<GelVariant>> tails;
};

// The record and table are copied into storage the sequence owns, so later calls need neither of
// the caller's objects. The cache sits behind a unique_ptr, so const methods can fill it and a
// move keeps its address.
GelSequence::GelSequence(const MassTable& table, const SequenceRecord& record, const GelEnvironment& env)
    : record_(std::make_unique<SequenceRecord>(record)), table_(std::make_unique<MassTable>(table)), env_(env),
      name_(record.name), cache_(std::make_unique<Cache>()) {
    // The whole chain, 1..length, is the protein's own spot.
    spot_ = range(1, record.length, 0, GelSpotKind::Protein, name_);
    spot_.name = cut(name_, kGelNameLength);
}

GelSequence::~GelSequence() = default;
GelSequence::GelSequence(GelSequence&&) noexcept = default;
GelSequence& GelSequence::operator=(GelSequence&&) noexcept = default;

int GelSequence::length() const { return record_->length; }

// Mass is PeptideMass of first..last plus phosphates x the H1P1O3 mass, and pI is computed with
// the same phosphate count. An empty record keeps GelVariant's default mass and pI, and its spot
// is made from those.
GelVariant GelSequence::range(int first, int last, int phosphates, GelSpotKind kind, std::string name) const {
    GelVariant v;
    v.kind = kind;
    v.first = first;
    v.last = last;
    v.phosphates = phosphates;
    v.name = cut(name, kGelNameLength);
    if (record_->length >= 1) {
        v.mass = PeptideMass(*table_, *record_, first, last, kAverageMass) + phosphates * phosphateMass(*table_);
        v.pI = IsoelectricPoint(*table_, *record_, first, last, env_.pkSet, false, false, phosphates,
                                kGelPhosphatePK, kGelPITolerance);
    }
    v.spot = MakeGelSpot(v.mass, v.pI, "");
    return v;
}

// Example with L 100, t 10, n 3: N-trims 11-100, 21-100, 31-100, each followed by its C-trim 1-90,
// 1-80, 1-70, with labels 11, 90, 21, 80, 31, 70. The phospho forms P1..Pk come after them. A t
// below 1 gives no trims.
const std::vector<GelVariant>& GelSequence::variants(int t, int n, int k) const {
    const auto key = std::make_tuple(t, n, k);
    if (auto found = cache_->variants.find(key); found != cache_->variants.end()) return found->second;
    std::vector<GelVariant> list;
    const int L = record_->length;
    const std::string shortName = cut(name_, kGelShortNameLength);
    if (t >= 1) {
        // The 64-bit product keeps j x t from overflowing. Stopping before j x t reaches L keeps
        // every trim at least one residue long.
        for (int j = 1; j <= n && static_cast<int64_t>(j) * t < L; ++j) {
            const int removed = j * t;
            GelVariant nTrim = range(removed + 1, L, 0, GelSpotKind::NTrim,
                                     "N-trim " + std::to_string(removed + 1) + "-" + std::to_string(L) + " " +
                                         shortName);
            nTrim.spot.label = std::to_string(removed + 1);
            list.push_back(std::move(nTrim));
            GelVariant cTrim =
                range(1, L - removed, 0, GelSpotKind::CTrim, "C-trim 1-" + std::to_string(L - removed) + " " + shortName);
            cTrim.spot.label = std::to_string(L - removed);
            list.push_back(std::move(cTrim));
        }
    }
    if (L >= 1) {
        // k is held to kGelMaxPhosphates, and each form carries m phosphates on the whole chain.
        for (int m = 1; m <= std::min(k, kGelMaxPhosphates); ++m) {
            GelVariant p = range(1, L, m, GelSpotKind::Phospho, "Phosphoryl [" + std::to_string(m) + "] " + shortName);
            p.spot.label = "P" + std::to_string(m);
            list.push_back(std::move(p));
        }
    }
    return cache_->variants.emplace(key, std::move(list)).first->second;
}

const std::vector<GelVariant>& GelSequence::tails() const {
    // Computed on the first call and returned from the cache afterwards.
    if (cache_->tails) return *cache_->tails;
    std::vector<GelVariant> tails;
    const SequenceRecord& record = *record_;
    const int L = record.length;
    if (L >= 2) {
        // Prefix counts make every range a subtraction: 2(L - 1) ranges of up to L residues each would otherwise
        // count L^2 residues, which a 34,000-residue protein makes minutes of work.
        std::vector<ResidueCountArray> counts(static_cast<size_t>(L) + 1);
        std::vector<double> masses(static_cast<size_t>(L) + 1, 0.0);
        for (int p = 1; p <= L; ++p) {
            // counts[p] and masses[p] cover residues 1..p, so the range first..last is
            // counts[last] - counts[first - 1].
            counts[p] = counts[p - 1];
            const char code = record.residueAt(p);
            ++counts[p][StandardResidueIndex(code)];
            masses[p] = masses[p - 1] + ResidueMass(*table_, kAverageMass, code);
        }
        const InnerTermini inner = innerTermini(*table_);
        auto add = [&](int first, int last, GelSpotKind kind) {
            ResidueCountArray c;
            for (size_t i = 0; i < c.size(); ++i) c[i] = counts[last][i] - counts[first - 1][i];
            // Only a range reaching the chain's real end keeps that end's group; an inner end gets
            // the group from innerTermini.
            const double nMass = first == 1 ? record.nTerminus.mass[kAverageMass] : inner.n.mass[kAverageMass];
            const double cMass = last == L ? record.cTerminus.mass[kAverageMass] : inner.c.mass[kAverageMass];
            GelVariant v;
            v.kind = kind;
            v.first = first;
            v.last = last;
            v.mass = masses[last] - masses[first - 1] + nMass + cMass;
            if (first == last) {
                v.pI = FreeAminoAcidPI(record.residueAt(first));
            } else {
                const IonisableGroups groups = CollectIonisableGroups(
                    *table_, c, record.residueAt(first), record.residueAt(last), env_.pkSet, false);
                v.pI = SolveIsoelectricPoint(groups, kGelPITolerance).pI;
            }
            v.spot = MakeGelSpot(v.mass, v.pI, "");
            tails.push_back(std::move(v));
        };
        // Example with L 4: N-tails 2-4, 3-4, 4-4, then C-tails 1-3, 1-2, 1-1, which is 2(L - 1) =
        // 6 in all. Shorter records give none.
        for (int s = 2; s <= L; ++s) add(s, L, GelSpotKind::NTail);
        for (int e = L - 1; e >= 1; --e) add(1, e, GelSpotKind::CTail);
    }
    cache_->tails = std::move(tails);
    return *cache_->tails;
}

// Every variant counts in `total`, but only the first kGelMaxVariants are kept, as pointers into
// each sequence's cache.
GelVariantList ListGelVariants(const std::vector<GelSequence>& sequences, int t, int n, int k) {
    GelVariantList list;
    for (const GelSequence& sequence : sequences) {
        for (const GelVariant& variant : sequence.variants(t, n, k)) {
            ++list.total;
            if (list.listed.size() < kGelMaxVariants) list.listed.push_back(&variant);
        }
    }
    return list;
}

std::string GelVariantTable(const GelVariantList& list) {
    std::string text;
    char buffer[256];
    for (const GelVariant* v : list.listed) {
        // One line per variant: name, tab, mass, tab, pI with two decimals. snprintf cuts a line
        // at 255 characters.
        std::snprintf(buffer, sizeof buffer, "%s%s%d%s%4.2f", v->name.c_str(), "\t", v->spot.mass, "\t",
                      v->spot.pI / 1000.0);
        text += buffer;
        text += '\n';
    }
    return text;
}

// --- Geometry ----------------------------------------------------------------------------------------------

bool GelGeometry::setLimits(GelLimits limits) {
    // Reversed bounds are swapped. A span under 1 on either axis is refused, and the old limits
    // stay.
    if (limits.pIMin > limits.pIMax) std::swap(limits.pIMin, limits.pIMax);
    if (limits.massMin > limits.massMax) std::swap(limits.massMin, limits.massMax);
    if (static_cast<int64_t>(limits.pIMax) - limits.pIMin < 1 ||
        static_cast<int64_t>(limits.massMax) - limits.massMin < 1)
        return false;
    limits_ = limits;
    return true;
}

// Example: pI limits 3000..10000 on 700 pixels put 6500 at x 350. Mass limits 0..200000 on 400
// pixels put 50000 at y 300, because y counts down from the top, so heavier spots sit higher.
// Values outside the limits map outside the area; they are only held to int32.
std::optional<GelPoint> GelGeometry::map(int32_t pI, int32_t mass, int width, int height) const {
    const int64_t pISpan = limits_.pISpan();
    const int64_t massSpan = limits_.massSpan();
    if (pISpan < 1 || massSpan < 1 || width < 1 || height < 1) return std::nullopt;
    const int64_t x = floorDiv(static_cast<int64_t>(width) * (static_cast<int64_t>(pI) - limits_.pIMin), pISpan);
    const int64_t y =
        height - floorDiv(static_cast<int64_t>(height) * (static_cast<int64_t>(mass) - limits_.massMin), massSpan);
    return GelPoint{clamp32(x), clamp32(y)};
}

// The inverse of map, also floored: in the example above, x 350 gives back pI 6500.
std::optional<std::pair<int32_t, int32_t>> GelGeometry::dataAt(int x, int y, int width, int height) const {
    const int64_t pISpan = limits_.pISpan();
    const int64_t massSpan = limits_.massSpan();
    if (pISpan < 1 || massSpan < 1 || width < 1 || height < 1) return std::nullopt;
    const int64_t pI = floorDiv(static_cast<int64_t>(x) * pISpan, width) + limits_.pIMin;
    const int64_t mass = floorDiv(massSpan * (static_cast<int64_t>(height) - y), height) + limits_.massMin;
    return std::make_pair(clamp32(pI), clamp32(mass));
}

// Two pixels' worth of data, never below 1. For example, span 7000 on 700 pixels gives 20, that is
// 0.02 pH units.
int32_t GelGeometry::pITolerance(int width) const {
    if (width < 1) return 1;
    return std::max<int32_t>(1, clamp32(static_cast<int64_t>(limits_.pISpan()) * 2 / width));
}

int32_t GelGeometry::massTolerance(int height) const {
    if (height < 1) return 1;
    return std::max<int32_t>(1, clamp32(static_cast<int64_t>(limits_.massSpan()) * 2 / height));
}

// A click without a drag is refused. Corners are raised to at least 1, and setLimits orders the
// bounds, so a drag in any direction works.
bool GelGeometry::zoom(int x0, int y0, int x1, int y1, int width, int height) {
    if (x0 == x1 && y0 == y1) return false;
    x0 = std::max(x0, 1);
    y0 = std::max(y0, 1);
    x1 = std::max(x1, 1);
    y1 = std::max(y1, 1);
    const auto a = dataAt(x0, y0, width, height);
    const auto b = dataAt(x1, y1, width, height);
    if (!a || !b) return false;
    return setLimits({a->first, b->first, a->second, b->second});
}

GelScaleValues GelGeometry::scaleValues() const {
    // Cut toward zero to whole pH units and kDa, as the dialog's spinners hold them.
    return {limits_.pIMin / 1000, limits_.pIMax / 1000, limits_.massMin / 1000, limits_.massMax / 1000};
}

// Whole units are multiplied back by 1000, so reading and then setting drops fractions: pIMin 3500
// reads as 3 and is set back as 3000.
bool GelGeometry::setScaleValues(GelScaleValues v) {
    return setLimits({v.pIFirst * 1000, v.pILast * 1000, v.massLow * 1000, v.massHigh * 1000});
}

// Every spot is tested and the last match wins, so a listed variant near the point hides its
// protein, and a later sequence hides an earlier one. The returned pointer is into a sequence or a
// variant.
const std::string* FindGelSpot(const std::vector<GelSequence>& sequences, const GelVariantList& variants,
                               int32_t pI, int32_t mass, int32_t pITolerance, int32_t massTolerance) {
    const std::string* found = nullptr;
    auto near = [&](const GelSpot& spot) {
        return std::llabs(static_cast<int64_t>(spot.pI) - pI) <= pITolerance &&
               std::llabs(static_cast<int64_t>(spot.mass) - mass) <= massTolerance;
    };
    for (const GelSequence& s : sequences)
        if (near(s.spot())) found = &s.protein().name;
    for (const GelVariant* v : variants.listed)
        if (near(v->spot)) found = &v->name;
    return found;
}

std::string GelScaleText(const GelLimits& l) {
    return format(" pI: %4.1f - %4.1f   /   Mr:%5.1f - %5.1f kDa.", l.pIMin / 1000.0, l.pIMax / 1000.0,
                  l.massMin / 1000.0, l.massMax / 1000.0);
}

// With a spot, the pI and mass precede its name; without one, they are labelled pI and Mr, with
// the mass in kDa.
std::string GelHoverText(int32_t pI, int32_t mass, const std::string* spotName) {
    if (spotName) return format(" %5.2f/%5.1f  ", pI / 1000.0, mass / 1000.0) + *spotName;
    return format(" pI=%5.2f Mr=%5.1f kDa", pI / 1000.0, mass / 1000.0);
}

std::string GelTrimCaption(int t) { return t == 0 ? "No trims" : "Trim size " + std::to_string(t); }
std::string GelTrimStepsCaption(int n) { return "Numbers " + std::to_string(n); }
std::string GelPhosphoCaption(int k) { return "Phospho " + std::to_string(k); }

// Lines fall strictly inside the limits, at multiples of 25000, with majors at multiples of
// 100000. For example, 10000..120000 gives 25000, 50000, 75000 and a major 100000. floorDiv keeps
// a negative lower limit on the same grid.
std::vector<GelGridLine> GelMassGrid(const GelLimits& limits) {
    constexpr int64_t kStep = 25000;
    constexpr int64_t kMajor = 100000;
    std::vector<GelGridLine> lines;
    for (int64_t m = (floorDiv(limits.massMin, kStep) + 1) * kStep; m < limits.massMax; m += kStep)
        lines.push_back({static_cast<int32_t>(m), m % kMajor == 0});
    return lines;
}

// Whole pH units strictly inside the limits, with multiples of 7 as majors. For example,
// 3000..10000 gives pH 4 to 9, with 7 major.
std::vector<GelGridLine> GelPHGrid(const GelLimits& limits) {
    std::vector<GelGridLine> lines;
    for (int64_t p = (floorDiv(limits.pIMin, 1000) + 1) * 1000; p < limits.pIMax; p += 1000)
        lines.push_back({static_cast<int32_t>(p), (p / 1000) % 7 == 0});
    return lines;
}

// Example with h 50, margin 100 and page width 2000: text lines at 150 to 300, the plot from 400
// down, 1800 wide and 1440 high, dots of half-size 5.
GelPageLayout GelPrintLayout(int pageWidth, int margin, int h, const std::string& databasePath,
                             const std::string& status, const GelLimits& l) {
    GelPageLayout page;
    page.lines = {{3 * h, "Database: " + databasePath},
                  {4 * h, status},
                  {5 * h, format("pI range: %4.1f - %4.1f", l.pIMin / 1000.0, l.pIMax / 1000.0)},
                  {6 * h, format("Mass range: %4.1f - %4.1f kDa", l.massMin / 1000.0, l.massMax / 1000.0)}};
    page.plotLeft = margin;
    page.plotTop = 8 * h;
    page.plotWidth = std::max(0, pageWidth - 2 * margin);
    page.plotHeight = page.plotWidth * 4 / 5;
    page.dotHalfSize = std::max(1, h / 10);
    return page;
}

}  // namespace korva
