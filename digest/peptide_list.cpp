/*
 * Turns the cleavage sites of a sequence into the rows of a digest. A PeptideListBuilder first
 * prepares per-byte residue tables, the cyanogen bromide correction and the exchange digits. Its
 * build then weighs each fragment between sites once and forms every peptide with up to `partials`
 * missed cleavages by adding consecutive fragments. It skips peptides that cross chains or fall
 * outside the mass range. The builder's buffers and pI cache persist across build calls, so one
 * builder serves one environment and parameter set; RecordDigestSequence adapts a sequence record
 * into the DigestSequence that build reads.
 */
#include "digest/peptide_list.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "core/isoelectric_point.h"
#include "core/sequence_mass.h"
#include "digest/retention_model.h"
#include "platform/number_format.h"

namespace korva {

namespace {

// Residue letters in the order of the composition, the pI tables and the exchange table.
constexpr std::string_view kOrder = "DNTSEQPGAVCMILYFKHWR";
// These hold one value per letter, in kOrder's order. BullBreeseValue and RetentionIndexValue look
// them up and give 0 for any other byte.
constexpr std::array<int32_t, 20> kBullBreese = {610, 890, 290, 420, 510, 970, -170, 810, 610, -750,
                                                 360, -660, -1450, -1650, -1430, -1520, 460, 690, -1200, 690};
constexpr std::array<int32_t, 20> kRetentionIndex = {-168, -96, 90, -222, -450, -150, 480, -30, -6, 198,
                                                     -132, 426, 708, 600, 492, 834, -192, 48, 1086, -270};
// The hydrogen the exchanging isotope replaces, average and monoisotopic.
constexpr double kHydrogenAverage = 1.00794;
constexpr double kHydrogenMono = 1.007825;

// These are the formulas of the residue that replaces a cut methionine, as homoserine or as its
// lactone; CnbrCorrection weighs them.
constexpr std::string_view kHomoserineResidue = "C4H7N1O2";
constexpr std::string_view kHomoserineLactone = "C4H5N1O1";

constexpr size_t kMaxCachedPIs = 1 << 20;

// Gives 1..20 for the letters of kOrder and 0 for any other byte, NUL included.
int orderIndex(char code) {
    const size_t at = kOrder.find(code);
    return at == std::string_view::npos || code == '\0' ? 0 : static_cast<int>(at) + 1;
}

// The residues whose side chains the built-in pK sets titrate (cysteine included, as peptide rows do).
constexpr std::array<int, 7> kIonisable = {1, 5, 11, 15, 17, 18, 20};   // D E C Y K H R

// What fixes a peptide's pI under a built-in pK set: its terminal residues and the counts of the ionisable ones.
// None when a count does not fit the key.
std::optional<uint64_t> piKey(const std::array<int32_t, 21>& counts, char first, char last) {
    // The end residues' orders go in bits 0-4 and 5-9, then seven 7-bit counts from bit 10. There
    // is no cysteine-state bit, because peptide rows always titrate their cysteines.
    uint64_t key = static_cast<uint64_t>(orderIndex(first)) | static_cast<uint64_t>(orderIndex(last)) << 5;
    int shift = 10;
    for (int index : kIonisable) {
        // A count above 127 would overflow its 7 bits into the next field, so such a peptide is
        // solved without the cache.
        if (counts[index] > 127) return std::nullopt;
        key |= static_cast<uint64_t>(counts[index]) << shift;
        shift += 7;
    }
    return key;
}

}  // namespace

// Per-byte tables a digest looks residues up in.
struct ResidueTables {
    // Indexed by byte, then by mass type minus kIntegerMass, so slot 0 holds the integer mass.
    std::array<std::array<double, 3>, 256> mass{};   // integer, average, monoisotopic
    std::array<uint8_t, 256> index{};                 // composition slot 0..20; 255 for bytes not counted
    std::array<int32_t, 256> bullBreese{};
    std::array<int32_t, 256> retentionIndex{};

    explicit ResidueTables(const MassTable& table) {
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            for (int t = kIntegerMass; t <= kMonoMass; ++t)
                mass[b][t - 1] = ResidueMass(table, static_cast<MassType>(t), c);
            // Control bytes, the space and the chain separator get 255 and are never counted. Any
            // other byte outside kOrder lands in slot 0.
            index[b] = (b < 33 || c == kChainSeparator) ? 255 : static_cast<uint8_t>(orderIndex(c));
            bullBreese[b] = BullBreeseValue(c);
            retentionIndex[b] = RetentionIndexValue(c);
        }
    }
};

