#pragma once
// Measured masses as the mass-spectrometry tools take them (a PeakList of at most 300 peaks), the test that tells
// the peak-list file formats apart, their readers, the program's own peptide list (".PEP") and the clipboard
// readers. Files of any format, spectrum files included, are read through peak_file.h.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

constexpr int kMaxPeaks = 300;
// Readers of the types 2, 6 and 7 store masses outside this range as 0, which ends the list.
constexpr double kMinPeakMass = 1;
constexpr double kMaxPeakMass = 100000;
// The format test and the text test look at this many bytes of a file.
constexpr size_t kPeakTestBytes = 1000;
// The old peak list reports never grew this large; a larger file is taken for something else.
constexpr uint64_t kMaxPeakReportBytes = 42000;
// CompactPeakList keeps the entries whose mass is above this in magnitude.
constexpr double kCompactMassFloor = 0.1;

constexpr std::string_view kPeptideListHeader = "!KORVA PEPTIDE";
constexpr std::string_view kPeptideListExtension = ".PEP";
constexpr std::string_view kIncorrectFileTypeMessage = "Incorrect file type";
constexpr std::string_view kFileTypeNotRecognisedMessage = "File type not recognised";

// The mass type of an entry, as the mass search stores it (0 = not said).
enum PeakMassType : int { kPeakMassUnknown = 0, kPeakMassAverage = 1, kPeakMassMono = 2 };

// One measured mass. ionState: -1 [M-H]-, 0 M, +1 [M+H]+, 2 or 3 multiply protonated, -2 doubly deprotonated.
struct Peak {
    double mass = 0;        // daltons
    double intensity = 0;   // 0 when not read
    uint8_t on = 0;         // 1: takes part in the searches
    int massType = kPeakMassUnknown;
    int ionState = 0;
    std::string label{};

    bool operator==(const Peak&) const = default;
};

// Invariant after a reader: entries are in file order, and the peaks are the entries before the first one that is
// not on (PeakCount). Entries after that may still hold data the user switched off.
struct PeakList {
    std::array<Peak, kMaxPeaks> entries;

    Peak& operator[](size_t i) { return entries[i]; }
    const Peak& operator[](size_t i) const { return entries[i]; }
    void clear() { entries.fill(Peak{}); }
};

// The number of entries before the first entry that is not on.
int PeakCount(const PeakList& list);
// Sets the on flag of every entry with a mass above 0 (and clears it elsewhere) and returns PeakCount.
int SwitchOnPeaks(PeakList& list);

// The format of a peak-list file. 12 and above are the spectrum files labs hand over today; each may be gzipped.
enum class PeakFileType : int {
    PlainText = 0,
    Binary = 1,
    PeptideList = 2,
    TofCatalogue = 3,
    PeakTable = 4,
    PeakReport = 5,
    AsciiPeakTable = 6,
    MassIntensityTable = 7,
    NumbersAfterHeader = 8,
    DatasetExport = 9,
    MassMl = 10,
    XmlMasses = 11,
    Mgf = 12,
    MzMl = 13,
    MzXml = 14,
};

// The general text test: what other readers ask before reading a text file.
enum class TextFileKind : int { Missing = -1, Empty = -2, Binary = 1, DosText = 0, UnixText = 10 };

// The name of a format for listings ("plain text list", "mzML"...).
std::string_view PeakFileTypeName(PeakFileType type);
std::string_view TextFileKindName(TextFileKind kind);

// The TextFileKind of the file, from its first 1,000 bytes as they lie on disk (tab counts as text).
TextFileKind TestTextFile(const std::string& path);
// The same tests on bytes already in memory (the head of a file, decompressed).
TextFileKind TextKindOfBytes(std::string_view head, bool fileMissing = false);
PeakFileType PeakTypeOfBytes(std::string_view head);

// Reads the text formats 0..11 from bytes in memory into `list` (cleared first) and returns the number of peaks;
// files are read through peak_file.h. withIntensities refuses the types 0..3 (they carry none) with "Incorrect
// file type".
int ReadPeakText(std::string_view bytes, PeakList& list, PeakFileType type, bool withIntensities);

// Puts measured peaks into a list: above 300 the 300 most intense stay (the earlier of equal ones), in mass order,
// and the user is told how many went. Returns the count.
enum class PeakSource { Spectrum, Precursors };
int FillPeakList(PeakList& list, std::vector<std::pair<double, double>> peaks, PeakSource source = PeakSource::Spectrum);

// The ".PEP" text: the header and 300 lines "%10.4f" + code 8 + "%4.2f" (the tolerance in percent), CR LF.
std::string PeptideListText(const PeakList& list, double tolerance);
// Writes the peptide list atomically; a path without extension gets ".PEP" unless it names something that is no
// regular file (a device, a FIFO), which is written as it is. False after telling the user.
bool WritePeptideList(const std::string& path, const PeakList& list, double tolerance);
// The path WritePeptideList writes to.
std::string PeptideListPath(const std::string& path);

// What the window found on the clipboard: the engine has no clipboard of its own.
struct ClipboardText {
    enum class State { Text, NoText, Unreadable } state = State::NoText;
    std::string text;
};
// Peaks from the clipboard's text: a single line of several words gives every word that is a number above 0.1;
// otherwise a "Peak Table" text gives the lines after its "Name" line that start with such a number.
int ReadClipboardPeaks(PeakList& list, const ClipboardText& clipboard);
// The clipboard's text as lines (empty lines dropped); empty after the message when there is no text.
std::vector<std::string> ReadClipboardLines(const ClipboardText& clipboard);

// Moves the entries with |mass| > 0.1, whole and in order, to the front and clears the rest; returns their number.
int CompactPeakList(PeakList& list);

}  // namespace korva
