#pragma once
// What the MS/MS fragmentation window shows and changes, without the window: the peptide with its range in the
// parent sequence, termini, modifications, neutral losses, the ion table and the display choices, and the
// fragments recomputed after every change. The window binds its controls to this and draws what it returns.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "ms/fragment_ions.h"
#include "ms/fragment_texts.h"
#include "ms/ion_definitions.h"

namespace korva {

constexpr std::string_view kTooManyModificationsMessage = "Sorry, you can only have 20 modified residues!";
constexpr std::string_view kModifyOnResidueRowMessage =
    "To modify a residue you have to double-click on the singly charged residue!";
constexpr int kMaxSimpleViewCharge = 4;

class FragmentSession {
public:
    // `table` is copied: the window keeps computing with the masses it was opened with until MassesChanged.
    FragmentSession(const MassTable& table, const IonTable& ions, double protonMass, MassType type);

    // --- The peptide ------------------------------------------------------------------------------------------
    // Typed text: blanks and anything that is no residue code of the table are dropped, then cut to 400.
    void setPeptide(std::string_view text);
    // The peptide setPeptide would make of `text`.
    std::string peptideOf(std::string_view text) const;
    // Residues first..last of a sequence (cut to 400), its own termini where the range reaches its ends (group 0
    // of the table otherwise) and its modifications inside the range, at most 20.
    void setFromRecord(const SequenceRecord& record, int first, int last);
    const std::string& peptide() const { return input_.peptide; }
    int firstResidue() const { return first_; }   // in the parent sequence; 0 when typed
    int lastResidue() const { return last_; }
    void setTermini(const GroupSlot& nTerminus, const GroupSlot& cTerminus);
    const FragmentInput& input() const { return input_; }
    const MassTable& table() const { return table_; }
    void setMassTable(const MassTable& table);

    // --- Modifications ----------------------------------------------------------------------------------------
    // Puts a modification on position 1..n. Refused with kTooManyModificationsMessage (told through the message
    // sink) when 20 are there or the residue carries one already; false then.
    bool addModification(int position, const GroupSlot& modification);
    // The double-click on table row `row` (0-based over the shown lines): true when it is a residue row of the
    // singly charged block (position set), else tells kModifyOnResidueRowMessage and returns false.
    bool residueForTableRow(int row, int& position) const;
    void setModificationActive(size_t index, bool on);
    void setAllModificationsActive(bool on);
    void clearModifications();
    bool modificationsActive() const;
    // "Modified: M3 Oxidation, ..." for the status bar; "" without active modifications.
    std::string modificationStatus() const;

    // --- Display choices --------------------------------------------------------------------------------------
    void setMassType(MassType type);
    MassType massType() const { return input_.massType; }
    void setDecimals(int decimals);   // 3 or 4
    int decimals() const { return options_.decimals; }
    void setMultipleCharges(bool on);
    bool multipleCharges() const { return multipleCharges_; }
    // The highest charge of the multicharge blocks, 2..9, held within what the peptide allows.
    void setHighestCharge(int charge);
    int highestCharge() const;
    // The charges the charge choice offers: 2..HighestChargeOffered.
    int highestChargeOffered() const;
    void setIons(const IonTable& ions);
    const IonTable& ions() const { return ions_; }
    // The proton count of slot 1..12 cycles 0 -> 1 -> 2 -> 0 (a click on its column title).
    void cycleProtons(int slot);
    // The mass panel shows MH+, M2H+, M3H+ in turn.
    void cycleMassPanel();
    int massPanelCharge() const { return panelCharge_; }
    void setNeutralLoss(int row, const NeutralLoss& loss);
    // Evaluate: remembers every counted loss in `recent` and recomputes.
    void evaluateLosses(std::vector<double>& recent);

    // --- Results ----------------------------------------------------------------------------------------------
    const FragmentIons& fragments() const { return fragments_; }
    FragmentTableOptions tableOptions() const;
    std::vector<std::string> tableLines() const;
    std::string titleLine() const { return FragmentTitleLine(ions_); }
    std::string massPanelText() const { return MassPanelText(fragments_, panelCharge_); }
    std::string terminiLabel() const { return TerminiLabel(input_.nTerminus, input_.cTerminus); }
    bool terminiUnusual() const { return TerminiUnusual(input_.nTerminus, input_.cTerminus, input_.massType); }
    std::string caption() const { return FragmentCaption(table_, input_); }
    std::vector<LabelledMass> massList() const;
    std::vector<ImmoniumIon> immoniumIons() const { return ImmoniumIons(table_, input_.peptide); }
    std::vector<InternalFragment> internalFragments() const { return InternalFragments(fragments_, input_, table_); }
    std::string copyText(bool tabs) const;
    std::string copySpecialText(char letter) const;
    std::string neutralLossLabel(int charge) const { return NeutralLossLabel(fragments_, charge); }

private:
    void recompute();

    MassTable table_;
    IonTable ions_;
    double protonMass_;
    FragmentInput input_;
    FragmentTableOptions options_;
    bool multipleCharges_ = false;
    int wantedCharge_ = 3;
    int panelCharge_ = 1;
    int first_ = 0;
    int last_ = 0;
    FragmentIons fragments_;
};

}  // namespace korva
