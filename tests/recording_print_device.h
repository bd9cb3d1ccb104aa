#pragma once
// A printer for tests: it records what a print job draws, page by page, and measures text by a fixed rule
// (a character is half its point size wide, a line its point size high), so expected positions can be worked
// out by hand.
#include <string>
#include <vector>

#include "platform/print_page.h"

namespace korva::test {

class RecordingPrintDevice : public PrintDevice {
public:
    struct Text {
        int page, x, y, points;
        std::string text;
        PrintFontStyle style;
        PrintTextAlign align;
    };
    struct Line {
        int page, x1, y1, x2, y2, width;
    };

    RecordingPrintDevice(int dpi, int width, int height, int offsetY = 0)
        : dpi_(dpi), width_(width), height_(height), offsetY_(offsetY) {}

    int resolutionX() const override { return dpi_; }
    int resolutionY() const override { return dpi_; }
    int pageWidth() const override { return width_; }
    int pageHeight() const override { return height_; }
    int physicalOffsetY() const override { return offsetY_; }
    void setFontFamily(std::string_view family) override { family_ = family; }
    void setFontSize(int points) override { points_ = points; }
    int fontSize() const override { return points_; }
    void setFontStyle(PrintFontStyle style) override { style_ = style; }
    void setTextAlign(PrintTextAlign align) override { align_ = align; }
    PrintTextAlign textAlign() const override { return align_; }
    void setOpaqueText(bool opaque) override { opaque_ = opaque; }
    int textWidth(std::string_view text) const override {
        return static_cast<int>(text.size()) * points_ * dpi_ / 144 * (style_ == PrintFontStyle::Bold ? 2 : 1);
    }
    int textHeight(std::string_view) const override { return points_ * dpi_ / 72; }
    void drawText(int x, int y, std::string_view text) override {
        texts.push_back({pages, x, y, points_, std::string(text), style_, align_});
    }
    void drawLine(int x1, int y1, int x2, int y2, int width) override {
        lines.push_back({pages, x1, y1, x2, y2, width});
    }
    void newPage() override { ++pages; }
    bool endDocument() override { ++ended; return true; }
    void abort() override { aborted_ = true; }
    bool aborted() const override { return aborted_; }
    void setJobTitle(std::string_view title) override { jobTitle = title; }
    std::string todayText() const override { return "13/12/2026"; }

    std::vector<Text> texts;
    std::vector<Line> lines;
    int pages = 1;
    int ended = 0;
    std::string jobTitle = "KORVA - test";
    std::string family_;
    bool opaque_ = false;

private:
    int dpi_, width_, height_, offsetY_;
    int points_ = 10;
    PrintFontStyle style_ = PrintFontStyle::Normal;
    PrintTextAlign align_ = PrintTextAlign::Left;
    bool aborted_ = false;
};

}  // namespace korva::test
