#include "platform/qt/print_device.h"

#include <QDate>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

#include "platform/qt/qt_text.h"

namespace korva::qt {

QtPrintDevice::QtPrintDevice(QPrinter& printer, QPainter& painter) : printer_(printer), painter_(painter) {
    font_ = QFont(QStringLiteral("Arial"), 10);
    font_.setStyleHint(QFont::SansSerif);
    applyFont();
    painter_.setBackground(Qt::white);
    painter_.setPen(QPen(Qt::black));
}

int QtPrintDevice::resolutionX() const { return printer_.logicalDpiX(); }
int QtPrintDevice::resolutionY() const { return printer_.logicalDpiY(); }
int QtPrintDevice::pageWidth() const { return printer_.width(); }
int QtPrintDevice::pageHeight() const { return printer_.height(); }

int QtPrintDevice::physicalOffsetY() const {
    return printer_.pageLayout().paintRectPixels(printer_.resolution()).top();
}

void QtPrintDevice::applyFont() {
    if (painter_.isActive()) painter_.setFont(font_);
}

void QtPrintDevice::setFontFamily(std::string_view family) {
    font_.setFamily(fromCp1252(family));
    // Where the named family is not installed, the fallback must keep its pitch: residue columns line up.
    font_.setStyleHint(family.find("Courier") != std::string_view::npos ? QFont::TypeWriter : QFont::SansSerif);
    applyFont();
}

void QtPrintDevice::setFontSize(int points) {
    font_.setPointSize(points > 0 ? points : 1);
    applyFont();
}

void QtPrintDevice::setFontStyle(PrintFontStyle style) {
    font_.setBold(style == PrintFontStyle::Bold);
    font_.setItalic(style == PrintFontStyle::Italic);
    font_.setUnderline(style == PrintFontStyle::Underline);
    applyFont();
}

void QtPrintDevice::setOpaqueText(bool opaque) {
    if (painter_.isActive()) painter_.setBackgroundMode(opaque ? Qt::OpaqueMode : Qt::TransparentMode);
}

int QtPrintDevice::textWidth(std::string_view text) const {
    return QFontMetrics(font_, &printer_).horizontalAdvance(fromCp1252(text));
}

int QtPrintDevice::textHeight(std::string_view) const { return QFontMetrics(font_, &printer_).height(); }

void QtPrintDevice::drawText(int x, int y, std::string_view text) {
    const QString line = fromCp1252(text);
    const QFontMetrics metrics(font_, &printer_);
    if (align_ == PrintTextAlign::Center) x -= metrics.horizontalAdvance(line) / 2;
    // The services place the top of the text; Qt places the baseline.
    painter_.drawText(x, y + metrics.ascent(), line);
}

void QtPrintDevice::drawLine(int x1, int y1, int x2, int y2, int width) {
    const QPen previous = painter_.pen();
    painter_.setPen(QPen(Qt::black, width > 0 ? width : 1));
    painter_.drawLine(x1, y1, x2, y2);
    painter_.setPen(previous);
}

namespace {
QColor fromBgr(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
}  // namespace

void QtPrintDevice::setTextColours(uint32_t ink, uint32_t background) {
    painter_.setPen(fromBgr(ink));
    painter_.setBackground(QBrush(fromBgr(background)));
}

void QtPrintDevice::drawColouredLine(int x1, int y1, int x2, int y2, int width, uint32_t colour, bool dashed) {
    const QPen previous = painter_.pen();
    painter_.setPen(QPen(fromBgr(colour), width > 0 ? width : 1, dashed ? Qt::DashLine : Qt::SolidLine));
    painter_.drawLine(x1, y1, x2, y2);
    painter_.setPen(previous);
}

void QtPrintDevice::newPage() {
    printer_.newPage();
    if (pageStarted_) pageStarted_();
}

bool QtPrintDevice::endDocument() {
    if (!painter_.isActive()) return false;
    return painter_.end() && printer_.printerState() != QPrinter::Error;
}

void QtPrintDevice::abort() {
    if (aborted_) return;
    aborted_ = true;
    printer_.abort();
    if (painter_.isActive()) painter_.end();
}

void QtPrintDevice::setJobTitle(std::string_view title) {
    // Qt fixes the title when the document begins; the service sets it before.
    if (!painter_.isActive()) printer_.setDocName(fromCp1252(title));
}

std::string QtPrintDevice::todayText() const {
    return toCp1252(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
}

}  // namespace korva::qt
