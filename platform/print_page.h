#pragma once
// The shared print services: a print job places text lines, rules and page numbers on pages of an abstract
// printer (PrintDevice), all positions in printer dots. Every printout of the program goes through these calls,
// so margins, page breaks, footers and the title block look the same whatever window prints.
//
// A page, in dots (y grows downwards; the origin is the top left corner of the printable area):
//
//   0 ┌──────────────────────────────────────────┐
//     │ left                                     │  first page: lines start at y = 0 + their advance
//     │ ←──→ text at (left + x, y)               │  later pages: at y = top
//     │                                          │
//     │                                          │  a line whose y reaches height - top breaks the page
//     │               page N                     │  footer at (width / 2, height - top / 2), 7 pt
//     └──────────────────────────────────────────┘ height
#include <cstdint>
#include <string>
#include <string_view>

namespace korva {

enum class PrintFontStyle { Normal, Bold, Italic, Underline };
enum class PrintTextAlign { Left, Center };

// What a print job draws on. The Qt half maps it to QPrinter and QPainter; tests record the calls.
// Text is CP1252 bytes like every other text of the engine; y of drawText is the top of the text.
class PrintDevice {
public:
    virtual ~PrintDevice() = default;
    virtual int resolutionX() const = 0;
    virtual int resolutionY() const = 0;
    // The printable area, in dots.
    virtual int pageWidth() const = 0;
    virtual int pageHeight() const = 0;
    // Distance of the printable area from the paper's top edge, in dots.
    virtual int physicalOffsetY() const = 0;

    virtual void setFontFamily(std::string_view family) = 0;
    virtual void setFontSize(int points) = 0;
    virtual int fontSize() const = 0;
    virtual void setFontStyle(PrintFontStyle style) = 0;
    virtual void setTextAlign(PrintTextAlign align) = 0;
    virtual PrintTextAlign textAlign() const = 0;
    // Text drawn on an opaque white background instead of over what is there.
    virtual void setOpaqueText(bool opaque) = 0;
    virtual int textWidth(std::string_view text) const = 0;
    virtual int textHeight(std::string_view text) const = 0;

    virtual void drawText(int x, int y, std::string_view text) = 0;
    virtual void drawLine(int x1, int y1, int x2, int y2, int width) = 0;
    virtual void newPage() = 0;
    // Ends the document: false when the printer or the file failed.
    virtual bool endDocument() = 0;
    // Abandons the document; from then on aborted() is true.
    virtual void abort() = 0;
    virtual bool aborted() const = 0;
    virtual void setJobTitle(std::string_view title) = 0;

    // Colours are 0x00BBGGRR, as in the settings' colour table. A device without colour keeps black on white and
    // solid lines, and loses nothing but the colour.
    static constexpr uint32_t kBlack = 0x000000;
    static constexpr uint32_t kWhite = 0xFFFFFF;
    // Ink of the text drawn from now on, and the background under it while text is opaque.
    virtual void setTextColours(uint32_t /*ink*/, uint32_t /*background*/) {}
    virtual void drawColouredLine(int x1, int y1, int x2, int y2, int width, uint32_t /*colour*/, bool /*dashed*/) {
        drawLine(x1, y1, x2, y2, width);
    }

    // Today's date in the short date format of the user's locale.
    virtual std::string todayText() const;
};

// One print job's place on the page, in dots. Invariant after StartPrintPage: device is set, page >= 1.
struct PrintPage {
    PrintDevice* device = nullptr;
    int32_t left = 0;
    int32_t top = 0;
    int32_t stepSixth = 0;
    int32_t stepQuarter = 0;
    int32_t stepTenth = 0;
    int32_t resolutionX = 0;
    int32_t resolutionY = 0;
    int32_t widthX = 0;
    int32_t widthXxx = 0;
    int32_t widthXxxDash = 0;
    int32_t heightXy = 0;
    int32_t y = 0;       // the last line written
    int32_t page = 1;    // the page being written
};

constexpr std::string_view kPrintProgramLine = "KORVA32 7.00.1";
constexpr size_t kPrintTitleLength = 40;
constexpr int kPrintFooterPoints = 7;

// Fills margins, steps and resolutions from the device; y = 0, page = 1. Left margin 0.4 inch; top margin a fifth
// of an inch, or the printer's unprintable top plus a twentieth of an inch when that is more.
void StartPrintPage(PrintDevice& device, PrintPage& page);
// Moves down by advance and writes text at left + x, starting a new page (footer on the old one) when y reaches
// the page height less the top margin; a new page begins at the top margin.
void PrintLine(PrintPage& page, std::string_view text, int advance, int x);
// PrintLine in the given style; the style is Normal again afterwards.
void PrintStyledLine(PrintPage& page, std::string_view text, int advance, int x, PrintFontStyle style);
// PrintLine, bold when asked. Returns x + the text's width: the x at which the next piece of the same line
// starts (relative to the left margin, like x itself, so pieces can be chained).
int PrintSegment(PrintPage& page, std::string_view text, int advance, int x, bool bold);
// "page N" centred at the foot of the page in 7 points; the page number grows by one.
void PrintPageFooter(PrintPage& page);
// The last footer, then the end of the document unless the job was aborted; the job title is cleared.
// False when ending the document failed (nothing is reported here: the caller says so).
bool FinishPrint(PrintPage& page);

// The sequence a header names; an empty id prints the name alone.
struct PrintedSequence {
    std::string id;
    std::string name;
};
// The title block: the title (first 40 characters) centred at 12 points, the program line at the left and
// "[date]" at the right at 10 points, all on one line; then "Sequence: [id] name" at 11 points when a sequence
// is given. Leaves the font at 10 points.
void PrintHeader(PrintPage& page, std::string_view title, const PrintedSequence* sequence = nullptr);
// A horizontal rule a quarter inch below the last line, from the left margin to the page's right edge. Never
// starts a new page.
void PrintRule(PrintPage& page);
// Sets the font size and measures "X", "Xxx", "Xxx-" and the height of "Xy" in it.
void MeasurePrintFont(PrintPage& page, int points);

}  // namespace korva
