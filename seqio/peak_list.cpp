/*
 * Reads every text peak-list format, and one binary one, into a PeakList of kMaxPeaks slots, and
 * writes peptide lists back out. PeakTypeOfBytes names the format from the head of the bytes.
 * ReadPeakText then clears the list, hands the lines to one reader per format, and each reader
 * stores values in order through a SlotWriter. Impossible masses are then dropped and every
 * positive mass is switched on. The count returned is only the leading run of switched-on entries,
 * so a zero stored mid-list ends the list as counted. FillPeakList, the clipboard readers and
 * CompactPeakList fill or shrink the same fixed list by their own rules.
 */
#include "seqio/peak_list.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <deque>
#include <sys/stat.h>

#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/text_case.h"
#include "seqio/ascii_buffer.h"
#include "seqio/binary_array.h"

namespace korva {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// PeakTypeOfBytes upper-cases only this many leading bytes of the head; anything past them keeps
// its case.
constexpr size_t kUpperCasedBytes = 50;
// The first line used by the MassML and XML tests ends at the first control byte or after this
// many characters, whichever comes first.
constexpr size_t kFirstLineLength = 78;
// Offsets into a TOF catalogue: a 16-bit little-endian peak count, then peak i as an 8-byte
// little-endian double at kTofPeakOffset + kTofPeakStride * i.
constexpr size_t kTofCountOffset = 678;
constexpr size_t kTofPeakOffset = 776;
constexpr size_t kTofPeakStride = 160;
// MassML lines of this length or more, counted before trimming, are skipped.
constexpr size_t kMassMlLineLimit = 128;
constexpr std::string_view kPeakReportMarker = "/*********************** Peak List Report **********************/";
// Completed by the reader with the peak count and " peptides transferred".
constexpr std::string_view kTooManyPeaksMessage = "File contains too many peptides.\rHigh mass ";

// Strips at most one leading byte-order mark; a text shorter than three bytes comes back
// unchanged.
std::string_view withoutBom(std::string_view text) {
    return text.substr(0, 3) == kUtf8Bom ? text.substr(3) : text;
}

// Lines ended by CR LF, LF or a lone CR; empty lines are kept, so header lines count as the file has them.
std::vector<std::string_view> splitLines(std::string_view text) {
    // Traced: "a\r\n\rb" gives "a", "", "b". The CR LF counts as one end, and the lone CR ends an
    // empty line. A final line ending adds no empty last line.
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

enum class Separators { Blanks, BlanksAndTabs, Delimited };

// Each kind widens the one before it; Delimited also splits on comma and semicolon.
bool isSeparator(char c, Separators kind) {
    switch (kind) {
    case Separators::Blanks: return c == ' ';
    // Code 8 separated the columns of the old peptide lists; tab is what exports use today.
    case Separators::BlanksAndTabs: return c == ' ' || c == '\b' || c == '\t';
    case Separators::Delimited: return c == ' ' || c == '\b' || c == '\t' || c == ',' || c == ';';
    }
    return false;
}

// Runs of separators collapse into one, so no word is ever empty. "12,,3" split as Delimited gives
// "12" and "3".
std::vector<std::string_view> splitWords(std::string_view line, Separators kind) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSeparator(line[i], kind)) ++i;
        const size_t start = i;
        while (i < line.size() && !isSeparator(line[i], kind)) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A word past the end comes back empty, which numberOf reads as 0; a short line thus gives a zero
// mass or intensity rather than an error.
std::string_view wordAt(const std::vector<std::string_view>& words, size_t k) {
    return k < words.size() ? words[k] : std::string_view{};
}

// A field that is not a number reads as 0.
double numberOf(std::string_view text) { return parseDouble(trimText(text)).value_or(0.0); }

// Masses outside kMinPeakMass..kMaxPeakMass become 0. In the readers that use this, that zero
// takes its slot and so ends the counted list.
double inMassRange(double mass) { return (mass < kMinPeakMass || mass > kMaxPeakMass) ? 0.0 : mass; }

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
// The length check comes first, so a text shorter than the prefix never matches.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// Stores entries in order, at most 300; zeros take their slot (the types whose zero ends the list).
struct SlotWriter {
    PeakList& list;
    size_t next = 0;
    // Once full, add ignores further entries silently, so readers may keep calling it.
    bool full() const { return next >= kMaxPeaks; }
    void add(double mass, double intensity) {
        if (full()) return;
        list[next].mass = mass;
        list[next].intensity = intensity;
        ++next;
    }
};

// A zero ends the list of the types 2, 6 and 7, and the old readers said nothing about the lines after it.
void tellUnreadAfterZero(const PeakList& list, int count) {
    // Counts positive masses from the first uncounted slot on. Masses 500, 0, 700, 800 give count
    // 1 and two unread lines.
    int unread = 0;
    for (size_t i = static_cast<size_t>(count); i < kMaxPeaks; ++i)
        if (list[i].mass > 0) ++unread;
    if (unread == 0) return;
    showInformation(pascalFormat("A mass outside 1..100,000 ends the list after %d peaks:\r%d further mass lines were not read",
                                 {static_cast<long long>(count), static_cast<long long>(unread)}));
}

// A line quoted in a message: control characters shown as "?", cut after 40 characters.
std::string quotedLine(std::string_view line) {
    std::string text = "\"";
    // Bytes below 32 become "?" so CR or tab cannot break the message. A 45-character line shows
    // its first 40 characters followed by "...".
    for (char c : line.substr(0, 40)) text += static_cast<unsigned char>(c) < 32 ? '?' : c;
    return text + (line.size() > 40 ? "...\"" : "\"");
}

// Reads one mass per line from the first digit on, so text before the number, such as a label, is
// passed over. Lines starting with "!", ";", "<" or ">" are comments. A line whose first word
// reads as 0 is skipped without using a slot. Lines after the 300th stored mass are not read.
void readPlainList(const std::vector<std::string_view>& lines, PeakList& list) {
    SlotWriter out{list};
    // Lines whose number is no peak mass are left out and told of, the first by its number.
    size_t refused = 0;
    std::string firstRefused;
    for (size_t k = 0; k < lines.size(); ++k) {
        // Checked before the line is looked at, so lines beyond a full list are never refused or
        // reported.
        if (out.full()) break;
        const std::string_view line = lines[k];
        if (line.empty() || line[0] == '!' || line[0] == ';' || line[0] == '<' || line[0] == '>') continue;
        size_t firstDigit = 0;
        while (firstDigit < line.size() && !(line[firstDigit] >= '0' && line[firstDigit] <= '9')) ++firstDigit;
        const auto words = splitWords(line.substr(firstDigit), Separators::Delimited);
        const double mass = numberOf(wordAt(words, 0));
        if (mass == 0) continue;   // keeps its slot for the next line
        // The digits are where the number starts; a minus sign right before them makes it negative.
        const size_t start = firstDigit > 0 && line[firstDigit - 1] == '.' ? firstDigit - 1 : firstDigit;
        const bool negative = start > 0 && line[start - 1] == '-';
        // Only negative, non-finite or too-large masses are refused; a positive mass below
        // kMinPeakMass is stored.
        if (negative || !std::isfinite(mass) || mass > kMaxPeakMass) {
            // k + 1 turns the index into a line number counted from 1, as the user sees it in the
            // file.
            if (refused++ == 0) firstRefused = "line " + std::to_string(k + 1) + " (" + quotedLine(line) + ")";
            continue;
        }
        out.add(mass, 0);
    }
    if (refused > 0)
        showWarning(firstRefused + (refused > 1 ? " and " + std::to_string(refused - 1) + " more lines" : std::string()) +
                    (refused > 1 ? " hold" : " holds") + " no peak mass (above 0 up to 100,000 Da); " + (refused > 1 ? "they were" : "it was") +
                    " left out");
}

void readPeptideList(const std::vector<std::string_view>& lines, PeakList& list) {
    SlotWriter out{list};
    for (size_t k = 1; k < lines.size() && !out.full(); ++k)
        out.add(inMassRange(numberOf(wordAt(splitWords(lines[k], Separators::BlanksAndTabs), 0))), 0);
}

// The catalogue's count and offsets are read from the file and checked against its size: a damaged header must
// not send the reader past the end.
void readTofCatalogue(std::string_view bytes, PeakList& list) {
    // Too short to hold the count: nothing is read and the list stays empty.
    if (bytes.size() < kTofCountOffset + 2) return;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = static_cast<size_t>(p[kTofCountOffset]) | (static_cast<size_t>(p[kTofCountOffset + 1]) << 8);
    // Peak i (1..n) lies at 776 + 160 i; only the ones inside the file exist.
    const size_t inFile = bytes.size() >= kTofPeakOffset + kTofPeakStride + 8
                              ? (bytes.size() - kTofPeakOffset - 8) / kTofPeakStride
                              : 0;
    n = std::min(n, inFile);
    // Beyond 300 peaks the last 300 are kept. With n = 350, first is 51 and peaks 51..350 are
    // read.
    const size_t first = n > kMaxPeaks ? n - kMaxPeaks + 1 : 1;
    SlotWriter out{list};
    for (size_t i = first; i <= n; ++i) {
        std::vector<double> value;
        DecodeNumbers(bytes.substr(kTofPeakOffset + kTofPeakStride * i, 8), ArrayNumber::Float64, ByteOrder::Little,
                      value);
        // A value that cannot be decoded is stored as 0 and ends the counted list.
        out.add(value.empty() ? 0.0 : value[0], 0);
    }
}

void readPeakTable(const std::vector<std::string_view>& lines, PeakList& list, bool withIntensities) {
    size_t k = 0;
    while (k < lines.size() && !startsWith(lines[k], "Center X")) ++k;
    std::deque<std::pair<double, double>> kept;
    bool tooMany = false;
    for (++k; k < lines.size(); ++k) {
        if (trimText(lines[k]).empty()) continue;
        const auto words = splitWords(lines[k], Separators::Blanks);
        kept.emplace_back(numberOf(wordAt(words, 0)), withIntensities ? numberOf(wordAt(words, 1)) : 0.0);
        // The deque keeps only the last 300 data lines. With 310 lines, the first 10 are dropped
        // and the message below is shown.
        if (kept.size() > kMaxPeaks) {
            kept.pop_front();
            tooMany = true;
        }
    }
    SlotWriter out{list};
    for (const auto& [mass, intensity] : kept) out.add(mass, intensity);
    if (tooMany)
        showInformation(std::string(kTooManyPeaksMessage) + std::to_string(kMaxPeaks) + " peptides transferred");
}

void readPeakReport(std::string_view text, const std::vector<std::string_view>& lines, PeakList& list,
                    bool withIntensities) {
    size_t k = 0;
    while (k < lines.size() && trimText(lines[k]) != kPeakReportMarker) ++k;
    k += 2;   // the marker and the line under it
    SlotWriter out{list};
    for (; k < lines.size() && !out.full(); ++k) {
        // The reports end with a two-character trailer that is no peak line.
        if (static_cast<size_t>(lines[k].data() - text.data()) + 2 >= text.size()) break;
        const auto words = splitWords(lines[k], Separators::Blanks);
        double intensity = 0;
        if (withIntensities) {
            // Word 3 holds the intensity and word 1 the mass, the columns of these reports.
            intensity = numberOf(wordAt(words, 3));
            if (intensity < 1) intensity *= 10000;   // relative intensities, scaled to the absolute ones' range
        }
        out.add(numberOf(wordAt(words, 1)), intensity);
    }
}

// From line `first` on, word 0 is the mass, range-checked to 0, and word intensityWord is the
// intensity. AsciiPeakTable passes its four header lines and word 1.
void readColumns(const std::vector<std::string_view>& lines, size_t first, size_t intensityWord, PeakList& list,
                 bool withIntensities) {
    SlotWriter out{list};
    for (size_t k = first; k < lines.size() && !out.full(); ++k) {
        const auto words = splitWords(lines[k], Separators::BlanksAndTabs);
        out.add(inMassRange(numberOf(wordAt(words, 0))), withIntensities ? numberOf(wordAt(words, intensityWord)) : 0.0);
    }
}

void readMassIntensityTable(const std::vector<std::string_view>& lines, PeakList& list, bool withIntensities) {
    size_t k = 0;
    while (k < lines.size() && !startsWith(lines[k], "----")) ++k;
    readColumns(lines, k + 1, 2, list, withIntensities);
}

void readNumbersAfterHeader(const std::vector<std::string_view>& lines, PeakList& list) {
    SlotWriter out{list};
    // The two header lines are skipped only where they are no numbers: a bare column of masses passes the format
    // test too, and its first two lines are masses.
    for (size_t k = 0; k < std::min<size_t>(2, lines.size()); ++k)
        if (const auto mass = parseDouble(trimText(lines[k]))) out.add(*mass, 0);
    // A later line that is no number stores 0 and ends the counted list there.
    for (size_t k = 2; k < lines.size() && !out.full(); ++k) out.add(numberOf(lines[k]), 0);
}

void readDatasetExport(const std::vector<std::string_view>& lines, PeakList& list) {
    size_t k = 0;
    while (k < lines.size() && !startsWith(lines[k], "Analysis Results")) ++k;
    // The titles line must follow the "Analysis Results" line; without one the list stays empty.
    if (k + 1 >= lines.size()) return;
    std::vector<std::string_view> titles;
    // Titles are split on tabs only and trimmed, so a title containing spaces such as "Mass
    // (mono.)" stays one title.
    for (size_t start = 0;;) {
        const size_t tab = lines[k + 1].find('\t', start);
        titles.push_back(trimText(lines[k + 1].substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start)));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    const auto column = std::find(titles.begin(), titles.end(), std::string_view("Mass (mono.)"));
    // Only an exact match of the title is used; without that column no peaks are read.
    if (column == titles.end()) return;
    const size_t index = static_cast<size_t>(column - titles.begin());
    SlotWriter out{list};
    // Data begin on the line after the titles and take the word at the title's column index.
    for (size_t j = k + 2; j < lines.size() && !out.full(); ++j)
        out.add(numberOf(wordAt(splitWords(lines[j], Separators::BlanksAndTabs), index)), 0);
}

void readMassMl(const std::vector<std::string_view>& lines, PeakList& list) {
    SlotWriter out{list};
    for (std::string_view raw : lines) {
        if (out.full()) break;
        const std::string_view line = trimText(raw);
        // Only a trimmed line starting with MASS= counts; a value without both quotation marks is
        // skipped.
        if (raw.size() >= kMassMlLineLimit || !startsWith(line, "MASS=")) continue;
        const size_t open = line.find('"');
        const size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
        if (close == std::string_view::npos) continue;
        out.add(numberOf(line.substr(open + 1, close - open - 1)), 0);
    }
}

void readXmlMasses(const std::vector<std::string_view>& lines, PeakList& list) {
    SlotWriter out{list};
    for (std::string_view raw : lines) {
        if (out.full()) break;
        const std::string_view line = trimText(raw);
        if (!startsWith(line, "<mass>")) continue;
        const std::string_view rest = line.substr(6);
        // The mass is the text up to the next "<"; with none, the rest of the line. For
        // "<mass>1234.5</mass>" that gives 1234.5.
        out.add(numberOf(rest.substr(0, rest.find('<'))), 0);
    }
}

// A mass no peptide has (infinite, beyond 100,000 Da, or an intensity that is no number) would reach the searches
// as if measured; such entries go, and the user hears of the first.
void dropImpossibleMasses(PeakList& list) {
    size_t kept = 0;
    size_t dropped = 0;
    double first = 0;
    // Kept entries move down in their order and the freed tail is reset, so the slots stay
    // contiguous. Zero and negative masses pass this test.
    for (size_t i = 0; i < kMaxPeaks; ++i) {
        const Peak& peak = list[i];
        if (!std::isfinite(peak.mass) || peak.mass > kMaxPeakMass || !std::isfinite(peak.intensity)) {
            if (dropped++ == 0) first = std::isfinite(peak.mass) ? peak.mass : peak.intensity;
            continue;
        }
        if (i != kept) list[kept] = list[i];
        ++kept;
    }
    for (size_t i = kept; i < kMaxPeaks; ++i) list[i] = Peak{};
    if (dropped > 0)
        showWarning(dropped == 1 ? pascalFormat("A value of the list is no peak mass (%g); it was left out", {first})
                                 : pascalFormat("%d values of the list are no peak mass (the first: %g); they were left out",
                                                {static_cast<long long>(dropped), first}));
}

// Types numbered above TofCatalogue carry intensities; types 0..3 do not.
bool carriesIntensities(PeakFileType type) { return static_cast<int>(type) > static_cast<int>(PeakFileType::TofCatalogue); }

}  // namespace

