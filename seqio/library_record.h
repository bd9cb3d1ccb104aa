#pragma once
// The text of one record of a sequence library file (".SEQ"), and where records begin and end in a file.
//
// A record is its name line (the name followed by "$"), tag lines beginning with a backslash ("\MR", "\SS",
// "\AN" ... "\END", "\HU", ...), then residue lines, 60 residues each, the last ending with "*".
// Tag lines may hold "$" and "*" themselves (highlight characters, annotation text, names), so records are
// found by structure, never by looking for those characters alone:
// - outside a record, a line containing "$" is a name line and opens a record;
// - inside a record, only a residue line (no leading backslash, outside an annotation block) closes it: with
//   "*" it is the record's last line, with "$" it is the next record's name line (an older record that never
//   got its "*").
// Every record WriteRecordLines makes reads back through ReadRecord to the same fields.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/annotation_list.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"

namespace korva {

constexpr int kLibraryResiduesPerLine = 60;
// The name line keeps at most this many characters of the name.
constexpr size_t kLibraryNameLength = kSequenceNameLength;
constexpr size_t kLibraryIdLength = 10;     // readers keep 10 of the 12 characters an identifier may have
constexpr size_t kChainLetterCount = 8;
constexpr int kMaxMarkPosition = 9999;      // "\CL" positions beyond this were never written

// The lines of one record, without line ends. The N- and C-terminal groups are written when their formula
// differs from group 0 of `table`'s terminal groups. With highlights, the attribute byte of every residue
// follows in "\HU" lines. Text is written as given except bytes that would break the line structure: control
// characters become blanks, and residue bytes that are no residue at all ("$", "*", "\", blanks, control
// characters) become "X" so that every later position still points at its residue.
std::vector<std::string> WriteRecordLines(const SequenceRecord& record, const tAnnotList& annotations,
                                          bool withHighlights, const MassTable& table);

struct RecordReadResult {
    size_t nextLine = 0;          // the line after the record's last line
    bool residuesCut = false;     // the record held more than 10,000 residues; the rest was dropped
    int droppedPositions = 0;     // modifications, cross-links and marks that pointed outside the residues
    std::string droppedResidues;  // bytes of residue lines that are no residue code (see SequenceResidues)
};

// Reads the record whose name line is lines[startLine] into `record` and its annotation lines into
// `annotations` (both emptied first; the record starts as InitRecord leaves it). Residues are the characters of
// the residue lines that `table`'s codeLine holds, and "-"; modification formulas get their masses from
// `table`'s elements. Positions that do not lie within the residues read are dropped, and a residue is marked
// modified exactly when a modification slot holds it. Chains are the caller's (AssignChains).
RecordReadResult ReadRecord(const std::vector<std::string>& lines, size_t startLine, const MassTable& table,
                            SequenceRecord& record, tAnnotList& annotations);

// The line after the last line of the record that starts at `startLine` (see the header comment). `closed`, when
// given, says whether the record ended with its "*" line rather than at the next name line or the end of lines.
size_t RecordEnd(const std::vector<std::string>& lines, size_t startLine, bool* closed = nullptr);
// The name lines of every record of a file's lines, in file order.
std::vector<size_t> FindRecordStarts(const std::vector<std::string>& lines);
// The name a name line gives: the line without its final "$", at most 255 characters.
std::string NameFromNameLine(std::string_view line);

// The residue lines of a record: 60 residues each, the last holding the remaining 0..59 followed by "*".
std::vector<std::string> ResidueLines(const SequenceRecord& record);

// The text split into lines at CR LF, LF or a lone CR; a last line without a line end is kept.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace korva
