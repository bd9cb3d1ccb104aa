/*
 * Draws a sequence record as numbered lines of residue cells, and turns mouse, key and wheel input
 * into scrolling, selection changes and picks. relayout derives metrics_ and layout_ from the font
 * and the widget size. It must run before painting or hit testing whenever the font, the letter
 * mode, the record length or the size changes. The scroll bar's value sets firstLine_, the top
 * line that every paint and hit test counts from. paintLines serves both the screen (dirty rows
 * only, with selections inverted over them) and paintAll's whole picture, while selection edits go
 * through selections_ and repaintSelections updates only the lines they touch.
 */
#include "shell/ui/sequence_paint_box.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "core/settings.h"
#include "platform/qt/contrast.h"

namespace korva {

namespace {

// Settings keep colours as 0x00BBGGRR.
QColor settingsColour(int n) {
    // Colour numbers count from 1, so colour n is entry n - 1 and n must be 1 or more.
    const uint32_t value = globalSettings().colours[static_cast<size_t>(n - 1)];
    // The low byte is red: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Settings colour numbers read by the painter: the inks of modified, underlined and highlighted
// residues, the decade ticks, and the boxes round marked residues.
constexpr int kCol4Modified = 4, kCol5Underlined = 5, kCol6Highlighted = 6, kCol11Ticks = 11, kCol12Marks = 12;
// Pixels below the letters of a line for its decade ticks and the drop of its cross-link brackets.
constexpr int kMarkRoom = 4;
// Cross-link bracket pens, picked by LinkBracket::colour, which must lie in 0..3.
const QColor kBracketColours[] = {Qt::red, QColor(224, 128, 0), QColor(224, 0, 128), QColor(224, 224, 224)};

QFont sequenceFont() {
    const Settings& settings = globalSettings();
    // A size below 6 points is raised to 6.
    QFont font(QString::fromStdString(settings.defaults.fontName), std::max(settings.defaults.fontSize, 6));
    font.setStyleHint(QFont::Monospace);
    // A missing face falls back to a fixed-pitch one, never to a proportional font that breaks the columns.
    if (!QFontInfo(font).fixedPitch()) {
        // Each named family is tried in turn, and the first that resolves to a fixed-pitch face is
        // kept.
        for (const char* family : {"Liberation Mono", "DejaVu Sans Mono"}) {
            font.setFamily(family);
            if (QFontInfo(font).fixedPitch()) break;
        }
        // Last resort: the system's fixed font.
        if (!QFontInfo(font).fixedPitch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    }
    return font;
}

}  // namespace

SequencePaintBox::SequencePaintBox(SequenceRecord& record, QWidget* parent) : QWidget(parent), record_(record) {
    setFont(sequenceFont());
    setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking reports moves without a pressed button, so residueHovered follows the
    // pointer.
    setMouseTracking(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    // The bar is the one place firstLine_ is set from: keys, wheel and scrollToLine all change its
    // value, and this handler stores it and repaints.
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        firstLine_ = value;
        update();
    });
    // The decade grouping flag is read from the settings once, at construction, and feeds every
    // layout.
    metrics_.modulo5 = (globalSettings().defaults.displayFlags & kDisplayModulo5) != 0;
    // The layout is computed before the first paint so that hit tests have valid metrics too.
    relayout();
}

void SequencePaintBox::setThreeLetter(bool on) {
    metrics_.threeLetter = on;
    relayout();
}

void SequencePaintBox::resetFont() {
    setFont(sequenceFont());
    relayout();
}

void SequencePaintBox::setShowCleavages(bool on) {
    showCleavages_ = on;
    update();
}

void SequencePaintBox::relayout() {
    const QFontMetrics fm(font());
    // Cell width is taken from "H", as the fixed-pitch font makes every character as wide, and is
    // never below 1 pixel.
    metrics_.charWidth = std::max(fm.horizontalAdvance(QLatin1Char('H')), 1);
    // Room below the letters for the decade ticks and the cross-link brackets, so neither reaches the next line.
    metrics_.lineHeight = std::max(fm.height(), 1) + kMarkRoom;
    metrics_.leftMargin = 2;
    metrics_.paintHeight = height();
    metrics_.paintWidth = width();
    // First pass at the full width: LayoutSequence decides whether every line fits or a scroll bar
    // is needed.
    layout_ = LayoutSequence(record_.length, metrics_);
    if (layout_.scrollBar) {
        // The bar takes room from the lines: lay out again for the narrower box.
        metrics_.paintWidth = width() - scrollBar_->sizeHint().width();
        layout_ = LayoutSequence(record_.length, metrics_);
    }
    scrollBar_->setVisible(layout_.scrollBar);
    // The bar sits at the right edge at full height, whether or not it is shown.
    scrollBar_->setGeometry(width() - scrollBar_->sizeHint().width(), 0, scrollBar_->sizeHint().width(), height());
    scrollBar_->setRange(0, layout_.scrollMaximum);
    scrollBar_->setPageStep(layout_.pageStep);
    // A shorter layout (a wider window, a shorter record) can leave the old top line past the new
    // maximum, so it is clamped before the bar is told.
    firstLine_ = std::clamp(firstLine_, 0, layout_.scrollMaximum);
    scrollBar_->setValue(firstLine_);
    update();
}

// Lines out of range are clamped, and the bar's valueChanged then sets firstLine_ and repaints; an
// unchanged value does nothing.
void SequencePaintBox::scrollToLine(int line) { scrollBar_->setValue(std::clamp(line, 0, layout_.scrollMaximum)); }

int SequencePaintBox::residueAt(QPoint point) const {
    return HitTest(layout_, metrics_, record_.length, firstLine_, point.x(), point.y());
}

QPoint SequencePaintBox::residuePoint(int n) const {
    const CellPoint at = ResiduePixel(layout_, metrics_, n, firstLine_);
    return {at.x, at.y};
}

void SequencePaintBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Painting starts at the scrolled top line, and event->rect() limits the rows built to those
    // that need it.
    paintLines(painter, firstLine_, height(), event->rect(), true);
}

// `top` is the layout line drawn at y 0 and `height` the pixels covered. Dirty rows are drawn
// first, then brackets, then (screen only) the inverted picks and selections, which come last
// because they XOR what is already there.
void SequencePaintBox::paintLines(QPainter& painter, int top, int height, const QRect& dirty, bool withSelections) const {
    const auto residuePoint = [&](int n) {
        const CellPoint at = ResiduePixel(layout_, metrics_, n, top);
        return QPoint(at.x, at.y);
    };
    painter.setFont(font());
    const QFontMetrics fm(font());
    const MassTable& table = globalMassTable();
    const LineOptions options{.threeLetter = metrics_.threeLetter,
                              .showCleavages = showCleavages_,
                              .decadeTicks = (globalSettings().defaults.advanced & 0x10) == 0};
    const int cw = metrics_.charWidth, lh = metrics_.lineHeight, cell = layout_.cellWidth;
    // One extra row covers a partly visible line at the bottom.
    const int rows = height / lh + 1;
    // Glyph runs placed on the cell grid: one call draws a line's plain residues, another each ink colour. Text
    // drawn character by character costs a layout per call, five times a text view's time for a full window.
    // Devices without glyph runs (SVG) get the same characters one cell at a time.
    const bool glyphRuns = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    // The glyph table is rebuilt only when the font has changed.
    if (glyphRuns) ensureGlyphs();
    // Characters per residue cell: 1 in one-letter mode, kThreeLetterCell otherwise; text offsets
    // below step by it.
    const int perCell = metrics_.threeLetter ? kThreeLetterCell : 1;
    // Scratch buffers shared by every drawCells call of one paint.
    std::vector<quint32> glyphs;
    std::vector<QPointF> positions;
    const auto drawCells = [&](const std::string& text, const std::vector<std::pair<int, int>>& cells, int width,
                               qreal baseline, const QColor& ink) {
        // cells: (x, offset of the cell's first character in `text`), `width` characters each.
        if (cells.empty()) return;
        painter.setPen(ink);
        if (!glyphRuns) {
            for (const auto& [x, at] : cells)
                painter.drawText(QPointF(x, baseline), QString::fromLatin1(text.data() + at, width));
            return;
        }
        glyphs.clear();
        positions.clear();
        for (const auto& [x, at] : cells)
            for (int c = 0; c < width; ++c) {
                // The byte is cast unsigned, so codes above 127 index entries 128..255 of the
                // table.
                glyphs.push_back(glyphIndex_[static_cast<uint8_t>(text[static_cast<size_t>(at + c)])]);
                // Character c of a cell sits c character widths right of the cell's x on the
                // shared baseline, so the run keeps the grid whatever the font's own advances.
                positions.emplace_back(x + c * cw, baseline);
            }
        QGlyphRun run;
        run.setRawFont(rawFont_);
        run.setGlyphIndexes(QList<quint32>(glyphs.begin(), glyphs.end()));
        run.setPositions(QList<QPointF>(positions.begin(), positions.end()));
        // The positions are absolute, so the run is drawn at the origin.
        painter.drawGlyphRun(QPointF(0, 0), run);
    };
    // Line numbers are navy, adjusted by ReadableOn until they read on the base colour.
    const QColor numberInk = qt::ReadableOn(QColor(0, 0, 128), palette().color(QPalette::Base));
    const QColor textInk = palette().color(QPalette::Text);
    const QColor paper = palette().color(QPalette::Base);
    // The settings' colours were chosen for white paper: kept there, lightened just enough to read on a dark view,
    // and on a residue's highlight darkened or lightened until they read on it.
    const std::array<QColor, 4> inks = {textInk, qt::ReadableOnDark(settingsColour(kCol4Modified), paper),
                                        qt::ReadableOnDark(settingsColour(kCol5Underlined), paper),
                                        qt::ReadableOnDark(settingsColour(kCol6Highlighted), paper)};
    // Cells grouped by the colour they are drawn in: the four inks first, then inks fitted to highlights.
    std::vector<QColor> inkColours(inks.begin(), inks.end());
    // inked[i] collects the (x, text offset) cells drawn in inkColours[i]; the two vectors always
    // grow together.
    std::vector<std::vector<std::pair<int, int>>> inked(inks.size());
    // Returns the index of an equal colour already listed, or appends the colour with an empty
    // cell list and returns its new index.
    const auto inkIndex = [&](const QColor& colour) {
        for (size_t i = 0; i < inkColours.size(); ++i)
            if (inkColours[i] == colour) return static_cast<uint8_t>(i);
        inkColours.push_back(colour);
        inked.emplace_back();
        return static_cast<uint8_t>(inkColours.size() - 1);
    };
    // inkOf[k] is the ink index of the line's k-th residue; residues absent from line.styled keep
    // 0, the plain text ink.
    std::vector<uint8_t> inkOf;
    std::vector<std::pair<int, int>> numberCells;
    // Rows run from the first to the last one the dirty rectangle touches, never past `rows`: with
    // lh 20 and a dirty band at y 45..90, rows 2 to 4 are painted.
    for (int row = std::max(dirty.top() / lh, 0); row <= std::min(dirty.bottom() / lh, rows); ++row) {
        const SequenceLine line = BuildLine(table, record_, layout_, top + row, options);
        // A first position of 0 is taken as the end of the sequence, and no later row is built.
        if (line.first == 0) break;
        const int y = row * lh;
        // Residues start after the number columns.
        const int x0 = metrics_.leftMargin + kNumberColumns * cw;
        const qreal baseline = y + fm.ascent();
        // The number, right-aligned in its four columns.
        numberCells.clear();
        for (size_t i = 0; i < line.number.size(); ++i)
            if (line.number[i] != ' ')
                numberCells.emplace_back(metrics_.leftMargin + static_cast<int>(i) * cw, static_cast<int>(i));
        // Spaces are skipped, so only the digits are drawn, one character per cell.
        drawCells(line.number, numberCells, 1, baseline, numberInk);
        // Cleared for each line and sized by the line's residue count.
        inkOf.assign(static_cast<size_t>(line.last - line.first + 1), 0);
        for (const StyledResidue& r : line.styled) {
            // Cell x of a residue: with first 61, position 64 and a 10-pixel cell it is x0 + 30.
            const int x = x0 + (r.position - line.first) * cell;
            uint8_t ink = 0;
            switch (r.ink) {
                case ResidueInk::Modified: ink = 1; break;
                case ResidueInk::Underlined: ink = 2; break;
                case ResidueInk::Highlighted: ink = 3; break;
                // Cleavage sites without other styling share the underline ink.
                case ResidueInk::Plain: ink = r.cleavage ? 2 : 0; break;
            }
            if (r.background) {
                const QColor behind = settingsColour(r.background);
                // The background fill covers the whole cell height, mark room included.
                painter.fillRect(QRect(x, y, cell, lh), behind);
                // Plain residues start from black and the others from their settings colour
                // (colours 4, 5 and 6 for inks 1, 2 and 3). That colour is made readable on the
                // background and registered as an extra ink.
                const QColor fitted = qt::ReadableOn(ink == 0 ? QColor(Qt::black) : settingsColour(kCol4Modified + ink - 1), behind);
                ink = inkIndex(fitted);
            }
            inkOf[static_cast<size_t>(r.position - line.first)] = ink;
            // Underlines keep the underline ink of plain paper even over a background, and sit at
            // least one pixel below the baseline.
            if (r.ink == ResidueInk::Underlined) {
                painter.setPen(inks[2]);
                const int under = static_cast<int>(baseline) + std::max(fm.underlinePos(), 1);
                painter.drawLine(x, under, x + cell - 1, under);
            }
        }
        // The cell lists are emptied for each line, but the fitted inks stay listed for later
        // lines.
        for (auto& cells : inked) cells.clear();
        // Each residue of the line joins one ink group, so each colour costs one drawCells call
        // per line.
        for (int p = line.first; p <= line.last; ++p) {
            const int k = p - line.first;
            // The offset k * perCell picks the residue's characters out of line.text.
            inked[inkOf[static_cast<size_t>(k)]].emplace_back(x0 + k * cell, k * perCell);
        }
        for (size_t ink = 0; ink < inked.size(); ++ink) drawCells(line.text, inked[ink], perCell, baseline, inkColours[ink]);
        painter.setPen(qt::ReadableOnDark(settingsColour(kCol12Marks), paper));
        // Marked residues get a box just inside their cell.
        for (int p : line.marked) painter.drawRect(x0 + (p - line.first) * cell, y, cell - 1, lh - 1);
        painter.setPen(qt::ReadableOnDark(settingsColour(kCol11Ticks), paper));
        for (int p : line.decades) {
            const int x = x0 + (p - line.first) * cell;
            // In three-letter mode the decade number (p / 10) is printed small over the cell's
            // fourth character; in one-letter mode a tick drops through the mark room under the
            // residue's middle.
            if (metrics_.threeLetter) {
                QFont small = font();
                // Three points smaller, but never below 6.
                small.setPointSize(std::max(font().pointSize() - 3, 6));
                painter.setFont(small);
                // Raised to the top of the line, so the number does not sit on the "-" that ends the code.
                painter.drawText(x + 3 * cw, y + QFontMetrics(small).ascent(), QString::number(p / 10));
                // The line font is restored for the next cells.
                painter.setFont(font());
            } else {
                painter.drawLine(x + cw / 2, y + lh - kMarkRoom, x + cw / 2, y + lh - 1);
            }
        }
    }
    // A nonzero cysteine state of the mass table is passed as `reduced` to choose the brackets.
    const bool reduced = CysState(table) != 0;
    for (const LinkBracket& b : CrossLinkBrackets(record_, reduced)) {
        // Bracket ends start just above the mark room, under the middle of each residue's cell.
        const QPoint a = residuePoint(b.first) + QPoint(cell / 2, lh - kMarkRoom - 1);
        const QPoint c = residuePoint(b.second) + QPoint(cell / 2, lh - kMarkRoom - 1);
        // Brackets with both ends above the band, or both below it, are skipped.
        if (std::max(a.y(), c.y()) < 0 || std::min(a.y(), c.y()) > height) continue;
        painter.setPen(QPen(kBracketColours[b.colour], 2));
        const int drop = 3;
        // With both ends on one line a U joins them under the letters; ends on different lines get
        // only their short drops.
        if (a.y() == c.y()) {
            painter.drawPolyline(QPolygon({a, a + QPoint(0, drop), c + QPoint(0, drop), c}));
        } else {
            painter.drawLine(a, a + QPoint(0, drop));
            painter.drawLine(c, c + QPoint(0, drop));
        }
    }
    // paintAll stops here: pictures carry no picks or selections.
    if (!withSelections) return;
    // Selections are shown inverted, as the highlight backgrounds they cover stay readable through them.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // XOR with white inverts every pixel of the cell; positions outside 1..length are ignored, and
    // only cells at least partly in the band are filled.
    for (int p : inverted_) {
        if (p < 1 || p > record_.length) continue;
        const QPoint at = residuePoint(p);
        if (at.y() + lh >= 0 && at.y() <= height) painter.fillRect(QRect(at.x(), at.y(), cell, lh), Qt::white);
    }
    // Each of the three selections is filled one run per line, not one residue at a time.
    for (int k = 1; k <= 3; ++k) {
        const Selection& s = selections_[k];
        if (!s.active) continue;
        for (int p = s.first; p <= s.last;) {
            // A run ends at the end of p's line or at the selection's end, whichever comes first:
            // with 60 a line, p 58 and last 130 give runs 58..60, 61..120 and 121..130.
            const int lineEnd = std::min(s.last, ((p - 1) / layout_.residuesPerLine + 1) * layout_.residuesPerLine);
            const QPoint at = residuePoint(p);
            // The first run below the band ends the loop; runs above it are stepped over without
            // filling.
            if (at.y() > height) break;
            if (at.y() + lh >= 0) painter.fillRect(QRect(at.x(), at.y(), (lineEnd - p + 1) * cell, lh), Qt::white);
            p = lineEnd + 1;
        }
    }
}

// Builds the byte-to-glyph table for the current font and keeps it until font() differs from the
// font it was built for.
void SequencePaintBox::ensureGlyphs() const {
    if (rawFont_.isValid() && glyphFont_ == font()) return;
    glyphFont_ = font();
    rawFont_ = QRawFont::fromFont(glyphFont_);
    QString all;
    // All 256 Latin-1 codes in order, so index c of the result is the glyph of byte c.
    for (int c = 0; c < 256; ++c) all += QChar::fromLatin1(static_cast<char>(c));
    const QList<quint32> indexes = rawFont_.glyphIndexesForString(all);
    // Bounded by the returned count; any entry not returned keeps its old value.
    for (int c = 0; c < 256 && c < indexes.size(); ++c) glyphIndex_[static_cast<size_t>(c)] = indexes[c];
}

QSize SequencePaintBox::pictureSize() const {
    // Residue columns, the number columns and one spare: 60 one-letter residues give 60 +
    // kNumberColumns + 1 columns.
    const int columns = layout_.residuesPerLine * (metrics_.threeLetter ? kThreeLetterCell : 1) + kNumberColumns + 1;
    // At least one line high, plus 4 pixels below.
    return {metrics_.leftMargin + columns * metrics_.charWidth, std::max(layout_.lines, 1) * metrics_.lineHeight + 4};
}

void SequencePaintBox::paintAll(QPainter& painter) const {
    painter.setFont(font());
    const QSize size = pictureSize();
    // The picture paints its own background, since no widget auto-fill covers it.
    painter.fillRect(QRect(QPoint(0, 0), size), palette().color(QPalette::Base));
    paintLines(painter, 0, size.height(), QRect(QPoint(0, 0), size), false);
}

// Every resize lays the lines out again, which also moves and resizes the scroll bar.
void SequencePaintBox::resizeEvent(QResizeEvent*) { relayout(); }

void SequencePaintBox::announce(const SelectionSet& before) {
    // Only an active current selection 1 is reported with its range; any other state reports 0/0.
    const int current = selections_.current();
    if (current == 1 && selections_[1].active) emit selectionChanged(selections_[1].first, selections_[1].last);
    else emit selectionChanged(0, 0);
    repaintSelections(before);
}

void SequencePaintBox::repaintSelections(const SelectionSet& before) {
    // Only the lines a changed selection covers, before or after: a drag over a long sequence repaints a line or
    // two, not the whole view.
    const int perLine = std::max(layout_.residuesPerLine, 1);
    int low = std::numeric_limits<int>::max(), high = -1;
    const auto cover = [&](const Selection& s) {
        if (!s.active) return;
        low = std::min(low, (s.first - 1) / perLine);
        high = std::max(high, (s.last - 1) / perLine);
    };
    for (int k = 1; k <= 3; ++k) {
        const Selection& was = before[k];
        const Selection& is = selections_[k];
        // Unchanged selections add nothing; a changed one covers both its old and its new lines,
        // so the old inversion is erased too.
        if (was.active == is.active && was.first == is.first && was.last == is.last) continue;
        cover(was);
        cover(is);
    }
    // No selection changed: nothing is repainted.
    if (high < 0) return;
    const int lh = metrics_.lineHeight;
    // Lines are turned into widget y relative to the scrolled top, and the intersection cuts away
    // whatever lies outside the view.
    const QRect lines(0, (low - firstLine_) * lh, width(), (high - low + 1) * lh);
    const QRect dirty = lines.intersected(rect());
    if (!dirty.isEmpty()) update(dirty);
}

void SequencePaintBox::startPicking(std::vector<int> inverted) {
    // Picking is set before the repaint, so from now on left clicks go to residuePicked.
    picking_ = true;
    setInverted(std::move(inverted));
}

void SequencePaintBox::setInverted(std::vector<int> inverted) {
    inverted_ = std::move(inverted);
    update();
}

void SequencePaintBox::mousePressEvent(QMouseEvent* event) {
    if (picking_) {
        // Only left clicks pick; other buttons do nothing while picking, and the selections stay
        // untouched.
        if (event->button() == Qt::LeftButton) emit residuePicked(residueAt(event->position().toPoint()));
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // The click takes the focus so that the arrow keys reach this widget.
    setFocus();
    const SelectionSet before = selections_;
    // The Shift state goes to press with the residue; a refused press beeps and repaints nothing.
    if (!selections_.press(residueAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier)) {
        QApplication::beep();
        return;
    }
    // A press alone emits no selectionChanged: announce follows on drag or release.
    repaintSelections(before);
}

void SequencePaintBox::mouseMoveEvent(QMouseEvent* event) {
    const int n = residueAt(event->position().toPoint());
    // Hover is reported on every move, whether or not a button is down, picking included.
    emit residueHovered(n);
    if (!(event->buttons() & Qt::LeftButton) || picking_) return;
    const SelectionSet before = selections_;
    if (selections_.drag(n)) announce(before);
}

void SequencePaintBox::mouseReleaseEvent(QMouseEvent* event) {
    if (picking_) {
        // Only a right-button release ends picking: the inverted residues are cleared before the
        // window is told.
        if (event->button() == Qt::RightButton) {
            picking_ = false;
            inverted_.clear();
            update();
            emit pickingEnded();
        }
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    const SelectionSet before = selections_;
    selections_.release();
    announce(before);
}

void SequencePaintBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // Two quick clicks while picking are two picks.
    if (picking_) return mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    // The first click's press and release have already been handled by the time the double click
    // arrives.
    emit residueDoubleClicked(residueAt(event->position().toPoint()));
}

void SequencePaintBox::keyPressEvent(QKeyEvent* event) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
        // Up and Down step one line; scrollToLine's clamp stops them at either end.
        case Qt::Key_Up: scrollToLine(firstLine_ - 1); return;
        case Qt::Key_Down: scrollToLine(firstLine_ + 1); return;
        case Qt::Key_PageUp: scrollToLine(firstLine_ - layout_.pageStep); return;
        case Qt::Key_PageDown: scrollToLine(firstLine_ + layout_.pageStep); return;
        // Home and End act only with Control, and are used up without it.
        case Qt::Key_Home: if (control) scrollToLine(0); return;
        case Qt::Key_End: if (control) scrollToLine(layout_.scrollMaximum); return;
        case Qt::Key_Left:
        case Qt::Key_Right: {
            unsigned modifiers = kNoModifier;
            if (event->modifiers() & Qt::ShiftModifier) modifiers |= kShift;
            if (control) modifiers |= kControl;
            const SelectionKey key = event->key() == Qt::Key_Left ? SelectionKey::Left : SelectionKey::Right;
            const SelectionSet before = selections_;
            if (selections_.key(key, modifiers, record_.length, firstLine_ * layout_.residuesPerLine + 1)) {
                // The selection's focus residue is reported as hovered, so the panels follow the
                // keys.
                emit residueHovered(selections_.focus());
                announce(before);
            }
            return;
        }
        default: QWidget::keyPressEvent(event);
    }
}

void SequencePaintBox::wheelEvent(QWheelEvent* event) {
    // One wheel notch of 120 eighths of a degree scrolls 3 lines; turning it forward scrolls back
    // towards the start.
    scrollToLine(firstLine_ - event->angleDelta().y() / 40);
    event->accept();
}

}  // namespace korva
