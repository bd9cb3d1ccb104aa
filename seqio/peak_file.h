#pragma once
// Peak-list files on disk, of every format: the format test, and the reading that hands text lists to the readers
// of peak_list.h and spectrum files to spectrum_file.h. Each may be gzipped; the gzip layer comes off here.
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

}  // namespace korva
