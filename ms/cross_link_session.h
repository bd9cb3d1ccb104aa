#pragma once
// Cross-linked peptides: the combinations of Cys peptides a disulfide-bonded digest may show, and the pairs of
// peptides of two proteins a chemical reagent may join, with their masses compared to measured ones.
//
// Entries are compact records (masses and indices); texts are made only for what is displayed, so a run of
// millions of pairs costs memory for the numbers alone.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/element_table.h"
#include "core/sequence_record.h"
#include "digest/peptide_list.h"

namespace korva {

// ---- Cys combinations -------------------------------------------------------------------------------------

constexpr int kMaxCysPeptides = 50;
constexpr int kMaxCysCombinations = 1800;
constexpr double kNoCysUpperLimit = 10'000'000;
constexpr std::string_view kCysCaption = "Predict Cys cross-links";
constexpr std::string_view kTableOverflow = "Table overflow!";

struct CysPeptide {
    int32_t start = 0;
    int32_t end = 0;
    double average = 0;
    double mono = 0;
    int32_t cys = 0;
};

struct CysQuery {
    int maxPeptides = 2;    // 2..4
    bool evenOnly = false;
    double low = 0;         // Da; rows lie strictly between low and high
    double high = 0;        // below 100 or below low: no upper limit
};

struct CysCombination {
    double average = 0;
    double mono = 0;
    uint8_t peptides = 0;
    uint8_t cys = 0;
    std::array<uint8_t, 4> members{};   // 0-based indices into the Cys peptides, ascending
};

struct CysPrediction {
    std::vector<CysPeptide> peptides;
    std::vector<CysCombination> rows;   // by average mass, within the limits, at most kMaxCysCombinations
    int64_t notShown = 0;               // combinations within the limits the cap left out
    int cysPeptidesFound = 0;           // before the cap of 50
    bool overflow() const { return rows.size() >= static_cast<size_t>(kMaxCysCombinations); }
};

// The peptides of `list` holding a Cys, in list order, at most 50 (cysPeptidesFound says how many there were).
std::vector<CysPeptide> CollectCysPeptides(std::string_view residues, const PeptideList& list, int* found = nullptr);
// Every combination of 1..maxPeptides Cys peptides whose ranges do not overlap (a peptide and its own
// missed-cleavage extension share residues: they are not two peptides), within the limits; the lightest 1,800.
CysPrediction PredictCysCrossLinks(std::vector<CysPeptide> peptides, const CysQuery& query);
// "#3#7#12": the peptides' numbers from 1.
std::string CysLabel(const CysCombination& row);
// "%d entries".
std::string CysEntriesText(size_t rows);
// "number: 3" style texts are the window's; this is the overflow line, empty when nothing was left out.
std::string CysOverflowText(const CysPrediction& prediction);

// ---- Protein cross-linking ------------------------------------------------------------------------------

constexpr std::string_view kXLinkCaption = "Potential cross-linked peptide";
constexpr int kMaxXLinkMasses = 300;
constexpr std::array<int, 15> kXLinkUpperLimits = {2500, 3000, 3500, 4000, 4500, 5000, 6000, 7000,
                                                   8000, 9000, 10000, 12000, 15000, 20000, 30000};
constexpr int kMinXLinkMissed = 2;
constexpr int kMaxXLinkMissed = 8;

struct XLinkRequest {
    std::string enzymeName;
    std::string specificity;
    std::string reagent;
    int32_t groupA = 1;           // ReactiveGroup of the initiating residue
    int32_t groupB = 1;           // of the acceptor
    MassTriple linked{};          // the reagent inside a cross-link
    MassTriple deadEnd{};         // bound at one end
    MassTriple reduced{};
    double upperLimit = 4000;
    int missed = kMinXLinkMissed;
    bool noLinkModified = false;
    bool noCleaveModified = true;
};

struct XLinkPeptide {
    int32_t start = 0;
    int32_t end = 0;
    MassTriple mass{};
    int16_t countA = 0;           // reactive residues of the initiating group
    int16_t countB = 0;           // of the acceptor group
    int32_t partner = -1;         // a linked copy: the peptide of the same list its own cross-link joins
};

struct XLinkSide {
    std::vector<XLinkPeptide> peptides;
    std::vector<std::string> errors;   // of the digest, as a window would show them
    int partialsUsed = 0;
};

// The reactive residues of `group` in residues start..end (1-based) of a sequence of `length` residues.
// `attributes` (one per residue, may be empty) mark modified residues, counted off with noLinkModified; a
// residue the enzyme rule already took off counts once only.
int16_t ReactiveCount(std::string_view residues, std::span<const uint8_t> attributes, int32_t start, int32_t end,
                      int32_t group, std::string_view specificity, bool noLinkModified);

// Digests one protein (the record's cleavage list is overwritten) and gives its peptides with their counts and
// the linked copies of the record's own cross-links.
XLinkSide BuildXLinkPeptides(SequenceRecord& record, const XLinkRequest& request, const DigestEnvironment& environment);

enum XLinkKind : uint8_t { kXLinkPeptide = 0, kXLinkPeptideLinker = 1, kXLinkPair = 2, kXLinkPairLinker = 3 };
enum XLinkShow : unsigned {
    kShowPeptide = 1,
    kShowPair = 2,
    kShowFreeLinker = 4,
    kShowPairLinker = 8,
    kShowAll = 15,
};
// "Peptide", "Peptide + linker", "X-link", "X-link + linker".
std::string_view XLinkKindName(XLinkKind kind);

struct XLinkView {
    MassType type = kMonoMass;   // kAverageMass or kMonoMass
    bool mhPlus = true;
    bool mh2 = false;
    unsigned show = kShowAll;
    double protonMass = kDefaultProtonMass;
};

constexpr uint16_t kNoXLinkPeptide = 0xFFFF;

struct XLinkEntry {
    double mass = 0;
    uint16_t a = kNoXLinkPeptide;   // index into A's peptides
    uint16_t b = kNoXLinkPeptide;   // index into B's peptides
    uint8_t kind = kXLinkPeptide;
    uint8_t linkers = 0;
};

struct XLinkHit {
    uint32_t entry = 0;    // index into entries()
    uint16_t measured = 0; // index into the measured masses
    double deviation = 0;  // entry less measured
    double ppm = 0;
};

enum class XLinkOrder { Mass, ProteinA, ProteinB };

class XLinkExperiment {
public:
    // `sameProtein`: the same sequence was chosen as A and B (each pair is listed once, B's peptides are not
    // repeated).
    XLinkExperiment(XLinkSide a, XLinkSide b, bool sameProtein, XLinkRequest request);

