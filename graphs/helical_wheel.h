#pragma once
// The helical wheel: a stretch of a sequence projected onto an alpha helix seen down its axis (100 degrees per
// residue, a new ring every 18), the stretch's shifting, and the residue colours with their ".rct" files.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

inline constexpr int kWheelDegreesPerResidue = 100;
inline constexpr int kWheelResiduesPerRing = 18;
inline constexpr int kWheelInnerRadius = 70;    // the circle the connecting lines run on
inline constexpr int kWheelFirstRadius = 90;
inline constexpr int kWheelRingStep = 25;
inline constexpr int kWheelCircleDrop = 10;     // the inner circle sits this far below the centre

// The stretch shown, 1-based and inclusive.
struct WheelStretch {
    int first = 1;
    int last = 8;
    // Both ends limited to 1..length and put in order.
    WheelStretch normalised(int length) const;
    int length() const { return last - first + 1; }
    // Towards the C-terminus unless the stretch already ends there; towards the N-terminus unless it starts at 1.
    WheelStretch shiftedUp(int length) const;
    WheelStretch shiftedDown() const;
};

struct WheelPoint {
    int number = 0;      // 1 for the stretch's first residue
    int position = 0;    // in the sequence
    char residue = ' ';
    int angle = 0;       // degrees, 100 x (number - 1) mod 360
    int ring = 0;        // 0 for the first 18
    double radius = 0;
    // Drawn mirror-wise: x grows to the left of the centre as the angle grows, y upwards from it on screen.
    double x = 0;
    double y = 0;
    double innerX = 0;   // the residue's point on the inner circle (before its drop)
    double innerY = 0;
};
// Points relative to the centre (cx, cy) = (0, 0), unrounded; the window adds its centre and rounds.
std::vector<WheelPoint> WheelPoints(std::string_view residues, WheelStretch stretch);
// The radius of the outermost ring of a stretch of `count` residues.
int WheelOuterRadius(int count);

// Colours as ".rct" files hold them: 0x00BBGGRR, by structure residue index 0..20.
using WheelColour = uint32_t;
inline constexpr WheelColour kWheelColourLimit = 0xFFFFFF;
using WheelColours = std::array<WheelColour, 21>;
WheelColours DefaultWheelColours();
constexpr int WheelRed(WheelColour c) { return static_cast<int>(c & 0xFF); }
constexpr int WheelGreen(WheelColour c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int WheelBlue(WheelColour c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr WheelColour MakeWheelColour(int red, int green, int blue) {
    return static_cast<WheelColour>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

// Twenty lines, the colours of residue index 1..20 as decimal integers.
std::string WriteWheelColours(const WheelColours& colours);
// Reads up to twenty lines over `colours`: a line that is a whole number from 0 to 0xFFFFFF replaces the colour,
// anything else (and every line missing) keeps it.
WheelColours ReadWheelColours(std::string_view text, const WheelColours& colours);

}  // namespace korva
