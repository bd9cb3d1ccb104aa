#include "seqio/peak_table_file.h"

#include <fstream>

#include "platform/file_util.h"
#include "platform/number_format.h"
#include "platform/text_util.h"

namespace korva {

std::string PeakTableText(const std::vector<std::pair<double, double>>& peaks, std::string_view source) {
    std::string text(kPeakTableMark);
    text += "\r\n\"Source\",\"";
    text += source;
    text += "\"\r\nCenter X  Height\r\n";
    for (const auto& [mass, height] : peaks) text += formatFixed(mass, 4) + ' ' + formatFixed(height, 0) + "\r\n";
    return text;
}

bool MayReplacePeakTable(const std::string& path) {
    if (!fileExists(path)) return !folderExists(path);
    std::ifstream in(path, std::ios::binary);
    std::string first;
    std::getline(in, first);
    return trimBlanks(withoutByteOrderMark(first)) == kPeakTableMark;
}

}  // namespace korva
