#pragma once
// The clipboard export of a sequence: the choices of the export dialog (line length, one- or three-letter
// code, numbering) and the text they give.
#include <string>
#include <string_view>

#include "core/mass_table.h"
#include "core/sequence_record.h"

namespace korva {

constexpr int kMinExportLineLength = 10;
constexpr int kMaxExportLineLength = 100;
constexpr int kExportLineLengthStep = 10;
constexpr int kFastaExportLineLength = 60;
// Three-letter lines with a numbering line above them stay readable up to this many residues.
constexpr int kMaxDetailedThreeLetterLength = 30;

enum ExportResidueType : int { kExportOneLetter = 0, kExportThreeLetter = 1 };
enum ExportNumbering : int { kNumberingOn = 0, kNumberingOff = 1, kNumberingDetailed = 2 };

// What the export dialog hands back: the option word is residue type + 2 x numbering.
struct ClipboardExportChoices {
    std::string shownName;
    int residuesPerLine = 50;
    int residueType = kExportOneLetter;
    int numbering = kNumberingOn;

    int optionWord() const { return residueType + 2 * numbering; }
};

// The dialog's starting choices: three-letter code and 20 residues per line when bit 0 of the window's display
// word (three-letter display) is set, otherwise one-letter code and 50 per line.
ClipboardExportChoices InitialExportChoices(std::string_view name, int displayWord);
// "&FastA": one-letter code, no numbering, 60 residues per line, and ">" before the name unless it has one.
void PresetFastA(ClipboardExportChoices& choices);

// The exported text: the name, " (", the length, " res.)", then the residues in lines of `residuesPerLine`
// (10..100; at most 30 for three-letter code with detailed numbering), every line ended by CR LF. Three-letter
// codes are each followed by "-" ("Xxx" for a code without a mass-table entry). Numbering "On" ends every line
// with a blank and the number of its last residue, 4 wide; "Detailed" puts above every line the number of each
// of its tenth residues, right-aligned under that residue. Every residue is exported, however long the line.
std::string ClipboardExportText(const MassTable& table, const SequenceRecord& record, std::string_view shownName,
                                int residuesPerLine, int optionWord);

}  // namespace korva