// Only the leading run counts: on flags 1, 1, 0, 1 give 2.
int PeakCount(const PeakList& list) {
    int count = 0;
    while (count < kMaxPeaks && list[static_cast<size_t>(count)].on) ++count;
    return count;
}

int SwitchOnPeaks(PeakList& list) {
    // Every entry with a positive mass is switched on, even one after a zero. Entries that are 0
    // or not a number are switched off.
    for (Peak& peak : list.entries) peak.on = peak.mass > 0 ? 1 : 0;
    return PeakCount(list);
}

std::string_view PeakFileTypeName(PeakFileType type) {
    switch (type) {
    case PeakFileType::PlainText: return "plain text list";
    case PeakFileType::Binary: return "binary";
    case PeakFileType::PeptideList: return "peptide list";
    case PeakFileType::TofCatalogue: return "TOF catalogue";
    case PeakFileType::PeakTable: return "peak table";
    case PeakFileType::PeakReport: return "peak list report";
    case PeakFileType::AsciiPeakTable: return "ASCII peak table";
    case PeakFileType::MassIntensityTable: return "mass/intensity table";
    case PeakFileType::NumbersAfterHeader: return "numbers after two header lines";
    case PeakFileType::DatasetExport: return "dataset analysis export";
    case PeakFileType::MassMl: return "MassML";
    case PeakFileType::XmlMasses: return "XML mass list";
    case PeakFileType::Mgf: return "MGF";
    case PeakFileType::MzMl: return "mzML";
    case PeakFileType::MzXml: return "mzXML";
    }
    return "unknown";
}

