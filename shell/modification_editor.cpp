#include "shell/modification_editor.h"

#include <cmath>

#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/text_case.h"

namespace korva {
namespace {

constexpr double kMinTypedMass = 0.1;   // a typed number at or below this is no modification
constexpr double kMaxChargePK = 12.0;

std::string trimmed(std::string text) {
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return {};
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

std::string pkField(double pK) { return formatFixed(pK, 2, 4); }

// A composition that is a number above 0.1 is a monoisotopic mass.
std::optional<double> typedMass(std::string_view composition) {
    const auto value = parseDouble(composition);
    if (value && std::isfinite(*value) && *value > kMinTypedMass) return value;
    return std::nullopt;
}

}  // namespace

ModificationEditor::ModificationEditor(SequenceRecord* record, int position, char letter, int length)
    : record_(record), length_(record ? record->length : length), letter_(letter) {
    setPosition(position);
}

bool ModificationEditor::setPosition(int position) {
    position_ = position;
    if (!record_) {
        positionValid_ = position >= 1;
        return positionValid_;
    }
    positionValid_ = position >= 1 && position <= record_->length;
    if (!positionValid_) return false;
    letter_ = record_->residueAt(position);
    name.clear();
    composition.clear();
    chargeCode = kChargeNone;
    pkText = "0.0";
    uint8_t& attribute = record_->attributes[position - 1];
    if (attribute & kModifiedBit) {
        const GroupSlot* found = nullptr;
        for (const GroupSlot& slot : record_->modifications)
            if (slot.position == position) found = &slot;   // the last one, as the dialog always showed
        if (!found) {
            attribute &= static_cast<uint8_t>(~kModifiedBit);
        } else {
            name = found->name;
            composition = found->formula;
            if (composition.empty() && found->mass[kMonoMass] != 0) composition = trimmed(formatFixed(found->mass[kMonoMass], 3, 6));
            if (found->chargeSign == -1 || found->chargeSign == 1) {
                chargeCode = found->chargeSign < 0 ? kChargeAcidic : kChargeBasic;
                pkText = pkField(found->chargePK);
            }
        }
    }
    return true;
}

std::string ModificationEditor::residueLabel(const MassTable& table) const {
    if (!positionValid_) return "Error!";
    return table.entryFor(letter_).name;
}

std::vector<ModificationEditor::ListItem> ModificationEditor::modificationList(const ModificationTable& table) const {
    std::vector<ListItem> list{{"None", -1}};
    // Residue letters are matched as the modification table matches them: without regard to case.
    const char code = asciiUpper(letter_);
    const bool standard = code >= 'A' && code <= 'Z' && kStandardResidueLetters.find(code) != std::string_view::npos;
    for (int i = 0; i < table.count && i < kMaxModificationEntries; ++i) {
        const ModificationEntry& entry = table.entries[i];
        if (entry.name.empty() || !entry.active || std::fabs(entry.monoMass) <= kMinTypedMass) continue;
        if (!standard || !(entry.residueMask & (1u << (code - 64)))) continue;
        if (entry.terminalKind == kFirstResidueOnly && position_ != 1) continue;
        if (entry.terminalKind == kLastResidueOnly && position_ != length_) continue;
        std::string text = entry.name;
        if (entry.massOnly) text += " # " + formatFixed(entry.monoMass, 3, 6);
        list.push_back({text, i});
    }
    return list;
}

void ModificationEditor::chooseEntry(const ModificationTable& table, int entry) {
    if (entry < 0 || entry >= kMaxModificationEntries) {
        name.clear();
        composition.clear();
        return;
    }
    const ModificationEntry& chosen = table.entries[entry];
    name = chosen.name.substr(0, kGroupNameLength);
    composition = chosen.massOnly ? trimmed(formatFixed(chosen.monoMass, 3, 6)) : chosen.formula;
    if (chosen.chargeCode == kChargeAcidic || chosen.chargeCode == kChargeBasic) {
        chargeCode = chosen.chargeCode;
        pkText = pkField(chosen.pK);
    } else {
        // An uncharged choice after a charged one must not inherit its charge.
        chargeCode = kChargeNone;
        pkText = "0.0";
    }
}

bool ModificationEditor::quickEnabled(const SimpleModification& item) const {
    if (!strictCheck || !record_) return true;
    const bool first = position_ == 1;
    const char code = asciiUpper(letter_);
    // The allowed letters are upper case but for "n", which means position 1: an upper-case code never takes it.
    if (item.allowed.find(code) != std::string_view::npos) return true;
    if (first && item.allowed.find('n') != std::string_view::npos) return true;
    return item.tag == 6 && first && code == 'M';
}

void ModificationEditor::chooseQuick(const SimpleModification& item) {
    name = item.name;
    composition = item.formula;
}

std::string ModificationEditor::compositionProblem(const ElementTable& elements) const {
    if (composition.empty() || typedMass(composition)) return {};
    return FormulaTextProblem(elements, composition);
}

GroupSlot ModificationEditor::buildSlot(const ElementTable& elements) const {
    GroupSlot slot;
    if (composition.empty()) return slot;
    slot.name = (name.empty() ? composition : name).substr(0, kGroupNameLength);
    slot.formula = composition.substr(0, kGroupFormulaLength);
    if (const auto mass = typedMass(composition)) {
        // Kept like a mass-only entry of the modification table, so average masses count it too.
        slot.mass[kIntegerMass] = NominalMass(*mass);
        slot.mass[kAverageMass] = *mass;
        slot.mass[kMonoMass] = *mass;
    } else {
        slot.mass = FormulaMasses(elements, slot.formula);
    }
    const auto pK = parseDouble(pkText);
    if ((chargeCode == kChargeAcidic || chargeCode == kChargeBasic) && pK && *pK > 0 && *pK < kMaxChargePK) {
        slot.chargePK = *pK;
        slot.chargeSign = ChargeSignOf(chargeCode);
    }
    slot.position = positionValid_ ? position_ : 0;
    return slot;
}

ModificationApplyResult ModificationEditor::apply(const ElementTable& elements) {
    if (const std::string problem = compositionProblem(elements); !problem.empty()) {
        showError(problem);
        return ModificationApplyResult::FormulaProblem;
    }
    slot_ = buildSlot(elements);
    if (!record_ || !positionValid_) return ModificationApplyResult::NoPosition;
    SequenceRecord& record = *record_;
    uint8_t& attribute = record.attributes[position_ - 1];
    ModificationApplyResult result = ModificationApplyResult::Applied;
    if (composition.empty()) {
        attribute &= static_cast<uint8_t>(~kModifiedBit);
        for (GroupSlot& slot : record.modifications)
            if (slot.position == position_) slot = GroupSlot{};
        result = ModificationApplyResult::Removed;
    } else if (attribute & kModifiedBit) {
        GroupSlot* target = nullptr;
        for (GroupSlot& slot : record.modifications)
            if (slot.position == position_ && !target) target = &slot;
        if (!target) {
            showError("Error in residue modification. Change not accepted.");
            return ModificationApplyResult::SlotMissing;
        }
        *target = slot_;
    } else if (AddModification(record, slot_) == 0) {
        // Taking slot 20 would drop another residue's modification without a word.
        showWarning("All available modified positions are occupied!\r\nYou can only edit already modified residues");
        return ModificationApplyResult::AllOccupied;
    }
    CompactModifications(record);
    return result;
}

bool ModificationEditor::replaceResidue(char code) {
    if (!record_ || !positionValid_ || code == letter_) return false;
    record_->residues[position_ - 1] = code;
    record_->changed = 1;
    replaced_ = true;
    setPosition(position_);
    return true;
}

int ModificationEditor::colour(int panel) {
    if (record_ && positionValid_) {
        uint8_t& attribute = record_->attributes[position_ - 1];
        attribute &= static_cast<uint8_t>(~kHighlightBits);
        if (panel >= 1 && panel <= 3) attribute |= static_cast<uint8_t>(1u << (panel - 1));
    }
    switch (panel) {
        case 1: return kInsModifColour1;
        case 2: return kInsModifColour2;
        case 3: return kInsModifColour3;
        default: return kInsModifColourCleared;
    }
}

}  // namespace korva