namespace {

std::vector<int> exchangeDigits(const ExchangeSettings& exchange) {
    std::string table = exchange.table;
    // A table of the wrong length is replaced by the default table. Any non-digit character counts
    // as 0 exchanged hydrogens.
    if (table.size() != kExchangeTableLength) table = std::string(kDefaultExchangeTable);
    std::vector<int> digits(kExchangeTableLength, 0);
    for (size_t i = 0; i < kExchangeTableLength; ++i)
        digits[i] = (table[i] >= '0' && table[i] <= '9') ? table[i] - '0' : 0;
    return digits;
}

}  // namespace

int32_t BullBreeseValue(char code) {
    const int i = orderIndex(code);
    return i == 0 ? 0 : kBullBreese[i - 1];
}

int32_t RetentionIndexValue(char code) {
    const int i = orderIndex(code);
    return i == 0 ? 0 : kRetentionIndex[i - 1];
}

// Counts the peptides with 0..partials missed cleavages; with a missed cleavages there are
// fragments - a of them. Example: 10 fragments and 2 partials give 10 + 9 + 8 = 27. Negative
// fragments give 0.
int64_t countDigestPeptides(int64_t fragments, int partials) {
    int64_t total = std::max<int64_t>(fragments, 0);
    for (int i = 0; i < partials; ++i) total += std::max<int64_t>(fragments - i - 1, 0);
    return total;
}

int LimitPartials(int fragments, int partials) {
    int p = std::max(partials, 0);
    while (p > 0 && countDigestPeptides(fragments, p) > kMaxDigestPeptides) --p;
    return p;
}

std::string PartialsReducedMessage(int partials) { return "Partials set too high\r\nreduced to " + std::to_string(partials); }

MassTriple CnbrCorrection(const MassTable& table, CnbrProduct product) {
    MassTriple correction{};
    if (product == CnbrProduct::None) return correction;
    const MassTriple made =
        FormulaMasses(table.elements, product == CnbrProduct::Homoserine ? kHomoserineResidue : kHomoserineLactone);
    const MassEntry& methionine = table.entryFor('M');
    // The correction is the product's mass minus methionine's mass, per mass type. Adding it to a
    // peptide that ends in M therefore swaps that residue for the product.
    for (int t = kIntegerMass; t <= kMonoMass; ++t) correction[t] = made[t] - methionine.mass[t];
    return correction;
}

DigestEnvironment GlobalDigestEnvironment() {
    const Settings& settings = globalSettings();
    DigestEnvironment environment;
    environment.table = &globalMassTable();
    environment.retention = &globalRetentionModel();
    environment.exchange = settings.exchange;
    environment.pkSet = PkSetFromAdvanced(settings.defaults.advanced);
    environment.chargeAtPH = settings.peptide.chargeAtPh;
    // Cysteines are titrated for the charge only when the mass table's cysteine state is 1.
    environment.titrateCys = CysState(globalMassTable()) == 1;
    return environment;
}

PeptideListBuilder::PeptideListBuilder(const DigestEnvironment& environment, const DigestParameters& parameters)
    : environment_(environment), parameters_(parameters) {
    // Without a mass table no tables are made, and build then returns 0 at once.
    if (environment_.table) {
        tables_ = std::make_shared<ResidueTables>(*environment_.table);
        cnbr_ = CnbrCorrection(*environment_.table, parameters_.cnbr);
    }
    if (parameters_.options & kExchangeHydrogens) digits_ = exchangeDigits(environment_.exchange);
}