std::string_view TextFileKindName(TextFileKind kind) {
    switch (kind) {
    case TextFileKind::Missing: return "missing";
    case TextFileKind::Empty: return "empty";
    case TextFileKind::Binary: return "binary";
    case TextFileKind::DosText: return "DOS text";
    case TextFileKind::UnixText: return "LF text";
    }
    return "unknown";
}

// A missing file wins over any bytes, and empty comes next. Only the first kPeakTestBytes are
// examined. A control byte other than backspace, tab, LF or CR makes the bytes binary. Bytes of
// 128 and up count as text, and one CR anywhere makes it DOS text.
TextFileKind TextKindOfBytes(std::string_view head, bool fileMissing) {
    if (fileMissing) return TextFileKind::Missing;
    if (head.empty()) return TextFileKind::Empty;
    head = head.substr(0, kPeakTestBytes);
    bool carriageReturn = false;
    for (char ch : head) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\r') carriageReturn = true;
        // Tab is text: tab-separated exports are the commonest peak lists there are.
        if (c < 32 && c != 8 && c != 9 && c != 10 && c != 13) return TextFileKind::Binary;
    }
    return carriageReturn ? TextFileKind::DosText : TextFileKind::UnixText;
}

TextFileKind TestTextFile(const std::string& path) {
    struct stat info {};
    // Anything that is not a regular file, a FIFO for instance, reports as Missing here. An empty
    // file is told by its size without being opened.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return TextFileKind::Missing;
    if (info.st_size == 0) return TextFileKind::Empty;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return TextFileKind::Missing;
    std::string head(kPeakTestBytes, '\0');
    // The head is shrunk to what was actually read, so a short file is not padded with zeros.
    head.resize(std::fread(head.data(), 1, head.size(), file));
    std::fclose(file);
    return TextKindOfBytes(head);
}

