#include "graphs/helical_wheel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "graphs/secondary_structure.h"
#include "platform/text_util.h"

namespace korva {

WheelStretch WheelStretch::normalised(int length) const {
    const int top = std::max(length, 1);
    WheelStretch s{std::clamp(first, 1, top), std::clamp(last, 1, top)};
    if (s.first > s.last) std::swap(s.first, s.last);
    return s;
}

WheelStretch WheelStretch::shiftedUp(int length) const {
    return last < length ? WheelStretch{first + 1, last + 1} : *this;
}

WheelStretch WheelStretch::shiftedDown() const { return first > 1 ? WheelStretch{first - 1, last - 1} : *this; }

int WheelOuterRadius(int count) {
    return kWheelFirstRadius + kWheelRingStep * ((std::max(count, 1) - 1) / kWheelResiduesPerRing);
}

std::vector<WheelPoint> WheelPoints(std::string_view residues, WheelStretch stretch) {
    std::vector<WheelPoint> points;
    if (residues.empty()) return points;
    const WheelStretch s = stretch.normalised(static_cast<int>(residues.size()));
    points.reserve(static_cast<size_t>(s.length()));
    for (int i = 0; i <= s.last - s.first; ++i) {
        WheelPoint p;
        p.number = i + 1;
        p.position = s.first + i;
        p.residue = residues[static_cast<size_t>(p.position - 1)];
        p.angle = kWheelDegreesPerResidue * i % 360;
        p.ring = i / kWheelResiduesPerRing;
        p.radius = kWheelFirstRadius + kWheelRingStep * p.ring;
        const double theta = p.angle * std::numbers::pi / 180;
        p.x = -p.radius * std::sin(theta);
        p.y = -p.radius * std::cos(theta);
        p.innerX = -kWheelInnerRadius * std::sin(theta);
        p.innerY = -kWheelInnerRadius * std::cos(theta);
        points.push_back(p);
    }
    return points;
}

WheelColours DefaultWheelColours() {
    constexpr WheelColour blue = 0xFF0000, aqua = 0xFFFF00, yellow = 0x00FFFF, fuchsia = 0xFF00FF, red = 0x0000FF;
    WheelColours colours{};
    const auto paint = [&](std::string_view letters, WheelColour colour) {
        for (char letter : letters) colours[static_cast<size_t>(StructureResidueIndex(letter))] = colour;
    };
    paint("DNEQKR", blue);
    paint("TSH", aqua);
    paint("PGCM", yellow);
    paint("A", fuchsia);
    paint("VILYFW", red);
    return colours;
}

std::string WriteWheelColours(const WheelColours& colours) {
    std::string text;
    for (size_t i = 1; i < colours.size(); ++i) text += std::to_string(colours[i]) + "\r\n";
    return text;
}

WheelColours ReadWheelColours(std::string_view text, const WheelColours& colours) {
    WheelColours result = colours;
    size_t index = 1;
    while (index < result.size() && !text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = trimBlanks(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        uint64_t value = 0;
        const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        // Anything but a whole number that is a colour keeps the colour there was.
        if (!line.empty() && error == std::errc() && rest == line.data() + line.size() && value <= kWheelColourLimit)
            result[index] = static_cast<WheelColour>(value);
        ++index;
    }
    return result;
}

}  // namespace korva
