#pragma once
// Peak-list files on disk, of every format: the format test, and the reading that hands text lists to the readers
// of peak_list.h and spectrum files to spectrum_file.h. Each may be gzipped; the gzip layer comes off here.
#include <optional>
#include <string>
#include <string_view>

#include "seqio/peak_list.h"
#include "seqio/spectrum_file.h"

namespace korva {

bool IsSpectrumType(PeakFileType type);
// The format of a spectrum PeakFileType.
SpectrumFormat SpectrumFormatOf(PeakFileType type);

// Mode 1: the TextFileKind of the file, from its first 1,000 bytes as they lie on disk (tab counts as text).
// Mode 2: the PeakFileType, from the first 1,000 bytes after a gzip layer is taken off and a UTF-8 byte-order mark
// skipped; the magic words are compared without regard to case. A missing or empty file is PlainText in mode 2
// (its reading gives no peaks). Returns the enum's value.
int PeakFileTest(const std::string& path, int mode);
PeakFileType TestPeakFile(const std::string& path);

// Reads a peak-list file of the given type into `list` (cleared first) and returns the number of peaks.
// withIntensities refuses the types 0..3 (they carry none) with "Incorrect file type". Problems are told through
// the message sink; a file that cannot be read gives 0 peaks.
int ReadPeakFile(const std::string& path, PeakList& list, PeakFileType type, bool withIntensities,
                 const SpectrumChoice& choice = {});

// The peak list a spectrum file gives for a choice (see SpectrumChoice); problems are told through the message
// sink and give 0. A file of several spectra and no choice is refused, naming the count.
int ReadSpectrumPeaks(const std::string& path, PeakFileType type, const SpectrumChoice& choice, PeakList& list);
// The same on bytes in memory (the fuzz targets).
int ReadSpectrumPeaksFromBytes(std::string_view bytes, SpectrumFormat format, const SpectrumChoice& choice,
                               PeakList& list);

// A peak-list file read in one pass, for commands that must not open their input twice. A regular file is read
// where it lies (a spectrum file may be large and is entered at its index); anything else (a FIFO, a device,
// /dev/stdin) is read once into memory, its gzip layer off, up to the size of the largest text peak list.
class PeakInput {
public:
    // Tells the format. False, with error(), when the file cannot be read, its gzip data are damaged or a stream
    // gives more than a peak list can be.
    bool open(const std::string& path);
    PeakFileType type() const { return type_; }
    const std::string& error() const { return error_; }
    // Opens a spectrum file on what was read.
    bool openSpectra(SpectrumFile& file) const;
    // ReadPeakFile on what was read.
    int read(PeakList& list, bool withIntensities, const SpectrumChoice& choice = {}) const;
    // The bytes a stream gave (gzip layer off); nothing for a regular file, which is read where it lies.
    const std::string* streamBytes() const { return bytes_ ? &*bytes_ : nullptr; }

private:
    std::string path_;
    std::optional<std::string> bytes_;
    PeakFileType type_ = PeakFileType::PlainText;
    std::string error_;
};

}  // namespace korva