    // The entries for a view, sorted by mass. False when `cancelled` said so (the entries are then empty).
    bool build(const XLinkView& view, const std::function<bool()>& cancelled = {});
    void sort(XLinkOrder order);
    XLinkOrder order() const { return order_; }

    // One hit per entry and measured mass within `ppm` of the entry's mass, in entry order.
    std::vector<XLinkHit> match(std::span<const double> measured, double ppm) const;

    const std::vector<XLinkEntry>& entries() const { return entries_; }
    const XLinkSide& sideA() const { return a_; }
    const XLinkSide& sideB() const { return b_; }
    const XLinkRequest& request() const { return request_; }
    const XLinkView& view() const { return view_; }
    bool sameProtein() const { return same_; }
    // Free linkers make no sense for a reagent that leaves nothing behind.
    bool freeLinkerPossible() const;

    std::string header() const;
    std::string hitHeader() const;
    std::string entryText(const XLinkEntry& entry) const;
    std::string hitText(const XLinkHit& hit, std::span<const double> measured) const;
    // Second mass column for MH2+: from MH+ (mass + p) / 2, from M (mass + 2p) / 2.
    double doublyCharged(double mass) const;

private:
    double peptideMass(const XLinkSide& side, int index) const;
    void addPair(std::vector<XLinkEntry>& out, int p, int q, int counts, double mass) const;

    XLinkSide a_;
    XLinkSide b_;
    bool same_ = false;
    XLinkRequest request_;
    XLinkView view_;
    std::vector<XLinkEntry> entries_;
    XLinkOrder order_ = XLinkOrder::Mass;
};

// The line closing both lists.
std::string XLinkClosingLine();
std::string XLinkEntriesText(size_t entries);

}  // namespace korva
