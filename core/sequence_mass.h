#pragma once
// Masses and elemental composition of a sequence record, computed from a mass table passed in, so a window's
// snapshot, an alternative mass file or the global table all work the same way.
//
// A range's composition weighs exactly what PeptideMass gives for it (average and monoisotopic): the same
// terminal groups, one water per chain separator, one water for a code no mass-table entry carries, and the
// first modification slot of every marked residue.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_record.h"

namespace korva {

// Mass of residues first..last for `type`: the residues, the first modification slot of every marked residue
// (rounded for integer masses), the record's own N-terminal group when first == 1 (else N-terminal group 0
// of the table) and its own C-terminal group when last == length (else C-terminal group 0). Every chain
// separator in the range adds a water. 0 when the range is not inside 1..length.
double PeptideMass(const MassTable& table, const SequenceRecord& record, int first, int last, MassType type);
// PeptideMass of the whole record.
double ProteinMass(const MassTable& table, const SequenceRecord& record, MassType type);

// [1..20] counts of the standard residues in the order of kStandardResidues (core/standard_residues.h), [0] every other
// residue; "-" and bytes below 33 are not counted.
using ResidueCountArray = std::array<int32_t, 21>;
ResidueCountArray ResidueCounts(const SequenceRecord& record, int first, int last);
ResidueCountArray ResidueCounts(std::string_view residues);

// How often each byte occurs in a range of residues. Long ranges weigh faster from it than residue by residue,
// and one tally serves the three masses and the composition.
// Invariant: codes[0..codeCount-1] are, in ascending order, exactly the bytes whose count is not 0.
struct ResidueTally {
    std::array<int32_t, 256> count{};
    std::array<uint8_t, 256> codes{};
    int codeCount = 0;
};
// The tally of residues first..last, clamped to 1..length.
ResidueTally TallyResidues(const SequenceRecord& record, int first, int last);
// The three PeptideMass values of residues first..last (index by MassType) from their tally; equal to
// PeptideMass up to the order of the additions. All 0 when the range is not inside 1..length.
MassTriple PeptideMasses(const MassTable& table, const SequenceRecord& record, int first, int last,
                         const ResidueTally& tally);

// The tally of a plain string of residues of any length, for sequences beyond what a record holds.
ResidueTally TallyResidues(std::string_view residues);
// ResidueCounts of the residues a tally was made of.
ResidueCountArray ResidueCounts(const ResidueTally& tally);
// The three masses and the composition of an unmodified sequence known by its tally, between the terminal groups
// n and c: what PeptideMasses and ElementComposition give for a whole record, without its length limit.
MassTriple PlainMasses(const MassTable& table, const ResidueTally& tally, const GroupSlot& n, const GroupSlot& c);
ElementCounts PlainComposition(const MassTable& table, const ResidueTally& tally, const GroupSlot& n,
                               const GroupSlot& c);
// The same with the terminal groups' atoms counted once beforehand, for a run over many sequences.
ElementCounts PlainComposition(const MassTable& table, const ResidueTally& tally, const ElementCounts& termini);

// PlainComposition for a run over a whole database: each code's atoms are listed once, as the few (element,
// count) pairs its entry has, so a sequence costs a handful of additions per residue type instead of a pass over
// every element slot. Holds a copy of what it needs; the table may change afterwards.
class CompositionPlan {
public:
    CompositionPlan(const MassTable& table, const ElementCounts& termini);
    ElementCounts compose(const ResidueTally& tally) const;

private:
    struct Atoms {
        uint8_t slot;
        int32_t count;
    };
    std::array<uint16_t, 257> first_{};   // code -> its pairs in atoms_[first_[code] .. first_[code + 1])
    std::vector<Atoms> atoms_;
    ElementCounts termini_{};
};

// Elemental composition of residues first..last (clamped to 1..length; all zero when nothing is left).
ElementCounts ElementComposition(const MassTable& table, const SequenceRecord& record, int first, int last);
// The same from the range's tally (TallyResidues of first..last).
ElementCounts ElementComposition(const MassTable& table, const SequenceRecord& record, int first, int last,
                                 const ResidueTally& tally);
// False when a modification that PeptideMass counts in first..last has a mass but no atoms in its formula (an
// entry given by its masses alone, "mass only"): ElementComposition cannot hold that weight, so the range's
// composition then is not its formula.
bool CompositionHoldsModifications(const MassTable& table, const SequenceRecord& record, int first, int last);
// Each element slot's share of all atoms in percent; 0 where the count or the total is not above 0.
std::array<double, kElementSlots + 1> CompositionPercent(const ElementCounts& counts);

// The header lines of a printed report: origin, length and chains, average and monoisotopic protein mass,
// mass file, termini and the cysteine state of `table`.
std::vector<std::string> SummaryLines(const MassTable& table, const SequenceRecord& record,
                                      const SequenceOrigin& origin, std::string_view massFileName);

}  // namespace korva
