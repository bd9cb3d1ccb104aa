#pragma once
// The window commands of the digest windows: "Automatic digest".

namespace korva {

void RegisterDigestCommands();

}  // namespace korva
