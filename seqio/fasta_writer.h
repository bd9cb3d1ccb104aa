#pragma once
// The one way korva writes FastA: a ">" header line, then the residues in lines of 60. The clipboard copy, the
// library export and korva convert all write through here, so that a file written by one reads the same in the
// others (and in the streaming FastA reader).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/sequence_record.h"

namespace korva {

constexpr size_t kFastaLineLength = 60;

// A name as a header line can carry it: control characters become blanks, since a CR or LF inside it would end
// the header and turn the rest of the name into residues.
std::string FastaHeaderText(std::string_view name);

// One entry: ">" + FastaHeaderText(header), then the residues in lines of kFastaLineLength (the last holding
// the rest; none for no residues). No line ends.
std::vector<std::string> FastaEntryLines(std::string_view header, std::string_view residues);
// The same lines appended to `out`, each ended by `lineEnd`: for writers that build a large file in one buffer.
void AppendFastaEntry(std::string& out, std::string_view header, std::string_view residues,
                      std::string_view lineEnd = "\n");
// The entry of a record: its name and residues.
std::vector<std::string> FastaLines(const SequenceRecord& record);

}  // namespace korva
