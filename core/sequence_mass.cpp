#include "core/sequence_mass.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/standard_residues.h"
#include "platform/number_format.h"

namespace korva {

namespace {

void addCounts(ElementCounts& total, const ElementCounts& counts, int32_t times) {
    for (int slot = 1; slot <= kElementSlots; ++slot) total[slot] += counts[slot] * times;
}

// Index 1..20 in kStandardResidues for each byte, 0 for every other residue, -1 for what is not counted.
constexpr std::array<int8_t, 256> makeResidueIndex() {
    std::array<int8_t, 256> index{};
    for (int c = 0; c < 33; ++c) index[c] = -1;
    index[static_cast<uint8_t>(kChainSeparator)] = -1;
    for (size_t i = 0; i < kStandardResidues.size(); ++i) index[static_cast<uint8_t>(kStandardResidues[i])] = int8_t(i + 1);
    return index;
}
constexpr std::array<int8_t, 256> kResidueIndex = makeResidueIndex();

// Bit k set when counts[k] is not 0, for 64 counts (16-byte aligned).
uint64_t nonZeroMask(const uint16_t* counts) {
    uint64_t mask = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (int block = 0; block < 4; ++block) {
        const auto* at = reinterpret_cast<const __m128i*>(counts + 16 * block);
        const __m128i zeroLow = _mm_cmpeq_epi16(_mm_load_si128(at), zero);
        const __m128i zeroHigh = _mm_cmpeq_epi16(_mm_load_si128(at + 1), zero);
        const auto zeros = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(zeroLow, zeroHigh)));
        mask |= static_cast<uint64_t>(~zeros & 0xFFFFu) << (16 * block);
    }
#else
    for (int k = 0; k < 64; ++k) mask |= static_cast<uint64_t>(counts[k] != 0) << k;
#endif
    return mask;
}

// The same for 64 counts of 32 bits (16-byte aligned).
uint64_t nonZeroMask(const int32_t* counts) {
    uint64_t mask = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (int block = 0; block < 16; ++block) {
        const __m128i value = _mm_load_si128(reinterpret_cast<const __m128i*>(counts + 4 * block));
        const auto zeros = static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(value, zero))));
        mask |= static_cast<uint64_t>(~zeros & 0xFu) << (4 * block);
    }
#else
    for (int k = 0; k < 64; ++k) mask |= static_cast<uint64_t>(counts[k] != 0) << k;
#endif
    return mask;
}

}  // namespace

double PeptideMass(const MassTable& table, const SequenceRecord& record, int first, int last, MassType type) {
    if (first < 1 || last > record.length || record.length <= 0 || last < first || record.length > kMaxResidues)
        return 0.0;
    if (type < kIntegerMass || type > kMonoMass) return 0.0;
    const char* residues = record.residues.data();
    auto weight = [&](int index) {
        const auto code = static_cast<uint8_t>(residues[index]);
        return code > 32 ? table.entries[table.lookup[code]].mass[type] : 0.0;
    };
    double mass = 0.0;
    if (record.contentFlags & kHasModifications) {
        for (int p = first; p <= last; ++p) {
            mass += weight(p - 1);
            if (!(record.attributes[p - 1] & kModifiedBit)) continue;
            if (const GroupSlot* slot = FindModification(record, p))
                mass += type == kIntegerMass ? static_cast<double>(roundHalfEven(slot->mass[type])) : slot->mass[type];
        }
    } else {
        // Four running sums, not one: with a single sum each addition waits for the one before, which makes
        // whole proteins (the command line, the protein-mass panel) several times slower.
        double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
        int i = first - 1;
        for (; i + 4 <= last; i += 4) {
            a += weight(i);
            b += weight(i + 1);
            c += weight(i + 2);
            d += weight(i + 3);
        }
        for (; i < last; ++i) a += weight(i);
        mass = (a + b) + (c + d);
    }
    mass += first == 1 ? record.nTerminus.mass[type] : table.terminals.nTerminal[0].mass[type];
    mass += last == record.length ? record.cTerminus.mass[type] : table.terminals.cTerminal[0].mass[type];
    return mass;
}

double ProteinMass(const MassTable& table, const SequenceRecord& record, MassType type) {
    return PeptideMass(table, record, 1, record.length, type);
}

ResidueCountArray ResidueCounts(std::string_view residues) {
    ResidueCountArray counts{};
    for (char c : residues) {
        const int index = kResidueIndex[static_cast<uint8_t>(c)];
        if (index >= 0) ++counts[index];
    }
    return counts;
}

