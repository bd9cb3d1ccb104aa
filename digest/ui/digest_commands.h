#pragma once
// The window commands of the digest windows: "Automatic digest" and "Coverage analysis".

namespace korva {

void RegisterDigestCommands();

}  // namespace korva
