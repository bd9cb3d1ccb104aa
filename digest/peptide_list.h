#pragma once
// Peptides of a digest: from a site list and a count of missed cleavages to peptides with their masses,
// pI, charge, retention, hydrophobicity and composition, within an optional mass window and with an optional
// hydrogen/deuterium exchange.
//
// Peptide numbers run on through the blocks of missed cleavages. With n fragments and 2 missed cleavages:
//
//     block a = 0:  fragments 1 .. n              numbers 1 .. n
//     block a = 1:  fragments k..k+1, k < n       numbers n + 1 .. 2n - 1
//     block a = 2:  fragments k..k+2, k < n - 1   numbers 2n .. 3n - 3
//
// A peptide that would span two chains, or that the mass window rejects, is not made and leaves its number
// unused.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <span>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "core/settings.h"
#include "digest/digest_limits.h"
#include "digest/enzyme_list.h"

namespace korva {

struct RetentionModel;

constexpr int kCompositionSlots = 22;           // 0 other residues, 1..20 standard order, 21 unused
constexpr int kMaxPeptideModifications = 14;
constexpr int kMaxNumberedBlock = 20;           // blocks past this are numbered like the first

struct PeptideRecord {
    int32_t start = 0;   // residue numbers, inclusive
    int32_t end = 0;
    int32_t number = 0;
    int32_t missedCleavages = 0;
    double retention = 0;   // minutes; NaN where the model predicts nothing
    double pI = 0;
    double charge = 0;      // at the pH of the settings
    MassTriple mass{};      // by MassType, corrections included
    int32_t hydrophobicity = 0;   // Bull-Breese, x 1000
    int32_t retentionIndex = 0;
    std::array<int32_t, kCompositionSlots> composition{};
    // Filled by the peptide window when it rebuilds its rows: modification slots inside the peptide.
    uint8_t modificationCount = 0;
    std::array<uint8_t, kMaxPeptideModifications> modifications{};
};

// The peptides of one digest, in the order they were made, and the counts the mass window rejected.
struct PeptideList {
    std::vector<PeptideRecord> peptides;
    int32_t below = 0;
    int32_t above = 0;
    void clear() {
        peptides.clear();
        below = above = 0;
    }
};

// Option bits of a digest (DigestRequest::options).
enum DigestOption : uint16_t {
    kNoCleaveIfModified = 1,
    kLimitMassRange = 2,
    kManualPreCleavage = 4,
    kExchangeHydrogens = 8,
    kTerminalsModified = 16,
    kModifyProteinTermini = 32,
};

// What a digest works out beyond positions, numbers and masses; fields not asked for stay 0.
enum PeptideField : unsigned {
    kPeptideComposition = 1u << 0,
    kPeptidePI = 1u << 1,
    kPeptideCharge = 1u << 2,
    kPeptideRetention = 1u << 3,
    kPeptideHydrophobicity = 1u << 4,   // Bull-Breese sum and retention index
    kAllPeptideFields = 0x1F,
};


// A protein as a digest sees it, of any length: its residues and, where they exist, what a record adds to them.
struct DigestSequence {
    std::string_view residues;
    std::span<const uint8_t> attributes;          // empty, or one per residue (kModifiedBit)
    std::span<const MassTriple> modificationMass; // empty, or one per residue: what its modification adds
                                                  // ([1] already rounded)
    std::span<const double> modificationPK;       // empty, or one per residue: signed pK of a charged
                                                  // modification, 0 for none
    MassTriple nTerminus{};   // the sequence's own groups
    MassTriple cTerminus{};
    bool crossLinks = false;  // peptides with a C then pass the mass window whatever they weigh
};

// Everything a digest reads besides the sequence: tables and settings, fixed for a whole run.
struct DigestEnvironment {
    const MassTable* table = nullptr;
    const RetentionModel* retention = nullptr;   // no retention is computed without one
    ExchangeSettings exchange;
    int pkSet = 1;
    int chargeAtPH = 5;
    bool titrateCys = false;   // the cysteine state is reduced
};
// The environment of the program's global tables and settings.
DigestEnvironment GlobalDigestEnvironment();

// What buildPeptideList does.
struct DigestParameters {
    int partials = 0;
    uint16_t options = 0;          // DigestOption bits; kLimitMassRange and kExchangeHydrogens act here
    double lowMass = 500;
    double highMass = 2000;
    CnbrProduct cnbr = CnbrProduct::None;
    unsigned fields = kAllPeptideFields;
};

// n + sum over i < p of (n - i - 1): the peptides of n fragments with up to p missed cleavages. A block that
// would need more fragments than there are counts 0.
int64_t countDigestPeptides(int64_t fragments, int partials);
// The highest count of missed cleavages, p or below, whose digest stays within kMaxDigestPeptides (0 at least).
int LimitPartials(int fragments, int partials);
// "Partials set too high\r\nreduced to " and the count used.
std::string PartialsReducedMessage(int partials);

// Mass triple a cut methionine changes by, from the formulas of methionine, homoserine (C4H7NO2) and its
// lactone with the table's elements; zero for CnbrProduct::None.
MassTriple CnbrCorrection(const MassTable& table, CnbrProduct product);

// Appends the peptides of `sites` (ascending, closed with the length) to `out`, block by block up to
// `partials` missed cleavages. Returns the number of fragments, the sites walked in the first block.
int buildPeptideList(const DigestSequence& sequence, std::span<const int32_t> sites, const DigestParameters& parameters,
                     const DigestEnvironment& environment, PeptideList& out);

struct ResidueTables;

// buildPeptideList for many sequences with the same tables and parameters: the per-residue tables are made
// once. The environment's tables must outlive the builder.
class PeptideListBuilder {
public:
    PeptideListBuilder(const DigestEnvironment& environment, const DigestParameters& parameters);
    int build(const DigestSequence& sequence, std::span<const int32_t> sites, PeptideList& out);
    const DigestParameters& parameters() const { return parameters_; }

private:
    DigestEnvironment environment_;
    DigestParameters parameters_;
    std::shared_ptr<const ResidueTables> tables_;
    MassTriple cnbr_{};
    std::vector<int> digits_;
    struct Fragment {
        int32_t start = 0;
        int32_t end = 0;                 // a closing separator left out
        std::array<double, 3> mass{};    // residues and their modifications, no termini
        bool separatorEnd = false;       // the fragment ended at a chain separator
        bool separatorInside = false;    // a site list that does not part the chains (a manual one)
        bool cys = false;
    };
    std::vector<Fragment> fragments_;
    std::vector<double> chargedMods_;
    std::unordered_map<uint64_t, double> piCache_;
};

// A record seen as a DigestSequence. The arrays live in this object; the record must outlive it.
class RecordDigestSequence {
public:
    RecordDigestSequence(const SequenceRecord& record, const MassTable& table);
    const DigestSequence& sequence() const { return sequence_; }

private:
    std::vector<MassTriple> modificationMass_;
    std::vector<double> modificationPK_;
    DigestSequence sequence_;
};

// Bull-Breese hydrophobicity (x 1000) and retention index contribution of a residue; 0 for other letters.
int32_t BullBreeseValue(char code);
int32_t RetentionIndexValue(char code);
constexpr int32_t kRetentionIndexBase = 390;

// Removes from `list` every peptide with missed cleavages that has one of `sites` inside it (a site s such
// that start <= s < end, the cut lying after residue s). Returns how many were removed.
int RemovePartials(PeptideList& list, std::span<const int32_t> sites);

}  // namespace korva