ResidueCountArray ResidueCounts(const SequenceRecord& record, int first, int last) {
    first = std::max(first, 1);
    last = std::min(last, record.length);
    if (last < first) return {};
    return ResidueCounts(record.sequence().substr(first - 1, last - first + 1));
}

ResidueTally TallyResidues(const SequenceRecord& record, int first, int last) {
    first = std::max(first, 1);
    last = std::min({last, record.length, kMaxResidues});
    // Four interleaved tallies: with one, a run of the same residue makes every count wait for the one before.
    ResidueTally tally;
    // A record holds at most kMaxResidues, so 16-bit counts cannot overflow and halve what is cleared per call.
    static_assert(kMaxResidues <= 0xFFFF);
    std::array<std::array<uint16_t, 256>, 4> part{};
    const auto* residues = reinterpret_cast<const uint8_t*>(record.residues.data());
    int i = first - 1;
    for (; i + 4 <= last; i += 4) {
        ++part[0][residues[i]];
        ++part[1][residues[i + 1]];
        ++part[2][residues[i + 2]];
        ++part[3][residues[i + 3]];
    }
    for (; i < last; ++i) ++part[0][residues[i]];
    // For a protein of a few hundred residues, going over all 256 codes once cost as much as the count itself, so
    // the sum is written to vectorise and the codes come from bit masks of the non-zero totals.
    alignas(16) std::array<uint16_t, 256> total;
    for (size_t code = 0; code < 256; ++code)
        total[code] = static_cast<uint16_t>(part[0][code] + part[1][code] + part[2][code] + part[3][code]);
    for (size_t code = 0; code < 256; ++code) tally.count[code] = total[code];
    for (size_t base = 0; base < 256; base += 64) {
        for (uint64_t present = nonZeroMask(total.data() + base); present != 0; present &= present - 1)
            tally.codes[tally.codeCount++] = static_cast<uint8_t>(base + static_cast<size_t>(std::countr_zero(present)));
    }
    return tally;
}

namespace {

// The first modification slot of every marked residue in first..last: exactly the slots PeptideMass adds.
template <typename Visit>
void forEachCountedModification(const SequenceRecord& record, int first, int last, Visit visit) {
    if (!(record.contentFlags & kHasModifications)) return;
    for (int p = first; p <= last; ++p) {
        if (!(record.attributes[p - 1] & kModifiedBit)) continue;
        if (const GroupSlot* slot = FindModification(record, p)) visit(*slot);
    }
}

}  // namespace

MassTriple PeptideMasses(const MassTable& table, const SequenceRecord& record, int first, int last,
                         const ResidueTally& tally) {
    MassTriple mass{};
    if (first < 1 || last > record.length || record.length <= 0 || last < first || record.length > kMaxResidues)
        return mass;
    for (int k = 0; k < tally.codeCount; ++k) {
        const uint8_t code = tally.codes[k];
        if (code < 33) continue;
        const MassTriple& entry = table.entries[table.lookup[code]].mass;
        for (int type = kIntegerMass; type <= kMonoMass; ++type) mass[type] += tally.count[code] * entry[type];
    }
    forEachCountedModification(record, first, last, [&](const GroupSlot& slot) {
        mass[kIntegerMass] += static_cast<double>(roundHalfEven(slot.mass[kIntegerMass]));
        mass[kAverageMass] += slot.mass[kAverageMass];
        mass[kMonoMass] += slot.mass[kMonoMass];
    });
    const MassTriple& n = first == 1 ? record.nTerminus.mass : table.terminals.nTerminal[0].mass;
    const MassTriple& c = last == record.length ? record.cTerminus.mass : table.terminals.cTerminal[0].mass;
    for (int type = kIntegerMass; type <= kMonoMass; ++type) mass[type] += n[type] + c[type];
    return mass;
}

ResidueTally TallyResidues(std::string_view residues) {
    ResidueTally tally;
    // Two interleaved tallies, as for a record: a run of one residue would otherwise make every count wait for
    // the one before.
    std::array<int32_t, 256> other{};
    const auto* bytes = reinterpret_cast<const uint8_t*>(residues.data());
    const size_t size = residues.size();
    size_t i = 0;
    for (; i + 2 <= size; i += 2) {
        ++tally.count[bytes[i]];
        ++other[bytes[i + 1]];
    }
    if (i < size) ++tally.count[bytes[i]];
    // Summed to vectorise, the codes from bit masks: a test per code mispredicted on every one of the 256.
    alignas(16) std::array<int32_t, 256> total;
    for (size_t code = 0; code < 256; ++code) total[code] = tally.count[code] + other[code];
    tally.count = total;
    for (size_t base = 0; base < 256; base += 64) {
        for (uint64_t present = nonZeroMask(total.data() + base); present != 0; present &= present - 1)
            tally.codes[tally.codeCount++] = static_cast<uint8_t>(base + static_cast<size_t>(std::countr_zero(present)));
    }
    return tally;
}

