#pragma once
// The web windows' registration: the Entrez search, the accession list and the proxy set-up, opened by kind
// from the main window's commands.
#include "core/ui/window_factory.h"

namespace korva {

// WindowKind::WebEntrez (TWeb1Dlg), WindowKind::RetrieveList (TRetrieveDlg), WindowKind::SetupProxy (TSetProxyDlg),
// WindowKind::UpdateCheck and AutomaticUpdateCheck (update_check.h).
// The dialogs are windows of their own beside the documents; the makers return no child window.
void RegisterWebWindows(WindowFactory& factory);

}  // namespace korva
