/*
 * Decides whether a palette is dark from its view background, builds the program's dark palette,
 * installs the program style from the environment and recolours charts to a palette.
 * ApplyColourSchemeFromEnvironment wraps either Fusion or the current style in
 * ReadableIndicatorStyle and then sets DarkPalette or Fusion's standard palette when the
 * environment asks for one. ReadableIndicatorStyle and FollowPalette both call IsDarkPalette on
 * the palette they are given, so check box frames and chart grids change with the palette in use
 * rather than with the environment setting.
 */
#include "platform/qt/colour_scheme.h"

#include <QAbstractAxis>
#include <QApplication>
#include <QChart>
#include <QLegend>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace korva::qt {

bool IsDarkPalette(const QPalette& palette) {
    // Lightness runs from 0 to 255, so the cut is at the middle: DarkPalette's base (30, 30, 32)
    // counts as dark, and a white base as light.
    return palette.color(QPalette::Base).lightness() < 128;
}

QPalette DarkPalette() {
    QPalette p;
    const QColor window(45, 45, 48), base(30, 30, 32), text(228, 228, 228), disabled(130, 130, 130);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(40, 40, 44));
    p.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(55, 55, 58));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(255, 110, 110));
    p.setColor(QPalette::Light, QColor(80, 80, 84));
    p.setColor(QPalette::Midlight, QColor(66, 66, 70));
    p.setColor(QPalette::Mid, QColor(40, 40, 42));
    p.setColor(QPalette::Dark, QColor(25, 25, 27));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(42, 110, 200));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(110, 170, 255));
    p.setColor(QPalette::LinkVisited, QColor(170, 140, 255));
    // Only the three text roles get a disabled colour; every other role keeps its active colour
    // when disabled.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Light, QColor(45, 45, 48));
    return p;
}

namespace {

// The desktop's style, with check boxes that stay visible on a dark palette: styles draw their frames in a shade
// of the window colour, which on a dark desktop is almost the colour of the view behind them.
class ReadableIndicatorStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // The style's own drawing comes first, so the extra frame is painted over the indicator and
    // never replaces it.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        // Only check box indicators, in dialogs and in item views, get the frame, and only while
        // the palette passed in the option is dark; on a light palette the base drawing stands
        // alone.
        if ((element != PE_IndicatorCheckBox && element != PE_IndicatorItemViewItemCheck) || !IsDarkPalette(option->palette))
            return;
        painter->save();
        QColor frame = option->palette.color(QPalette::Text);
        // The frame is the text colour at 60% opacity when enabled and at 30% when disabled, so a
        // disabled box still looks fainter.
        frame.setAlphaF(option->state & State_Enabled ? 0.6f : 0.3f);
        painter->setPen(QPen(frame, 1));
        painter->setBrush(Qt::NoBrush);
        const QRect box = option->rect;
        // A square two dots smaller than the shorter side, centred: for a 16 × 13 box, side is 11
        // and the rectangle starts 2 dots right and 1 dot down; a width of side - 1 with a one-dot
        // pen gives an outline side dots across.
        const int side = std::min(box.width(), box.height()) - 2;
        painter->drawRect(QRect(box.left() + (box.width() - side) / 2, box.top() + (box.height() - side) / 2, side - 1, side - 1));
        painter->restore();
    }
};

}  // namespace

void ApplyColourSchemeFromEnvironment() {
    const char* scheme = std::getenv("KORVA_COLOUR_SCHEME");
    const bool dark = scheme && std::strcmp(scheme, "dark") == 0;
    const bool light = scheme && std::strcmp(scheme, "light") == 0;
    // Either choice makes a new style object, because the proxy takes ownership of its base.
    QStyle* base = dark || light ? QStyleFactory::create(QStringLiteral("Fusion"))
                                 : QStyleFactory::create(QApplication::style()->name());
    // When the factory returns null, the style stays as it was, but the palette below is still
    // applied.
    if (base) QApplication::setStyle(new ReadableIndicatorStyle(base));
    if (dark) QApplication::setPalette(DarkPalette());
    else if (light) QApplication::setPalette(QApplication::style()->standardPalette());
}

void FollowPalette(QChart* chart, const QPalette& palette) {
    const QColor ink = palette.color(QPalette::Text);
    const QColor paper = palette.color(QPalette::Base);
    QColor grid = palette.color(QPalette::Mid);
    // The grid uses fixed greys, light grey on a light palette and dark grey on a dark one, so it
    // stays fainter than the axis lines drawn in the ink colour.
    if (!IsDarkPalette(palette)) grid = QColor(220, 220, 220);
    else grid = QColor(70, 70, 74);
    chart->setBackgroundBrush(paper);
    chart->setBackgroundPen(Qt::NoPen);
    chart->setTitleBrush(ink);
    chart->legend()->setLabelColor(ink);
    // Only axes attached to the chart at the time of the call change colour; axes added later keep
    // their own colours.
    for (QAbstractAxis* axis : chart->axes()) {
        axis->setLabelsColor(ink);
        axis->setTitleBrush(ink);
        axis->setLinePenColor(ink);
        axis->setGridLineColor(grid);
    }
}

}  // namespace korva::qt
