#pragma once
// How residues are named on screen and in reports: shown numbers (numbering offset and chain letters), code
// labels ("Cys34") and residue text in one- or three-letter codes.
#include <string>
#include <string_view>

namespace korva {

struct MassTable;
struct SequenceRecord;

constexpr int kOneLetterText = 1;
constexpr int kThreeLetterText = 3;
constexpr int kMaxOneLetterResidues = 255;   // ResidueText's line builder holds 255 characters
constexpr int kMaxThreeLetterResidues = 59;  // 59 codes of "Xxx-"

// The residue number shown for position p: p + numberingOffset, skipping 0 (..., -2, -1, 1, 2, ...).
int DisplayNumber(const SequenceRecord& record, int position);
// The shown number of p; with several chains counted from 1 in p's chain and followed by the chain letter
// ("12b"). The number is right-aligned to `width` (0 = no padding) and is at most 10 characters.
std::string ResidueLabel(const SequenceRecord& record, int position, int width = 0);
// Three-letter code and position, "Cys34" (at most 12 characters); "Xxx" for a code without an entry.
std::string ResidueCodeLabel(const MassTable& table, const SequenceRecord& record, int position);
// Residues first..last (clamped to 1..length): kOneLetterText gives at most 255 one-letter codes, any other
// mode at most 59 three-letter codes each followed by "-" ("Ala-Gly-").
std::string ResidueText(const MassTable& table, const SequenceRecord& record, int first, int last, int mode);
// ResidueText of the range, or, when it is longer than `limit` residues (limit / 3 in three-letter mode), its
// first and last e + 1 residues (e = limit / 2 - 1) joined by `separator` (at most 8 characters).
std::string AbbreviatedText(const MassTable& table, const SequenceRecord& record, int first, int last,
                            std::string_view separator, int limit, int mode);

}  // namespace korva