PeakFileType PeakTypeOfBytes(std::string_view bytes) {
    // The tests below run in order and the first match wins: the fixed headers first, then the
    // spectrum formats, then the two XML first lines, the binary test, and last the
    // numbers-after-header rule. PlainText is what remains.
    std::string head(withoutBom(bytes).substr(0, kPeakTestBytes));
    for (size_t i = 0; i < std::min(head.size(), kUpperCasedBytes); ++i) head[i] = asciiUpper(head[i]);
    const std::string_view h = head;
    size_t lineEnd = 0;
    while (lineEnd < h.size() && lineEnd < kFirstLineLength && static_cast<unsigned char>(h[lineEnd]) >= 32) ++lineEnd;
    const std::string_view firstLine = h.substr(0, lineEnd);

    if (startsWithNoCase(h, kPeptideListHeader)) return PeakFileType::PeptideList;
    // This magic word stands two bytes into the file.
    if (h.size() > 2 && startsWithNoCase(h.substr(2), "TOF_CATALOG_VER2")) return PeakFileType::TofCatalogue;
    if (startsWithNoCase(h, "\"PEAK TABLE\"")) return PeakFileType::PeakTable;
    if (startsWith(h, "/####")) return PeakFileType::PeakReport;
    if (startsWithNoCase(h, "ASCII PEAK TABLE")) return PeakFileType::AsciiPeakTable;
    if (startsWithNoCase(h, "MASS/INTENSITY TABLE")) return PeakFileType::MassIntensityTable;
    if (startsWithNoCase(h, "DATASET NAME:")) return PeakFileType::DatasetExport;
    // The spectrum files before the two XML rules: an mzML file may well start with a bare XML declaration.
    std::string lower(h);
    // Lower-cased over the whole head, so an mzML or mzXML root tag is found wherever it lies
    // within the first kPeakTestBytes.
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower.find("<mzml") != std::string::npos || lower.find("<indexedmzml") != std::string::npos)
        return PeakFileType::MzMl;
    if (lower.find("<mzxml") != std::string::npos) return PeakFileType::MzXml;
    auto lines = splitLines(h);
    for (std::string_view line : lines)
        if (equalsNoCase(trimText(line), "BEGIN IONS")) return PeakFileType::Mgf;
    if (equalsNoCase(firstLine, "<MASSML>")) return PeakFileType::MassMl;
    // The first 50 bytes are upper-cased, so the declaration is compared without regard to case.
    if (equalsNoCase(firstLine, "<?xml version=\"1.0\"?>")) return PeakFileType::XmlMasses;
    if (TextKindOfBytes(h) == TextFileKind::Binary) return PeakFileType::Binary;
    // A last line cut off at byte 1,000 is no evidence either way, so only complete lines 3..6 are asked.
    if (h.size() >= kPeakTestBytes && !lines.empty()) lines.pop_back();
    // Lines with indices 2..5 must all be numbers. With fewer than six complete lines the file
    // stays PlainText.
    if (lines.size() >= 6) {
        bool numbers = true;
        for (size_t k = 2; k < 6 && numbers; ++k) numbers = parseDouble(trimText(lines[k])).has_value();
        // A bare column of masses passes that test too; "header" lines that are numbers are masses, and taking
        // them for a header would drop the first two peaks of every plain list.
        const bool headerIsNumbers =
            parseDouble(trimText(lines[0])).has_value() && parseDouble(trimText(lines[1])).has_value();
        if (numbers && !headerIsNumbers) return PeakFileType::NumbersAfterHeader;
    }
    return PeakFileType::PlainText;
}

