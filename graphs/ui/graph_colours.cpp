#include "graphs/ui/graph_colours.h"

#include "core/settings.h"

namespace korva::graphs {

QColor settingsColour(int n) {
    if (n < 1 || n > kColourSlots) return Qt::black;
    const uint32_t value = globalSettings().colours[static_cast<size_t>(n - 1)];   // 0x00BBGGRR
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

void setSettingsColour(int n, const QColor& colour) {
    if (n < 1 || n > kColourSlots) return;
    globalSettings().colours[static_cast<size_t>(n - 1)] =
        static_cast<uint32_t>(colour.red()) | (static_cast<uint32_t>(colour.green()) << 8) |
        (static_cast<uint32_t>(colour.blue()) << 16);
}

QColor halfBright(const QColor& colour) { return QColor(colour.red() / 2, colour.green() / 2, colour.blue() / 2); }

}  // namespace korva::graphs
