#pragma once
// The print services' printer on Qt: a QPrinter (a real printer, a PDF file or a preview page) drawn on with a
// QPainter. Positions are the printer's device pixels, with the origin at the top left of the printable area.
#include <QFont>

#include <functional>

#include "platform/print_page.h"

class QPainter;
class QPrinter;

namespace korva::qt {

class QtPrintDevice : public PrintDevice {
public:
    // The painter must be active on the printer.
    QtPrintDevice(QPrinter& printer, QPainter& painter);

    int resolutionX() const override;
    int resolutionY() const override;
    int pageWidth() const override;
    int pageHeight() const override;
    int physicalOffsetY() const override;
    void setFontFamily(std::string_view family) override;
    void setFontSize(int points) override;
    int fontSize() const override { return font_.pointSize(); }
    void setFontStyle(PrintFontStyle style) override;
    void setTextAlign(PrintTextAlign align) override { align_ = align; }
    PrintTextAlign textAlign() const override { return align_; }
    void setOpaqueText(bool opaque) override;
    int textWidth(std::string_view text) const override;
    int textHeight(std::string_view text) const override;
    void drawText(int x, int y, std::string_view text) override;
    void drawLine(int x1, int y1, int x2, int y2, int width) override;
    void newPage() override;
    bool endDocument() override;
    void abort() override;
    bool aborted() const override { return aborted_; }
    void setJobTitle(std::string_view title) override;
    void setTextColours(uint32_t ink, uint32_t background) override;
    void drawColouredLine(int x1, int y1, int x2, int y2, int width, uint32_t colour, bool dashed) override;
    std::string todayText() const override;

    // For a body that draws more than lines and text (a chart) on the page the services set up.
    QPainter& painter() { return painter_; }

    // Runs after every new page, so an abort box gets its clicks while a long job prints.
    void setPageStartedHandler(std::function<void()> handler) { pageStarted_ = std::move(handler); }

private:
    void applyFont();

    QPrinter& printer_;
    QPainter& painter_;
    QFont font_;
    PrintTextAlign align_ = PrintTextAlign::Left;
    bool aborted_ = false;
    std::function<void()> pageStarted_;
};

}  // namespace korva::qt
