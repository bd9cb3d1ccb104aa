#pragma once
// Peak tables with a "Center X" header, as spectroscopy programs exchange them (".pkm"): the peptide window exports
// its masses in the layout the peak-list readers take back (PeakFileType::PeakTable), and refuses to overwrite a
// file that is something else.
//
//   "Peak Table"
//   "Source","korva peptide list"
//   Center X  Height
//   1045.5353 100          <- blanks separate the words: the readers of this layout split at blanks only
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korva {

constexpr std::string_view kPeakTableMark = "\"Peak Table\"";
constexpr std::string_view kNotAPeakTableMessage = "This is not a GRAMS peak table\rSelect a correct file";

// The text of a peak table of (mass, height) pairs: the mark, a source line, the "Center X" header, one line each
// ("%.4f %.0f"), CR LF.
std::string PeakTableText(const std::vector<std::pair<double, double>>& peaks, std::string_view source);
// An existing file may be replaced only when its first line is the mark (blanks around it allowed); a missing file
// may always be written.
bool MayReplacePeakTable(const std::string& path);

}  // namespace korva