int ReadPeakText(std::string_view bytes, PeakList& list, PeakFileType type, bool withIntensities) {
    list.clear();
    // Refused before anything is parsed, and the list has already been cleared, so the caller
    // always sees an empty list.
    if (withIntensities && !carriesIntensities(type)) {
        showError(kIncorrectFileTypeMessage);
        return 0;
    }
    // The catalogue's offsets count from the first byte, so a leading byte-order mark must not be
    // cut off.
    const std::string_view text = type == PeakFileType::TofCatalogue ? bytes : withoutBom(bytes);
    const auto lines = splitLines(text);
    switch (type) {
    case PeakFileType::PlainText: readPlainList(lines, list); break;
    case PeakFileType::PeptideList: readPeptideList(lines, list); break;
    case PeakFileType::TofCatalogue: readTofCatalogue(bytes, list); break;
    case PeakFileType::PeakTable: readPeakTable(lines, list, withIntensities); break;
    case PeakFileType::PeakReport:
        // kMaxPeakReportBytes is compared against the whole input. Such a report gives 0 peaks
        // with a message.
        if (bytes.size() >= kMaxPeakReportBytes) {
            showInformation("A peak list report of 42,000 bytes or more is not read:\rno peaks taken");
            return 0;
        }
        readPeakReport(text, lines, list, withIntensities);
        break;
    case PeakFileType::AsciiPeakTable: readColumns(lines, 4, 1, list, withIntensities); break;
    case PeakFileType::MassIntensityTable: readMassIntensityTable(lines, list, withIntensities); break;
    case PeakFileType::NumbersAfterHeader: readNumbersAfterHeader(lines, list); break;
    case PeakFileType::DatasetExport: readDatasetExport(lines, list); break;
    case PeakFileType::MassMl: readMassMl(lines, list); break;
    case PeakFileType::XmlMasses: readXmlMasses(lines, list); break;
    // Binary and the spectrum types have no reader here, and they give 0 peaks.
    default: showInformation(kFileTypeNotRecognisedMessage); return 0;
    }
    // Impossible values are dropped before the peaks are switched on, so none of them is counted.
    dropImpossibleMasses(list);
    const int count = SwitchOnPeaks(list);
    if (type == PeakFileType::PeptideList || type == PeakFileType::AsciiPeakTable ||
        type == PeakFileType::MassIntensityTable)
        tellUnreadAfterZero(list, count);
    return count;
}

