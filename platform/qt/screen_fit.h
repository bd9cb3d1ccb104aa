#pragma once
// Keeps every top-level window and dialog of the program on the screen it opens on.

#include <QRect>
#include <QSize>

class QApplication;
class QObject;

namespace korva::qt {

// The frame a window of `size` may have within `available` (the screen less its panels), with `decoration`
// the room its title bar and borders take: the size shrunk to fit, the top-left corner moved so that the whole
// frame lies inside. `wanted` is where the window would go; a window that already fits keeps its place.
QRect FitWindowToScreen(QRect wanted, QSize decoration, QRect available);

// From now on a window about to be shown for the first time is fitted to the screen it opens on: dialogs laid
// out for a larger screen, or at a larger scale factor, would otherwise open partly below it with their buttons
// out of reach. Popups, tooltips and menus are left as the toolkit places them.
// The filter is returned (owned by `app`) so that a test can remove it again by deleting it.
QObject* installScreenFit(QApplication& app);

}  // namespace korva::qt
