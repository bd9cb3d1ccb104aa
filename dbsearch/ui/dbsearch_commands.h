#pragma once
// The window commands of the database search windows: the FastA database search, the digest database maker and
// the digest mass searches with their results.

namespace korva {

void RegisterDatabaseSearchCommands();

}  // namespace korva