// Masses that are not above 0, NaN among them, are removed first. Within 300, the order given is
// kept.
int FillPeakList(PeakList& list, std::vector<std::pair<double, double>> peaks, PeakSource source) {
    list.clear();
    std::erase_if(peaks, [](const auto& p) { return !(p.first > 0); });
    const size_t dropped = peaks.size() > kMaxPeaks ? peaks.size() - kMaxPeaks : 0;
    if (dropped > 0) {
        // Of equally intense peaks the earlier stay, so that the same file always gives the same list.
        std::stable_sort(peaks.begin(), peaks.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        peaks.resize(kMaxPeaks);
        std::sort(peaks.begin(), peaks.end());
    }
    for (size_t i = 0; i < peaks.size(); ++i) {
        list[i].mass = peaks[i].first;
        list[i].intensity = peaks[i].second;
    }
    const int count = SwitchOnPeaks(list);
    // Counts the positive peaks before the cut: those kept plus those dropped.
    const auto total = static_cast<long long>(dropped + kMaxPeaks);
    if (dropped > 0 && source == PeakSource::Spectrum)
        showInformation(pascalFormat("The spectrum holds %d peaks; a peak list takes 300.\rThe %d weakest were left out",
                                     {total, static_cast<long long>(dropped)}));
    if (dropped > 0 && source == PeakSource::Precursors)
        showWarning(pascalFormat("The file holds %d MS/MS precursors; a peak list takes 300.\rThe %d least intense were "
                                 "left out (of equally intense ones, the later in the file)",
                                 {total, static_cast<long long>(dropped)}));
    return count;
}

std::string PeptideListText(const PeakList& list, double tolerance) {
    // The header line comes first, then one line per slot of the list, empty slots included. Each
    // line is the mass, or 0 when out of range, a backspace, then the tolerance. readPeptideList
    // skips that header and splits on the backspace, so a written list reads back.
    std::string text(kPeptideListHeader);
    text += "\r\n";
    const std::string tail = "\b" + formatFixed(tolerance, 2, 4) + "\r\n";
    for (const Peak& peak : list.entries) {
        const double mass = (peak.mass < kMinPeakMass || peak.mass > kMaxPeakMass) ? 0.0 : peak.mass;
        text += formatFixed(mass, 4, 10);
        text += tail;
    }
    return text;
}

std::string PeptideListPath(const std::string& path) {
    // Something that is there and no regular file (/dev/full, a FIFO, a terminal) is written as it is named: a
    // ".PEP" twin beside it would be a stray regular file in /dev or wherever it lives.
    struct stat info {};
    // A path that is missing, a regular file or a directory falls through to the extension rule.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return path;
    // The extension is appended only when the name has none, so "list.txt" is written as named.
    return fileNameHasExtension(path) ? path : path + std::string(kPeptideListExtension);
}

bool WritePeptideList(const std::string& path, const PeakList& list, double tolerance) {
    // A failed write is shown to the user, and false is returned.
    const WriteResult result = writeFileAtomically(PeptideListPath(path), PeptideListText(list, tolerance));
    if (!result) showError(result.error);
    return result.ok;
}

namespace {

// Each refusal shows its own message, so callers only return early.
bool clipboardUsable(const ClipboardText& clipboard) {
    if (clipboard.state == ClipboardText::State::NoText) {
        showError(kClipboardWrongFormatMessage);
        return false;
    }
    if (clipboard.state == ClipboardText::State::Unreadable) {
        showError(kClipboardUnreadableMessage);
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> ReadClipboardLines(const ClipboardText& clipboard) {
    std::vector<std::string> lines;
    if (!clipboardUsable(clipboard)) return lines;
    tASCIIbuf buffer;
    LoadClipboardText(buffer, clipboard.text);
    // The buffer is local to this call, so each line is copied into a string the caller owns.
    for (std::string_view line : buffer.lines()) lines.emplace_back(line);
    return lines;
}

int ReadClipboardPeaks(PeakList& list, const ClipboardText& clipboard) {
    list.clear();
    if (!clipboardUsable(clipboard)) return 0;
    tASCIIbuf buffer;
    LoadClipboardText(buffer, clipboard.text);
    const auto lines = buffer.lines();
    SlotWriter out{list};
    // A word that is not a number, or is not above kCompactMassFloor, gives 0 and is skipped.
    auto peakOf = [](std::string_view word) {
        const auto value = parseDouble(word);
        return value && *value > kCompactMassFloor ? *value : 0.0;
    };
    const auto firstWords = lines.empty() ? std::vector<std::string_view>{} : splitWords(lines[0], Separators::BlanksAndTabs);
    // A single line of several words is read as a row of masses. A single line with one word falls
    // to the plain-list reading below.
    if (lines.size() == 1 && firstWords.size() > 1) {
        for (std::string_view word : firstWords)
            if (const double mass = peakOf(word); mass > 0) out.add(mass, 0);
    } else if (!lines.empty() && trimText(lines[0]) == "Peak Table") {
        size_t k = 1;
        while (k < lines.size() && wordAt(splitWords(lines[k], Separators::BlanksAndTabs), 0) != "Name") ++k;
        for (; k < lines.size() && !out.full(); ++k)
            if (const double mass = peakOf(wordAt(splitWords(lines[k], Separators::BlanksAndTabs), 0)); mass > 0)
                out.add(mass, 0);
    } else {
        // A column of masses copied from a spreadsheet or a report: read as a plain list would be, and held to the
        // clipboard's floor of 0.1 like the two layouts above.
        readPlainList(lines, list);
        // Drops the entries at or below the floor that readPlainList kept, closing the gaps.
        CompactPeakList(list);
    }
    return SwitchOnPeaks(list);
}

int CompactPeakList(PeakList& list) {
    size_t kept = 0;
    for (size_t i = 0; i < kMaxPeaks; ++i) {
        // Entries whose mass in magnitude is at or below the floor, or is NaN, are dropped,
        // keeping the order. The return is the number kept, not the switched-on count.
        if (!(std::abs(list[i].mass) > kCompactMassFloor)) continue;
        if (i != kept) list[kept] = std::move(list[i]);
        ++kept;
    }
    for (size_t i = kept; i < kMaxPeaks; ++i) list[i] = Peak{};
    return static_cast<int>(kept);
}

}  // namespace korva