ResidueCountArray ResidueCounts(const ResidueTally& tally) {
    ResidueCountArray counts{};
    for (int k = 0; k < tally.codeCount; ++k) {
        const int index = kResidueIndex[tally.codes[k]];
        if (index >= 0) counts[index] += tally.count[tally.codes[k]];
    }
    return counts;
}

MassTriple PlainMasses(const MassTable& table, const ResidueTally& tally, const GroupSlot& n, const GroupSlot& c) {
    MassTriple mass{};
    for (int k = 0; k < tally.codeCount; ++k) {
        const uint8_t code = tally.codes[k];
        if (code < 33) continue;
        const MassTriple& entry = table.entries[table.lookup[code]].mass;
        for (int type = kIntegerMass; type <= kMonoMass; ++type)
            mass[type] += static_cast<double>(tally.count[code]) * entry[type];
    }
    for (int type = kIntegerMass; type <= kMonoMass; ++type) mass[type] += n.mass[type] + c.mass[type];
    return mass;
}

ElementCounts PlainComposition(const MassTable& table, const ResidueTally& tally, const GroupSlot& n,
                               const GroupSlot& c) {
    ElementCounts termini = ParseFormula(table.elements, n.formula);
    addCounts(termini, ParseFormula(table.elements, c.formula), 1);
    return PlainComposition(table, tally, termini);
}

ElementCounts PlainComposition(const MassTable& table, const ResidueTally& tally, const ElementCounts& termini) {
    // Only the element slots the entries use are summed, as in ElementComposition: a run over a database spent
    // more on the empty slots than on the others.
    std::array<const ElementCounts*, 256> rows;
    std::array<int32_t, 256> times;
    int rowCount = 0;
    ElementCounts used{};
    for (int k = 0; k < tally.codeCount; ++k) {
        const uint8_t code = tally.codes[k];
        if (code < 33) continue;
        const ElementCounts& counts = table.entries[table.lookup[code]].counts;
        for (int slot = 1; slot <= kElementSlots; ++slot) used[slot] |= counts[slot];
        rows[rowCount] = &counts;
        times[rowCount++] = tally.count[code];
    }
    ElementCounts total{};
    for (int slot = 1; slot <= kElementSlots; ++slot) {
        if (used[slot] == 0) continue;
        for (int r = 0; r < rowCount; ++r) total[slot] += (*rows[r])[slot] * times[r];
    }
    addCounts(total, termini, 1);
    return total;
}

CompositionPlan::CompositionPlan(const MassTable& table, const ElementCounts& termini) : termini_(termini) {
    for (int code = 0; code < 256; ++code) {
        first_[static_cast<size_t>(code)] = static_cast<uint16_t>(atoms_.size());
        if (code < 33) continue;   // blanks and controls weigh nothing, as in PlainComposition
        const ElementCounts& counts = table.entries[table.lookup[static_cast<size_t>(code)]].counts;
        for (int slot = 1; slot <= kElementSlots; ++slot)
            if (counts[slot] != 0) atoms_.push_back({static_cast<uint8_t>(slot), counts[slot]});
    }
    first_[256] = static_cast<uint16_t>(atoms_.size());
}

ElementCounts CompositionPlan::compose(const ResidueTally& tally) const {
    ElementCounts total = termini_;
    for (int k = 0; k < tally.codeCount; ++k) {
        const uint8_t code = tally.codes[k];
        const int32_t times = tally.count[code];
        for (uint16_t a = first_[code]; a < first_[code + 1]; ++a) total[atoms_[a].slot] += atoms_[a].count * times;
    }
    return total;
}

ElementCounts ElementComposition(const MassTable& table, const SequenceRecord& record, int first, int last) {
    return ElementComposition(table, record, first, last, TallyResidues(record, first, last));
}

