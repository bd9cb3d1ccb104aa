#pragma once
// Light or dark: what the windows read to keep their fixed colours readable, and a dark scheme for desktops
// whose theme Qt does not follow (KORVA_COLOUR_SCHEME=dark).
#include <QPalette>

class QChart;

namespace korva::qt {

// True when text is drawn light on dark in this palette's views.
bool IsDarkPalette(const QPalette& palette);

// The Fusion style's colours turned dark, with the highlight and links kept blue.
QPalette DarkPalette();

// The program's style: the desktop's, with check boxes kept visible on a dark palette; KORVA_COLOUR_SCHEME=dark in
// the environment gives the Fusion style with DarkPalette(), "light" Fusion with its light palette. Call once,
// after QApplication is made.
void ApplyColourSchemeFromEnvironment();

// A chart drawn in the colours of `palette`: background, plot area, titles, legend and every axis present. The
// series keep their own colours. Printing passes a light palette so that paper stays white.
void FollowPalette(QChart* chart, const QPalette& palette);

}  // namespace korva::qt
