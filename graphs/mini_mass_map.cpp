#include "graphs/mini_mass_map.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace korva {

MiniMassMap::MiniMassMap() {
    const struct {
        int style;
        int steps;
        const char* caption;
    } kLists[kMiniMapLists] = {{0, 3, "Peptides"}, {1, 3, "1 missed clv."}, {2, 2, "Match"},
                               {4, 1, "Mod. match"}, {9, 2, "Non-match"}, {0, 2, ""}};
    for (int i = 0; i < kMiniMapLists; ++i) {
        lists_[static_cast<size_t>(i)].style = kLists[i].style;
        lists_[static_cast<size_t>(i)].heightSteps = kLists[i].steps;
        lists_[static_cast<size_t>(i)].caption = kLists[i].caption;
    }
}

void MiniMassMap::setWindow(double low, double high) {
    if (!std::isfinite(low) || !std::isfinite(high)) return;
    if (low > high) std::swap(low, high);
    if (high - low < 1) high = low + 1;
    low_ = low;
    high_ = high;
}

void MiniMassMap::reset() {
    low_ = kMiniMapLow;
    high_ = kMiniMapHigh;
    anchor_ = -1;
}

void MiniMassMap::setMarks(int index, std::vector<double> masses) {
    if (index < 0 || index >= kMiniMapLists) return;
    if (masses.size() > kMaxMiniMapMarks) masses.resize(kMaxMiniMapMarks);
    lists_[static_cast<size_t>(index)].masses = std::move(masses);
}

void MiniMassMap::click(double mass) {
    if (anchor_ < 0) {
        anchor_ = std::max(0.0, mass);
        return;
    }
    setWindow(anchor_, mass);
    anchor_ = -1;
}

double MiniMassMap::pixelOf(double mass, double width) const { return (mass - low_) * width / (high_ - low_); }

double MiniMassMap::massAt(double pixel, double width) const {
    return width > 0 ? low_ + pixel * (high_ - low_) / width : low_;
}

std::vector<MiniMapTick> MiniMassMap::ticks() const {
    std::vector<MiniMapTick> ticks;
    // A window of a million daltons would ask for 20,000 ticks per redraw; no map is drawn that wide.
    if ((high_ - low_) / 50 > 100'000) return ticks;
    for (double mass = std::ceil(low_ / 50) * 50; mass <= high_; mass += 50)
        ticks.push_back({mass, std::fmod(mass, 500) == 0});
    return ticks;
}

double MiniMassMap::strokeLength(int index, double height) const {
    return lists_[static_cast<size_t>(index)].heightSteps * height * 2 / 15;
}

double MiniMassMap::printedStrokeWidth(int index, double digitWidth) const {
    const int style = lists_[static_cast<size_t>(index)].style;
    double width = digitWidth / 12;
    if (style & (2 | 8)) width *= 3;
    if (style & 4) width *= 5;
    return width;
}

}  // namespace korva
