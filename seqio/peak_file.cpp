/*
 * Finds what kind of peak file a path holds and reads its peaks into a PeakList. It looks through
 * any gzip layer at the first bytes, then hands spectrum formats (MGF, mzML, mzXML) to
 * SpectrumFile and every other type to ReadPeakText. Problems go to showError, showWarning and
 * showInformation, and the read functions return the peak count, 0 on failure. PeakInput::open
 * must run before read or openSpectra. It records the path and the detected type; for a path that
 * is not a regular file it also keeps all of its bytes, and those two later calls use that copy
 * instead of reopening the path.
 */
#include "seqio/peak_file.h"

#include <zlib.h>

#include <sys/stat.h>

#include <optional>
#include <utility>
#include <vector>

#include "platform/message_sink.h"
#include "platform/number_format.h"

namespace korva {

namespace {

// Added to the test length so a leading UTF-8 byte order mark does not shorten the text that type
// detection sees.
constexpr size_t kUtf8BomBytes = 3;
// A text peak list larger than this is no peak list; reading it whole would only exhaust memory.
constexpr size_t kMaxPeakTextBytes = 256u * 1024 * 1024;

// Relies on the order of PeakFileType: only types declared after TofCatalogue carry intensities.
bool carriesIntensities(PeakFileType type) { return static_cast<int>(type) > static_cast<int>(PeakFileType::TofCatalogue); }

// The head of a file as its reader sees it: the gzip layer taken off (gzread passes other files through). Empty,
// with `error` set, when the file cannot be opened or its gzip data are damaged.
std::optional<std::string> readHead(const std::string& path, size_t limit, bool* cut, std::string& error) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) {
        error = "Error reading file: " + path;
        return std::nullopt;
    }
    std::string bytes;
    char chunk[65536];
    int n = 0;
    // Reads in 64 KiB chunks until the limit is reached, so the string may run up to one chunk
    // past it; the extra is cut off before returning.
    while (bytes.size() < limit && (n = gzread(file, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<size_t>(n));
    // A file is cut when more than the limit arrived, or when the loop stopped at the limit and
    // one more byte can be read. A file exactly at the limit ends with a read of 0 and is not cut.
    if (cut) *cut = bytes.size() > limit || (n > 0 && gzread(file, chunk, 1) > 0);
    int code = Z_OK;
    const char* zlibText = gzerror(file, &code);
    const bool failed = n < 0 || (code != Z_OK && code != Z_BUF_ERROR);
    if (failed) error = DamagedGzipMessage(path, zlibText && *zlibText ? zlibText : "read error");
    // The file is closed on both the failing and the succeeding path.
    gzclose(file);
    if (failed) return std::nullopt;
    if (bytes.size() > limit) bytes.resize(limit);
    return bytes;
}

void tellWarnings(const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) showWarning(warning);
}

// Pairs mz[i] with intensity[i] by the m/z count, which relies on the readers having made both
// arrays the same length.
int fillFromSpectrum(const Spectrum& spectrum, PeakList& list) {
    tellWarnings(spectrum.warnings);
    std::vector<std::pair<double, double>> peaks(spectrum.mz.size());
    for (size_t i = 0; i < peaks.size(); ++i) peaks[i] = {spectrum.mz[i], spectrum.intensity[i]};
    return FillPeakList(list, std::move(peaks));
}

// Fills `list` in one of three ways: all precursors, the file's only spectrum, or the spectrum
// that `choice` names.
int readSpectrumPeaks(SpectrumFile& file, const std::string& name, const SpectrumChoice& choice, PeakList& list) {
    list.clear();
    if (file.failed()) {
        showError(file.error());
        return 0;
    }
    if (choice.by == SpectrumChoice::By::Precursors) {
        std::vector<std::pair<double, double>> precursors;
        Spectrum spectrum;
        // Only headers are read (withPeaks false), so every spectrum is visited without decoding
        // its arrays.
        while (file.next(spectrum, false)) {
            tellWarnings(spectrum.warnings);
            // MS1 spectra and spectra without a precursor m/z are left out; each kept precursor
            // becomes its MH+ from m/z and charge, with its intensity.
            if (spectrum.info.msLevel != 1 && spectrum.info.precursorMz > 0)
                precursors.emplace_back(PrecursorMhPlus(spectrum.info.precursorMz, spectrum.info.charge),
                                        spectrum.info.precursorIntensity);
        }
        // A failure that ends the walk discards every precursor gathered so far.
        if (file.failed()) {
            showError(file.error());
            return 0;
        }
        const int count = FillPeakList(list, std::move(precursors), PeakSource::Precursors);
        // Every precursor entry is marked as a singly charged monoisotopic mass, matching the MH+
        // value computed above.
        for (int i = 0; i < count; ++i) {
            list[static_cast<size_t>(i)].ionState = 1;
            list[static_cast<size_t>(i)].massType = kPeakMassMono;
        }
        return count;
    }
    std::optional<Spectrum> spectrum;
    // Without a choice the file must hold exactly one spectrum, which is then taken by position 1;
    // more than one is refused with a request to choose.
    if (choice.by == SpectrumChoice::By::None) {
        const long long n = file.count();
        if (n == 0) {
            if (file.failed()) showError(file.error());
            else showError("Error reading file: " + name + "\rIt holds no spectrum");
            return 0;
        }
        if (n > 1) {
            showError(pascalFormat("%s holds %d spectra.\rChoose one by its number or scan number", {name, n}));
            return 0;
        }
        spectrum = file.find(SpectrumChoice::By::Position, 1);
    } else {
        spectrum = file.find(choice.by, choice.value);
    }
    // Warnings collected while searching are shown even when no spectrum was found.
    tellWarnings(file.warnings());
    if (!spectrum) {
        showError(file.error());
        return 0;
    }
    return fillFromSpectrum(*spectrum, list);
}

}  // namespace

