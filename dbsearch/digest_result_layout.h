#pragma once
// Line layouts of the digest search report that need nothing but text: the protein name block, the sequence
// lines with the matched residues in upper case, and the entry name as the status bar shows it.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

// "Protein: " + name; a name longer than 90 characters is cut into lines of 70, the later ones indented by
// nine blanks so they start under the name.
std::vector<std::string> ReportNameLines(std::string_view name);

// The sequence in lines of 60 residues, a blank after every ten, each line ended by the number of its last
// residue at the column where a full line ends it. `matched` holds one flag per residue (nonzero = inside a
// matched run): those residues are upper case, the others lower case. Missing flags count as unmatched.
std::vector<std::string> ReportSequenceLines(std::string_view sequence, std::span<const uint8_t> matched);

// An entry name as the status bar shows it: "a#b" becomes "b" + "a" (the text after the first "#" first).
std::string StatusEntryName(std::string_view name);

}  // namespace korva
