// The MS/MS window's state and its recomputation.
#include "ms/fragment_session.h"

#include <algorithm>

#include "platform/message_sink.h"

namespace korva {

FragmentSession::FragmentSession(const MassTable& table, const IonTable& ions, double protonMass, MassType type)
    : table_(table), ions_(ions), protonMass_(protonMass) {
    input_.massType = type;
    SetTerminalGroup(input_.nTerminus, table_.terminals.nTerminal[0]);
    SetTerminalGroup(input_.cTerminus, table_.terminals.cTerminal[0]);
    recompute();
}

std::string FragmentSession::peptideOf(std::string_view text) const {
    std::string peptide;
    for (char c : text)
        if (peptide.size() < static_cast<size_t>(kMaxPeptideLength) && table_.hasFormula(c))
            peptide += c;
    return peptide;
}

void FragmentSession::setPeptide(std::string_view text) {
    input_.peptide = peptideOf(text);
    first_ = last_ = 0;
    // Modifications sit on positions of the old text; they would land on other residues.
    input_.modifications.clear();
    recompute();
}

void FragmentSession::setFromRecord(const SequenceRecord& record, int first, int last) {
    first = std::max(first, 1);
    last = std::min(last, record.length);
    if (last - first + 1 > kMaxPeptideLength) last = first + kMaxPeptideLength - 1;
    input_.peptide = first <= last ? std::string(record.sequence().substr(static_cast<size_t>(first - 1),
                                                                          static_cast<size_t>(last - first + 1)))
                                   : std::string();
    first_ = first <= last ? first : 0;
    last_ = first <= last ? last : 0;
    if (first == 1) input_.nTerminus = record.nTerminus;
    else SetTerminalGroup(input_.nTerminus, table_.terminals.nTerminal[0]);
    if (last == record.length) input_.cTerminus = record.cTerminus;
    else SetTerminalGroup(input_.cTerminus, table_.terminals.cTerminal[0]);
    input_.modifications.clear();
    for (const GroupSlot& slot : record.modifications) {
        if (slot.position < first || slot.position > last) continue;
        if (input_.modifications.size() >= static_cast<size_t>(kMaxFragmentModifications)) break;
        PeptideModification m{slot, true};
        m.slot.position = slot.position - first + 1;
        input_.modifications.push_back(m);
    }
    recompute();
}

void FragmentSession::setTermini(const GroupSlot& nTerminus, const GroupSlot& cTerminus) {
    input_.nTerminus = nTerminus;
    input_.cTerminus = cTerminus;
    recompute();
}

void FragmentSession::setMassTable(const MassTable& table) {
    table_ = table;
    RecomputeIonMasses(ions_, table_.elements);
    recompute();
}

bool FragmentSession::addModification(int position, const GroupSlot& modification) {
    if (position < 1 || position > static_cast<int>(input_.peptide.size())) return false;
    const bool taken = std::any_of(input_.modifications.begin(), input_.modifications.end(),
                                   [position](const PeptideModification& m) { return m.slot.position == position; });
    if (taken || input_.modifications.size() >= static_cast<size_t>(kMaxFragmentModifications)) {
        showWarning(kTooManyModificationsMessage);
        return false;
    }
    PeptideModification m{modification, true};
    m.slot.position = position;
    input_.modifications.push_back(m);
    std::sort(input_.modifications.begin(), input_.modifications.end(),
              [](const PeptideModification& a, const PeptideModification& b) { return a.slot.position < b.slot.position; });
    recompute();
    return true;
}

bool FragmentSession::residueForTableRow(int row, int& position) const {
    if (row >= 0 && row < static_cast<int>(input_.peptide.size())) {
        position = row + 1;
        return true;
    }
    showInformation(kModifyOnResidueRowMessage);
    return false;
}

void FragmentSession::setModificationActive(size_t index, bool on) {
    if (index >= input_.modifications.size()) return;
    input_.modifications[index].on = on;
    recompute();
}

void FragmentSession::setAllModificationsActive(bool on) {
    for (PeptideModification& m : input_.modifications) m.on = on;
    recompute();
}

void FragmentSession::clearModifications() {
    input_.modifications.clear();
    recompute();
}

bool FragmentSession::modificationsActive() const {
    return std::any_of(input_.modifications.begin(), input_.modifications.end(),
                       [](const PeptideModification& m) { return m.on; });
}

std::string FragmentSession::modificationStatus() const {
    std::string text;
    for (const PeptideModification& m : input_.modifications) {
        if (!m.on) continue;
        text += text.empty() ? "Modified: " : ", ";
        text += input_.peptide[static_cast<size_t>(m.slot.position - 1)] + std::to_string(m.slot.position) + " " +
                m.slot.name;
    }
    return text;
}

void FragmentSession::setMassType(MassType type) {
    input_.massType = type;
    recompute();
}

void FragmentSession::setDecimals(int decimals) { options_.decimals = decimals >= 4 ? 4 : 3; }

void FragmentSession::setMultipleCharges(bool on) { multipleCharges_ = on; }

void FragmentSession::setHighestCharge(int charge) { wantedCharge_ = std::clamp(charge, 2, kMaxFragmentCharge); }

int FragmentSession::highestChargeOffered() const {
    return HighestChargeOffered(static_cast<int>(input_.peptide.size()), ShownSlotCount(ions_));
}

int FragmentSession::highestCharge() const {
    if (!multipleCharges_) return 1;
    return std::max(1, std::min(wantedCharge_, highestChargeOffered()));
}

void FragmentSession::setIons(const IonTable& ions) {
    ions_ = ions;
    RecomputeIonMasses(ions_, table_.elements);
    recompute();
}

void FragmentSession::cycleProtons(int slot) {
    if (slot < 1 || slot > kIonSlots) return;
    IonDefinition& ion = ions_[static_cast<size_t>(slot - 1)];
    ion.protons = (ion.protons + 1) % (kMaxIonProtons + 1);
    recompute();
}

void FragmentSession::cycleMassPanel() { panelCharge_ = panelCharge_ % 3 + 1; }

void FragmentSession::setNeutralLoss(int row, const NeutralLoss& loss) {
    if (row < 0 || row >= kNeutralLossRows) return;
    input_.losses[static_cast<size_t>(row)] = loss;
}

void FragmentSession::evaluateLosses(std::vector<double>& recent) {
    for (const NeutralLoss& loss : input_.losses)
        if (loss.counts()) RememberLoss(recent, loss.mass);
    recompute();
}

FragmentTableOptions FragmentSession::tableOptions() const { return {options_.decimals, highestCharge()}; }

std::vector<std::string> FragmentSession::tableLines() const {
    return FragmentTableLines(fragments_, ions_, immoniumIons(), tableOptions());
}

std::vector<LabelledMass> FragmentSession::massList() const {
    return SortedMassList(fragments_, ions_, highestCharge());
}

std::string FragmentSession::copyText(bool tabs) const {
    return FragmentCopyText(fragments_, ions_, immoniumIons(), tableOptions(), tabs);
}

std::string FragmentSession::copySpecialText(char letter) const {
    return FragmentCopySpecialText(fragments_, ions_, letter, multipleCharges_);
}

void FragmentSession::recompute() { fragments_ = ComputeFragments(table_, ions_, input_, protonMass_); }

}  // namespace korva
