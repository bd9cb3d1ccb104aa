#include "shell/sequence_editor_model.h"

#include <algorithm>
#include <cstdio>

#include "core/chains.h"
#include "core/residue_labels.h"
#include "platform/message_sink.h"
#include "platform/text_case.h"
#include "seqio/text_import.h"

namespace korva {

namespace {

std::string cut(std::string text, size_t limit) {
    if (text.size() > limit) text.resize(limit);
    return text;
}

std::string format(const char* pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

std::string_view trimBlanksOf(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}

// Sets the modified bit of every used slot that lies inside the residues; SetResidues cleared them all.
void markModifications(SequenceRecord& record) {
    for (const GroupSlot& slot : record.modifications)
        if (slot.position >= 1 && slot.position <= record.length) record.attributes[slot.position - 1] |= kModifiedBit;
}

bool sameSlot(const GroupSlot& a, const GroupSlot& b) {
    return a.name == b.name && a.formula == b.formula && a.position == b.position && a.mass == b.mass &&
           a.chargeSign == b.chargeSign && a.chargePK == b.chargePK;
}

}  // namespace

SequenceEditorModel::SequenceEditorModel(const MassTable& table, SequenceRecord& record)
    : table_(table), record_(record), original_(record), allowed_(table.codeLine) {
    if (!allowed_.empty()) allowed_[0] = kChainSeparator;
    // Empty entries leave zero bytes in the code line; they must never match a character.
    std::erase(allowed_, '\0');
}

char32_t SequenceEditorModel::filterKey(char32_t typed) const {
    if (typed == U'\u2013') return U'-';
    if (typed < 32 || typed == 127) return typed;
    if (typed > 126) return 0;
    const char upper = asciiUpper(static_cast<char>(typed));
    return isAllowed(upper) ? static_cast<char32_t>(upper) : 0;
}

bool SequenceEditorModel::setText(std::string_view text) {
    std::string residues;
    residues.reserve(std::min<size_t>(text.size(), kMaxResidues));
    cut_ = false;
    for (char c : text) {
        if (!isAllowed(c)) continue;
        if (residues.size() == static_cast<size_t>(kMaxResidues)) {
            cut_ = true;
            break;
        }
        residues += c;
    }
    if (residues != record_.sequence()) {
        SetResidues(record_, residues);
        markModifications(record_);
    }
    textModified_ = residues != original_.sequence();
    return !cut_;
}

std::string SequenceEditorModel::cleanedUp(std::string_view text) const {
    const std::string_view kept = std::string_view(allowed_).substr(0, kEditorCleanUpCodes);
    std::string result;
    for (char c : text)
        if (kept.find(c) != std::string_view::npos) result += c;
    return result;
}

std::string SequenceEditorModel::capitalised(std::string_view text) { return asciiUpperText(text); }

PastedText SequenceEditorModel::classifyPaste(std::string_view clipboard) const {
    PastedText pasted;
    if (clipboard.empty()) {
        showError(kNoClipboardTextMessage);
        return pasted;
    }
    TextImport import(table_);
    import.loadClipboard(clipboard);
    if (import.format() == TextFormat::None) {
        pasted.kind = PastedText::Kind::Plain;
        // Typed keys are upper-cased; pasted text is too, or its lower-case letters would vanish from the record.
        pasted.residues = asciiUpperText(clipboard);
        return pasted;
    }
    pasted.kind = PastedText::Kind::Entry;
    std::string_view name = import.name();
    while (!name.empty() && (static_cast<unsigned char>(name.front()) <= ' ' || name.front() == '>'))
        name.remove_prefix(1);
    pasted.name = cut(std::string(name), kEditorNameLength);
    pasted.accession = cut(import.accession(), kSequenceIdLength);
    pasted.residues = import.sequence();
    return pasted;
}

void SequenceEditorModel::setTerminals(int nIndex, int cIndex) {
    if (nIndex >= 0 && nIndex < kTerminalGroups) SetTerminalGroup(record_.nTerminus, table_.terminals.nTerminal[nIndex]);
    if (cIndex >= 0 && cIndex < kTerminalGroups) SetTerminalGroup(record_.cTerminus, table_.terminals.cTerminal[cIndex]);
}

int SequenceEditorModel::terminalIndex(bool nTerminal) const {
    const auto& groups = nTerminal ? table_.terminals.nTerminal : table_.terminals.cTerminal;
    const std::string& name = nTerminal ? record_.nTerminus.name : record_.cTerminus.name;
    for (int i = 0; i < kTerminalGroups; ++i)
        if (groups[i].name == name) return i;
    return 0;
}

void SequenceEditorModel::cycleMassMode() {
    massMode_ = static_cast<EditorMassMode>((static_cast<int>(massMode_) + 1) % 3);
}

std::string_view SequenceEditorModel::massModeCaption(EditorMassMode mode) {
    switch (mode) {
    case EditorMassMode::MinusH: return "M-H";
    case EditorMassMode::PlusH: return "M+H";
    default: return "M";
    }
}

double SequenceEditorModel::statusMass(MassType type) const {
    if (record_.length == 0) return 0;
    const double mass = ProteinMass(table_, record_, type);
    const double hydrogen = type == kMonoMass ? kHydrogenMono : kHydrogenAverage;
    switch (massMode_) {
    case EditorMassMode::MinusH: return mass - hydrogen;
    case EditorMassMode::PlusH: return mass + hydrogen;
    default: return mass;
    }
}

std::string SequenceEditorModel::monoText() const { return format("Mo. %6.4f", statusMass(kMonoMass)); }
std::string SequenceEditorModel::averageText() const { return format("Av. %6.4f", statusMass(kAverageMass)); }

int SequenceEditorModel::residueAt(int textPosition, int lineWidth, int breakWidth) {
    if (textPosition <= 0) return 0;
    return textPosition - breakWidth * (textPosition / (lineWidth + breakWidth));
}

std::string SequenceEditorModel::cursorText(int caret) const {
    return "Cursor = " + std::to_string(std::min(residueAt(caret), record_.length));
}

std::string SequenceEditorModel::mouseText(int residue) {
    return residue >= 1 ? "Mouse: " + std::to_string(residue) : std::string();
}

std::string SequenceEditorModel::lengthText() const {
    int separators = 0;
    for (char c : record_.sequence())
        if (c == kChainSeparator) ++separators;
    // length - chains + 1, the chains counted from the separators of the text as it is now
    return "Length: " + std::to_string(record_.length - separators);
}

std::string SequenceEditorModel::selectionText(int firstResidue, int lastResidue) {
    return "Sel.: " + std::to_string(firstResidue) + " -> " + std::to_string(lastResidue);
}

ElementCounts SequenceEditorModel::elementCounts() const {
    if (record_.length == 0) return ElementCounts{};
    return ElementComposition(table_, record_, 1, record_.length);
}

std::vector<std::string> SequenceEditorModel::modificationLines() const {
    std::vector<std::string> lines;
    for (const GroupSlot& slot : record_.modifications) {
        if (slot.position < 1) continue;
        const std::string label = slot.position <= record_.length ? ResidueLabel(record_, slot.position)
                                                                  : std::to_string(slot.position);
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "%s %s %6.2f", (label + " " + slot.name).c_str(), slot.formula.c_str(),
                      slot.mass[kAverageMass]);
        lines.push_back(cut(buffer, kEditorListLineLength));
    }
    return lines;
}

std::vector<std::string> SequenceEditorModel::crossLinkLines() const {
    std::vector<std::string> lines;
    auto label = [&](int position) {
        return position >= 1 && position <= record_.length ? ResidueLabel(record_, position) : std::to_string(position);
    };
    for (int i = 0; i < kMaxCrossLinks; ++i) {
        if (record_.linkFirst[i] == 0) continue;
        lines.push_back(cut(label(record_.linkFirst[i]) + " - " + label(record_.linkSecond[i]), kEditorListLineLength));
    }
    return lines;
}

int SequenceEditorModel::modificationTarget(int position) const {
    if (record_.length == 0) return 0;
    position = std::clamp(position, 1, record_.length);
    bool full = true;
    for (const GroupSlot& slot : record_.modifications)
        if (slot.position == 0) full = false;
    if (!full || FindModification(record_, position) != nullptr) return position;
    showError(kAllSlotsUsedMessage);
    int first = 0;
    for (const GroupSlot& slot : record_.modifications)
        if (slot.position >= 1 && slot.position <= record_.length && (first == 0 || slot.position < first))
            first = slot.position;
    return first;
}

std::string SequenceEditorModel::filledChainLabels(std::string_view typed) {
    std::string labels;
    for (int k = 1; k <= kChainSlots; ++k) {
        const char c = k <= static_cast<int>(typed.size()) ? typed[k - 1] : ' ';
        labels += static_cast<unsigned char>(c) > ' ' ? c : static_cast<char>(96 + k);
    }
    return labels;
}

bool SequenceEditorModel::recordsDiffer(const SequenceRecord& a, const SequenceRecord& b) {
    if (a.sequence() != b.sequence() || a.name != b.name || a.id != b.id || a.numberingOffset != b.numberingOffset ||
        a.chainLetters != b.chainLetters || a.nTerminus.name != b.nTerminus.name ||
        a.cTerminus.name != b.cTerminus.name || a.linkFirst != b.linkFirst || a.linkSecond != b.linkSecond ||
        a.markCount != b.markCount || a.marks != b.marks)
        return true;
    for (int i = 0; i < kMaxModifications; ++i)
        if (!sameSlot(a.modifications[i], b.modifications[i])) return true;
    return false;
}

EditorAcceptResult SequenceEditorModel::accept(std::string_view text, const EditorFields& fields) {
    EditorAcceptResult result;
    setText(text);
    result.textModified = textModified_;
    const bool hasPositions = (record_.contentFlags & (kHasModifications | kHasCrossLinks)) != 0 ||
                              CrossLinkCount(record_) > 0;

    // Positions do not follow the text; whatever now lies past the end cannot stay in the record.
    const int length = record_.length;
    for (const GroupSlot& slot : record_.modifications)
        if (slot.position > length) result.dropped.push_back(slot.name + " at " + std::to_string(slot.position));
    for (int i = 0; i < kMaxCrossLinks; ++i)
        if (record_.linkFirst[i] != 0 && (record_.linkFirst[i] > length || record_.linkSecond[i] > length))
            result.dropped.push_back("cross-link " + std::to_string(record_.linkFirst[i]) + " - " +
                                     std::to_string(record_.linkSecond[i]));
    for (int i = 0; i < record_.markCount && i < kMaxMarks; ++i)
        if (record_.marks[i] > length) result.dropped.push_back("mark at " + std::to_string(record_.marks[i]));

    if (result.textModified && hasPositions) {
        std::string message(kSequenceChangedMessage);
        if (!result.dropped.empty()) {
            message += "\rRemoved beyond the end of the sequence:";
            for (const std::string& item : result.dropped) message += "\r" + item;
        }
        showWarning(message);
    } else if (!result.dropped.empty()) {
        std::string message = "Removed beyond the end of the sequence:";
        for (const std::string& item : result.dropped) message += "\r" + item;
        showWarning(message);
    }
    if (cut_) showWarning(kTextCutMessage);
    DropPositionsBeyondLength(record_);
    markModifications(record_);

    std::string name = cut(std::string(trimBlanksOf(fields.name)), kEditorNameLength);
    if (name.empty()) showWarning(kSequenceNotNamedMessage);
    record_.name = name;
    record_.id = cut(std::string(trimBlanksOf(fields.accession)), kSequenceIdLength);
    record_.numberingOffset = fields.numberingOffset;
    record_.chainLetters = filledChainLabels(fields.chainLabels);
    AssignChains(record_, false);

    result.differs = recordsDiffer(record_, original_);
    record_.changed = result.differs ? 1 : original_.changed;
    return result;
}

}  // namespace korva
