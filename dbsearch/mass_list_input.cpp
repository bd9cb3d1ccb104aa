#include "dbsearch/mass_list_input.h"

#include <sys/stat.h>

#include <memory>
#include <string_view>

#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/text_util.h"
#include "seqio/peak_file.h"

namespace korva {

namespace {

// The readers stop at 300 without counting further. To tell the user how long the list was, the masses are
// counted the way a plain list is read: a line's first number from its first digit on, comment lines skipped.
int countMassLines(std::string_view text) {
    int count = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty() || line[0] == '!' || line[0] == ';' || line[0] == '<' || line[0] == '>') continue;
        size_t digit = 0;
        while (digit < line.size() && !(line[digit] >= '0' && line[digit] <= '9')) ++digit;
        size_t wordEnd = digit;
        while (wordEnd < line.size() && !isBlankOrTab(line[wordEnd]) && line[wordEnd] != ',' && line[wordEnd] != ';')
            ++wordEnd;
        const double mass = parseDouble(line.substr(digit, wordEnd - digit)).value_or(0.0);
        if (mass > kCompactMassFloor) ++count;
    }
    return count;
}

int countWords(std::string_view line) {
    int count = 0;
    size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && isBlankOrTab(line[pos])) ++pos;
        size_t end = pos;
        while (end < line.size() && !isBlankOrTab(line[end])) ++end;
        if (end > pos && parseDouble(line.substr(pos, end - pos)).value_or(0.0) > kCompactMassFloor) ++count;
        pos = end;
    }
    return count;
}

MassListReading fromList(const PeakList& list, PeakFileType type) {
    MassListReading reading;
    reading.type = type;
    for (const Peak& peak : list.entries) {
        if (!peak.on) break;
        reading.masses.push_back(peak.mass);
    }
    reading.found = static_cast<int>(reading.masses.size());
    reading.ok = !reading.masses.empty();
    return reading;
}

void tellWhenCut(MassListReading& reading, int counted) {
    if (static_cast<int>(reading.masses.size()) < kMaxSearchMasses || counted <= kMaxSearchMasses) return;
    reading.found = counted;
    showInformation(TooManyMassesMessage(counted));
}

bool isSpectrum(PeakFileType type) {
    return type == PeakFileType::Mgf || type == PeakFileType::MzMl || type == PeakFileType::MzXml;
}

}  // namespace

std::string TooManyMassesMessage(int found) {
    return pascalFormat("The list holds %d masses; a search takes 300.\rThe first 300 were taken",
                        {static_cast<long long>(found)});
}

MassListReading ReadMassListFile(const std::string& path) {
    // A FIFO, a device or /dev/stdin gives its bytes once: it is read in one pass, never reopened.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        PeakInput input;
        if (!input.open(path)) {
            showError(input.error());
            return {};
        }
        auto list = std::make_unique<PeakList>();
        input.read(*list, false);
        MassListReading reading = fromList(*list, input.type());
        if (!isSpectrum(input.type()) && input.streamBytes() && reading.masses.size() >= static_cast<size_t>(kMaxSearchMasses))
            tellWhenCut(reading, countMassLines(*input.streamBytes()));
        return reading;
    }
    const PeakFileType type = TestPeakFile(path);
    auto list = std::make_unique<PeakList>();
    ReadPeakFile(path, *list, type, false);
    MassListReading reading = fromList(*list, type);
    // Spectrum files keep their 300 most intense peaks and say so themselves.
    if (!isSpectrum(type) && reading.masses.size() >= static_cast<size_t>(kMaxSearchMasses))
        if (const auto text = readWholeFile(path)) tellWhenCut(reading, countMassLines(*text));
    return reading;
}

MassListReading ReadMassListClipboard(const ClipboardText& clipboard) {
    auto list = std::make_unique<PeakList>();
    ReadClipboardPeaks(*list, clipboard);
    MassListReading reading = fromList(*list, PeakFileType::PlainText);
    if (reading.masses.size() >= static_cast<size_t>(kMaxSearchMasses)) {
        const std::string_view text = trimBlanks(clipboard.text);
        const bool oneLine = text.find_first_of("\r\n") == std::string_view::npos;
        tellWhenCut(reading, oneLine ? countWords(text) : countMassLines(text));
    }
    return reading;
}

bool IsPeakListFile(const std::string& path) {
    const TextFileKind kind = TestTextFile(path);
    if (kind == TextFileKind::Missing || kind == TextFileKind::Empty) return false;
    return TestPeakFile(path) != PeakFileType::Binary;
}

}  // namespace korva
