#pragma once
// The window commands of web retrieval: the Entrez search, the accession list, the proxy set-up, the update
// check of the Help menu and of start-up, and the web bar's retrieval of the accession typed in it.

namespace korva {

void RegisterExternalCommands();

}  // namespace korva
