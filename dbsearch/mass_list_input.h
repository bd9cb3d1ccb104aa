#pragma once
// The measured masses of a digest mass search taken from a peak-list file of any format the program reads
// (recognised by content, not by name) or from the clipboard's text. A search takes 300 masses: a longer list
// gives its first 300 and says so, never silently.
#include <string>
#include <vector>

#include "dbsearch/digest_search_types.h"
#include "seqio/peak_list.h"

namespace korva {

static_assert(kMaxSearchMasses == kMaxPeaks, "a peak list fills the mass rows of one search");

struct MassListReading {
    bool ok = false;                 // false: the file could not be read or held no mass
    PeakFileType type = PeakFileType::PlainText;
    std::vector<double> masses;      // in the order of the source, at most 300
    int found = 0;                   // masses the source holds, as far as they could be counted (>= masses.size())
};

// "300 masses taken of N: a search takes 300" when more than 300 were found (information).
std::string TooManyMassesMessage(int found);

// Reads a peak-list file by its content; every message of the readers goes to the sink, and a list cut to 300
// adds TooManyMassesMessage. A file that gives no mass is not ok (the caller says "Error reading file: ").
MassListReading ReadMassListFile(const std::string& path);
// The same for the clipboard's text ("P&aste").
MassListReading ReadMassListClipboard(const ClipboardText& clipboard);

// Whether a file is one a multiple search takes: a peak-list format the readers know (not binary, not a
// missing or empty file).
bool IsPeakListFile(const std::string& path);

}  // namespace korva
