#pragma once
// What the modification dialog (TInsModif) does to one residue: it shows the residue's modification, offers the
// modification table's and the quick modifications that fit it, and puts the slot it builds on the residue,
// removes it, replaces the residue or colours it. Without a record (the MS/MS caller) it only builds the slot.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "core/modification_table.h"
#include "core/sequence_record.h"

namespace korva {

// One quick modification. `allowed` holds one-letter codes; "n" stands for position 1 (the N-terminal residue).
struct SimpleModification {
    int tag;
    std::string_view menuItem;
    std::string_view name;
    std::string_view formula;
    std::string_view allowed;
    bool hidden;
};

// The quick button's menu, in menu order.
inline constexpr std::array<SimpleModification, 14> SimpleModificationTable{{
    {1, "&Phosphoryl", "Phosphoryl", "P1O3H1", "STY", false},
    {2, "&Sulfonyl", "Sulfonyl", "S1O3", "Y", false},
    {3, "&Oxide", "Oxide", "O1", "CM", false},
    {4, "&Hydroxyl", "Hydroxide", "O1", "PKDN", false},
    {5, "&Formyl", "Formyl", "C1O1", "nMKDW", false},
    {6, "&Methyl", "Methyl", "C1H2", "nKRDE", false},
    {7, "&Carboxyl", "Carboxyl", "C1O2", "DE", false},
    {8, "&Acetyl", "Acetyl", "C2H2O1", "nK", false},
    {9, "&Biotinyl", "Biotinyl", "C10H14N2O2S1", "nK", false},
    {10, "&Farnesyl", "Farnesyl", "C15H24", "C", false},
    {11, "&Geranylgeranyl", "Geranylgeranyl", "C20H32", "C", false},
    {12, "M&yristoyl", "Myristoyl", "C14H26O1", "n", false},
    {13, "Pa&lmitoyl", "Palmitoyl", "C16H30O1", "C", false},
    {14, "Stear&oyl", "Stearoyl", "C18H34O1", "", true},
}};

// How the dialog ended: OK, Cancel, or a colour panel (colour 1..3, or the highlight cleared).
enum InsModifResult : int {
    kInsModifOk = 1,
    kInsModifCancel = 2,
    kInsModifColour1 = 32,
    kInsModifColour2 = 64,
    kInsModifColour3 = 128,
    kInsModifColourCleared = 256,
};

// The 20 standard amino acids in the order of the "&Replace residue" menu.
constexpr std::string_view kReplaceResidueOrder = "DNTSEQPGAVCMILYFKHWR";

enum class ModificationApplyResult {
    Applied,          // the slot sits on the residue
    Removed,          // an empty composition took the residue's modification away
    NoPosition,       // no record, or the position is outside the sequence: nothing changed
    SlotMissing,      // the residue is marked but no slot holds it ("Error in residue modification...")
    AllOccupied,      // all 20 slots hold other residues
    FormulaProblem,   // the composition would not weigh what it says
};

class ModificationEditor {
public:
    // With a record: the residue at `position`. Without one (record null): the residue `letter` at `position` of a
    // peptide of `length` residues (a last-residue modification is offered only at position == length).
    ModificationEditor(SequenceRecord* record, int position, char letter = 0, int length = 0);

    bool hasRecord() const { return record_ != nullptr; }
    // Shows the residue at `position` (1-based): the fields take its modification. False, and nothing shown, for a
    // position outside the sequence (the dialog shows "Error!").
    bool setPosition(int position);
    int position() const { return position_; }
    bool positionValid() const { return positionValid_; }
    char letter() const { return letter_; }
    // The residue's name from the mass table, or "Error!" for a position outside the sequence.
    std::string residueLabel(const MassTable& table) const;

    // The dialog's fields, as text.
    std::string name;          // at most 20 characters
    std::string composition;   // a formula or a monoisotopic mass
    std::string pkText = "0.0";
    int32_t chargeCode = kChargeNone;   // the "-1", "0", "+1" choice
    bool strictCheck = true;            // "Strict residue check"

    // The modification list: "None" (entry -1) first, then each entry of the table that fits the residue here.
    struct ListItem {
        std::string text;
        int entry;   // index into table.entries, -1 for "None"
    };
    std::vector<ListItem> modificationList(const ModificationTable& table) const;
    // Puts an entry of the list into the fields; -1 ("None") empties name and composition.
    void chooseEntry(const ModificationTable& table, int entry);

    // Whether a quick modification is offered on this residue.
    bool quickEnabled(const SimpleModification& item) const;
    void chooseQuick(const SimpleModification& item);

    // What the composition field would weigh wrongly ("" when it reads as written, or is a number).
    std::string compositionProblem(const ElementTable& elements) const;
    // The slot the fields describe (cleared when the composition is empty). An empty name takes the composition.
    // A number above 0.1 is a mass-only slot: all three masses are that number (the integer one rounded).
    GroupSlot buildSlot(const ElementTable& elements) const;
    // OK and "&Insert": builds the slot and, with a record, puts it on the residue or (empty composition) removes
    // the residue's modification; the record's slots are put in order afterwards. Refusals are told the user.
    ModificationApplyResult apply(const ElementTable& elements);
    // The slot of the last apply.
    const GroupSlot& slot() const { return slot_; }

    // "&Replace residue": writes `code` at the position at once (the record is marked changed). True when the
    // residue changed; the caller must then rerun the chain routine (a replaced "-" splits no chain any more).
    bool replaceResidue(char code);
    bool residueReplaced() const { return replaced_; }

    // Colour panel 0 clears the residue's highlight; 1..3 set highlight colour 1..3. Returns the dialog result.
    int colour(int panel);

private:
    SequenceRecord* record_;
    int position_ = 0;
    int length_ = 0;
    char letter_ = 0;
    bool positionValid_ = false;
    bool replaced_ = false;
    GroupSlot slot_;
};

}  // namespace korva
