#pragma once
// Colours that stay readable on the background they are drawn on.

#include <QColor>

namespace korva::qt {

// The contrast ratio of two colours (1 to 21), from their relative luminance.
double ContrastRatio(const QColor& a, const QColor& b);

// `ink` itself where it reads on `background` (contrast at least 4.5:1); else the same hue made lighter on a dark
// background, darker on a light one, just far enough to read. Fixed colours that mean something (navy line
// numbers, blue tree entries) keep their meaning on a light desktop and stay readable on a dark one.
QColor ReadableOn(const QColor& ink, const QColor& background);

// The colours a user chose for white paper (curves, residue inks) as chosen on a light background, and made
// readable as ReadableOn does on a dark one.
QColor ReadableOnDark(const QColor& ink, const QColor& background);

}  // namespace korva::qt
