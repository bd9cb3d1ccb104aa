#pragma once
// The window commands of the mass spectrometry windows: "MS/MS fragmentation" and "Mass search".

namespace korva {

void RegisterMassSpectrometryCommands();

}  // namespace korva