bool IsSpectrumType(PeakFileType type) {
    return type == PeakFileType::Mgf || type == PeakFileType::MzMl || type == PeakFileType::MzXml;
}

SpectrumFormat SpectrumFormatOf(PeakFileType type) {
    if (type == PeakFileType::MzMl) return SpectrumFormat::MzMl;
    if (type == PeakFileType::MzXml) return SpectrumFormat::MzXml;
    return SpectrumFormat::Mgf;
}

PeakFileType TestPeakFile(const std::string& path) {
    std::string error;
    const auto head = readHead(path, kPeakTestBytes + kUtf8BomBytes, nullptr, error);
    // A file that cannot be opened or read counts as plain text.
    return head ? PeakTypeOfBytes(*head) : PeakFileType::PlainText;
}

int PeakFileTest(const std::string& path, int mode) {
    return mode == 1 ? static_cast<int>(TestTextFile(path)) : static_cast<int>(TestPeakFile(path));
}

int ReadPeakFile(const std::string& path, PeakList& list, PeakFileType type, bool withIntensities,
                 const SpectrumChoice& choice) {
    list.clear();
    if (IsSpectrumType(type)) return ReadSpectrumPeaks(path, type, choice, list);
    if (withIntensities && !carriesIntensities(type)) {
        showError(kIncorrectFileTypeMessage);
        return 0;
    }
    // Relies on the order of PeakFileType: values below 0 or after XmlMasses, and Binary, are
    // types this text reader does not handle.
    if (static_cast<int>(type) < 0 || static_cast<int>(type) > static_cast<int>(PeakFileType::XmlMasses) ||
        type == PeakFileType::Binary) {
        showInformation(kFileTypeNotRecognisedMessage);
        return 0;
    }
    bool cut = false;
    std::string error;
    const auto bytes = readHead(path, kMaxPeakTextBytes, &cut, error);
    if (!bytes) {
        showError(error);
        return 0;
    }
    // A text file over 256 MiB is refused whole rather than read in part.
    if (cut) {
        showError("Error reading file: " + path + "\rIt is far too large for a peak list");
        return 0;
    }
    return ReadPeakText(*bytes, list, type, withIntensities);
}

int ReadSpectrumPeaks(const std::string& path, PeakFileType type, const SpectrumChoice& choice, PeakList& list) {
    SpectrumFile file;
    file.open(path, SpectrumFormatOf(type));
    return readSpectrumPeaks(file, path, choice, list);
}

int ReadSpectrumPeaksFromBytes(std::string_view bytes, SpectrumFormat format, const SpectrumChoice& choice,
                               PeakList& list) {
    SpectrumFile file;
    file.openBytes(bytes, format);
    // "(memory)" stands in for the path in messages.
    return readSpectrumPeaks(file, "(memory)", choice, list);
}

// Resets all three members, so a PeakInput can be reopened on another path.
bool PeakInput::open(const std::string& path) {
    path_ = path;
    bytes_.reset();
    error_.clear();
    struct stat info {};
    // A regular file has only its head read here. Anything else, a path that stat fails on among
    // them, is read whole now, up to the limit.
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        // Damage in the head shows here; damage further on, when the file is read.
        const auto head = readHead(path, kPeakTestBytes + kUtf8BomBytes, nullptr, error_);
        if (!head) return false;
        type_ = PeakTypeOfBytes(*head);
        return true;
    }
    bool cut = false;
    bytes_ = readHead(path, kMaxPeakTextBytes, &cut, error_);
    if (!bytes_) return false;
    if (cut) {
        bytes_.reset();
        // kMaxPeakTextBytes >> 20 turns 268435456 bytes into 256 for the message.
        error_ = "Error reading file: " + path + "\rIt gives more than " + std::to_string(kMaxPeakTextBytes >> 20) +
                 " MB, far too much for a peak list; give a peak-list or spectrum file";
        return false;
    }
    type_ = PeakTypeOfBytes(*bytes_);
    return true;
}

bool PeakInput::openSpectra(SpectrumFile& file) const {
    if (bytes_) {
        // The kept bytes are handed over with the path as the name messages use; this branch
        // always succeeds.
        file.openBytes(*bytes_, SpectrumFormatOf(type_), path_);
        return true;
    }
    return file.open(path_, SpectrumFormatOf(type_));
}

int PeakInput::read(PeakList& list, bool withIntensities, const SpectrumChoice& choice) const {
    list.clear();
    // Without kept bytes the file is read afresh from its path, with the type found when it was
    // opened.
    if (!bytes_) return ReadPeakFile(path_, list, type_, withIntensities, choice);
    if (IsSpectrumType(type_)) {
        SpectrumFile file;
        openSpectra(file);
        return readSpectrumPeaks(file, path_, choice, list);
    }
    // Binary data is refused here because ReadPeakText does not read it.
    if (type_ == PeakFileType::Binary) {
        showInformation(kFileTypeNotRecognisedMessage);
        return 0;
    }
    return ReadPeakText(*bytes_, list, type_, withIntensities);
}

}  // namespace korva