int PeptideListBuilder::build(const DigestSequence& sequence, std::span<const int32_t> sites, PeptideList& out) {
    const std::string_view residues = sequence.residues;
    const auto length = static_cast<int32_t>(residues.size());
    const auto count = static_cast<int>(sites.size());
    // With no sites, no residues or no tables, build returns 0 and leaves `out` untouched.
    if (count == 0 || length == 0 || !tables_) return 0;
    const MassTable& table = *environment_.table;
    const ResidueTables& tables = *tables_;
    const DigestParameters& parameters = parameters_;
    const DigestEnvironment& environment = environment_;
    const MassTriple& cnbr = cnbr_;
    const std::vector<int>& digits = digits_;
    std::vector<double>& chargedMods = chargedMods_;

    const unsigned fields = parameters.fields;
    const bool exchange = parameters.options & kExchangeHydrogens;
    const bool limitMass = parameters.options & kLimitMassRange;
    const bool needCounts = exchange || (fields & (kPeptideComposition | kPeptidePI | kPeptideCharge));
    const bool needScales = fields & kPeptideHydrophobicity;
    // Modification masses and pKs are used only when their arrays cover every residue, so indexing
    // them by position below stays in range.
    const bool withModifications = !sequence.attributes.empty() && sequence.modificationMass.size() >= residues.size();
    const bool withChargedMods = !sequence.modificationPK.empty() && sequence.modificationPK.size() >= residues.size();
    const MassTriple& freeN = table.terminals.nTerminal[0].mass;
    const MassTriple& freeC = table.terminals.cTerminal[0].mass;
    // Each exchanged hydrogen adds the exchanging isotope's mass minus hydrogen's mass.
    const double dAv = environment.exchange.averageMass - kHydrogenAverage;
    const double dMono = environment.exchange.monoMass - kHydrogenMono;
    const auto* r = reinterpret_cast<const uint8_t*>(residues.data());

    // Each fragment is weighed once; a peptide with missed cleavages adds up its fragments instead of its
    // residues again, which at 2 missed cleavages saves two thirds of the work.
    std::vector<Fragment>& fragments = fragments_;
    fragments.assign(static_cast<size_t>(count), Fragment{});
    for (int k = 1; k <= count; ++k) {
        Fragment& f = fragments[static_cast<size_t>(k - 1)];
        // Fragment k runs from just after site k-1 (or from residue 1) to site k, capped at the
        // sequence length. Example: sites {5, 12} give fragments 1-5 and 6-12.
        f.start = k == 1 ? 1 : sites[k - 2] + 1;
        f.end = std::min(sites[k - 1], length);
        // A fragment ending on the chain separator drops the separator and records that it did.
        // The separator is then never weighed, and a peptide joining this fragment to the next can
        // be recognised.
        f.separatorEnd = f.end >= 1 && r[f.end - 1] == static_cast<uint8_t>(kChainSeparator);
        if (f.separatorEnd) --f.end;
        // A site before the sequence start leaves an empty fragment, with start past end.
        if (f.start < 1) f.start = f.end + 1;
        for (int32_t p = f.start - 1; p < f.end; ++p) {
            const uint8_t c = r[p];
            const auto& m = tables.mass[c];
            f.mass[0] += m[0];
            f.mass[1] += m[1];
            f.mass[2] += m[2];
            f.separatorInside |= c == static_cast<uint8_t>(kChainSeparator);
            f.cys |= c == 'C';
        }
        if (withModifications) {
            for (int32_t p = f.start - 1; p < f.end; ++p) {
                if (!(sequence.attributes[p] & kModifiedBit)) continue;
                f.mass[0] += sequence.modificationMass[p][kIntegerMass];
                f.mass[1] += sequence.modificationMass[p][kAverageMass];
                f.mass[2] += sequence.modificationMass[p][kMonoMass];
            }
        }
    }

    for (int a = 0; a <= std::max(parameters.partials, 0); ++a) {
        // Block a holds count - a peptides. Once that reaches 0, no longer peptide exists.
        if (a > 0 && count - a <= 0) break;
        for (int k = 1; k + a <= count; ++k) {
            const Fragment& head = fragments[static_cast<size_t>(k - 1)];
            const int32_t start = head.start;
            const int32_t end = fragments[static_cast<size_t>(k + a - 1)].end;
            if (start > end) continue;   // nothing between two separators, or before a first one

            double m1 = head.mass[0], m2 = head.mass[1], m3 = head.mass[2];
            bool spansChains = head.separatorInside;
            bool hasCys = head.cys;
            // Peptide k with a missed cleavages joins fragments k..k+a. It crosses chains when any
            // joined fragment holds a separator or when any fragment but the last ended on one. A
            // single fragment that ends on a separator is kept, without the separator.
            for (int j = k; j < k + a; ++j) {
                const Fragment& next = fragments[static_cast<size_t>(j)];
                spansChains |= fragments[static_cast<size_t>(j - 1)].separatorEnd || next.separatorInside;
                hasCys |= next.cys;
                m1 += next.mass[0];
                m2 += next.mass[1];
                m3 += next.mass[2];
            }
            if (spansChains) continue;
            // Only a peptide starting at residue 1 or ending at the last residue gets the
            // sequence's own terminal groups. All others get the free groups in the table's first
            // terminal entries.
            const MassTriple& n = start == 1 ? sequence.nTerminus : freeN;
            const MassTriple& cTerm = end == length ? sequence.cTerminus : freeC;
            m1 += n[kIntegerMass];
            m2 += n[kAverageMass];
            m3 += n[kMonoMass];
            m1 += cTerm[kIntegerMass];
            m2 += cTerm[kAverageMass];
            m3 += cTerm[kMonoMass];

            // In a cross-linked sequence, peptides with cysteine bypass the mass filter. Every
            // other peptide is judged by average mass, and when dropped it is counted in out.below
            // or out.above.
            if (limitMass && !(sequence.crossLinks && hasCys)) {
                const bool below = parameters.lowMass > m2;
                const bool above = parameters.highMass < m2;
                out.below += below;
                out.above += above;
                if (below || above) continue;
            }

            // Made in place: a peptide record is some 250 bytes, and a database run makes millions.
            PeptideRecord& peptide = out.peptides.emplace_back();
            peptide.start = start;
            peptide.end = end;
            peptide.missedCleavages = a;
            // Numbers run on across blocks: block a starts after the a*count - a*(a-1)/2 peptides
            // of blocks 0..a-1. Example with 10 fragments: block 1 is numbered 11-19 and block 2
            // starts at 20. Past kMaxNumberedBlock, the number is just k.
            peptide.number = (a == 0 || a > kMaxNumberedBlock) ? k : a * count + k - a * (a - 1) / 2;
            // Cyanogen bromide turns the methionine it cut after; the protein's own C-terminus was never cut.
            if (parameters.cnbr != CnbrProduct::None && r[end - 1] == 'M' && end < length) {
                m1 += cnbr[kIntegerMass];
                m2 += cnbr[kAverageMass];
                m3 += cnbr[kMonoMass];
            }
            // Slot 0 stays 0, and the integer, average and monoisotopic masses follow, as in
            // MassTriple.
            peptide.mass = {0, m1, m2, m3};

            if (needCounts || needScales) {
                int32_t bb = 0, ri = 0;
                for (int32_t p = start - 1; p < end; ++p) {
                    const uint8_t c = r[p];
                    if (needScales) {
                        bb += tables.bullBreese[c];
                        ri += tables.retentionIndex[c];
                    }
                    // Slot 0 counts letters outside kOrder; separators and control bytes are
                    // skipped.
                    if (needCounts && tables.index[c] != 255) ++peptide.composition[tables.index[c]];
                }
                if (needScales) {
                    peptide.hydrophobicity = bb;
                    peptide.retentionIndex = kRetentionIndexBase + ri;
                }
            }
            if ((fields & kPeptideRetention) && environment.retention) {
                const std::optional<double> minutes = PredictRetention(
                    *environment.retention, residues.substr(static_cast<size_t>(start - 1), static_cast<size_t>(end - start + 1)),
                    peptide.mass[kAverageMass]);
                peptide.retention = minutes ? *minutes : std::numeric_limits<double>::quiet_NaN();
            }
            // counts stays zero unless charge or pI is wanted, since only those two read it.
            std::array<int32_t, 21> counts{};
            if (fields & (kPeptideCharge | kPeptidePI))
                std::copy_n(peptide.composition.begin(), counts.size(), counts.begin());
            const char first = residues[static_cast<size_t>(start - 1)];
            const char last = residues[static_cast<size_t>(end - 1)];
            if (fields & kPeptideCharge)
                peptide.charge = ChargeAtSettingsPH(table, counts, first, last, environment.titrateCys,
                                                    environment.pkSet, environment.chargeAtPH);
            if (fields & kPeptidePI) {
                // A one-residue peptide is a free amino acid and takes its tabulated pI.
                if (start == end) {
                    peptide.pI = FreeAminoAcidPI(first);
                } else {
                    chargedMods.clear();
                    if (withChargedMods)
                        for (int32_t p = start - 1; p < end; ++p)
                            if (sequence.modificationPK[p] != 0) chargedMods.push_back(sequence.modificationPK[p]);
                    // With the built-in pK sets the pI follows from the terminal residues and the counts of the
                    // seven ionisable residues alone, and peptides of a database repeat those often.
                    const std::optional<uint64_t> key =
                        chargedMods.empty() && environment.pkSet >= 1 && environment.pkSet <= 3
                            ? piKey(counts, first, last) : std::nullopt;
                    const auto cached = key ? piCache_.find(*key) : piCache_.end();
                    if (cached != piCache_.end()) {
                        peptide.pI = cached->second;
                    } else {
                        // Peptide rows titrate their cysteines whatever the cysteine state.
                        const PISolution solution = SolveIsoelectricPoint(
                            CollectIonisableGroups(table, counts, first, last, environment.pkSet, true, {}, chargedMods),
                            kPeptidePITolerance);
                        peptide.pI = solution.solver == PISolver::Failed ? 0.0 : solution.pI;
                        if (key) {
                            // At kMaxCachedPIs entries the cache is emptied whole and refills from
                            // later peptides. A failed solve is cached as 0 as well.
                            if (piCache_.size() >= kMaxCachedPIs) piCache_.clear();
                            piCache_.emplace(*key, peptide.pI);
                        }
                    }
                }
            }
            if (exchange) {
                // The digit at kCompositionSlots - 1 is added once per peptide, then each slot's
                // count times that slot's digit. Example: 12 hydrogens raise the average mass by
                // 12 × dAv.
                int hydrogens = digits[kCompositionSlots - 1];
                for (int i = 0; i <= 20; ++i) hydrogens += peptide.composition[i] * digits[i];
                peptide.mass[kAverageMass] += hydrogens * dAv;
                peptide.mass[kMonoMass] += hydrogens * dMono;
            }
            // When composition was not asked for, counts made only for charge or pI are cleared
            // again; with exchange on, they stay.
            if (!(fields & kPeptideComposition) && !exchange && needCounts) peptide.composition.fill(0);
        }
    }
    // Returns the number of fragments, not the number of peptides added. Rows already in `out` are
    // kept.
    return count;
}

