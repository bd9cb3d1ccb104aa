#include "core/modification_apply.h"
#include "platform/text_case.h"

namespace korva {

bool ModificationFitsResidue(const ModificationEntry& entry, const SequenceRecord& record, int position) {
    return ModificationFitsResidue(entry, record.sequence(), position);
}

bool ModificationFitsResidue(const ModificationEntry& entry, std::string_view residues, int position) {
    const auto length = static_cast<int64_t>(residues.size());
    if (position < 1 || position > length) return false;
    if (entry.terminalKind == kFirstResidueOnly && position != 1) return false;
    if (entry.terminalKind == kLastResidueOnly && position != length) return false;
    char code = asciiUpper(residues[static_cast<size_t>(position - 1)]);
    if (kStandardResidueLetters.find(code) != std::string_view::npos) return (entry.residueMask & (1u << (code - 64))) != 0;
    for (char c : entry.residues)
        if (asciiUpper(c) == code) return true;
    return false;
}

GroupSlot ModificationSlot(const ModificationEntry& entry, int position) {
    GroupSlot slot;
    slot.name = entry.name.substr(0, kGroupNameLength);
    slot.formula = entry.formula.substr(0, kGroupFormulaLength);
    slot.mass[kIntegerMass] = NominalMass(entry.monoMass);
    slot.mass[kAverageMass] = entry.averageMass;
    slot.mass[kMonoMass] = entry.monoMass;
    int sign = ChargeSignOf(entry.chargeCode);
    slot.chargeSign = sign;
    slot.chargePK = sign != 0 ? entry.pK : 0.0;
    slot.position = position;
    return slot;
}

ApplyModificationResult ApplyModification(SequenceRecord& record, int position, const ModificationEntry& entry) {
    if (position < 1 || position > record.length) return ApplyModificationResult::PositionOutOfRange;
    GroupSlot slot = ModificationSlot(entry, position);
    // PeptideMass only ever counts the first slot of a residue; a second one would be dead weight that still
    // shows up in the composition.
    for (GroupSlot& existing : record.modifications) {
        if (existing.position != position) continue;
        existing = slot;
        return ApplyModificationResult::Applied;
    }
    if (AddModification(record, slot) == 0) return ApplyModificationResult::NoFreeSlot;
    CompactModifications(record);
    return ApplyModificationResult::Applied;
}

ApplyModificationResult ApplyModificationByName(SequenceRecord& record, int position, const ModificationTable& table,
                                                std::string_view name) {
    if (position < 1 || position > record.length) return ApplyModificationResult::PositionOutOfRange;
    bool named = false;
    for (int e = 0; e < table.count && e < kMaxModificationEntries; ++e) {
        const ModificationEntry& entry = table.entries[e];
        if (!equalsNoCase(entry.name, name)) continue;
        named = true;
        if (ModificationFitsResidue(entry, record, position)) return ApplyModification(record, position, entry);
    }
    return named ? ApplyModificationResult::WrongResidue : ApplyModificationResult::UnknownModification;
}

}  // namespace korva
