#pragma once
// The program's icons. A command that has a freedesktop icon name takes the desktop theme's icon, so korva
// looks like its neighbours; korva's own drawing (SVG in the program's resources, crisp at any scale) stands in
// wherever the theme lacks it or there is no theme at all, and draws what no theme has (digests, spectra,
// gels).
#include <QIcon>

namespace korva::qt {

// The theme's `themeName` (may be null: korva's own only), else ":/icons/<ownName>.svg".
QIcon themedIcon(const char* themeName, const char* ownName);

// The window icons of korva3 and of Sorvik.
QIcon korvaIcon();
QIcon sorvikIcon();

}  // namespace korva::qt
