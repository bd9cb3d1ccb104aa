/*
 * Measures the contrast between two colours from their relative luminance and lightens or darkens
 * an ink until it reads on a background. ReadableOn tries the ink first, then mixes it in
 * twentieths towards white or black. ReadableOnDark changes colours only on dark backgrounds.
 */
#include "platform/qt/contrast.h"

#include <algorithm>
#include <cmath>

namespace korva::qt {

namespace {

// Turns an sRGB channel from 0 to 1 into linear light: a straight line near black and a power
// curve above it.
double channel(double value) { return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); }

double luminance(const QColor& c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

constexpr double kReadable = 4.5;

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    // The extremes are white on black, (1 + 0.05) / (0 + 0.05) = 21, and a colour on itself, 1;
    // the order of the arguments does not matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& ink, const QColor& background) {
    if (ContrastRatio(ink, background) >= kReadable) return ink;
    // The target is white when the background's luminance is below 0.5 and black otherwise.
    const QColor target = luminance(background) < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
    // Mixed towards white (or black) in twentieths until it reads; the last step is the target itself.
    for (int step = 1; step <= 20; ++step) {
        const double t = step / 20.0;
        const QColor mixed = QColor::fromRgbF(static_cast<float>(ink.redF() + (target.redF() - ink.redF()) * t),
                                              static_cast<float>(ink.greenF() + (target.greenF() - ink.greenF()) * t),
                                              static_cast<float>(ink.blueF() + (target.blueF() - ink.blueF()) * t));
        if (ContrastRatio(mixed, background) >= kReadable) return mixed;
    }
    return target;
}

QColor ReadableOnDark(const QColor& ink, const QColor& background) {
    // On a light background the ink comes back unchanged, even when its contrast is below 4.5.
    return luminance(background) < 0.5 ? ReadableOn(ink, background) : ink;
}

}  // namespace korva::qt
