#pragma once
// The colours of the settings' colour table as Qt colours: the chart series are COL7..COL10, and an own-drawn
// graph's curves take COL7 onwards in table order.
#include <QColor>

namespace korva::graphs {

// Colour COLn (1..16) of the settings; black for a number outside the table.
QColor settingsColour(int n);
// Stores a colour into COLn of the settings.
void setSettingsColour(int n, const QColor& colour);
// Each of red, green and blue halved: the line pen of a chart series.
QColor halfBright(const QColor& colour);

}  // namespace korva::graphs