int buildPeptideList(const DigestSequence& sequence, std::span<const int32_t> sites, const DigestParameters& parameters,
                     const DigestEnvironment& environment, PeptideList& out) {
    return PeptideListBuilder(environment, parameters).build(sequence, sites, out);
}

RecordDigestSequence::RecordDigestSequence(const SequenceRecord& record, const MassTable& table) {
    (void)table;
    // Length is clamped to 0..kMaxResidues. The residues and attributes are views into the record,
    // which must outlive this object.
    const int length = std::clamp(record.length, 0, kMaxResidues);
    sequence_.residues = std::string_view(record.residues.data(), static_cast<size_t>(length));
    sequence_.nTerminus = record.nTerminus.mass;
    sequence_.cTerminus = record.cTerminus.mass;
    sequence_.crossLinks = record.contentFlags & kHasCrossLinks;
    if (record.contentFlags & kHasModifications) {
        modificationMass_.assign(static_cast<size_t>(length), MassTriple{});
        modificationPK_.assign(static_cast<size_t>(length), 0.0);
        std::vector<bool> taken(static_cast<size_t>(length), false);
        // The first slot of a position counts, as for the mass of the whole sequence.
        for (const GroupSlot& slot : record.modifications) {
            if (slot.position < 1 || slot.position > length || taken[slot.position - 1]) continue;
            taken[slot.position - 1] = true;
            MassTriple& mass = modificationMass_[slot.position - 1];
            mass = slot.mass;
            mass[kIntegerMass] = static_cast<double>(roundHalfEven(slot.mass[kIntegerMass]));
            if (slot.chargeSign == 1 || slot.chargeSign == -1)
                modificationPK_[slot.position - 1] = slot.chargeSign * slot.chargePK;
        }
        // Attributes are set only when the record has modifications, so build sees no
        // modifications otherwise.
        sequence_.attributes = std::span<const uint8_t>(record.attributes.data(), static_cast<size_t>(length));
        sequence_.modificationMass = modificationMass_;
        sequence_.modificationPK = modificationPK_;
    }
}

// Drops rows with missed cleavages that hold a site of `sites` strictly inside, meaning the first
// site at or after the start lies before the end; `sites` must be ascending for lower_bound.
// Example: with sites {5, 9, 14}, peptide 6-14 holds 9 and is dropped. Returns the number of rows
// dropped.
int RemovePartials(PeptideList& list, std::span<const int32_t> sites) {
    const size_t before = list.peptides.size();
    std::erase_if(list.peptides, [&](const PeptideRecord& peptide) {
        if (peptide.missedCleavages <= 0) return false;
        const auto it = std::lower_bound(sites.begin(), sites.end(), peptide.start);
        return it != sites.end() && *it < peptide.end;
    });
    return static_cast<int>(before - list.peptides.size());
}

}  // namespace korva
