#include "seqio/clipboard_export.h"

#include <algorithm>

#include "platform/number_format.h"

namespace korva {

namespace {

constexpr int kThreeLetterDisplayBit = 0x01;
constexpr int kOneLetterStartLength = 50;
constexpr int kThreeLetterStartLength = 20;
constexpr int kNumberWidth = 4;
constexpr int kDecade = 10;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kUnknownCode3 = "Xxx";

std::string_view code3(const MassTable& table, char code) {
    const uint8_t entry = table.lookup[static_cast<uint8_t>(code)];
    if (entry == 0 || table.entries[entry].code3.empty()) return kUnknownCode3;
    return table.entries[entry].code3;
}

}  // namespace

ClipboardExportChoices InitialExportChoices(std::string_view name, int displayWord) {
    ClipboardExportChoices choices;
    choices.shownName = std::string(name);
    const bool threeLetter = (displayWord & kThreeLetterDisplayBit) != 0;
    choices.residueType = threeLetter ? kExportThreeLetter : kExportOneLetter;
    choices.residuesPerLine = threeLetter ? kThreeLetterStartLength : kOneLetterStartLength;
    return choices;
}

void PresetFastA(ClipboardExportChoices& choices) {
    choices.residueType = kExportOneLetter;
    choices.numbering = kNumberingOff;
    choices.residuesPerLine = kFastaExportLineLength;
    if (choices.shownName.empty() || choices.shownName.front() != '>') choices.shownName.insert(0, ">");
}

std::string ClipboardExportText(const MassTable& table, const SequenceRecord& record, std::string_view shownName,
                                int residuesPerLine, int optionWord) {
    const bool threeLetter = (optionWord & 1) != 0;
    const int numbering = std::clamp(optionWord / 2, 0, 2);
    int perLine = std::clamp(residuesPerLine, kMinExportLineLength, kMaxExportLineLength);
    if (threeLetter && numbering == kNumberingDetailed) perLine = std::min(perLine, kMaxDetailedThreeLetterLength);
    const int length = std::clamp(record.length, 0, kMaxResidues);
    const int width = threeLetter ? 4 : 1;

    std::string text = std::string(shownName) + " (" + std::to_string(length) + " res.)" + std::string(kLineEnd);
    for (int first = 1; first <= length; first += perLine) {
        const int last = std::min(length, first + perLine - 1);
        if (numbering == kNumberingDetailed) {
            std::string numbers;
            for (int p = first + kDecade - 1; p <= last; p += kDecade)
                numbers += pascalFormat("%*d", {static_cast<long long>(kDecade * width),
                                                static_cast<long long>(DisplayNumber(record, p))});
            text += numbers;
            text += kLineEnd;
        }
        for (int p = first; p <= last; ++p) {
            if (threeLetter) {
                text += code3(table, record.residueAt(p));
                text += '-';
            } else {
                text += record.residueAt(p);
            }
        }
        if (numbering == kNumberingOn)
            text += " " + pascalFormat("%*d", {static_cast<long long>(kNumberWidth),
                                               static_cast<long long>(DisplayNumber(record, last))});
        text += kLineEnd;
    }
    return text;
}

}  // namespace korva
