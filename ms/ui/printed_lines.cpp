#include "ms/ui/printed_lines.h"

#include "platform/print_page.h"

namespace korva {

qt::PrintBody PrintedLinesBody(std::string title, std::vector<std::string> lines, int points) {
    return [title = std::move(title), lines = std::move(lines), points](PrintPage& page, bool) {
        PrintHeader(page, title, nullptr);
        page.device->setFontFamily("Courier New");
        MeasurePrintFont(page, points);
        for (const std::string& line : lines) PrintLine(page, line, page.heightXy, 0);
    };
}

}  // namespace korva
