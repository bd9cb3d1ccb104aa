#pragma once
// Commands of the sequence window that its menus, its popups and the main window's menus share. They work the
// window through its public accessors only.
#include <string_view>

namespace korva {

class TSeqWindow;
struct SimpleModification;

enum class UnderlineCommand {
    Range,               // "Underline &Range": asks for the range in displayed numbers
    Selection,           // "Underline &Highlighted residues": selection 1
    ClearAll,            // "&Clear all underlines": the active range
    ClearSelection,      // "C&lear highlighted underlines": selection 1
};
void RunUnderlineCommand(TSeqWindow& window, UnderlineCommand command);

// "Create &Fragment Window": the range question, then a new sequence window of the stretch. Returns it, or null.
TSeqWindow* CreateFragmentWindow(TSeqWindow& window);

// "&Highlight residues (motifs)..." (F4, QuickHighlightCommand 4): the highlight dialog; OK puts its patterns into
// the shared table and applies them here or, with "Highlight &Global", in every window.
void ShowHighlightDialog(TSeqWindow& window);

// "Marked resid&ues": clicks toggle marks until the right button is released. "Cle&ar marked residues".
void StartMarkingResidues(TSeqWindow& window);
void ClearMarkedResidues(TSeqWindow& window);
// Manual cleavage: each left click puts a cut after the residue or takes it away (shown inverted), the right
// button's release runs the digest the dialog asked for at the picked sites.
void StartManualCleavagePicking(TSeqWindow& window);

// "Strict residue check" of the modification popup, shared by every window (on at start).
bool& StrictResidueCheck();
// A quick modification of the popup on `position`; false when it was refused (the user was told).
bool AddPopupModification(TSeqWindow& window, int position, const SimpleModification& item);
// "&Remove modification".
bool RemovePopupModification(TSeqWindow& window, int position);

// The information tree beside the residues (made when first asked for, or at creation with ADVANCED bit 5).
void ShowInformationTree(TSeqWindow& window, bool visible);

}  // namespace korva
