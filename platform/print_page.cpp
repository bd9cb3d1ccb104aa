#include "platform/print_page.h"

#include <algorithm>
#include <ctime>

namespace korva {

std::string PrintDevice::todayText() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    const size_t length = std::strftime(text, sizeof text, "%x", &local);
    return std::string(text, length);
}

void StartPrintPage(PrintDevice& device, PrintPage& page) {
    page = PrintPage{};
    page.device = &device;
    page.resolutionX = device.resolutionX();
    page.resolutionY = device.resolutionY();
    page.left = page.resolutionX / 5 * 2;
    page.top = std::max(page.resolutionY / 5, device.physicalOffsetY() + page.resolutionY / 20);
    page.stepSixth = page.resolutionY / 6;
    page.stepQuarter = page.resolutionY / 4;
    page.stepTenth = page.resolutionY / 10;
    page.y = 0;
    page.page = 1;
}

void PrintLine(PrintPage& page, std::string_view text, int advance, int x) {
    PrintDevice& device = *page.device;
    page.y += advance;
    if (page.y >= device.pageHeight() - page.top) {
        page.y = page.top;
        const PrintTextAlign align = device.textAlign();
        PrintPageFooter(page);
        if (!device.aborted()) device.newPage();
        device.setTextAlign(align);
    }
    if (!device.aborted()) device.drawText(page.left + x, page.y, text);
}

void PrintStyledLine(PrintPage& page, std::string_view text, int advance, int x, PrintFontStyle style) {
    page.device->setFontStyle(style);
    PrintLine(page, text, advance, x);
    page.device->setFontStyle(PrintFontStyle::Normal);
}

int PrintSegment(PrintPage& page, std::string_view text, int advance, int x, bool bold) {
    if (bold) page.device->setFontStyle(PrintFontStyle::Bold);
    PrintLine(page, text, advance, x);
    // Measured in the style it was drawn in, or a bold piece would overlap the one after it.
    const int width = page.device->textWidth(text);
    if (bold) page.device->setFontStyle(PrintFontStyle::Normal);
    return x + width;
}

void PrintPageFooter(PrintPage& page) {
    PrintDevice& device = *page.device;
    const int previous = device.fontSize();
    device.setFontSize(kPrintFooterPoints);
    if (!device.aborted()) {
        device.setTextAlign(PrintTextAlign::Center);
        device.drawText(device.pageWidth() / 2, device.pageHeight() - page.top / 2, "page " + std::to_string(page.page));
    }
    ++page.page;
    device.setFontSize(previous);
}

bool FinishPrint(PrintPage& page) {
    PrintDevice& device = *page.device;
    PrintPageFooter(page);
    bool ok = true;
    if (!device.aborted()) ok = device.endDocument();
    device.setJobTitle("");
    return ok;
}

void PrintHeader(PrintPage& page, std::string_view title, const PrintedSequence* sequence) {
    PrintDevice& device = *page.device;
    title = title.substr(0, std::min(title.size(), kPrintTitleLength));
    device.setFontFamily("Arial");
    device.setOpaqueText(true);
    device.setTextAlign(PrintTextAlign::Left);
    const int width = device.pageWidth();

    device.setFontSize(12);
    PrintLine(page, title, 0, (width - device.textWidth(title) - page.left) / 2);

    device.setFontSize(10);
    PrintLine(page, kPrintProgramLine, 0, 0);
    const std::string date = "[" + device.todayText() + "]";
    PrintLine(page, date, 0, width - device.textWidth(date) - page.left);

    device.setFontSize(11);
    const int heightX = device.textHeight("X");
    if (sequence) {
        const std::string line = sequence->id.empty() ? "Sequence: " + sequence->name
                                                      : "Sequence: [" + sequence->id + "] " + sequence->name;
        PrintLine(page, line, 3 * heightX / 2, 0);
    }
    page.y += heightX / 2;
    device.setFontSize(10);
}

void PrintRule(PrintPage& page) {
    PrintDevice& device = *page.device;
    page.y += page.stepQuarter;
    if (!device.aborted()) device.drawLine(page.left, page.y, device.pageWidth(), page.y, page.resolutionY / 100);
}

void MeasurePrintFont(PrintPage& page, int points) {
    PrintDevice& device = *page.device;
    device.setFontSize(points);
    page.widthX = device.textWidth("X");
    page.widthXxx = device.textWidth("Xxx");
    page.widthXxxDash = device.textWidth("Xxx-");
    page.heightXy = device.textHeight("Xy");
}

}  // namespace korva