// Built to mirror PeptideMass term by term rather than from the residue counts: every byte that adds a mass
// adds the counts of the entry it weighs as (a separator the water of entry 33, a code without an entry the
// water of entry 0), the terminal groups are chosen by the same test, and only the slot the mass adds counts.
ElementCounts ElementComposition(const MassTable& table, const SequenceRecord& record, int first, int last,
                                 const ResidueTally& tally) {
    ElementCounts total{};
    first = std::max(first, 1);
    last = std::min({last, record.length, kMaxResidues});
    if (last < first) return total;

    // The entries of a sequence use a handful of the element slots (C, H, N, O and S for the usual residues), and the
    // base x86-64 instruction set has no vector multiply of 32-bit integers: finding the slots in use first and
    // multiplying only there took most of the cost of this function away.
    std::array<const ElementCounts*, 256> rows;
    std::array<int32_t, 256> times;
    int rowCount = 0;
    ElementCounts used{};
    for (int k = 0; k < tally.codeCount; ++k) {
        const uint8_t code = tally.codes[k];
        if (code < 33) continue;
        const ElementCounts& counts = table.entries[table.lookup[code]].counts;
        for (int slot = 1; slot <= kElementSlots; ++slot) used[slot] |= counts[slot];
        rows[rowCount] = &counts;
        times[rowCount++] = tally.count[code];
    }
    for (int slot = 1; slot <= kElementSlots; ++slot) {
        if (used[slot] == 0) continue;
        for (int r = 0; r < rowCount; ++r) total[slot] += (*rows[r])[slot] * times[r];
    }

    const ElementTable& elements = table.elements;
    const std::string& nFormula = first == 1 ? record.nTerminus.formula : table.terminals.nTerminal[0].formula;
    const std::string& cFormula = last == record.length ? record.cTerminus.formula : table.terminals.cTerminal[0].formula;
    addCounts(total, ParseFormula(elements, nFormula), 1);
    addCounts(total, ParseFormula(elements, cFormula), 1);
    forEachCountedModification(record, first, last,
                               [&](const GroupSlot& slot) { addCounts(total, ParseFormula(elements, slot.formula), 1); });
    return total;
}

bool CompositionHoldsModifications(const MassTable& table, const SequenceRecord& record, int first, int last) {
    first = std::max(first, 1);
    last = std::min({last, record.length, kMaxResidues});
    bool holds = true;
    forEachCountedModification(record, first, last, [&](const GroupSlot& slot) {
        if (!holds || (slot.mass[kAverageMass] == 0 && slot.mass[kMonoMass] == 0)) return;
        const ElementCounts counts = ParseFormula(table.elements, slot.formula);
        holds = std::any_of(counts.begin() + 1, counts.end(), [](int32_t count) { return count != 0; });
    });
    return holds;
}

std::array<double, kElementSlots + 1> CompositionPercent(const ElementCounts& counts) {
    std::array<double, kElementSlots + 1> percent{};
    long long total = 0;
    for (int slot = 1; slot <= kElementSlots; ++slot) total += counts[slot];
    if (total <= 0) return percent;
    for (int slot = 1; slot <= kElementSlots; ++slot)
        if (counts[slot] > 0) percent[slot] = static_cast<double>(counts[slot]) / static_cast<double>(total) * 100.0;
    return percent;
}

std::vector<std::string> SummaryLines(const MassTable& table, const SequenceRecord& record,
                                      const SequenceOrigin& origin, std::string_view massFileName) {
    std::vector<std::string> lines;
    lines.push_back("File origin: " + origin.text + "        No.: " + std::to_string(origin.recordNumber));
    lines.push_back(pascalFormat("Total length: %d    Active range: %d-%d   [%d chain(s)]",
                                 {static_cast<long long>(record.length), static_cast<long long>(record.activeStart),
                                  static_cast<long long>(record.length), static_cast<long long>(record.chainCount)}));
    lines.push_back(pascalFormat("Total mass (Av/Mo): %11.4f / %11.4f Da",
                                 {ProteinMass(table, record, kAverageMass), ProteinMass(table, record, kMonoMass)}));
    lines.push_back("[Mass file: " + std::string(massFileName) + "]");
    lines.push_back(pascalFormat("N-/C-terminus: %s [%5.2f Da] / %s [%5.2f Da]",
                                 {std::string_view(record.nTerminus.name), record.nTerminus.mass[kAverageMass],
                                  std::string_view(record.cTerminus.name), record.cTerminus.mass[kAverageMass]}));
    // Appended rather than "[" + text: GCC 12 warns falsely (-Wrestrict) about the prefix form at -O3.
    std::string cys = "[";
    cys += CysStatusText(table);
    cys += ']';
    lines.push_back(std::move(cys));
    return lines;
}

}  // namespace korva
